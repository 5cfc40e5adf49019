// The PDF writer: the page size kept for the run (portrait and landscape by
// 1.375), the measures of font size 8, page breaks with the heading row on
// every page, the stream lengths, escaped strings, the end pictures as JPEG
// images, and a file that qpdf checks without repairing and pdftotext reads.
#include "reports/pdfwriter.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "exchange/ixport.h"
#include <fstream>

#include "reports/reportpictures.h"
#include "reports_testsupport.h"

namespace {

using reports::GridModel;
using reportstest::Row;

// The objects of a written file: number -> the text from "N 0 obj" to its "endobj".
std::map<int, std::string> Objects(const std::string& pdf) {
    // Each "N 0 obj" header starts a body that runs to the next "endobj". A number written twice
    // keeps the later body.
    std::map<int, std::string> objects;
    // Without the multiline flag, ^ matches only at the start of the string, so a header counts
    // only at the file start or right after a CRLF, never in the middle of a line.
    const std::regex head("(^|\r\n)(\\d+) 0 obj\r\n");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), head); it != std::sregex_iterator(); ++it) {
        const std::size_t start = std::size_t(it->position(0) + it->length(0));
        // If "endobj" is missing, end is npos and substr takes the rest of the file.
        const std::size_t end = pdf.find("endobj", start);
        objects[std::stoi((*it)[2])] = pdf.substr(start, end - start);
    }
    return objects;
}

// The data of a stream object: between "stream\r\n" and "endstream".
std::string StreamData(const std::string& object) {
    // 8 is the length of "stream\r\n". rfind is used so that bytes inside the stream that happen
    // to read "endstream" cannot cut it short. Any CRLF before "endstream" stays in the data.
    const std::size_t start = object.find("stream\r\n") + 8;
    return object.substr(start, object.rfind("endstream") - start);
}

std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    // The search restarts one character past each hit, so overlapping occurrences are counted too.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

GridModel ThreeColumns(int rows) {
    // The caption holds parentheses and a backslash, which the writer must escape in PDF strings.
    GridModel g("Tabell (prov) \\ 1");
    Row(g, {"ver", "text", "belopp"});
    for (int r = 1; r <= rows; ++r) Row(g, {std::to_string(r).c_str(), "rad(text)", "1.00"});
    return g;
}

class PdfWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The kept height carries over from one export to the next, so each test resets it to the
        // starting value.
        reports::PdfKeptPageHeight() = reports::PdfInitialPageHeight;  // as at program start
        setup.creator = "BFTULOW64.2024";
        setup.dateTime = "2024-03-15 10:30:00";
    }
    std::string write(const GridModel& g, const std::string& name = "grid.pdf") {
        const std::string path = dir.file(name);
        // EXPECT rather than ASSERT, so the file is still read after a failed write.
        EXPECT_TRUE(reports::WritePdfExport(g, path, nullptr, setup));
        return reportstest::ReadBytes(path);
    }
    reportstest::TempFolder dir;
    reports::PdfSetup setup;
};

TEST_F(PdfWriter, ThePageSizeFollowsTheGridWidthAndTheHeightKeptFromTheExportBefore) {
    GridModel g = ThreeColumns(2);
    g.setColumnWidth(0, 100);
    g.setColumnWidth(1, 120);
    g.setColumnWidth(2, 80);
    g.setColumnWidth(3, 0);
    // The columns are 300 wide, plus 40 gives 340, and 340 × 1.375 = 467.5, which rounds to 468.
    EXPECT_NE(write(g).find("/MediaBox [0 0 340 468]\r\n"), std::string::npos) << "340 x 1.375 = 467.5 -> 468";
    g.setColumnWidth(3, 160);  // 500 wide, wider than the kept 468: landscape
    EXPECT_NE(write(g).find("/MediaBox [0 0 500 364]\r\n"), std::string::npos) << "500 / 1.375 = 363.6 -> 364";
    EXPECT_EQ(reports::PdfKeptPageHeight(), 364);
    // A width of 576 is narrower than the given 792, so 792 is kept.
    EXPECT_EQ(reports::PdfPageHeightFor(576, 792), 792);
}

