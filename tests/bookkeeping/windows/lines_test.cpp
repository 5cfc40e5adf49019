// The list lines and status texts of the registers and pick lists, the
// sorted list of a register window, and a sum group's definition from
// picked accounts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/groupdef.h"
#include "bookkeeping/windows/reglines.h"
#include "ui/reglist.h"
#include "ui/liststatus.h"
#include "text/codepage.h"

namespace {

bf::KontoRec Account(const std::string& bet, const std::string& name, double utSaldo) {
    bf::KontoRec k;
    // Zeroed so that fields not set here, such as the other amounts, are zero; utSaldo is kept in
    // the 48-bit real format, hence DoubleToReal48.
    std::memset(&k, 0, sizeof k);
    k.Bet = bet;
    k.KTxt = name;
    bf::DoubleToReal48(utSaldo, k.utSaldo);
    return k;
}

TEST(AccountLines, NumberQuotedNamePaddedBalanceInEleven) {
    // Each line is the number, a space, the name in quotes padded with dots to eight characters,
    // then a space and eleven columns for the balance: a sign column and ten for the amount with
    // two decimals, so -99.999 rounds to "-    100.00".
    const struct {
        const char* bet;
        const char* name;
        double utSaldo;
        const char* line;
    } cases[] = {
        {"1910", "Kassa", 1234.5, "1910 \"Kassa...\"     1234.50"},
        {"3010", "Forsalj", -99.999, "3010 \"Forsalj.\" -    100.00"},
        {"2440", "", 7, "2440 \"........\"        7.00"},
        // A short number shifts the name column.
        {"12", "Bank", 0, "12 \"Bank....\"        0.00"},
    };
    for (const auto& c : cases) {
        const bf::KontoRec k = Account(c.bet, c.name, c.utSaldo);
        SCOPED_TRACE(c.bet);
        EXPECT_EQ(registers::KontoRegLine(k), c.line);
        // With numbers of at most four characters the picker shows the same line.
        EXPECT_EQ(registers::KontoPickLine(k), c.line);
    }
}

TEST(GroupLines, NameCutOrPaddedToSixteenThenTwoAmounts) {
    bf::TBfInfoRec info;
    std::memset(&info, 0, sizeof info);
    // Group 0's name is held in the OEM code page, and the line comes back in the ANSI code page.
    info.grpDef[0] = std::string("\x99vriga");  // OEM, as a fresh record holds it
    info.grpDef[1] = "1000..1999,2000..2999,3000";
    info.grpInSaldo[1] = 150.25;
    info.grpRorelse[1] = -20;
    // Each line is the group definition cut or dot-padded to sixteen characters, then grpInSaldo
    // and grpRorelse, each as a space, a sign column and ten columns with two decimals; index 9
    // lies past the nine groups 0..8 and gives an empty line.
    EXPECT_EQ(registers::GruppPickLine(info, 0), text::Utf8ToAnsi("Övriga..........        0.00        0.00"));
    EXPECT_EQ(registers::GruppPickLine(info, 1), "1000..1999,2000.      150.25 -     20.00");
    EXPECT_EQ(registers::GruppPickLine(info, 9), "");
}

TEST(VoucherLines, NumberInFourDigitsThenQuotedText) {
    bf::TVerRec v;
    std::memset(&v, 0, sizeof v);
    const struct {
        std::int16_t nr;
        const char* text;
        const char* line;
    } cases[] = {{7, "Hyra", "0007 \"Hyra\" "}, {1234, "", "1234 \"\" "}, {12345, "X", "12345 \"X\" "}};
    // Numbers are zero-padded to four digits and widen beyond that, as 12345 shows; the text
    // follows in quotes, then a trailing space.
    for (const auto& c : cases) {
        v.verNr = c.nr;
        v.verText = c.text;
        EXPECT_EQ(registers::VerPickLine(v), c.line);
    }
}

TEST(StatusTexts, RegisterAndPickCounts) {
    // The register shows the total and the selected count, each right-aligned in four; the pick
    // list uses three and omits the selected count while it is zero.
    EXPECT_EQ(registers::RegisterStatusText(10, 3), "  10 [   3]");
    EXPECT_EQ(registers::RegisterStatusText(0, 0), "   0 [   0]");
    EXPECT_EQ(registers::PickStatusText(0, 9), " [  9]");
    EXPECT_EQ(registers::PickStatusText(2, 9), "  2 [  9]");
}

// ---- the register's list ----------------------------------------------------------------

std::vector<std::string> Texts(const registers::RegList& l) {
    std::vector<std::string> t;
    for (int i = 0; i < l.count(); ++i) t.push_back(l.line(i).text);
    return t;
}

// add returns the position where the line was inserted, and each line keeps the record number it
// was added with, whatever its position.
TEST(RegList, SortsWithoutCaseAndKeepsRecordNumbers) {
    registers::RegList l;
    l.add("b line", 2);
    l.add("C line", 3);
    l.add("a line", 1);
    // Equal without case: the byte order decides, "B" before "b".
    EXPECT_EQ(l.add("B line", 4), 1);
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"a line", "B line", "b line", "C line"}));
    EXPECT_EQ(l.line(0).obj.rec, 1);
    EXPECT_EQ(l.line(1).obj.rec, 4);
    EXPECT_EQ(l.line(3).obj.rec, 3);
}

