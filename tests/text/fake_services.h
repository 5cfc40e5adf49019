// Stand-ins for the operating-system services in the text tests: a clock
// that shows the time it is set to, a presenter that records every box and
// answers as told, a counting beeper, fixed memory figures and a cursor that
// is only remembered. FakeServices puts them all in place for one test.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace testfakes {

class FakeClock final : public platform::Clock {
public:
    platform::LocalDateTime now() const override { return at; }
    void set(int year, int month, int day, int hour, int minute, int second, int weekday = 1) {
        at = {year, month, day, hour, minute, second, weekday};
    }
    void setTime(int hour, int minute, int second) {
        at.hour = hour;
        at.minute = minute;
        at.second = second;
    }
    platform::LocalDateTime at;
};

struct ShownBox {
    int boxClass;
    std::string caption;
    std::string text;  // UTF-8
};

class RecordingPresenter final : public platform::MessagePresenter {
public:
    int show(int boxClass, const std::string& caption, const std::string& text) override {
        boxes.push_back({boxClass, caption, text});
        return answer;
    }
    int answer = platform::BoxOk;
    std::vector<ShownBox> boxes;
};

class CountingBeeper final : public platform::Beeper {
public:
    void beep() override { ++count; }
    int count = 0;
};

class FixedMemory final : public platform::MemoryStatus {
public:
    platform::MemoryFigures figures() const override { return f; }
    platform::MemoryFigures f;
};

class FakeCursor final : public platform::CursorService {
public:
    int current() const override { return cursor; }
    void set(int c) override { cursor = c; }
    int cursor = platform::CursorArrow;
};

// All fakes in force for the lifetime of the object.
struct FakeServices {
    FakeClock clock;
    RecordingPresenter presenter;
    CountingBeeper beeper;
    FixedMemory memory;
    FakeCursor cursor;
    platform::ScopedService<platform::Clock> clockSlot{platform::services().clock, &clock};
    platform::ScopedService<platform::MessagePresenter> presenterSlot{platform::services().presenter, &presenter};
    platform::ScopedService<platform::Beeper> beeperSlot{platform::services().beeper, &beeper};
    platform::ScopedService<platform::MemoryStatus> memorySlot{platform::services().memory, &memory};
    platform::ScopedService<platform::CursorService> cursorSlot{platform::services().cursor, &cursor};
};

}  // namespace testfakes
