#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// While the engine works, and above all while it waits for another terminal's lock, the
// user sees that the window is busy rather than frozen.
class BusyCursor
{
public:
    BusyCursor() : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_shown;
};
