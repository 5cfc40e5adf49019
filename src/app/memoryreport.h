// The memory report of the about box, four lines separated by CR LF: the
// physical memory in use and its total, the swap in use and its total, the
// program's own resident size and the least free physical memory the
// program's memory check has seen. (The address space of a 64-bit process
// is no figure a user can act on, so it is not shown.)
#pragma once

#include <cstdint>
#include <string>

#include "platform/services.h"

namespace settings {

// lowPhysical is the low-water mark in bytes (0 when the memory check has
// not run yet). A total of 0 (no swap, say) shows a use of 0 per cent.
std::string MemoryReportText(const platform::MemoryFigures& f, std::uint64_t lowPhysical);

}  // namespace settings
