#include "platform/ui/ModalRun.h"

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

class AfterPaint : public QObject
{
public:
    AfterPaint(QWidget &widget, std::function<void()> then) : QObject(&widget), m_then(std::move(then))
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint is under way and ends first.
            QTimer::singleShot(0, watched, std::move(m_then));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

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
        dialog.render(&painter);
    }
    store->endPaint();
}

void runAfterPaint(QWidget &widget, std::function<void()> then) { new AfterPaint(widget, std::move(then)); }
