// The default operating-system services for a run without a desktop: the
// system clock, a console message presenter, a silent beep, memory figures
// from /proc and the process limits, and a remembered cursor. Also owns the
// registry that says which implementation is in force.
#include "platform/services.h"

#include <sys/resource.h>

#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/procmemory.h"

namespace platform {

namespace {

constexpr int DaysPerWeek = 7;
constexpr int TmYearBase = 1900;
constexpr int LastSecond = 59;  // a leap second is shown as the one before it

class SystemClock final : public Clock {
public:
    LocalDateTime now() const override {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        LocalDateTime d;
        if (localtime_r(&t, &tm) == nullptr) return d;
        d.year = tm.tm_year + TmYearBase;
        d.month = tm.tm_mon + 1;
        d.day = tm.tm_mday;
        d.hour = tm.tm_hour;
        d.minute = tm.tm_min;
        d.second = tm.tm_sec > LastSecond ? LastSecond : tm.tm_sec;
        d.weekday = (tm.tm_wday + DaysPerWeek - 1) % DaysPerWeek + 1;  // tm_wday 0 is Sunday
        return d;
    }
};

// Writes "caption: text" to standard error and answers as a user who only
// presses Enter would: No to a question, OK to information, Abort to an error.
class ConsolePresenter final : public MessagePresenter {
public:
    int show(int boxClass, const std::string& captionUtf8, const std::string& textUtf8) override {
        std::cerr << captionUtf8 << ": " << textUtf8 << '\n';
        switch (boxClass) {
            case ClassQuestion: return BoxNo;
            case ClassInformation: return BoxOk;
            case ClassError: return BoxAbort;
            default: return BoxOk;
        }
    }
};

class SilentBeeper final : public Beeper {
public:
    void beep() override {}
};

std::string readWholeFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SystemMemory final : public MemoryStatus {
public:
    MemoryFigures figures() const override {
        std::optional<std::uint64_t> limit;
        rlimit rl{};
        if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
            limit = static_cast<std::uint64_t>(rl.rlim_cur);
        return memoryFiguresFrom(readWholeFile("/proc/meminfo"), readWholeFile("/proc/self/status"), limit);
    }
};

class RememberedCursor final : public CursorService {
public:
    int current() const override { return cursor_; }
    void set(int cursor) override { cursor_ = cursor; }
private:
    int cursor_ = CursorArrow;
};

}  // namespace

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

MessagePresenter& consolePresenter() {
    static ConsolePresenter presenter;
    return presenter;
}

Beeper& silentBeeper() {
    static SilentBeeper beeper;
    return beeper;
}

MemoryStatus& systemMemory() {
    static SystemMemory memory;
    return memory;
}

CursorService& rememberedCursor() {
    static RememberedCursor cursor;
    return cursor;
}

Services& services() {
    static Services registry{&systemClock(), &consolePresenter(), &silentBeeper(), &systemMemory(),
                             &rememberedCursor()};
    return registry;
}

Clock& activeClock() { return services().clock ? *services().clock : systemClock(); }
MessagePresenter& activePresenter() { return services().presenter ? *services().presenter : consolePresenter(); }
Beeper& activeBeeper() { return services().beeper ? *services().beeper : silentBeeper(); }
MemoryStatus& activeMemory() { return services().memory ? *services().memory : systemMemory(); }
CursorService& activeCursor() { return services().cursor ? *services().cursor : rememberedCursor(); }

}  // namespace platform
