// Export of the open base as an accountants' exchange file of type 4E (see
// siefile.h for the text of the format), the file an accountant, auditor or
// tax program reads at the year-end:
//
//   #FLAGGA 0
//   #PROGRAM "bokföringstulo" 2024
//   #FORMAT PC8
//   #GEN 20240401
//   #SIETYP 4
//   #FNAMN "Eriksson Bygg"
//   #RAR 0 20240101 20241231
//   #KONTO 1910 Kassa            one per account, in account-number order
//   #KTYP 1910 T                 T class 1, S class 2, I class 3, K classes 4..8
//   #IB 0 1910 1000.00           balance accounts (classes 1 and 2, and the
//   #UB 0 1910 1500.00           numbers outside 1..8); result accounts get
//   #RES 0 3001 -500.00          #RES, and #IB too when they have an opening
//   #VER A 1 20240315 "Kontant försäljning"       every voucher in entry order
//   {
//      #TRANS 1910 {} 500.00     debit positive, credit negative
//      #TRANS 3001 {} -500.00
//   }
//
// Texts are converted from Windows-1252 to code page 437; lines end in CR LF.
// The file is written under a work name beside the target and renamed into
// place when complete, so a failed export leaves what was there before.
#pragma once

#include <string>

namespace bf {

// The voucher series the export writes.
constexpr const char* SieVoucherSeries = "A";

// Writes the open base to fileName. False (the message line tells why) when
// no base is open, the base's period is not two dates yyyy-mm-dd, a voucher
// has no valid date, the file cannot be written, or the user cancelled in
// the progress window. On success the message line names the file and
// what it holds.
bool ExportSie(const std::string& fileName);

}  // namespace bf
