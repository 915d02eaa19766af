#include "MessageService.h"

#include "ModalRun.h"

#include <QApplication>

namespace {

QMessageBox::StandardButton showDialog(const MessageService::Message &message)
{
    QMessageBox box(message.icon, message.caption, message.text, message.buttons, QApplication::activeWindow());
    return QMessageBox::StandardButton(execReturningFocus(box));
}

} // namespace

MessageService::Presenter &MessageService::presenter()
{
    static Presenter current;
    return current;
}

QMessageBox::StandardButton MessageService::show(const Message &message)
{
    return presenter() ? presenter()(message) : showDialog(message);
}

void MessageService::warning(const QString &caption, const QString &text)
{
    show({caption, text, QMessageBox::Warning, QMessageBox::Ok});
}

void MessageService::setPresenter(Presenter presenter)
{
    MessageService::presenter() = std::move(presenter);
}
