// Stand-ins for the operating-system services, shared by every test: a clock
// that shows the time it is set to, a presenter that records every box and
// answers as told, a counting beeper, fixed memory figures and a cursor that
// is only remembered. FakeServices puts them all in place for one test; a
// test that needs only one of them installs it with platform::ScopedService.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace testfakes {

// A clock that tells the time it is given; until then 2024-03-15 12:00:00,
// a Friday.
class FakeClock final : public platform::Clock {
public:
    platform::LocalDateTime now() const override { return at; }
    void set(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int weekday = 1) {
        at = {year, month, day, hour, minute, second, weekday};
    }
    void setTime(int hour, int minute, int second) {
        at.hour = hour;
        at.minute = minute;
        at.second = second;
    }
    platform::LocalDateTime at{2024, 3, 15, 12, 0, 0, 5};
};

struct ShownBox {
    int boxClass;
    std::string caption;
    std::string text;  // UTF-8
};

// Remembers every box instead of showing it. Every box answers `answer`;
// questions answer `questionAnswer` instead when that is set (a user who
// always confirms, or always declines, whatever else is shown).
class RecordingPresenter final : public platform::MessagePresenter {
public:
    RecordingPresenter() = default;
    explicit RecordingPresenter(int questionAnswerIn) : questionAnswer(questionAnswerIn) {}

    int show(int boxClass, const std::string& caption, const std::string& text) override {
        boxes.push_back({boxClass, caption, text});
        if (boxClass == platform::ClassQuestion && questionAnswer) return *questionAnswer;
        return answer;
    }
    // The texts of the boxes shown, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const ShownBox& b : boxes) out.push_back(b.text);
        return out;
    }
    int questions() const {
        int n = 0;
        for (const ShownBox& b : boxes) n += b.boxClass == platform::ClassQuestion;
        return n;
    }

    int answer = platform::BoxOk;
    std::optional<int> questionAnswer;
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
