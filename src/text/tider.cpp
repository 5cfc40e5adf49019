// Today's date and time as text (DateTimeText, DatePart, MonthName), the
// elapsed-time stack, the mouse-cursor stack, the beep and the memory checks
// with their low-water marks. The clock, cursor, beeper and memory figures
// are the ones in force in platform::services().
#include "text/tider.h"

#include <algorithm>
#include <array>

#include "platform/services.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace text {

namespace {

constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerHour = 3600;
constexpr int SecondsPerDay = 86400;
constexpr int MonthsPerYear = 12;
constexpr int DaysPerWeek = 7;

// Timer starts live at positions 1..25 of timerStarts and saved cursors at positions 1..33 of
// cursors.
constexpr int MaxTimers = 25;
constexpr int MaxCursors = 33;
// MemReserveOk asks for this much free address space beyond n: n = 1000 needs 3048 free.
constexpr std::uint64_t AddressSpaceMargin = 2048;  // kept free beyond a reservation

// ElapsedText returns an empty text for any other mode.
constexpr int ElapsedMinutesSeconds = 4;  // the only elapsed-text mode in use
constexpr std::size_t MaxElapsedText = 10;

// Each name is padded to eight characters, so the date in DateTimeText always starts at position
// 9; index 0 is weekday 1.
const char* const kWeekdayNames[DaysPerWeek] = {
    "M\xE5ndag  ", "Tisdag  ", "Onsdag  ", "Torsdag ", "Fredag  ", "L\xF6rdag  ", "S\xF6ndag  "};

const char* const kMonthNames[MonthsPerYear] = {
    "Januari", "Februari", "Mars", "April", "Maj", "Juni",
    "Juli", "Augusti", "September", "Oktober", "November", "December"};

// DateTimeText positions (1-based) and lengths.
struct Span {
    std::size_t pos, len;
};
// The text is weekday (1..8), year (9..12), '-', month (14..15), '-', day (17..18), blank, hour
// (20..21), ':', minute, ':', second: 27 characters in all. These positions hold only while the
// year has four digits.
constexpr Span Weekday{1, 8};
constexpr Span YearMonth{9, 7};
constexpr Span YearDash{9, 5};
constexpr Span ShortYear{11, 2};
constexpr Span Month{14, 2};
constexpr Span Day{17, 2};
constexpr Span Date{9, 10};
constexpr Span Hour{20, 2};
constexpr Span DateTime{9, 19};

// DatePart codes.
enum DateCode : int {
    CodeYearMonth = 12, CodeYymmdd = 13, CodeWhole = 14, CodeWeekdayYymmdd = 17, CodeYearZero = 18,
    CodeDate = 19, CodeHour = 20, CodeDateTime = 21, CodeWeekday = 22, CodePreviousMonth = 23,
    CodePreviousYearZero = 24
};

// The moment of the last RefreshNow and the text and seconds derived from it; readers see that
// moment, not the current time, until RefreshNow runs again.
struct ClockState {
    bool refreshed = false;
    platform::LocalDateTime at;
    std::string text;
    int secondsOfDay = 0;
};

struct StackState {
    std::array<int, MaxTimers + 1> timerStarts{};    // positions 1..25; 0 is read when the stack is empty
    int timerDepth = 0;
    std::array<int, MaxCursors + 1> cursors{};       // positions 1..33
    int cursorDepth = 0;
    std::uint64_t lowPhysical = 0;                   // 0 = none seen yet
    std::uint64_t lowAddressSpace = 0;
};

ClockState& clockState() {
    static ClockState s;
    return s;
}

StackState& stacks() {
    static StackState s;
    return s;
}

// Refreshes only on the first read; after that the stored moment changes only through RefreshNow,
// which StartTimer and ElapsedText also call.
const ClockState& refreshedClock() {
    if (!clockState().refreshed) RefreshNow();
    return clockState();
}

// Turns the 1-based position into an index; substr stops at the end of the text, and a start past
// the end gives an empty text.
std::string part(Span span) {
    const std::string& t = refreshedClock().text;
    const std::size_t start = span.pos - 1;
    return start < t.size() ? t.substr(start, span.len) : std::string();
}

std::string yearMonthText(int year, int month) { return IntStrZero(year, 4) + "-" + IntStrZero(month, 2); }

// Minutes are zero-filled to three digits, and the seconds appear only when they are not zero: 125
// gives "002:05" and 120 gives "002".
std::string elapsedMinutesSeconds(int elapsed) {
    const int minutes = elapsed / SecondsPerMinute;
    const int seconds = elapsed % SecondsPerMinute;
    std::string t = IntStrZero(minutes, 3);
    if (seconds != 0) t += ":" + IntStrZero(seconds, 2);
    return t.substr(0, MaxElapsedText);
}

std::uint64_t saturatingSub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

void lowerMark(std::uint64_t& mark, std::uint64_t value) {
    if (mark == 0 || value < mark) mark = value;
}

}  // namespace

const std::string& DateTimeText() { return refreshedClock().text; }

int SecondsOfDay() { return refreshedClock().secondsOfDay; }

