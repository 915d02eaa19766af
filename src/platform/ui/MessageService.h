#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class LanguageDispatcher;

// Every message and question of the module goes through here, so that tests can record
// what a user would have seen and answer questions without a real dialog.
//
// A message without a caption of its own takes the standard caption of its kind
// ("Confirmação", "Aviso", ...), and the buttons read "&Sim", "&Não", "Cancelar": both in
// the session's language.
class MessageService
{
public:
    struct Message
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    };
    using Presenter = std::function<QMessageBox::StandardButton(const Message &)>;

    // Shows the message and returns the button the user chose.
    static QMessageBox::StandardButton show(const Message &message);
    static void warning(const QString &caption, const QString &text);

    // The language of the standard captions and buttons; without one they are Portuguese.
    static void followLanguage(LanguageDispatcher *dispatcher);
    static QString standardCaption(QMessageBox::Icon icon);
    // The text of a button in the session's language; empty for a button the module never shows.
    static QString buttonText(QMessageBox::StandardButton button);

    // Replaces the dialogs (tests); an empty presenter restores them.
    static void setPresenter(Presenter presenter);

private:
    static Presenter &presenter();
};
