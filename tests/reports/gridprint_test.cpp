// The grid printed through the report writer, on the recording print job:
// the page as a golden file, columns at the widths of their widest cells in
// the printer's small font, rows wider than the page wrapped from the left
// edge, and a printer that cannot start printing nothing.
#include "reports/gridprint.h"

#include <gtest/gtest.h>

#include "bookkeeping/bftestsupport.h"
#include "reports_testsupport.h"
#include "reporttestsupport.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace {

using reports::GridModel;
using reportstest::Row;

GridModel SmallGrid() {
    GridModel g(text::Utf8ToAnsi("BFTULOW64: huvudbok: Testbas: 1020 Kassa"));
    Row(g, {"ver", "datum", "text", "debet", "kredit"});
    Row(g, {"2", "2024-02-02", text::Utf8ToAnsi("Insättning").c_str(), "50.00", ""});
    Row(g, {"1", "2024-01-02", "Hyra jan", "", "300.00"});
    return g;
}

// The x of every text drawn, by text (the first time it is drawn).
std::map<std::string, int> TextX(const platform::Recording& r) {
    std::map<std::string, int> xs;
    for (const platform::RecordedOp& op : r.ops)
        if (op.kind == platform::RecordedOp::Text) xs.emplace(op.text, op.x1);
    return xs;
}

TEST(GridPrint, ThePageHasTheCaptionInTheLargeFontAndEveryRowUnderARule) {
    bftest::FakeClock clock;  // the footer's date
    platform::ScopedService<platform::Clock> clockGuard{platform::services().clock, &clock};
    reporttest::RecordingPrinter printer;
    reports::ReportWriter w;
    const GridModel g = SmallGrid();
    ASSERT_TRUE(reports::PrintGrid(w, g, reporttest::MakeSetup(1, 1000, 1000, 1000, 1000)));
    const std::string dump = printer.last().dump(true);
    EXPECT_EQ(dump, reportstest::Golden("gridprint.txt", dump));
    const auto texts = printer.last().texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text::AnsiToUtf8(g.caption())), 1) << "the heading, once";
    EXPECT_NE(std::find(texts.begin(), texts.end(), text::AnsiToUtf8(g.cell(2, 1))), texts.end());
}

TEST(GridPrint, ColumnsStandSideBySideAtTheWidthsOfTheirWidestCells) {
    reporttest::RecordingPrinter printer;
    reports::ReportWriter w;
    const GridModel g = SmallGrid();
    ASSERT_TRUE(reports::PrintGrid(w, g, reporttest::MakeSetup()));
    const auto xs = TextX(printer.last());
    // Column 1 starts where the widest cell of column 0 (" ver   ") ends, and so on.
    w.start("m", reporttest::MakeSetup());
    w.pushFont('S');
    const std::vector<int> widths = reports::GridPrintColumnWidths(w, g);
    EXPECT_EQ(widths[0], w.textWidth(" ver   "));
    EXPECT_EQ(widths[2], w.textWidth(" Ins\xE4ttning   "));
    w.popFont();
    w.finish(true);
    const int left = xs.at(" ver   ");
    EXPECT_EQ(xs.at(" datum   "), left + widths[0]);
    EXPECT_EQ(xs.at(" text   "), left + widths[0] + widths[1]);
    EXPECT_EQ(xs.at(" kredit   "), left + widths[0] + widths[1] + widths[2] + widths[3]);
}

TEST(GridPrint, ARowWiderThanThePageGoesOnInTheNextLineFromTheLeftEdge) {
    // A narrow page: 700 pixels at 600 dpi.
    reporttest::RecordingPrinter printer(700, 7016, 600);
    reports::ReportWriter w;
    GridModel g("bred");
    Row(g, {"ettlangtord", "tvalangaord", "trelangaord", "fyralangaord"});
    ASSERT_TRUE(reports::PrintGrid(w, g, reporttest::MakeSetup()));
    const auto& ops = printer.last().ops;
    int firstX = -1, firstY = -1, wrappedX = -1, wrappedY = -1;
    for (const auto& op : ops) {
        if (op.kind != platform::RecordedOp::Text) continue;
        if (op.text == " ettlangtord   ") firstX = op.x1, firstY = op.y1;
        if (firstX >= 0 && op.text != " ettlangtord   " && op.text.find("langa") != std::string::npos && op.x1 == firstX) {
            wrappedX = op.x1;
            wrappedY = op.y1;
            break;
        }
    }
    ASSERT_GE(firstX, 0);
    EXPECT_EQ(wrappedX, firstX) << "a later cell starts again at the left edge";
    EXPECT_GT(wrappedY, firstY) << "on a line further down";
}

TEST(GridPrint, APrinterThatCannotStartPrintsNothing) {
    reporttest::RecordingPrinter printer;
    printer.factory.refuseWith = "ingen skrivare";
    reports::ReportWriter w;
    EXPECT_FALSE(reports::PrintGrid(w, SmallGrid(), reporttest::MakeSetup()));
    EXPECT_TRUE(printer.factory.recordings.empty());
    EXPECT_FALSE(w.running());
}

}  // namespace
