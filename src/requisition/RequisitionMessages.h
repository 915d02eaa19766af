#pragma once

#include <QMessageBox>
#include <QString>

// The requisition windows' refusals: the action ends, and its message shows once the action
// has unwound (see Refusal). A line break of a message is "\n": the message boxes break
// lines there.
namespace RequisitionMessages {

inline const QString advertencia = QStringLiteral(".:: Advertência ::.");

// A message box with a caption and an icon, after the abort.
[[noreturn]] void refuse(const QString &text, QMessageBox::Icon icon = QMessageBox::Warning,
                         const QString &caption = advertencia);
// A standard message dialog of the given kind with one OK button.
void showDialog(const QString &text, QMessageBox::Icon icon);
// The same dialog, after the abort.
[[noreturn]] void refuseWithDialog(const QString &text, QMessageBox::Icon icon);

} // namespace RequisitionMessages
