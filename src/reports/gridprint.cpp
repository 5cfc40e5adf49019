// The grid's printing on the report writer.
#include "reports/gridprint.h"

#include <algorithm>

namespace reports {

namespace {

// The caption is cut to this length before it becomes the print title.
constexpr std::size_t MaxTitle = 255;
constexpr char LargeFont = 'B';
constexpr char SmallFont = 'S';

}  // namespace

std::vector<int> GridPrintColumnWidths(ReportWriter& w, const GridModel& grid) {
    // Every column starts at width 0; those past GridPrintMaxColumns keep it.
    std::vector<int> widths(static_cast<std::size_t>(grid.columnCount()), 0);
    const int measured = std::min(grid.columnCount(), GridPrintMaxColumns);
    for (int c = 0; c < measured; ++c)
        for (int r = 0; r < grid.rowCount(); ++r)
            widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], w.textWidth(grid.cell(c, r)));
    return widths;
}

bool PrintGrid(ReportWriter& w, const GridModel& grid, const frame::TReportEnv& setup,
               const platform::PrintTarget* target) {
    const std::string title = grid.caption().substr(0, MaxTitle);
    // finish is still called when start fails.
    if (!w.start(title, setup, target)) {
        w.finish(false);
        return false;
    }
    w.status(1, title);
    w.pushFont(LargeFont);
    w.reserveLines("", 1);
    w.writeLine(title);
    w.popFont();
    w.reserveLines("", 1);
    w.writeLine("");
    w.rule();

    w.pushFont(SmallFont);
    const std::vector<int> widths = GridPrintColumnWidths(w, grid);
    w.popFont();

    // An abort is checked before each row and each cell, so a stopped print ends mid-row.
    for (int r = 0; r < grid.rowCount() && !w.aborted(); ++r) {
        w.count(r + 1, grid.rowCount());
        w.pushFont(SmallFont);
        w.reserveLines("", 1);
        int x = 0;
        for (int c = 0; c < grid.columnCount() && !w.aborted(); ++c) {
            const int width = widths[static_cast<std::size_t>(c)];
            // Wraps before a column that would reach the printable width, e.g. width 1000, x 900
            // and a 150-wide column go on a new line at x 0.
            if (x + width >= w.printWidth()) {
                w.writeLine("");
                w.reserveLines("", 1);
                x = 0;
            }
            w.tabPixels(x);
            w.write(grid.cell(c, r));
            x += width;
        }
        w.writeLine("");
        w.rule();
        // The second rule under row 0 makes the heading row's double rule.
        if (r == 0) {
            w.writeLine("");
            w.rule();
            w.reserveLines("", 1);
        }
        w.popFont();
    }
    w.pictures();
    w.finish(false);
    return true;
}

}  // namespace reports
