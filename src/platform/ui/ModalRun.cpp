#include "platform/ui/ModalRun.h"

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QLayout>
#include <QPainter>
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

void prepareFirstShow(QDialog &dialog)
{
    dialog.ensurePolished();
    if (QLayout *layout = dialog.layout())
        layout->activate();
    dialog.winId();
    QBackingStore *store = dialog.backingStore();
    if (!store)
        return;
    const QRect area(QPoint(), dialog.size());
    store->resize(area.size());
    store->beginPaint(area);
    if (QPaintDevice *device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(area, dialog.palette().window());
    }
    store->endPaint();
}
