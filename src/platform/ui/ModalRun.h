#pragma once

class QDialog;

// Runs `dialog` modally, then gives the activation back to the window that was active
// when it opened, so that the keyboard works there again at once (a window that closes
// while a question is answered would otherwise leave no window with the focus).
int execReturningFocus(QDialog &dialog);
