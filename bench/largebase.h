// The largest base the program allows, made through the bookkeeping as a
// user would make it: a base file with one base, 254 accounts (the import
// adds none beyond that) and 32 767 vouchers (the voucher number is an
// Int16) of 10 rows each, every row posted to its account as it is entered.
#pragma once

#include <string>

namespace bench {

constexpr int LargestAccountCount = 254;
constexpr int LargestVoucherCount = 32767;
constexpr int RowsPerVoucher = 10;

struct LargeBaseShape {
    int accounts = LargestAccountCount;
    int vouchers = LargestVoucherCount;
    int rows = RowsPerVoucher;
};

// Makes base 1 in the empty folder dataDir. Flushes are skipped while it
// runs (nothing here is timed) and the files are synced at the end. False
// with a message when the bookkeeping refused something.
bool GenerateLargeBase(const std::string& dataDir, const LargeBaseShape& shape, std::string& error);

// The account number of account i (0-based): four digits, spread over 1000..9999.
std::string AccountNumber(int i);

}  // namespace bench
