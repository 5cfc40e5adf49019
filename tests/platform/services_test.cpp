// The console services: memory figures from /proc texts, the answers of the
// console presenter, the system clock's weekday, the remembered cursor and
// the registry with its fallbacks.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/procmemory.h"
#include "platform/services.h"

using namespace platform;

namespace {

// With MemAvailable at 4000000 of 16000000 kB, the load is (16000000 − 4000000) / 16000000 = 75 %.
const std::string kMeminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         2000000 kB\n"
    "MemAvailable:    4000000 kB\n"
    "SwapTotal:       1000000 kB\n"
    "SwapFree:         250000 kB\n";
// VmSize is the figure taken from this text for used address space, and VmRSS is taken as the
// resident size.
const std::string kStatus = "Name:\tbftulo\nVmPeak:\t  300000 kB\nVmSize:\t  200000 kB\nVmRSS:\t   45000 kB\n";

// /proc reports kB, and the parsed values are bytes, so every expectation scales by 1024.
constexpr std::uint64_t KB = 1024;

}  // namespace

// A key must match up to its colon: "VmSiz" finds nothing even though VmSize exists. A missing
// number and empty text both give nullopt. A number too big for 64 bits saturates at UINT64_MAX
// instead of wrapping.
TEST(ProcMemory, ValuesAreReadByTheirWholeKey) {
    const struct {
        std::string text, key;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {kMeminfo, "MemTotal", 16000000 * KB},
        {kMeminfo, "MemFree", 2000000 * KB},  // not confused with MemAvailable or SwapFree
        {kStatus, "VmSize", 200000 * KB},
        {kStatus, "VmSiz", std::nullopt},
        {kMeminfo, "Cached", std::nullopt},
        {"MemTotal: kB\n", "MemTotal", std::nullopt},
        {"MemTotal:99999999999999999999999 kB", "MemTotal", UINT64_MAX},
        {"", "MemTotal", std::nullopt},
    };
    // Streaming the key names the failing case, since the loop alone does not say which one
    // failed.
    for (const auto& c : cases) EXPECT_EQ(procValueBytes(c.text, c.key), c.bytes) << c.key;
}

TEST(ProcMemory, FiguresFromMeminfoStatusAndLimit) {
    const MemoryFigures f = memoryFiguresFrom(kMeminfo, kStatus, std::nullopt);
    EXPECT_EQ(f.totalPhysical, 16000000 * KB);
    EXPECT_EQ(f.freePhysical, 4000000 * KB);  // available, not merely free
    EXPECT_EQ(f.totalPageFile, 1000000 * KB);
    EXPECT_EQ(f.freePageFile, 250000 * KB);
    EXPECT_EQ(f.loadPercent, 75);
    EXPECT_EQ(f.totalAddressSpace, UserAddressSpaceBytes);
    // Free address space is the user space size minus VmSize, that is UserAddressSpaceBytes −
    // 200000 × 1024.
    EXPECT_EQ(f.freeAddressSpace, UserAddressSpaceBytes - 200000 * KB);
    EXPECT_EQ(f.residentBytes, 45000 * KB);

    // A limit replaces the address-space total, and free becomes limit − VmSize: 1000000 − 200000
    // = 800000 kB. With a 100000 kB limit below the 200000 kB VmSize, free clamps to 0 instead of
    // underflowing.
    const struct {
        std::optional<std::uint64_t> limit;
        std::uint64_t total, free;
    } limits[] = {
        {1000000 * KB, 1000000 * KB, 800000 * KB},
        {100000 * KB, 100000 * KB, 0},  // already beyond the limit
    };
    for (const auto& l : limits) {
        const MemoryFigures g = memoryFiguresFrom(kMeminfo, kStatus, l.limit);
        EXPECT_EQ(g.totalAddressSpace, l.total);
        EXPECT_EQ(g.freeAddressSpace, l.free);
    }
}

