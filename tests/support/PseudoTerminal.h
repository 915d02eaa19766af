#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

// A pseudo-terminal pair: a port opens the device end (`devicePath`) as it opens a serial
// device, and the test writes on the other end what a reader sends.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (::openpty(&m_master, &m_device, name, &raw, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        m_devicePath = QString::fromLocal8Bit(name);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal()
    {
        hangUp();
        if (m_device >= 0)
            ::close(m_device);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    const QString &devicePath() const { return m_devicePath; }

    // Sends bytes as the reader does: all of them, as fast as the terminal takes them (while
    // it is full, the application runs and reads).
    void send(const QByteArray &bytes)
    {
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno != EAGAIN)
                throw std::runtime_error("write to the pseudo-terminal failed");
            if (n > 0)
                written += n;
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // The reader's end goes away, as an unplugged reader does.
    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    // Lets only the port hold the device end open (a hang-up then reaches it).
    void releaseDeviceEnd()
    {
        if (m_device >= 0)
            ::close(m_device);
        m_device = -1;
    }

private:
    int m_master = -1;
    int m_device = -1;
    QString m_devicePath;
};
