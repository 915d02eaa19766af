#include "platform/db/OwnerOnlyJournals.h"

#include <sqlite3.h>

#include <sys/stat.h>

namespace {

sqlite3_vfs *wrapped = nullptr;
sqlite3_vfs ownerOnly;

int openFile(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const int result = wrapped->xOpen(wrapped, name, file, flags, outFlags);
    // Before its first write: nothing is in it yet when others could read it.
    if (result == SQLITE_OK && (flags & SQLITE_OPEN_SUPER_JOURNAL) && name)
        chmod(name, S_IRUSR | S_IWUSR);
    return result;
}

sqlite3_vfs *registered()
{
    wrapped = sqlite3_vfs_find(nullptr);
    ownerOnly = *wrapped;
    ownerOnly.pNext = nullptr;
    ownerOnly.zName = "kelta-owner-only-journals";
    ownerOnly.xOpen = openFile;
    sqlite3_vfs_register(&ownerOnly, 0);
    return &ownerOnly;
}

} // namespace

namespace OwnerOnlyJournals {

const char *fileSystem()
{
    static const sqlite3_vfs *const fileSystem = registered();
    return fileSystem->zName;
}

} // namespace OwnerOnlyJournals
