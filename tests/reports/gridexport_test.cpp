// The grid's HTML page, XML document and XSL stylesheet: byte for byte
// against golden files on a small grid holding markup characters, quotes,
// Swedish letters and a " -- " row; the document well-formed and turned by
// its own stylesheet into a page holding every cell; the JPEG picture.
#include "reports/gridexport.h"

#include <gtest/gtest.h>

#include "exchange/ixport.h"
#include "reports/gridpicture.h"
#include "reports/reportpictures.h"
#include "reports_testsupport.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace {

using reports::GridModel;
using reportstest::Row;

// Three columns, a heading row, a cell with < & and quotes, Swedish letters,
// and a row whose first cell holds " -- " (it splits the XML tables).
GridModel SmallGrid() {
    // The caption holds a Swedish letter, an ampersand and angle brackets, converted to ANSI as
    // the grid stores it.
    GridModel g(text::Utf8ToAnsi("BFTULOW64: huvudbok: Små & <stora>: 1020 Bank"));
    Row(g, {"ver", "text", "belopp"});
    Row(g, {"1", "A&B<C>", "10.00"});
    Row(g, {"--", "", ""});
    Row(g, {"2", text::Utf8ToAnsi("Åsa \"citat\" för").c_str(), "-5.00"});
    return g;
}

// Each test sets the main window caption and gets its own temporary folder and a fresh copy of the
// small grid.
class GridExport : public ::testing::Test {
protected:
    void SetUp() override { reports::SetMainWindowCaption("BFTULOW64.2024"); }
    reportstest::TempFolder dir;
    GridModel grid = SmallGrid();
};

// Markup characters and quotes become entities and Swedish letters become named entities, as in
// &Aring;. Lines end in CRLF.
TEST_F(GridExport, TheHtmlPageIsWrittenLineByLineWithMarkupEscapedAndSwedishLettersAsEntities) {
    const std::string path = dir.file("grid.htm");
    ASSERT_TRUE(reports::WriteHtmlExport(grid, path, nullptr));
    const std::string html = reportstest::ReadBytes(path);
    EXPECT_EQ(html, reportstest::Golden("small.htm", html));
    EXPECT_NE(html.find("<td> A&amp;B&lt;C&gt;   </td>"), std::string::npos);
    EXPECT_NE(html.find("&Aring;sa &quot;citat&quot; f&ouml;r"), std::string::npos);
    EXPECT_EQ(html.find("<IMG"), std::string::npos) << "the page fetches no picture";
    EXPECT_EQ(html.substr(0, 8), "<HTML>\r\n") << "an .htm file gets no comment line";
}

// The stylesheet is written next to the document under the same base name. The dash row closes one
// table and opens the next without being written, and the first comment holds the caption in ANSI
// bytes.
TEST_F(GridExport, TheXmlDocumentSplitsItsTablesAtTheDashRowAndNamesItsStylesheetByItsBareName) {
    const std::string path = dir.file("rapport.xml");
    ASSERT_TRUE(reports::WriteXmlExport(grid, path, nullptr));
    const std::string xml = reportstest::ReadBytes(path);
    const std::string xsl = reportstest::ReadBytes(dir.file("rapport.xsl"));
    EXPECT_EQ(xml, reportstest::Golden("small.xml", xml));
    EXPECT_EQ(xsl, reportstest::Golden("small.xsl", xsl));
    EXPECT_NE(xml.find("<?xml-stylesheet href=\"rapport.xsl\" type=\"text/xsl\" ?>\r\n"), std::string::npos);
    EXPECT_NE(xml.find("</tabell>\r\n<tabell>\r\n"), std::string::npos);
    EXPECT_EQ(xml.find(" --   "), std::string::npos) << "the splitting row itself is not written";
    EXPECT_EQ(xml.find("<!-- BFTULOW64: huvudbok: Sm\xE5 & <stora>: 1020 Bank -->\r\n"), xml.find("<!--"));
}

