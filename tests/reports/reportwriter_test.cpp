// The report writer on the recording print job: margins in both units,
// columns with their gap and font scale, the footer zone and the breaks with
// their footer and continuation header, relative moves, headings wider than
// the column, the end pictures' placement, cancelling, and the messages.
//
// The recording's fixed font model at 600 dpi: 12 pt is 118 pixels a line
// and 50 a character, 8 pt 79 a line (descent 14), 16 pt 157 a line and 67
// a character.
#include <gtest/gtest.h>

#include <algorithm>

#include "bookkeeping/bftestsupport.h"
#include "reports/reportwriter.h"
#include "reporttestsupport.h"
#include "text/messages.h"

namespace {

using platform::RecordedOp;
using reports::ReportWriter;
using reporttest::MakeSetup;
using reporttest::RecordingPrinter;

// Message boxes the writer shows, kept instead of shown.
class KeptMessages final : public platform::MessagePresenter {
public:
    // Every message text in the order it was shown; the tests read back() for the latest one.
    std::vector<std::string> texts;
    // Always answers 1 and ignores the kind and caption, so any question the writer asks gets that
    // same answer.
    int show(int, const std::string&, const std::string& textUtf8) override {
        texts.push_back(textUtf8);
        return 1;
    }
};

// Each test gets a fixed clock and a message presenter that records what it is given. The guards
// are declared after the objects they point at, so they are destroyed first and the service slots
// never point at a destroyed clock or presenter.
class WriterTest : public ::testing::Test {
protected:
    bftest::FakeClock clock;
    platform::ScopedService<platform::Clock> clockGuard{platform::services().clock, &clock};
    KeptMessages messages;
    platform::ScopedService<platform::MessagePresenter> presenterGuard{platform::services().presenter, &messages};

