// The texts the main window builds itself: the build stamp put into the
// message line at start, the nine figures shown after the info box, and the
// main window's caption.
#pragma once

#include <string>

namespace frame {

// "1=3552 2= 73 ... 9= 20": the record sizes of the base information,
// account, month-sums and voucher records, four further fixed sizes and the
// program index, each right-aligned in at least 3 characters.
std::string InfoNumbersText();

// "BFTULOW64.2024 240416".
std::string MainCaption();

// Author, maker and build time (Windows-1252).
std::string BuildStampText();

}  // namespace frame
