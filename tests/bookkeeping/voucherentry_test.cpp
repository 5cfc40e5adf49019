// The voucher posting model on an open base: rows posted at once, the side
// and amount rules, OK only for a balanced voucher with rows, Cancel taking
// every row back, the row limit, and amounts too large to store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/voucherentry.h"
#include "bftestsupport.h"
#include "text/messages.h"

namespace {

using bf::Amount;
using bf::EntryField;
using bftest::Ansi;

// Counts beeps instead of sounding them, so tests can check that each refusal beeps exactly once.
class CountingBeeper : public platform::Beeper {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

// 1020 and 1910 have opening balances, 3010 has default side "-", and 5010 uses the defaults,
// including no default side.
class Entry : public bftest::BaseFixture {
protected:
    void SetUp() override {
        BaseFixture::SetUp();
        AddAccount("1020", "Kassa", 500.00);
        AddAccount("1910", "Bank", 1000.00, '+');
        AddAccount("3010", Ansi("Lön"), 0.00, '-');
        AddAccount("5010", "Hyra");
    }

    // One row as a user types it.
    bool Row(bf::VoucherEntry& e, const char* account, const char* side, const char* amount) {
        // The setters' results are ignored, so a refusal shows only in acceptRow's result, the
        // status and the focus. A null amount leaves the amount that "=" filled in.
        e.setAccount(account);
        e.setSide(side);
        if (amount != nullptr) e.setAmount(amount);
        return e.acceptRow();
    }

    // Everything a posting touches: the four account records byte for byte, the sum1020 and
    // sumAlla totals, the per-group movements and the month accumulator.
    struct Snapshot {
        std::vector<bf::KontoRec> accounts;
        double sum1020, sumAlla;
        double movement[bf::GroupCount];
        bf::TGruppRec month;
    };
    // FindAccount loads each account into bf::Konto, which is copied before the next lookup
    // overwrites it.
    Snapshot Take() {
        Snapshot s{};
        for (const char* bet : {"1020", "1910", "3010", "5010"}) {
            EXPECT_TRUE(FindAccount(bet));
            s.accounts.push_back(bf::Konto);
        }
        s.sum1020 = bf::BfInfo.sum1020;
        s.sumAlla = bf::BfInfo.sumAlla;
        std::memcpy(s.movement, bf::BfInfo.grpRorelse, sizeof s.movement);
        s.month = bf::MonthAcc;
        return s;
    }
    // memcmp compares whole records. An amount put back with a different stored bit pattern fails
    // even when it prints the same.
    void ExpectSame(const Snapshot& before, const Snapshot& after) {
        for (std::size_t i = 0; i < before.accounts.size(); ++i)
            EXPECT_EQ(std::memcmp(&before.accounts[i], &after.accounts[i], sizeof(bf::KontoRec)), 0)
                << before.accounts[i].Bet.str();
        EXPECT_EQ(before.sum1020, after.sum1020);
        EXPECT_EQ(before.sumAlla, after.sumAlla);
        for (int g = 0; g < bf::GroupCount; ++g) EXPECT_EQ(before.movement[g], after.movement[g]) << g;
        EXPECT_EQ(std::memcmp(&before.month, &after.month, sizeof before.month), 0) << "month accumulator";
    }

    // Gives an account a debit total that opposite postings would not give back
    // exactly (the stored amounts are rounded to Real48 at every posting).
    void GiveOddDebit(const char* bet, double debet) {
        // Writes debit and closing balance (opening + debit) straight into the found record and
        // puts it back by record number, bypassing posting. For 1910: 1000 + 19160.819999992847,
        // shown as 20160.82.
        ASSERT_TRUE(FindAccount(bet));
        const std::int32_t rec = bf::KontoState.rec;
        ASSERT_TRUE(bf::SetAmount(bf::Konto.debet, debet));
        ASSERT_TRUE(bf::SetAmount(bf::Konto.utSaldo, Amount(bf::Konto.inSaldo) + debet));
        ASSERT_TRUE(bf::KontoPut(rec));
    }