    // Every Text op of the whole recording except the two-blank text "  ", so counts such as the
    // six lines in the cancel test are real lines only.
    std::vector<RecordedOp> textsOf(const platform::Recording& r) const {
        std::vector<RecordedOp> out;
        for (const RecordedOp& op : r.ops)
            if (op.kind == RecordedOp::Text && op.text != "  ") out.push_back(op);
        return out;
    }
    // The texts of page p (1-based).
    std::vector<RecordedOp> pageTexts(const platform::Recording& r, int p) const {
        // The page counter goes up on Begin and on each NewPage, so Begin makes it 1 and ops
        // before Begin are never returned.
        std::vector<RecordedOp> out;
        int page = 0;
        for (const RecordedOp& op : r.ops) {
            if (op.kind == RecordedOp::Begin || op.kind == RecordedOp::NewPage) ++page;
            if (page == p && op.kind == RecordedOp::Text && op.text != "  ") out.push_back(op);
        }
        return out;
    }
    static bool hasText(const std::vector<RecordedOp>& ops, const std::string& t) {
        // Exact match, trailing blanks included, as in "forts... ".
        return std::any_of(ops.begin(), ops.end(), [&](const RecordedOp& op) { return op.text == t; });
    }
};

// At 600 dpi, 2540 hundredths of a millimetre is one inch, or 600 pixels, and 1270 is 300 pixels;
// the inch setup states the same margins as 1000 and 500 thousandths of an inch.
TEST_F(WriterTest, MarginsInHundredthsOfAMillimetreAndThousandthsOfAnInchGiveTheSamePixels) {
    RecordingPrinter printer;
    frame::TReportEnv mm = MakeSetup(1, 2540, 1270, 0, 0);
    frame::TReportEnv inch = mm;
    // With the flag cleared, the same margin fields are read as thousandths of an inch; every
    // other field stays a copy of mm.
    inch.printer.pageSetup.flags &= ~frame::PageSetupHundredthsOfMm;
    inch.printer.pageSetup.marginLeft = 1000;
    inch.printer.pageSetup.marginTop = 500;
    for (const frame::TReportEnv* setup : {&mm, &inch}) {
        ReportWriter w;
        ASSERT_TRUE(w.start("t", *setup));
        EXPECT_EQ(w.leftMargin(), 600);
        EXPECT_EQ(w.topMargin(), 300);
        EXPECT_EQ(w.columnGap(), 0);
        // The right and bottom margins are 0, so only the left and top margins come off the 4960 ×
        // 7016 page.
        EXPECT_EQ(w.printWidth(), 4960 - 600);
        EXPECT_EQ(w.printHeight(), 7016 - 300);
        // The cursor starts at the top-left corner of the printable area.
        EXPECT_EQ(w.cursorX(), 600);
        EXPECT_EQ(w.cursorY(), 300);
        w.finish();
    }
}

// With a zero right margin the writer takes 5 % of the width, 248, and the gap is half of it, 124.
// So printWidth is 4836 and each column is 2418. The fonts are halved: 12 pt becomes 6, and the
// average character width goes from 50 to 25.
TEST_F(WriterTest, TwoColumnsWithoutRightMarginGetFivePerCentAndHalfSizeFonts) {
    RecordingPrinter printer;
    ReportWriter w;
    ASSERT_TRUE(w.start("t", MakeSetup(2)));
    const int right = 248;  // 5 % of 4960
    EXPECT_EQ(w.columnGap(), right / 2);
    EXPECT_EQ(w.printWidth(), 4960 - right / 2);
    EXPECT_EQ(w.columnWidth(), (4960 - right / 2) / 2);
    EXPECT_EQ(w.job()->font().pointSize, 6);
    EXPECT_EQ(w.metrics().averageCharWidth, 25);
    // Under the two-column halving, 'B' gives 8 points.
    w.pushFont('B');
    EXPECT_EQ(w.job()->font().pointSize, 8);
    w.popFont();
    // A lower-case code halves the (already scaled) size once more.
    w.pushFont('n');
    EXPECT_EQ(w.job()->font().pointSize, 3);
    w.popFont();
    w.finish();
}

TEST_F(WriterTest, ALineReachingTheFooterZoneBreaksToANewPageWithFooterAndHeader) {
    RecordingPrinter printer;
    ReportWriter w;
    ASSERT_TRUE(w.start("t", MakeSetup()));
    // The footer zone is three small-font lines: 7016 − 3 × 79 = 6779 with zero margins.
    const int footerTop = w.topMargin() + w.printHeight() - 3 * 79;
    int lines = 0;
    // Writing goes on until the break happens, so the last line written is the one that did not
    // fit and moved to page 2.
    while (w.pageNumber() == 1) {
        // The title given here comes back in the page 1 footer ("forts...") and in the page 2
        // header.
        w.reserveLines("Titel", 1);
        w.writeLine("rad " + std::to_string(++lines));
    }
    w.finish();
    const platform::Recording& r = printer.last();
    ASSERT_EQ(r.pageCount(), 2);
    // Nothing of the body reaches into the footer zone of page 1.
    for (const RecordedOp& op : pageTexts(r, 1)) {
        if (op.text.rfind("rad ", 0) == 0) {
            // y1 + 118 is the bottom of a 12-pt line, which must stay above the footer zone.
            EXPECT_LE(op.y1 + 118, footerTop) << op.text;
        }
    }
    const auto page1 = pageTexts(r, 1);
    EXPECT_TRUE(hasText(page1, "\"Titel\" forts... "));
    EXPECT_TRUE(hasText(page1, "fot 2024-03-15 12:00:00"));
    const auto page2 = pageTexts(r, 2);
    ASSERT_GE(page2.size(), 3u);
    // The page number is right-aligned to three places ("  2").
    EXPECT_EQ(page2[0].text, "forts.. \"Titel\" sida:   2");
    // The line that did not fit is the first body line of page 2, below
    // the header, the rule and an empty line of the small font.
    EXPECT_EQ(page2[1].text, "rad " + std::to_string(lines));
    // 2 × 79 + 14 = 172 pixels between the top of the header and the top of the first body line.
    EXPECT_EQ(page2[1].y1, page2[0].y1 + 2 * 79 + 14);  // two small-font lines and the rule
    // The last page's footer: an empty first line (nothing drawn), then
    // text, date and time on the second footer line.
    EXPECT_EQ(page2[page2.size() - 2].text, "rad " + std::to_string(lines));
    EXPECT_EQ(page2.back().text, "fot 2024-03-15 12:00:00");
    // 6779 + 158 = 6937.
    EXPECT_EQ(page2.back().y1, footerTop + 2 * 79);
    // A normal finish ends the job with End; a cancelled job ends with Abort instead, as in the
    // cancel test.
    EXPECT_EQ(r.ops.back().kind, RecordedOp::End);
}

TEST_F(WriterTest, WithTwoColumnsTheFirstBreakGoesToTheSecondColumnOfTheSamePage) {
    RecordingPrinter printer;
    ReportWriter w;
    ASSERT_TRUE(w.start("t", MakeSetup(2)));
    // The loop stops at the first column break, which stays on page 1 because a second column is
    // still free.
    while (w.column() == 1) {
        w.reserveLines("", 1);
        w.writeLine("x");
    }
    EXPECT_EQ(w.pageNumber(), 1);
    w.reserveLines("", 1);
    w.tab(1);
    w.write("zweite");
    const auto texts = textsOf(*printer.factory.recordings.back());
    ASSERT_FALSE(texts.empty());
    // tab(1) is one half-size character, 25 pixels, from the left edge of column 2: 2418 + 124 +
    // 25 = 2567.
    EXPECT_EQ(texts.back().x1, w.columnWidth() + w.columnGap() + 25);
    w.finish();
    EXPECT_EQ(printer.last().pageCount(), 1);
}

TEST_F(WriterTest, EmptyTitleHeaderHasTwoBlanksBeforeSida) {
    RecordingPrinter printer;
    ReportWriter w;
    ASSERT_TRUE(w.start("t", MakeSetup()));
    while (w.pageNumber() == 1) w.reserveLines("", 1);
    w.finish();
    EXPECT_TRUE(hasText(pageTexts(printer.last(), 2), "forts..  sida:   2"));
    // Page 1's footer continuation is "forts... " with nothing after it, because the title is
    // empty.
    EXPECT_TRUE(hasText(pageTexts(printer.last(), 1), "forts... "));
}

TEST_F(WriterTest, NegativeTabsMoveRightOfTheCursor) {
    RecordingPrinter printer;
    ReportWriter w;
    // 1000 hundredths of a millimetre is 1000 / 2540 × 600 = 236.2 pixels, kept as 236.
    ASSERT_TRUE(w.start("t", MakeSetup(1, 1000)));  // left margin 236 pixels
    // A positive tab is a column counted from the left margin: 10 × 50 = 500.
    w.tab(10);
    EXPECT_EQ(w.cursorX(), w.leftMargin() + 500);
    // A negative tab moves right of the cursor: 500 + 3 × 50 = 650.
    w.tab(-3);
    EXPECT_EQ(w.cursorX(), w.leftMargin() + 650);
    // A negative pixel tab moves 7 pixels to the right: 657.
    w.tabPixels(-7);
    EXPECT_EQ(w.cursorX(), w.leftMargin() + 657);
    w.write("abc");
    // Writing "abc" advances three characters: 657 + 150 = 807.
    EXPECT_EQ(w.cursorX(), w.leftMargin() + 807);
    const int y = w.cursorY();
    // x = 2 is an absolute column (100 pixels); y = −2 moves two 12-pt lines down from the current
    // y.
    w.gotoXY(2, -2);
    EXPECT_EQ(w.cursorX(), w.leftMargin() + 100);
    EXPECT_EQ(w.cursorY(), y + 2 * 118);
    w.finish();
}

TEST_F(WriterTest, AHeadingLongerThanTheColumnMovesRelativelyFromTheCursor) {
    RecordingPrinter printer;
    ReportWriter w;
    ASSERT_TRUE(w.start("t", MakeSetup()));
    const int before = w.cursorX();
    const std::string text(200, 'x');
    w.heading(text);
    w.finish();
    // The heading uses the 16-pt font: 4960 / 67 = 74 characters fit in the column.
    const int columnChars = 4960 / 67;
    // (74 − 200) / 2 = −63, so the move is 63 characters to the right: x1 = before + 63 × 67 =
    // before + 4221.
    const int move = -((columnChars - 200) / 2);  // a negative column: a move to the right
    const auto texts = textsOf(printer.last());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, text);
    EXPECT_EQ(texts[0].x1, before + move * 67);
    EXPECT_EQ(texts[0].font.pointSize, 16);
}

