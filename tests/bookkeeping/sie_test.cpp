// The accountants' exchange files: an export read back by the tests' own
// reader with every field checked, export followed by import into a new
// base, hand-written files with the format's odd corners, every refusal
// (which must leave the data directory as it was), and the shipped charts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "baseops_support.h"
#include "bookkeeping/accountedit.h"
#include "bookkeeping/fixtwalk.h"
#include "bookkeeping/planio.h"
#include "bookkeeping/siefile.h"
#include "bookkeeping/sieexport.h"
#include "bookkeeping/sieimport.h"
#include "bookkeeping/startercharts.h"
#include "recordstore/faultfs.h"
#include "support/siereader.h"

namespace {

namespace fs = std::filesystem;
using bftest::Ansi;

// The fixture adds helpers to build a booked base, write and snapshot files in the data directory,
// and read accounts and vouchers back in a form that compares across bases.
class Sie : public bftest::BasesFixture {
protected:
    // The base has a period, five accounts and two vouchers. The quotes in names test quoting and
    // the Swedish letters test PC8. The first voucher's '=' row with an empty amount receives the
    // balancing -500.00 on 3001, as the export shows. The second voucher has an empty text.
    void MakeBookedBase() {
        bf::BaseInfoInput input;
        input.name = "Eriksson \"Bygg\" AB";
        input.from = "2024-01-01";
        input.to = "2024-12-31";
        ASSERT_TRUE(bf::NewBase(input));
        AddAccount("1910", "Kassa", 1000.0, '+');
        AddAccount("2440", "Lev skul", 0.0, '-');
        AddAccount("3001", Ansi("Förs äÅ"), 50.0, '-');
        AddAccount("5010", "Hyra \"A\"", 0.0, '+');
        AddAccount("9000", "Intern", 0.0);
        ASSERT_TRUE(Post(Ansi("Försäljning kontant"), {{"1910", '+', "500.00"}, {"3001", '=', ""}}));
        ASSERT_TRUE(Post("", {{"5010", '+', "4500"}, {"2440", '-', "4500"}}));
    }

    // Closes and reopens the base twice: the first close books today's month
    // record and the second writes the group name back as it is read, so that
    // from here on closing the base changes no byte.
    void Settle() {
        // The loop runs twice because one close and reopen is not enough for the files to settle.
        for (int i = 0; i < 2; ++i) {
            bf::CloseBase();
            bf::OpenStoredBase();
        }
    }

    std::string Path(const std::string& name) const { return (fs::path(dir.str()) / name).string(); }

    // Binary mode writes "\r\n" exactly as given.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    // Every file of the data directory with the size and a hash of its bytes.
    std::map<std::string, std::string> Snapshot() const {
        // Each entry keys on the file name and holds size and hash, so comparing two snapshots
        // catches added, removed or changed files. std::hash only needs to agree within one run
        // for this.
        std::map<std::string, std::string> files;
        for (const std::string& n : bftest::FileNamesIn(dir.str())) {
            const std::string bytes = bftest::ReadBytes(DataPath(n));
            files[n] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
        }
        return files;
    }

    // Amounts are kept as two-decimal text from ToCents and CentsText, so equality does not depend
    // on binary rounding. The defaulted == compares all four fields.
    struct AccountFigures {
        std::string name;
        char side;
        std::string in, ut;
        bool operator==(const AccountFigures&) const = default;
    };
    std::map<std::string, AccountFigures> Accounts() {
        std::map<std::string, AccountFigures> out;
        // WalkFixt calls the lambda once per account record selected through KontoSelect. The
        // record is read from the Konto buffer, so the record number argument is not needed.
        registers::WalkFixt(bf::KontoSelect, [&out](std::int32_t) {
            const bf::KontoRec& k = bf::Konto;
            out[k.Bet.str()] = {k.KTxt.str(), k.dkCh, bf::sie::CentsText(bf::sie::ToCents(bf::Amount(k.inSaldo))),
                                bf::sie::CentsText(bf::sie::ToCents(bf::Amount(k.utSaldo)))};
        });
        return out;
    }