TEST_F(GridExport, TheXmlDocumentIsWellFormedAndItsStylesheetMakesAPageHoldingEveryCell) {
    const std::string path = dir.file("rapport.xml");
    ASSERT_TRUE(reports::WriteXmlExport(grid, path, nullptr));
    // Runs xmllint and xsltproc through the shell, so both must be installed. The file paths are
    // put in single quotes.
    const auto lint = reportstest::RunCommand("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << "xmllint (libxml2-utils): " << lint.out;
    const auto lintXsl = reportstest::RunCommand("xmllint --noout '" + dir.file("rapport.xsl") + "'");
    EXPECT_EQ(lintXsl.status, 0) << lintXsl.out;
    const auto page = reportstest::RunCommand("xsltproc --nonet '" + dir.file("rapport.xsl") + "' '" + path + "'");
    ASSERT_EQ(page.status, 0) << "xsltproc: " << page.out;
    // xsltproc writes the page in UTF-8 with & < > as entities.
    for (const char* cell : {"ver", "text", "belopp", "1", "A&amp;B&lt;C&gt;", "10.00", "2", "-5.00",
                             "\xC3\x85sa \"citat\" f\xC3\xB6r"}) {
        EXPECT_NE(page.out.find(cell), std::string::npos) << cell << "\n" << page.out;
    }
    EXPECT_EQ(std::count(page.out.begin(), page.out.end(), '\n') > 0, true);
    const std::string tables = "<table border=\"2\">";
    std::size_t count = 0;
    // Searching again from one past each match counts every occurrence once.
    for (std::size_t at = page.out.find(tables); at != std::string::npos; at = page.out.find(tables, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << "the dash row split the document into two tables";
}

TEST_F(GridExport, LongCellsAreCutAt255CharactersNeverInsideAnEntity) {
    // In the second line the entity starts at offset 252, so a cut at 255 would fall inside it and
    // the line ends at 252 instead. In the third the entity ends at 244, so the usual cut at 255
    // stands.
    EXPECT_EQ(reports::CutExportLine(std::string(300, 'a')).size(), 255u);
    const std::string line = std::string(252, 'a') + "&amp;bbb";
    EXPECT_EQ(reports::CutExportLine(line), std::string(252, 'a'));
    EXPECT_EQ(reports::CutExportLine(std::string(240, 'a') + "&amp;" + std::string(20, 'b')).size(), 255u);
}

TEST_F(GridExport, ACommentNeverHoldsTwoDashesAndControlCharactersBecomeBlanks) {
    GridModel g("a--b-");
    g.gridcellln(std::string("x\x01y"));
    const auto lines = reports::XmlExportLines(g, "a.xsl");
    // Each pair of dashes gets a blank between them, and the final dash is followed by a blank, so
    // no double dash appears inside the comment. The control character becomes one blank inside
    // the usual cell padding.
    EXPECT_EQ(lines[2], "<!-- a- -b-  -->");
    EXPECT_EQ(lines[8], " x y    ");
}

// The missing folder makes creation fail. The message names the file and the export file is not
// left open.
TEST_F(GridExport, AFileThatCannotBeCreatedWritesNothingAndSaysWhy) {
    const std::string path = dir.file("saknas/grid.htm");
    EXPECT_FALSE(reports::WriteHtmlExport(grid, path, nullptr));
    EXPECT_NE(text::LastMessage().find("grid.htm"), std::string::npos) << text::LastMessage();
    EXPECT_FALSE(reports::IxportIsOpen());
}

TEST_F(GridExport, TheJpegPictureDecodesToTheGridsSizeWithTheHeadingRowOnTheFixedColour) {
    const std::string path = dir.file("grid.jpg");
    ASSERT_TRUE(reports::WriteJpegExport(grid, path));
    platform::Picture p;
    ASSERT_TRUE(reports::DecodeJpegFile(path, p));
    EXPECT_EQ(p.width, reports::GridPictureWidth(grid));
    EXPECT_EQ(p.height, reports::GridPictureHeight(grid));
    // Width is the columns' total plus one pixel per column, and height is 25 pixels per row.
    EXPECT_EQ(p.width, grid.totalWidth() + grid.columnCount());
    EXPECT_EQ(p.height, grid.rowCount() * 25);
    // Takes the low byte of the pixel as its grey level. The NEAR tolerance of 6 allows for JPEG's
    // lossy coding.
    auto grey = [&](int x, int y) { return int(p.pixels[std::size_t(y) * p.width + x] & 0xFF); };
    // Three pixels left of the end of the second column. Height 20 is inside the heading row, and
    // 25 + 20 is in the first data row.
    const int inHeading = grid.columnWidth(0) + grid.columnWidth(1) - 3;  // near the right end of a heading cell
    EXPECT_NEAR(grey(inHeading, 20), 0xF0, 6);
    EXPECT_NEAR(grey(inHeading, 25 + 20), 0xFF, 6) << "a data cell is white";
    // Some ink where the first heading text stands.
    int darkest = 255;
    for (int y = 2; y < 15; ++y)
        for (int x = 2; x < 20; ++x) darkest = std::min(darkest, grey(x, y));
    EXPECT_LT(darkest, 100);

    // The same grid gives the same bytes (the window and the command line agree).
    const std::string again = dir.file("again.jpg");
    ASSERT_TRUE(reports::WriteJpegExport(grid, again));
    EXPECT_EQ(reportstest::ReadBytes(path), reportstest::ReadBytes(again));
}

TEST_F(GridExport, ATableTooTallForAJpegIsRefusedWithAMessageAndNoFile) {
    GridModel tall("lang");
    // The first row plus 2700 more makes 2701 rows, and 2701 × 25 = 67525 pixels, more than a
    // JPEG's 16-bit height field can hold.
    for (int r = 0; r < 2700; ++r) tall.gridcellln("x");  // 2701 rows of 25 pixels
    const std::string path = dir.file("lang.jpg");
    EXPECT_FALSE(reports::WriteJpegExport(tall, path));
    EXPECT_EQ(text::LastMessage(), "Tabellen \xE4r f\xF6r stor f\xF6r en jpg-bild");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
