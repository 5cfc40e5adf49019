// Label sheets: the cells of the rows and columns, how copies fill the
// sheets, the column limit, the copy question, the six-font fitting,
// picture labels, and the stop when labels cannot fit on the page.
#include <gtest/gtest.h>

#include <tuple>

#include "registers/labelprint.h"
#include "registers/labels.h"
#include "registers_support.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace {

using registers::LabelPrint;
using registers::LabelRect;
using regtest::FakeHost;
using regtest::RecordingPrinter;
using regtest::LabelSetup;

// At 254 dots per inch a device pixel is a tenth of a millimetre.
constexpr int TenthDpi = 254;

// "Laser 3x8": 3 labels a row, 8 rows, 60 × 32 mm labels.
frame::TLabelEnv Laser3x8(int copies) { return LabelSetup(-50, -20, 600, 320, 703, 360, 3, 8, copies); }

// Returns pointers into the recording's own op list, in recorded order, so they stay valid only
// while that recording lives.
std::vector<const platform::RecordedOp*> Ops(const platform::Recording& r, platform::RecordedOp::Kind kind) {
    std::vector<const platform::RecordedOp*> out;
    for (const auto& op : r.ops)
        if (op.kind == kind) out.push_back(&op);
    return out;
}

// The spans are in device units with y growing negative downwards. Each label sits in the middle
// of its pitch, so the spare room (pitch minus size) is split evenly on both sides.
TEST(LabelSpans, RowsAndColumnsAreCentredInTheirPitch) {
    const frame::TLabelEnv e = LabelSetup(-50, 100, 600, 350, 703, 370, 3, 8, 1);
    // Row 1: spare room 370 − 350 = 20, half is 10, so the top is −100 − 10 = −110 and the bottom
    // is −110 − 350 = −460. Row 2 is one row pitch lower: −110 − 370 = −480, down to −830.
    EXPECT_EQ(registers::LabelRowSpan(e, 1).first, -110);
    EXPECT_EQ(registers::LabelRowSpan(e, 1).second, -460);
    EXPECT_EQ(registers::LabelRowSpan(e, 2).first, -480);
    EXPECT_EQ(registers::LabelRowSpan(e, 2).second, -830);
    // (703 - 600) / 2 = 51.5: the halves go to the even neighbour.
    const struct { int k, left, right; } columns[] = {{1, 2, 602}, {2, 704, 1304}, {3, 1408, 2008}};
    // Column k starts at −50 + (k − 1) × 703 + 51.5. That gives 1.5, 704.5 and 1407.5, which round
    // half-even to 2, 704 and 1408; each right edge is 600 further on.
    for (const auto& c : columns) {
        EXPECT_EQ(registers::LabelColumnSpan(e, c.k).first, c.left) << c.k;
        EXPECT_EQ(registers::LabelColumnSpan(e, c.k).second, c.right) << c.k;
    }
}

// Exact halves go to the even neighbour on both signs. Other fractions go to the nearest integer
// (1.4 → 1, −0.6 → −1). The 1791.5 case is the size of the giro box positions.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct { double v; int r; } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-1.5, -2}, {-2.5, -2}, {1791.5, 1792},
                                                 {1.4, 1}, {-0.6, -1}};
    for (const auto& c : cases) EXPECT_EQ(registers::RoundHalfEven(c.v), c.r) << c.v;
}

// Prints n items and returns (sheet, row, column) of every cell drawn.
std::vector<std::tuple<int, int, int>> PrintItems(LabelPrint& print, int n) {
    // Each item gets its own PrintLabelSheet call, and the callback runs once per copy. The
    // callback reads the sheet, row and column that LabelPrint reports while the cell is being
    // drawn.
    std::vector<std::tuple<int, int, int>> cells;
    for (int i = 1; i <= n; ++i) {
        // Reports the item's place (i of n) before its cells are laid out. The first report
        // reaches the host as "1/13".
        print.prcount(i, n);
        print.PrintLabelSheet([&](const LabelRect&) { cells.emplace_back(print.sheet(), print.row(), print.column()); });
    }
    return cells;
}

