#include "platform/ui/ModalRun.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

int execReturningFocus(QDialog &dialog)
{
    const QPointer<QWidget> opener = QApplication::activeWindow();
    const int result = dialog.exec();
    if (opener && opener != &dialog && opener->isVisible()) {
        opener->activateWindow();
        QApplication::setActiveWindow(opener);
    }
    return result;
}
