#include "platform/serial/SerialDevice.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <sys/file.h>

namespace SerialDevice {

bool isAvailable(const QString &device)
{
    if (device.isEmpty())
        return false;
    // Ports hold their device exclusively (TIOCEXCL), so opening it fails while one does;
    // the lock keeps two checks from taking it at the same time.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace SerialDevice
