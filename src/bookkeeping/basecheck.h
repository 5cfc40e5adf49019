// The base checker: reads one base of the data directory without changing a
// byte and lists everything that does not add up, so that a user learns it
// before the year-end and knows whether `base rebuild` mends it.
//
// What is checked, for base k:
//   - every file block (BfTulo, Konto<nn>, Bf<nn>, BfSums<nn>) with the
//     record store's own integrity check;
//   - every voucher: 1..100 rows, debit = credit over its rows, each row's
//     account exists;
//   - every account: debit and credit equal the sums of its rows in the
//     stored vouchers (within the Real48 rounding of the stored amounts), and
//     the closing balance equals opening + |debit| - |credit|;
//   - the base totals: account 1020, all postings, the movement and the
//     opening balance per sum group, and the voucher count, against what the
//     accounts and vouchers give (computed as a rebuild computes them);
//   - the month records against the vouchers of their months (from the month
//     of the first voucher on; older months belong to earlier periods);
//   - the indexes: every entry's key is its record's key, every record in
//     use has exactly one entry.
// The rules live here so that a window can show the same findings.
#pragma once

#include <string>
#include <vector>

namespace bf {

struct BaseFinding {
    std::string record;    // which record or file, e.g. "konto 1910 (post 3)"; Windows-1252
    std::string text;      // what is wrong, with the stored and the computed figures
    bool rebuildMends = false;  // `base rebuild` recomputes or rebuilds what is wrong
};

struct BaseCheckReport {
    int base = 0;
    std::string name;  // the base's name, Windows-1252
    std::vector<BaseFinding> findings;
    bool sound() const { return findings.empty(); }
    bool rebuildMendsAll() const;
};

// The bases in use in the base file of the current data directory, read
// without changing it. False (with the reason in `why`) when the base file
// cannot be read.
bool BasesInUse(std::vector<int>& bases, std::string& why);

// Checks base k (1..8) of the current data directory; the record store must
// be started and the base's files must not be open in this process.
BaseCheckReport CheckBase(int k);

}  // namespace bf