    // The stored voucher of record r, read back from the file.
    bool ReadVoucher(std::int32_t r) {
        // RcRtn reads record r into bf::Ver; exst says whether it exists.
        bool exst = false, fileEnd = false;
        bf::VerSelect(isam::RcRtn, "", r, exst, fileEnd);
        return exst;
    }

    CountingBeeper beeper;
    // Installs the counting beeper in the platform services for the fixture's lifetime. Declared
    // after beeper, so the guard is destroyed first.
    platform::ScopedService<platform::Beeper> beepGuard{platform::services().beeper, &beeper};
};

// The number is verAntal + 1 in four digits: 6 gives 0007. The date comes from the base fixture's
// clock. No account has been looked up yet, so KontoState.rec is still 0.
TEST_F(Entry, ANewVoucherTakesTheNextNumberAndToday) {
    bf::BfInfo.verAntal = 6;
    bf::VoucherEntry e;
    EXPECT_EQ(e.voucherNumberText(), "0007");
    EXPECT_EQ(e.dateText(), "2024-03-15");
    EXPECT_EQ(e.balanceText(), "0.00");
    EXPECT_EQ(e.accountBalanceText(), "0.00");
    EXPECT_EQ(e.amountText(), "0.00");
    EXPECT_FALSE(e.accountFound());
    EXPECT_EQ(bf::KontoState.rec, 0);
}

// After a 100 debit on 1910, "=" on 3010 picks the side that brings the balance back to zero
// ("-"), fills in 100.00 and moves focus to RowOk.
TEST_F(Entry, TheBalancingSideFillsInTheSecondRowAndOkStoresTheVoucher) {
    bf::VoucherEntry e;
    e.setVoucherText(Ansi("Lön mars"));
    ASSERT_TRUE(Row(e, "1910", "+", "100.00"));
    EXPECT_EQ(e.balanceText(), "100.00");

    ASSERT_TRUE(e.setAccount("3010"));
    ASSERT_TRUE(e.setSide("="));
    EXPECT_EQ(e.sideText(), "-");
    EXPECT_EQ(e.amountText(), "100.00");
    EXPECT_EQ(e.focus(), EntryField::RowOk);
    ASSERT_TRUE(e.acceptRow());
    EXPECT_EQ(e.balanceText(), "0.00");
    EXPECT_TRUE(e.canFinish());

    ASSERT_TRUE(e.ok());
    EXPECT_EQ(bf::BfInfo.verAntal, 1);
    // VerState.rec is the record ok wrote; reading it back checks the stored layout.
    const std::int32_t stored = bf::VerState.rec;
    ASSERT_TRUE(ReadVoucher(stored));
    EXPECT_EQ(bf::Ver.verNr, 1);
    EXPECT_EQ(bf::Ver.verText.str(), Ansi("Lön mars"));
    EXPECT_EQ(bf::Ver.datum.str(), "2024-03-15");
    // konto[0] holds the row count, and the rows sit at 1 and 2.
    EXPECT_EQ(bf::Ver.konto[0], 2);
    EXPECT_EQ(bf::Ver.konto[1], 1910);
    EXPECT_EQ(bf::Ver.konto[2], 3010);
    EXPECT_EQ(bf::Ver.sida[1], '+');
    EXPECT_EQ(bf::Ver.sida[2], '-');
    EXPECT_EQ(Amount(bf::Ver.belopp[1]), 100.00);
    EXPECT_EQ(Amount(bf::Ver.belopp[2]), 100.00);
    EXPECT_EQ(Amount(bf::Ver.belopp[0]), 0.0);

    // 1910: opening 1000 + 100 debit = 1100. 3010 starts at 0 and takes a 100 credit, giving -100.
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_EQ(Amount(bf::Konto.debet), 100.00);
    EXPECT_EQ(Amount(bf::Konto.utSaldo), 1100.00);
    ASSERT_TRUE(FindAccount("3010"));
    EXPECT_EQ(Amount(bf::Konto.kredit), 100.00);
    EXPECT_EQ(Amount(bf::Konto.utSaldo), -100.00);
    // The debit counts positive in 1910's group 1, and the credit counts negative in 3010's group
    // 3.
    EXPECT_EQ(bf::BfInfo.grpRorelse[1], 100.00);
    EXPECT_EQ(bf::BfInfo.grpRorelse[3], -100.00);
}

// A 40 credit leaves the balance at -40. setSide also accepts "*" as the balancing side, which
// here picks debit and fills in 40.00.
TEST_F(Entry, TheBalancingSideOfACreditBalanceIsDebit) {
    bf::VoucherEntry e;
    ASSERT_TRUE(Row(e, "3010", "-", "40"));
    e.setAccount("5010");
    ASSERT_TRUE(e.setSide("*"));
    EXPECT_EQ(e.sideText(), "+");
    EXPECT_EQ(e.amountText(), "40.00");
}

// ksaldo is 1000 + 100 = 1100, and row numbers are two digits from 01.
TEST_F(Entry, TheGridShowsEachAcceptedRow) {
    bf::VoucherEntry e;
    ASSERT_TRUE(Row(e, "1910", "+", "100"));
    ASSERT_TRUE(Row(e, "3010", "-", "100"));
    ASSERT_EQ(e.rows().size(), 2u);
    const bf::VoucherGridRow& first = e.rows()[0];
    EXPECT_EQ(first.rad, "01");
    EXPECT_EQ(first.konto, "1910");
    EXPECT_EQ(first.namn, "Bank");
    EXPECT_EQ(first.ksaldo, "1100.00");  // the balance after the row
    EXPECT_EQ(first.side, "+");
    EXPECT_EQ(first.vsumma, "100.00");
    EXPECT_EQ(e.rows()[1].rad, "02");
    EXPECT_EQ(e.rows()[1].namn, Ansi("Lön"));
    EXPECT_EQ(e.rows()[1].ksaldo, "-100.00");
    // After a row the account is looked up again and shows its new balance.
    EXPECT_EQ(e.accountText(), "3010");
    EXPECT_EQ(e.accountBalanceText(), "-100.00");
    EXPECT_EQ(e.amountText(), "0.00");
    EXPECT_EQ(e.focus(), EntryField::Account);
}

TEST_F(Entry, AmountsTypedWithACommaOrUnroundedAreStoredToTheCent) {
    struct AmountCase {
        const char* typed;
        double stored;
        const char* shown;
    };
    // A comma is read as the decimal point. Spaces, a leading "+", an exponent and a missing
    // leading digit are accepted. 0.005 rounds up to 0.01.
    const AmountCase cases[] = {
        {"12,50", 12.50, "12.50"}, {" 7 ", 7.00, "7.00"}, {"0.005", 0.01, "0.01"},
        {"1e3", 1000.00, "1000.00"}, {"+3,25", 3.25, "3.25"}, {".5", 0.50, "0.50"}, {"0", 0.0, "0.00"},
    };
    for (const AmountCase& c : cases) {
        bf::VoucherEntry e;
        ASSERT_TRUE(Row(e, "5010", "+", c.typed)) << c.typed;
        // The row just accepted is already in bf::Ver at index 1.
        EXPECT_NEAR(Amount(bf::Ver.belopp[1]), c.stored, 1e-9) << c.typed;  // 0.01 is no exact Real48
        EXPECT_EQ(e.rows()[0].vsumma, c.shown) << c.typed;
        EXPECT_EQ(e.balance(), c.stored) << c.typed;
        // Cancelling restores accounts and number so each case starts alike.
        e.cancel();
    }
}

TEST_F(Entry, ARefusedRowBeepsNamesTheFaultAndChangesNothing) {
    struct RefusalCase {
        const char* account;
        const char* side;
        const char* amount;
        const char* status;
        EntryField focus;
    };
    // Refused: an unknown or empty account, an empty side, letters, hex, nan, or a space after the
    // sign. Amounts of magnitude 1e28 and up are refused with either sign, while "+3,25" above is
    // accepted.
    const RefusalCase cases[] = {
        {"9999", "+", "10", "kontot finns inte i databasen, dubbelklicka för att välja!", EntryField::Account},
        {"", "+", "10", "kontot finns inte i databasen, dubbelklicka för att välja!", EntryField::Account},
        {"5010", "", "10", "tillåtna tecken endast (\"+\",\"-\",\"=\")", EntryField::Side},
        {"5010", "+", "12a", "ange en giltig summa med numerer (0.00)", EntryField::Amount},
        {"5010", "+", "", "ange en giltig summa med numerer (0.00)", EntryField::Amount},
        {"5010", "+", "0x10", "ange en giltig summa med numerer (0.00)", EntryField::Amount},
        {"5010", "+", "nan", "ange en giltig summa med numerer (0.00)", EntryField::Amount},
        {"5010", "+", "- 3,25", "ange en giltig summa med numerer (0.00)", EntryField::Amount},
        // Beyond about 1e28 the exports could not write the amount.
        {"5010", "+", "1e28", "beloppet är för stort, det kan inte lagras", EntryField::Amount},
        {"5010", "-", "-1.5e28", "beloppet är för stort, det kan inte lagras", EntryField::Amount},
        {"5010", "+", "1e40", "beloppet är för stort, det kan inte lagras", EntryField::Amount},
        {"5010", "-", "1e39", "beloppet är för stort, det kan inte lagras", EntryField::Amount},
    };
    for (const RefusalCase& c : cases) {
        // Each case takes a snapshot before its fresh entry and compares after the refusal, so
        // nothing may be posted.
        const Snapshot before = Take();
        bf::VoucherEntry e;
        beeper.beeps = 0;
        EXPECT_FALSE(Row(e, c.account, c.side, c.amount)) << c.amount;
        EXPECT_EQ(e.statusText(), Ansi(c.status)) << c.account << " " << c.side << " " << c.amount;
        EXPECT_EQ(e.focus(), c.focus) << c.amount;
        EXPECT_EQ(beeper.beeps, 1) << c.amount;
        EXPECT_EQ(e.rowCount(), 0);
        EXPECT_EQ(e.balanceText(), "0.00");
        ExpectSame(before, Take());
    }
}

// Only the first character is checked. "x+" is refused but "x" stays in the field.
TEST_F(Entry, AWrongSideCharacterIsRefusedAsItIsTyped) {
    bf::VoucherEntry e;
    e.setAccount("5010");
    EXPECT_FALSE(e.setSide("x+"));
    EXPECT_EQ(e.sideText(), "x");
    EXPECT_EQ(e.statusText(), Ansi("tillåtna tecken endast (\"+\",\"-\",\"=\")"));
    EXPECT_EQ(beeper.beeps, 1);
    EXPECT_TRUE(e.setSide("-+"));
    EXPECT_EQ(e.sideText(), "-");  // only the first character is kept
}

// Looking up 3010 fills in its default side "-". While playing, the "+" the user typed is kept.
TEST_F(Entry, TheDefaultSideIsFilledInExceptWhileATemplatePlays) {
    bf::VoucherEntry e;
    ASSERT_TRUE(e.setAccount("3010"));
    EXPECT_EQ(e.sideText(), "-");
    EXPECT_EQ(e.accountName(), Ansi("Lön"));
    EXPECT_EQ(e.accountBalanceText(), "0.00");
    EXPECT_EQ(e.focus(), EntryField::Side);
    e.setSide("+");
    e.setPlaying(true);
    ASSERT_TRUE(e.setAccount("3010"));
    EXPECT_EQ(e.sideText(), "+");
    e.setPlaying(false);
    ASSERT_TRUE(e.setAccount("5010"));  // no default side: the field keeps its text
    EXPECT_EQ(e.sideText(), "+");
}

TEST_F(Entry, OkIsRefusedWhileUnbalancedAndDoesNothingWithoutRows) {
    bf::VoucherEntry e;
    // The boolean results of ok below show a second ok after a successful store returns false.
    EXPECT_FALSE(e.ok());  // no rows: nothing, not even a message
    EXPECT_EQ(e.statusText(), "");
    EXPECT_EQ(beeper.beeps, 0);
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 0);