// Without MemAvailable, MemFree stands in: the load is (1000 − 100) / 1000 = 90 %. An empty status
// text leaves the whole address space free.
TEST(ProcMemory, OlderKernelsAndMissingFigures) {
    const MemoryFigures old = memoryFiguresFrom("MemTotal: 1000 kB\nMemFree: 100 kB\n", "", std::nullopt);
    EXPECT_EQ(old.freePhysical, 100 * KB);
    EXPECT_EQ(old.loadPercent, 90);
    EXPECT_EQ(old.freeAddressSpace, UserAddressSpaceBytes);

    // Empty inputs give zeros everywhere, including a load of 0 with no division by a zero total.
    const MemoryFigures none = memoryFiguresFrom("", "", std::nullopt);
    EXPECT_EQ(none.totalPhysical, 0u);
    EXPECT_EQ(none.freePhysical, 0u);
    EXPECT_EQ(none.loadPercent, 0);
}

TEST(ProcMemory, ThisProcessHasPlausibleFigures) {
    const MemoryFigures f = systemMemory().figures();
    EXPECT_GT(f.totalPhysical, 0u);
    EXPECT_LE(f.freePhysical, f.totalPhysical);
    EXPECT_GT(f.freeAddressSpace, 0u);
    // Strictly less, because the running test process itself takes up some address space.
    EXPECT_LT(f.freeAddressSpace, f.totalAddressSpace);  // the process itself takes some
}

// The presenter answers at once with the default button for the box class: No for questions, Ok
// for information, Abort for errors, and Ok for an unknown class such as 4. Each call writes
// "caption: text" as one line to stderr.
TEST(ConsolePresenter, AnswersWithTheDefaultButtonAndWritesToStandardError) {
    const struct {
        int boxClass;
        int answer;
    } cases[] = {{ClassQuestion, BoxNo}, {ClassInformation, BoxOk}, {ClassError, BoxAbort}, {4, BoxOk}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(consolePresenter().show(c.boxClass, "info", "Klart \xC3\xA4"), c.answer) << c.boxClass;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "info: Klart \xC3\xA4\n");
    }
}

TEST(SystemClock, FieldsAreInRangeAndTheWeekdayMatchesTheDate) {
    const LocalDateTime d = systemClock().now();
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    EXPECT_GE(d.day, 1);
    EXPECT_LE(d.day, 31);
    EXPECT_LE(d.hour, 23);
    EXPECT_LE(d.second, 59);
    const std::chrono::year_month_day ymd{std::chrono::year{d.year}, std::chrono::month{static_cast<unsigned>(d.month)},
                                          std::chrono::day{static_cast<unsigned>(d.day)}};
    // The weekday field uses ISO numbering, Monday 1 to Sunday 7, which is what iso_encoding
    // returns.
    EXPECT_EQ(static_cast<unsigned>(d.weekday), std::chrono::weekday{std::chrono::sys_days{ymd}}.iso_encoding());
}

// ScopedService swaps a pointer into a registry slot for its scope and puts back the previous
// value on exit. Nested scopes therefore unwind in order: nullptr, then fixed, then the default.
TEST(Registry, ScopedServiceReplacesAndRestores) {
    class Fixed final : public CursorService {
    public:
        int current() const override { return 42; }
        void set(int) override {}
    } fixed;
    CursorService* const before = services().cursor;
    EXPECT_EQ(before, &rememberedCursor());
    {
        ScopedService<CursorService> scope(services().cursor, &fixed);
        EXPECT_EQ(activeCursor().current(), 42);
        {
            ScopedService<CursorService> empty(services().cursor, nullptr);
            EXPECT_EQ(&activeCursor(), &rememberedCursor());  // an empty slot falls back to the default
        }
        EXPECT_EQ(services().cursor, &fixed);
    }
    EXPECT_EQ(services().cursor, before);
}

TEST(Registry, DefaultsAreInPlace) {
    EXPECT_EQ(services().clock, &systemClock());
    EXPECT_EQ(services().presenter, &consolePresenter());
    EXPECT_EQ(services().beeper, &silentBeeper());
    EXPECT_EQ(services().memory, &systemMemory());
    EXPECT_EQ(&activeMemory(), &systemMemory());
}

// rememberedCursor is one shared object, so the test puts back the value it found to leave other
// tests unaffected.
TEST(RememberedCursor, KeepsWhatWasSet) {
    CursorService& c = rememberedCursor();
    const int before = c.current();
    c.set(CursorBusy);
    EXPECT_EQ(c.current(), CursorBusy);
    c.set(before);
    EXPECT_EQ(c.current(), before);
}
