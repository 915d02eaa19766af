#pragma once

#include <functional>

class QDialog;
class QWidget;

// Runs `dialog` modally, then gives the activation back to the window that was active
// when it opened, so that the keyboard works there again at once (a window that closes
// while a question is answered would otherwise leave no window with the focus).
int execReturningFocus(QDialog &dialog);

// Does ahead, while the user still reads another window, the part of `dialog`'s first show
// that needs none of its data: polishing and laying out its widgets, creating its window and
// the memory its window is painted into (the system hands that memory over page by page on
// the first paint), and painting it once, which loads the glyphs of its fonts and the style's
// cached pieces. Its first show then costs what a later one does.
void prepareFirstShow(QDialog &dialog);

// Runs `then` from the event loop once `widget` has painted, so that work its window does not
// need to show waits until it is on screen.
void runAfterPaint(QWidget &widget, std::function<void()> then);
