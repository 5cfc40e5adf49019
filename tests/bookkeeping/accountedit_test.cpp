// The rules of editing an account: the checks of the account dialog, storing
// its texts, and the base totals the account register keeps while opening
// balances are added and changed. Run on real bases in a temporary folder.
#include <gtest/gtest.h>

#include <cstring>

#include "bookkeeping/accountedit.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/bftestsupport.h"
#include "recordstore/efiler.h"
#include "text/messages.h"

namespace {

using bftest::Ansi;

// Each text goes through three separate checks, with the expected result of each in its row. The
// number check takes up to four digits ("9999" passes, "10000" fails). The budget check takes a
// decimal comma or point, up to "9999999.99" but not "10000000". The side check takes the empty
// text, the sign characters and texts that start with "-".
TEST(AccountChecks, WhileTyping) {
    const struct {
        const char* text;
        bool number, side, budget;
    } cases[] = {
        {"", true, true, false},       {"1910", true, false, true},  {"0", true, false, true},
        {"9999", true, false, true},   {"10000", false, false, true}, {"-1", false, true, false},
        {"19x", false, false, false},  {"+", false, true, false},    {"-", false, true, false},
        {"=", false, true, false},     {" ", false, true, false},    {"+-", false, true, false},
        {"*", false, false, false},    {"12,50", false, false, true}, {"9999999.99", false, false, true},
        {"10000000", false, false, false}, {"-0.01", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bf::AccountNumberTextOk(c.text), c.number);
        EXPECT_EQ(bf::AccountSideTextOk(c.text), c.side);
        EXPECT_EQ(bf::BudgetTextOk(c.text), c.budget);
    }
}

class AccountEditTest : public bftest::BaseFixture {};

// CheckAccountNumber returns an empty string when the number is free and a message otherwise. It
// looks only in the index: neither the Konto buffer nor KontoState.rec may change, since a dialog
// is still editing them.
TEST_F(AccountEditTest, NumberCheckSearchesTheIndexOnly) {
    AddAccount("1910", "Kassa", 10);
    bf::KontoClear();
    bf::Konto.KTxt = "Eget";
    EXPECT_EQ(bf::CheckAccountNumber(0), "Kontobeteckningen kan inte vara \"0000\"");
    EXPECT_EQ(bf::CheckAccountNumber(1910), Ansi("Kontobeteckningen finns redan registrerad. \"1910\" Måste vara unik."));
    EXPECT_EQ(bf::CheckAccountNumber(1911), "");
    EXPECT_EQ(bf::Konto.KTxt.str(), "Eget");  // the buffer being edited is untouched
    EXPECT_EQ(bf::KontoState.rec, 0);
}

// StoreAccountFields returns the first field it refuses, together with a reason in why, and
// AccountField::None on success. The shown-only debit, credit and closing balance are set
// beforehand, so the loop can prove that storing leaves them alone.
TEST_F(AccountEditTest, StoringTheTexts) {
    bf::KontoClear();
    bf::DoubleToReal48(5.5, bf::Konto.debet);
    bf::DoubleToReal48(2.25, bf::Konto.kredit);
    bf::DoubleToReal48(3.25, bf::Konto.utSaldo);
    const bf::KontoRec before = bf::Konto;

    struct Case {
        const char* budget;
        const char* inSaldo;
        bf::AccountField refused;
        double storedBudget, storedIn;
    };
    const Case cases[] = {
        {"100", "12,50", bf::AccountField::None, 100, 12.5},
        {"", "", bf::AccountField::None, 0, 0},
        {"-5", "-7.25", bf::AccountField::None, -5, -7.25},  // a negative budget is only warned about
        {"abc", "1", bf::AccountField::Budget, 0, 0},
        {"1", "1oo", bf::AccountField::InSaldo, 0, 0},
        {"1", "1e200", bf::AccountField::InSaldo, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.budget) + " / " + c.inSaldo);
        // Every case starts from a fresh copy of before, so a refused case can be compared with
        // the untouched record.
        bf::KontoRec k = before;
        bf::AccountFields f;
        f.number = "42";
        f.name = "Namnet";
        f.secret = "5050-1234";
        f.side = "+-";
        f.budget = c.budget;
        f.inSaldo = c.inSaldo;
        std::string why;
        EXPECT_EQ(bf::StoreAccountFields(f, k, why), c.refused);
        if (c.refused != bf::AccountField::None) {
            EXPECT_FALSE(why.empty());
            // A byte compare of the whole record shows that a refused store writes nothing at all,
            // not even the fields checked before the refused one.
            EXPECT_EQ(std::memcmp(&k, &before, sizeof k), 0);
            continue;
        }
        // Each stored case gets the same texts. The number "42" is stored padded as "0042", and
        // the side "+-" keeps only its first character.
        EXPECT_EQ(k.Bet.str(), "0042");
        EXPECT_EQ(k.KTxt.str(), "Namnet");
        EXPECT_EQ(k.Secret.str(), "5050-1234");
        EXPECT_EQ(k.dkCh, '+');
        EXPECT_EQ(bf::Amount(k.budget), c.storedBudget);
        EXPECT_EQ(bf::Amount(k.inSaldo), c.storedIn);
        // Shown only: kept exactly.
        EXPECT_EQ(bf::Amount(k.debet), 5.5);
        EXPECT_EQ(bf::Amount(k.kredit), 2.25);
        EXPECT_EQ(bf::Amount(k.utSaldo), 3.25);
    }
}

