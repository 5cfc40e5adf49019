// Date and time texts, month names, the timer stack, the cursor stack, the
// beep and the memory checks, all on the fake services.
#include <gtest/gtest.h>

#include "support/fakeservices.h"
#include "text/messages.h"
#include "text/tider.h"

using namespace text;

namespace {

// Each test starts and ends with ResetTextState, and the fake clock is set to a known moment
// before the first RefreshNow, so every date text below is fixed.
class Tider : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the clock is set, so timers, cursors and memory marks left by an
        // earlier test cannot leak in.
        ResetTextState();
        // The seventh argument is the weekday, with 1 as the first entry of the weekday table in
        // the next tests.
        fakes.clock.set(2024, 5, 13, 14, 3, 9, 1);  // Monday
        // Date texts read only the moment taken by the last RefreshNow, so setting the fake clock
        // alone would change nothing.
        RefreshNow();
    }
    void TearDown() override { ResetTextState(); }
    testfakes::FakeServices fakes;
};

}  // namespace

TEST_F(Tider, DateTimeTextLayout) {
    // The text is the weekday name padded to eight characters, then the date and the time with
    // two-digit fields.
    EXPECT_EQ(DateTimeText(), "M\xE5ndag  2024-05-13 14:03:09");
    // 14 * 3600 + 3 * 60 + 9 = 50589 seconds since midnight.
    EXPECT_EQ(SecondsOfDay(), 14 * 3600 + 3 * 60 + 9);

    fakes.clock.set(987, 1, 2, 0, 0, 5, 7);
    // At 00:00:05 the returned 5 is both the second and the seconds of the day; the year 987 is
    // padded with a zero to four digits.
    EXPECT_EQ(RefreshNow(), 5);
    EXPECT_EQ(DateTimeText(), "S\xF6ndag  0987-01-02 00:00:05");
}

TEST_F(Tider, WeekdayNamesAreEightCharactersMondayFirst) {
    const char* names[] = {"M\xE5ndag  ", "Tisdag  ", "Onsdag  ", "Torsdag ", "Fredag  ", "L\xF6rdag  ",
                           "S\xF6ndag  "};
    for (int wd = 1; wd <= 7; ++wd) {
        // Only the weekday field changes; code 22 gives the name padded to eight characters, so
        // the seven-letter name gets one trailing space.
        fakes.clock.at.weekday = wd;
        RefreshNow();
        EXPECT_EQ(DatePart(22), names[wd - 1]) << wd;
    }
}

TEST_F(Tider, DatePartCodes) {
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {12, "2024-05"},
        {13, "240513"},
        {14, "M\xE5ndag  2024-05-13 14:03:09"},
        {17, "M\xE5ndag  240513"},
        {18, "2024-00"},
        {19, "2024-05-13"},
        {20, "14"},
        {21, "2024-05-13 14:03:09"},
        {22, "M\xE5ndag  "},
        {23, "2024-04"},
        {24, "2023-00"},
        {0, ""}, {11, ""}, {15, ""}, {16, ""}, {25, ""}, {-12, ""},
    };
    // Codes 12 to 14 and 17 to 24 give texts; 0, 11, 15, 16, 25 and negative codes give an empty
    // string, and codes 18 and 24 show the month as 00.
    for (const auto& c : cases) EXPECT_EQ(DatePart(c.code), c.text) << c.code;
}

TEST_F(Tider, DatePartReadsTheLastRefreshOnly) {
    fakes.clock.set(2030, 12, 31, 23, 59, 59);
    // The clock already reads 2030, but without a refresh the 2024 date from SetUp is returned.
    EXPECT_EQ(DatePart(19), "2024-05-13");
    RefreshNow();
    EXPECT_EQ(DatePart(19), "2030-12-31");
}

TEST_F(Tider, PreviousMonthWrapsInJanuary) {
    fakes.clock.set(2024, 1, 15, 8, 0, 0);
    RefreshNow();
    // In January code 23 goes back to December of the year before, and code 24 uses that earlier
    // year with month 00.
    EXPECT_EQ(DatePart(23), "2023-12");
    EXPECT_EQ(DatePart(24), "2023-00");
}

