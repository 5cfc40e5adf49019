// Memory figures of a Linux process, read from the texts of /proc/meminfo and
// /proc/self/status and from the process's address-space limit. Kept apart
// from the reading of the files so that the arithmetic can be checked on
// fixed texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/services.h"

namespace platform {

// The user part of the virtual address space of a 64-bit Linux process
// (47 bits); stands for the address space when the process has no limit.
constexpr std::uint64_t UserAddressSpaceBytes = std::uint64_t{1} << 47;

// The value of "key:" in a /proc text given in kB, as bytes; nullopt when the
// key is missing or has no number.
std::optional<std::uint64_t> procValueBytes(const std::string& procText, const std::string& key);

// meminfo: the text of /proc/meminfo; selfStatus: that of /proc/self/status;
// addressLimit: the soft RLIMIT_AS in bytes, nullopt when unlimited.
// Free physical memory is MemAvailable (MemFree on kernels without it), the
// page file is the swap, and the free address space is the limit minus the
// process's VmSize; the resident size is VmRSS. Missing figures count as 0.
MemoryFigures memoryFiguresFrom(const std::string& meminfo, const std::string& selfStatus,
                                std::optional<std::uint64_t> addressLimit);

}  // namespace platform