// A snapshot of the base-wide sums. The tests compare differences against an earlier snapshot, so
// whatever the fixture already holds cancels out.
struct Totals {
    double all, on1020;
    double group[bf::GroupCount];
};

// Copies the overall sum, the 1020 sum and every group's opening total from BfInfo.
Totals Now() {
    Totals t{bf::BfInfo.sumAlla, bf::BfInfo.sum1020, {}};
    for (int g = 0; g < bf::GroupCount; ++g) t.group[g] = bf::BfInfo.grpInSaldo[g];
    return t;
}

// Adds an account as the register and the command line do: one change,
// committed.
std::int32_t RegisterAdd(const char* bet, double opening) {
    // A default-constructed AccountChange starts an addition. The fields are then set in the
    // global Konto buffer between construction and commit, and rec() gives the record number
    // assigned. EXPECT is used rather than ASSERT because gtest's ASSERT macros need a function
    // that returns void.
    bf::AccountChange change;
    bf::Konto.Bet = bet;
    bf::DoubleToReal48(opening, bf::Konto.inSaldo);
    EXPECT_TRUE(change.commit()) << text::LastMessage();
    return change.rec();
}

// Changes an account's opening balance (and number); a cancelled change is
// rolled back.
void RegisterChange(std::int32_t rec, const char* newBet, double opening, bool accepted) {
    bf::AccountChange change(rec);
    // ASSERT failing here returns from this helper only, and the calling test keeps running.
    ASSERT_TRUE(change.found());
    bf::Konto.Bet = newBet;
    bf::DoubleToReal48(opening, bf::Konto.inSaldo);
    if (accepted)
        ASSERT_TRUE(change.commit()) << text::LastMessage();
    else
        change.rollback();
}

TEST_F(AccountEditTest, OpeningBalancesFollowAddChangeAndCancel) {
    struct Step {
        const char* what;
        const char* bet;
        double opening;
        bool accepted;
        double all, on1020;
        int group;
        double groupTotal;
    };
    // Only the first step adds; every later step changes the same record. Moving 3010 to 1020
    // shifts 150 from group 3 to group 1 and into the 1020 sum. The last step then moves it to
    // 1030 with 40, so the 1020 sum falls back to 0 and the overall sum becomes 40.
    const Step steps[] = {
        {"add 3010 with 100", "3010", 100, true, 100, 0, 3, 100},
        {"change to 150", "3010", 150, true, 150, 0, 3, 150},
        {"cancel a change to 999", "3010", 999, false, 150, 0, 3, 150},
        {"move it to 1020", "1020", 150, true, 150, 150, 1, 150},
        {"and on to 1030 with 40", "1030", 40, true, 40, 0, 1, 40},
    };
    const Totals start = Now();
    std::int32_t rec = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // rec stays 0 until the first step has added the account.
        if (rec == 0)
            rec = RegisterAdd(s.bet, s.opening);
        else
            RegisterChange(rec, s.bet, s.opening, s.accepted);
        const Totals t = Now();
        EXPECT_DOUBLE_EQ(t.all - start.all, s.all);
        EXPECT_DOUBLE_EQ(t.on1020 - start.on1020, s.on1020);
        for (int g = 0; g < bf::GroupCount; ++g)
            EXPECT_DOUBLE_EQ(t.group[g] - start.group[g], g == s.group ? s.groupTotal : 0.0) << "group " << g;
    }
    // The stored account: debit and credit 0, closing balance = opening balance.
    ASSERT_TRUE(FindAccount("1030"));
    EXPECT_EQ(bf::Amount(bf::Konto.debet), 0);
    EXPECT_EQ(bf::Amount(bf::Konto.kredit), 0);
    EXPECT_EQ(bf::Amount(bf::Konto.utSaldo), 40);
}

TEST_F(AccountEditTest, CancelledAdditionLeavesTotalsAndFile) {
    const Totals start = Now();
    bf::AccountChange edit;
    bf::Konto.Bet = "1910";
    bf::DoubleToReal48(70, bf::Konto.inSaldo);
    // Rolling back an addition clears the buffer, and it adds no record and no amount; the file
    // starts empty in this fixture.
    edit.rollback();
    EXPECT_EQ(bf::Konto.Bet.str(), "");
    EXPECT_EQ(Now().all, start.all);
    EXPECT_EQ(isam::UsedRecs(bf::KontoFile), 0);
}