    // Each voucher as "date|text|account side amount|...".
    std::vector<std::string> Vouchers() {
        std::vector<std::string> out;
        registers::WalkFixt(bf::VerSelect, [&out](std::int32_t) {
            const bf::TVerRec& v = bf::Ver;
            // The voucher number also leads each string, so renumbering shows up in comparisons.
            std::string s = std::to_string(v.verNr) + "|" + v.datum.str() + "|" + v.verText.str();
            for (int r = 1; r <= bf::RowCount(v); ++r)
                s += "|" + std::to_string(v.konto[r]) + " " + v.sida[r] + " " +
                     bf::sie::CentsText(bf::sie::ToCents(bf::Amount(v.belopp[r])));
            out.push_back(s);
        });
        return out;
    }
};

// Joins label and fields with "|" to match the lines of the expected list.
std::string Joined(const sietest::Rec& r) {
    std::string s = r.label;
    for (const std::string& f : r.fields) s += "|" + f;
    return s;
}

// Expected: CRLF line ends, ö as byte 0x94, and no 0xF6 byte. Each account gets #KONTO and, where
// it has a side and class, #KTYP. Balance accounts get #IB and #UB and result accounts #RES, while
// 3001 keeps its opening 50.00 and gets #RES 50 - 500 = -450. The text of the second voucher is
// empty.
TEST_F(Sie, ExportIsReadBackFieldByFieldByAnIndependentReader) {
    MakeBookedBase();
    ASSERT_TRUE(bf::ExportSie(Path("ut.se"))) << text::LastMessage();
    const std::string bytes = bftest::ReadBytes(Path("ut.se"));
    const sietest::SieText sie = sietest::ReadSie(bytes);
    EXPECT_TRUE(sie.allLinesEndInCrLf);
    EXPECT_FALSE(sie.bytesBeyondAscii);
    EXPECT_NE(bytes.find("\x94"), std::string::npos) << "ö is written in code page 437";
    EXPECT_EQ(bytes.find("\xF6"), std::string::npos) << "no Windows-1252 letter";

    const std::vector<std::string> expected = {
        "#FLAGGA|0",
        "#PROGRAM|bokföringstulo|2024",
        "#FORMAT|PC8",
        "#GEN|20240315",
        "#SIETYP|4",
        "#FNAMN|Eriksson \"Bygg\" AB",
        "#RAR|0|20240101|20241231",
        "#KONTO|1910|Kassa",
        "#KTYP|1910|T",
        "#KONTO|2440|Lev skul",
        "#KTYP|2440|S",
        "#KONTO|3001|Förs äÅ",
        "#KTYP|3001|I",
        "#KONTO|5010|Hyra \"A\"",
        "#KTYP|5010|K",
        "#KONTO|9000|Intern",
        "#IB|0|1910|1000.00",
        "#UB|0|1910|1500.00",
        "#IB|0|2440|0.00",
        "#UB|0|2440|-4500.00",
        "#IB|0|3001|50.00",  // a result account with an opening balance keeps it
        "#RES|0|3001|-450.00",
        "#RES|0|5010|4500.00",
        "#IB|0|9000|0.00",
        "#UB|0|9000|0.00",
        "#VER|A|1|20240315|Försäljning kontant",
        "{",
        "#TRANS|1910|{}|500.00",
        "#TRANS|3001|{}|-500.00",
        "}",
        "#VER|A|2|20240315|",
        "{",
        "#TRANS|5010|{}|4500.00",
        "#TRANS|2440|{}|-4500.00",
        "}",
    };
    std::vector<std::string> got;
    for (const sietest::Rec& r : sie.records) got.push_back(Joined(r));
    EXPECT_EQ(got, expected);
    EXPECT_NE(bytes.find("#VER A 2 20240315 \"\"\r\n"), std::string::npos) << "an empty text is written as \"\"";
}

// Without a from and to date the export fails, the message mentions "period", and no output file
// is left.
TEST_F(Sie, ExportNeedsAPeriodOfTwoDatesAndLeavesNoFileWithout) {
    AddBase("Utan period");
    EXPECT_FALSE(bf::ExportSie(Path("ut.se")));
    EXPECT_NE(text::AnsiToUtf8(text::LastMessage()).find("period"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("ut.se")));
}

// The import creates base 2 and makes it current, asks the presenter one question and reports 5
// accounts, 2 vouchers and no differing closing balances. Accounts and vouchers then read back as
// in the source base.
TEST_F(Sie, ExportThenImportGivesTheSameAccountsAndVoucherRows) {
    MakeBookedBase();
    const auto accounts = Accounts();
    const auto vouchers = Vouchers();
    ASSERT_TRUE(bf::ExportSie(Path("ut.se")));
    bf::SieImportSummary summary;
    ASSERT_EQ(bf::ImportSie(Path("ut.se"), &summary), bf::SieImportResult::Done) << text::LastMessage();
    EXPECT_EQ(summary.base, 2);
    EXPECT_EQ(bf::CurrentBase(), 2);
    EXPECT_EQ(summary.accounts, 5);
    EXPECT_EQ(summary.vouchers, 2);
    EXPECT_TRUE(summary.differences.empty());
    EXPECT_EQ(bf::BfInfo.namn.str(), "Eriksson \"Bygg\" AB");
    EXPECT_EQ(bf::BfInfo.fromDatum.str(), "2024-01-01");
    EXPECT_EQ(bf::BfInfo.tomDatum.str(), "2024-12-31");
    EXPECT_EQ(bf::BfInfo.verAntal, 2);
    auto imported = Accounts();
    // The default side of an account without one comes from its class; 9000 has none.
    EXPECT_EQ(imported, accounts);
    EXPECT_EQ(Vouchers(), vouchers);
    EXPECT_EQ(presenter.questions(), 1);
}

// A file with the format's odd corners: quoted texts with blanks and quotes,
// code page 437 letters, tabs, unknown labels, a voucher without text,
// object lists, other years, #RTRANS and #BTRANS.
std::string OddFile() {
    // The file is written in UTF-8 here and converted to PC8 bytes.
    return sietest::Pc8FromUtf8(
        "#FLAGGA 0\r\n"
        "#FORMAT PC8\r\n"
        "#SIETYP 4\r\n"
        "#FNAMN \"Bo \\\"Bygg\\\" Åström\"\r\n"
        "#RAR 0 20240101 20241231\r\n"
        "#RAR -1 20230101 20231231\r\n"
        "#KONTO\t1910\t\"Kassa och bank\"\r\n"
        "#KONTO 3001 \"Försäljning\"\r\n"
        "#KONTO 2610 Moms\r\n"
        "#KTYP 3001 I\r\n"
        "#OKÄND xyz \"a b\" {1 2}\r\n"
        "#IB 0 1910 100.50\r\n"
        "#IB -1 1910 7.00\r\n"
        "#UB 0 1910 350.50\r\n"
        "#RES 0 3001 -200.00\r\n"
        "#UB 0 2610 -50.00\r\n"
        "#VER A 7 20240210\r\n"
        "{\r\n"
        "\t#TRANS 1910 {} 250\r\n"
        "\t#TRANS 3001 {1 \"Projekt X\"} -200.00 20240210 \"rad text\"\r\n"
        "\t#RTRANS 2610 {} -50.00\r\n"
        "\t#TRANS 2610 {} -50.00\r\n"
        "\t#BTRANS 1910 {} 99.00\r\n"
        "\t#NÅGOT annat\r\n"
        "}\r\n");
}

// Account texts are cut to eight characters ("Kassa och bank" becomes "Kassa oc"), and only #IB 0
// counts, so the -1 year's 7.00 is ignored. The voucher is numbered 1, not 7, and has an empty
// text. It keeps three rows: one 2610 row, the #BTRANS is left out, and amounts are stored
// positive with the side giving the sign. 3001 has no #IB and opens at 0.00.
TEST_F(Sie, AHandWrittenFileWithOddCornersImports) {
    Write("in.se", OddFile());
    bf::SieImportSummary summary;
    ASSERT_EQ(bf::ImportSie(Path("in.se"), &summary), bf::SieImportResult::Done) << text::LastMessage();
    EXPECT_EQ(bf::BfInfo.namn.str(), Ansi("Bo \"Bygg\" Åström"));
    EXPECT_EQ(bf::BfInfo.fromDatum.str(), "2024-01-01");
    const auto accounts = Accounts();
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts.at("1910"), (AccountFigures{"Kassa oc", '+', "100.50", "350.50"}));
    EXPECT_EQ(accounts.at("2610"), (AccountFigures{"Moms", '-', "0.00", "-50.00"}));
    EXPECT_EQ(accounts.at("3001"), (AccountFigures{Ansi("Försäljn"), '-', "0.00", "-200.00"}));
    EXPECT_EQ(Vouchers(), std::vector<std::string>{"1|2024-02-10||1910 + 250.00|3001 - 200.00|2610 - 50.00"});
    EXPECT_TRUE(summary.differences.empty());
}

