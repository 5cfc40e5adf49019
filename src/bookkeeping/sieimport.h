// Import of an accountants' exchange file (SIE type 4, see siefile.h) into
// a new base of the data directory.
//
// The whole file is read and checked before anything is created:
//   - the period must be given (#RAR 0 with two dates);
//   - every account of #KONTO has a number 1..9999, at most 254 accounts;
//   - #IB, #UB and #RES of year 0 and every #TRANS name declared accounts
//     and hold amounts of at most two decimals and 99 999 999 999.99;
//   - every #VER has a date, its rows in braces, 1 to 100 rows, and rows
//     that balance to the cent; at most 32767 vouchers;
//   - #KSUMMA, when the file has it, gives the file's checksum;
//   - the data directory has room for another base.
// A file that fails a check is refused with a message naming the line (and
// the voucher), and nothing is created. Labels the import does not know are
// skipped, as the format asks of readers; so are #RTRANS and #BTRANS (the
// rows a voucher had added or removed: #RTRANS is followed by the same row
// as #TRANS), object lists and the years other than 0.
//
// Then, after the question (MsgCode 101), a new base is made: named from
// #FNAMN (cut to 26 characters; the file's name when there is none), with
// the period of #RAR 0 and the default sum groups (class 1 in group 1 …
// class 8 in group 8). The accounts get their names cut to eight
// characters, the default side from #KTYP (T and K debit, S and I credit)
// or the class, and their opening balances from #IB 0. Every voucher is
// posted through the voucher posting model (VoucherEntry: the rules of the
// voucher dialog) row by row in file order, with the voucher's date and
// text; the vouchers are numbered 1, 2, … in file order. A base file is
// created when the data directory has none. Should the store fail midway,
// the new base is removed again.
//
// Finally the closing balances are compared with #UB 0 (balance accounts)
// and #RES 0 (result accounts) of the file; differences are reported.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bf {

constexpr int MaxSieAccounts = 254;

// The contents of a checked file. Texts are Windows-1252.
struct SieAccount {
    std::string bet;        // four digits
    std::string name;       // as in the file (not yet cut)
    char type = 0;          // T, S, I, K from #KTYP; 0 when not given
    std::int64_t ib = 0;    // #IB 0 in cents
    std::optional<std::int64_t> closing;  // #UB 0 or #RES 0 in cents
    int line = 0;           // the line of its #KONTO
};

struct SieRow {
    std::string bet;
    std::int64_t cents = 0;  // debit positive, credit negative
};

struct SieVoucher {
    std::string series;
    std::string number;
    std::string date;  // yyyy-mm-dd
    std::string text;
    std::vector<SieRow> rows;
    int line = 0;      // the line of its #VER
};

struct SieBook {
    std::string name;
    std::string from, to;  // yyyy-mm-dd
    std::map<std::string, SieAccount> accounts;  // by bet
    std::vector<SieVoucher> vouchers;
};

// Reads and checks the whole file (the checks above except the room in the
// data directory). False with the refusal (Windows-1252) otherwise.
bool ReadSieBook(const std::string& fileName, SieBook& book, std::string& refusal);

enum class SieImportResult { Done, Declined, Refused, Failed };

struct SieImportSummary {
    int base = 0;  // the new base's number
    int accounts = 0;
    int vouchers = 0;
    // One text per account whose closing balance differs from the file.
    std::vector<std::string> differences;
};

// Imports the file into a new base, which becomes the current one. The
// message line tells the outcome (the refusal, or what was imported and
// whether the closing balances agree).
SieImportResult ImportSie(const std::string& fileName, SieImportSummary* summary = nullptr);

}  // namespace bf