    // 100 debit against 99.99 credit leaves 0.01 open; the third row's 0.01 closes it.
    ASSERT_TRUE(Row(e, "1910", "+", "100"));
    ASSERT_TRUE(Row(e, "3010", "-", "99.99"));
    beeper.beeps = 0;
    EXPECT_FALSE(e.canFinish());
    EXPECT_FALSE(e.ok());
    EXPECT_EQ(e.statusText(), "verifikationen ej balanserad");
    EXPECT_EQ(beeper.beeps, 1);
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 0);
    EXPECT_EQ(bf::BfInfo.verAntal, 0);

    ASSERT_TRUE(Row(e, "3010", "-", "0.01"));
    EXPECT_TRUE(e.ok());
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 1);
    EXPECT_FALSE(e.ok());  // a stored voucher is not stored twice
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 1);
}

// Three posted rows (1020 +250, 1910 -100, 3010 -150) balance and move sum1020. Cancel must take
// all of them back byte for byte, mark the entry finished and refuse a later ok.
TEST_F(Entry, CancelAfterThreeRowsLeavesAccountsAndTotalsAsBefore) {
    const Snapshot before = Take();
    {
        bf::VoucherEntry e;
        ASSERT_TRUE(Row(e, "1020", "+", "250"));
        ASSERT_TRUE(Row(e, "1910", "-", "100"));
        ASSERT_TRUE(Row(e, "3010", "-", "150"));
        EXPECT_NE(bf::BfInfo.sum1020, 0.0);
        e.cancel();
        EXPECT_TRUE(e.finished());
        EXPECT_FALSE(e.ok());
    }
    ExpectSame(before, Take());
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 0);
    EXPECT_EQ(bf::BfInfo.verAntal, 0);
}

