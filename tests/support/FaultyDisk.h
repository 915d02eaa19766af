#pragma once

#include "FaultCountdown.h"

// A disk that fails on command, under every embedded database the test process opens: the
// write, sync, truncation or deletion `operations().failAt(n)` names returns the engine's own
// I/O error ("disk I/O error"), as a disk failing under a store would. Every operation after
// it goes through untouched.
//
//   FaultyDisk::install();   // once, before the first connection opens
//   FaultyDisk::operations().failAt(3);
namespace FaultyDisk {

void install();
FaultCountdown &operations();

} // namespace FaultyDisk
