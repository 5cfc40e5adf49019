// The voucher posting model: field rules, row acceptance with immediate
// posting, OK and Cancel (see voucherentry.h).
#include "bookkeeping/voucherentry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "bookkeeping/bfdata.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace bf {

namespace {

// The voucher text is cut to 25 characters and the typed account to four, matching the dialog's
// fields.
constexpr std::size_t VoucherTextLen = 25;
constexpr std::size_t AccountTextLen = 4;
constexpr int VoucherNumberDigits = 4;
constexpr int RowNumberDigits = 2;
constexpr const char* MonthMarker = "#MONTH";
constexpr const char* ZeroAmount = "0.00";
// The voucher number is an Int16: the voucher after this one would be stored
// with a negative number.
constexpr std::int32_t MaxVoucherNumber = 32767;
constexpr const char* VouchersFullText = "max antal verifikationer (32767) uppnått, kan ej bokföra!";
// Beyond this magnitude a double holds no cents; amounts are kept as they are.
constexpr double CentsLimit = 1e15;

std::string Status(const char* utf8) { return text::Utf8ToAnsi(utf8); }

std::string TwoDecimals(double v) { return text::RealStr(v, 0); }

// Amounts are kept to the cent that is shown, so that what the row shows,
// what is stored and what balances the voucher are the same number.
double RoundCents(double v) {
    // Rounding is half away from zero, for example 0.125 becomes round(12.5)/100 = 0.13.
    return std::fabs(v) < CentsLimit ? std::round(v * 100.0) / 100.0 : v;
}

// A blank is allowed while the side is still being typed; accepting a row needs one of the four
// signs.
bool IsSideChar(char c) { return c == ' ' || c == '*' || c == '+' || c == '-' || c == '='; }
bool IsRowSide(char c) { return c == '*' || c == '+' || c == '-' || c == '='; }
// Only "-" (and K/k) post as credit. "=" and "*" never reach a stored row because setSide replaces
// them with "+" or "-".
bool IsCredit(char c) { return c == '-' || c == 'K' || c == 'k'; }

// A typed amount: optional blanks around an optional sign and a decimal
// number (point as separator, optional exponent). Nothing else.
bool ParseTypedAmount(const std::string& typed, double& value) {
    std::size_t begin = typed.find_first_not_of(' ');
    std::size_t end = typed.find_last_not_of(' ');
    if (begin == std::string::npos) return false;
    std::string s = typed.substr(begin, end - begin + 1);
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    // The sign is stripped by hand because std::from_chars rejects a leading "+". Requiring a
    // digit or "." next keeps out "inf" and "nan".
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.')) return false;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The whole rest of the string must be consumed, so "12abc" is refused; an out-of-range value
    // sets ec and is refused as well.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace

std::string ApplyMonthMarker(const std::string& text) {
    // The marker is found case-insensitively, and everything from it onwards is replaced by the
    // month name, so "Hyra #month x" gives "Hyra " plus the month.
    const std::size_t pos = text::UpperStr(text).find(MonthMarker);
    if (pos == std::string::npos) return text;
    text::RefreshNow();
    return text.substr(0, pos) + text::MonthName();
}

// The global voucher and account records are cleared because the entry builds its rows directly in
// Ver and Konto, which are shared with the rest of the program.
VoucherEntry::VoucherEntry(PostingMode mode) : accountBalance_(ZeroAmount), amountText_(ZeroAmount), mode_(mode) {
    VerClear();
    KontoClear();
}

VoucherEntry::~VoucherEntry() {
    // An unfinished voucher with rows is cancelled, so the totals, and in AtEachRow mode the
    // accounts, get their earlier values back.
    if (!finished_ && rowCount() > 0) cancel();
}

std::string VoucherEntry::voucherNumberText() const { return text::IntStrZero(Ver.verNr, VoucherNumberDigits); }

std::string VoucherEntry::dateText() const { return Ver.datum.str(); }

void VoucherEntry::setVoucherText(const std::string& text) { voucherText_ = text.substr(0, VoucherTextLen); }

int VoucherEntry::rowCount() const { return RowCount(Ver); }

std::string VoucherEntry::balanceText() const { return TwoDecimals(balance_); }

bool VoucherEntry::canFinish() const { return !finished_ && balance_ == 0.0 && rowCount() > 0; }

// A record number of 1 or more means the last KontoSelect found the account.
bool VoucherEntry::accountFound() const { return KontoState.rec >= 1; }

void VoucherEntry::setFocus(EntryField field, bool select) {
    focus_ = field;
    selectFocus_ = select;
}

bool VoucherEntry::refuse(const std::string& status, EntryField field, bool select) {
    text::Beep();
    status_ = status;
    setFocus(field, select);
    return false;
}

bool VoucherEntry::setAccount(const std::string& text) {
    accountText_ = text.substr(0, AccountTextLen);
    return lookUpAccount(true, true);
}

bool VoucherEntry::showPickedAccount() { return lookUpAccount(false, true); }

bool VoucherEntry::lookUpAccount(bool lookUp, bool focusSide) {
    if (lookUp) {
        KontoClear();
        std::int32_t rc = 0;
        bool exst = false;
        bool fileEnd = false;
        KontoSelect(isam::FindRtn, accountText_, rc, exst, fileEnd);
        // An account with rows not yet written is shown as the rows left it.
        if (const KontoRec* held = heldAccount(KontoState.rec)) Konto = *held;
    }
    if (!accountFound()) {
        setFocus(EntryField::Account, false);
        return false;
    }
    accountText_ = Konto.Bet.str();
    accountName_ = Konto.KTxt.str();
    accountBalance_ = TwoDecimals(Amount(Konto.utSaldo));
    // Outside a template, the account's default side "+" or "-" prefills the side field.
    if (!playing_ && (Konto.dkCh == '+' || Konto.dkCh == '-')) sideText_ = std::string(1, Konto.dkCh);
    if (focusSide) setFocus(EntryField::Side, true);
    return true;
}

bool VoucherEntry::setSide(const std::string& text) {
    const char c = text.empty() ? ' ' : text[0];
    sideText_ = std::string(1, c);
    if (!IsSideChar(c))
        return refuse(Status("tillåtna tecken endast (\"+\",\"-\",\"=\")"), EntryField::Side, true);
    // The balancing row takes the absolute balance with the opposite side. For example, a balance
    // of 150.00 gives 150.00 "-", -40.00 gives 40.00 "+", and 0 gives 0.00 "+".
    if (c == '=' || c == '*') {
        amountText_ = TwoDecimals(std::fabs(balance_));
        sideText_ = balance_ > 0 ? "-" : "+";
        setFocus(EntryField::RowOk, false);
    }
    return true;
}

void VoucherEntry::setAmount(const std::string& text) { amountText_ = text; }

bool VoucherEntry::acceptRow() {
    if (finished_) return false;
    if (!accountFound())
        return refuse(Status("kontot finns inte i databasen, dubbelklicka för att välja!"), EntryField::Account, true);
    status_.clear();
    const char c = sideText_.empty() ? ' ' : sideText_[0];
    // A blank side, which setSide lets through, is refused here.
    if (!IsRowSide(c)) return refuse(Status("tillåtna tecken endast (\"+\",\"-\",\"=\")"), EntryField::Side, false);
    sideText_ = std::string(1, c);

    std::string typed = amountText_;
    // Only the first comma is taken as the decimal point, so "12,50" is read as 12.50.
    if (const std::size_t comma = typed.find(','); comma != std::string::npos) typed[comma] = '.';
    double a = 0;
    // A negative amount is accepted: it is how a user takes back an earlier
    // row on the same side.
    if (!ParseTypedAmount(typed, a))
        return refuse(Status("ange en giltig summa med numerer (0.00)"), EntryField::Amount, true);
    a = RoundCents(a);
    // Adding 0.0 to -0.0 gives +0.0, so the stored text never reads "-0.00".
    if (a == 0.0) a = 0.0;  // no "-0.00"
    if (!AmountWritable(a)) return refuse(AmountTooLargeText(), EntryField::Amount, true);
    amountText_ = TwoDecimals(a);
    if (rowCount() >= MaxVoucherRows)
        return refuse(Status("verifikationen är full (100 rader)"), EntryField::Account, false);
    // verAntal grows only when a voucher is stored, so a full count refuses rows that could never
    // be stored.
    if (BfInfo.verAntal >= MaxVoucherNumber) return refuse(Status(VouchersFullText), EntryField::Account, false);

    // The first accepted row snapshots the base totals and the month sums once; cancel() restores
    // them from this snapshot.
    if (!saved_) {
        totalsBefore_ = BaseTotals::Of(BfInfo);
        monthBefore_ = MonthAcc;
        saved_ = true;
    }
    // Everything the posting touches, to put back if the store refuses.
    const TVerRec ver = Ver;
    const KontoRec konto = Konto;
    const TBfInfoRec info = BfInfo;
    const TGruppRec acc = MonthAcc;
    const std::int32_t accountRec = KontoState.rec;

    const int r = rowCount() + 1;
    // Ver.konto[0] holds the row count, and the row's account, amount and side go at the 1-based
    // index r.
    Ver.konto[0] = static_cast<std::int16_t>(r);
    Ver.konto[r] = static_cast<std::int16_t>(IntValue(accountText_));
    DoubleToReal48(a, Ver.belopp[r]);
    Ver.sida[r] = c;
    const double factor = IsCredit(c) ? -1.0 : 1.0;
    // The running balance is rounded to the cent, so that 0.10 + 0.20 - 0.30 compares exactly
    // equal to 0.0 in canFinish and ok.
    const double newBalance = RoundCents(balance_ + factor * a);
    const double accountBalance = Amount(Konto.utSaldo) + factor * a;

    // Each account is recorded once, as it stood before this voucher first touched it;
    // restoreAccounts puts these records back.
    const bool firstTouch = std::none_of(accountsBefore_.begin(), accountsBefore_.end(),
                                         [accountRec](const auto& a) { return a.first == accountRec; });
    if (firstTouch) accountsBefore_.emplace_back(accountRec, Konto);
    // AtEachRow writes the account at once, while AtOk only applies the row in memory and holds
    // the account below.
    const bool written = ApplyRow(c, 1, r) && (mode_ == PostingMode::AtOk || KontoPut(accountRec));
    if (!written) {
        // Only the record added for this row is dropped; accounts touched by earlier rows keep
        // their entries.
        if (firstTouch) accountsBefore_.pop_back();
        Ver = ver;
        Konto = konto;
        BfInfo = info;
        MonthAcc = acc;
        return refuse(text::LastMessage(), EntryField::Amount, true);
    }
    // held_ keeps the latest in-memory record per account, which later lookups read through
    // heldAccount.
    if (mode_ == PostingMode::AtOk) {
        auto held = std::find_if(held_.begin(), held_.end(), [accountRec](const auto& h) { return h.first == accountRec; });
        if (held == held_.end()) held_.emplace_back(accountRec, Konto);
        else held->second = Konto;
    }
    balance_ = newBalance;
    rows_.push_back({text::IntStrZero(r, RowNumberDigits), accountText_, accountName_, TwoDecimals(accountBalance),
                     sideText_, amountText_});

    amountText_ = ZeroAmount;
    // The account is looked up again, so the row fields show its balance after this row; the focus
    // then returns to the account.
    lookUpAccount(true, false);
    setFocus(EntryField::Account, true);
    return true;
}

bool VoucherEntry::ok() {
    if (finished_) return false;
    if (balance_ != 0.0) return refuse(Status("verifikationen ej balanserad"), focus_, selectFocus_);
    if (rowCount() == 0) return false;
    return storeVoucher();
}

bool VoucherEntry::storeVoucher() {
    if (BfInfo.verAntal >= MaxVoucherNumber) return refuse(Status(VouchersFullText), focus_, selectFocus_);
    // In AtOk mode the accounts are written before the voucher. On a failure writeHeldAccounts has
    // already put back the ones written, and cancel restores the totals.
    if (mode_ == PostingMode::AtOk && !writeHeldAccounts()) {
        const std::string why = text::LastMessage();
        cancel();
        return refuse(why, focus_, selectFocus_);
    }
    // The count is raised before VerAddPut and lowered again if the voucher record cannot be
    // added.
    BfInfo.verAntal += 1;
    Ver.verText = voucherText_;
    std::int32_t rec = 0;
    if (!VerAddPut(true, rec)) {
        BfInfo.verAntal -= 1;
        const std::string why = text::LastMessage();
        if (mode_ == PostingMode::AtOk) {
            // By now every held account is on file, so all touched accounts get their earlier
            // records back. In AtEachRow mode the entry stays open with its rows posted.
            restoreAccounts(accountsBefore_.size());
            cancel();
        }
        return refuse(why, focus_, selectFocus_);
    }
    held_.clear();
    finished_ = true;
    return true;
}

const KontoRec* VoucherEntry::heldAccount(std::int32_t rec) const {
    for (const auto& [heldRec, konto] : held_)
        if (heldRec == rec) return &konto;
    return nullptr;
}

// Writes every account the rows changed; on a failure the accounts written
// so far get their old records back and the held ones are dropped.
bool VoucherEntry::writeHeldAccounts() {
    for (std::size_t i = 0; i < held_.size(); ++i) {
        Konto = held_[i].second;
        if (!KontoPut(held_[i].first)) {
            const std::string why = text::LastMessage();
            // Only the accounts before index i were written, so only those first i are restored.
            restoreAccounts(i);
            held_.clear();
            text::SetLastMessage(why);
            return false;
        }
    }
    held_.clear();
    return true;
}

// Puts back the records of the first `count` touched accounts.
void VoucherEntry::restoreAccounts(std::size_t count) {
    for (std::size_t i = 0; i < count && i < accountsBefore_.size(); ++i) {
        Konto = accountsBefore_[i].second;
        KontoPut(accountsBefore_[i].first);
    }
}

void VoucherEntry::restoreTotals() {
    if (!saved_) return;
    totalsBefore_.RestoreTo(BfInfo);
    MonthAcc = monthBefore_;
}

void VoucherEntry::cancel() {
    if (finished_) return;
    // Rows that were only held never reached the file.
    if (mode_ == PostingMode::AtEachRow) restoreAccounts(accountsBefore_.size());
    held_.clear();
    restoreTotals();
    // Once finished, further rows, OK and a second cancel all return at once.
    finished_ = true;
}

}  // namespace bf