TEST_F(WriterTest, PicturesOfSizeFourFillRowsRightToLeftThenTheRowAbove) {
    RecordingPrinter printer(2400, 7016, 600);
    frame::TReportEnv setup = MakeSetup();
    // Every picture entry is switched on at a quarter of the page width; the test expects five
    // frames.
    for (auto& p : setup.pictures) {
        p.active = 1;
        p.divisor = 4;
    }
    ReportWriter w;
    ASSERT_TRUE(w.start("t", setup));
    w.pictures();
    w.finish();
    std::vector<RecordedOp> rects;
    for (const RecordedOp& op : printer.last().ops)
        if (op.kind == RecordedOp::Rect) rects.push_back(op);
    ASSERT_EQ(rects.size(), 5u);
    // The width is (2400 − 8) / 4 = 598, which gives frames at a 600-pixel step.
    const int width = (2400 - 8) / 4;
    EXPECT_EQ(width, 598);
    // The first row is filled from the right: 1800, 1200, 600, 0. The fifth frame starts the row
    // above, again at the right.
    const int xs[] = {1800, 1200, 600, 0, 1800};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rects[i].x1, xs[i]) << i;
        EXPECT_EQ(rects[i].x2 - rects[i].x1, width) << i;
    }
    const int height = rects[0].y2 - rects[0].y1;
    EXPECT_EQ(height, 398);  // 200 × 598 / 300
    for (int i = 1; i < 4; ++i) EXPECT_EQ(rects[i].y1, rects[0].y1);
    // The row above is one frame height plus 2 pixels higher.
    EXPECT_EQ(rects[4].y1, rects[0].y1 - height - 2);
    // The first row stands on the footer zone.
    EXPECT_EQ(rects[0].y2, 7016 - 3 * 79 - 2);
    // Without picture files the built-in pictures are drawn inside the frames.
    std::vector<std::string> sources;
    for (const RecordedOp& op : printer.last().ops)
        if (op.kind == RecordedOp::Picture) sources.push_back(op.text);
    // The built-in pictures are taken in order, one for each frame.
    EXPECT_EQ(sources, (std::vector<std::string>{"PrBildres0", "PrBildres1", "PrBildres2", "PrBildres3", "PrBildres4"}));
}

