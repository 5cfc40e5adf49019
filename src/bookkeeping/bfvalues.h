// Dates and numbers as the bookkeeping reads and stores them: today's date
// and month key, integer values of texts, and the checked store of an amount
// into a Real48 field.
#pragma once

#include <cstdint>
#include <string>

#include "bookkeeping/real48.h"

namespace bf {

std::string TodayText();                          // yyyy-mm-dd from the clock
std::string MonthKey();                           // yyyy-mm of today
// The integer value of a text as the program reads numbers: optional blanks
// and sign, then digits to the end; anything else gives ok = false and 0.
std::int32_t IntValue(const std::string& s, bool* ok = nullptr);

// Amount in a Real48 field as double, and the checked store back.
inline double Amount(const Real48& r) { return Real48ToDouble(r); }
// True when v can be kept as an amount: a Real48 holds it and the text of the
// stored value (two decimals, with a leading "-" whichever its sign) fits in
// the number texts of the exports, so that it survives export and import.
// About 1e28 in magnitude is the limit.
bool AmountWritable(double v);
// Stores v; when v cannot be kept (AmountWritable) the field keeps its value,
// the message line gets the refusal text and the result is false.
bool SetAmount(Real48& r, double v);
// The message put into the message line when an amount is refused.
std::string AmountTooLargeText();

}  // namespace bf
