#pragma once

#include "FaultCountdown.h"

#include <QString>

#include <functional>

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
// Called with a file's path before each write to it, while set: what the file is like then.
void watchWrites(std::function<void(const QString &path)> watcher);

} // namespace FaultyDisk
