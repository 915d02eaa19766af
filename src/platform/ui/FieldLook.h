#pragma once

#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;

// A flat button beside a field or a list, out of the tab order (its field's F3 or its
// mnemonic reaches it).
QToolButton *sideButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint = {});

// Read-only fields show the button-face colour, editable ones the window colour.
void setEditable(QLineEdit *field, bool editable);
