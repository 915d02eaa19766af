#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// While it lives, waits for the next modal window (windows may process events before they
// run modally) and hands it to `act` once. Nothing outlives the test that made it.
class ModalWatcher
{
public:
    explicit ModalWatcher(std::function<void(QWidget *)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window)
                return;
            m_timer.stop();
            m_act(window);
        });
        m_timer.start(5);
    }

private:
    std::function<void(QWidget *)> m_act;
    QTimer m_timer;
};