TEST_F(PdfWriter, FontSize8GivesBig10Small6AndSteps13And10FromTheFirstLineDown) {
    GridModel g = ThreeColumns(1);
    const int width = 40 + g.totalWidth();
    const int height = reports::PdfPageHeightFor(width, reports::PdfInitialPageHeight);
    const auto objects = Objects(write(g));
    // Objects 15–17 are the fonts and 18 the first page, so 19 is its text stream.
    const std::string text = StreamData(objects.at(19));  // no pictures: the first page is object 18
    // The start is at y = height − 40. "Sida 1" is one 13 step down and the caption another, both
    // in F1 10. Then x goes back 40 and one 10 step down, and the heading row in F2 8 starts at x
    // 40.
    const std::string expectedStart = "  BT\r\n    /F1 10 Tf\r\n    0 " + std::to_string(height - 40) +
                                      " Td\r\n    40 -13 Td\r\n     (Sida 1) Tj\r\n    0 -13 Td\r\n"
                                      "    (Tabell \\(prov\\) \\\\ 1) Tj\r\n    -40 -10 Td\r\n    /F2 8 Tf\r\n"
                                      "    40 0 Td\r\n    ( ver   ) Tj\r\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(text.find("    (" " rad\\(text\\)   ) Tj\r\n"), std::string::npos) << "parentheses are escaped";
    // Each cell moves x right by its column width, so the end of a row moves back by 40 plus all
    // three widths.
    const std::string back = "    -" + std::to_string(40 + g.columnWidth(0) + g.columnWidth(1) + g.columnWidth(2)) +
                             " -10 Td\r\n";
    EXPECT_NE(text.find(back), std::string::npos) << "back to the left edge, one step down";
    EXPECT_NE(text.find("    /F3 6 Tf\r\n    40 0 Td\r\n     (https://tulo.example.org/ 2024-03-15 10:30:00) Tj\r\n  ET\r\n"),
              std::string::npos);
    // The three fonts, F1 to F3, are each Courier with WinAnsi encoding.
    for (int k = 15; k <= 17; ++k) {
        EXPECT_NE(objects.at(k).find("     /BaseFont /Courier\r\n     /Encoding /WinAnsiEncoding\r\n"), std::string::npos);
    }
    // Object 10 holds the Title, which is the caption with the same escaping.
    EXPECT_NE(objects.at(10).find("  << /Title (Tabell \\(prov\\) \\\\ 1)\r\n"), std::string::npos);
}

TEST_F(PdfWriter, EveryLengthObjectHoldsTheExactSizeOfItsStream) {
    // The end picture adds an image stream to the text and picture streams of every page.
    setup.pictures.push_back({0, 3, reports::BuiltinPicture(0)});
    const auto objects = Objects(write(ThreeColumns(150)));
    int streams = 0;
    for (const auto& [number, body] : objects) {
        const std::regex lengthRef("/Length (\\d+) 0 R");
        std::smatch m;
        // Bodies whose /Length is not an indirect reference are skipped, such as the image with
        // its direct /Length.
        if (!std::regex_search(body, m, lengthRef)) continue;
        const std::string length = objects.at(std::stoi(m[1]));
        // stoul stops at the CRLF after the digits in the length object.
        EXPECT_EQ(std::stoul(length), StreamData(body).size()) << "object " << number;
        ++streams;
    }
    EXPECT_GE(streams, 4);
}

