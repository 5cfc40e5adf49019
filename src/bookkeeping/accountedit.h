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
constexpr const char* TotalAccount = "1020";  // the account whose postings the base also totals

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
// the index is searched: the account buffer is left as it is.
std::string CheckAccountNumber(std::int32_t number);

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

// The register's work around the account dialog on the account buffer.
// Construction (before the dialog is shown): when an account is changed, its
// opening balance leaves the totals. dialogClosed (as soon as the dialog has
// closed): an accepted account gets its closing balance from the new opening
// balance (a new one with debit and credit 0), so that the record the
// register stores and the line it shows carry it. finish (after the
// register has stored the record, whatever the dialog's result): the
// opening balance as it now stands enters the totals; a new account has
// debit and credit 0; when changing, or when the dialog was accepted, the
// closing balance is recomputed and the account written to record `rec`.
class AccountRegisterEdit {
public:
    explicit AccountRegisterEdit(bool adding);
    void dialogClosed(bool accepted);
    bool finish(bool accepted, std::int32_t rec);

private:
    bool adding_;
};

}  // namespace bf