// Destroying an entry that was neither stored nor cancelled takes its rows back, like cancel.
TEST_F(Entry, AnEntryDroppedWithoutOkOrCancelTakesItsRowsBack) {
    const Snapshot before = Take();
    {
        bf::VoucherEntry e;
        ASSERT_TRUE(Row(e, "1910", "+", "30"));
        ASSERT_TRUE(Row(e, "5010", "-", "30"));
    }
    ExpectSame(before, Take());
}

// Cancel after ok leaves the stored voucher's postings: 1910 keeps its 30 debit.
TEST_F(Entry, AStoredVoucherIsNotTakenBack) {
    {
        bf::VoucherEntry e;
        ASSERT_TRUE(Row(e, "1910", "+", "30"));
        ASSERT_TRUE(Row(e, "5010", "-", "30"));
        ASSERT_TRUE(e.ok());
        e.cancel();
    }
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_EQ(Amount(bf::Konto.debet), 30.00);
}

// Fifty pairs of 1.25 fill the 100 rows. The refused 101st row posts nothing and leaves the
// balance at 0.00, so the voucher can still be stored. 1910's debit is 50 × 1.25 = 62.50.
TEST_F(Entry, TheHundredAndFirstRowIsRefusedAndTheVoucherStaysWhole) {
    bf::VoucherEntry e;
    for (int i = 0; i < bf::MaxVoucherRows / 2; ++i) {
        ASSERT_TRUE(Row(e, "1910", "+", "1.25")) << i;
        ASSERT_TRUE(Row(e, "5010", "-", "1.25")) << i;
    }
    ASSERT_EQ(e.rowCount(), 100);
    const Snapshot before = Take();
    beeper.beeps = 0;
    EXPECT_FALSE(Row(e, "1910", "+", "5"));
    EXPECT_EQ(e.statusText(), Ansi("verifikationen är full (100 rader)"));
    EXPECT_EQ(beeper.beeps, 1);
    EXPECT_EQ(e.rowCount(), 100);
    EXPECT_EQ(e.rows().size(), 100u);
    EXPECT_EQ(e.balanceText(), "0.00");
    ExpectSame(before, Take());

    ASSERT_TRUE(e.ok());
    ASSERT_TRUE(ReadVoucher(bf::VerState.rec));
    EXPECT_EQ(bf::Ver.konto[0], 100);
    // Odd rows are 1910 and even rows 5010, so row 99 is 1910 and row 100 is 5010.
    EXPECT_EQ(bf::Ver.konto[99], 1910);
    EXPECT_EQ(bf::Ver.konto[100], 5010);
    EXPECT_EQ(bf::Ver.sida[100], '-');
    EXPECT_EQ(Amount(bf::Ver.belopp[100]), 1.25);
    EXPECT_EQ(Amount(bf::Ver.belopp[0]), 0.0);
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_EQ(Amount(bf::Konto.debet), 62.50);
}

