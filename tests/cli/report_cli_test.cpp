// bftulo report: every report of a small base through the PDF printer,
// checked with pdftotext and qpdf --check; the refusals; and a report
// printed on a real CUPS queue on the PDF backend (started by ./test.sh).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <QProcess>

#include "toolrun.h"

namespace {

namespace fs = std::filesystem;
using clitest::ToolRun;

// Runs a helper program; its standard output, or nullopt when it could not
// run or failed.
struct Helper {
    // Stays -1 when the helper did not start within 10 s, did not finish within 60 s, or ended
    // abnormally; in the first two cases out also stays empty.
    int exitCode = -1;
    std::string out;
};

// Only standard output is kept, and standard error is dropped. A missing helper program therefore
// reads as exit code -1 with no text, so the expectations that use it fail instead of the test
// crashing.
Helper RunHelper(const std::string& program, const QStringList& args) {
    QProcess p;
    p.start(QString::fromStdString(program), args);
    Helper h;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return h;
    h.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    h.out = p.readAllStandardOutput().toStdString();
    return h;
}

// -layout keeps the horizontal placement of the text, so two columns printed side by side come out
// on one text line. "-" sends the text to standard output.
std::string PdfText(const fs::path& pdf) {
    return RunHelper("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"}).out;
}

// True only when qpdf ran and exited with 0. If qpdf is not installed the exit code is -1, so the
// check fails.
bool QpdfChecks(const fs::path& pdf) { return RunHelper("qpdf", {"--check", QString::fromStdString(pdf.string())}).exitCode == 0; }

class ReportCli : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place, so each test gets its own fresh root. Root is also the
    // tool's home folder through RunTool, so a setting saved by one test cannot reach another.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rptcli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        data = root / "data";
        fs::create_directories(data);
    }
    // Uses the error_code overload so that a folder which cannot be removed does not throw during
    // teardown.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Puts --data-dir in front of the subcommand, so every call works on this test's data folder.
    // The arguments are taken by value so they can be extended.
    ToolRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", data.string()});
        return clitest::RunTool(root, args);
    }
    // An ASSERT in a void helper only leaves the helper, so the test itself keeps running after a
    // failed step. The failure message names the command that was given.
    void Ok(const std::vector<std::string>& args) const {
        const ToolRun r = Run(args);
        ASSERT_EQ(r.exitCode, 0) << args[0] << " " << args[1] << ": " << r.err;
    }
    // Without vouchers the three accounts have no postings, which is what the "nothing to print"
    // test needs.
    void MakeBase(bool withVouchers = true) {
        Ok({"init"});
        Ok({"base", "new", "--name", "Rapportbolaget", "--from", "2024-01-01", "--to", "2024-12-31"});
        Ok({"account", "add", "1910", "--name", "Kassa"});
        Ok({"account", "add", "3010", "--name", "Försälj", "--budget", "24000"});
        Ok({"account", "add", "5010", "--name", "Lokal", "--budget", "12000"});
        if (withVouchers) {
            Ok({"voucher", "post", "--text", "Kontantförsäljning", "1910:+:1250.00", "3010:-:1250.00"});
            Ok({"voucher", "post", "--text", "Hyra", "5010:+:800", "1910:-:800"});
        }
    }
    fs::path root, data;
};

