// Export of the chart of accounts and of the vouchers, and the import of a
// chart of accounts into an open base: exact bytes, balances and totals of
// both import modes, bad files that must change nothing, and round trips.
#include "bookkeeping/planio.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "bftestsupport.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/voucherentry.h"
#include "exchange/ixport.h"
#include "progress/counters.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace {

using bf::Amount;
using bf::ImportBalance;
using bftest::Ansi;
using namespace std::string_literals;

constexpr const char* kHeader =
    "; BFTULOW64.2024 240416\r\n"
    "; bokf\xF6ringstulo, kontoplan och verifikationer 240416\r\n";

// Fixture built on BaseFixture, so each test starts with the base file and the open base "Testbas"
// (base record 1) in a fresh temporary folder. The helpers read and write files in that folder and
// look at accounts through the shared account buffer bf::Konto.
class PlanIo : public bftest::BaseFixture {
protected:
    std::string path(const std::string& name) const { return dir.str() + "/" + name; }

    void writeFile(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps the CR, LF and NUL bytes of the test data as given. The temporary
        // stream is flushed and closed at the end of the statement, before any import reads the
        // file.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        // Reads the whole file as raw bytes. A file that cannot be opened gives an empty string,
        // since both iterators then compare equal at once.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The five amounts of an account converted to double with Amount, so tests can compare them as
    // plain numbers.
    struct Balances {
        double inSaldo, utSaldo, budget, debet, kredit;
    };
    Balances balancesOf(const std::string& bet) {
        // FindAccount loads the record into bf::Konto. If the account is missing, the expectation
        // fails with the account number, but the conversion still reads whatever the buffer holds.
        EXPECT_TRUE(FindAccount(bet)) << bet;
        // The found record stays in bf::Konto, and later checks of KTxt, dkCh or Secret in the
        // tests rely on that.
        const bf::KontoRec& k = bf::Konto;
        return {Amount(k.inSaldo), Amount(k.utSaldo), Amount(k.budget), Amount(k.debet), Amount(k.kredit)};
    }

    // Gives an account posted movements without a voucher.
    void setMovements(const std::string& bet, double debet, double kredit) {
        // The find must come first: it fills bf::Konto and KontoState.rec, which KontoPut below
        // writes back to.
        ASSERT_TRUE(FindAccount(bet));
        ASSERT_TRUE(bf::SetAmount(bf::Konto.debet, debet));
        ASSERT_TRUE(bf::SetAmount(bf::Konto.kredit, kredit));
        // Keeps the closing balance consistent as inSaldo + debet - kredit, e.g. 1000 + 250 - 80 =
        // 1170 for 1910 in the first export test.
        ASSERT_TRUE(bf::SetAmount(bf::Konto.utSaldo, Amount(bf::Konto.inSaldo) + debet - kredit));
        ASSERT_TRUE(bf::KontoPut(bf::KontoState.rec));
    }

    // Number of used records in the account file; tests use it to see whether an import added
    // accounts.
    std::int32_t accountsInUse() const { return isam::UsedRecs(bf::KontoFile); }

    // The totals an import changes.
    struct Totals {
        // The sum of all opening balances, the sum for 1020 and the per-group opening sums, all
        // read from the in-memory base info record bf::BfInfo.
        double sumAlla, sum1020, group[bf::GroupCount];
        // Compares each value with ==, so a refused or repeated import must leave the totals
        // exactly equal, not merely close.
        bool operator==(const Totals& o) const {
            for (int g = 0; g < bf::GroupCount; ++g)
                if (group[g] != o.group[g]) return false;
            return sumAlla == o.sumAlla && sum1020 == o.sum1020;
        }
    };
    static Totals totals() {
        Totals t{bf::BfInfo.sumAlla, bf::BfInfo.sum1020, {}};
        for (int g = 0; g < bf::GroupCount; ++g) t.group[g] = bf::BfInfo.grpInSaldo[g];
        return t;
    }

    // Posts a two-row voucher through VoucherEntry. The first row goes to the credit account with
    // side "-" and the given amount text. The second goes to the debit account with side "=" and
    // no amount of its own; the voucher export test shows that row written as "+" with the same
    // amount.
    void postVoucher(const std::string& text, const std::string& credit, const std::string& debit,
                     const std::string& amount) {
        bf::VoucherEntry e;
        e.setVoucherText(text);
        ASSERT_TRUE(e.setAccount(credit));
        e.setSide("-");
        e.setAmount(amount);
        ASSERT_TRUE(e.acceptRow());
        ASSERT_TRUE(e.setAccount(debit));
        e.setSide("=");
        ASSERT_TRUE(e.acceptRow());
        // ok() must hold once both rows are accepted, meaning the voucher as a whole was taken.
        ASSERT_TRUE(e.ok());
    }
};

// Accounts are added out of order, so the export order 1910, 2010, 3010 shows that lines follow
// account number. Each line holds number, name, side character, Secret, opening balance, budget
// and closing balance. A blank side becomes a space, an empty Secret an empty field, and the long
// name comes out shortened as the expected bytes show.
TEST_F(PlanIo, ExportedPlanHasExactBytesInAccountOrder) {
    AddAccount("3010", Ansi("Försäljning"), 0.0, '-');
    AddAccount("1910", "Kassa", 1000.0, '+');
    AddAccount("2010", "Eget kap", -1000.0);
    ASSERT_TRUE(FindAccount("3010"));
    // Secret and budget are set on 3010 only, to show that they land in the fourth and sixth
    // fields.
    bf::Konto.Secret = "5050-1234";
    ASSERT_TRUE(bf::SetAmount(bf::Konto.budget, 12000.5));
    ASSERT_TRUE(bf::KontoPut(bf::KontoState.rec));
    // Movements make the closing column of 1910 (1170.00) differ from its opening column
    // (1000.00).
    setMovements("1910", 250.0, 80.0);

    ASSERT_TRUE(bf::ExportPlan(path("plan.bfr")));
    EXPECT_EQ(readFile("plan.bfr"), std::string(kHeader) +
                                        "; Export kontoplan: BFTULOW64.2024 240416\r\n"
                                        "; Testbas 2024-03-15 12:00:00\r\n"
                                        "1910,Kassa,+,,1000.00,0.00,1170.00\r\n"
                                        "2010,Eget kap, ,,-1000.00,0.00,-1000.00\r\n"
                                        "3010,F\xF6rs\xE4ljn,-,5050-1234,0.00,12000.50,0.00\r\n");
    // The count covers every written line: two fixed header lines, the export title and base
    // lines, and three accounts, giving 7. rfind(..., 0) == 0 checks only the prefix, because the
    // message goes on after the count.
    EXPECT_EQ(text::LastMessage().rfind("Import/export av    7 rader ", 0), 0u) << text::LastMessage();
}

// Each voucher becomes a "*ver" line with number, date, text and row count, followed by one "*nr"
// line per row with row number, account, side and amount. The comma amount "12,50" is accepted by
// the entry and written as 12.50.
TEST_F(PlanIo, ExportedVouchersHaveExactBytes) {
    AddAccount("1910", "Kassa");
    AddAccount("5010", "Hyra");
    const std::string header = std::string(kHeader) +
                               "; Export vald bokf\xF6rings verif.: BFTULOW64.2024 240416\r\n"
                               "; Testbas 2024-03-15 12:00:00\r\n";

    ASSERT_TRUE(bf::ExportVouchers(path("none.bfr")));
    // Even with no vouchers the export succeeds and writes exactly the header lines.
    EXPECT_EQ(readFile("none.bfr"), header);  // no vouchers: the header alone

    postVoucher("Hyra mars", "1910", "5010", "4500");
    postVoucher("Kaffe", "1910", "5010", "12,50");
    ASSERT_TRUE(bf::ExportVouchers(path("ver.bfr")));
    EXPECT_EQ(readFile("ver.bfr"), header +
                                       "*ver,1,2024-03-15,Hyra mars,2\r\n"
                                       "*nr,  1,1910,-,4500.00\r\n"
                                       "*nr,  2,5010,+,4500.00\r\n"
                                       "*ver,2,2024-03-15,Kaffe,2\r\n"
                                       "*nr,  1,1910,-,12.50\r\n"
                                       "*nr,  2,5010,+,12.50\r\n");
}

// Exporting into a folder that does not exist fails and leaves a message naming the path and the
// reason. The folder is not created.
TEST_F(PlanIo, ExportWithoutAFileChangesNothingAndSaysWhy) {
    AddAccount("1910", "Kassa");
    EXPECT_FALSE(bf::ExportPlan(path("missing/plan.bfr")));
    EXPECT_EQ(text::LastMessage(),
              "Kan ej \xF6ppna IxportFile: \"" + path("missing/plan.bfr") + "\" Filv\xE4gen ej funnen");
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
    EXPECT_FALSE(bf::ExportVouchers(dir.str()));  // a folder is no file
}

// An import file with both balance columns and an account on 1020.
constexpr const char* kImportFile =
    "; en kommentar\r\n"
    "1910,Kassa,+,5050,100.00,0.00,250.00\r\n"
    "3010,F\x94rs\x84lj,-,,0.00,5000.00,-300.00\r\n"  // OEM letters of an older version
    "1020,Bank,,,40.00,,70.00\r\n";

// One import mode per case. The expected openings come from the fifth column of kImportFile for
// Opening (100, 0, 40) and from the seventh for Closing (250, -300, 70).
struct ModeCase {
    const char* name;
    ImportBalance mode;
    double in1910, in3010, in1020;
};
// Lets gtest print only the case name when a parameterized test fails.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class PlanImportMode : public PlanIo, public ::testing::WithParamInterface<ModeCase> {};

// For new accounts, inSaldo and utSaldo both equal the chosen column, and debet and kredit are
// zero. The budget comes from the sixth column in either mode, e.g. 5000 for 3010.
TEST_P(PlanImportMode, OpeningBalancesComeFromTheChosenColumn) {
    const ModeCase& c = GetParam();
    writeFile("in.bfr", kImportFile);
    ASSERT_TRUE(bf::ImportPlan(c.mode, path("in.bfr")));
    // Four lines are counted, the comment line included.
    EXPECT_EQ(text::LastMessage(), "Import klar!! Antal rader:     4");

    const struct {
        const char* bet;
        double in;
        double budget;
    } expected[] = {{"1910", c.in1910, 0.0}, {"3010", c.in3010, 5000.0}, {"1020", c.in1020, 0.0}};
    for (const auto& e : expected) {
        const Balances b = balancesOf(e.bet);
        EXPECT_EQ(b.inSaldo, e.in) << e.bet;
        EXPECT_EQ(b.utSaldo, e.in) << e.bet;
        EXPECT_EQ(b.budget, e.budget) << e.bet;
        EXPECT_EQ(b.debet, 0.0) << e.bet;
        EXPECT_EQ(b.kredit, 0.0) << e.bet;
    }
    ASSERT_TRUE(FindAccount("3010"));
    // The OEM letters of the file are stored converted, matching the Windows-1252 name.
    EXPECT_EQ(bf::Konto.KTxt.str(), "F\xF6rs\xE4lj");
    EXPECT_EQ(bf::Konto.dkCh, '-');
    ASSERT_TRUE(FindAccount("1910"));
    EXPECT_EQ(bf::Konto.Secret.str(), "5050");

    // sumAlla is the sum of the three openings, e.g. 250 - 300 + 70 = 20 for Closing. sum1020
    // holds only the opening of 1020, and the groups follow the first digit of the account number:
    // 1910 and 1020 in group 1, 3010 in group 3.
    EXPECT_EQ(bf::BfInfo.sumAlla, c.in1910 + c.in3010 + c.in1020);
    EXPECT_EQ(bf::BfInfo.sum1020, c.in1020);
    EXPECT_EQ(bf::BfInfo.grpInSaldo[1], c.in1910 + c.in1020);
    EXPECT_EQ(bf::BfInfo.grpInSaldo[3], c.in3010);
}

// Both modes are run; the lambda names the instances Opening and Closing after the case names.
INSTANTIATE_TEST_SUITE_P(Modes, PlanImportMode,
                         ::testing::Values(ModeCase{"Opening", ImportBalance::Opening, 100.0, 0.0, 40.0},
                                           ModeCase{"Closing", ImportBalance::Closing, 250.0, -300.0, 70.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second import updates the accounts the first one added, so the account count stays. The
// totals must end exactly as after the first import, so an account's old share has to leave the
// totals before its new one enters.
TEST_F(PlanIo, ImportingTwiceLeavesTheTotalsOfTheFirstImport) {
    writeFile("in.bfr", kImportFile);
    ASSERT_TRUE(bf::ImportPlan(ImportBalance::Opening, path("in.bfr")));
    const Totals first = totals();
    const std::int32_t accounts = accountsInUse();
    ASSERT_TRUE(bf::ImportPlan(ImportBalance::Opening, path("in.bfr")));
    EXPECT_TRUE(totals() == first);
    EXPECT_EQ(accountsInUse(), accounts);
}

// The totals are set by hand to match the account's 10.00. After the import the opening is 50, the
// debet of 100 is kept, the closing becomes 50 + 100 = 150 and the name is replaced.
TEST_F(PlanIo, AnExistingAccountKeepsItsMovements) {
    AddAccount("1910", "Kassa", 10.0);
    setMovements("1910", 100.0, 0.0);
    bf::BfInfo.sumAlla = 10.0;
    bf::BfInfo.grpInSaldo[1] = 10.0;
    writeFile("in.bfr", "1910,Kassa ny,+,,50.00,0.00,0.00\r\n");
    ASSERT_TRUE(bf::ImportPlan(ImportBalance::Opening, path("in.bfr")));

    const Balances b = balancesOf("1910");
    EXPECT_EQ(b.inSaldo, 50.0);
    EXPECT_EQ(b.debet, 100.0);
    EXPECT_EQ(b.utSaldo, 150.0);
    EXPECT_EQ(bf::Konto.KTxt.str(), "Kassa ny");
    EXPECT_EQ(bf::BfInfo.sumAlla, 50.0);  // the old 10.00 taken out, the new 50.00 added
    EXPECT_EQ(bf::BfInfo.grpInSaldo[1], 50.0);
    EXPECT_EQ(accountsInUse(), 1);
}

// The bytes of a refused import file and the exact message expected for it.
struct BadFile {
    const char* name;
    std::string bytes;
    std::string message;
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class PlanImportBad : public PlanIo, public ::testing::WithParamInterface<BadFile> {};

// A bad file is refused as a whole. The existing account's balance and name, the account count and
// the totals stay as they were, the exchange file is closed again and no progress counter is left
// open.
TEST_P(PlanImportBad, RefusedWithAMessageAndNothingImported) {
    AddAccount("1910", "Kassa", 10.0);
    bf::BfInfo.sumAlla = 10.0;
    const Totals before = totals();
    writeFile("bad.bfr", GetParam().bytes);

    EXPECT_FALSE(bf::ImportPlan(ImportBalance::Opening, path("bad.bfr")));
    EXPECT_EQ(text::LastMessage(), GetParam().message);
    EXPECT_EQ(accountsInUse(), 1);
    EXPECT_EQ(balancesOf("1910").inSaldo, 10.0);
    EXPECT_EQ(bf::Konto.KTxt.str(), "Kassa");
    EXPECT_TRUE(totals() == before);
    EXPECT_FALSE(reports::IxportIsOpen());
    // Depth 0 shows that every progress counter the import opened was closed on the error path.
    EXPECT_EQ(settings::CounterDepth(), 0);
}

// An account number plus 59 fields of "1", giving 60 fields in all. That is beyond the 55 the
// message names; FiftyFiveFields among the odd files is the accepted edge.
std::string sixtyFields() {
    std::string line = "1910";
    for (int i = 1; i < 60; ++i) line += ",1";
    return line;
}

// Every amount column is checked, including the closing one that Opening mode does not use. A bad
// third line refuses the file although the 2010 line before it was good. Too large covers 1e39,
// exactly -2^127 and 1e400, which is beyond double range.
INSTANTIATE_TEST_SUITE_P(
    Files, PlanImportBad,
    ::testing::Values(
        BadFile{"LettersForAnAmount", "1910,Kassa,+,,abc,0,0\r\n", Ansi("Rad 1: \"abc\" är inget belopp, inget importerat!")},
        BadFile{"BadLineAfterAGoodOne", "2010,Eget,,,5.00,,\r\n; ok\r\n1910,Kassa,,,12x,,\r\n",
                Ansi("Rad 3: \"12x\" är inget belopp, inget importerat!")},
        BadFile{"BadBudget", "1910,Kassa,+,,1.00,1.2.3,0\r\n", Ansi("Rad 1: \"1.2.3\" är inget belopp, inget importerat!")},
        BadFile{"BadUnusedClosingColumn", "1910,Kassa,+,,1.00,0,--1\r\n",
                Ansi("Rad 1: \"--1\" är inget belopp, inget importerat!")},
        BadFile{"NotAFiniteNumber", "1910,Kassa,+,,inf,0,0\r\n", Ansi("Rad 1: \"inf\" är inget belopp, inget importerat!")},
        BadFile{"SixtyFields", sixtyFields() + "\r\n", Ansi("Rad 1 har fler än 55 fält, inget importerat!")},
        BadFile{"Empty", "", Ansi("Importfilen är tom, inget importerat!")},
        BadFile{"TooLargeForReal48", "1910,Kassa,+,,1e39,0,0\r\n",
                Ansi("Rad 1: beloppet \"1e39\" är för stort, inget importerat!")},
        BadFile{"ExactlyTwoToThe127", "1910,Kassa,+,,-1.7014118346046923e38,0,0\r\n",
                Ansi("Rad 1: beloppet \"-1.7014118346046923e38\" är för stort, inget importerat!")},
        BadFile{"BeyondDouble", "1910,Kassa,+,,1e400,0,0\r\n",
                Ansi("Rad 1: beloppet \"1e400\" är för stort, inget importerat!")},
        BadFile{"NoAccountNumber", ",Namn,,,1.00,,\r\n", Ansi("Rad 1 saknar kontonummer, inget importerat!")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanIo, AClosingBalanceThatCannotBeStoredRefusesTheFile) {
    AddAccount("1910", "Kassa");
    setMovements("1910", 6e27, 0.0);
    writeFile("big.bfr", "2010,Ny,,,1.00,,\r\n1910,Kassa,,,6.0e27,,\r\n");
    EXPECT_FALSE(bf::ImportPlan(ImportBalance::Opening, path("big.bfr")));
    EXPECT_EQ(text::LastMessage(), Ansi("Rad 2: kontot 1910 får ett för stort saldo, inget importerat!"));
    EXPECT_EQ(accountsInUse(), 1);
    EXPECT_EQ(balancesOf("1910").inSaldo, 0.0);
}

// An odd but readable file, with the line count the closing message must show and the opening
// expected for 1910.
struct OddFile {
    const char* name;
    std::string bytes;
    int lines;
    double in1910;
};
void PrintTo(const OddFile& c, std::ostream* os) { *os << c.name; }

class PlanImportOdd : public PlanIo, public ::testing::WithParamInterface<OddFile> {};

TEST_P(PlanImportOdd, ReadableOdditiesAreImported) {
    writeFile("odd.bfr", GetParam().bytes);
    ASSERT_TRUE(bf::ImportPlan(ImportBalance::Opening, path("odd.bfr"))) << text::LastMessage();
    // IntStr pads the count to width 6, as in "Import klar!! Antal rader:     4" above.
    EXPECT_EQ(text::LastMessage(), "Import klar!! Antal rader:" + text::IntStr(GetParam().lines, 6));
    EXPECT_EQ(accountsInUse(), 1);
    EXPECT_EQ(balancesOf("1910").inSaldo, GetParam().in1910);
}

// Covers a line of two fields, a leading empty line with LF and lone CR endings, blank and NUL
// lines, exactly 55 fields, a key cut to four characters, and an amount below double range read as
// zero. The s suffix keeps the NUL bytes, which a C string would cut off.
INSTANTIATE_TEST_SUITE_P(
    Files, PlanImportOdd,
    ::testing::Values(OddFile{"FewFields", "1910,Kassa", 1, 0.0},
                      OddFile{"LfAndCrLineEnds", "\n1910,Kassa,,,5\r", 2, 5.0},
                      OddFile{"BlankAndNulLines", "  \r\n\0\0\r\n1910,,,,+7.5e1\r\n"s, 3, 75.0},
                      OddFile{"FiftyFiveFields", "1910,,,,1" + std::string(50, ','), 1, 1.0},
                      OddFile{"LongKeyIsCutToFour", "1910xyz,Kassa,,,2.00\r\n", 1, 2.0},
                      OddFile{"TinyAmountIsZero", "1910,,,,1e-400\r\n", 1, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing balances 1000 + 250 - 80 = 1170 and 0 + 0 - 300 = -300 become the openings of a new base
// with no movements, so sumAlla is 1170 - 300 = 870.
TEST_F(PlanIo, ExportThenImportIntoAnEmptyBaseOpensWithTheClosingBalances) {
    AddAccount("1910", "Kassa", 1000.0, '+');
    AddAccount("3010", Ansi("Försälj"), 0.0, '-');
    setMovements("1910", 250.0, 80.0);
    setMovements("3010", 0.0, 300.0);
    ASSERT_TRUE(bf::ExportPlan(path("plan.bfr")));

    // The first base is closed so that MakeBase opens the new base "Andra" as base record 2.
    bf::CloseBase();
    ASSERT_EQ(MakeBase("Andra"), 2);
    ASSERT_TRUE(bf::ImportPlan(ImportBalance::Closing, path("plan.bfr")));
    const Balances kassa = balancesOf("1910");
    EXPECT_EQ(kassa.inSaldo, 1170.0);
    EXPECT_EQ(kassa.utSaldo, 1170.0);
    EXPECT_EQ(kassa.debet, 0.0);
    EXPECT_EQ(kassa.kredit, 0.0);
    EXPECT_EQ(balancesOf("3010").inSaldo, -300.0);
    EXPECT_EQ(bf::BfInfo.sumAlla, 870.0);

    // Exported again, the plan lines carry the new opening balances.
    ASSERT_TRUE(bf::ExportPlan(path("again.bfr")));
    const std::string again = readFile("again.bfr");
    // find is used because the header before these lines is not checked. With no movements, the
    // opening and closing columns agree.
    EXPECT_NE(again.find("; Andra 2024-03-15 12:00:00\r\n"
                         "1910,Kassa,+,,1170.00,0.00,1170.00\r\n"
                         "3010,F\xF6rs\xE4lj,-,,-300.00,0.00,-300.00\r\n"),
              std::string::npos)
        << again;
}

// The plan import reads voucher lines as ordinary account lines. "*ver" and "*nr" become the keys
// *VER and *NR, and their fifth fields, the row count 2 and the amount 4500.00, become openings.
// Both row lines share *NR, so 1910, 5010, *VER and *NR make 4 accounts.
TEST_F(PlanIo, AVoucherExportReadAsAPlanMakesMarkerAccounts) {
    AddAccount("1910", "Kassa");
    AddAccount("5010", "Hyra");
    postVoucher("Hyra mars", "1910", "5010", "4500");
    ASSERT_TRUE(bf::ExportVouchers(path("ver.bfr")));
    ASSERT_TRUE(bf::ImportPlan(ImportBalance::Opening, path("ver.bfr")));
    ASSERT_TRUE(FindAccount("*VER"));
    EXPECT_EQ(Amount(bf::Konto.inSaldo), 2.0);  // the row count stands where the opening belongs
    ASSERT_TRUE(FindAccount("*NR"));
    EXPECT_EQ(Amount(bf::Konto.inSaldo), 4500.0);
    EXPECT_EQ(accountsInUse(), 4);
}

// With the base closed, the import refuses before reading the file.
TEST_F(PlanIo, ImportWithoutAnOpenBaseSaysSo) {
    writeFile("in.bfr", kImportFile);
    bf::CloseBase();
    EXPECT_FALSE(bf::ImportPlan(ImportBalance::Opening, path("in.bfr")));
    EXPECT_EQ(text::LastMessage(), "Databas ej vald/ datafiler saknas!");
}

TEST_F(PlanIo, NewAccountsStopAtTheLimitButExistingOnesAreUpdated) {
    // Fills the account file to one past MaxAccountsBeforeAdd, with zero-padded numbers from 1000
    // up.
    for (int i = 0; i <= bf::MaxAccountsBeforeAdd; ++i) AddAccount(text::IntStrZero(1000 + i, 4), "k");
    ASSERT_EQ(accountsInUse(), bf::MaxAccountsBeforeAdd + 1);
    writeFile("in.bfr", "; plan 2025\r\n9999,Ny,,,1.00\r\n1000,Gammal,,,2.00\r\n; slut\r\n9998,Ny,,,1.00\r\n");
    // Left out accounts make the import fail although the rest was imported.
    bf::PlanImportResult result;
    // result collects what was changed and added, for the report lines below. Changed is 1
    // (account 1000) and added is 0.
    EXPECT_FALSE(bf::ImportPlan(ImportBalance::Opening, path("in.bfr"), &result));
    EXPECT_FALSE(FindAccount("9999"));
    EXPECT_EQ(balancesOf("1000").inSaldo, 2.0);
    EXPECT_EQ(accountsInUse(), bf::MaxAccountsBeforeAdd + 1);
    EXPECT_EQ(result.changed, 1);
    EXPECT_EQ(result.added, 0);
    // Five lines are counted, both comment lines included, and the skipped accounts are listed in
    // file order.
    const std::string closing = "Import klar!! Antal rader:     5, 2 konton ej importerade: 9999, 9998!";
    EXPECT_EQ(text::LastMessage(), closing);
    // The report lists the file's comment lines first, then one line per skipped account, then the
    // closing message.
    const std::vector<std::string> expected = {
        "; plan 2025", "; slut", Ansi("Konto 9999 ej importerat: Max antal konton uppnått kan ej addera!"),
        Ansi("Konto 9998 ej importerat: Max antal konton uppnått kan ej addera!"), closing};
    EXPECT_EQ(bf::PlanImportReportLines(result), expected);
}

// A progress window whose "avbryt" is already pressed.
class PressedFactory : public settings::CounterWindowFactory {
    // A progress window that ignores its text lines and reports cancel from the start.
    struct Window : settings::CounterWindow {
        void setLine(int, const std::string&) override {}
        bool cancelled() const override { return true; }
    };
public:
    std::unique_ptr<settings::CounterWindow> create(const settings::CounterSpec&) override {
        return std::make_unique<Window>();
    }
};

// With these hooks set, the export sees cancel after the header and before any account line, and
// it returns false. The hooks are cleared and the counters reset afterwards so that later tests
// run without windows.
TEST_F(PlanIo, ACancelledExportStopsAfterTheHeader) {
    AddAccount("1910", "Kassa");
    PressedFactory factory;
    int mainWindow = 0;
    settings::SetCounterWindowFactory(&factory);
    settings::SetCounterMainWindow(&mainWindow);
    const bool done = bf::ExportPlan(path("plan.bfr"));
    settings::SetCounterWindowFactory(nullptr);
    settings::SetCounterMainWindow(nullptr);
    settings::ResetCounters();

    EXPECT_FALSE(done);
    EXPECT_EQ(readFile("plan.bfr").find("1910"), std::string::npos);
}

struct AmountCase {
    const char* text;
    bf::AmountParse result;
    double value;
};

// ParseAmount accepts leading blanks, a sign, a leading dot and an exponent, and treats empty or
// blank text as Empty. The largest accepted value is 9.99999999999e27 in either sign, while 1e28
// is too large.
TEST(ParseAmount, Table) {
    const AmountCase cases[] = {
        {"1234.50", bf::AmountParse::Ok, 1234.5}, {"-80.00", bf::AmountParse::Ok, -80.0},
        {"  +7", bf::AmountParse::Ok, 7.0},       {".5", bf::AmountParse::Ok, 0.5},
        {"1e3", bf::AmountParse::Ok, 1000.0},     {"", bf::AmountParse::Empty, 0.0},
        {"   ", bf::AmountParse::Empty, 0.0},     {"1,5", bf::AmountParse::NotANumber, 0.0},
        {"1 000", bf::AmountParse::NotANumber, 0.0}, {"0x10", bf::AmountParse::NotANumber, 0.0},
        {"nan", bf::AmountParse::NotANumber, 0.0}, {"-", bf::AmountParse::NotANumber, 0.0},
        {"1e38", bf::AmountParse::TooLarge, 0.0}, {"2e38", bf::AmountParse::TooLarge, 0.0},
        // The largest amounts whose text the exports can write, with a sign.
        {"9999999999990000000000000000.00", bf::AmountParse::Ok, 9.99999999999e27},
        {"-9.99999999999e27", bf::AmountParse::Ok, -9.99999999999e27},
        {"1e28", bf::AmountParse::TooLarge, 0.0}, {"-1e28", bf::AmountParse::TooLarge, 0.0},
    };
    for (const AmountCase& c : cases) {
        // Starting at -1 shows that v is set to 0 on every failing case as well.
        double v = -1;
        EXPECT_EQ(bf::ParseAmount(c.text, v), c.result) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Every amount the program accepts is written so that reading it back gives
// the same stored bytes: cents, negative amounts, the largest ones.
TEST_F(PlanIo, EveryAcceptedAmountSurvivesExportAndImportExactly) {
    // Covers cents, negatives, large amounts where a Real48 holds no cents, and the largest
    // exportable amounts in both signs.
    const double amounts[] = {0.01, -0.07, 1234.5, -80.0, 19160.82, 123456789012.34, -4.2e20, 9.99999999999e27,
                              -9.99999999999e27};
    std::vector<std::string> bets;
    for (double a : amounts) {
        // Account numbers 1000, 1001 and so on, taken from the vector size before the push.
        bets.push_back(text::IntStrZero(1000 + static_cast<int>(bets.size()), 4));
        AddAccount(bets.back(), "k", a);
        ASSERT_TRUE(FindAccount(bets.back()));
        const std::int32_t rec = bf::KontoState.rec;
        ASSERT_TRUE(bf::SetAmount(bf::Konto.budget, -a));
        // A debet of a/3 gives the closing balance a fraction. For |a| of 1e27 or more the debet
        // stays 0, so the closing stays within the exportable limit.
        const double debet = std::fabs(a) < 1e27 ? a / 3 : 0.0;  // the closing balance is a sum
        ASSERT_TRUE(bf::SetAmount(bf::Konto.debet, debet));
        ASSERT_TRUE(bf::SetAmount(bf::Konto.utSaldo, a + std::fabs(debet)));
        ASSERT_TRUE(bf::KontoPut(rec));
    }
    auto stored = [&] {
        std::vector<bf::KontoRec> recs;
        for (const std::string& bet : bets) {
            EXPECT_TRUE(FindAccount(bet));
            recs.push_back(bf::Konto);
        }
        return recs;
    };
    const std::vector<bf::KontoRec> before = stored();
    ASSERT_TRUE(bf::ExportPlan(path("plan.bfr")));
    ASSERT_TRUE(bf::ImportPlan(ImportBalance::Opening, path("plan.bfr")));
    std::vector<bf::KontoRec> after = stored();
    for (std::size_t i = 0; i < bets.size(); ++i) {
        SCOPED_TRACE(bets[i]);
        // In Opening mode the exported opening and budget columns must come back as the same
        // Real48 bytes, checked with memcmp rather than by comparing doubles.
        EXPECT_EQ(std::memcmp(&after[i].inSaldo, &before[i].inSaldo, sizeof(bf::Real48)), 0);
        EXPECT_EQ(std::memcmp(&after[i].budget, &before[i].budget, sizeof(bf::Real48)), 0);
    }
    ASSERT_TRUE(bf::ImportPlan(ImportBalance::Closing, path("plan.bfr")));
    after = stored();
    for (std::size_t i = 0; i < bets.size(); ++i) {
        SCOPED_TRACE(bets[i]);
        // Rounded to the cent shown, except where a Real48 holds no cents.
        const double closing = Amount(before[i].utSaldo);
        // Below 1e12 the closing is rounded to the cent, as shown in the file. For a = 0.01 the
        // closing is 0.01 + 0.00333… = 0.01333…, which rounds to 0.01 and is converted to Real48
        // for a byte comparison.
        const double expected = std::fabs(closing) < 1e12 ? std::round(closing * 100) / 100 : closing;
        bf::Real48 r{};
        ASSERT_TRUE(bf::DoubleToReal48(expected, r));
        EXPECT_EQ(std::memcmp(&after[i].inSaldo, &r, sizeof r), 0) << Amount(after[i].inSaldo) << " " << expected;
    }
}

}  // namespace
