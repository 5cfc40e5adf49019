// Editing one account: field texts, checks, storing, and the base totals
// that follow the opening balance (see accountedit.h).
#include "bookkeeping/accountedit.h"

#include <cmath>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/planio.h"
#include "recordstore/efiler.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace bf {

namespace {

constexpr char DecimalComma = ',';
constexpr int NoBaseFileCode = 39;  // MsgCode: "Databas ej vald/ datafiler saknas!"
constexpr char DecimalPoint = '.';

// A typed amount with its first decimal comma read as a point.
AmountParse ParseTyped(const std::string& typed, double& value) {
    // Only the first comma is read as a point: "1,50" becomes "1.50"; any later comma stays as
    // typed.
    std::string s = typed;
    if (const std::size_t comma = s.find(DecimalComma); comma != std::string::npos) s[comma] = DecimalPoint;
    return ParseAmount(s, value);
}

std::string TwoDecimals(const Real48& r) { return text::RealStr(Amount(r), 0); }

std::string InSaldoRuleText() { return text::Utf8ToAnsi("ange en giltig summa med numerer (0.00)"); }

}  // namespace

AccountFields AccountFieldsOf(const KontoRec& k) {
    AccountFields f;
    // IntValue drops leading zeros, so the key "0120" shows as "120".
    f.number = std::to_string(IntValue(k.Bet.str()));
    f.name = k.KTxt.str();
    f.secret = k.Secret.str();
    // A NUL side character shows as a space.
    f.side = std::string(1, k.dkCh == '\0' ? ' ' : k.dkCh);
    f.budget = TwoDecimals(k.budget);
    f.inSaldo = TwoDecimals(k.inSaldo);
    f.utSaldo = TwoDecimals(k.utSaldo);
    f.debet = TwoDecimals(k.debet);
    f.kredit = TwoDecimals(k.kredit);
    return f;
}

bool AccountNumberTextOk(const std::string& typed) {
    // An empty field passes here; otherwise the text must read as a number in 0..MaxAccountNumber.
    if (typed.empty()) return true;
    bool number = false;
    const std::int32_t v = IntValue(typed, &number);
    return number && v >= 0 && v <= MaxAccountNumber;
}

bool AccountSideTextOk(const std::string& typed) {
    // Empty counts as a space, and only the first character is checked.
    const char c = typed.empty() ? ' ' : typed[0];
    return c == ' ' || c == '+' || c == '-' || c == '=';
}

bool BudgetTextOk(const std::string& typed) {
    double v = 0;
    // Only Ok passes, so an empty budget fails here, whereas StoreAccountFields takes an empty
    // budget as 0.
    return ParseTyped(typed, v) == AmountParse::Ok && v >= 0 && v <= MaxBudget;
}

std::string AccountNumberRangeText() { return text::Utf8ToAnsi("endast numeriskt värde tillåtet mellan 0..9999!"); }

std::string AccountSideRuleText() {
    return text::Utf8ToAnsi("endast plus (+), minus (-), ( ) mellanslag eller likamed (=) tillåtna!");
}

std::string BudgetRangeText() {
    return text::Utf8ToAnsi("endast numeriskt värde tillåtet mellan 0.00..9999999.99!");
}

// Zero-padded to AccountNumberDigits, the form the key index holds.
std::string AccountBet(std::int32_t number) { return text::IntStrZero(number, AccountNumberDigits); }

std::int32_t AccountNumberValue(const std::string& typed) { return IntValue(typed); }

std::string ZeroAccountNumberText() { return "Kontobeteckningen kan inte vara \"0000\""; }

std::string AccountNumberTakenText(const std::string& bet) {
    return "Kontobeteckningen finns redan registrerad. \"" + bet + text::Utf8ToAnsi("\" Måste vara unik.");
}

std::string AccountNotFoundText() { return "kontot finns inte i databasen"; }

std::string ChartFullText() { return text::Utf8ToAnsi("maxantalet uppnått kan ej addera registerpost!"); }

namespace {

// Another record than ownRec holds the key bet.
bool NumberTaken(const std::string& bet, std::int32_t ownRec) {
    // With no account file no number counts as taken.
    if (KontoFile == nullptr) return false;
    std::int32_t rc = 0;
    isam::FindKey(KontoFile, IndexNr, rc, bet);
    // Taken only when the key was found in another record, so an account keeping its own number
    // passes.
    return isam::IsamSucceeded && rc != ownRec;
}

bool Refuse(const std::string& why) {
    // Puts the reason into the message line and returns false, so callers can write return
    // Refuse(...).
    text::SetLastMessage(why);
    return false;
}

}  // namespace

std::string CheckAccountNumber(std::int32_t number, std::int32_t ownRec) {
    const std::string bet = AccountBet(number);
    // Zero is checked before uniqueness; an empty result means the number is accepted.
    if (number == 0) return ZeroAccountNumberText();
    if (NumberTaken(bet, ownRec)) return AccountNumberTakenText(bet);
    return {};
}

bool RoomForAnotherAccount() {
    // Room remains while the used count is at most MaxAccountsBeforeAdd.
    return KontoFile != nullptr && isam::UsedRecs(KontoFile) <= MaxAccountsBeforeAdd;
}

