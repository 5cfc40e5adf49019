// The rules of editing one account of the chart of accounts: the texts the
// account dialog shows, the checks it makes while the user types and at OK,
// the transfer of the typed texts into the account buffer, and the base
// totals that follow an account's opening balance while the chart is edited
// (all postings, the total on account 1020, the opening balance of the
// account's sum group).
//
// No windows here: the account dialog and the account register are thin
// windows over these functions, and the command-line tool can use them too.
// Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>

#include "bookkeeping/records.h"

namespace bf {

constexpr std::int32_t MaxAccountNumber = 9999;
constexpr int AccountNumberDigits = 4;
constexpr double MaxBudget = 9999999.99;

// The texts of the account dialog's controls.
struct AccountFields {
    std::string number;  // the integer value of Bet; "0" when Bet is not a number
    std::string name;
    std::string secret;
    std::string side;    // the default side; may hold more than one character
    std::string budget;  // amounts with two decimals
    std::string inSaldo;
    std::string utSaldo;
    std::string debet;
    std::string kredit;
};

AccountFields AccountFieldsOf(const KontoRec& k);

// ---- checks while typing (true: the text passes) ------------------------------

// A non-empty account number must be an integer 0..9999.
bool AccountNumberTextOk(const std::string& typed);
// The first character (a blank when empty) is a blank, "+", "-" or "=".
bool AccountSideTextOk(const std::string& typed);
// The budget is a number from 0.00 to 9999999.99.
bool BudgetTextOk(const std::string& typed);

std::string AccountNumberRangeText();  // "endast numeriskt värde tillåtet mellan 0..9999!"
std::string AccountSideRuleText();     // "endast plus (+), minus (-), ( ) mellanslag eller likamed (=) tillåtna!"
std::string BudgetRangeText();         // "endast numeriskt värde tillåtet mellan 0.00..9999999.99!"

// ---- OK ------------------------------------------------------------------------

// The account number as it is stored: four digits with leading zeros.
std::string AccountBet(std::int32_t number);

// The number typed for an account: 0 when it is not an integer.
std::int32_t AccountNumberValue(const std::string& typed);

// The number check at OK: empty when the number may be used; otherwise the
// refusal text (0 is refused; so is a number the account index holds). Only
// the index is searched: the account buffer is left as it is. The key of
// record `ownRec` (the account being changed) is no clash.
std::string CheckAccountNumber(std::int32_t number, std::int32_t ownRec = 0);

// The refusals of an account number, Windows-1252.
std::string ZeroAccountNumberText();                      // Kontobeteckningen kan inte vara "0000"
std::string AccountNumberTakenText(const std::string& bet);  // ... finns redan registrerad ... Måste vara unik.
// "maxantalet uppnått kan ej addera registerpost!"
std::string ChartFullText();
std::string AccountNotFoundText();  // "kontot finns inte i databasen"

// True when the chart of accounts of the open base has room for another
// account (at most MaxAccountsBeforeAdd in use); false when it has not or
// no base is open.
bool RoomForAnotherAccount();

// The control whose text kept OK from storing the fields.
enum class AccountField { None, Number, Budget, InSaldo };

// Stores the dialog's texts into k: Bet (four digits), KTxt (8), Secret (23),
// dkCh (the first character of the side, a blank when empty), budget and
// opening balance. Amounts accept a decimal comma. Debit, credit and closing
// balance are shown only and keep their values. When an amount is not a
// number or cannot be stored, k is untouched, `why` tells the reason and the
// result names the field.
AccountField StoreAccountFields(const AccountFields& f, KontoRec& k, std::string& why);

// ---- totals ----------------------------------------------------------------------

// The account's opening balance enters (sign +1) or leaves (sign -1) the base
// totals: all postings, the total on 1020 when the account is 1020, and the
// opening balance of the account's sum group.
void MoveOpeningTotals(const KontoRec& k, int sign);

// utSaldo := inSaldo + |debet| - |kredit|; false (k unchanged, the reason in
// the message line) when the result cannot be stored.
bool RecomputeClosing(KontoRec& k);

// ---- one change of the chart --------------------------------------------------

// Stores the account in the buffer (Konto) as one change of the chart of
// accounts: the account register and the command line both store through
// here. rec 0 adds a new account (its debit and credit 0; its number in rec
// afterwards); otherwise record rec is changed. In order:
//   - the checks: room for another account (adding), a number no other
//     account has (adding, or a changed number);
//   - the closing balance := opening balance + |debit| - |credit|;
//   - the record is written; a new account gets its key; a changed number
//     gets its new key before the old one goes, so that a stop in between
//     leaves the account findable;
//   - the stored account's opening balance leaves the base totals (all
//     postings, 1020, its sum group) and the new one enters them.
// False when a check refuses or the store fails: the reason is in the
// message line, the totals are as they were and the buffer holds the
// account as given.
bool CommitAccount(std::int32_t& rec);

// One change of an account as a transaction around the buffer. Beginning
// writes nothing: the account stays in the file, found by its key, while it
// is edited (in a dialog or from command-line options), so a stop before
// commit() loses nothing and hides nothing.
//   AccountChange change;       // adding: the buffer emptied
//   AccountChange change(rec);  // changing: record rec in the buffer
//   ... edit bf::Konto ...
//   change.commit() or change.rollback()
class AccountChange {
public:
    AccountChange();
    explicit AccountChange(std::int32_t rec);

    // Changing: the record was there and is in the buffer.
    bool found() const { return found_; }
    bool adding() const { return rec_ == 0; }
    std::int32_t rec() const { return rec_; }
    // CommitAccount on the buffer; afterwards rec() is the stored record.
    bool commit();
    // The buffer as the change began.
    void rollback();

private:
    std::int32_t rec_ = 0;
    bool found_ = true;
    KontoRec begun_{};
};

}  // namespace bf
