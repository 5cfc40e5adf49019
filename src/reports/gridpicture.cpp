// The grid drawn into pixels and encoded with libjpeg.
#include "reports/gridpicture.h"

#include <algorithm>
#include <fstream>

#include "reports/jpegencode.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace reports {

namespace {

#include "reports/gridglyphs.inc"

// Code given to text::MsgCode after each message this file sets.
constexpr int MessageLineOnly = 1;
constexpr int FirstGlyph = 0x20;
// Glyph coverage digits run 0 to 15: 0 leaves the ground, 15 paints full ink, and the steps
// between blend linearly.
constexpr int CoverageMax = 15;
// Checked against the computed sizes before any pixel is allocated.
constexpr int MaxJpegSide = 65500;  // the largest side a JPEG file can hold

// Holds a reference to the picture being drawn; fill clamps its half-open rectangle to the
// picture, so callers may pass cells that reach past an edge.
struct Canvas {
    platform::Picture& p;
    void fill(int left, int top, int right, int bottom, std::uint32_t colour) {
        for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) p.pixels[std::size_t(y) * p.width + x] = colour;
    }
    // Black over the ground by the coverage, inside the clip rectangle.
    void cover(int x, int y, int coverage, int clipRight, int clipBottom) {
        // Clips twice: to the cell's own right and bottom, and to the picture.
        if (x < 0 || y < 0 || x >= clipRight || y >= clipBottom || x >= p.width || y >= p.height) return;
        std::uint32_t& px = p.pixels[std::size_t(y) * p.width + x];
        auto channel = [&](int shift) {
            const int ground = int((px >> shift) & 0xFF);
            const int ink = int((GridTextColour >> shift) & 0xFF);
            // Integer blend per channel, e.g. ground 0xF0 (240), ink 0, coverage 8: 240 + (0 -
            // 240) * 8 / 15 = 240 - 128 = 112.
            return std::uint32_t(ground + (ink - ground) * coverage / CoverageMax) << shift;
        };
        // Alpha is forced opaque whatever the ground held.
        px = 0xFF000000u | channel(16) | channel(8) | channel(0);
    }
};

// Maps '0'..'9' and lowercase 'a'..'f' to 0..15.
int hexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

void drawText(Canvas& canvas, int x, int y, const std::string& ansi, int clipRight, int clipBottom) {
    for (unsigned char c : ansi) {
        // Stops once the pen reaches the clip edge; a glyph that starts inside but reaches past it
        // is cut pixel by pixel in cover.
        if (x >= clipRight) break;
        // Characters below the first mapped glyph draw nothing but still advance the pen below.
        if (c >= FirstGlyph) {
            const GlyphMap& g = kGlyphs[c - FirstGlyph];
            for (int gy = 0; gy < kGlyphHeight; ++gy)
                for (int gx = 0; gx < g.width; ++gx) {
                    // Each glyph's rows are one run of digits, row by row, width digits per row.
                    const int coverage = hexDigit(g.rows[gy * g.width + gx]);
                    if (coverage > 0) canvas.cover(x + gx, y + gy, coverage, clipRight, clipBottom);
                }
        }
        x += GridCharWidth(c);
    }
}

}  // namespace

// One grid line per column, e.g. columns of 50 and 80 give 130 + 2 = 132.
int GridPictureWidth(const GridModel& grid) { return grid.totalWidth() + grid.columnCount() * GridLineWidth; }

// One grid line per row, e.g. 3 rows of 18 give 3 * 19 = 57.
int GridPictureHeight(const GridModel& grid) { return grid.rowCount() * (grid.rowHeight() + GridLineWidth); }

platform::Picture RenderGridPicture(const GridModel& grid) {
    platform::Picture p;
    p.width = GridPictureWidth(grid);
    p.height = GridPictureHeight(grid);
    p.source = grid.caption();
    // An empty picture comes back with its sizes and source but no pixels.
    if (p.empty()) return p;
    // The ground starts in the line colour; cells are filled over it and the one-pixel gaps left
    // between them become the grid lines.
    p.pixels.assign(std::size_t(p.width) * p.height, GridLineColour);
    Canvas canvas{p};
    const int rowHeight = grid.rowHeight();
    int top = 0;
    for (int r = 0; r < grid.rowCount(); ++r) {
        int left = 0;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const int right = left + grid.columnWidth(c);
            const int bottom = top + rowHeight;
            const bool fixed = GridModel::isHeadingRow(r) || c == 0;
            canvas.fill(left, top, right, bottom, fixed ? GridFixedColour : GridCellColour);
            // Text is clipped to its own cell, so the grid line after the cell stays clear.
            drawText(canvas, left + GridTextInset, top + GridTextInset, grid.cell(c, r), right, bottom);
            left = right + GridLineWidth;
        }
        top += rowHeight + GridLineWidth;
    }
    return p;
}

bool WriteJpegExport(const GridModel& grid, const std::string& path) {
    if (GridPictureWidth(grid) > MaxJpegSide || GridPictureHeight(grid) > MaxJpegSide) {
        text::SetLastMessage("Tabellen \xE4r f\xF6r stor f\xF6r en jpg-bild");
        text::MsgCode(MessageLineOnly);
        return false;
    }
    std::string bytes;
    const bool encoded = EncodeJpeg(RenderGridPicture(grid), JpegDefaultQuality, bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (encoded && out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check below lets a failed flush show in the stream state; one message
    // covers a failed encoding, open or write.
    if (out) out.close();
    if (!encoded || !out) {
        text::SetLastMessage("Kan ej \xF6ppna/skapa ixportfilen \"" + text::Utf8ToAnsi(path) + "\"");
        text::MsgCode(MessageLineOnly);
        return false;
    }
    text::SetLastMessage("Bilden " + text::Utf8ToAnsi(path) + " skriven..");
    text::MsgCode(MessageLineOnly);
    return true;
}

}  // namespace reports
