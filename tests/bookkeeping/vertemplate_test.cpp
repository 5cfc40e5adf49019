// Voucher templates: the header with its month marker, rows that go straight
// to acceptance or wait for the user, "=" balancing, and the command-line
// play that stores a whole voucher or nothing at all.
#include "bookkeeping/vertemplate.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>

#include "bftestsupport.h"
#include "bookkeeping/bfdata.h"
#include "exchange/ixport.h"
#include "text/messages.h"

namespace {

using bf::Amount;
using bf::EntryField;
using bftest::Ansi;

// Fixture with three accounts added on top of the base fixture. After every test it checks that
// IxportIsOpen reports false, so any test that leaves the template file open fails.
class VerTemplate : public bftest::BaseFixture {
protected:
    void SetUp() override {
        BaseFixture::SetUp();
        // 1910 starts at 500. The stored-voucher test credits it 4500 and expects a closing
        // balance of 500 - 4500 = -4000. The refused cases expect 500 unchanged.
        AddAccount("1910", "Kassa", 500.0, '-');
        AddAccount("3010", Ansi("Försälj"), 0.0, '-');
        AddAccount("5010", "Hyra", 0.0, '+');
    }
    void TearDown() override {
        // Runs before the base fixture tears down. The refused and missing-file tests must also
        // leave the file closed.
        EXPECT_FALSE(reports::IxportIsOpen());
        BaseFixture::TearDown();
    }
    // Writes the bytes unchanged to mall.ver in the test directory and returns the path. Binary
    // mode keeps the \r\n line ends as written. The temporary stream closes at the end of the
    // statement, so the file is complete before a player opens it. Each call overwrites the same
    // file.
    std::string writeTemplate(const std::string& bytes) const {
        const std::string name = dir.str() + "/mall.ver";
        std::ofstream(name, std::ios::binary) << bytes;
        return name;
    }
    // Returns the closing balance from bf::Konto, which FindAccount fills. A failed lookup is
    // reported with the account number, but the function still returns whatever Konto holds.
    double closing(const std::string& bet) {
        EXPECT_TRUE(FindAccount(bet)) << bet;
        return Amount(bf::Konto.utSaldo);
    }
};

// One header case: the template's first line, the month the clock is set to, and the voucher text
// the entry should then show.
struct HeaderCase {
    const char* name;
    std::string header;
    int month;
    std::string voucherText;
};
// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class TemplateHeader : public VerTemplate, public ::testing::WithParamInterface<HeaderCase> {};

// The file holds only the header line. So start sets the voucher text and, finding no row, stops
// playing.
TEST_P(TemplateHeader, MonthMarkerBecomesTheMonthName) {
    clock.set(2024, GetParam().month, 10);
    const std::string file = writeTemplate(GetParam().header + "\r\n");
    bf::VoucherEntry entry;
    bf::TemplatePlayer player(entry);
    ASSERT_TRUE(player.start(file));
    EXPECT_EQ(entry.voucherText(), GetParam().voucherText);
    EXPECT_FALSE(player.playing());  // no rows: the file is closed again
}

// The header's first comma-separated field becomes the voucher text. The marker is replaced
// whatever its case, and any text after it is dropped, so "Lön #MONTH ersättning" becomes "Lön
// Mars". The three byte spellings of the same words give the same text. CutTo25 keeps the first 25
// characters, ending at "verifika".
INSTANTIATE_TEST_SUITE_P(
    Headers, TemplateHeader,
    ::testing::Values(HeaderCase{"MarchInTheMiddle", Ansi("Lön #MONTH ersättning"), 3, Ansi("Lön Mars")},
                      HeaderCase{"LowerCaseMarker", "Hyra #month", 12, "Hyra December"},
                      HeaderCase{"MarkerAlone", "#MONTH", 1, "Januari"},
                      HeaderCase{"NoMarker", "Hyra, lokal", 3, "Hyra"},  // field 1 only
                      HeaderCase{"OemLetters", "L\x94n #MONTH", 5, Ansi("Lön Maj")},
                      // A template saved as UTF-8 by an editor on this system.
                      HeaderCase{"Utf8Letters", "L\xC3\xB6n f\xC3\xB6r #MONTH", 12, Ansi("Lön för December")},
                      HeaderCase{"Windows1252Letters", "L\xF6n f\xF6r #MONTH", 12, Ansi("Lön för December")},
                      HeaderCase{"CutTo25", "Ett mycket l\xE5ngt verifikatnamn", 3, "Ett mycket l\xE5ngt verifika"}),
    [](const auto& info) { return std::string(info.param.name); });

// A template row, the field the player leaves focused after reading it, and the amount and side
// texts the entry shows.
struct RowCase {
    const char* name;
    const char* row;
    EntryField focus;
    const char* amount;
    const char* side;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class TemplateRow : public VerTemplate, public ::testing::WithParamInterface<RowCase> {};

// Header, comment line, then one row. start shows the comment as status and stops at the row. A
// RowOk focus means the row only waits for acceptance; any other focus means the player waits for
// the user. stop closes the file before TearDown checks it.
TEST_P(TemplateRow, RowGoesToAcceptanceOrWaitsForTheUser) {
    const std::string file = writeTemplate("Test\r\n; en kommentar\r\n" + std::string(GetParam().row) + "\r\n");
    bf::VoucherEntry entry;
    bf::TemplatePlayer player(entry);
    ASSERT_TRUE(player.start(file));
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(player.statusText(), "; en kommentar");
    EXPECT_EQ(entry.accountText(), "1910");
    EXPECT_EQ(player.focus(), GetParam().focus);
    EXPECT_EQ(player.waitingForUser(), GetParam().focus != EntryField::RowOk);
    EXPECT_EQ(entry.amountText(), GetParam().amount);
    EXPECT_EQ(entry.sideText(), GetParam().side);
    player.stop();
}

// A zero amount or a non-number leaves 0.00 and puts focus on the amount. "=" on the first row
// balances an empty voucher, so the given 999 is replaced by 0.00 and the side becomes "+".
INSTANTIATE_TEST_SUITE_P(
    Rows, TemplateRow,
    ::testing::Values(RowCase{"AmountZeroWaits", "1910,0,+", EntryField::Amount, "0.00", "+"},
                      RowCase{"AmountGiven", "1910,250,+", EntryField::RowOk, "250.00", "+"},
                      RowCase{"AmountNotANumberWaits", "1910,abc,+", EntryField::Amount, "0.00", "+"},
                      // While playing, the account's default side ("-") is not filled in.
                      RowCase{"NoSideKeepsTheFieldEmpty", "1910,12.5,", EntryField::RowOk, "12.50", ""},
                      RowCase{"EqualsBalancesAnEmptyVoucher", "1910,999,=", EntryField::RowOk, "0.00", "+"}),
    [](const auto& info) { return std::string(info.param.name); });

// The row's 910 finds account 0910, and the entry shows the stored number and name.
TEST_F(VerTemplate, ShortAccountNumberIsLookedUpWithLeadingZeros) {
    AddAccount("0910", "Kort");
    const std::string file = writeTemplate("Test\r\n910,1,+\r\n");
    bf::VoucherEntry entry;
    bf::TemplatePlayer player(entry);
    ASSERT_TRUE(player.start(file));
    EXPECT_EQ(entry.accountText(), "0910");
    EXPECT_EQ(entry.accountName(), "Kort");
    player.stop();
}

// The leading comment becomes the status before the header is read. Each rowAccepted plays on to
// the next row and takes the comment before it as status. "=" on 5010 after a 4500 credit gives
// "+" and 4500.00, even though the row has no amount. After the last acceptance the file ends,
// playing stops on both player and entry, and ok stores the voucher.
TEST_F(VerTemplate, TheDialogFlowPlaysEachRowAfterTheUserAccepts) {
    const std::string file = writeTemplate("; mall\r\nHyra\r\n1910,4500,-\r\n; sista raden\r\n5010,,=\r\n");
    bf::VoucherEntry entry;
    bf::TemplatePlayer player(entry);
    ASSERT_TRUE(player.start(file));
    EXPECT_EQ(player.statusText(), "; mall");
    ASSERT_TRUE(entry.acceptRow());
    player.rowAccepted();
    EXPECT_EQ(player.statusText(), "; sista raden");
    EXPECT_EQ(entry.accountText(), "5010");
    EXPECT_EQ(entry.sideText(), "+");
    EXPECT_EQ(entry.amountText(), "4500.00");
    ASSERT_TRUE(entry.acceptRow());
    player.rowAccepted();
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(entry.playing());
    EXPECT_TRUE(entry.ok());
}

// PlayVoucherTemplate plays a whole template without the dialog. The base fixture's clock gives
// March for the marker.
TEST_F(VerTemplate, PlayingStoresABalancedVoucher) {
    const std::string file = writeTemplate("Hyra #MONTH\r\n1910,4500,-\r\n5010,,=\r\n");
    ASSERT_TRUE(bf::PlayVoucherTemplate(file)) << text::LastMessage();
    EXPECT_EQ(text::LastMessage(), "Verifikation 0001 sparad med 2 rader");
    EXPECT_EQ(bf::BfInfo.verAntal, 1);

    std::int32_t rc = 0;
    bool exst = false, fileEnd = false;
    // NextRtn reads the first stored voucher into bf::Ver.
    bf::VerSelect(isam::NextRtn, "", rc, exst, fileEnd);
    ASSERT_TRUE(exst);
    EXPECT_EQ(bf::Ver.verText.str(), "Hyra Mars");
    ASSERT_EQ(bf::RowCount(bf::Ver), 2);
    EXPECT_EQ(static_cast<int>(bf::Ver.konto[2]), 5010);  // a copy: the packed field is unaligned
    EXPECT_EQ(bf::Ver.sida[2], '+');
    EXPECT_EQ(Amount(bf::Ver.belopp[2]), 4500.0);
    // Element 0 carries no row amount; rows start at index 1.
    EXPECT_EQ(Amount(bf::Ver.belopp[0]), 0.0);
    // 1910: 500 - 4500 = -4000. 5010 starts at 0 and is debited 4500.
    EXPECT_EQ(closing("1910"), -4000.0);
    EXPECT_EQ(closing("5010"), 4500.0);
}

// A template that must be refused, and the message it must leave.
struct RefusedCase {
    const char* name;
    std::string file;
    std::string message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class TemplateRefused : public VerTemplate, public ::testing::WithParamInterface<RefusedCase> {};

// The group movements and sumAlla are recorded first. A refused template must leave them, both
// balances, the voucher counter and the voucher file as they were, even when its first row was
// already posted.
TEST_P(TemplateRefused, NothingIsStoredAndPostedRowsAreTakenBack) {
    const double group1 = bf::BfInfo.grpRorelse[1];
    const double group5 = bf::BfInfo.grpRorelse[5];
    const double all = bf::BfInfo.sumAlla;
    EXPECT_FALSE(bf::PlayVoucherTemplate(writeTemplate(GetParam().file)));
    EXPECT_EQ(text::LastMessage(), GetParam().message);
    EXPECT_EQ(bf::BfInfo.verAntal, 0);
    EXPECT_EQ(closing("1910"), 500.0);
    EXPECT_EQ(closing("5010"), 0.0);
    EXPECT_EQ(bf::BfInfo.grpRorelse[1], group1);
    EXPECT_EQ(bf::BfInfo.grpRorelse[5], group5);
    EXPECT_EQ(bf::BfInfo.sumAlla, all);
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 0);
}

// UnknownAccount, AmountLeftForTheUser and AmountTooLarge fail on the second row, after the first
// has been accepted. Unbalanced fails only at the end, and WrongSide fails on the first row. Empty
// and HeaderOnly share the no-rows message.
INSTANTIATE_TEST_SUITE_P(
    Files, TemplateRefused,
    ::testing::Values(
        RefusedCase{"UnknownAccount", "Hyra\r\n1910,100,-\r\n9999,100,+\r\n",
                    Ansi("kontot finns inte i databasen, dubbelklicka för att välja!")},
        RefusedCase{"AmountLeftForTheUser", "Hyra\r\n1910,100,-\r\n5010,0,+\r\n",
                    Ansi("Mallen saknar belopp för konto 5010, inget sparat!")},
        RefusedCase{"Unbalanced", "Hyra\r\n1910,100,-\r\n5010,90,+\r\n", "verifikationen ej balanserad"},
        RefusedCase{"WrongSide", "Hyra\r\n1910,100,x\r\n", Ansi("tillåtna tecken endast (\"+\",\"-\",\"=\")")},
        RefusedCase{"AmountTooLarge", "Hyra\r\n1910,100,-\r\n5010,1e39,+\r\n", bf::AmountTooLargeText()},
        RefusedCase{"HeaderOnly", "; bara rubrik\r\nHyra\r\n", "Mallen har inga rader, inget sparat!"},
        RefusedCase{"Empty", "", "Mallen har inga rader, inget sparat!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The free function reports the missing path in its message. The player's start also returns false
// and never begins playing.
TEST_F(VerTemplate, AMissingFileIsReported) {
    EXPECT_FALSE(bf::PlayVoucherTemplate(dir.str() + "/saknas.ver"));
    EXPECT_EQ(text::LastMessage(), "Kan ej \xF6ppna IxportFile: \"" + dir.str() + "/saknas.ver\" Hittar ej filen");
    bf::VoucherEntry entry;
    bf::TemplatePlayer player(entry);
    EXPECT_FALSE(player.start(dir.str() + "/saknas.ver"));
    EXPECT_FALSE(player.playing());
}

// Both rows have amount 0, so start stops on the first row waiting for the user, with the file
// still open. Leaving the scope destroys the player, which must close the file and clear the
// entry's playing flag.
TEST_F(VerTemplate, DestroyingThePlayerClosesTheFile) {
    const std::string file = writeTemplate("Hyra\r\n1910,0,-\r\n5010,0,+\r\n");
    bf::VoucherEntry entry;
    {
        bf::TemplatePlayer player(entry);
        ASSERT_TRUE(player.start(file));
        EXPECT_TRUE(reports::IxportIsOpen());
    }
    EXPECT_FALSE(reports::IxportIsOpen());
    EXPECT_FALSE(entry.playing());
}

}  // namespace
