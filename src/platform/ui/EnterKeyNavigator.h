#pragma once

#include <QObject>

class QEvent;
class QWidget;

// A press of Enter (main or keypad) without modifiers.
bool isEnterKey(const QEvent *event);

// The plant's keyboard rule for a window: Enter moves to the next control in tab order
// (skipping disabled ones); in a data grid it selects the next column, wrapping; in a
// multi-line text it makes a new line. It sees the key before the focused control does.
class EnterKeyNavigator : public QObject
{
    Q_OBJECT
public:
    explicit EnterKeyNavigator(QWidget *window);

    // Leaves Enter to `control` itself, which acts on it where it stands (a field fed by a
    // keyboard scanner, whose next label may follow at once).
    static void leaveEnterTo(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusNext(QWidget *from);

    QWidget *m_window;
};