TEST_F(WriterTest, APictureThatFitsNowhereAboveTheCursorIsLeftOut) {
    RecordingPrinter printer(2400, 7016, 600);
    frame::TReportEnv setup = MakeSetup();
    setup.pictures[0].active = 1;
    // Divisor 1 asks for a single picture of the full width.
    setup.pictures[0].divisor = 1;
    ReportWriter w;
    ASSERT_TRUE(w.start("t", setup));
    // A positive y is an absolute line: 55 × 118 = 6490 pixels down from the top margin of 0.
    w.gotoXY(0, 55);  // near the bottom
    w.pictures();
    w.finish();
    for (const RecordedOp& op : printer.last().ops) EXPECT_NE(op.kind, RecordedOp::Picture);
}

TEST_F(WriterTest, CancelStopsAllOutputAndTheEndStillFreesEverything) {
    RecordingPrinter printer;
    reporttest::ProgressLog log;
    // poll() answers true once polls exceed 5, which is on the sixth poll.
    log.cancelAfterPolls = 5;
    ReportWriter w(reporttest::ProgressInto(log));
    ASSERT_TRUE(w.start("t", MakeSetup()));
    EXPECT_TRUE(log.alive);
    int written = 0;
    for (int i = 0; i < 200 && !w.aborted(); ++i) {
        w.reserveLines("", 1);
        w.writeLine("rad");
        ++written;
    }
    EXPECT_TRUE(w.aborted());
    // Six lines go out before aborted() turns true.
    EXPECT_EQ(written, 6);
    // Writing after the cancel draws nothing; the text count below stays 6.
    w.writeLine("after");
    w.finish();
    EXPECT_FALSE(w.running());
    // finish() still destroys the progress window after a cancel.
    EXPECT_FALSE(log.alive);
    const platform::Recording& r = printer.last();
    // A cancelled job ends with Abort and never with End.
    EXPECT_EQ(r.ops.back().kind, RecordedOp::Abort);
    for (const RecordedOp& op : r.ops) EXPECT_NE(op.kind, RecordedOp::End);
    EXPECT_EQ(textsOf(r).size(), 6u);
}

