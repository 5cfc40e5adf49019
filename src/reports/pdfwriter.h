// The grid as a PDF 1.4 file of the program's own making, written line by
// line through the export file helpers (CR LF line ends, Windows-1252 text)
// with no PDF library.
//
// Layout of the file, in the order written:
//
//   %PDF-1.4
//   10 0 obj  document information (title = caption, creator = main window caption, date)
//   11 0 obj  catalogue            (/Outlines 12 0 R /Pages 13 0 R)
//   12 0 obj  outlines, empty
//   13 0 obj  page tree            (/Kids 9999 0 R /Count 9998 0 R /MediaBox [0 0 W H] /Resources 2 0 R)
//    2 0 obj  resources            (fonts /F1 /F2 /F3, one /Im<i+1> per active end picture)
//   15..17    fonts                Courier + the large font's style, WinAnsiEncoding
//   18..      one DCT (JPEG) image per active end picture, in picture order
//   per page, from N = 18 + number of images, N += 6 per page:
//     N       the page             (/Contents [N+1 0 R N+3 0 R])
//     N+1     text stream          ("Sida n", caption, heading row, rows, footer)
//     N+2     its length
//     N+3     picture stream       (frames and placements of the end pictures that fit)
//     N+4     its length
//   9998      number of pages
//   9999      array of the page objects
//   trailer << /Root 11 0 R /Info 10 0 R >> %%EOF
//   xref, trailer with /Size, startxref, %%EOF   (so that readers need no repair)
//
// Measures (points): fs = the grid's font size, big = fs*15/12, small =
// fs*10/12, big step = big*20/15, normal step = fs*20/15 (integer
// divisions); page width = 40 + the column widths; page height by the
// portrait/landscape rule below, kept for the whole run of the program.
// A new page starts when the text reaches 4 normal steps from the bottom;
// every page repeats the heading row (grid row 0).
//
// Strings between "(" and ")" have "(", ")" and "\" escaped.
#pragma once

#include <string>
#include <vector>

#include "reports/endpictures.h"
#include "reports/grid.h"

namespace reports {

constexpr int PdfInitialPageHeight = 792;
constexpr double PdfPageRatio = 1.375;
constexpr int PdfMargin = 40;

// What the PDF takes from outside the grid.
struct PdfSetup {
    bool bold = false;    // the style of the report setup's large font
    bool italic = false;
    std::vector<EndPicture> pictures;  // the active end pictures, in order
    std::string creator;               // the main window's caption
    std::string dateTime;              // DatePart(21): yyyy-mm-dd hh:mm:ss
};

// The setup from the configuration in force: the current report setup, the
// main window's caption and the clock.
PdfSetup PdfSetupFromConfig();

// The page height kept for the run of the program (792 at start).
int& PdfKeptPageHeight();
// The new height for a page width: landscape (width / 1.375) when the width
// is larger than the kept height, else portrait (width * 1.375), rounded
// with halves to the even neighbour.
int PdfPageHeightFor(int pageWidth, int keptHeight);

// "(" ")" "\" with a backslash before them.
std::string PdfEscape(const std::string& ansi);

// Writes the grid into the file (UTF-8 path) through the export file
// helpers, with a progress counter owned by owner (none when null), and
// keeps the new page height. False when the file could not be created or
// written (the message line says why).
bool WritePdfExport(const GridModel& grid, const std::string& path, void* owner, const PdfSetup& setup);

}  // namespace reports
