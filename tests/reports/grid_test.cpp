// The grid's table: the default 5 x 5 start and the growth to the largest
// index reached, the blanks around every cell, the column widths at the
// grid's scale, and the filling operations handing the grid over.
#include "reports/grid.h"

#include <gtest/gtest.h>

#include "config/glodefs.h"
#include "platform/services.h"
#include "reports/ledgerviews.h"
#include "reports_testsupport.h"

namespace {

using reports::GridModel;

// Trace: after a and b the current column is 2 and the count stays 5. c moves on to column 3, so
// the count drops to 4, below the default. d and e reach column 5, so the count is 6. For rows,
// each gridcellln moves one row down: reaching row 4 gives 5 rows and reaching row 5 gives 6.
TEST(GridFilling, StartsWithFiveColumnsAndRowsAndGrowsToTheLargestIndexReachedPlusOne) {
    GridModel g("t");
    EXPECT_EQ(g.columnCount(), 5);
    EXPECT_EQ(g.rowCount(), 5);
    g.gridcell("a");
    g.gridcell("b");
    EXPECT_EQ(g.columnCount(), 5) << "columns 0..2 keep the default";
    g.gridcell("c");  // moves on to column 3: the count becomes exactly 4
    EXPECT_EQ(g.columnCount(), 4);
    g.gridcell("d");
    g.gridcellln("e");  // written at 4, moved on to 5
    EXPECT_EQ(g.columnCount(), 6);
    EXPECT_EQ(g.currentColumn(), 0);
    EXPECT_EQ(g.currentRow(), 1);
    for (int r = 1; r <= 2; ++r) g.gridcellln("x");
    EXPECT_EQ(g.rowCount(), 5) << "rows 0..3 keep the default";
    g.gridcellln("x");  // on row 3, moved on to row 4
    EXPECT_EQ(g.rowCount(), 5);
    g.gridcellln("x");  // on row 4, moved on to row 5
    EXPECT_EQ(g.rowCount(), 6);
    // cell takes column, then row: e sits at column 4 of row 0, the last x at column 0 of row 4,
    // and row 5 has nothing.
    EXPECT_EQ(g.cell(4, 0), " e   ");
    EXPECT_EQ(g.cell(0, 4), " x   ");
    EXPECT_EQ(g.cell(0, 5), "");
}

// An empty gridcell still writes four blanks, while an empty gridcellln only ends the row. Markup
// is stored as it is. A 300-character text keeps 255 characters before the four padding blanks are
// added.
TEST(GridFilling, EveryCellGetsOneBlankBeforeAndThreeAfterAndAnEmptyRowEndAddsNoCell) {
    GridModel g;
    g.gridcell("");
    g.gridcell("A&B<C");
    g.gridcellln("");
    g.gridcellln("sista");
    EXPECT_EQ(g.cell(0, 0), "    ");
    EXPECT_EQ(g.cell(1, 0), " A&B<C   ");
    EXPECT_EQ(g.cell(2, 0), "") << "gridcellln with an empty text writes no cell";
    EXPECT_EQ(g.cell(0, 1), " sista   ");
    GridModel longText;
    longText.gridcell(std::string(300, 'x'));
    EXPECT_EQ(longText.cell(0, 0).size(), 1u + 255u + 3u);
}

TEST(GridScale, TheGridTakesEightTenthsOfAWindowScaleAbove100) {
    struct Case {
        int frameScale, gridScale;
    };
    // 0.8 times the scale: 150 gives 120, 200 gives 160 and 300 gives 240. 125 gives exactly 100,
    // the same as 100 itself.
    for (const Case& c : {Case{100, 100}, Case{125, 100}, Case{150, 120}, Case{200, 160}, Case{300, 240}}) {
        EXPECT_EQ(reports::GridScaleFor(c.frameScale), c.gridScale) << c.frameScale;
    }
}

TEST(GridWidths, ACellWidensItsColumnToItsTextAtTheScaleAndNeverNarrowsIt) {
    // Advances of the grid font at 11 pixels: a blank 3, "i" 2, "m" 9, "W" 10.
    EXPECT_EQ(reports::GridTextWidth(" "), 3);
    EXPECT_EQ(reports::GridTextWidth("i"), 2);
    EXPECT_EQ(reports::GridTextWidth("m"), 9);
    EXPECT_EQ(reports::GridTextWidth("W"), 10);
    EXPECT_EQ(reports::GridTextWidth("\xE5"), 6) << "a Swedish letter has its own width";

    struct Case {
        int scale;
        const char* text;
        int width;
    };
    // " konto   " is 39 pixels: narrower than the default column (64 at
    // scale 100, 77 at scale 120), which stays. " Utgående balans:   " is
    // 97 pixels: 97 at 100 and 116 (116.4 rounded) at 120.
    for (const Case& c : {Case{100, "konto", 64}, Case{120, "konto", 77}, Case{100, "Utg\xE5" "ende balans:", 97},
                          Case{120, "Utg\xE5" "ende balans:", 116}}) {
        GridModel g("t", c.scale);
        g.gridcell(c.text);
        EXPECT_EQ(g.columnWidth(0), c.width) << c.scale << " " << c.text;
        EXPECT_EQ(g.columnWidth(1), c.scale == 100 ? 64 : 77) << "an untouched column keeps the default";
    }
    // The default grid widens column 0 for ten m's and keeps that width for the narrow i.
    // setColumnWidth can still set it below the text. Row height 24 at scale 120 is 28.8, rounded
    // to 29.
    GridModel g;
    g.gridcellln("mmmmmmmmmm");
    const int wide = g.columnWidth(0);
    g.gridcellln("i");
    EXPECT_EQ(g.columnWidth(0), wide) << "a narrower cell never narrows its column";
    g.setColumnWidth(0, 30);
    EXPECT_EQ(g.columnWidth(0), 30) << "the user's width stands";
    EXPECT_EQ(g.rowHeight(), 24);
    EXPECT_EQ(GridModel("t", 120).rowHeight(), 29);
}

// Stands in for the window side: it keeps every owner and grid that gridshow hands over, in order.
class RecordingPresenter : public reports::GridPresenter {
public:
    void show(void* owner, std::shared_ptr<GridModel> grid) override {
        owners.push_back(owner);
        grids.push_back(std::move(grid));
    }
    std::vector<void*> owners;
    std::vector<std::shared_ptr<GridModel>> grids;
};

// Frame scale 150 gives the grid scale 120. A second gridopen fails while the first grid is being
// filled and succeeds after gridshow. Once the last grid is shown no grid is being filled.
TEST(GridOperations, EachOpenedGridGoesToThePresenterAtTheScaleOfTheWindows) {
    RecordingPresenter presenter;
    reports::gridPresenterSlot() = &presenter;
    const std::int16_t savedScale = frame::FrameScale;
    frame::FrameScale = 150;
    int owner = 0;
    ASSERT_TRUE(reports::gridopen(&owner, "first"));
    EXPECT_FALSE(reports::gridopen(&owner, "second")) << "one grid is filled at a time";
    reports::gridcell("a");
    reports::gridcellln("b");
    reports::gridshow();
    ASSERT_TRUE(reports::gridopen(&owner, "second"));
    reports::gridshow();
    // The frame scale and the presenter slot are process-wide, so they are put back before the
    // checks.
    frame::FrameScale = savedScale;
    reports::gridPresenterSlot() = nullptr;

    ASSERT_EQ(presenter.grids.size(), 2u) << "several grids may be shown at once";
    EXPECT_EQ(presenter.owners[0], &owner);
    EXPECT_EQ(presenter.grids[0]->caption(), "first");
    EXPECT_EQ(presenter.grids[0]->scale(), 120);
    EXPECT_EQ(presenter.grids[0]->cell(1, 0), " b   ");
    EXPECT_EQ(reports::FillingGrid(), nullptr);
}

class RecordingCursor : public platform::CursorService {
public:
    int current() const override { return shape; }
    void set(int cursor) override { shape = cursor; }
    int shape = platform::CursorArrow;
};

// gridopen sets the busy cursor and gridshow sets the arrow again. With no presenter the shown
// grid is kept, and TakeShownGrid hands it over once, giving null on the next call.
TEST(GridOperations, WithoutAPresenterTheShownGridIsKeptForTheCallerAndTheBusyCursorShowsWhileFilling) {
    RecordingCursor cursor;
    platform::ScopedService<platform::CursorService> guard{platform::services().cursor, &cursor};
    ASSERT_TRUE(reports::gridopen(nullptr, "kept"));
    EXPECT_EQ(cursor.shape, platform::CursorBusy);
    reports::gridcellln("x");
    reports::gridshow();
    EXPECT_EQ(cursor.shape, platform::CursorArrow);
    const auto grid = reports::TakeShownGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cell(0, 0), " x   ");
    EXPECT_EQ(reports::TakeShownGrid(), nullptr);
}

TEST(ViewCaptions, EachPieceIsCutAtItsLimitAndTheFirstPiecesWithoutALimitStandWhole) {
    // The limits act on the text joined so far and belong to the last pieces. "abc" + "defg" is
    // cut to 5, giving "abcde", and adding "hi" is cut to 6, giving "abcdeh". In the second case
    // "abcd" is cut to 3.
    EXPECT_EQ(reports::JoinCut({"abc", "defg", "hi"}, {5, 6}), "abcde" "h");
    EXPECT_EQ(reports::JoinCut({"ab", "cd"}, {10, 3}), "abc");
    EXPECT_EQ(reports::JoinCut({"ab", "cd"}, {}), "abcd");
}

}  // namespace