TEST_F(WriterTest, ProgressShowsDeviceTitleCountsAndStatus) {
    RecordingPrinter printer;
    reporttest::ProgressLog log;
    ReportWriter w(reporttest::ProgressInto(log));
    ASSERT_TRUE(w.start("grundbok", MakeSetup()));
    w.count(3, 7);
    w.status(2, "VerNr:   3");
    w.finish();
    // The order is fixed: device, job title prefixed by frame::ProgramId and a colon, page count,
    // then the count and status calls in the order they were made.
    const std::vector<std::string> expected = {"device PDF-fil,,", "job " + frame::ProgramId + ":grundbok", "pages 1",
                                               "count 3/7", "status2 VerNr:   3"};
    EXPECT_EQ(log.shown, expected);
}

// A push without a pop leaves depth 1. finish() reports it in a message whose number is
// right-aligned to three places, then empties the font stack.
TEST_F(WriterTest, UnbalancedFontsAreReportedAndEmptiedAtTheEnd) {
    RecordingPrinter printer;
    ReportWriter w;
    ASSERT_TRUE(w.start("t", MakeSetup()));
    w.pushFont('B');
    w.finish();
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts.back(), "  1 savefontc<>0 prexit");
    EXPECT_EQ(w.fontDepth(), 0);
}

TEST_F(WriterTest, APrinterThatCannotBeOpenedStartsNothing) {
    RecordingPrinter printer;
    // With refuseWith set, the factory refuses to open the job.
    printer.factory.refuseWith = "Skrivaren finns inte: x";
    ReportWriter w;
    EXPECT_FALSE(w.start("t", MakeSetup()));
    EXPECT_FALSE(w.running());
    ASSERT_FALSE(messages.texts.empty());
    // The user sees the writer's own text, not the factory's refusal text.
    EXPECT_EQ(messages.texts.back(), "Kan ej skapa vald skrivare enligt inst\xC3\xA4llningar");
    // A writer that never started records nothing when it finishes.
    w.finish();  // does nothing
    EXPECT_TRUE(printer.factory.recordings.empty());
}

TEST_F(WriterTest, AStoredPrinterThatIsAwayPrintsOnThePdfPrinter) {
    RecordingPrinter printer;
    frame::TReportEnv setup = MakeSetup();
    // "Borta" is a device name the factory does not know, so the target falls back to the PDF
    // printer.
    setup.printer.deviceName = "Borta";
    ReportWriter w;
    ASSERT_TRUE(w.start("t", setup));
    w.finish();
    EXPECT_EQ(printer.factory.targets.back().deviceName, "PDF-fil");
}

}  // namespace