TEST_F(Sie, ClosingBalancesThatDifferFromTheFileAreNamed) {
    std::string file = OddFile();
    // 17 is the length of "#UB 0 1910 350.50"; only 350 becomes 351.
    file.replace(file.find("#UB 0 1910 350.50"), 17, "#UB 0 1910 351.50");
    Write("in.se", file);
    bf::SieImportSummary summary;
    // A differing closing balance does not refuse the import. It is listed as the computed figure
    // with the file's figure in brackets, and the message repeats it.
    ASSERT_EQ(bf::ImportSie(Path("in.se"), &summary), bf::SieImportResult::Done);
    ASSERT_EQ(summary.differences.size(), 1u);
    EXPECT_EQ(summary.differences[0], "1910 350.50 (filen 351.50)");
    EXPECT_NE(text::LastMessage().find("1910 350.50 (filen 351.50)"), std::string::npos);
}

// The checksum the tests compute themselves: label and field contents
// without separators, quotes or braces, of the records between the two #KSUMMA.
std::string WithChecksum(const std::string& body, int adjust = 0) {
    // The summed text is each record's label followed by its fields' contents. The "{" and "}"
    // lines are skipped, and a braced list contributes its inner items without braces.
    std::string summed;
    std::istringstream lines(body);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const sietest::Rec r = sietest::SplitLine(line);
        if (r.label.empty() || r.label == "{" || r.label == "}") continue;
        summed += r.label;
        for (const std::string& f : r.fields) {
            if (f.empty() || f[0] != '{') {
                summed += f;
                continue;
            }
            // The dummy "x" label makes SplitLine return the list's items as fields.
            const sietest::Rec items = sietest::SplitLine("x " + f.substr(1, f.size() - 2));
            for (const std::string& item : items.fields) summed += item;
        }
    }
    // adjust shifts the CRC so a wrong checksum can be built. The body is framed by an opening
    // #KSUMMA and a closing one carrying the decimal value.
    const std::uint32_t crc = sietest::Crc32(summed) + static_cast<std::uint32_t>(adjust);
    return "#KSUMMA\r\n" + body + "#KSUMMA " + std::to_string(crc) + "\r\n";
}