// The budget is checked before the opening balance, so when both are wrong the budget's reason is
// given. The work is done on a copy, and k is changed only when both amounts pass; an empty amount
// stores 0.
AccountField StoreAccountFields(const AccountFields& f, KontoRec& k, std::string& why) {
    double budget = 0;
    switch (ParseTyped(f.budget, budget)) {
        case AmountParse::Ok:
        case AmountParse::Empty: break;
        case AmountParse::NotANumber: why = BudgetRangeText(); return AccountField::Budget;
        case AmountParse::TooLarge: why = AmountTooLargeText(); return AccountField::Budget;
    }
    double inSaldo = 0;
    switch (ParseTyped(f.inSaldo, inSaldo)) {
        case AmountParse::Ok:
        case AmountParse::Empty: break;
        case AmountParse::NotANumber: why = InSaldoRuleText(); return AccountField::InSaldo;
        case AmountParse::TooLarge: why = AmountTooLargeText(); return AccountField::InSaldo;
    }
    KontoRec r = k;
    r.Bet = AccountBet(AccountNumberValue(f.number));
    r.KTxt = f.name;
    r.Secret = f.secret;
    r.dkCh = f.side.empty() ? ' ' : f.side[0];
    // Both values passed ParseAmount, which refuses what a Real48 cannot hold.
    DoubleToReal48(budget, r.budget);
    DoubleToReal48(inSaldo, r.inSaldo);
    k = r;
    return AccountField::None;
}

void MoveOpeningTotals(const KontoRec& k, int sign) {
    // sign -1 takes the account's opening balance out of the totals, +1 puts it in; an opening of
    // 500 with -1 lowers sumAlla by 500.
    const double v = sign * Amount(k.inSaldo);
    const std::string bet = k.Bet.str();
    BfInfo.sumAlla += v;
    if (bet == TotalAccount) BfInfo.sum1020 += v;
    BfInfo.grpInSaldo[SumGroupOf(bet)] += v;
}

bool RecomputeClosing(KontoRec& k) {
    // Example: opening 1000, debit 300, credit 200 gives 1000 + 300 - 200 = 1100; the signs of
    // debit and credit are ignored.
    const double closing = Amount(k.inSaldo) + std::fabs(Amount(k.debet)) - std::fabs(Amount(k.kredit));
    return SetAmount(k.utSaldo, closing);
}

// ---- one change of the chart --------------------------------------------------------

bool CommitAccount(std::int32_t& rec) {
    // Record number 0 means a new account.
    const bool adding = rec == 0;
    if (KontoFile == nullptr) {
        text::MsgCode(NoBaseFileCode);
        return false;
    }
    if (adding && !RoomForAnotherAccount()) return Refuse(ChartFullText());
    // KontoSelect overwrites Konto with the stored record, so the edit is saved first and put back
    // right after, even when the record is missing.
    KontoRec edited = Konto;
    KontoRec stored{};
    if (!adding) {
        std::int32_t rc = rec;
        bool exists = false;
        bool fileEnd = false;
        KontoSelect(isam::RcRtn, "", rc, exists, fileEnd);
        stored = Konto;
        Konto = edited;
        if (!exists) return Refuse(AccountNotFoundText());
    }
    const std::string bet = edited.Bet.str();
    const bool renumbered = adding || bet != stored.Bet.str();
    // The uniqueness check runs only when the number is new or changed.
    if (renumbered && NumberTaken(bet, rec)) return Refuse(AccountNumberTakenText(bet));
    if (adding) {
        // A new account starts without movements, so its closing balance equals its opening.
        edited.debet = Real48Zero();
        edited.kredit = Real48Zero();
    }
    if (!RecomputeClosing(edited)) return false;
    Konto = edited;
    if (adding) {
        if (!KontoAddPut(true, rec)) return false;
    } else {
        if (!KontoPut(rec)) return false;
        if (renumbered) {
            // The new key is added before the old one is deleted, so a failed add leaves the old
            // key in place.
            isam::AddKey(KontoFile, IndexNr, rec, Konto.Bet.str());
            if (!isam::IsamSucceeded) return Refuse(text::ErrorText(isam::IsamError));
            isam::DeleteKey(KontoFile, IndexNr, rec, stored.Bet.str());
            if (!isam::IsamSucceeded) return Refuse(text::ErrorText(isam::IsamError));
        }
        // The stored opening leaves the totals before the edited one enters them at the end; a new
        // account only adds.
        MoveOpeningTotals(stored, -1);
    }
    MoveOpeningTotals(Konto, +1);
    return true;
}

AccountChange::AccountChange() {
    // Starts from a cleared record, which becomes the snapshot for rollback.
    KontoClear();
    begun_ = Konto;
}

AccountChange::AccountChange(std::int32_t rec) : rec_(rec) {
    bool fileEnd = false;
    // Loads record rec into Konto; found_ tells whether it exists.
    KontoSelect(isam::RcRtn, "", rec_, found_, fileEnd);
    begun_ = Konto;
}

bool AccountChange::commit() { return CommitAccount(rec_); }

// Restores only Konto; the files and the base totals are not touched.
void AccountChange::rollback() { Konto = begun_; }

}  // namespace bf
