// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SyncPointVfs.h"

#include <sqlite3.h>

#include <utility>

namespace nalvor::test {

namespace {

// SQLite's default file layer, found on the first install; being set also marks g_layer as already
// built.
sqlite3_vfs* g_real = nullptr;
// A copy of the real layer with open, delete, access and path lookup replaced; its other entries
// stay the real ones.
sqlite3_vfs g_layer;
// Read by every sync and delete through the layer, so a reinstall changes the mode for connections
// already open.
Syncs g_syncs = Syncs::Skipped;
std::function<void()> g_atSyncPoint;

// SQLite gives each open file szOsFile bytes; the layer asks for this struct plus the real layer's
// size, and the real file lives right after it in that block. base must come first so SQLite's
// pointer casts to CutFile.
struct CutFile
{
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<CutFile*>(file)->real;
}

void atSyncPoint()
{
    if (g_atSyncPoint)
        g_atSyncPoint();
}

int cutClose(sqlite3_file* f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int cutRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int cutWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int cutTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
// The hook runs before the sync; under Skipped the real sync is never called and SQLite is told it
// succeeded.
int cutSync(sqlite3_file* f, int flags)
{
    atSyncPoint();
    return g_syncs == Syncs::Done ? realOf(f)->pMethods->xSync(realOf(f), flags) : SQLITE_OK;
}
int cutFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int cutLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int cutUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int cutCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int cutFileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int cutSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int cutDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1 of the methods: the connections use a rollback journal, never shared memory or
// memory-mapped reads.
const sqlite3_io_methods kCutMethods = {1,
                                        cutClose,
                                        cutRead,
                                        cutWrite,
                                        cutTruncate,
                                        cutSync,
                                        cutFileSize,
                                        cutLock,
                                        cutUnlock,
                                        cutCheckReservedLock,
                                        cutFileControl,
                                        cutSectorSize,
                                        cutDeviceCharacteristics,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};

// Methods are set only when the real open set its own; SQLite closes a file only when pMethods is
// set, so a failed open leaves nothing to close.
int cutOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* cut = reinterpret_cast<CutFile*>(file);
    cut->real = reinterpret_cast<sqlite3_file*>(cut + 1);
    const int rc = g_real->xOpen(g_real, name, cut->real, flags, outFlags);
    cut->base.pMethods = cut->real->pMethods ? &kCutMethods : nullptr;
    return rc;
}

int cutDelete(sqlite3_vfs*, const char* name, int syncFolder)
{
    atSyncPoint();
    // Under Skipped the folder sync the delete asked for is dropped as well.
    return g_real->xDelete(g_real, name, g_syncs == Syncs::Done ? syncFolder : 0);
}

int cutAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}

int cutFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

} // namespace

void installSyncPointVfs(std::function<void()> atSyncPoint, Syncs syncs)
{
    if (!g_real) {
        g_real = sqlite3_vfs_find(nullptr);
        g_layer = *g_real;
        // SQLite then reads only the version-1 entries of the copy.
        g_layer.iVersion = 1;
        g_layer.szOsFile = int(sizeof(CutFile)) + g_real->szOsFile;
        g_layer.zName = "syncpoints";
        // SQLite links registered layers through pNext, so the copied link must not carry over.
        g_layer.pNext = nullptr;
        g_layer.xOpen = cutOpen;
        g_layer.xDelete = cutDelete;
        g_layer.xAccess = cutAccess;
        g_layer.xFullPathname = cutFullPathname;
    }
    g_atSyncPoint = std::move(atSyncPoint);
    g_syncs = syncs;
    // Registering as default again puts the layer first; a second install only swaps hook and
    // mode.
    sqlite3_vfs_register(&g_layer, 1);
}

void uninstallSyncPointVfs()
{
    // Connections opened earlier keep the layer's files; with the hook empty their syncs call
    // nothing.
    g_atSyncPoint = {};
    sqlite3_vfs_unregister(&g_layer);
    sqlite3_vfs_register(g_real, 1);
}

} // namespace nalvor::test
