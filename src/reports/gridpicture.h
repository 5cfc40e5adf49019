// The grid as one picture, and the grid's JPEG export. The picture is drawn
// here pixel by pixel with the grid font's own character maps
// (gridglyphs.inc), so the window's "jpg" button and the command line write
// the same bytes for the same grid.
//
// Layout: every column at its width, every row at the grid's row height,
// each cell followed by a one-pixel grid line to its right and below it; the
// heading row and the first column on the fixed-cell colour, the other cells
// white; texts in black, 2 pixels right of and below the cell's corner,
// clipped to the cell.
#pragma once

#include <string>

#include "platform/printsurface.h"
#include "reports/grid.h"

namespace reports {

constexpr std::uint32_t GridFixedColour = 0xFFF0F0F0;
constexpr std::uint32_t GridCellColour = 0xFFFFFFFF;
constexpr std::uint32_t GridLineColour = 0xFFA0A0A0;
constexpr std::uint32_t GridTextColour = 0xFF000000;
constexpr int GridLineWidth = 1;
constexpr int GridTextInset = 2;

// Width and height of the grid's picture.
int GridPictureWidth(const GridModel& grid);
int GridPictureHeight(const GridModel& grid);

platform::Picture RenderGridPicture(const GridModel& grid);

// Writes the grid's picture as a JPEG file (UTF-8 path). False when the file
// could not be written; the message line says why.
bool WriteJpegExport(const GridModel& grid, const std::string& path);

}  // namespace reports
