// Memory figures from /proc texts: parsing of "Key:   value kB" lines and the
// arithmetic of free and total physical memory, swap and address space.
#include "platform/procmemory.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace platform {

namespace {

// The kB that /proc texts give is counted as 1024 bytes; procValueBytes multiplies each figure by
// this.
constexpr std::uint64_t BytesPerKb = 1024;
constexpr int FullPercent = 100;

// Stops at 0 instead of wrapping. For example, a 4 GiB address limit with a 5 GiB VmSize gives 0
// free, not a huge number.
std::uint64_t saturatingSub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// Reads the decimal number at text[pos] after blanks; nullopt when none.
std::optional<std::uint64_t> numberAt(const std::string& text, std::size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    // After the blanks, the next character must be a digit. A key followed by nothing, or by a
    // letter, gives nullopt, and so does a key whose number has a leading sign.
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return std::nullopt;
    std::uint64_t value = 0;
    // Once the value reaches this bound, the next digit could overflow. The loop then returns the
    // largest uint64 rather than wrapping, so an absurdly long number reads as "maximum".
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 10 - 9;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        if (value >= limit) return std::numeric_limits<std::uint64_t>::max();
        value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        ++pos;
    }
    return value;
}

}  // namespace

// Scans line by line and matches the label only at the start of a line, with its colon. So key
// "Vm" does not match "VmSize:", and "Free" does not match inside "SwapFree:". The first matching
// line decides the result.
std::optional<std::uint64_t> procValueBytes(const std::string& procText, const std::string& key) {
    const std::string label = key + ":";
    std::size_t lineStart = 0;
    while (lineStart < procText.size()) {
        std::size_t lineEnd = procText.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = procText.size();
        if (procText.compare(lineStart, label.size(), label) == 0) {
            // Only this line is passed on, so a number on the following line is never read. Any
            // trailing " kB" after the digits is ignored.
            const auto kb = numberAt(procText.substr(lineStart, lineEnd - lineStart), label.size());
            // A key that is present but has no number ends the search at once; later lines with
            // the same key are not tried.
            if (!kb) return std::nullopt;
            // Multiplying would overflow past max/1024 kB, so such a figure saturates to the
            // maximum.
            if (*kb > std::numeric_limits<std::uint64_t>::max() / BytesPerKb)
                return std::numeric_limits<std::uint64_t>::max();
            return *kb * BytesPerKb;
        }
        // For the last line without a trailing newline, lineEnd is the text's size, so this step
        // ends the loop.
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

MemoryFigures memoryFiguresFrom(const std::string& meminfo, const std::string& selfStatus,
                                std::optional<std::uint64_t> addressLimit) {
    MemoryFigures f;
    f.totalPhysical = procValueBytes(meminfo, "MemTotal").value_or(0);
    auto available = procValueBytes(meminfo, "MemAvailable");
    // MemFree stands in only when MemAvailable is missing or has no number.
    if (!available) available = procValueBytes(meminfo, "MemFree");
    // Free memory is clamped to the total, so the subtraction for `used` below can never
    // underflow.
    f.freePhysical = std::min(available.value_or(0), f.totalPhysical);
    f.totalPageFile = procValueBytes(meminfo, "SwapTotal").value_or(0);
    // Free swap is clamped to the total swap in the same way; with no SwapTotal both figures are
    // 0.
    f.freePageFile = std::min(procValueBytes(meminfo, "SwapFree").value_or(0), f.totalPageFile);
    if (f.totalPhysical > 0) {
        const std::uint64_t used = f.totalPhysical - f.freePhysical;
        // Truncates toward zero. For example, 8 GiB total and 2 GiB free gives 6*100/8 = 75, and a
        // third used gives 33. With a total of 0, loadPercent keeps the value MemoryFigures starts
        // with.
        f.loadPercent = static_cast<int>(static_cast<double>(used) * FullPercent / static_cast<double>(f.totalPhysical));
    }
    // No limit means the 47-bit user address space stands in as the total.
    f.totalAddressSpace = addressLimit.value_or(UserAddressSpaceBytes);
    // A missing VmSize counts as 0, leaving all of the address space free.
    f.freeAddressSpace = saturatingSub(f.totalAddressSpace, procValueBytes(selfStatus, "VmSize").value_or(0));
    f.residentBytes = procValueBytes(selfStatus, "VmRSS").value_or(0);
    return f;
}

}  // namespace platform
