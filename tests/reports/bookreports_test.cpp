// The bookkeeping reports on a small base, printed on the recording print
// job and compared line by line with the golden files in
// tests/reports/golden (text, position and font of every call); their totals
// against figures worked out by hand; the budget share; the ledger made in
// one pass over the vouchers against the plain loop per account; and the
// message when there is nothing to print.
//
// BF_UPDATE_GOLDEN=1 writes the golden files anew from this run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bookkeeping/bftestsupport.h"
#include "bookkeeping/voucherentry.h"
#include "reports/bookreports.h"
#include "reports/reportpictures.h"
#include "reporttestsupport.h"
#include "text/messages.h"

namespace {

using reports::ReportKind;
using reporttest::MakeSetup;
using reporttest::RecordingPrinter;

struct Row {
    const char* account;
    const char* side;
    const char* amount;
};

// Fixture with a base for the 2024 calendar year, four group definitions and a clock fixed at
// 2024-05-15. Its helpers add accounts and vouchers and print onto a recording job, and they keep
// that job's texts so HasLine can look for whole lines.
class ReportsTest : public bftest::BaseFixture {
protected:
    void SetUp() override {
        BaseFixture::SetUp();
        bf::BfInfo.bfNr = "01";
        bf::BfInfo.fromDatum = "2024-01-01";
        bf::BfInfo.tomDatum = "2024-12-31";
        // Slot 0 holds a name while slots 1 to 4 hold account ranges; slot 4 joins a range and a
        // single account with a comma.
        bf::BfInfo.grpDef[0] = bftest::Ansi("Övriga");
        bf::BfInfo.grpDef[1] = "1000..1999";
        bf::BfInfo.grpDef[2] = "2000..2999";
        bf::BfInfo.grpDef[3] = "3000..3999";
        bf::BfInfo.grpDef[4] = "4000..7999,8310";
        // The budget share depends on this date: on 2024-05-15 in a calendar-year period, 5010's
        // budget of 12000 gives a share of 6000.
        clock.set(2024, 5, 15);
    }

    // The opening balances of 1910 and 1930 add up to the 6000 the balance report test expects for
    // assets. 9999 gets a blank side and lies outside every group range.
    void Accounts() {
        // Added out of number order, so record order and key order differ.
        AddAccount("3010", bftest::Ansi("Försälj"), 0, '-');
        AddAccount("1910", "Kassa", 1000, '+');
        AddAccount("2440", bftest::Ansi("Lev skuld"), -200, '-');
        AddAccount("1930", "Bank", 5000, '+');
        AddAccount("5010", "Lokalhyra", 0, '+');
        AddAccount("2950", "Eget kap", -5800, '-');
        AddAccount("1650", "Fordran", 0, '+');
        AddAccount("9999", "Utanför", 0, ' ');
        SetBudget("3010", -24000);
        SetBudget("5010", 12000);
    }

    // FindAccount is asserted first, so the record number KontoSelect gives refers to an existing
    // account. KontoPut then writes the changed budget back to that record.
    void SetBudget(const std::string& bet, double v) {
        ASSERT_TRUE(FindAccount(bet));
        std::int32_t rec = 0;
        bool exists = false, fileEnd = false;
        bf::KontoSelect(isam::FindRtn, bet, rec, exists, fileEnd);
        ASSERT_TRUE(bf::SetAmount(bf::Konto.budget, v));
        ASSERT_TRUE(bf::KontoPut(rec));
    }

    // Each row goes through VoucherEntry the way a user types it: account, side, amount, then
    // acceptRow. e.ok() finishes the voucher, and its failure message is in LastMessage.
    void Post(const char* text, std::initializer_list<Row> rows) {
        bf::VoucherEntry e;
        e.setVoucherText(bftest::Ansi(text));
        for (const Row& r : rows) {
            ASSERT_TRUE(e.setAccount(r.account)) << r.account;
            ASSERT_TRUE(e.setSide(r.side));
            e.setAmount(r.amount);
            ASSERT_TRUE(e.acceptRow()) << r.account << " " << text::LastMessage();
        }
        ASSERT_TRUE(e.ok()) << text::LastMessage();
    }

    // Accounts interleaved over the vouchers, so that a ledger that skipped
    // or reordered rows would show.
    void Vouchers() {
        Post("Kontantförsäljning", {{"1910", "+", "1250.00"}, {"3010", "-", "1250.00"}});
        Post("Hyra maj", {{"5010", "+", "1000.00"}, {"1930", "-", "1000.00"}});
        // Two debit rows, 300 and 400, balance one credit of 700, so this voucher's sum on each
        // side is 700.
        Post("Fakturor", {{"1930", "+", "300.00"}, {"3010", "-", "700.00"}, {"1910", "+", "400.00"}});
        Post("Betalning", {{"2440", "+", "200.00"}, {"1930", "-", "200.00"}});
        Post("Fordran", {{"1650", "+", "75.50"}, {"3010", "-", "75.50"}});
    }