TEST_F(Tider, MonthNames) {
    const char* names[] = {"Januari", "Februari", "Mars", "April", "Maj", "Juni",
                           "Juli", "Augusti", "September", "Oktober", "November", "December"};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthName(m), names[m - 1]);
    // Month numbers outside 1 to 12 fall back to the first name instead of failing.
    EXPECT_EQ(MonthName(0), "Januari");
    EXPECT_EQ(MonthName(13), "Januari");
    // Without an argument the month of the last refresh is used: May from SetUp, then month 99
    // after the refresh takes the fallback.
    EXPECT_EQ(MonthName(), "Maj");
    fakes.clock.at.month = 99;
    RefreshNow();
    EXPECT_EQ(MonthName(), "Januari");
}

TEST_F(Tider, ElapsedTextInMinutesAndSeconds) {
    const struct {
        int startH, startM, startS, endH, endM, endS;
        std::string text;
    } cases[] = {
        {23, 59, 50, 0, 0, 20, "000:30"},  // across midnight
        {10, 0, 0, 10, 2, 0, "002"},
        {10, 0, 0, 10, 1, 5, "001:05"},
        {10, 0, 0, 10, 0, 0, "000"},
        {0, 0, 0, 23, 59, 59, "1439:59"},
        {12, 0, 1, 12, 0, 0, "1439:59"},  // read one second before the start: a whole day less a second
    };
    // Minutes are padded to three digits, and ":ss" is added only when the seconds are not zero.
    // An end before the start adds one day: 23:59:50 to 00:00:20 is 30 seconds, and 12:00:01 to
    // 12:00:00 is 86399 seconds, or 1439:59.
    for (const auto& c : cases) {
        fakes.clock.setTime(c.startH, c.startM, c.startS);
        // StartTimer returns the new stack depth. ElapsedText pops the timer, so every case starts
        // from an empty stack.
        EXPECT_EQ(StartTimer(), 1);
        fakes.clock.setTime(c.endH, c.endM, c.endS);
        EXPECT_EQ(ElapsedText(4), c.text);
    }
}

TEST_F(Tider, TimersNestAndTheStackHolds25) {
    fakes.clock.setTime(10, 0, 0);
    EXPECT_EQ(StartTimer(), 1);
    fakes.clock.setTime(10, 1, 0);
    EXPECT_EQ(StartTimer(), 2);
    fakes.clock.setTime(10, 3, 0);
    // ElapsedText pops the top timer, so timers end in the reverse order of their starts.
    EXPECT_EQ(ElapsedText(4), "002");  // the inner timer
    EXPECT_EQ(ElapsedText(4), "003");  // the outer one

    // After the two pops the stack is empty again, so 25 starts return 1 to 25.
    for (int i = 1; i <= 25; ++i) EXPECT_EQ(StartTimer(), i);
    fakes.clock.setTime(10, 5, 0);
    // A 26th start does not grow the stack; the top entry takes the new start time instead.
    EXPECT_EQ(StartTimer(), 25);  // overwrites the top
    fakes.clock.setTime(10, 6, 0);
    EXPECT_EQ(ElapsedText(4), "001");
    EXPECT_EQ(ElapsedText(4), "003");  // the 24th start was at 10:03
}

TEST_F(Tider, ElapsedTextWithoutATimerCountsFromMidnight) {
    fakes.clock.setTime(0, 1, 30);
    // An empty stack counts from 00:00:00, so 00:01:30 gives 90 seconds.
    EXPECT_EQ(ElapsedText(4), "001:30");
}

TEST_F(Tider, ElapsedTextOfAnotherModeIsEmptyButStillEndsTheTimer) {
    fakes.clock.setTime(8, 0, 0);
    StartTimer();
    StartTimer();
    // Any mode other than 4 returns an empty string, yet still pops the top timer, so the next
    // call reads the one started first at 08:00.
    EXPECT_EQ(ElapsedText(1), "");
    fakes.clock.setTime(8, 2, 0);
    EXPECT_EQ(ElapsedText(4), "002");
}