TEST(LabelSheets, ThirteenLabelsTwiceFillOneSheetAndTwoCellsOfTheNext) {
    RecordingPrinter printer;
    FakeHost host;
    frame::TLabelEnv e = Laser3x8(2);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    const auto cells = PrintItems(print, 13);
    print.StopLabelPrint();

    ASSERT_EQ(cells.size(), 26u);
    // Cells fill row by row: cell 23 is sheet 1, row 8, column 3.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(cells[static_cast<std::size_t>(i)], std::make_tuple(1, i / 3 + 1, i % 3 + 1)) << i;
    EXPECT_EQ(cells[24], std::make_tuple(2, 1, 1));
    EXPECT_EQ(cells[25], std::make_tuple(2, 1, 2));
    EXPECT_EQ(printer.last().pageCount(), 2);
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(host.counts.front(), "1/13");
    EXPECT_NE(std::find(host.statuses.begin(), host.statuses.end(), "2:Ark nr:  2"), host.statuses.end());
}

// The column count is capped at eight while printing, so the ninth item starts row 2. The cap is
// written into the setup LabelPrint was given by reference, and StopLabelPrint puts the nine back.
TEST(LabelSheets, NineColumnsAreUsedAsEightAndTheSetupKeepsNine) {
    RecordingPrinter printer;
    FakeHost host;
    frame::TLabelEnv e = LabelSetup(0, 0, 180, 300, 200, 360, 9, 8, 1);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    const auto cells = PrintItems(print, 9);
    EXPECT_EQ(e.columns, 8);
    print.StopLabelPrint();
    EXPECT_EQ(e.columns, 9);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[7], std::make_tuple(1, 1, 8));
    EXPECT_EQ(cells[8], std::make_tuple(1, 2, 1));
}

// A copy count of zero makes StartLabelPrint ask the host once, offering 1. The answer 2 gives 3 ×
// 2 = 6 cells. After stopping, the setup reads one copy, not the zero it started with.
TEST(LabelSheets, CopiesZeroAreAskedForOnceAndLeftAsOne) {
    RecordingPrinter printer;
    FakeHost host;
    host.answer = 2;
    frame::TLabelEnv e = Laser3x8(0);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    EXPECT_EQ(PrintItems(print, 3).size(), 6u);
    print.StopLabelPrint();
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], "Antal kopior:");
    EXPECT_EQ(host.initials[0], 1);
    EXPECT_EQ(e.copies, 1);
}

// With the cell top at 0 and a 360 pitch, row 9 starts 2880 down and row 10 starts 3240 down, past
// the 2970-high page. So 9 rows × 3 columns = 27 cells fit on sheet 1, and cell 27 opens sheet 2.
TEST(LabelSheets, CellsBelowThePageGoOnTheNextSheet) {
    RecordingPrinter printer;  // A4: 2970 tenths of a millimetre high
    FakeHost host;
    frame::TLabelEnv e = LabelSetup(-50, -20, 600, 320, 703, 360, 3, 12, 1);  // rows 10..12 lie below the page
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    const auto cells = PrintItems(print, 30);
    print.StopLabelPrint();
    ASSERT_EQ(cells.size(), 30u);
    EXPECT_EQ(cells[26], std::make_tuple(1, 9, 3));
    EXPECT_EQ(cells[27], std::make_tuple(2, 1, 1));
}

// A top margin of 3500 puts row 1 below the page. No cell is ever drawn, the print stops with the
// shared message, and the job ends with exactly one Abort op.
TEST(LabelSheets, LabelsThatCannotFitOnAnySheetStopWithAMessage) {
    RecordingPrinter printer;
    FakeHost host;
    frame::TLabelEnv e = LabelSetup(-50, 3500, 600, 320, 703, 360, 3, 8, 1);  // the first row below the page
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    EXPECT_TRUE(PrintItems(print, 5).empty());
    EXPECT_TRUE(print.stopped());
    EXPECT_EQ(text::LastMessage(), registers::LabelsDoNotFitText());
    print.StopLabelPrint();
    EXPECT_TRUE(Ops(printer.last(), platform::RecordedOp::Abort).size() == 1);
}

TEST(LabelSheets, CancellingStopsBeforeTheNextCell) {
    RecordingPrinter printer;
    FakeHost host;
    host.cancelAfterStatuses = 6;  // three labels: each shows its line and its count
    frame::TLabelEnv e = Laser3x8(1);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    for (int i = 0; i < 10; ++i)
        print.PrintLabelSheet([&](const LabelRect& cell) { print.PrintLabelCell("Anna", cell); });
    print.StopLabelPrint();
    EXPECT_EQ(print.labelCount(), 3);
}

