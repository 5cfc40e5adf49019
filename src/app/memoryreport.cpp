// Formatting of the memory report.
#include "app/memoryreport.h"

#include <cstdio>

namespace settings {

namespace {

constexpr double BytesPerMb = 1024.0 * 1024.0;
constexpr int ReportCapacity = 512;

long long wholeMb(std::uint64_t bytes) { return static_cast<long long>(bytes / (1024u * 1024u)); }

double mb(std::uint64_t bytes) { return static_cast<double>(bytes) / BytesPerMb; }

// (1 - available / total) * 100; 0 when there is nothing at all.
double usePercent(std::uint64_t available, std::uint64_t total) {
    if (total == 0) return 0.0;
    return (1.0 - static_cast<double>(available) / static_cast<double>(total)) * 100.0;
}

}  // namespace

std::string MemoryReportText(const platform::MemoryFigures& f, std::uint64_t lowPhysical,
                             std::uint64_t lowAddressSpace) {
    char out[ReportCapacity];
    std::snprintf(out, sizeof out,
                  "system %d%% av totalt %lldmb\r\npagefile %2.0f%% av totalt %lldmb\r\nvirtual %2.0f%% av totalt "
                  "%lldmb\r\nsystemleft %2.0fmb\r\ntotalleft %2.0fmb",
                  f.loadPercent, wholeMb(f.totalPhysical), usePercent(f.freePageFile, f.totalPageFile),
                  wholeMb(f.totalPageFile), usePercent(f.freeAddressSpace, f.totalAddressSpace),
                  wholeMb(f.totalAddressSpace), mb(lowPhysical), mb(lowAddressSpace));
    return out;
}

}  // namespace settings
