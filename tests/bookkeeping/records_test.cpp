// The record buffers: the code-page fix of the stored text fields and the
// contents the clear operations give.
#include <gtest/gtest.h>

#include <cstring>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/records.h"
#include "bftestsupport.h"

namespace {

using bftest::Ansi;

// "Köp" with ö in the OEM code page (0x94), and the same word in Windows-1252.
const std::string kOemKop = "K\x94p";
// The expected result of converting kOemKop: the same word with ö as the single Windows-1252 byte.
const std::string kAnsiKop = "K\xF6p";

// Only some text fields are converted: Bet, KTxt and Secret of the account, verText of the
// voucher, and namn and the grpDef entries of the info record. datum, tomDatum, backupDir and the
// single character dkCh keep their OEM bytes.
TEST(CodePageFix, NamedTextFieldsAreConvertedAndTheOthersLeftAlone) {
    bf::KontoRec konto;
    std::memset(&konto, 0, sizeof konto);
    konto.Bet = "\x8E" "1";
    konto.KTxt = kOemKop;
    konto.Secret = "Bank " + kOemKop;
    konto.dkCh = '\x94';
    bf::FixCodePage(konto);
    EXPECT_EQ(konto.Bet.str(), "\xC4" "1");
    EXPECT_EQ(konto.KTxt.str(), kAnsiKop);
    EXPECT_EQ(konto.Secret.str(), "Bank " + kAnsiKop);
    EXPECT_EQ(konto.dkCh, '\x94');

    bf::TVerRec ver;
    std::memset(&ver, 0, sizeof ver);
    ver.verText = kOemKop;
    ver.datum = kOemKop;
    bf::FixCodePage(ver);
    EXPECT_EQ(ver.verText.str(), kAnsiKop);
    EXPECT_EQ(ver.datum.str(), kOemKop);

    bf::TBfInfoRec info;
    std::memset(&info, 0, sizeof info);
    info.namn = kOemKop;
    info.tomDatum = kOemKop;
    info.grpDef[0] = "\x99vriga";
    info.grpDef[8] = kOemKop;
    info.backupDir = kOemKop;
    bf::FixCodePage(info);
    EXPECT_EQ(info.namn.str(), kAnsiKop);
    EXPECT_EQ(info.tomDatum.str(), kOemKop);
    EXPECT_EQ(info.grpDef[0].str(), Ansi("Övriga"));
    EXPECT_EQ(info.grpDef[8].str(), kAnsiKop);
    EXPECT_EQ(info.backupDir.str(), kOemKop);
}

// A text already in Windows-1252 comes out of FixCodePage with the same bytes.
TEST(CodePageFix, WindowsTextsStayAsTheyAre) {
    bf::KontoRec konto;
    std::memset(&konto, 0, sizeof konto);
    konto.KTxt = Ansi("Lön är");
    bf::FixCodePage(konto);
    EXPECT_EQ(konto.KTxt.str(), Ansi("Lön är"));
}

// RowCount reads the count stored in konto[0] and holds it within 0..100. Negative values give 0,
// and anything above 100, up to 32767, gives 100.
TEST(RowCount, ADamagedCountStaysInsideTheVoucher) {
    bf::TVerRec ver;
    std::memset(&ver, 0, sizeof ver);
    const struct {
        std::int16_t stored;
        int count;
    } cases[] = {{0, 0}, {3, 3}, {100, 100}, {101, 100}, {-4, 0}, {32767, 100}};
    for (const auto& c : cases) {
        ver.konto[0] = c.stored;
        EXPECT_EQ(bf::RowCount(ver), c.count) << c.stored;
    }
}

// The clear functions date what they fill in, so the fixture swaps in the fake clock.
class ClearBuffers : public ::testing::Test {
protected:
    bftest::FakeClock clock;
    platform::ScopedService<platform::Clock> clockGuard{platform::services().clock, &clock};
};

TEST_F(ClearBuffers, InfoClearGivesTheDefaultGroups) {
    // Filling with 0xAB first makes any field InfoClear leaves alone show up as garbage.
    std::memset(&bf::BfInfo, 0xAB, sizeof bf::BfInfo);
    bf::InfoClear();
    EXPECT_EQ(bf::BfInfo.DataStatus, 0);
    EXPECT_TRUE(bf::BfInfo.namn.empty());
    EXPECT_TRUE(bf::BfInfo.bfNr.empty());
    EXPECT_EQ(bf::BfInfo.verAntal, 0);
    EXPECT_EQ(bf::BfInfo.sumAlla, 0.0);
    EXPECT_EQ(bf::BfInfo.grpRorelse[4], 0.0);
    EXPECT_EQ(bf::BfInfo.backupDir.str(), "");
    // InfoClear stores group 0's name in OEM form; the conversion test above shows FixCodePage
    // turning these bytes into Ansi("Övriga").
    EXPECT_EQ(bf::BfInfo.grpDef[0].str(), "\x99vriga");  // stored as the OEM text
    EXPECT_EQ(bf::BfInfo.grpDef[1].str(), "1000..1999");
    EXPECT_EQ(bf::BfInfo.grpDef[8].str(), "8000..8999");
}

// VerClear numbers the new voucher verAntal + 1 (41 gives 42) and dates it from the clock. It
// zeroes the row count in konto[0], fills every side up to row 100 with the current account's dkCh
// ('-' here) and resets VerState.rec.
TEST_F(ClearBuffers, VerClearNumbersTheNextVoucherAndDatesItToday) {
    clock.set(2024, 5, 13);
    bf::InfoClear();
    bf::BfInfo.verAntal = 41;
    bf::KontoClear();
    bf::Konto.dkCh = '-';
    bf::VerState.rec = 7;
    bf::VerClear();
    EXPECT_EQ(bf::Ver.verNr, 42);
    EXPECT_EQ(bf::Ver.datum.str(), "2024-05-13");
    EXPECT_EQ(bf::Ver.konto[0], 0);
    EXPECT_EQ(bf::Ver.sida[1], '-');
    EXPECT_EQ(bf::Ver.sida[100], '-');
    EXPECT_EQ(bf::VerState.rec, 0);
}

// KontoClear gives the blank side ' ' and resets KontoState.rec. SumsClear stamps the month from
// the clock as year-month and zeroes debet, kredit and saldo of every group.
TEST_F(ClearBuffers, KontoAndSumsClear) {
    clock.set(2025, 1, 31);
    std::memset(&bf::Konto, 0x55, sizeof bf::Konto);
    bf::KontoState.rec = 9;
    bf::KontoClear();
    EXPECT_EQ(bf::Konto.dkCh, ' ');
    EXPECT_TRUE(bf::Konto.Bet.empty());
    EXPECT_EQ(bf::Amount(bf::Konto.utSaldo), 0.0);
    EXPECT_EQ(bf::KontoState.rec, 0);

    std::memset(&bf::Sums, 0x55, sizeof bf::Sums);
    bf::SumsClear();
    EXPECT_EQ(bf::Sums.manad.str(), "2025-01");
    for (int g = 0; g < bf::GroupCount; ++g) {
        EXPECT_EQ(bf::Amount(bf::Sums.debet[g]), 0.0);
        EXPECT_EQ(bf::Amount(bf::Sums.kredit[g]), 0.0);
        EXPECT_EQ(bf::Amount(bf::Sums.saldo[g]), 0.0);
    }
}

// IntValue accepts leading blanks and a minus sign but refuses trailing blanks, letters, a lone
// sign, an empty text and a value beyond 32 bits. A refused text returns 0 and sets ok to false.
TEST(IntValue, WholeTextsOnly) {
    const struct {
        const char* s;
        std::int32_t v;
        bool ok;
    } cases[] = {{"1910", 1910, true}, {"0999", 999, true}, {" 42", 42, true}, {"-7", -7, true},
                 {"12A4", 0, false},   {"", 0, false},       {"42 ", 0, false}, {"+", 0, false},
                 {"99999999999", 0, false}};
    for (const auto& c : cases) {
        // ok starts as the opposite of the expected flag, so the check proves IntValue wrote it.
        bool ok = !c.ok;
        EXPECT_EQ(bf::IntValue(c.s, &ok), c.v) << c.s;
        EXPECT_EQ(ok, c.ok) << c.s;
    }
}

}  // namespace
