// The grid printed through the report writer: the caption as a heading in
// the large font, then every row in the small font with the columns side by
// side at the widths of their widest cells (measured in the printer's
// font), a rule under every row and a double rule under the heading row. A
// row wider than the printable width goes on in further lines from the
// left edge. The end pictures of the setup close the print.
#pragma once

#include <vector>

#include "reports/grid.h"
#include "reports/reportwriter.h"

namespace reports {

constexpr int GridPrintMaxColumns = 1025;  // columns measured; the others print at width 0

// The printed width of each column in the writer's current (small) font:
// the widest of its cells, in printer pixels.
std::vector<int> GridPrintColumnWidths(ReportWriter& w, const GridModel& grid);

// Prints the grid on the setup's printer, or on target when given. False
// when no print job could be started (the reason is in the message line).
bool PrintGrid(ReportWriter& w, const GridModel& grid, const frame::TReportEnv& setup,
               const platform::PrintTarget* target = nullptr);

}  // namespace reports
