#pragma once

#include <QString>

// The serial devices of this machine.
namespace SerialDevice {

// Can `device` be opened for reading and writing now? A device held open by a port of this
// or another program counts as unavailable, as does a missing one.
bool isAvailable(const QString &device);

} // namespace SerialDevice
