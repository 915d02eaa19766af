#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <functional>

// Finds the keys of a window that reach two commands at once: Qt then runs neither and the
// user's key does nothing. A command's key works in a scope: the whole window (window
// shortcuts, button and label mnemonics) or one widget (widget shortcuts). A widget that
// takes its commands' keys ahead of the shortcuts (it accepts the shortcut override, as
// the data grid does for its own commands) only clashes with itself.
namespace ShortcutAudit {

struct Binding
{
    QKeySequence key;
    QString command;
    QWidget *scope; // nullptr: the whole window
    bool takenFirst;
};

// Does the widget take the key before any shortcut, while it has the focus?
inline bool takesKeyFirst(QWidget *widget, const QKeySequence &key)
{
    const QKeyCombination combination = key[0];
    QKeyEvent override(QEvent::ShortcutOverride, combination.key(), combination.keyboardModifiers());
    override.ignore();
    QCoreApplication::sendEvent(widget, &override);
    return override.isAccepted();
}

inline bool belongsTo(QWidget *widget, QWidget *window)
{
    return widget == window || (widget->window() == window && widget->isVisibleTo(window));
}

inline void addMnemonic(QList<Binding> &bindings, const QString &text, const QString &command)
{
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty())
        bindings.append({key, command, nullptr, false});
}

inline QList<Binding> bindingsOf(QWidget *window)
{
    QList<Binding> bindings;
    QList<QWidget *> widgets{window};
    widgets.append(window->findChildren<QWidget *>());
    for (QWidget *widget : widgets) {
        if (!belongsTo(widget, window))
            continue;
        for (QAction *action : widget->actions()) {
            if (action->shortcut().isEmpty())
                continue;
            const bool windowWide =
                action->shortcutContext() == Qt::WindowShortcut || action->shortcutContext() == Qt::ApplicationShortcut;
            bindings.append({action->shortcut(), action->objectName(), windowWide ? nullptr : widget,
                             !windowWide && takesKeyFirst(widget, action->shortcut())});
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            addMnemonic(bindings, button->text(), button->objectName());
        if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            addMnemonic(bindings, label->text(), label->buddy()->objectName());
    }
    return bindings;
}

inline bool overlap(const Binding &a, const Binding &b)
{
    if (a.takenFirst || b.takenFirst)
        return a.takenFirst && b.takenFirst && a.scope == b.scope;
    if (!a.scope || !b.scope)
        return true;
    return a.scope == b.scope;
}

// "key: command / command" for every clash of the window.
inline QStringList ambiguousKeys(QWidget *window)
{
    const QList<Binding> bindings = bindingsOf(window);
    QStringList clashes;
    for (int i = 0; i < bindings.size(); ++i)
        for (int j = i + 1; j < bindings.size(); ++j)
            if (bindings[i].key == bindings[j].key && overlap(bindings[i], bindings[j]))
                clashes.append(QStringLiteral("%1 %2: %3 / %4")
                                   .arg(window->objectName(), bindings[i].key.toString(), bindings[i].command,
                                        bindings[j].command));
    return clashes;
}

} // namespace ShortcutAudit
