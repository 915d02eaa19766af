#pragma once

// A disk that fails on command, under every embedded database the test process opens:
//
//   FaultyDisk::install();          // once, before the first connection opens
//   FaultyDisk::failOperation(3);   // the third write, sync, truncation or deletion from now fails
//   ...store...
//   const bool reached = FaultyDisk::failed();
//   FaultyDisk::heal();
//
// A failed operation returns the engine's own I/O error ("disk I/O error"), as a disk that
// fails under a store would. Every operation after it goes through untouched.
namespace FaultyDisk {

void install();
void failOperation(int nth);
// Whether the operation that was to fail has been reached since `failOperation`.
bool failed();
void heal();

} // namespace FaultyDisk