TEST_F(PdfWriter, TwoHundredRowsOnA792PointPageBreakAt4StepsFromTheBottomWithTheHeadingOnEveryPage) {
    // With 200 rows in all below the heading, 67 + 67 + 66 spread over three pages.
    GridModel g = ThreeColumns(199);  // rows 1..199 and the empty row after the last: 200 rows below the heading
    // 536 columns + 40 = 576 wide: a 792 high portrait page.
    g.setColumnWidth(0, 236);
    g.setColumnWidth(1, 100);
    g.setColumnWidth(2, 100);
    g.setColumnWidth(3, 100);
    const std::string pdf = write(g);
    EXPECT_NE(pdf.find("/MediaBox [0 0 576 792]"), std::string::npos);
    const auto objects = Objects(pdf);
    // From y = 752: the header takes 13 + 13 + 10, the heading row 10, so the
    // rows start at y = 706 and go on while y > 40: 67 rows a page.
    ASSERT_EQ(objects.at(9998), "3\r\n");
    // Object 9998 holds the page count and object 9999 the page list. The pages are six objects
    // apart, starting at 18.
    EXPECT_EQ(objects.at(9999), "[\r\n18 0 R\r\n24 0 R\r\n30 0 R\r\n]\r\n");
    const std::size_t rowsPerPage[] = {67, 67, 66};
    for (int page = 0; page < 3; ++page) {
        const std::string text = StreamData(objects.at(19 + 6 * page));
        EXPECT_NE(text.find("(Sida " + std::to_string(page + 1) + ")"), std::string::npos);
        EXPECT_EQ(Count(text, "( ver   ) Tj"), 1u) << "the heading row opens page " << page + 1;
        // Every row line selects F2 8 once, and the heading row adds one more.
        EXPECT_EQ(Count(text, "/F2 8 Tf"), rowsPerPage[page] + 1) << "page " << page + 1;
        EXPECT_NE(objects.at(18 + 6 * page).find("/Parent 13 0 R"), std::string::npos);
    }
    // Each page's picture stream is empty without end pictures.
    EXPECT_EQ(objects.at(21), "  << /Length 22 0 R >>\r\nstream\r\nendstream\r\n");
    // The length object of the first page's picture stream holds 0.
    EXPECT_EQ(objects.at(22), "0\r\n");
    // With no pictures, the XObject dictionary of the resources is empty.
    EXPECT_NE(objects.at(2).find("    /XObject <<\r\n             >>\r\n"), std::string::npos);
}

// qpdf and pdftotext must be installed. Each check reads the command's exit status and its output.
TEST_F(PdfWriter, QpdfFindsNoFaultAndPdftotextReadsEveryCell) {
    setup.pictures.push_back({1, 4, reports::BuiltinPicture(1)});
    GridModel g = ThreeColumns(120);
    // Adds a cell with &, < and > next to parentheses, which must come out of pdftotext unchanged.
    g.gridcellln("A&B<C> (x)");
    const std::string path = dir.file("check.pdf");
    ASSERT_TRUE(reports::WritePdfExport(g, path, nullptr, setup));
    const auto check = reportstest::RunCommand("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << "qpdf: " << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
    const auto text = reportstest::RunCommand("pdftotext -layout '" + path + "' -");
    ASSERT_EQ(text.status, 0) << text.out;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c) {
            const std::string cell = reportstest::Bare(g.cell(c, r));
            EXPECT_NE(text.out.find(cell), std::string::npos) << "row " << r << " column " << c << ": " << cell;
        }
    // 120 rows plus the extra cell at this width fill three pages.
    EXPECT_NE(text.out.find("Sida 3"), std::string::npos);
}

