// The generator of the largest base, through the bookkeeping's own
// operations: the base file and base as "ny" makes them, accounts as the
// account dialog adds them, vouchers through the voucher entry row by row.
#include "largebase.h"

#include "bookkeeping/bfdata.h"
#include "bookkeeping/voucherentry.h"
#include "config/glodefs.h"
#include "recordstore/efiler.h"
#include "recordstore/faultfs.h"
#include "text/codepage.h"
#include "text/messages.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace bench {

namespace {

constexpr int kFirstAccount = 1000;
constexpr int kAccountStep = 35;          // 1000, 1035, ... 9855 for 254 accounts
constexpr int kBalanceAccountsBelow = 3000;
constexpr int kDebitRows = 5;             // then credit rows, the last one "=" (what balances)
// Step, as an index into the accounts, between the accounts of one voucher's successive rows.
constexpr int kAccountStride = 31;

// Formats cents as units and hundredths, for example 123456 becomes "1234.56"; it is given only
// positive amounts here.
std::string Cents(long long cents) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", cents / 100, cents % 100);
    return buf;
}

// Always returns false, so callers can write return Fail(...). The message adds the store's last
// message, converted to UTF-8, and the value of IsamError.
bool Fail(std::string& error, const std::string& what) {
    error = what + ": " + text::AnsiToUtf8(text::LastMessage()) + " (IsamError " + std::to_string(isam::IsamError) + ")";
    return false;
}

// The order matters: the base file must exist and be open before its info record is added, and the
// record number k that InfoAddPut returns becomes the current base before that base's files are
// made.
bool MakeBase(std::string& error) {
    isam::CreateFileBlock(bf::DataFileName(bf::BaseFileStem), bf::InfoRecLen, 0, {});
    if (!isam::IsamSucceeded || !bf::OpenBaseFile()) return Fail(error, "base file");
    bf::InfoClear();
    bf::BfInfo.namn = text::Utf8ToAnsi("Största basen");
    bf::BfInfo.fromDatum = "2024-01-01";
    bf::BfInfo.tomDatum = "2024-12-31";
    std::int32_t k = 0;
    if (!bf::InfoAddPut(true, k)) return Fail(error, "base record");
    bf::SetCurrentBase(k);
    if (!bf::CreateBaseFiles()) return Fail(error, "base files");
    return true;
}

bool AddAccounts(const LargeBaseShape& shape, std::string& error) {
    for (int i = 0; i < shape.accounts; ++i) {
        bf::KontoClear();
        bf::Konto.Bet = AccountNumber(i);
        bf::Konto.KTxt = "Konto" + std::to_string(i);
        bf::Konto.dkCh = i % 2 == 0 ? '+' : '-';
        // Only accounts numbered below 3000 get an opening balance: i * 35 < 2000 holds for i
        // 0..57, accounts 1000..2995. For example i = 3 gives 411 % 5000 + 0.25 = 411.25.
        const double opening = i * kAccountStep < kBalanceAccountsBelow - kFirstAccount ? (i * 137 % 5000) + 0.25 : 0.0;
        if (!bf::SetAmount(bf::Konto.inSaldo, opening) || !bf::SetAmount(bf::Konto.utSaldo, opening)) {
            return Fail(error, "opening balance");
        }
        double counted = opening;
        bf::AddToSums(counted, bf::CodeRebuildOpening);
        std::int32_t rec = 0;
        if (!bf::KontoAddPut(true, rec)) return Fail(error, "account " + AccountNumber(i));
    }
    return true;
}

// One voucher of shape.rows rows: debit rows, then credit rows of half their
// amounts, the last row "=".
bool AddVoucher(const LargeBaseShape& shape, int v, std::string& error) {
    bf::VoucherEntry entry;
    entry.setVoucherText("Ver " + std::to_string(v));
    for (int r = 1; r <= shape.rows; ++r) {
        // Spreads the rows over the accounts: voucher 1, row 1 gives (7 + 31) % 254 = 38, account
        // 1000 + 38 * 35 = 2330.
        const int account = (v * 7 + r * kAccountStride) % shape.accounts;
        const int debitRow = (r - 1) % kDebitRows + 1;
        // debitRow cycles 1..5, so with 10 rows the credit rows 6..9 use the amounts of rows 1..4,
        // halved. Voucher 1, row 1: 100 + (131 + 977) % 100000 = 1208 cents, "12.08".
        const long long cents = 100 + (static_cast<long long>(v) * 131 + debitRow * 977) % 100000;
        if (!entry.setAccount(AccountNumber(account))) return Fail(error, "row account");
        // The last row only names its side "="; it takes no amount here.
        if (r == shape.rows) {
            if (!entry.setSide("=")) return Fail(error, "balancing row");
        } else if (r <= kDebitRows) {
            entry.setSide("+");
            entry.setAmount(Cents(cents));
        } else {
            entry.setSide("-");
            entry.setAmount(Cents(cents / 2));
        }
        if (!entry.acceptRow()) return Fail(error, "row " + std::to_string(r) + " of voucher " + std::to_string(v) + ": " + entry.statusText());
    }
    // After all rows are accepted the entry as a whole must still be in order.
    if (!entry.ok()) return Fail(error, "voucher " + std::to_string(v) + ": " + entry.statusText());
    return true;
}

}  // namespace

// Account 253, the last of 254, is 1000 + 253 * 35 = 9855.
std::string AccountNumber(int i) { return std::to_string(kFirstAccount + i * kAccountStep); }

bool GenerateLargeBase(const std::string& dataDir, const LargeBaseShape& shape, std::string& error) {
    // Nothing here is timed: flushes are skipped and everything is synced at the end.
    isam::FaultInjectingFileSystem noFlushes;
    // The fault-injecting layer is used only to skip flushes while it is installed; the sync at
    // the end writes everything out instead.
    noFlushes.setSkipFlushes(true);
    isam::ScopedFileSystem installed(noFlushes);

    // The program's data folder and base number are set before BfStart.
    frame::Env().dirSlots[frame::ProgramIndex] = dataDir;
    frame::Env().baseSlots[frame::ProgramIndex] = 0;
    if (!bf::BfStart()) return Fail(error, "start");
    bool ok = MakeBase(error) && AddAccounts(shape, error);
    for (int v = 1; ok && v <= shape.vouchers; ++v) ok = AddVoucher(shape, v, error);
    // Each accepted voucher must have raised the base's voucher count by one.
    if (ok && bf::BfInfo.verAntal != shape.vouchers) {
        error = "voucher count " + std::to_string(bf::BfInfo.verAntal);
        ok = false;
    }
    // Closed in this order whether or not generation succeeded, so the sync that follows sees
    // finished files.
    bf::CloseBase();
    bf::CloseBaseFile();
    bf::BfEnd();
    ::sync();
    return ok;
}

}  // namespace bench