int RefreshNow() {
    ClockState& s = clockState();
    s.at = platform::activeClock().now();
    const platform::LocalDateTime& d = s.at;
    // A weekday outside 1..7 is read as 1, so the name lookup below stays inside the table.
    const int weekday = (d.weekday >= 1 && d.weekday <= DaysPerWeek) ? d.weekday : 1;
    s.text = std::string(kWeekdayNames[weekday - 1]) + IntStrZero(d.year, 4) + "-" + IntStrZero(d.month, 2) + "-" +
             IntStrZero(d.day, 2) + " " + IntStrZero(d.hour, 2) + ":" + IntStrZero(d.minute, 2) + ":" +
             IntStrZero(d.second, 2);
    // Example: 1:01:01 gives 3600 + 60 + 1 = 3661.
    s.secondsOfDay = d.hour * SecondsPerHour + d.minute * SecondsPerMinute + d.second;
    s.refreshed = true;
    return s.secondsOfDay;
}

std::string DatePart(int code) {
    const platform::LocalDateTime& d = refreshedClock().at;
    switch (code) {
        case CodeYearMonth: return part(YearMonth);
        case CodeYymmdd: return part(ShortYear) + part(Month) + part(Day);
        case CodeWhole: return DateTimeText();
        case CodeWeekdayYymmdd: return part(Weekday) + part(ShortYear) + part(Month) + part(Day);
        case CodeYearZero: return part(YearDash) + "00";
        case CodeDate: return part(Date);
        case CodeHour: return part(Hour);
        case CodeDateTime: return part(DateTime);
        case CodeWeekday: return part(Weekday);
        case CodePreviousMonth:
            // Month 1 steps back to month 12 of the year before.
            return d.month <= 1 ? yearMonthText(d.year - 1, MonthsPerYear) : yearMonthText(d.year, d.month - 1);
        case CodePreviousYearZero: return IntStrZero(d.year - 1, 4) + "-00";
        default: return {};
    }
}

std::string MonthName(int month) {
    if (month < 1 || month > MonthsPerYear) month = 1;
    return kMonthNames[month - 1];
}

std::string MonthName() { return MonthName(refreshedClock().at.month); }

// Pushes the current second of the day and returns the new depth; when 25 starts are already held,
// the top start is overwritten instead.
int StartTimer() {
    StackState& s = stacks();
    const int now = RefreshNow();
    if (s.timerDepth < MaxTimers) ++s.timerDepth;
    s.timerStarts[static_cast<std::size_t>(s.timerDepth)] = now;
    return s.timerDepth;
}

std::string ElapsedText(int mode) {
    StackState& s = stacks();
    const bool inStack = s.timerDepth >= 1 && s.timerDepth <= MaxTimers;
    const int start = s.timerStarts[inStack ? static_cast<std::size_t>(s.timerDepth) : 0];
    // Example across midnight: start 86390 and now 15 give -86375, and adding one day gives 25.
    int elapsed = RefreshNow() - start;
    while (elapsed < 0) elapsed += SecondsPerDay;  // the measurement ran across midnight
    // Pops even when the mode gives no text, so each StartTimer pairs with exactly one
    // ElapsedText.
    if (s.timerDepth > 0) --s.timerDepth;
    return mode == ElapsedMinutesSeconds ? elapsedMinutesSeconds(elapsed) : std::string();
}

// Depth keeps counting past 33 without saving, so every PopCursor still matches its PushCursor;
// only positions that were saved are restored.
void PushCursor() {
    StackState& s = stacks();
    ++s.cursorDepth;
    if (s.cursorDepth <= MaxCursors)
        s.cursors[static_cast<std::size_t>(s.cursorDepth)] = platform::activeCursor().current();
}

void PopCursor() {
    StackState& s = stacks();
    if (s.cursorDepth < 1) return;
    if (s.cursorDepth <= MaxCursors) platform::activeCursor().set(s.cursors[static_cast<std::size_t>(s.cursorDepth)]);
    --s.cursorDepth;
}

void Beep() { platform::activeBeeper().beep(); }

std::uint64_t FreePhysical() { return platform::activeMemory().figures().freePhysical; }

std::uint64_t FreeAddressSpace() { return platform::activeMemory().figures().freeAddressSpace; }

bool MemReserveOk(std::uint64_t n) {
    const platform::MemoryFigures f = platform::activeMemory().figures();
    // Saturates instead of wrapping when n is near the top of the range, so such a request simply
    // fails the check.
    const std::uint64_t needed = n > UINT64_MAX - AddressSpaceMargin ? UINT64_MAX : n + AddressSpaceMargin;
    if (f.freeAddressSpace < needed) return false;
    StackState& s = stacks();
    // The marks keep the lowest free figures seen after a granted reservation; free physical
    // memory may be below n, so that figure floors at 0.
    lowerMark(s.lowPhysical, saturatingSub(f.freePhysical, n));
    // Cannot wrap: the check above ensured that freeAddressSpace is at least n plus the margin.
    lowerMark(s.lowAddressSpace, f.freeAddressSpace - n);
    return true;
}

std::uint64_t LowWaterPhysical() { return stacks().lowPhysical; }

std::uint64_t LowWaterAddressSpace() { return stacks().lowAddressSpace; }

// Empties the timer and cursor stacks, clears both low-water marks and empties the owner stack;
// the stored clock moment is kept.
void ResetTextState() {
    stacks() = StackState{};
    ResetOwners();
}

}  // namespace text