TEST_F(PdfWriter, EndPicturesBecomeJpegImagesPlacedRightToLeftBelowTheLastLine) {
    // The first field is the picture index, so indexes 0 and 2 become /Im1 and /Im3. The second is
    // the divisor of the page width.
    setup.pictures.push_back({0, 4, reports::BuiltinPicture(0)});
    setup.pictures.push_back({2, 4, reports::BuiltinPicture(2)});
    // Bold turns the F1 font, object 15, into Courier-Bold.
    setup.bold = true;
    const auto objects = Objects(write(ThreeColumns(3)));
    // The two images take objects 18 and 19, which moves the first page to 20.
    EXPECT_NE(objects.at(2).find("               /Im1 18 0 R\r\n               /Im3 19 0 R\r\n"), std::string::npos);
    const std::string& image = objects.at(18);
    const platform::Picture builtin = reports::BuiltinPicture(0);
    EXPECT_NE(image.find("   /Width " + std::to_string(builtin.width) + "\r\n   /Height " + std::to_string(builtin.height) +
                         "\r\n   /ColorSpace /DeviceRGB\r\n   /BitsPerComponent 8\r\n   /Filter /DCTDecode\r\n"),
              std::string::npos);
    std::smatch m;
    // The image object has a direct /Length, which gives the exact size of the JPEG bytes.
    ASSERT_TRUE(std::regex_search(image, m, std::regex("/Length (\\d+)\r\n")));
    const std::size_t start = image.find("stream\r\n") + 8;
    const std::string jpeg = dir.file("image.jpg");
    // The bytes are written out so the JPEG decoder can show they are a whole JPEG of the same
    // size.
    std::ofstream(jpeg, std::ios::binary) << image.substr(start, std::stoul(m[1]));
    platform::Picture decoded;
    ASSERT_TRUE(reports::DecodeJpegFile(jpeg, decoded));
    EXPECT_EQ(decoded.width, builtin.width);
    EXPECT_EQ(decoded.height, builtin.height);
    EXPECT_NE(objects.at(15).find("/BaseFont /Courier-Bold\r\n"), std::string::npos);

    // The first page is object 20; its pictures: width W = 40 + columns,
    // scaled by ((W - 8) div 4) / picture width, the first at the right edge.
    const std::string pictures = StreamData(objects.at(23));
    const GridModel g = ThreeColumns(3);
    const int pageWidth = 40 + g.totalWidth();
    // The integer division comes first. For example, with W = 300, (300 − 8) / 4 = 73 points wide.
    const double f = double((pageWidth - 8) / 4) / builtin.width;
    const int w = int(f * builtin.width), h = int(f * builtin.height);
    // The picture's right edge lies 2 points left of the page edge.
    const int x = pageWidth - w - 2;
    // The first line of the picture stream is a moveto at (x, h + 2).
    EXPECT_EQ(pictures.substr(0, pictures.find("\r\n")), "  " + std::to_string(x) + " " + std::to_string(h + 2) + " m");
    EXPECT_NE(pictures.find("   /Im1 Do\r\n"), std::string::npos);
    EXPECT_NE(pictures.find("   /Im3 Do\r\n"), std::string::npos);
    // The image is drawn 1 point inside the frame on each side: w − 2 by h − 2, at x + 1 and y =
    // 3.
    EXPECT_NE(pictures.find("   " + std::to_string(w - 2) + " 0 0 " + std::to_string(h - 2) + " " + std::to_string(x + 1) +
                            " 3 cm\r\n"),
              std::string::npos);
    // No temporary picture is left behind.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        // This checks the whole temp folder, so any file there starting with "temp-" fails the
        // test.
        EXPECT_EQ(e.path().filename().string().rfind("temp-", 0), std::string::npos) << e.path();
    }
}

TEST_F(PdfWriter, APictureThatDoesNotFitBelowTheTextIsLeftOutOfThatPage) {
    // Divisor 1 makes the picture as wide as the page, so it is taller than any room left below
    // the rows.
    setup.pictures.push_back({0, 1, reports::BuiltinPicture(0)});  // as wide as the page
    GridModel g = ThreeColumns(200);
    const auto objects = Objects(write(g));
    // Full pages leave no room: the picture stream of the first page is empty.
    EXPECT_EQ(objects.at(23), "0\r\n");
}

TEST_F(PdfWriter, AnUppercaseExtensionGetsTheCommentLineAndTheOffsetsCountFromTheHeader) {
    const std::string path = dir.file("GRID.PDF");
    ASSERT_TRUE(reports::WritePdfExport(ThreeColumns(2), path, nullptr, setup));
    const auto check = reportstest::RunCommand("qpdf --check '" + path + "'");
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    const std::string pdf = reportstest::ReadBytes(path);
    // The comment line in front of "%PDF" is why the offsets below are counted from the header.
    EXPECT_EQ(pdf.rfind("; ", 0), 0u) << "the export file helpers write their comment line first";
    // Offsets count from the "%PDF" line.
    const std::size_t header = pdf.find("%PDF-1.4\r\n");
    const std::size_t startxref = pdf.rfind("startxref\r\n");
    // startxref gives the xref offset from the header, not from the file start.
    const std::size_t xref = header + std::stoul(pdf.substr(startxref + 11));
    EXPECT_EQ(pdf.substr(xref, 6), "xref\r\n");
    // The +8 skips "\r\n10 4\r\n". Each xref entry then starts with a 10-digit offset.
    const std::size_t entry10 = pdf.find("\r\n10 4\r\n", xref) + 8;  // objects 10..13; 14 is not used
    EXPECT_EQ(pdf.substr(header + std::stoul(pdf.substr(entry10, 10)), 10), "10 0 obj\r\n");
}

}  // namespace
