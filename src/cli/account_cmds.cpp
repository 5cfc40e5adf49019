// Commands of the group "account": list, add, set and delete the accounts of
// a base. The values are checked with the account dialog's checks and
// stored as one change of the chart (bf::AccountChange), as the account
// register stores them: the base totals follow the opening balance and the
// closing balance is computed again.
#include <iostream>
#include <optional>

#include <QJsonObject>

#include "bookkeeping/accountedit.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/planio.h"
#include "cli/bookkeeping_cmds.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace cli::bk {

namespace {

// Names are padded to 8, the capacity of KTxt; amounts are right-aligned in 11.
constexpr int NameWidth = 8;
constexpr std::size_t AmountWidth = 11;

// What the command line asks to change in an account.
struct AccountEdits {
    // An empty optional means the option was not given, and ApplyEdits then leaves that field of
    // the account as it is.
    std::optional<std::string> bet;  // a new number (set only)
    std::optional<std::string> name;
    std::optional<char> side;
    std::optional<std::string> secret;
    std::optional<double> budget;
    std::optional<double> opening;
};

// Stores the message and returns false, so a check can end with return Refuse(...).
bool Refuse(const std::string& ansi) {
    text::SetLastMessage(ansi);
    return false;
}

// An account number as the dialog takes it: an integer 1..9999 stored with
// four digits.
bool ParseBet(const std::string& typed, std::string& bet) {
    if (typed.empty() || !bf::AccountNumberTextOk(typed)) return Refuse(bf::AccountNumberRangeText());
    const std::int32_t v = bf::AccountNumberValue(typed);
    // Zero passes the text check but gets its own message.
    if (v == 0) return Refuse(bf::ZeroAccountNumberText());
    bet = bf::AccountBet(v);
    return true;
}

// The number of an existing account: four digits when it is a number,
// otherwise the text as it is stored.
std::string ExistingBet(const std::string& typed) {
    // "42" becomes its four-digit form. Text such as "abc" or "0" is kept as typed, after
    // conversion to Windows-1252, so it is looked up as it is stored.
    bool number = false;
    const std::int32_t v = bf::IntValue(typed, &number);
    return number && v > 0 && v <= bf::MaxAccountNumber ? bf::AccountBet(v) : Ansi(typed);
}

bool ParseAmountOption(const std::string& typed, double& v) {
    switch (bf::ParseAmount(typed, v)) {
        case bf::AmountParse::Ok:
        // An empty amount counts as accepted, not as an error.
        case bf::AmountParse::Empty: return true;
        case bf::AmountParse::NotANumber: return Refuse("\"" + Ansi(typed) + Ansi("\" är inget belopp"));
        case bf::AmountParse::TooLarge: return Refuse(bf::AmountTooLargeText());
    }
    return false;
}

// Takes the account options from ctx. Returns ExitOk, ExitUsage (said) or
// ExitFailed (the reason in the message line).
int TakeEdits(Context& ctx, AccountEdits& e, bool allowNewBet) {
    std::string v;
    if (allowNewBet && ctx.takeOption("--new-bet", v)) {
        std::string bet;
        if (!ParseBet(v, bet)) return ExitFailed;
        e.bet = bet;
    }
    if (ctx.takeOption("--name", v)) {
        // The length is checked after conversion to Windows-1252, the form that is stored, against
        // the field's capacity.
        if (Ansi(v).size() > bf::Konto.KTxt.capacity()) return Usage("--name får vara högst 8 tecken");
        e.name = Ansi(v);
    }
    if (ctx.takeOption("--secret", v)) {
        if (Ansi(v).size() > bf::Konto.Secret.capacity()) return Usage("--secret får vara högst 23 tecken");
        e.secret = Ansi(v);
    }
    if (ctx.takeOption("--side", v)) {
        if (!bf::AccountSideTextOk(v)) {
            Refuse(bf::AccountSideRuleText());
            return ExitFailed;
        }
        // An empty side is stored as a blank.
        e.side = v.empty() ? ' ' : v[0];
    }
    if (ctx.takeOption("--budget", v)) {
        double budget = 0;
        // A budget must pass the text check and must parse. A too-large value is not refused here,
        // but ApplyEdits fails when SetAmount cannot store it.
        if (!bf::BudgetTextOk(v) || bf::ParseAmount(v, budget) == bf::AmountParse::NotANumber) {
            Refuse(bf::BudgetRangeText());
            return ExitFailed;
        }
        e.budget = budget;
    }
    if (ctx.takeOption("--opening", v)) {
        double opening = 0;
        if (!ParseAmountOption(v, opening)) return ExitFailed;
        e.opening = opening;
    }
    // Any argument left after the known options makes this a usage error.
    return NoArgsLeft(ctx) ? ExitOk : ExitUsage;
}

// Puts the edits into the account buffer; false when an amount cannot be
// stored (the buffer may then be half changed: the caller rolls back).
bool ApplyEdits(const AccountEdits& e) {
    // Texts are written before amounts, so a failed amount leaves the texts changed until the
    // caller rolls back.
    if (e.bet) bf::Konto.Bet = *e.bet;
    if (e.name) bf::Konto.KTxt = *e.name;
    if (e.side) bf::Konto.dkCh = *e.side;
    if (e.secret) bf::Konto.Secret = *e.secret;
    if (e.budget && !bf::SetAmount(bf::Konto.budget, *e.budget)) return false;
    return !e.opening || bf::SetAmount(bf::Konto.inSaldo, *e.opening);
}

bool FindAccount(const std::string& bet, std::int32_t& rec) {
    bool exists = false, fileEnd = false;
    // The record number starts at 0; the FindRtn lookup sets it when the account exists.
    rec = 0;
    bf::KontoSelect(isam::FindRtn, bet, rec, exists, fileEnd);
    return exists;
}

int NotFound() {
    Refuse(bf::AccountNotFoundText());
    return Failed();
}

// A '\0' side is shown as a blank, like the text listing does.
QJsonObject AccountJson(const bf::KontoRec& k) {
    return QJsonObject{{"Bet", Shown(k.Bet.str())},
                       {"KTxt", Shown(k.KTxt.str())},
                       {"dkCh", Shown(std::string(1, k.dkCh == '\0' ? ' ' : k.dkCh))},
                       {"Secret", Shown(k.Secret.str())},
                       {"budget", QString::fromStdString(AmountText(bf::Amount(k.budget)))},
                       {"inSaldo", QString::fromStdString(AmountText(bf::Amount(k.inSaldo)))},
                       {"utSaldo", QString::fromStdString(AmountText(bf::Amount(k.utSaldo)))},
                       {"debet", QString::fromStdString(AmountText(bf::Amount(k.debet)))},
                       {"kredit", QString::fromStdString(AmountText(bf::Amount(k.kredit)))}};
}

void PrintAccount(const Context& ctx, const bf::KontoRec& k) {
    if (ctx.json) {
        PrintJson(AccountJson(k));
        return;
    }
    const auto amount = [](const bf::Real48& r) {
        const std::string a = AmountText(bf::Amount(r));
        // Shorter amounts are padded on the left and longer ones are not cut: "1234.50" gets 4
        // blanks.
        return std::string(a.size() < AmountWidth ? AmountWidth - a.size() : 0, ' ') + a;
    };
    std::cout << text::AnsiToUtf8(text::PadBlanks(k.Bet.str(), bf::AccountNumberDigits) + " " + text::PadBlanks(k.KTxt.str(), NameWidth) +
                                  " " + std::string(1, k.dkCh == '\0' ? ' ' : k.dkCh) + " budget" +
                                  amount(k.budget) + " in" + amount(k.inSaldo) + " debet" + amount(k.debet) +
                                  " kredit" + amount(k.kredit) + " ut" + amount(k.utSaldo) + " " + k.Secret.str())
              << "\n";
}

// The account number given first on the command line.
bool TakeBetArgument(Context& ctx, std::string& typed) {
    // The first argument is taken unless it looks like an option: longer than one character and
    // starting with '-'. A lone "-" is still taken.
    if (ctx.args.empty() || (ctx.args.front().size() > 1 && ctx.args.front()[0] == '-')) return false;
    typed = ctx.args.front();
    ctx.args.erase(ctx.args.begin());
    return true;
}

// ---- the commands --------------------------------------------------------------------

int AccountList(Context& ctx) {
    if (!NoArgsLeft(ctx)) return ExitUsage;
    return RunOnBase(ctx, {}, [&ctx] {
        std::int32_t rec = 0;
        bool exists = false, fileEnd = false;
        // ClearRtn starts the walk; NextRtn then steps until fileEnd. Steps whose record does not
        // exist are skipped.
        bf::KontoSelect(isam::ClearRtn, "", rec, exists, fileEnd);
        while (!fileEnd) {
            bf::KontoSelect(isam::NextRtn, "", rec, exists, fileEnd);
            if (!fileEnd && exists) PrintAccount(ctx, bf::Konto);
        }
        return ExitOk;
    });
}

int AccountAdd(Context& ctx) {
    std::string typed, bet;
    if (!TakeBetArgument(ctx, typed)) return Usage("account add kräver ett kontonummer");
    // The number is checked before any base is opened.
    if (!ParseBet(typed, bet)) return Failed();
    AccountEdits edits;
    // ExitFailed goes through Failed(), as the number check does; ExitUsage is returned unchanged.
    if (const int status = TakeEdits(ctx, edits, false); status != ExitOk)
        return status == ExitFailed ? Failed() : status;
    if (!edits.name) return Usage("account add kräver --name");
    return RunOnBase(ctx, {}, [&] {
        // Checked once the base is open, before anything is written.
        if (!bf::RoomForAnotherAccount()) {
            text::Beep();
            Refuse(bf::ChartFullText());
            return Failed();
        }
        // The change is opened before the buffer is written. It is rolled back when an amount does
        // not fit or the commit fails.
        bf::AccountChange change;
        bf::Konto.Bet = bet;
        if (!ApplyEdits(edits) || !change.commit()) {
            change.rollback();
            return Failed();
        }
        PrintAccount(ctx, bf::Konto);
        return ExitOk;
    });
}

int AccountSet(Context& ctx) {
    std::string typed;
    if (!TakeBetArgument(ctx, typed)) return Usage("account set kräver ett kontonummer");
    // set looks up an existing account, so it uses ExistingBet instead of ParseBet.
    const std::string bet = ExistingBet(typed);
    AccountEdits edits;
    if (const int status = TakeEdits(ctx, edits, true); status != ExitOk)
        return status == ExitFailed ? Failed() : status;
    return RunOnBase(ctx, {}, [&] {
        std::int32_t rec = 0;
        if (!FindAccount(bet, rec)) return NotFound();
        // Here the change is opened on the found record, unlike add's change for a new account.
        bf::AccountChange change(rec);
        if (!ApplyEdits(edits) || !change.commit()) {
            change.rollback();
            return Failed();
        }
        PrintAccount(ctx, bf::Konto);
        return ExitOk;
    });
}

int AccountDelete(Context& ctx) {
    std::string typed;
    if (!TakeBetArgument(ctx, typed)) return Usage("account delete kräver ett kontonummer");
    if (!NoArgsLeft(ctx)) return ExitUsage;
    const std::string bet = ExistingBet(typed);
    return RunOnBase(ctx, {}, [&] {
        std::int32_t rec = 0;
        if (bf::KontoDelete(isam::FindRtn, bet, rec, true)) {
            PrintNewMessage();
            return ExitOk;
        }
        // A nonzero rec means the account was found but not deleted.
        return rec == 0 ? NotFound() : Failed();
    });
}

// Each registration gives group, command, usage text, help text and handler.
CommandRegistration listReg{"account", "list", "", "visar kontoplanen", &AccountList};
CommandRegistration addReg{"account", "add",
                           "BET --name TEXT [--side +|-] [--secret TEXT] [--budget BELOPP] [--opening BELOPP]",
                           "lägger till ett konto", &AccountAdd};
CommandRegistration setReg{"account", "set",
                           "BET [--new-bet BET] [--name TEXT] [--side +|-] [--secret TEXT] [--budget BELOPP] "
                           "[--opening BELOPP]",
                           "ändrar ett konto", &AccountSet};
CommandRegistration deleteReg{"account", "delete", "BET", "raderar ett nollställt konto", &AccountDelete};

}  // namespace

}  // namespace cli::bk
