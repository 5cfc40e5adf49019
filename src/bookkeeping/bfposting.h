// The posting rules that keep balances and sum-group totals up to date
// (bfposting.cpp).
#pragma once

#include <array>
#include <string>

#include "bookkeeping/bfstate.h"

namespace bf {

// Posting codes of AddToSums: tens digit 2 = an opening balance.
constexpr int CodeVoucherRow = 11;
constexpr int CodeResetOpening = 20;
constexpr int CodeRebuildOpening = 21;

// The totals of the base information that postings change, to put back
// exactly when a posting is taken back or refused.
struct BaseTotals {
    double sum1020;
    double sumAlla;
    std::array<double, GroupCount> grpRorelse;
    std::array<double, GroupCount> grpInSaldo;

    static BaseTotals Of(const TBfInfoRec& info);
    void RestoreTo(TBfInfoRec& info) const;
};

// The sum group 0..8 of an account number under the definitions of `info`
// (the current base information when not given).
int SumGroupOf(const std::string& Bet, const TBfInfoRec& info);
int SumGroupOf(const std::string& Bet);

// Adds a posted amount of the current account to the totals; v may be set to
// 0 (accounts from "29" upwards with a code ending in 0). False when the month
// accumulator cannot hold the sum; then nothing has changed.
bool AddToSums(double& v, int code);

// Posts row `row` of the current voucher to the current account. All or
// nothing: false (with the refusal in the message line) when a resulting
// amount cannot be stored, and then no buffer has changed. The caller writes
// the account back with KontoPut.
bool ApplyRow(char side, double factor, int row);

// Books the month accumulator into the month record of today (part of CloseBase).
bool SaveMonthSums();

}  // namespace bf
