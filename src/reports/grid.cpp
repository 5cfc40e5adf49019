// The grid's table, its growth rules and widths, and the filling operations.
#include "reports/grid.h"

#include <cmath>

#include "config/glodefs.h"
#include "platform/services.h"
#include "text/tider.h"

namespace reports {

namespace {

// For example, a window scale of 150 gives a grid scale of 120 and 125 gives 100, while 90 stays
// 90.
constexpr int GridScaleNumerator = 8;  // the grid takes 8/10 of a window scale above 100
constexpr int GridScaleDenominator = 10;
constexpr int FullScale = 100;
// Each cell is padded with one blank before and three after, and the padding counts towards the
// column width.
constexpr const char* CellLead = " ";
constexpr const char* CellTail = "   ";

// Advance widths of the Windows-1252 characters 32..255 in an Arial-metric
// sans serif, in thousandths of the font's em (the published metrics shared
// by Arial, Helvetica and Liberation Sans). Control characters are 0 wide.
constexpr short kWidths[224] = {
    // 0x20
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    // 0x30
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    // 0x40
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    // 0x50
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    // 0x60
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    // 0x70
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 350,
    // 0x80
    556, 350, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    // 0x90
    350, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 350, 500, 667,
    // 0xA0
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 552,
    // 0xB0
    400, 549, 333, 333, 333, 576, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    // 0xC0
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    // 0xD0
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    // 0xE0
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    // 0xF0
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};

// cell returns a reference, so out-of-range lookups need a static empty string that outlives the
// call.
const std::string kNoText;

}  // namespace

// nearbyint follows the current rounding mode, which by default rounds to nearest with ties to
// even: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Characters 32..255 index the table from 0. For example, 'A' (667) at 11 pixels is 7.337, which
// rounds to 7.
int GridCharWidth(unsigned char c) {
    if (c < 0x20) return 0;
    return RoundHalfEven(kWidths[c - 0x20] * GridFontPixelSize / 1000.0);
}

// Each character is rounded on its own before summing, so a text's width is the sum of whole
// pixels and not the rounded sum of fractions.
int GridTextWidth(const std::string& ansi) {
    int w = 0;
    for (unsigned char c : ansi) w += GridCharWidth(c);
    return w;
}

// Scales of 100 or below, including zero or negative ones, pass through unchanged.
int GridScaleFor(int frameScale) {
    if (frameScale > FullScale) return RoundHalfEven(frameScale * GridScaleNumerator / double(GridScaleDenominator));
    return frameScale;
}

// ---- GridModel ---------------------------------------------------------------

GridModel::GridModel(std::string caption, int scale)
    : caption_(std::move(caption)),
      scale_(scale > 0 ? scale : FullScale),
      widths_(GridDefaultColumns, RoundHalfEven(GridDefaultColWidth * scale_ / double(FullScale))),
      cells_(GridDefaultRows, std::vector<std::string>(GridDefaultColumns)) {}

// Both indices are checked against the live table, so callers may probe any cell.
const std::string& GridModel::cell(int col, int row) const {
    if (row < 0 || row >= rowCount_ || col < 0 || col >= columnCount()) return kNoText;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

int GridModel::columnWidth(int col) const {
    if (col < 0 || col >= columnCount()) return 0;
    return widths_[static_cast<std::size_t>(col)];
}

// An out-of-range column is ignored, and a negative width is stored as 0.
void GridModel::setColumnWidth(int col, int width) {
    if (col < 0 || col >= columnCount()) return;
    widths_[static_cast<std::size_t>(col)] = width < 0 ? 0 : width;
}

// At scale 120, 24 × 1.2 = 28.8 gives 29 pixels for every row.
int GridModel::rowHeight() const { return RoundHalfEven(GridDefaultRowHeight * scale_ / double(FullScale)); }

int GridModel::totalWidth() const {
    int sum = 0;
    for (int w : widths_) sum += w;
    return sum;
}

// A column beyond the largest reached sets the count to exactly c + 1 (which
// may first shrink the default five); new columns get the default width.
void GridModel::setColumn(int c) {
    // The current column is set even when the table does not grow; every row is resized with
    // widths_ so each row stays as long as the column count.
    xx_ = c;
    if (c <= maxx_) return;
    maxx_ = c;
    const std::size_t count = static_cast<std::size_t>(c) + 1;
    widths_.resize(count, RoundHalfEven(GridDefaultColWidth * scale_ / double(FullScale)));
    for (auto& row : cells_) row.resize(count);
}

// New rows get as many empty cells as there are columns. Row 4 still leaves 5 rows, and row 5
// makes 6.
void GridModel::setRow(int r) {
    yy_ = r;
    if (r <= maxy_) return;
    maxy_ = r;
    rowCount_ = r + 1;
    cells_.resize(static_cast<std::size_t>(rowCount_), std::vector<std::string>(widths_.size()));
}

// Text is cut to 255 characters before padding. For example, " Kassa   " is 3+7+6+6+6+6+3+3+3 = 43
// pixels, so at scale 100 its column keeps the default 64. The move to the next column runs
// setColumn, so writing columns 0..2 leaves 4 columns.
void GridModel::gridcell(const std::string& text) {
    const std::string shown = CellLead + text.substr(0, GridMaxCellText) + CellTail;
    const int width = RoundHalfEven(GridTextWidth(shown) * scale_ / double(FullScale));
    const auto col = static_cast<std::size_t>(xx_);
    if (widths_[col] < width) widths_[col] = width;
    cells_[static_cast<std::size_t>(yy_)][col] = shown;
    setColumn(xx_ + 1);
}

// An empty text writes no cell but still ends the row, then returns to column 0.
void GridModel::gridcellln(const std::string& text) {
    if (!text.empty()) gridcell(text);
    setRow(yy_ + 1);
    setColumn(0);
}

// ---- the filling operations -------------------------------------------------------

namespace {

// Process-wide filling state: the single grid being filled, the owner given to gridopen, and the
// last grid handed over without a presenter.
struct Filling {
    std::shared_ptr<GridModel> grid;
    void* owner = nullptr;
    std::shared_ptr<GridModel> shown;  // handed over without a presenter
};

Filling& filling() {
    static Filling f;
    return f;
}

}  // namespace

// The slot is returned by reference so the window layer installs its presenter by assignment;
// while it stays null, gridshow keeps the grid for TakeShownGrid.
GridPresenter*& gridPresenterSlot() {
    static GridPresenter* presenter = nullptr;
    return presenter;
}

// Only one grid is filled at a time; the cursor pushed here is popped by gridshow.
bool gridopen(void* owner, const std::string& caption) {
    Filling& f = filling();
    if (f.grid) return false;
    f.grid = std::make_shared<GridModel>(caption, GridScaleFor(frame::FrameScale));
    f.owner = owner;
    text::PushCursor();
    platform::activeCursor().set(platform::CursorBusy);
    return true;
}

// Outside gridopen .. gridshow there is no filling grid, and these calls do nothing.
void gridcell(const std::string& text) {
    if (GridModel* g = FillingGrid()) g->gridcell(text);
}

void gridcellln(const std::string& text) {
    if (GridModel* g = FillingGrid()) g->gridcellln(text);
}

// Returning before the pop keeps each cursor push paired with exactly one pop. A grid kept without
// a presenter replaces any earlier grid that was not taken.
void gridshow() {
    Filling& f = filling();
    if (!f.grid) return;
    text::PopCursor();
    std::shared_ptr<GridModel> grid = std::move(f.grid);
    f.grid.reset();
    if (GridPresenter* p = gridPresenterSlot()) {
        p->show(f.owner, std::move(grid));
    } else {
        f.shown = std::move(grid);
    }
}

GridModel* FillingGrid() { return filling().grid.get(); }

// Moving out empties the slot, so a second call returns nullptr until the next gridshow.
std::shared_ptr<GridModel> TakeShownGrid() { return std::move(filling().shown); }

}  // namespace reports
