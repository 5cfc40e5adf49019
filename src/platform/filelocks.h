// Who holds a lock on a file: the kernel's table of file locks
// (/proc/locks) names the process by its number and the file by its device
// and inode; the program's name comes from /proc/<pid>/comm. Kept apart from
// the reading of the files so that the matching can be checked on fixed texts.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace platform {

// The process that holds a lock on the file with this device and inode
// according to the text of /proc/locks; 0 when none is listed.
pid_t lockHolderFrom(const std::string& procLocks, std::uint64_t device, std::uint64_t inode);

// The holder of a lock on `path` as a user reads it, e.g. "bftulow64,
// process 1234"; empty when it cannot be told (no lock, or a holder in
// another namespace).
std::string fileLockHolder(const std::string& path);

}  // namespace platform
