#pragma once

// The engine creates a super-journal (the list of the journals of a transaction that writes
// several files) with the process's default permissions, while every other file of an
// embedded database is its owner's only. Opened through the file system named here (the
// engine's default one, with its opening of files wrapped), a database's super-journals are
// its owner's only too:
//
//   uri += "&vfs=" + QString::fromLatin1(OwnerOnlyJournals::fileSystem());
namespace OwnerOnlyJournals {

// Registers the file system on first use.
const char *fileSystem();

} // namespace OwnerOnlyJournals