// The factory refuses to open a job. StartLabelPrint fails and passes on the factory's text as the
// last message. The copy count still reads 1 after StopLabelPrint.
TEST(LabelSheets, NoPrinterNoPrintoutAndTheSetupIsRestored) {
    RecordingPrinter printer;
    printer.factory.refuseWith = "skrivaren saknas";
    FakeHost host;
    frame::TLabelEnv e = Laser3x8(0);
    LabelPrint print(e, host);
    EXPECT_FALSE(print.StartLabelPrint("etiketter"));
    EXPECT_EQ(text::LastMessage(), "skrivaren saknas");
    print.StopLabelPrint();
    EXPECT_EQ(e.copies, 1);
}

// Anna fits in the first (16-point) font, so one text op is drawn, centred both ways in cell 1.
TEST(LabelCells, AShortTextIsDrawnInTheLargeFontCentredInItsCell) {
    RecordingPrinter printer(2100, 2970, TenthDpi);
    FakeHost host;
    frame::TLabelEnv e = Laser3x8(1);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    print.PrintLabelSheet([&](const LabelRect& cell) { print.PrintLabelCell("Anna", cell); });
    print.StopLabelPrint();

    const auto texts = Ops(printer.last(), platform::RecordedOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->font.pointSize, 16);
    const int width = platform::ModelFontMeasurer().textWidth(texts[0]->font, TenthDpi, "Anna");
    // Cell 2..602 × 0..-320; the model's 16-point line is 65 + 2 high.
    EXPECT_EQ(texts[0]->x1, 2 + registers::RoundHalfEven((600 - width) / 2.0));
    // (320 − 67) / 2 = 126.5, which rounds half-even to 126.
    EXPECT_EQ(texts[0]->y1, registers::RoundHalfEven((320 - 67) / 2.0));
    EXPECT_EQ(host.statuses.front(), "1:Anna");
    EXPECT_EQ(host.statuses.back(), "3:Antal :  1");
}

// The model's metrics, noting the size of every font a text is measured in.
class NotingMeasurer : public platform::FontMeasurer {
public:
    platform::TextMetrics metrics(const platform::FontSpec& font, int dpi) const override {
        return model.metrics(font, dpi);
    }
    // Notes a point size only when it differs from the last one noted and the text is not a lone
    // space. Repeated measurements in one font therefore show once in the fallback order. sizes is
    // mutable because textWidth is const.
    int textWidth(const platform::FontSpec& font, int dpi, const std::string& utf8) const override {
        if (utf8 != " " && (sizes.empty() || sizes.back() != font.pointSize)) sizes.push_back(font.pointSize);
        return model.textWidth(font, dpi, utf8);
    }
    platform::ModelFontMeasurer model;
    mutable std::vector<int> sizes;
};

// Every job it opens is a 2100 × 2970 recording surface at 254 dpi that measures through the
// noting measurer. It keeps the shared recording so the test can read it after the job is gone. It
// never sets the message and never refuses.
class MeasuredJobs : public platform::PrintJobFactory {
public:
    std::unique_ptr<platform::PrintJob> open(const platform::PrintTarget&, std::string&) override {
        auto job = std::make_unique<platform::RecordingSurface>(2100, 2970, TenthDpi, &measurer);
        recording = job->sharedRecording();
        return job;
    }
    NotingMeasurer measurer;
    std::shared_ptr<platform::Recording> recording;
};

// 240 W's fit in none of the fonts. The measurer sees 16, 12 and 10, then their halves 8, 6 and 5.
// The text is then drawn once at 5 points from the cell's top-left corner (2, 0).
TEST(LabelCells, ATextTooLongForEveryFontIsDrawnSmallAtHalfSizeFromTheCorner) {
    MeasuredJobs jobs;
    // The previous factory is put back afterwards so later tests print through it again.
    platform::PrintJobFactory* previous = platform::printJobFactorySlot();
    platform::printJobFactorySlot() = &jobs;
    FakeHost host;
    frame::TLabelEnv e = Laser3x8(1);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    const std::string word(240, 'W');
    print.PrintLabelSheet([&](const LabelRect& cell) { print.PrintLabelCell(word, cell); });
    print.StopLabelPrint();
    platform::printJobFactorySlot() = previous;

    // Large, middle, small, then each at half size.
    EXPECT_EQ(jobs.measurer.sizes, (std::vector<int>{16, 12, 10, 8, 6, 5}));
    const auto texts = Ops(*jobs.recording, platform::RecordedOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->font.pointSize, 5);
    EXPECT_EQ(texts[0]->x1, 2);
    EXPECT_EQ(texts[0]->y1, 0);
}