TEST_F(Entry, TheNextVoucherTakesTheNextNumber) {
    for (int expected = 1; expected <= 2; ++expected) {
        bf::VoucherEntry e;
        // Constructing the entry already puts its number into bf::Ver.verNr.
        EXPECT_EQ(bf::Ver.verNr, expected);
        ASSERT_TRUE(Row(e, "1910", "+", "10"));
        ASSERT_TRUE(Row(e, "5010", "-", "10"));
        ASSERT_TRUE(e.ok());
    }
    {
        // A cancelled voucher uses no number, so the next entry gets 0003 again.
        bf::VoucherEntry cancelled;
        EXPECT_EQ(cancelled.voucherNumberText(), "0003");
        cancelled.cancel();
    }
    bf::VoucherEntry next;
    EXPECT_EQ(next.voucherNumberText(), "0003");
}

// The voucher number is an Int16: voucher 32 767 is the last one; the next
// would be stored as -32 768.
TEST_F(Entry, AfterVoucher32767NoVoucherIsTakenAndNothingIsPosted) {
    // 32766 makes the next voucher 32767. Once it is stored, the next entry refuses its first row
    // with one beep, posting and storing nothing.
    bf::BfInfo.verAntal = 32766;
    {
        bf::VoucherEntry last;
        EXPECT_EQ(last.voucherNumberText(), "32767");
        ASSERT_TRUE(Row(last, "1910", "+", "10"));
        ASSERT_TRUE(Row(last, "5010", "-", "10"));
        ASSERT_TRUE(last.ok());
    }
    ASSERT_EQ(bf::BfInfo.verAntal, 32767);
    const std::int32_t stored = isam::UsedRecs(bf::VerFile);
    const Snapshot before = Take();
    bf::VoucherEntry next;
    beeper.beeps = 0;
    EXPECT_FALSE(Row(next, "1910", "+", "10"));
    EXPECT_EQ(next.statusText(), Ansi("max antal verifikationer (32767) uppnått, kan ej bokföra!"));
    EXPECT_EQ(beeper.beeps, 1);
    EXPECT_EQ(next.rowCount(), 0);
    EXPECT_FALSE(next.ok());
    ExpectSame(before, Take());
    EXPECT_EQ(bf::BfInfo.verAntal, 32767);
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), stored);
}

