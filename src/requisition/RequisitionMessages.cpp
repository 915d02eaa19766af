#include "requisition/RequisitionMessages.h"

#include "platform/ui/Abort.h"
#include "platform/ui/MessageService.h"

namespace RequisitionMessages {

void refuse(const QString &text, QMessageBox::Icon icon, const QString &caption)
{
    MessageService::show({caption, text, icon, QMessageBox::Ok});
    abortSilently();
}

void refuseWithDialog(const QString &text, QMessageBox::Icon icon)
{
    const QString caption = icon == QMessageBox::Critical ? QStringLiteral("Erro")
        : icon == QMessageBox::Information                ? QStringLiteral("Informação")
                                                          : QStringLiteral("Aviso");
    refuse(text, icon, caption);
}

} // namespace RequisitionMessages
