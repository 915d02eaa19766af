#include "FaultyDisk.h"

#include <sqlite3.h>

#include <cstring>

namespace {

bool fails() { return FaultyDisk::operations().failsNow(); }

std::function<void(const QString &)> &writeWatcher()
{
    static std::function<void(const QString &)> watcher;
    return watcher;
}

sqlite3_vfs *realDisk = nullptr;
sqlite3_vfs faultyDisk;

// The engine's file of the real disk lives right behind this one.
struct FaultyFile
{
    sqlite3_file base;
    sqlite3_file *real;
    // The engine keeps the name it opened the file with until it closes it.
    const char *path;
};

sqlite3_file *real(sqlite3_file *file) { return reinterpret_cast<FaultyFile *>(file)->real; }
const sqlite3_io_methods &realMethods(sqlite3_file *file) { return *real(file)->pMethods; }

int closeFile(sqlite3_file *file) { return realMethods(file).xClose(real(file)); }

int readFile(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return realMethods(file).xRead(real(file), buffer, amount, offset);
}

int writeFile(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    const char *path = reinterpret_cast<FaultyFile *>(file)->path;
    if (writeWatcher() && path)
        writeWatcher()(QString::fromUtf8(path));
    return fails() ? SQLITE_IOERR_WRITE : realMethods(file).xWrite(real(file), buffer, amount, offset);
}

int truncateFile(sqlite3_file *file, sqlite3_int64 size)
{
    return fails() ? SQLITE_IOERR_TRUNCATE : realMethods(file).xTruncate(real(file), size);
}

int syncFile(sqlite3_file *file, int flags)
{
    return fails() ? SQLITE_IOERR_FSYNC : realMethods(file).xSync(real(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size) { return realMethods(file).xFileSize(real(file), size); }
int lock(sqlite3_file *file, int level) { return realMethods(file).xLock(real(file), level); }
int unlock(sqlite3_file *file, int level) { return realMethods(file).xUnlock(real(file), level); }

int checkReservedLock(sqlite3_file *file, int *reserved)
{
    return realMethods(file).xCheckReservedLock(real(file), reserved);
}

int fileControl(sqlite3_file *file, int op, void *argument)
{
    return realMethods(file).xFileControl(real(file), op, argument);
}

int sectorSize(sqlite3_file *file) { return realMethods(file).xSectorSize(real(file)); }

int deviceCharacteristics(sqlite3_file *file) { return realMethods(file).xDeviceCharacteristics(real(file)); }

// The shared-memory and memory-mapped calls are never made: the journal is a rollback
// journal and memory mapping is off, which version 1 of the methods tells the engine.
const sqlite3_io_methods faultyMethods = {
    1,      closeFile,         readFile,    writeFile,  truncateFile,          syncFile, fileSize, lock,
    unlock, checkReservedLock, fileControl, sectorSize, deviceCharacteristics,
};

int openFile(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *faulty = reinterpret_cast<FaultyFile *>(file);
    faulty->real = reinterpret_cast<sqlite3_file *>(faulty + 1);
    faulty->path = name;
    const int result = realDisk->xOpen(realDisk, name, faulty->real, flags, outFlags);
    faulty->base.pMethods = result == SQLITE_OK ? &faultyMethods : nullptr;
    return result;
}

int deleteFile(sqlite3_vfs *, const char *name, int syncDirectory)
{
    return fails() ? SQLITE_IOERR_DELETE : realDisk->xDelete(realDisk, name, syncDirectory);
}

} // namespace

namespace FaultyDisk {

void install()
{
    if (realDisk)
        return;
    realDisk = sqlite3_vfs_find(nullptr);
    std::memcpy(&faultyDisk, realDisk, sizeof faultyDisk);
    faultyDisk.zName = "faulty-disk";
    faultyDisk.szOsFile = int(sizeof(FaultyFile)) + realDisk->szOsFile;
    faultyDisk.xOpen = openFile;
    faultyDisk.xDelete = deleteFile;
    sqlite3_vfs_register(&faultyDisk, 1);
}

FaultCountdown &operations()
{
    static FaultCountdown countdown;
    return countdown;
}

void watchWrites(std::function<void(const QString &path)> watcher) { writeWatcher() = std::move(watcher); }

} // namespace FaultyDisk