TEST_F(Sie, ACorrectChecksumIsAccepted) {
    Write("in.se", WithChecksum(OddFile()));
    EXPECT_EQ(bf::ImportSie(Path("in.se")), bf::SieImportResult::Done) << text::LastMessage();
}

// A minimal file: the year 0 period and two declared accounts, 1910 and 3001, followed by the
// given records.
std::string SmallFile(const std::string& vouchers) {
    return "#FLAGGA 0\r\n#RAR 0 20240101 20241231\r\n#KONTO 1910 Kassa\r\n#KONTO 3001 Intakt\r\n" + vouchers;
}

// Gives n - 1 rows of 1.00 on 1910 and one row of -(n - 1) on 3001. Rows(101) ends with -100.00,
// so that voucher balances and only its row count is at fault.
std::string Rows(int n) {
    std::string rows;
    for (int i = 0; i < n - 1; ++i) rows += "#TRANS 1910 {} 1.00\r\n";
    return rows + "#TRANS 3001 {} -" + std::to_string(n - 1) + ".00\r\n";
}

struct Refusal {
    const char* name;
    std::string file;
    // Checked as a substring of the message after conversion to UTF-8.
    const char* says;  // UTF-8 part of the message
};

// Each file breaks exactly one rule. "missingFile" has no text, so nothing is written and the
// import is pointed at a name that does not exist. The noPeriod file omits #RAR 0 altogether.
std::vector<Refusal> Refusals() {
    return {
        {"unbalanced", SmallFile("#VER A 1 20240101 x\r\n{\r\n#TRANS 1910 {} 10.00\r\n#TRANS 3001 {} -9.00\r\n}\r\n"),
         "verifikation A 1 (rad 5) balanserar inte (1.00)"},
        {"rows101", SmallFile("#VER A 1 20240101 x\r\n{\r\n" + Rows(101) + "}\r\n"), "har fler än 100 rader"},
        {"rows100ok_but_undeclared",
         SmallFile("#VER A 1 20240101 x\r\n{\r\n#TRANS 1910 {} 5.00\r\n#TRANS 2440 {} -5.00\r\n}\r\n"),
         "bokför på konto 2440 som #KONTO inte angav"},
        {"threeDecimals", SmallFile("#VER A 1 20240101 x\r\n{\r\n#TRANS 1910 {} 1.005\r\n#TRANS 3001 {} -1.005\r\n}\r\n"),
         "Rad 7: \"1.005\" är inget belopp"},
        {"tooLarge", SmallFile("#IB 0 1910 100000000000.00\r\n"), "Rad 5: \"100000000000.00\" är inget belopp"},
        {"notANumber", SmallFile("#VER A 1 20240101 x\r\n{\r\n#TRANS 1910 {} 1e3\r\n#TRANS 3001 {} -1000\r\n}\r\n"),
         "\"1e3\" är inget belopp"},
        {"noClosingBrace", SmallFile("#VER A 1 20240101 x\r\n{\r\n#TRANS 1910 {} 1.00\r\n#TRANS 3001 {} -1.00\r\n"),
         "slutar inne i verifikation A 1"},
        {"noOpeningBrace", SmallFile("#VER A 1 20240101 x\r\n#TRANS 1910 {} 1.00\r\n"), "saknar sina rader"},
        {"noDate", SmallFile("#VER A 1 2024-01-01 x\r\n{\r\n}\r\n"), "har inget datum"},
        {"noRows", SmallFile("#VER A 1 20240101 x\r\n{\r\n}\r\n"), "har inga rader"},
        {"noPeriod", "#KONTO 1910 Kassa\r\n", "#RAR 0"},
        {"badAccount", SmallFile("#KONTO 19100 Kassa\r\n"), "\"19100\" ska vara 1..9999"},
        {"balanceOfUndeclared", SmallFile("#UB 0 2440 5.00\r\n"), "#UB för konto 2440 som #KONTO inte angav"},
        {"wrongChecksum", WithChecksum(SmallFile(""), 1), "kontrollsumma"},
        {"checksumNotClosed", "#KSUMMA\r\n" + SmallFile(""), "#KSUMMA saknar"},
        {"missingFile", "", "Kan ej öppna SIE-filen"},
    };
}

