#pragma once

#include <QAbstractButton>
#include <QWidget>

class QAction;
class QKeySequence;
class QHBoxLayout;
class QToolButton;

// The white tool bar strip across the top of the framework's windows: a thin white band,
// the tool bar with flat buttons (bold navy captions) and a line underneath.
class ToolbarStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ToolbarStrip(QWidget *parent);

    QToolButton *addButton(const QString &objectName, const QString &caption, const QString &hint);
    void addSeparator();

private:
    // The buttons' row, a plain layout so that hiding a button hides it.
    QHBoxLayout *m_buttons;
};

// Makes `signal` of `sender` act as a click on `button` (a menu entry, a shortcut or a
// double click is only another way to the button): nothing happens while it is disabled.
template <typename Sender, typename Signal>
QMetaObject::Connection clickWhenEnabled(Sender *sender, Signal signal, QAbstractButton *button)
{
    return QObject::connect(sender, signal, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}

// A command of the window's context menu, with a shortcut that works from any of its
// controls, acting as a click on `button` (so it follows the button's enabled state).
QAction *addWindowCommand(QWidget *window, const QString &objectName, const QKeySequence &shortcut,
                          QToolButton *button);
