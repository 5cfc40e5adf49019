// A counting shim over SQLite's default file layer (VFS): every call goes to
// the real one; the calls that force data to the device are counted - file
// syncs (xSync) and the directory syncs of deleting a journal with dirSync.
#pragma once

#include <cstdint>

namespace bench {

// Registers the shim under the name "counting" (once) and makes it the
// default, so that every database opened afterwards goes through it.
void InstallCountingVfs();

std::uint64_t SqliteFileSyncs();
std::uint64_t SqliteDirectorySyncs();
inline std::uint64_t SqliteAllSyncs() { return SqliteFileSyncs() + SqliteDirectorySyncs(); }
void ResetSqliteSyncCounts();

}  // namespace bench
