// bftulo view grundbok|huvudbok as a separate process: the table on standard
// output, every export of the grid window written by the command line (the
// stylesheet beside the XML document), the grid printed on the PDF printer,
// and the refusals of a voucher or an account that does not exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "toolrun.h"

namespace {

namespace fs = std::filesystem;
using clitest::ToolRun;

// Reads the whole file as raw bytes, so binary exports such as the JPEG can be checked byte by
// byte. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command and returns all of its output. The appended redirection merges standard
// error into the pipe, so a tool's complaint shows up in the comparison. If popen fails, the
// result is empty.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
    return out;
}

// Each test starts from a fresh data directory holding one base, two accounts and two balanced
// vouchers. The base name, an account name and a voucher text carry &, < and quotes, so every
// export has to escape them.
class ViewCli : public clitest::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        Ok({"init"});
        Ok({"base", "new", "--name", "Hem & <Hus>", "--from", "2024-01-01", "--to", "2024-12-31"});
        Ok({"account", "add", "1020", "--name", "Bank"});
        Ok({"account", "add", "3010", "--name", "A&B<C"});
        // The first voucher becomes number 1 and moves 25000 from 3010 to 1020. The second adds
        // 10.50, which gives the ledger balance 25000 + 10.50 = 25010.50 that the print test looks
        // for.
        Ok({"voucher", "post", "--text", "Lön (dec) & \"bonus\"", "1020:+:25000", "3010:-:25000"});
        Ok({"voucher", "post", "--text", "Ränta", "1020:+:10.50", "3010:-:10.50"});
    }
};

TEST_F(ViewCli, TheJournalOfOneVoucherIsPrintedAsTheGridShowsIt) {
    const ToolRun r = Ok({"view", "grundbok", "--voucher", "1"});
    // A voucher is dated the day it is entered.
    const std::string shown = std::regex_replace(r.out, std::regex("\\d{4}-\\d{2}-\\d{2}"), "DATUM");
    // The expected text is a heading line and a tab-separated column row. Then comes one row per
    // voucher line, with the amount in the debit or the credit column, a totals row with 25000.00
    // on each side, and an empty row; every row ends with a tab.
    EXPECT_EQ(shown,
              "BFTULOW64: grundbok: Hem & <Hus>: verifikation   1 DATUM Lön (dec) & \"bonus\"\n"
              "rad\tkonto\ttext\tdebet\tkredit\t\n"
              "1\t1020\tBank\t25000.00\t\t\n"
              "2\t3010\tA&B<C\t\t25000.00\t\n"
              "\t\t\t25000.00\t25000.00\t\n"
              "\t\t\t\t\t\n")
        << r.out;
}

TEST_F(ViewCli, TheLedgerIsWrittenAsEveryExportOfTheGridWindow) {
    // The export folder is created first because an export into a folder that does not exist fails
    // with exit code 1, as the last test shows.
    const fs::path out = root / "ut";
    fs::create_directories(out);
    Ok({"view", "huvudbok", "--account", "1020", "--html", (out / "h.htm").string(), "--xml",
        (out / "h.xml").string(), "--pdf", (out / "h.pdf").string(), "--jpg", (out / "h.jpg").string(),
        "--print-pdf", (out / "utskrift.pdf").string()});
    const std::string html = ReadBytes(out / "h.htm");
    // The HTML export writes non-ASCII letters and the special characters of the base name as
    // entities, and the cell text keeps its padding spaces.
    EXPECT_NE(html.find("<td> R&auml;nta   </td>"), std::string::npos);
    EXPECT_NE(html.find("Hem &amp; &lt;Hus&gt;"), std::string::npos);
    const std::string xml = ReadBytes(out / "h.xml");
    // The XML names a stylesheet with the same stem written beside it, and the processing
    // instruction ends with CR LF.
    EXPECT_NE(xml.find("<?xml-stylesheet href=\"h.xsl\" type=\"text/xsl\" ?>\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "h.xsl"));
    // The echo runs only when xmllint exits with zero, so any parser message or failure makes the
    // output differ from exactly "ok".
    EXPECT_EQ(Shell("xmllint --noout '" + (out / "h.xml").string() + "' && echo ok"), "ok\n");
    EXPECT_NE(Shell("qpdf --check '" + (out / "h.pdf").string() + "'").find("No syntax or stream encoding errors"),
              std::string::npos);
    const std::string jpg = ReadBytes(out / "h.jpg");
    // The size check keeps substr inside the data before the three leading JPEG marker bytes are
    // compared.
    ASSERT_GE(jpg.size(), 4u);
    EXPECT_EQ(jpg.substr(0, 3), "\xFF\xD8\xFF");
    // The printed PDF is turned back into text with its layout kept. The title, a voucher text,
    // its amount and the closing balance 25010.50 must all appear, and a failure prints the whole
    // text.
    const std::string printed = Shell("pdftotext -layout '" + (out / "utskrift.pdf").string() + "' -");
    for (const char* t : {"huvudbok: Hem & <Hus>: 1020 Bank", "Ränta", "10.50", "Utgående balans:", "25010.50"})
        EXPECT_NE(printed.find(t), std::string::npos) << t << "\n" << printed;
    // The ledger lists the newest voucher first.
    EXPECT_LT(html.find("R&auml;nta"), html.find("L&ouml;n"));
}

TEST_F(ViewCli, AVoucherOrAnAccountThatDoesNotExistIsRefusedWithAMessage) {
    // A voucher or an account that is not in the base gives exit code 1 and a message on standard
    // error that names the missing number.
    const ToolRun noVoucher = Run({"view", "grundbok", "--voucher", "9"});
    EXPECT_EQ(noVoucher.exitCode, 1);
    EXPECT_NE(noVoucher.err.find("Verifikation 9 finns ej"), std::string::npos) << noVoucher.err;
    const ToolRun noAccount = Run({"view", "huvudbok", "--account", "4000"});
    EXPECT_EQ(noAccount.exitCode, 1);
    EXPECT_NE(noAccount.err.find("Konto 4000 finns ej"), std::string::npos) << noAccount.err;
    // Exit code 2 comes from a bad command line: grundbok without --voucher, or an account that is
    // not a number.
    EXPECT_EQ(Run({"view", "grundbok"}).exitCode, 2);
    EXPECT_EQ(Run({"view", "huvudbok", "--account", "x"}).exitCode, 2);
    // An export path inside a folder that does not exist fails the whole command with exit code 1,
    // and the message names the file.
    const ToolRun badFile = Run({"view", "grundbok", "--voucher", "1", "--html", (root / "saknas" / "a.htm").string()});
    EXPECT_EQ(badFile.exitCode, 1);
    EXPECT_NE(badFile.err.find("a.htm"), std::string::npos) << badFile.err;
}

}  // namespace