// itemIndex follows its line when lines are inserted or removed before it, and becomes -1 once its
// own line is removed.
TEST(RegList, ItemIndexStaysOnItsLine) {
    registers::RegList l;
    l.add("2", 2);
    l.add("4", 4);
    l.setItemIndex(1);  // "4"
    l.add("1", 1);
    EXPECT_EQ(l.line(l.itemIndex()).text, "4");
    l.remove(0);
    EXPECT_EQ(l.line(l.itemIndex()).text, "4");
    l.remove(l.itemIndex());
    EXPECT_EQ(l.itemIndex(), -1);
}

// removeSelected drops rows 1 and 3, "2" and "4"; selectOnly clears every other selection before
// selecting its row.
TEST(RegList, SelectionRules) {
    registers::RegList l;
    for (int i = 1; i <= 5; ++i) l.add(std::to_string(i), i);
    EXPECT_EQ(l.firstSelected(), -1);
    l.setSelected(3, true);
    l.setSelected(1, true);
    EXPECT_EQ(l.selectedCount(), 2);
    EXPECT_EQ(l.firstSelected(), 1);
    l.removeSelected();
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"1", "3", "5"}));
    l.setSelected(0, true);
    l.selectOnly(2);
    EXPECT_FALSE(l.selected(0));
    EXPECT_TRUE(l.selected(2));
    EXPECT_EQ(l.selectedCount(), 1);
}

// ---- sum-group definitions -------------------------------------------------------------------

TEST(GroupDefinition, AtMostThirteenAccountsInSixtyFourCharacters) {
    // Thirteen four-digit numbers with twelve commas fill exactly 64 characters; a fourteenth
    // would need 69, so picks past thirteen are dropped and an empty pick gives an empty
    // definition.
    std::vector<std::string> bets;
    for (int i = 0; i < 20; ++i) bets.push_back(std::to_string(1000 + i));
    const struct {
        std::size_t picked;
        std::size_t kept;
    } cases[] = {{0, 0}, {1, 1}, {12, 12}, {13, 13}, {14, 13}, {20, 13}};
    for (const auto& c : cases) {
        const std::vector<std::string> picked(bets.begin(), bets.begin() + static_cast<long>(c.picked));
        const std::string def = bf::BuildGroupDefinition(picked);
        std::string expected;
        for (std::size_t i = 0; i < c.kept; ++i) expected += (i ? "," : "") + bets[i];
        EXPECT_EQ(def, expected) << c.picked << " picked";
        EXPECT_LE(def.size(), 64u);
    }
}

}  // namespace