TEST_F(AccountEditTest, ChangedClosingBalanceKeepsDebitAndCredit) {
    const std::int32_t rec = AddAccount("1910", "Kassa", 100);
    ASSERT_TRUE(FindAccount("1910"));
    // Debit and credit are written straight through KontoPut, bypassing AccountChange, to see
    // whether a later change keeps them.
    bf::DoubleToReal48(30, bf::Konto.debet);
    bf::DoubleToReal48(-10, bf::Konto.kredit);
    ASSERT_TRUE(bf::KontoPut(rec));
    RegisterChange(rec, "1910", 200, true);
    ASSERT_TRUE(FindAccount("1910"));
    // The closing balance is recomputed as opening plus debit plus credit: 200 + 30 + (-10) = 220.
    EXPECT_EQ(bf::Amount(bf::Konto.utSaldo), 200 + 30 - 10);
    EXPECT_EQ(bf::Amount(bf::Konto.debet), 30);
}

// While an account is being changed (its dialog open, its options being
// applied) nothing is written: a stop then finds the account by its key, as
// it was, and the totals without a hole.
TEST_F(AccountEditTest, AnAccountBeingChangedStaysFindable) {
    const std::int32_t rec = RegisterAdd("1910", 100);
    const Totals start = Now();
    bf::AccountChange change(rec);
    ASSERT_TRUE(change.found());
    bf::Konto.Bet = "1920";
    bf::DoubleToReal48(500, bf::Konto.inSaldo);
    std::int32_t found = 0;
    // With the change open, the index still holds the old key at the same record, and the totals
    // have not moved.
    isam::FindKey(bf::KontoFile, bf::IndexNr, found, "1910");
    EXPECT_TRUE(isam::IsamSucceeded);
    EXPECT_EQ(found, rec);
    EXPECT_EQ(Now().all, start.all);
    ASSERT_TRUE(change.commit());
    isam::FindKey(bf::KontoFile, bf::IndexNr, found, "1910");
    EXPECT_FALSE(isam::IsamSucceeded);  // renumbered: the old key went after the new one came
    isam::FindKey(bf::KontoFile, bf::IndexNr, found, "1920");
    EXPECT_TRUE(isam::IsamSucceeded);
    EXPECT_EQ(found, rec);
    // The commit replaces the old opening balance of 100 with 500, so the overall sum rises by
    // 400.
    EXPECT_DOUBLE_EQ(Now().all - start.all, 400);
}

TEST_F(AccountEditTest, RefusedCommitsStoreNothing) {
    const std::int32_t kassa = RegisterAdd("1910", 100);
    RegisterAdd("2440", -40);
    // Each case is refused by CommitAccount. The reason is left in LastMessage, and the totals,
    // the record count and the buffer's number stay as they were. Record 9 was never created,
    // because only two accounts exist.
    const struct {
        const char* what;
        std::int32_t rec;  // 0: adding
        const char* bet;
        std::string message;
    } cases[] = {
        {"a new account with a number in use", 0, "2440",
         Ansi("Kontobeteckningen finns redan registrerad. \"2440\" Måste vara unik.")},
        {"renumbered onto another account", kassa, "2440",
         Ansi("Kontobeteckningen finns redan registrerad. \"2440\" Måste vara unik.")},
        {"a record that is not there", 9, "3010", "kontot finns inte i databasen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Totals start = Now();
        const std::int32_t used = isam::UsedRecs(bf::KontoFile);
        std::int32_t rec = c.rec;
        // Only the adding case starts from a cleared buffer. The change cases write their number
        // into whatever Konto holds.
        if (c.rec == 0) bf::KontoClear();
        bf::Konto.Bet = c.bet;
        bf::DoubleToReal48(1000, bf::Konto.inSaldo);
        EXPECT_FALSE(bf::CommitAccount(rec));
        EXPECT_EQ(text::LastMessage(), c.message);
        EXPECT_EQ(bf::Konto.Bet.str(), c.bet);  // the buffer as given
        EXPECT_EQ(Now().all, start.all);
        EXPECT_EQ(isam::UsedRecs(bf::KontoFile), used);
    }
    // The refused renumbering left the 1910 account with its opening balance of 100.
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_EQ(bf::Amount(bf::Konto.inSaldo), 100);
}

TEST_F(AccountEditTest, AFullChartTakesNoFurtherAccount) {
    // The accounts are added straight through the fixture, up to MaxAccountsBeforeAdd. One more
    // through the register still fits, and after it any further commit is refused with
    // ChartFullText.
    for (int i = 1; i <= bf::MaxAccountsBeforeAdd; ++i) AddAccount(bf::AccountBet(i), "K", 0);
    EXPECT_TRUE(bf::RoomForAnotherAccount());  // 253 in use: one more may come
    RegisterAdd("5000", 0);
    EXPECT_FALSE(bf::RoomForAnotherAccount());
    bf::AccountChange change;
    bf::Konto.Bet = "5001";
    EXPECT_FALSE(change.commit());
    EXPECT_EQ(text::LastMessage(), bf::ChartFullText());
}

}  // namespace
