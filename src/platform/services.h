// The small set of operating-system services the program uses outside Qt's
// widgets: the local clock, message boxes, the beep, memory figures and the
// mouse cursor. Every layer reaches them through platform::services(), so a
// test (or the command-line tool) can put its own implementation in place.
//
// Nothing here depends on Qt. The Qt implementations live in platform/qt.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Local date and time as the user's desktop shows it.
struct LocalDateTime {
    int year = 2000;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
    int second = 0;   // 0..59
    int weekday = 1;  // 1 = Monday .. 7 = Sunday
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// Buttons a message box can return; the numbers are the program's own.
enum BoxButton : int {
    BoxOk = 1, BoxCancel = 2, BoxAbort = 3, BoxRetry = 4, BoxIgnore = 5, BoxYes = 6, BoxNo = 7
};

// The presentation classes of a message kind (kind div 100).
enum BoxClass : int { ClassLine = 0, ClassQuestion = 1, ClassInformation = 2, ClassError = 3 };

// Shows one modal message box. Caption and text are UTF-8. boxClass is 1, 2, 3
// or higher (classes above 3 show an "error" box with OK only). Returns the
// BoxButton pressed; a box closed without a button returns the Cancel or No
// value of its button set.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int show(int boxClass, const std::string& captionUtf8, const std::string& textUtf8) = 0;
};

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;  // 440 Hz, 100 ms where the desktop allows it
};

// Memory figures in bytes. Swap stands for the page file.
struct MemoryFigures {
    std::uint64_t totalPhysical = 0;
    std::uint64_t freePhysical = 0;
    std::uint64_t totalPageFile = 0;
    std::uint64_t freePageFile = 0;
    std::uint64_t totalAddressSpace = 0;
    std::uint64_t freeAddressSpace = 0;
    std::uint64_t residentBytes = 0;  // the program's own share of physical memory
    int loadPercent = 0;
};

class MemoryStatus {
public:
    virtual ~MemoryStatus() = default;
    virtual MemoryFigures figures() const = 0;
};

// The mouse cursor. A cursor is an opaque token; 0 is the normal arrow.
class CursorService {
public:
    virtual ~CursorService() = default;
    virtual int current() const = 0;
    virtual void set(int cursor) = 0;
};
constexpr int CursorArrow = 0;
constexpr int CursorBusy = 1;

struct Services {
    Clock* clock = nullptr;
    MessagePresenter* presenter = nullptr;
    Beeper* beeper = nullptr;
    MemoryStatus* memory = nullptr;
    CursorService* cursor = nullptr;
};

// The services in force. Starts with the defaults below; callers replace
// single members (and put the old ones back when they are done).
Services& services();

// Defaults without a desktop: the system clock, a presenter that writes the
// box to standard error and answers with the default button (No for a
// question, OK for information, Abort for an error), a silent beep, memory
// figures from /proc/meminfo and the process limits, and a cursor that is only
// remembered.
Clock& systemClock();
MessagePresenter& consolePresenter();
Beeper& silentBeeper();
MemoryStatus& systemMemory();
CursorService& rememberedCursor();

// The service in force, or its default when the slot has been left empty.
Clock& activeClock();
MessagePresenter& activePresenter();
Beeper& activeBeeper();
MemoryStatus& activeMemory();
CursorService& activeCursor();

// Sets one service for the lifetime of the object and puts the previous one
// back when it goes (for tests and for the command-line tool).
template <typename T>
class ScopedService {
public:
    ScopedService(T*& slot, T* replacement) : slot_(slot), previous_(slot) { slot_ = replacement; }
    ~ScopedService() { slot_ = previous_; }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;
private:
    T*& slot_;
    T* previous_;
};

}  // namespace platform
