// The list lines of the registers and pick lists of the bookkeeping. Lines are Windows-1252 texts meant
// for a fixed-pitch font, so that names and amounts line up in columns.
#pragma once

#include <string>

#include "bookkeeping/records.h"

namespace registers {

constexpr int AmountWidth = 11;          // amounts with two decimals, right-aligned
constexpr int AccountNameWidth = 8;      // account names padded with full stops
constexpr int RegisterHeadWidth = 6;     // number, blank and quote of a register line
constexpr int GroupNameWidth = 16;       // sum-group texts padded with full stops
constexpr int VoucherNumberDigits = 4;   // voucher numbers with leading zeros
constexpr char NamePad = '.';

// The account register's line: (Bet, blank, quote) cut to 6 characters,
// KTxt padded with full stops to 8, quote and blank, utSaldo in 11.
std::string KontoRegLine(const bf::KontoRec& k);

// The account picker's line: Bet, blank, quote, the first 8 characters of
// KTxt padded with full stops to 8, quote and blank, utSaldo in 11.
std::string KontoPickLine(const bf::KontoRec& k);

// Sum group g (0..8): its definition text cut and padded to 16, blank, its
// opening balance in 11, blank, its movement in 11.
std::string GruppPickLine(const bf::TBfInfoRec& info, int g);

// A voucher: its number in four digits, blank, quote, text, quote, blank.
std::string VerPickLine(const bf::TVerRec& v);

}  // namespace registers
