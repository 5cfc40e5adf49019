// fsync and fdatasync, counted.
#include "synccount.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {

// A process-wide counter. Relaxed ordering is enough because only the count matters, not its
// ordering with other memory.
std::atomic<std::uint64_t> g_syncCalls{0};

}  // namespace

extern "C" int fsync(int fd) {
    g_syncCalls.fetch_add(1, std::memory_order_relaxed);
    // Makes the system call directly, since this definition takes the place of the library's
    // fsync.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    g_syncCalls.fetch_add(1, std::memory_order_relaxed);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace bench {

std::uint64_t SyncCalls() { return g_syncCalls.load(std::memory_order_relaxed); }
void ResetSyncCalls() { g_syncCalls.store(0, std::memory_order_relaxed); }

}  // namespace bench
