#include "platform/ui/MessageService.h"

#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/WindowTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

namespace {

QPointer<LanguageDispatcher> &languageSource()
{
    static QPointer<LanguageDispatcher> dispatcher;
    return dispatcher;
}

QString inSessionLanguage(const Translated &text)
{
    const LanguageDispatcher *dispatcher = languageSource();
    return text.in(dispatcher ? dispatcher->activeLanguage() : int(LanguageDispatcher::Portuguese));
}

QMessageBox::StandardButton showDialog(const MessageService::Message &message)
{
    QMessageBox box(message.icon, message.caption, message.text, message.buttons, QApplication::activeWindow());
    for (QAbstractButton *button : box.buttons()) {
        const QString text = MessageService::buttonText(box.standardButton(button));
        if (!text.isEmpty())
            button->setText(text);
    }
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
    Message shown = message;
    if (shown.caption.isEmpty())
        shown.caption = standardCaption(shown.icon);
    return presenter() ? presenter()(shown) : showDialog(shown);
}

void MessageService::warning(const QString &caption, const QString &text)
{
    show({caption, text, QMessageBox::Warning, QMessageBox::Ok});
}

void MessageService::followLanguage(LanguageDispatcher *dispatcher) { languageSource() = dispatcher; }

QString MessageService::standardCaption(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Question:
        return inSessionLanguage(
            {QStringLiteral("Confirmação"), QStringLiteral("Confirmación"), QStringLiteral("Confirm")});
    case QMessageBox::Warning:
        return inSessionLanguage({QStringLiteral("Aviso"), QStringLiteral("Advertencia"), QStringLiteral("Warning")});
    case QMessageBox::Critical:
        return inSessionLanguage({QStringLiteral("Erro"), QStringLiteral("Error"), QStringLiteral("Error")});
    case QMessageBox::Information:
    case QMessageBox::NoIcon:
        return inSessionLanguage(
            {QStringLiteral("Informação"), QStringLiteral("Información"), QStringLiteral("Information")});
    }
    return {};
}

QString MessageService::buttonText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return inSessionLanguage({QStringLiteral("&Sim"), QStringLiteral("&Sí"), QStringLiteral("&Yes")});
    case QMessageBox::No:
        return inSessionLanguage({QStringLiteral("&Não"), QStringLiteral("&No"), QStringLiteral("&No")});
    case QMessageBox::Cancel:
        return inSessionLanguage({QStringLiteral("Cancelar"), QStringLiteral("Cancelar"), QStringLiteral("Cancel")});
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    default:
        return {};
    }
}

void MessageService::setPresenter(Presenter presenter) { MessageService::presenter() = std::move(presenter); }
