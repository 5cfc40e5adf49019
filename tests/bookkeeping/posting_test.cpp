// The posting rules on the buffers alone: sum groups of account numbers,
// totals of AddToSums, and the row posting of ApplyRow.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bookkeeping/bfdata.h"
#include "bftestsupport.h"
#include "text/messages.h"

namespace {

using bf::Amount;

// GroupCase pairs an account number text with the sum group SumGroupOf must return for it; 0 is
// the answer when no definition matches.
struct GroupCase {
    const char* bet;
    int group;
};

// Groups 1 to GroupCount-1 each get a thousands range, for example "3000..3999" for group 3, so
// "3010" gives 3. "0999" lies below every range and "9000" above the last one, so both give 0.
// Texts that are not a whole number ("12A4", "", "XXXX") also give 0.
TEST(SumGroupOf, DefaultGroupsAreTheThousands) {
    bf::TBfInfoRec info;
    // Zeroing leaves grpDef[0] and any group not set below as empty definitions, which match
    // nothing.
    std::memset(&info, 0, sizeof info);
    for (int g = 1; g < bf::GroupCount; ++g)
        info.grpDef[g] = std::to_string(g * 1000) + ".." + std::to_string(g * 1000 + 999);
    const GroupCase cases[] = {
        {"1500", 1}, {"1000", 1}, {"1999", 1}, {"0999", 0}, {"2000", 2}, {"8999", 8},
        {"9000", 0}, {"12A4", 0}, {"", 0},     {"XXXX", 0}, {"3010", 3}, {"0000", 0},
    };
    // Streaming c.bet names the failing case in the report.
    for (const GroupCase& c : cases) EXPECT_EQ(bf::SumGroupOf(c.bet, info), c.group) << c.bet;
}

// Each case puts one definition in group 5 alone, so a match returns 5 and anything else 0. The
// cases pin the parsing of a definition into comma-separated items, each a number or a range.
TEST(SumGroupOf, DefinitionsOfListsAndRanges) {
    struct DefCase {
        const char* def;
        const char* bet;
        bool inGroup;
    };
    const DefCase cases[] = {
        {"1000..1999,2500", "2500", true},
        {"1000..1999,2500", "2400", false},
        {"1000..1999,2500", "1000", true},
        {"1000..1999,2500", "1999", true},
        {"1910,1920,1930", "1920", true},
        {"1910,1920,1930", "1915", false},
        {"1000.1999", "1500", true},         // a single dot is a range as well
        {"1000...1999", "1500", true},       // so are more dots
        {" 1000 .. 1999 ", "1500", true},    // blanks are skipped
        {"1000..", "1000", true},            // a range without an end is its start
        {"1000..", "1001", false},
        {"12345", "1234", true},             // an item keeps at most four digits
        {"", "1000", false},
        {",,", "0", false},
    };
    // A fresh zeroed record per case keeps one case's definition from being seen by the next.
    for (const DefCase& c : cases) {
        bf::TBfInfoRec info;
        std::memset(&info, 0, sizeof info);
        info.grpDef[5] = c.def;
        // The message shows the definition in quotes so empty and blank definitions can be told
        // apart.
        EXPECT_EQ(bf::SumGroupOf(c.bet, info), c.inGroup ? 5 : 0) << '"' << c.def << "\" " << c.bet;
    }
}

// 1500 matches groups 2, 3 and 6; the lowest, 2, is returned. 1400 matches only the range of group
// 3.
TEST(SumGroupOf, TheFirstMatchingGroupWins) {
    bf::TBfInfoRec info;
    std::memset(&info, 0, sizeof info);
    info.grpDef[2] = "1500";
    info.grpDef[3] = "1000..1999";
    info.grpDef[6] = "1500";
    EXPECT_EQ(bf::SumGroupOf("1500", info), 2);
    EXPECT_EQ(bf::SumGroupOf("1400", info), 3);
}

// The split definitions are kept between calls; an edit of a definition in
// the same record, also one that keeps its length, must be seen at once.
TEST(SumGroupOf, AnEditedDefinitionIsSeenAtTheNextCall) {
    bf::TBfInfoRec info;
    std::memset(&info, 0, sizeof info);
    info.grpDef[4] = "1000..1999";
    EXPECT_EQ(bf::SumGroupOf("1500", info), 4);
    // The new text has the same length as the old one, so a change check on length alone would not
    // notice it; the next call must still switch 1500 to 0 and 2500 to 4.
    info.grpDef[4] = "2000..2999";  // same length
    EXPECT_EQ(bf::SumGroupOf("1500", info), 0);
    EXPECT_EQ(bf::SumGroupOf("2500", info), 4);
    info.grpDef[4] = "";
    info.grpDef[7] = "2500";
    EXPECT_EQ(bf::SumGroupOf("2500", info), 7);
    // A second record, then the first one again: each answer must follow the record passed in, not
    // the one used on the call before.
    bf::TBfInfoRec other;
    std::memset(&other, 0, sizeof other);
    other.grpDef[1] = "2500";
    EXPECT_EQ(bf::SumGroupOf("2500", other), 1);
    EXPECT_EQ(bf::SumGroupOf("2500", info), 7);
}

// Buffers prepared as after the start of the bookkeeping, without the store.
class PostingBuffers : public ::testing::Test {
protected:
    // Clears the info, account and voucher buffers and zeroes the month accumulator, so every test
    // starts from empty totals. Loops that call SetUp again get the same fresh start per case.
    void SetUp() override {
        bf::InfoClear();
        bf::KontoClear();
        bf::VerClear();
        std::memset(&bf::MonthAcc, 0, sizeof bf::MonthAcc);
    }
    // Sets opening and closing balance to the same figure, as for an account with no postings yet.
    // KontoClear runs first so fields from an earlier case do not survive.
    void SetAccount(const char* bet, double inSaldo) {
        bf::KontoClear();
        bf::Konto.Bet = bet;
        ASSERT_TRUE(bf::SetAmount(bf::Konto.inSaldo, inSaldo));
        ASSERT_TRUE(bf::SetAmount(bf::Konto.utSaldo, inSaldo));
    }
    // Row numbers start at 1. The tests read belopp[0] back as the voucher's running balance.
    void SetRow(int row, double amount, char side) {
        ASSERT_TRUE(bf::SetAmount(bf::Ver.belopp[row], amount));
        bf::Ver.sida[row] = side;
    }
    // The clear functions read today's date, so the fixture swaps the platform clock for the fake
    // one while it lives.
    bftest::FakeClock clock;
    platform::ScopedService<platform::Clock> clockGuard{platform::services().clock, &clock};
};

// Worked case: opening 50.00 and a credit row of 100.00 give kredit 100, debet 0 and closing 50 -
// 100 = -50. The voucher balance, group 1's movement and sumAlla each get -100, because 1910 lies
// in InfoClear's default group 1. The month accumulator keeps the sign and stores the credit as
// -100 in kredit[1].
TEST_F(PostingBuffers, ACreditRowAgainstASmallerOpeningBalance) {
    SetAccount("1910", 50.00);
    SetRow(1, 100.00, '-');
    ASSERT_TRUE(bf::ApplyRow('-', 1, 1));
    EXPECT_EQ(Amount(bf::Konto.kredit), 100.00);
    EXPECT_EQ(Amount(bf::Konto.debet), 0.0);
    EXPECT_EQ(Amount(bf::Konto.utSaldo), -50.00);
    EXPECT_EQ(Amount(bf::Ver.belopp[0]), -100.00);
    EXPECT_EQ(bf::BfInfo.grpRorelse[1], -100.00);
    EXPECT_EQ(bf::BfInfo.sumAlla, -100.00);
    EXPECT_EQ(Amount(bf::MonthAcc.kredit[1]), -100.00);
    EXPECT_EQ(Amount(bf::MonthAcc.debet[1]), 0.0);
}

// '+', ' ', 'D' and 'd' post as debit; '-', 'K' and 'k' post as credit with a negative balance
// effect. For the '?' case the account's debet, kredit and closing balance stay at 0, 0 and 10,
// while the voucher balance and group 3 movement still get +40.
TEST_F(PostingBuffers, SidesChooseDebitOrCreditAndTheSign) {
    struct SideCase {
        char side;
        double debet, kredit, balance;
    };
    const SideCase cases[] = {
        {'+', 40, 0, 40}, {' ', 40, 0, 40}, {'D', 40, 0, 40}, {'d', 40, 0, 40},
        {'-', 0, 40, -40}, {'K', 0, 40, -40}, {'k', 0, 40, -40},
        {'?', 0, 0, 40},  // any other side moves the voucher but not the account
    };
    for (const SideCase& c : cases) {
        // The fixture runs SetUp only once per test, so each case resets the buffers itself.
        SetUp();
        SetAccount("3010", 10.00);
        SetRow(1, 40.00, c.side);
        ASSERT_TRUE(bf::ApplyRow(c.side, 1, 1)) << c.side;
        EXPECT_EQ(Amount(bf::Konto.debet), c.debet) << c.side;
        EXPECT_EQ(Amount(bf::Konto.kredit), c.kredit) << c.side;
        EXPECT_EQ(Amount(bf::Konto.utSaldo), 10.00 + c.debet - c.kredit) << c.side;
        EXPECT_EQ(Amount(bf::Ver.belopp[0]), c.balance) << c.side;
        EXPECT_EQ(bf::BfInfo.grpRorelse[3], c.balance) << c.side;
    }
}

TEST_F(PostingBuffers, ANegatedRowTakesAPostingBack) {
    for (char side : {'+', '-'}) {
        SetUp();
        SetAccount("1020", 75.00);
        SetRow(1, 12.50, side);
        ASSERT_TRUE(bf::ApplyRow(side, 1, 1));
        // The same row is posted again with the same side but the negated amount. Every total must
        // then be back where it started: closing 75, voucher balance 0, and group, sum1020 and
        // sumAlla all 0. debet + kredit sums to 0 for either side.
        ASSERT_TRUE(bf::SetAmount(bf::Ver.belopp[1], -12.50));
        ASSERT_TRUE(bf::ApplyRow(side, 1, 1));
        EXPECT_EQ(Amount(bf::Konto.utSaldo), 75.00) << side;
        EXPECT_EQ(Amount(bf::Konto.debet) + Amount(bf::Konto.kredit), 0.0) << side;
        EXPECT_EQ(Amount(bf::Ver.belopp[0]), 0.0) << side;
        EXPECT_EQ(bf::BfInfo.grpRorelse[1], 0.0) << side;
        EXPECT_EQ(bf::BfInfo.sum1020, 0.0) << side;
        EXPECT_EQ(bf::BfInfo.sumAlla, 0.0) << side;
    }
}

// AddToSums(v, code) changes v and the totals according to the account in Konto and the code. Code
// 20 keeps v as the group's opening for 1910 and 1020, but zeroes it for 2910 and 3010. Code 21
// keeps the opening even for 2910. Code 11 counts v as movement, and the month accumulator takes
// it in debet when positive and in kredit when negative. 1020 also feeds sum1020. 9000 has no
// group and lands in group 0.
TEST_F(PostingBuffers, AddToSumsByAccountAndCode) {
    struct SumsCase {
        const char* bet;
        double v;
        int code;
        double vAfter;      // the variable itself after the call
        double sum1020;
        double sumAlla;
        int group;
        double opening;     // opening of the group
        double movement;    // movement of the group
        double accDebet, accKredit;
    };
    const SumsCase cases[] = {
        {"1910", 300, 20, 300, 0, 300, 1, 300, 0, 0, 0},       // an opening balance kept at a reset
        {"2910", 300, 20, 0, 0, 0, 2, 0, 0, 0, 0},             // from "29" upwards a reset starts at 0
        {"3010", -300, 20, 0, 0, 0, 3, 0, 0, 0, 0},
        {"2910", 300, 21, 300, 0, 300, 2, 300, 0, 0, 0},       // a rebuild keeps the opening
        {"2910", 300, 11, 300, 0, 300, 2, 0, 300, 300, 0},     // a voucher row always counts
        {"1020", 250, 11, 250, 250, 250, 1, 0, 250, 250, 0},
        {"1020", -250, 11, -250, -250, -250, 1, 0, -250, 0, -250},
        {"1020", 80, 20, 80, 80, 80, 1, 80, 0, 0, 0},
        {"9000", -5, 11, -5, 0, -5, 0, 0, -5, 0, -5},          // no group: "Övriga"
    };
    for (const SumsCase& c : cases) {
        SetUp();
        // A zero balance keeps the account's own figures out of the sums; only its number, which
        // picks the group, matters.
        SetAccount(c.bet, 0);
        // A copy is needed because AddToSums takes v by reference and may change it; code 20 on
        // 2910 turns 300 into 0.
        double v = c.v;
        ASSERT_TRUE(bf::AddToSums(v, c.code));
        const std::string label = std::string(c.bet) + " code " + std::to_string(c.code);
        EXPECT_EQ(v, c.vAfter) << label;
        EXPECT_EQ(bf::BfInfo.sum1020, c.sum1020) << label;
        EXPECT_EQ(bf::BfInfo.sumAlla, c.sumAlla) << label;
        EXPECT_EQ(bf::BfInfo.grpInSaldo[c.group], c.opening) << label;
        EXPECT_EQ(bf::BfInfo.grpRorelse[c.group], c.movement) << label;
        EXPECT_EQ(Amount(bf::MonthAcc.debet[c.group]), c.accDebet) << label;
        EXPECT_EQ(Amount(bf::MonthAcc.kredit[c.group]), c.accKredit) << label;
    }
}

// The account already holds 6e27 in debet and closing balance, and a further 6e27 row must be
// refused as too large. Refusal means ApplyRow returns false and Konto and BfInfo equal their
// copies byte for byte. The voucher balance and month accumulator also stay 0, and the last
// message is AmountTooLargeText.
TEST_F(PostingBuffers, ARowWhoseTotalsWouldOverflowChangesNothing) {
    SetAccount("1910", 0);
    ASSERT_TRUE(bf::SetAmount(bf::Konto.debet, 6e27));
    ASSERT_TRUE(bf::SetAmount(bf::Konto.utSaldo, 6e27));
    SetRow(1, 6e27, '+');
    const bf::KontoRec kontoBefore = bf::Konto;
    const bf::TBfInfoRec infoBefore = bf::BfInfo;
    // Clearing the message first means the final check sees only what ApplyRow reported.
    text::SetLastMessage("");
    EXPECT_FALSE(bf::ApplyRow('+', 1, 1));
    EXPECT_EQ(std::memcmp(&bf::Konto, &kontoBefore, sizeof kontoBefore), 0);
    EXPECT_EQ(std::memcmp(&bf::BfInfo, &infoBefore, sizeof infoBefore), 0);
    EXPECT_EQ(Amount(bf::Ver.belopp[0]), 0.0);
    EXPECT_EQ(Amount(bf::MonthAcc.debet[1]), 0.0);
    EXPECT_EQ(text::LastMessage(), bf::AmountTooLargeText());
}

// Here only the month accumulator is near the limit. ApplyRow must still leave the account,
// voucher balance and group movement untouched, so no total may be written before the refusal.
TEST_F(PostingBuffers, AMonthAccumulatorThatWouldOverflowRefusesTheRow) {
    SetAccount("1910", 0);
    ASSERT_TRUE(bf::SetAmount(bf::MonthAcc.debet[1], 6e27));
    // The stored value is read back rather than compared with the literal, since SetAmount stores
    // it in the record's own amount format.
    const double accBefore = Amount(bf::MonthAcc.debet[1]);
    SetRow(1, 6e27, '+');
    const bf::KontoRec kontoBefore = bf::Konto;
    EXPECT_FALSE(bf::ApplyRow('+', 1, 1));
    EXPECT_EQ(std::memcmp(&bf::Konto, &kontoBefore, sizeof kontoBefore), 0);
    EXPECT_EQ(Amount(bf::Ver.belopp[0]), 0.0);
    EXPECT_EQ(bf::BfInfo.grpRorelse[1], 0.0);
    EXPECT_EQ(Amount(bf::MonthAcc.debet[1]), accBefore);
}

// Row 0, a negative row and one past MaxVoucherRows are all refused, and nothing reaches the
// account.
TEST_F(PostingBuffers, RowsOutsideTheVoucherAreRefused) {
    SetAccount("1910", 0);
    for (int row : {0, -1, bf::MaxVoucherRows + 1}) EXPECT_FALSE(bf::ApplyRow('+', 1, row)) << row;
    EXPECT_EQ(Amount(bf::Konto.debet), 0.0);
}

}  // namespace
