// Formatting of the memory report.
#include "app/memoryreport.h"

#include <cstdio>

namespace settings {

namespace {

// Used only by mb, which keeps the fraction; wholeMb divides in integers instead, so the totals
// drop their fraction and the low-water mark does not.
constexpr double BytesPerMb = 1024.0 * 1024.0;
constexpr int ReportCapacity = 512;

// Integer division truncates, so 3,145,727 bytes (one byte short of 3 MB) reports 2.
long long wholeMb(std::uint64_t bytes) { return static_cast<long long>(bytes / (1024u * 1024u)); }

double mb(std::uint64_t bytes) { return static_cast<double>(bytes) / BytesPerMb; }

// (1 - available / total) * 100; 0 when there is nothing at all.
double usePercent(std::uint64_t available, std::uint64_t total) {
    // Guards the division when there is no swap file at all.
    if (total == 0) return 0.0;
    // Example: 256 available of 1024 gives (1 - 0.25) * 100 = 75, which the format's %2.0f shows
    // as "75".
    return (1.0 - static_cast<double>(available) / static_cast<double>(total)) * 100.0;
}

}  // namespace

std::string MemoryReportText(const platform::MemoryFigures& f, std::uint64_t lowPhysical) {
    char out[ReportCapacity];
    // snprintf cuts anything past ReportCapacity - 1 characters and always ends the buffer with a
    // terminator.
    std::snprintf(out, sizeof out,
                  "minne %d%% av totalt %lld MB\r\nswap %2.0f%% av totalt %lld MB\r\nprogrammet %lld MB i "
                  "minnet\r\nminst ledigt minne %2.0f MB",
                  f.loadPercent, wholeMb(f.totalPhysical), usePercent(f.freePageFile, f.totalPageFile),
                  wholeMb(f.totalPageFile), wholeMb(f.residentBytes), mb(lowPhysical));
    return out;
}

}  // namespace settings
