#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts once on the next modal window that opens after the watcher is made (not on one that
// is already open), as soon as that window is the active modal one: windows may process
// events before they run modally, so the watcher waits for them. A window still open after
// the steps is rejected: a failed check returns from the steps early, and the window would
// otherwise wait for a user and hang the suite. A watcher on the stack stops with its scope;
// whenModal() makes one that goes once it has acted, or with the test's WindowFixture, so it
// never acts on a later test's window.
class ModalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ModalWatcher(std::function<void(QWidget *)> act, QObject *parent = nullptr)
        : QObject(parent),
          m_act(std::move(act)),
          m_opener(QApplication::activeModalWidget())
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::actOnNewModal);
        m_timer.start(5);
    }

private:
    void actOnNewModal()
    {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || window == m_opener)
            return;
        m_timer.stop();
        QApplication::setActiveWindow(window);
        QPointer<QWidget> acted = window;
        m_act(window);
        closeIfOpen(acted);
        if (parent() == qApp)
            deleteLater();
    }

    static void closeIfOpen(QWidget *window)
    {
        if (!window || !window->isVisible())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    }

    std::function<void(QWidget *)> m_act;
    QPointer<QWidget> m_opener;
    QTimer m_timer;
};

// Runs `steps` on the modal window that the next action opens.
inline void whenModal(std::function<void(QWidget *)> steps) { new ModalWatcher(std::move(steps), qApp); }

// Drops the steps of whenModal() still waiting for their window.
inline void dropPendingModalSteps() { qDeleteAll(qApp->findChildren<ModalWatcher *>(Qt::FindDirectChildrenOnly)); }
