#include "platform/ui/EnterKeyNavigator.h"

#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

const char *const takesEnter = "takesEnterItself";

DataGrid *gridOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *grid = qobject_cast<DataGrid *>(w))
            return grid;
    return nullptr;
}

} // namespace

bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

EnterKeyNavigator::EnterKeyNavigator(QWidget *window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

bool EnterKeyNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (!isEnterKey(event))
        return false;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || watched != focused || focused->window() != m_window)
        return false;
    if (qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused)
        || focused->property(takesEnter).toBool())
        return false;
    if (DataGrid *grid = gridOf(focused)) {
        if (!grid->claimsKey(*static_cast<QKeyEvent *>(event)))
            grid->selectNextColumn();
        return false;
    }
    // Leaving the control runs its exit handler; a refusal brings the focus back.
    focusNext(focused);
    return true;
}

void EnterKeyNavigator::leaveEnterTo(QWidget *control) { control->setProperty(takesEnter, true); }

void EnterKeyNavigator::focusNext(QWidget *from)
{
    for (QWidget *next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain()) {
        if (next->window() == m_window && next->isEnabled() && next->isVisibleTo(m_window)
            && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