class SieRefusal : public Sie, public ::testing::WithParamInterface<Refusal> {};

// The snapshot is taken after Settle, so the only way it can change is through the import. A
// refusal must name the fault and say nothing was imported, ask no question, keep base 1 current
// and leave every file byte for byte as before.
TEST_P(SieRefusal, NamesTheFaultAndCreatesNothing) {
    const Refusal& c = GetParam();
    AddBase("Befintlig");
    const std::string name = c.file.empty() ? "saknas.se" : "in.se";
    if (!c.file.empty()) Write(name, c.file);
    Settle();
    const auto before = Snapshot();
    EXPECT_EQ(bf::ImportSie(Path(name)), bf::SieImportResult::Refused);
    const std::string said = text::AnsiToUtf8(text::LastMessage());
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find("inget importerat"), std::string::npos) << said;
    EXPECT_EQ(presenter.questions(), 0);
    EXPECT_EQ(bf::CurrentBase(), 1);
    bf::CloseBase();
    EXPECT_EQ(Snapshot(), before);
}

// The case name becomes the test name, so a failure shows which file was refused wrongly.
INSTANTIATE_TEST_SUITE_P(Files, SieRefusal, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

// 100 rows is the largest accepted voucher; 101 is refused in the list above.
TEST_F(Sie, OneHundredRowsAreAccepted) {
    Write("in.se", SmallFile("#VER A 1 20240101 x\r\n{\r\n" + Rows(100) + "}\r\n"));
    ASSERT_EQ(bf::ImportSie(Path("in.se")), bf::SieImportResult::Done) << text::LastMessage();
    EXPECT_EQ(bf::RowCount(bf::Ver), 100);
}

// A No from the presenter gives Declined, and the data directory stays as it was.
TEST_F(Sie, AnsweringNoCreatesNothing) {
    AddBase("Befintlig");
    Write("in.se", OddFile());
    Settle();
    const auto before = Snapshot();
    presenter.answer = platform::BoxNo;
    EXPECT_EQ(bf::ImportSie(Path("in.se")), bf::SieImportResult::Declined);
    EXPECT_EQ(bf::CurrentBase(), 1);
    bf::CloseBase();
    EXPECT_EQ(Snapshot(), before);
}

// With eight bases in place the import is refused with "Max antal bokföringar" and nothing is
// written.
TEST_F(Sie, EightBasesLeaveNoRoomAndNothingIsCreated) {
    MakeBases({"1", "2", "3", "4", "5", "6", "7", "8"});
    Write("in.se", OddFile());
    Settle();
    const auto before = Snapshot();
    EXPECT_EQ(bf::ImportSie(Path("in.se")), bf::SieImportResult::Refused);
    EXPECT_NE(text::AnsiToUtf8(text::LastMessage()).find("Max antal bokföringar"), std::string::npos);
    bf::CloseBase();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Sie, AStoreFailureMidwayRemovesTheNewBaseAgain) {
    AddBase("Befintlig");
    Write("in.se", OddFile());
    isam::FaultInjectingFileSystem faults;
    bool failed = false;
    // The hook fails only the first write to a path containing "Bf02.DAT", with EIO. Every later
    // write passes.
    faults.setHook([&failed](const isam::FsEvent& e) {
        // The first write of the new base's first voucher fails.
        if (failed || e.kind != isam::FsWrite || e.path.find("Bf02.DAT") == std::string::npos) return isam::FsDecision{};
        failed = true;
        return isam::FsDecision{isam::FsAction::Fail, EIO};
    });
    isam::ScopedFileSystem installed(faults);
    // After the failure base 1 is still current and open with one info record, and no file with
    // "02." remains in the directory.
    EXPECT_EQ(bf::ImportSie(Path("in.se")), bf::SieImportResult::Failed);
    EXPECT_TRUE(failed);
    EXPECT_NE(text::AnsiToUtf8(text::LastMessage()).find("ingen bokföring skapad"), std::string::npos)
        << text::AnsiToUtf8(text::LastMessage());
    EXPECT_EQ(bf::CurrentBase(), 1);
    EXPECT_TRUE(bf::BaseOpen);
    bf::RefreshInfoCounts();
    EXPECT_EQ(bf::InfoUsedRecs, 1);
    for (const std::string& name : bftest::FileNamesIn(dir.str())) EXPECT_EQ(name.find("02."), std::string::npos) << name;
}

// ---- the shipped charts ------------------------------------------------------------

class StarterChart : public Sie, public ::testing::WithParamInterface<const char*> {};

// Each shipped chart imported into an empty base gives at least 30 accounts. Each has a four-digit
// number whose first digit is its default sum group, side '+' or '-', a non-empty name and an
// opening of 0.00. Classes 1 to 8 all occur.
TEST_P(StarterChart, ImportsIntoANewBaseWithEachClassInItsSumGroup) {
    AddBase("Ny");
    const std::string file = bf::StarterChartFile(GetParam());
    ASSERT_FALSE(file.empty()) << text::LastMessage();
    ASSERT_TRUE(bf::ImportPlan(bf::ImportBalance::Opening, file)) << text::LastMessage();
    const auto accounts = Accounts();
    ASSERT_GE(accounts.size(), 30u);
    std::set<int> classes;
    for (const auto& [bet, a] : accounts) {
        ASSERT_EQ(bet.size(), 4u);
        const int c = bet[0] - '0';
        classes.insert(c);
        EXPECT_EQ(bf::SumGroupOf(bet), c) << bet;
        EXPECT_TRUE(a.side == '+' || a.side == '-') << bet;
        EXPECT_FALSE(a.name.empty()) << bet;
        EXPECT_EQ(a.in, "0.00");
    }
    EXPECT_EQ(classes, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The names fit the account text: the stored name is the whole name of the file.
    const std::string bytes = bftest::ReadBytes(file);
    // The chart file is read as comma-separated lines "number,name,...", and the stored name must
    // appear there whole.
    for (const auto& [bet, a] : accounts)
        EXPECT_NE(bytes.find("\n" + bet + "," + a.name + ","), std::string::npos) << bet;
}

INSTANTIATE_TEST_SUITE_P(Shipped, StarterChart, ::testing::Values("foretag", "hushall"));

// Spot-checks that the business chart holds a set of common accounts and that 1910 is named
// "Kassa".
TEST_F(Sie, TheBusinessChartHasTheCommonAccounts) {
    AddBase("Ny");
    ASSERT_TRUE(bf::ImportPlan(bf::ImportBalance::Opening, bf::StarterChartFile("foretag")));
    const auto accounts = Accounts();
    for (const char* bet : {"1910", "1930", "2440", "2610", "2640", "3001"}) EXPECT_EQ(accounts.count(bet), 1u) << bet;
    EXPECT_EQ(accounts.at("1910").name, "Kassa");
}

// An unknown chart name returns an empty path, and the message quotes the name.
TEST_F(Sie, AnUnknownChartIsRefusedByName) {
    EXPECT_TRUE(bf::StarterChartFile("kiosk").empty());
    EXPECT_NE(text::AnsiToUtf8(text::LastMessage()).find("\"kiosk\""), std::string::npos);
}

// While the base has no accounts the plan import starts in the chart folder; after the first
// account it starts in the folder passed in.
TEST_F(Sie, ThePlanImportOpensInTheChartsWhileTheBaseHasNoAccounts) {
    AddBase("Ny");
    EXPECT_EQ(bf::PlanImportStartFolder("/export"), bf::StarterChartFolder());
    EXPECT_FALSE(bf::StarterChartFolder().empty());
    AddAccount("1910", "Kassa");
    EXPECT_EQ(bf::PlanImportStartFolder("/export"), "/export");
}

// The search walks up from the given folder until it finds share/bokforingstulo/charts under an
// ancestor; it works even from a "bin" folder that was never created. An empty start gives an
// empty result.
TEST(StarterChartFolder, IsFoundFromTheProgramFolderUpwards) {
    bftest::TempDir root;
    fs::create_directories(fs::path(root.str()) / "share/bokforingstulo/charts");
    fs::create_directories(fs::path(root.str()) / "src/cli");
    EXPECT_EQ(bf::StarterChartFolderFrom(root.str() + "/src/cli"), root.str() + "/share/bokforingstulo/charts");
    EXPECT_EQ(bf::StarterChartFolderFrom(root.str() + "/bin"), root.str() + "/share/bokforingstulo/charts");
    EXPECT_EQ(bf::StarterChartFolderFrom(""), "");
}

// ---- the format's pieces -------------------------------------------------------------

TEST(SieFile, FieldsAreQuotedOnlyWhenTheyMustBeAndReadBackAsWritten) {
    // Each text goes through FieldText and back through ParseRecord unchanged, backslashes and
    // quotes included. The trailing "end" field checks that a quoted field stops where it should.
    for (const std::string text : {"Kassa", "", "a b", "say \"hi\"", "back\\", "x\\\"y", "{}", "a\\\\b"}) {
        const std::string written = bf::sie::FieldText(text);
        const bf::sie::Record r = bf::sie::ParseRecord("#X " + written + " end");
        ASSERT_EQ(r.fields.size(), 2u) << written;
        EXPECT_EQ(r.fields[0].text, text) << written;
        EXPECT_EQ(r.fields[1].text, "end");
    }
    EXPECT_EQ(bf::sie::FieldText("Kassa"), "Kassa");
    EXPECT_EQ(bf::sie::FieldText("a b"), "\"a b\"");
}

// Accepted: an optional sign, digits and at most two decimals, and "5." counts as 500 cents.
// Refused: ".5", a comma as decimal point, three decimals and more than 11 integer digits.
TEST(SieFile, AmountsAreCentsWithAtMostTwoDecimals) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t cents;
    };
    for (const Case& c : {Case{"12", true, 1200}, Case{"-0.5", true, -50}, Case{"+3.25", true, 325},
                          Case{"99999999999.99", true, 9999999999999}, Case{"100000000000", false, 0},
                          Case{"1.005", false, 0}, Case{"1,5", false, 0}, Case{"", false, 0}, Case{"-", false, 0},
                          Case{".5", false, 0}, Case{"5.", true, 500}}) {
        std::int64_t cents = 0;
        EXPECT_EQ(bf::sie::ParseCents(c.text, cents), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(cents, c.cents) << c.text;
    }
    EXPECT_EQ(bf::sie::CentsText(-5), "-0.05");
}

// SIE dates are eight digits with no dashes, and a 29 February is accepted only in a leap year. An
// empty ISO date is refused.
TEST(SieFile, DatesMustBeRealDays) {
    std::string iso;
    EXPECT_TRUE(bf::sie::IsoDateFromSie("20240229", iso));
    EXPECT_EQ(iso, "2024-02-29");
    EXPECT_FALSE(bf::sie::IsoDateFromSie("20230229", iso));
    EXPECT_FALSE(bf::sie::IsoDateFromSie("2024-02-01", iso));
    std::string sieDate;
    EXPECT_FALSE(bf::sie::SieDateFromIso("", sieDate));
    EXPECT_TRUE(bf::sie::SieDateFromIso("2024-12-31", sieDate));
    EXPECT_EQ(sieDate, "20241231");
}

// 0xCBF43926 is the standard CRC-32 check value for "123456789".
TEST(SieFile, TheChecksumIsTheCommonCrc32) {
    bf::sie::Checksum c;
    c.add("123456789");
    EXPECT_EQ(c.value(), 0xCBF43926u);
}

}  // namespace
