// The grid view's table without a window: the cells, the growth rules of the
// filling operations, the column widths at the grid's scale, and the fixed
// heading row. The window (reports/windows/gridform) shows a GridModel, the
// exports (HTML, XML, PDF, JPEG) and the grid's printing read one, and the
// command-line tool fills one without any window.
//
// Filling. A caller opens a grid with gridopen (a caption), adds cells with
// gridcell (next column) and gridcellln (cell, then the next row), and hands
// it over with gridshow. The table starts as the string grid's default of
// 5 columns and 5 rows; it keeps them until a cell beyond column 2 or row 3
// is written, and then has exactly as many columns and rows as the largest
// index written plus one.
//
// Cells. Every cell holds " " + text + "   " (one blank before, three after):
// the blanks separate the columns in every output. Texts are Windows-1252.
//
// Widths. Column widths are screen pixels. A new column is as wide as the
// grid's default (64 pixels) at the grid's scale; a cell widens its column to
// the width of its text in the grid's font (GridTextWidth) times the scale,
// never narrows it. The user may resize columns afterwards (setColumnWidth);
// the exports and the print take the widths as they stand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reports {

constexpr int GridDefaultColumns = 5;
constexpr int GridDefaultRows = 5;
constexpr int GridDefaultColWidth = 64;   // pixels at scale 100
constexpr int GridDefaultRowHeight = 24;  // pixels at scale 100
constexpr int GridInitialMaxCol = 2;      // gridopen's maxx
constexpr int GridInitialMaxRow = 3;      // gridopen's maxy
constexpr std::size_t GridMaxCellText = 255;

// The grid's font: an Arial-metric sans serif (Liberation Sans) of 8 points,
// 11 pixels high on the screen. Its size in points is the PDF export's base
// font size.
constexpr int GridFontPointSize = 8;
constexpr int GridFontPixelSize = 11;
constexpr char GridFontFamily[] = "Liberation Sans";

// Advance width of one Windows-1252 character in the grid's font, in pixels;
// and of a whole text (the sum of its characters). The same figures drive
// the window's column widths, the JPEG picture and the command line, so
// every output of one grid agrees.
int GridCharWidth(unsigned char c);
int GridTextWidth(const std::string& ansi);

// The grid's scale in per cent for the window scale frameScale: 80 % of it
// (rounded) when it is above 100, otherwise frameScale itself.
int GridScaleFor(int frameScale);

// Delphi-style rounding: to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double v);

class GridModel {
public:
    explicit GridModel(std::string caption = {}, int scale = 100);

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption) { caption_ = caption; }
    int scale() const { return scale_; }

    int columnCount() const { return static_cast<int>(widths_.size()); }
    int rowCount() const { return rowCount_; }
    // The text of a cell; empty outside the table or where nothing was written.
    const std::string& cell(int col, int row) const;
    int columnWidth(int col) const;
    void setColumnWidth(int col, int width);  // the user's resizing; at least 0
    int rowHeight() const;                    // every row: the default at the scale
    int totalWidth() const;                   // sum of the column widths

    // Rows painted as headings. Only row 0 is one.
    static bool isHeadingRow(int row) { return row == 0; }

    // ---- filling ----
    void gridcell(const std::string& text);
    void gridcellln(const std::string& text);
    int currentColumn() const { return xx_; }
    int currentRow() const { return yy_; }

private:
    void setColumn(int c);
    void setRow(int r);

    std::string caption_;
    int scale_ = 100;
    int xx_ = 0, yy_ = 0;
    int maxx_ = GridInitialMaxCol, maxy_ = GridInitialMaxRow;
    int rowCount_ = GridDefaultRows;
    std::vector<int> widths_;
    std::vector<std::vector<std::string>> cells_;  // [row][col]
};

// ---- the filling operations for callers --------------------------------------

// Where a filled grid goes. The window layer installs one that opens a grid
// window for each grid shown (several may be open at once). Without one the
// grid is kept and can be taken with TakeShownGrid (the command-line tool).
class GridPresenter {
public:
    virtual ~GridPresenter() = default;
    virtual void show(void* owner, std::shared_ptr<GridModel> grid) = 0;
};
GridPresenter*& gridPresenterSlot();

// Opens a new grid with the caption (Windows-1252) at the scale of the
// program's window scale, and shows the busy cursor until gridshow. False
// when another grid is still being filled (it is left as it is).
bool gridopen(void* owner, const std::string& caption);
void gridcell(const std::string& text);
void gridcellln(const std::string& text);
// Ends the filling: the cursor comes back and the grid goes to the presenter.
void gridshow();
// The grid being filled (nullptr outside gridopen .. gridshow).
GridModel* FillingGrid();
// The grid gridshow handed over last when no presenter was installed.
std::shared_ptr<GridModel> TakeShownGrid();

}  // namespace reports