// The address is converted to the stored code page, as labels hold it. Its five lines push it
// below the large font. Every line is drawn in one size, each lower than the one before, and all
// inside the cell.
TEST(LabelCells, ALongerTextFallsToASmallerFontAndWraps) {
    RecordingPrinter printer(2100, 2970, TenthDpi);
    FakeHost host;
    frame::TLabelEnv e = Laser3x8(1);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    const std::string address = text::Utf8ToAnsi(
        "Anna Andersson\r\nStorgatan 12 lägenhet 1102 trappa 4\r\n123 45 Lilla Ödeby\r\nSverige\r\nMer text här");
    print.PrintLabelSheet([&](const LabelRect& cell) { print.PrintLabelCell(address, cell); });
    print.StopLabelPrint();
    const auto texts = Ops(printer.last(), platform::RecordedOp::Text);
    ASSERT_GE(texts.size(), 5u);
    EXPECT_LT(texts[0]->font.pointSize, 16);
    for (std::size_t i = 1; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i]->font.pointSize, texts[0]->font.pointSize);
        EXPECT_GT(texts[i]->y1, texts[i - 1]->y1);
    }
    for (const auto* t : texts) {
        EXPECT_GE(t->x1, 2);
        EXPECT_GE(t->y1, 0);
        EXPECT_LT(t->y1, 320);
    }
}

// Records every path it is asked for. When succeed is set, it fills a 2 × 2 picture of one pixel
// value tagged with that path; otherwise it fails and leaves out untouched.
class FakePictures : public platform::PictureLoader {
public:
    bool load(const std::string& path, platform::Picture& out) override {
        paths.push_back(path);
        if (!succeed) return false;
        out.width = 2;
        out.height = 2;
        out.pixels.assign(4, 0xFF000000u);
        out.source = path;
        return true;
    }
    bool succeed = true;
    std::vector<std::string> paths;
};

// A picture label starts with "bitmap" in any letter case on its first line. The name is the rest
// of that line, taken as is, including a leading space. The word on a later line does not count.
TEST(LabelCells, APictureLabelInLowerCaseIsStretchedIntoTheCell) {
    std::string name;
    EXPECT_TRUE(registers::IsPictureLabel("bitmap /tmp/bild.png\r\nandra raden", &name));
    EXPECT_EQ(name, " /tmp/bild.png");
    EXPECT_TRUE(registers::IsPictureLabel("BITMAP/tmp/bild.png", &name));
    EXPECT_EQ(name, "/tmp/bild.png");
    EXPECT_FALSE(registers::IsPictureLabel("Anna\r\nbitmap x", &name));

    RecordingPrinter printer(2100, 2970, TenthDpi);
    FakePictures pictures;
    platform::PictureLoader* previous = platform::pictureLoaderSlot();
    platform::pictureLoaderSlot() = &pictures;
    FakeHost host;
    frame::TLabelEnv e = Laser3x8(1);
    LabelPrint print(e, host);
    ASSERT_TRUE(print.StartLabelPrint("etiketter"));
    print.PrintLabelSheet([&](const LabelRect& cell) { print.PrintLabelCell("BITMAP/tmp/bild.png", cell); });
    // The second picture fails to load. It draws nothing but still counts as a label, and the
    // message quotes the path with its leading space.
    pictures.succeed = false;
    print.PrintLabelSheet([&](const LabelRect& cell) { print.PrintLabelCell("bitmap /tmp/saknas.png", cell); });
    print.StopLabelPrint();
    platform::pictureLoaderSlot() = previous;

    EXPECT_EQ(pictures.paths, (std::vector<std::string>{"/tmp/bild.png", " /tmp/saknas.png"}));
    const auto drawn = Ops(printer.last(), platform::RecordedOp::Picture);
    ASSERT_EQ(drawn.size(), 1u);
    // The picture is stretched over the whole cell, given in positive page coordinates: 2..602
    // across, 0..320 down.
    EXPECT_EQ(std::make_tuple(drawn[0]->x1, drawn[0]->y1, drawn[0]->x2, drawn[0]->y2), std::make_tuple(2, 0, 602, 320));
    EXPECT_EQ(print.labelCount(), 2);
    EXPECT_EQ(text::LastMessage(), "kan ej ladda filen \" /tmp/saknas.png\"");
}

}  // namespace
