#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// Every message and question of the module goes through here, so that tests can record
// what a user would have seen and answer questions without a real dialog.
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

    // Replaces the dialogs (tests); an empty presenter restores them.
    static void setPresenter(Presenter presenter);

private:
    static Presenter &presenter();
};
