/*
 * Builds the message boxes of the requisition windows: showDialog shows one and returns, while the
 * two refusing functions pass theirs to refuseWith and never return.
 */
#include "requisition/RequisitionMessages.h"

#include "platform/ui/Abort.h"
#include "platform/ui/MessageService.h"

namespace RequisitionMessages {

namespace {

MessageService::Message dialog(const QString &text, QMessageBox::Icon icon)
{
    // An icon other than Critical or Information, Question and NoIcon included, gets the caption
    // "Aviso".
    const QString caption = icon == QMessageBox::Critical ? QStringLiteral("Erro")
        : icon == QMessageBox::Information                ? QStringLiteral("Informação")
                                                          : QStringLiteral("Aviso");
    return {caption, text, icon, QMessageBox::Ok};
}

} // namespace

void refuse(const QString &text, QMessageBox::Icon icon, const QString &caption)
{
    refuseWith({caption, text, icon, QMessageBox::Ok});
}

void showDialog(const QString &text, QMessageBox::Icon icon) { MessageService::show(dialog(text, icon)); }

void refuseWithDialog(const QString &text, QMessageBox::Icon icon) { refuseWith(dialog(text, icon)); }

} // namespace RequisitionMessages