    // Picks what a report is given: the journal gets every voucher record, the sum-group report
    // gets none, and every other report gets every account record.
    std::vector<std::int32_t> Records(ReportKind kind) {
        if (kind == ReportKind::Grundbok) return reports::AllVoucherRecords();
        if (kind == ReportKind::Summagrupper) return {};
        return reports::AllAccountRecords();
    }

    // Prints a report on a fresh recording and gives its dump.
    std::string Print(ReportKind kind, const std::vector<std::int32_t>& records,
                      reports::LedgerPass pass = reports::LedgerPass::Once) {
        RecordingPrinter printer;
        reports::ReportWriter w;
        reports::ReportRun run{&setup, nullptr};
        // Only the ledger goes through HuvudbokReport, because only it takes the LedgerPass
        // choice. Every other kind goes through PrintReport.
        const bool ok = kind == ReportKind::Huvudbok ? reports::HuvudbokReport(w, run, records, pass)
                                                     : reports::PrintReport(kind, w, run, records);
        EXPECT_TRUE(ok) << text::LastMessage();
        // When no print job was recorded, the result is empty and texts keeps what the previous
        // print left.
        if (printer.factory.recordings.empty()) return "";
        texts = printer.last().texts();
        return printer.last().dump();
    }

    // Recorded texts are UTF-8 while the expectations are ANSI, so the line is converted first.
    // The match is on the whole text call, so leading blanks count.
    bool HasLine(const std::string& ansi) const {
        const std::string t = text::AnsiToUtf8(ansi);
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }

