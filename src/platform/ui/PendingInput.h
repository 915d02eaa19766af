#pragma once

class QWidget;

// The input a user may still be typing in a window when an action that takes no focus runs
// (a tool button, a shortcut, a reader's packet): the focused field's text, or the grid cell
// being edited. Such an action first hands that input on, as leaving the control would:
//
//   void TF_Requisitar_Produto_Lote::b_executaClick()
//   {
//       commitPendingInput(this);   // a refused account ends the click here
//       ...
//
// The focused field's text reaches its record and its exit check runs here, unguarded, so
// that a refusal ends the action as it ends the exit; a cell's editor writes its value into
// the grid's row and closes.
void commitPendingInput(QWidget *window);
