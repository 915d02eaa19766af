#pragma once

#include <QString>

// The serial devices of this machine.
namespace SerialDevice {

// Whether a device can be opened now, and if not, why: each cause has its own remedy.
enum class Availability {
    Available,
    Missing,    // no such device (unplugged, wrong name)
    InUse,      // held open by a port of this or another program
    NotAllowed, // the user may not open it (not in the device's group)
};

// Can `device` be opened for reading and writing now?
Availability availability(const QString &device);
// What a failed opening's errno says about the device.
Availability availabilityAfterError(int error);

} // namespace SerialDevice