TEST_F(ReportCli, EveryReportPrintsAReadablePdfWithItsText) {
    MakeBase();
    struct Case {
        const char* report;
        std::vector<std::string> expected;
    };
    // The numbers follow from MakeBase. 2050.00 is the turnover of both vouchers (1250.00 +
    // 800.00), and 450.00 is the balance of 1910 (1250.00 debit − 800.00 credit).
    const Case cases[] = {
        {"grundbok", {"Grundbok", "Kontantförsäljning", "Omslutning:", "2050.00"}},
        {"huvudbok", {"Huvudbok", "Konto: 1910", "Ingående balans:", "Omslutning: ******"}},
        {"kontoplan", {"Kontoplan", "Lokal", "Summa:"}},
        {"saldolista", {"Saldolista", "Saldotaler:", "450.00"}},
        {"resultat", {"Resultatlista", "Tillg/skulder", "Årets resultat:"}},
        {"balans", {"Balansrapport", "Summa tillgångar:", "Beräknat eget kapital:"}},
        {"summagrupper", {"Summagrupper", "Grupp. Range= XXXX..YYYY. Single= ,ZZZZ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // Each report writes its own file, so a PDF left behind by an earlier case cannot pass the
        // exists check.
        const fs::path pdf = root / (std::string(c.report) + ".pdf");
        const ToolRun r = Run({"report", c.report, "--pdf", pdf.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_TRUE(fs::exists(pdf));
        EXPECT_TRUE(QpdfChecks(pdf));
        const std::string text = PdfText(pdf);
        // A missing string prints the whole extracted text, which shows where the layout differs.
        for (const std::string& e : c.expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
    }
}

TEST_F(ReportCli, ChosenAccountsAndVouchersOnly) {
    MakeBase();
    const fs::path pdf = root / "hb.pdf";
    // The range 3000-3999 keeps 3010 and leaves out 1910.
    ASSERT_EQ(Run({"report", "huvudbok", "--accounts", "3000-3999", "--pdf", pdf.string()}).exitCode, 0);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Konto: 3010"), std::string::npos);
    EXPECT_EQ(text.find("Konto: 1910"), std::string::npos);
    // This overwrites the same PDF. Voucher 2 is the second one MakeBase posts ("Hyra"), so the
    // first one's text must be absent.
    ASSERT_EQ(Run({"report", "grundbok", "--vouchers", "2", "--pdf", pdf.string()}).exitCode, 0);
    const std::string journal = PdfText(pdf);
    EXPECT_NE(journal.find("Hyra"), std::string::npos);
    EXPECT_EQ(journal.find("Kontantförsäljning"), std::string::npos);
}

TEST_F(ReportCli, AnotherSetupPrintsWithItsFontsAndOrientation) {
    MakeBase();
    // Setup 3 is "Courier.stående" (Courier New: Liberation Mono), setup 2
    // "arial.liggande" (landscape).
    const fs::path courier = root / "courier.pdf", landscape = root / "landscape.pdf";
    ASSERT_EQ(Run({"report", "kontoplan", "--setup", "3", "--pdf", courier.string()}).exitCode, 0);
    // pdffonts lists the fonts the PDF uses, so the font name shows that the setup's font was
    // embedded.
    EXPECT_NE(RunHelper("pdffonts", {QString::fromStdString(courier.string())}).out.find("LiberationMono"),
              std::string::npos);
    ASSERT_EQ(Run({"report", "kontoplan", "--setup", "2", "--pdf", landscape.string()}).exitCode, 0);
    const std::string info = RunHelper("pdfinfo", {QString::fromStdString(landscape.string())}).out;
    // 842 x 595 points is A4 with width and height swapped.
    EXPECT_NE(info.find("842 x 595"), std::string::npos) << info;  // A4 turned
    // The current setup stays the user's.
    const ToolRun shown = Run({"config", "show"});
    // --setup applies only to that run and does not change the saved current setup, which stays 1.
    EXPECT_NE(shown.out.find("rapportinställning: 1"), std::string::npos) << shown.out;
}

// A setup of two columns: the writer fills the first column of a page, then
// the second beside it (at half the font size), and only then breaks the page.
TEST_F(ReportCli, ATwoColumnSetupFillsTheColumnsOfAPageSideBySide) {
    // No vouchers are needed, because only the chart of accounts is printed.
    MakeBase(false);
    const fs::path plan = root / "plan.bfr";
    {
        std::FILE* f = std::fopen(plan.string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Writes 240 accounts, 6000 to 6239, named Konto0 to Konto239: enough to fill more than
        // one page in a single column.
        for (int n = 6000; n < 6240; ++n) std::fprintf(f, "%d,Konto%d,+,,0.00,0.00,0.00\n", n, n - 6000);
        std::fclose(f);
    }
    Ok({"plan", "import", plan.string(), "--ibalans"});
    const fs::path one = root / "one.pdf", two = root / "two.pdf";
    // Printed with the default single column first, to get the page count to compare against.
    ASSERT_EQ(Run({"report", "kontoplan", "--pdf", one.string()}).exitCode, 0);
    // Saves two columns on setup 1. The setting lives in the config under root, so the next run
    // uses it.
    Ok({"config", "report", "1", "--columns", "2"});
    ASSERT_EQ(Run({"report", "kontoplan", "--pdf", two.string()}).exitCode, 0);
    // Reads the "Pages:" line of pdfinfo; the 6 skips the label and atoi skips the spaces. A
    // missing line gives 0, so the ASSERT_GT below fails.
    const auto pages = [](const fs::path& pdf) {
        const std::string info = RunHelper("pdfinfo", {QString::fromStdString(pdf.string())}).out;
        const std::size_t at = info.find("Pages:");
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
    };
    // With only one page, two columns could not lower the count, so the comparison would prove
    // nothing.
    ASSERT_GT(pages(one), 1);
    EXPECT_LT(pages(two), pages(one));
    // On page 1 the first column's accounts stand beside the second's.
    const std::string first =
        RunHelper("pdftotext", {"-layout", "-f", "1", "-l", "1", QString::fromStdString(two.string()), "-"}).out;
    // Counts the lines of page 1 that hold "Konto" twice. The second search starts 5 characters,
    // the length of "Konto", after the first match.
    std::size_t sideBySide = 0;
    for (std::size_t at = 0; at < first.size();) {
        // On a last line without a newline, find returns npos, and min clamps it to the end of the
        // text.
        const std::size_t end = std::min(first.find('\n', at), first.size());
        const std::string line = first.substr(at, end - at);
        if (line.find("Konto") != std::string::npos && line.find("Konto", line.find("Konto") + 5) != std::string::npos)
            ++sideBySide;
        at = end + 1;
    }
    // A handful of accidental matches, such as a header line, cannot reach the threshold of more
    // than 10 lines.
    EXPECT_GT(sideBySide, 10u) << first;
}

// Journal and ledger are refused when the base has no vouchers. A chart of accounts is refused
// when the account range holds no accounts. Both give exit 1 with the program's message and write
// no PDF.
TEST_F(ReportCli, NothingToPrintExitsWithTheProgramsMessage) {
    MakeBase(false);
    const fs::path pdf = root / "x.pdf";
    for (const char* report : {"grundbok", "huvudbok"}) {
        const ToolRun r = Run({"report", report, "--pdf", pdf.string()});
        EXPECT_EQ(r.exitCode, 1) << report;
        EXPECT_NE(r.err.find("Ej tillräckliga data!"), std::string::npos) << r.err;
    }
    const ToolRun none = Run({"report", "kontoplan", "--accounts", "7000-7999", "--pdf", pdf.string()});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("Ej tillräckliga data!"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(ReportCli, BadOptionsAreUsageErrors) {
    MakeBase();
    const fs::path pdf = root / "x.pdf";
    // No output target is given, so this is exit 2.
    EXPECT_EQ(Run({"report", "kontoplan"}).exitCode, 2);
    // --pdf and --printer together are exit 2.
    EXPECT_EQ(Run({"report", "kontoplan", "--pdf", pdf.string(), "--printer", "x"}).exitCode, 2);
    EXPECT_EQ(Run({"report", "kontoplan", "--setup", "11", "--pdf", pdf.string()}).exitCode, 2);
    EXPECT_EQ(Run({"report", "summagrupper", "--groups", "9", "--pdf", pdf.string()}).exitCode, 2);
    // A malformed account range gets exit 1 rather than 2.
    EXPECT_EQ(Run({"report", "kontoplan", "--accounts", "19x0", "--pdf", pdf.string()}).exitCode, 1);
    // A printer queue that does not exist gets exit 1.
    const ToolRun missing = Run({"report", "kontoplan", "--printer", "ingen-sadan-skrivare-7f3a"});
    EXPECT_EQ(missing.exitCode, 1);
    // None of the runs above created the file.
    EXPECT_FALSE(fs::exists(pdf));
}

// A PDF cups-pdf wrote after `since` (it names files by the job title, so
// a later job may overwrite an earlier one's file).
fs::path PdfWrittenAfter(const fs::path& dir, fs::file_time_type since) {
    // Errors while walking the folder end the loop and give an empty path, which also covers a
    // folder that does not exist. If several PDFs are new enough, the first one the walk reaches
    // is returned.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code tec;
        // A file whose time cannot be read (tec set) is skipped.
        if (it->path().extension() == ".pdf" && fs::last_write_time(it->path(), tec) >= since && !tec) return it->path();
    }
    return {};
}

TEST_F(ReportCli, AReportPrintedOnACupsQueueComesOutOfItsPdfBackend) {
    const char* queueEnv = std::getenv("BF_CUPS_QUEUE");
    const char* dirEnv = std::getenv("BF_CUPS_PDF_DIR");
    // The queue name and output folder come from the environment, with defaults when the variables
    // are unset.
    const std::string queue = queueEnv ? queueEnv : "bftulo-pdf";
    const fs::path outDir = dirEnv ? dirEnv : "/var/spool/cups-pdf";
    // Skips the test, rather than failing it, when no scheduler is running or the queue is
    // missing.
    if (RunHelper("lpstat", {"-r"}).out.find("is running") == std::string::npos)
        GTEST_SKIP() << "no CUPS scheduler is running (./test.sh starts one with scripts/common.sh bf_start_printer)";
    if (RunHelper("lpstat", {"-p", QString::fromStdString(queue)}).exitCode != 0)
        GTEST_SKIP() << "no CUPS queue " << queue << " (./test.sh adds it with bf_start_printer)";
    MakeBase();
    // Backdated by one second so that a file stamped with a coarser or slightly earlier time still
    // counts as written after the print.
    const fs::file_time_type start = fs::file_time_type::clock::now() - std::chrono::seconds(1);
    const ToolRun r = Run({"report", "kontoplan", "--printer", queue});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    fs::path produced;
    // Polls up to 120 × 500 ms, that is 60 s, for the PDF to appear.
    for (int i = 0; i < 120 && produced.empty(); ++i) {
        produced = PdfWrittenAfter(outDir, start);
        if (produced.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_FALSE(produced.empty()) << "the queue wrote no PDF under " << outDir;
    // Written to its end: the queue has finished the job.
    for (int i = 0; i < 120; ++i) {
        // Waits, again up to 60 s, until the queue lists no unfinished jobs. A file can already
        // exist before it is fully written.
        if (RunHelper("lpstat", {"-W", "not-completed", "-o", QString::fromStdString(queue)}).out.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(QpdfChecks(produced));
    const std::string info = RunHelper("pdfinfo", {QString::fromStdString(produced.string())}).out;
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // The chart of accounts of the small base fits on one page.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
    // The PDF backend re-encodes the fonts, so its text may not extract; the
    // document the program handed to the queue (kept in the spool folder)
    // must hold the report's text.
    std::string text = PdfText(produced);
    if (text.find("Kontoplan") == std::string::npos) {
        const Helper jobs = RunHelper("lpstat", {"-W", "completed", "-o", QString::fromStdString(queue)});
        // Job IDs read as "queue-N". Each number after "queue-" is parsed, and the highest one is
        // kept.
        int lastJob = 0;  // the newest job has the highest number
        for (std::size_t at = jobs.out.find(queue + "-"); at != std::string::npos; at = jobs.out.find(queue + "-", at + 1))
            lastJob = std::max(lastJob, std::atoi(jobs.out.c_str() + at + queue.size() + 1));
        ASSERT_GT(lastJob, 0) << jobs.out;
        char name[32];
        // The spooled document name is "d", the job number in five digits, and "-001". For
        // example, job 42 gives d00042-001.
        std::snprintf(name, sizeof name, "d%05d-001", lastJob);
        const fs::path spooled = fs::path("/var/spool/cups") / name;
        if (!fs::exists(spooled)) GTEST_SKIP() << "the spool folder keeps no job documents (PreserveJobFiles)";
        text = PdfText(spooled);
    }
    EXPECT_NE(text.find("Kontoplan"), std::string::npos);
    EXPECT_NE(text.find("Lokal"), std::string::npos);
}

}  // namespace
