// The memory report of the about box: memory load, physical memory, page
// file (swap), address space and the low-water marks of the program's
// memory check, five lines separated by CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services.h"

namespace settings {

// lowPhysical and lowAddressSpace are the low-water marks in bytes (0 when
// the memory check has not run yet). A total of 0 (no swap, say) shows a
// use of 0 per cent.
std::string MemoryReportText(const platform::MemoryFigures& f, std::uint64_t lowPhysical,
                             std::uint64_t lowAddressSpace);

}  // namespace settings
