#pragma once

#include <QShowEvent>

// What the window system's events mean to the user of a window.

// Does losing the focus for this reason mean the user left the field for another control
// of the window? A message box, another window or closing the window does not.
inline bool leavesForAnotherControl(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Is the window being opened? Restoring it from the task bar also shows it, but as a
// spontaneous event: the record on screen and the filters typed must survive that.
inline bool opensWindow(const QShowEvent *event) { return !event->spontaneous(); }