TEST(MonthMarker, TheMarkerBecomesTheNameOfTheCurrentMonth) {
    // Installs its own fake clock, since this test has no fixture.
    bftest::FakeClock clock;
    platform::ScopedService<platform::Clock> guard(platform::services().clock, &clock);
    struct MarkerCase {
        int month;
        const char* text;
        const char* result;
    };
    // The marker matches in any case, and text after it is dropped. The incomplete "#MONT" stays
    // as typed.
    const MarkerCase cases[] = {
        {3, "Lön #MONTH ersättning", "Lön Mars"},
        {3, "Lön #month", "Lön Mars"},
        {12, "#Month", "December"},
        {1, "Hyra utan markering", "Hyra utan markering"},
        {5, "Hyra #MONT", "Hyra #MONT"},
    };
    for (const MarkerCase& c : cases) {
        clock.set(2024, c.month, 1);
        EXPECT_EQ(bf::ApplyMonthMarker(Ansi(c.text)), Ansi(c.result)) << c.text;
    }
}

}  // namespace

namespace {

TEST_F(Entry, CancelPutsBackTheExactStoredAmountsAndMonthFigures) {
    // Gives 1910 and 1020 debits that re-adding and subtracting would not restore bit for bit. The
    // rows then mix a comma amount, a negative credit and an "=" row. The test passes only if
    // cancel puts back the exact stored values.
    GiveOddDebit("1910", 19160.819999992847);
    GiveOddDebit("1020", 0.1 + 0.2);
    const Snapshot before = Take();
    {
        bf::VoucherEntry e;
        ASSERT_TRUE(Row(e, "1910", "+", "1000,01"));
        ASSERT_TRUE(Row(e, "1020", "-", "333.33"));
        ASSERT_TRUE(Row(e, "1910", "-", "-0.07"));
        ASSERT_TRUE(Row(e, "3010", "=", nullptr));
        e.cancel();
    }
    ExpectSame(before, Take());
}

TEST_F(Entry, ANegativeAmountIsAcceptedAndPostedOnItsSide) {
    bf::VoucherEntry e;
    // -25,5 on the debit side lowers 5010's debit: 100 - 25.5 = 74.5. "=" on 1910 then credits
    // 74.50.
    ASSERT_TRUE(Row(e, "5010", "+", "100"));
    ASSERT_TRUE(Row(e, "5010", "+", "-25,5"));  // takes back part of the first row
    EXPECT_EQ(e.rows().back().vsumma, "-25.50");
    EXPECT_EQ(e.balanceText(), "74.50");
    ASSERT_TRUE(FindAccount("5010"));
    EXPECT_EQ(Amount(bf::Konto.debet), 74.5);
    EXPECT_EQ(Amount(bf::Konto.utSaldo), 74.5);
    ASSERT_TRUE(Row(e, "1910", "=", nullptr));
    EXPECT_EQ(e.rows().back().side, "-");
    EXPECT_EQ(e.rows().back().vsumma, "74.50");
    EXPECT_TRUE(e.ok());
}

// The command line and played templates: nothing reaches the account file
// before OK, and a voucher given up leaves the file and the totals as they were.
TEST_F(Entry, RowsHeldUntilOkReachTheFileOnlyWithTheVoucher) {
    GiveOddDebit("1910", 19160.819999992847);
    const Snapshot before = Take();
    {
        // AtOk holds rows in memory until ok. The shown balances include held rows: 20160.82 + 100
        // + 50 = 20310.82.
        bf::VoucherEntry e(bf::PostingMode::AtOk);
        ASSERT_TRUE(Row(e, "1910", "+", "100"));
        ASSERT_TRUE(Row(e, "1910", "+", "50"));
        // The second row's balance includes the first, held row.
        EXPECT_EQ(e.rows().back().ksaldo, "20310.82");
        EXPECT_EQ(e.accountBalanceText(), "20310.82");
        ASSERT_TRUE(Row(e, "3010", "-", "150"));
        const Snapshot held = Take();  // the account file is untouched; the totals are in memory
        for (std::size_t i = 0; i < before.accounts.size(); ++i)
            EXPECT_EQ(std::memcmp(&before.accounts[i], &held.accounts[i], sizeof(bf::KontoRec)), 0) << i;
        // The group totals already carry 3010's 150 credit as -150 while the account records are
        // still unchanged.
        EXPECT_EQ(held.movement[3], -150.0);
        // A refused row while rows are held; cancel must still undo the in-memory totals.
        EXPECT_FALSE(Row(e, "9999", "+", "1"));
        e.cancel();
    }
    ExpectSame(before, Take());
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 0);

    // ok writes the held rows to the file: the debit becomes 19160.819999992847 + 100 =
    // 19260.819999992847.
    bf::VoucherEntry e(bf::PostingMode::AtOk);
    ASSERT_TRUE(Row(e, "1910", "+", "100"));
    ASSERT_TRUE(Row(e, "3010", "=", nullptr));
    ASSERT_TRUE(e.ok());
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_EQ(Amount(bf::Konto.debet), 19260.819999992847);
    ASSERT_TRUE(FindAccount("3010"));
    EXPECT_EQ(Amount(bf::Konto.kredit), 100.0);
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 1);
}

}  // namespace