    frame::TReportEnv setup = MakeSetup(1, 1000, 1000, 1000, 1000);
    std::vector<std::string> texts;
};

// With BF_UPDATE_GOLDEN set, the dump replaces the golden file and nothing is compared, so such a
// run always passes.
void CompareWithGolden(const std::string& name, const std::string& dump) {
    const std::string path = std::string(BF_GOLDEN_DIR) + "/" + name + ".txt";
    if (std::getenv("BF_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << path << " (BF_UPDATE_GOLDEN=1 writes it)";
    std::stringstream golden;
    golden << in.rdbuf();
    // Line by line, so a difference names its line.
    std::istringstream want(golden.str()), got(dump);
    std::string a, b;
    int line = 0;
    while (true) {
        // Both streams are read in step. The loop stops only when both are at their end, so a file
        // ending early fails at the first line the other still has.
        const bool moreWant = static_cast<bool>(std::getline(want, a));
        const bool moreGot = static_cast<bool>(std::getline(got, b));
        ++line;
        if (!moreWant && !moreGot) break;
        ASSERT_EQ(moreWant, moreGot) << name << ": lengths differ at line " << line;
        ASSERT_EQ(a, b) << name << " line " << line;
    }
}

TEST_F(ReportsTest, EveryReportMatchesItsGoldenFile) {
    Accounts();
    Vouchers();
    // Each of the seven reports is compared with the golden file named by its job name.
    for (ReportKind kind : {ReportKind::Grundbok, ReportKind::Huvudbok, ReportKind::Kontoplan, ReportKind::Saldolista,
                            ReportKind::Resultat, ReportKind::Balans, ReportKind::Summagrupper}) {
        SCOPED_TRACE(reports::ReportJobName(kind));
        CompareWithGolden(reports::ReportJobName(kind), Print(kind, Records(kind)));
    }
}

TEST_F(ReportsTest, JournalTotalsAreTheSumsOfTheRowsBySide) {
    Accounts();
    Vouchers();
    Print(ReportKind::Grundbok, reports::AllVoucherRecords());
    // 1250 + 1000 + 700 (300 + 400) + 200 + 75.50 on each side.
    EXPECT_TRUE(HasLine("Omslutning:")) << "no total line";
    EXPECT_TRUE(HasLine("   3225.50"));
    // Each voucher's own sums: the third voucher has two debit rows.
    EXPECT_TRUE(HasLine("    700.00"));
}

// 1910 has debits 1250 + 400 = 1650. 3010 has credits 1250 + 700 + 75.50 = 2025.50. 1930 was not
// chosen, so its heading must be absent.
TEST_F(ReportsTest, LedgerShowsEachAccountsRowsAndTheChosenAccountsTurnover) {
    Accounts();
    Vouchers();
    std::vector<std::int32_t> chosen;
    ASSERT_TRUE(reports::AccountRecordsIn("1910,3010", chosen));
    Print(ReportKind::Huvudbok, chosen);
    EXPECT_TRUE(HasLine("Konto: 1910"));
    EXPECT_TRUE(HasLine("Konto: 3010"));
    EXPECT_FALSE(HasLine("Konto: 1930"));
    // Debit 1650 on 1910, credit 2025.50 on 3010.
    EXPECT_TRUE(HasLine("Omslutning: ******"));
    EXPECT_TRUE(HasLine("   1650.00"));
    EXPECT_TRUE(HasLine("   2025.50"));
}

TEST_F(ReportsTest, OnePassLedgerGivesTheSamePagesAsTheLoopPerAccount) {
    Accounts();
    Vouchers();
    // Enough vouchers to break pages inside an account.
    for (int i = 0; i < 40; ++i) Post("Extra", {{"1930", "+", "10.00"}, {"5010", "-", "4.00"}, {"1910", "-", "6.00"}});
    const auto all = reports::AllAccountRecords();
    const std::string once = Print(ReportKind::Huvudbok, all, reports::LedgerPass::Once);
    const std::string loop = Print(ReportKind::Huvudbok, all, reports::LedgerPass::PerAccount);
    EXPECT_NE(once.find("page 3"), std::string::npos);
    EXPECT_EQ(once, loop);
    // And for a choice in another order than the keys, with a repeat.
    std::vector<std::int32_t> mixed = {all[4], all[0], all[4]};
    EXPECT_EQ(Print(ReportKind::Huvudbok, mixed, reports::LedgerPass::Once),
              Print(ReportKind::Huvudbok, mixed, reports::LedgerPass::PerAccount));
}

// 1910 moves +1650 and 1930 moves 300 - 1000 - 200 = -900, which gives the asset change of 750 on
// an opening of 1000 + 5000.
TEST_F(ReportsTest, BalanceReportGroupsAndTotals) {
    Accounts();
    Vouchers();
    Print(ReportKind::Balans, reports::AllAccountRecords());
    // 1650 lies in no group of the balance report; 9999 neither.
    EXPECT_FALSE(HasLine("1650"));
    EXPECT_FALSE(HasLine("9999"));
    EXPECT_TRUE(HasLine("2950"));
    // Assets 1910 and 1930: opening 6000, change 1650 - 900 = 750.
    EXPECT_TRUE(HasLine(bftest::Ansi("Summa tillgångar:")));
    EXPECT_TRUE(HasLine("   6000.00"));
    EXPECT_TRUE(HasLine("    750.00"));
}

TEST_F(ReportsTest, ResultListPutsAccountsInTheirGroupsAndLeaves9999Out) {
    Accounts();
    Vouchers();
    Print(ReportKind::Resultat, reports::AllAccountRecords());
    EXPECT_FALSE(HasLine("9999"));
    EXPECT_TRUE(HasLine("1650"));
    EXPECT_TRUE(HasLine("Tillg/skulder"));
    EXPECT_TRUE(HasLine(bftest::Ansi("Årets resultat:")));
    // 5010: budget 12000 on 2024-05-15 in a calendar-year period: share 6000,
    // movement 1000: 5000 kronor and 83.33 % left.
    EXPECT_TRUE(HasLine("   6000.00"));
    // 5000 left of the 6000 share is 5000 / 6000 = 83.33 %.
    EXPECT_TRUE(HasLine(" %   83.33"));
    EXPECT_TRUE(HasLine("   5000.00"));
}

// On an empty base the four kinds have no data. Clearing the message first makes sure the message
// checked comes from this PrintReport. After Accounts only the account plan has data, since no
// voucher is posted.
TEST_F(ReportsTest, NothingToPrintSaysEjTillrackligaData) {
    for (ReportKind kind : {ReportKind::Grundbok, ReportKind::Huvudbok, ReportKind::Kontoplan, ReportKind::Summagrupper}) {
        RecordingPrinter printer;
        reports::ReportWriter w;
        reports::ReportRun run{&setup, nullptr};
        text::SetLastMessage("");
        EXPECT_FALSE(reports::ReportHasData(kind));
        EXPECT_FALSE(reports::PrintReport(kind, w, run, {}));
        EXPECT_EQ(text::LastMessage(), "Ej tillr\xE4" "ckliga data!");
        EXPECT_TRUE(printer.factory.recordings.empty());
    }
    Accounts();
    EXPECT_TRUE(reports::ReportHasData(ReportKind::Kontoplan));
    EXPECT_FALSE(reports::ReportHasData(ReportKind::Grundbok));
    EXPECT_FALSE(reports::ReportHasData(ReportKind::Huvudbok));
}

TEST_F(ReportsTest, ChoicesByNumberListsAndRanges) {
    Accounts();
    Vouchers();
    std::vector<std::int32_t> recs;
    // The range 1900-2999 takes 1910, 1930, 2440 and 2950, and 5010 comes after a comma and a
    // blank. The bad inputs are empty, an open range, a letter, a descending range and an empty
    // item.
    ASSERT_TRUE(reports::AccountRecordsIn("1900-2999, 5010", recs));
    EXPECT_EQ(recs.size(), 5u);  // 1910 1930 2440 2950 5010
    ASSERT_TRUE(reports::VoucherRecordsIn("2-3,5", recs));
    // recs held five records before, so expecting three means the call replaces the vector's
    // contents rather than adding to them.
    EXPECT_EQ(recs.size(), 3u);
    for (const char* bad : {"", "12-", "a", "5-3", "1,,2"}) EXPECT_FALSE(reports::AccountRecordsIn(bad, recs)) << bad;
}

TEST_F(ReportsTest, SumGroupChartShowsEachGroupsBalanceMonthByMonth) {
    Accounts();
    Vouchers();
    ASSERT_TRUE(bf::SaveMonthSums());  // books May, as closing the base does
    // Series for groups 1 and 3. Indexes 0 to 3 are January to April, and 4 to 11 are May to
    // December.
    const reports::SumGroupMonths data = reports::SumGroupMonthBalances({1, 3});
    ASSERT_EQ(data.months.size(), 12u);
    EXPECT_EQ(data.months.front(), "2024-01");
    EXPECT_EQ(data.months.back(), "2024-12");
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[0].definition, "1000..1999");
    // Before May the opening balance; from May on the booked balance.
    for (int m = 0; m < 4; ++m) EXPECT_DOUBLE_EQ(data.series[0].balances[m], bf::BfInfo.grpInSaldo[1]) << m;
    for (int m = 4; m < 12; ++m) EXPECT_DOUBLE_EQ(data.series[0].balances[m], bf::Amount(bf::Sums.saldo[1])) << m;
    EXPECT_DOUBLE_EQ(data.series[1].balances[11], bf::Amount(bf::Sums.saldo[3]));

    RecordingPrinter printer;
    reports::ReportWriter w;
    platform::Picture chart = reports::BuiltinPicture(2);
    chart.source = "chart";
    ASSERT_TRUE(reports::SumGroupChartReport(w, {&setup, nullptr}, data, chart));
    texts = printer.last().texts();
    EXPECT_TRUE(HasLine("Summagrupper grafiskt"));
    EXPECT_TRUE(HasLine("1000..1999"));
    EXPECT_TRUE(HasLine("3000..3999"));
    int pictures = 0;
    for (const platform::RecordedOp& op : printer.last().ops) {
        if (op.kind != platform::RecordedOp::Picture) continue;
        ++pictures;
        // Across the column less two characters, in the picture's proportions.
        EXPECT_EQ(op.x2 - op.x1, w.columnWidth() - 100);
        EXPECT_EQ(op.y2 - op.y1, (op.x2 - op.x1) * chart.height / chart.width);
    }
    EXPECT_EQ(pictures, 1);
}

// One budget-share case: the account's budget, debit and credit, today's date and the period end,
// then the expected share, deviation percent and deviation in kronor.
struct ShareCase {
    const char* name;
    double budget, debit, credit;
    const char* today;
    const char* to;
    double share, percent, kronor;
};

// First case: m = 12 div 5 = 2, so the share is 12000 / 2 = 6000. The movement is 2000 - 500 =
// 1500, which leaves 4500, and 4500 / 6000 = 75 %. After the year the share is the whole 12000, so
// 10500 is left and that is 87.5 %.
TEST(BudgetShare, FiveCases) {
    const ShareCase cases[] = {
        {"five months of twelve: m = 12 div 5 = 2", 12000, 2000, 500, "2024-05-15", "2024-12-31", 6000, 75, 4500},
        {"after the period's year: the whole budget", 12000, 2000, 500, "2025-02-01", "2024-12-31", 12000, 87.5, 10500},
        {"before the period: no budget columns", 12000, 2000, 500, "2023-11-30", "2024-12-31", 0, 0, 0},
        {"period ended earlier in the year: 6 div 9 = 0", 12000, 2000, 500, "2024-09-10", "2024-06-30", 0, 0, 0},
        {"no budget", 0, 2000, 500, "2024-05-15", "2024-12-31", 0, 0, 0},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = reports::BudgetShare(c.budget, c.debit, c.credit, c.today, "2024-01-01", c.to);
        EXPECT_DOUBLE_EQ(r.share, c.share);
        EXPECT_DOUBLE_EQ(r.deviationPercent, c.percent);
        EXPECT_DOUBLE_EQ(r.deviationKronor, c.kronor);
    }
}

}  // namespace