TEST_F(Tider, CursorStackRestoresWhatWasPushed) {
    // The fake starts with the arrow cursor, which the last pop brings back.
    PushCursor();
    fakes.cursor.cursor = platform::CursorBusy;
    PushCursor();
    fakes.cursor.cursor = 7;
    PopCursor();
    EXPECT_EQ(fakes.cursor.cursor, platform::CursorBusy);
    PopCursor();
    EXPECT_EQ(fakes.cursor.cursor, platform::CursorArrow);

    fakes.cursor.cursor = 5;
    PopCursor();  // nothing pushed: the cursor stays
    EXPECT_EQ(fakes.cursor.cursor, 5);
}

TEST_F(Tider, CursorsPushedBeyond33AreCountedButNotRestored) {
    // Only 33 cursors are saved, but the depth counts all 35 pushes. Pops at depth 35 and 34 leave
    // the cursor alone, and the pop at depth 33 restores the 33rd value.
    for (int i = 1; i <= 35; ++i) {
        fakes.cursor.cursor = i;
        PushCursor();
    }
    fakes.cursor.cursor = 99;
    PopCursor();  // depth 35
    PopCursor();  // depth 34
    EXPECT_EQ(fakes.cursor.cursor, 99);
    PopCursor();  // depth 33
    EXPECT_EQ(fakes.cursor.cursor, 33);
}

TEST_F(Tider, BeepGoesToTheBeeper) {
    Beep();
    Beep();
    EXPECT_EQ(fakes.beeper.count, 2);
}

TEST_F(Tider, MemReserveOkLowersTheMarks) {
    fakes.memory.f.freePhysical = 1000000;
    fakes.memory.f.freeAddressSpace = 5000000;
    EXPECT_EQ(FreePhysical(), 1000000u);
    EXPECT_EQ(FreeAddressSpace(), 5000000u);

    // A call succeeds when the reservation plus 2048 fits in the free address space, and free
    // physical memory plays no part. On success each mark falls to free minus reservation, with 0
    // as the floor, and never rises: 3000000 - 2997952 = 2048. A mark of 0 counts as unset, so the
    // first success sets both marks.
    const struct {
        std::uint64_t freePhys, freeAddr, reserve;
        bool ok;
        std::uint64_t lowPhys, lowAddr;
    } steps[] = {
        {1000000, 5000000, 100000, true, 900000, 4900000},    // first reservation sets the marks
        {2000000, 9000000, 100000, true, 900000, 4900000},    // more memory does not raise them
        {500000, 3000000, 200000, true, 300000, 2800000},
        {500000, 3000000, 2998000, false, 300000, 2800000},   // needs 2048 beyond the reservation
        {500000, 3000000, 2997952, true, 0, 2048},            // exactly enough; physical falls to 0
        {0, 1000, UINT64_MAX, false, 0, 2048},                // no overflow in the sum
    };
    for (const auto& s : steps) {
        fakes.memory.f.freePhysical = s.freePhys;
        fakes.memory.f.freeAddressSpace = s.freeAddr;
        EXPECT_EQ(MemReserveOk(s.reserve), s.ok) << s.reserve;
        EXPECT_EQ(LowWaterPhysical(), s.lowPhys) << s.reserve;
        EXPECT_EQ(LowWaterAddressSpace(), s.lowAddr) << s.reserve;
    }
}

TEST_F(Tider, ResetTextStateEmptiesTheStacksAndTheMarks) {
    fakes.memory.f.freePhysical = 1000;
    fakes.memory.f.freeAddressSpace = 1000000;
    // 10 + 2048 fits easily in 1000000, so both marks are set before the reset.
    ASSERT_TRUE(MemReserveOk(10));
    fakes.clock.setTime(9, 0, 0);
    StartTimer();
    PushOwner(&fakes);
    PushCursor();

    // One call clears the memory marks and the owner, timer and cursor stacks.
    ResetTextState();
    EXPECT_EQ(LowWaterPhysical(), 0u);
    EXPECT_EQ(LowWaterAddressSpace(), 0u);
    EXPECT_EQ(OwnerDepth(), 0);
    // A depth of 1 shows the timer stack was emptied.
    EXPECT_EQ(StartTimer(), 1);
    fakes.cursor.cursor = 4;
    PopCursor();
    // The cursor pushed before the reset is gone, so this pop leaves 4 in place.
    EXPECT_EQ(fakes.cursor.cursor, 4);
}
