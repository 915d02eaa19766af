#include "platform/serial/SerialDevice.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sys/file.h>

namespace SerialDevice {

Availability availability(const QString &device)
{
    if (device.isEmpty())
        return Availability::Missing;
    // Ports hold their device exclusively (TIOCEXCL), so opening it fails while one does;
    // the lock keeps two checks from taking it at the same time.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return availabilityAfterError(errno);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free ? Availability::Available : Availability::InUse;
}

Availability availabilityAfterError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return Availability::NotAllowed;
    case EBUSY:
        return Availability::InUse;
    default:
        // ENOENT, ENODEV, ENXIO (a device node whose hardware is gone) and anything else:
        // the device cannot be reached, whatever the user's rights.
        return Availability::Missing;
    }
}

} // namespace SerialDevice
