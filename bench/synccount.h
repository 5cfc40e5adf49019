// Counts the fsync and fdatasync calls of the whole process, whoever makes
// them (the record store's file seam, SQLite's file layer): the program
// defines both functions itself, and they count and then make the system
// call. Dynamic linking resolves the calls of the shared SQLite library to
// these definitions as well.
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t SyncCalls();  // fsync + fdatasync since the start or the last reset
void ResetSyncCalls();

}  // namespace bench
