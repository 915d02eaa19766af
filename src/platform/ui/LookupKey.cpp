#include "platform/ui/LookupKey.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

LookupKey::LookupKey(QWidget *field, QAbstractButton *button) : QObject(field), m_button(button)
{
    field->installEventFilter(this);
}

bool LookupKey::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F3)
        return false;
    if (m_button->isEnabled())
        m_button->click();
    return true;
}
