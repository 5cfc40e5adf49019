// Today's date and time as text, month names, elapsed-time measurement, the
// mouse-cursor stack, the beep and the memory checks. The clock, the cursor,
// the beep and the memory figures come from platform::services(), so tests
// can set the date and time.
#pragma once

#include <cstdint>
#include <string>

namespace text {

// Weekday name (8 characters) + yyyy-mm-dd + blank + hh:mm:ss, as last refreshed.
const std::string& DateTimeText();
int SecondsOfDay();

int RefreshNow();                    // returns SecondsOfDay
std::string DatePart(int code);      // codes 12..24 as tabled; others empty
std::string MonthName();             // Swedish name of the current month
std::string MonthName(int month);    // 1..12; outside is taken as 1

int StartTimer();                    // returns the new depth
std::string ElapsedText(int mode);   // mode 4: mmm or mmm:ss

void PushCursor();
void PopCursor();

void Beep();

std::uint64_t FreePhysical();
std::uint64_t FreeAddressSpace();
bool MemReserveOk(std::uint64_t n);
std::uint64_t LowWaterPhysical();
std::uint64_t LowWaterAddressSpace();

// At program end: timer, cursor and owner stacks and the low-water marks are reset.
void ResetTextState();

}  // namespace text
