// The counting VFS shim: a file object of the shim holds the real file object
// right behind it and forwards every method to it.
#include "sqlitevfs.h"

#include <sqlite3.h>

#include <cstring>

namespace bench {

namespace {

// Null until InstallCountingVfs runs; it also marks the shim as installed.
sqlite3_vfs* g_real = nullptr;
// Registered by address, so it must live as long as the program.
sqlite3_vfs g_shim{};
std::uint64_t g_fileSyncs = 0;
std::uint64_t g_directorySyncs = 0;

// base must be the first member: SQLite hands this struct over as an sqlite3_file*, and the real
// layer's file object is placed right after it.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// The cast holds because base is the first member of ShimFile.
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xWrite(Real(f), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
// The only place where file syncs are counted.
int Sync(sqlite3_file* f, int flags) {
    ++g_fileSyncs;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), offset, p); }

// One table shared by every shim file; its version is set at each Open.
sqlite3_io_methods g_io{};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // SQLite allocates szOsFile bytes per file, so the memory just after the ShimFile is room for
    // the real file object.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    // pMethods stays null unless the real open set up its file: SQLite calls xClose only on files
    // whose pMethods is not null.
    shim->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    if (shim->real->pMethods != nullptr) {
        // The shim offers the methods of the real file's version, no more.
        g_io.iVersion = shim->real->pMethods->iVersion;
        shim->base.pMethods = &g_io;
    }
    return rc;
}

// A delete with syncDir set also syncs the directory, so it counts as a directory sync.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (syncDir != 0) ++g_directorySyncs;
    return g_real->xDelete(g_real, name, syncDir);
}

}  // namespace

void InstallCountingVfs() {
    // Only the first call installs the shim.
    if (g_real != nullptr) return;
    g_real = sqlite3_vfs_find(nullptr);
    g_io = sqlite3_io_methods{3,        &Close,        &Read,    &Write,   &Truncate,  &Sync,
                              &FileSize, &Lock,         &Unlock,  &CheckReservedLock, &FileControl,
                              &SectorSize, &DeviceCharacteristics, &ShmMap, &ShmLock, &ShmBarrier,
                              &ShmUnmap, &Fetch,        &Unfetch};
    // Copies every field of the real VFS, its app data and limits included.
    g_shim = *g_real;  // everything but opening and deleting goes straight to the real layer
    g_shim.pNext = nullptr;
    g_shim.zName = "counting";
    // Room for the shim's own part and the real layer's file object behind it.
    g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.xOpen = &Open;
    g_shim.xDelete = &Delete;
    // The 1 makes the shim the default VFS.
    sqlite3_vfs_register(&g_shim, 1);
}

std::uint64_t SqliteFileSyncs() { return g_fileSyncs; }
std::uint64_t SqliteDirectorySyncs() { return g_directorySyncs; }
void ResetSqliteSyncCounts() { g_fileSyncs = g_directorySyncs = 0; }

}  // namespace bench
