// Picture files and the built-in end pictures.
#include "reports/reportpictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "text/textutil.h"

namespace reports {

namespace {

// ---- JPEG ------------------------------------------------------------------

struct JpegError {
    // mgr must be the first member so that info->err, which points at it, can be cast back to the
    // whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default exit with a jump back to DecodeJpegFile's setjmp.
void onJpegError(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(e->jump, 1);
}

// Warnings and trace messages are dropped.
void quietJpegMessage(j_common_ptr) {}

std::string upperExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name, so "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    // Uppercase, so "x.Jpeg" gives ".JPEG".
    return text::UpperStr(path.substr(dot));
}

// ---- the built-in pictures ---------------------------------------------------------

constexpr int BuiltinWidth = 300;
constexpr int BuiltinHeight = 200;

std::uint32_t rgb(int r, int g, int b) {
    // Packed with full alpha in the top byte; rgb(30, 50, 90) is 0xFF1E325A.
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

struct Canvas {
    platform::Picture pic;
    Canvas(int w, int h, std::uint32_t background) {
        pic.width = w;
        pic.height = h;
        pic.pixels.assign(static_cast<std::size_t>(w) * h, background);
    }
    // Points outside the picture are dropped, so shapes may cross the edges.
    void set(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) pic.pixels[static_cast<std::size_t>(y) * pic.width + x] = c;
    }
    // Half-open ranges: x0 to x1-1 and y0 to y1-1.
    void fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, c);
    }
    void disc(int cx, int cy, int r, std::uint32_t c) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, c);
    }
    void ring(int cx, int cy, int r, int width, std::uint32_t c) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Points from r-width to r inclusive; r 85 and width 10 cover distances 75 to 85.
                if (d2 <= r * r && d2 >= (r - width) * (r - width)) set(x, y, c);
            }
    }
    void thickLine(int x0, int y0, int x1, int y1, int width, std::uint32_t c) {
        // One disc of radius width/2 per step along the longer axis; max(1, steps) keeps a
        // single-point line from dividing by zero.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (x1 - x0) * i / std::max(1, steps);
            const int y = y0 + (y1 - y0) * i / std::max(1, steps);
            disc(x, y, width / 2, c);
        }
    }
};

const std::uint32_t Paper = rgb(255, 255, 255);
const std::uint32_t Ink = rgb(30, 50, 90);
const std::uint32_t Green = rgb(40, 140, 70);
const std::uint32_t Gold = rgb(210, 160, 40);
const std::uint32_t Red = rgb(180, 40, 40);
const std::uint32_t Grey = rgb(200, 205, 215);

// An open ledger: two pages with ruled lines and a spine.
platform::Picture ledger() {
    Canvas c(BuiltinWidth, BuiltinHeight, Paper);
    c.fill(20, 30, 148, 180, rgb(245, 240, 225));
    c.fill(152, 30, 280, 180, rgb(245, 240, 225));
    c.fill(148, 26, 152, 184, Ink);
    // Rules every 14 pixels, from y 50 to 162.
    for (int y = 50; y < 170; y += 14) {
        c.fill(30, y, 140, y + 2, Grey);
        c.fill(160, y, 270, y + 2, Grey);
    }
    c.fill(100, 36, 102, 174, Red);
    c.fill(230, 36, 232, 174, Red);
    return c.pic;
}

// A round stamp with a tick.
platform::Picture stamp() {
    Canvas c(BuiltinWidth, BuiltinHeight, Paper);
    c.ring(150, 100, 85, 10, Green);
    c.ring(150, 100, 68, 3, Green);
    c.thickLine(110, 102, 140, 132, 14, Green);
    c.thickLine(140, 132, 195, 70, 14, Green);
    return c.pic;
}

// A bar chart rising to the right.
platform::Picture bars() {
    Canvas c(BuiltinWidth, BuiltinHeight, Paper);
    c.fill(30, 175, 275, 180, Ink);
    c.fill(30, 20, 35, 180, Ink);
    const int heights[] = {40, 65, 55, 95, 120, 145};
    // Bars 28 wide every 37 pixels, standing on the axis at y 175; even bars are Gold and odd ones
    // Ink.
    for (int i = 0; i < 6; ++i) c.fill(50 + i * 37, 175 - heights[i], 78 + i * 37, 175, i % 2 ? Ink : Gold);
    return c.pic;
}

// A stack of coins.
platform::Picture coins() {
    Canvas c(BuiltinWidth, BuiltinHeight, Paper);
    for (int i = 0; i < 5; ++i) {
        // Coins 18 high every 22 pixels, each with a darker bottom 2 pixels thick.
        c.fill(90, 150 - i * 22, 210, 168 - i * 22, Gold);
        c.fill(90, 166 - i * 22, 210, 168 - i * 22, rgb(150, 110, 20));
    }
    c.disc(235, 80, 40, Gold);
    c.ring(235, 80, 40, 4, rgb(150, 110, 20));
    return c.pic;
}

// A balance scale.
platform::Picture scale() {
    Canvas c(BuiltinWidth, BuiltinHeight, Paper);
    c.fill(146, 40, 154, 175, Ink);
    c.fill(110, 170, 190, 180, Ink);
    c.thickLine(60, 55, 240, 55, 6, Ink);
    c.thickLine(60, 55, 40, 120, 3, Ink);
    c.thickLine(60, 55, 80, 120, 3, Ink);
    c.thickLine(240, 55, 220, 120, 3, Ink);
    c.thickLine(240, 55, 260, 120, 3, Ink);
    c.fill(30, 120, 90, 128, Gold);
    c.fill(210, 120, 270, 128, Gold);
    c.disc(150, 36, 9, Gold);
    return c.pic;
}

}  // namespace

platform::Picture BuiltinPicture(int i) {
    // Out-of-range indexes are drawn, and named, as picture 0.
    if (i < 0 || i >= BuiltinPictureCount) i = 0;
    platform::Picture p;
    switch (i) {
    case 0: p = ledger(); break;
    case 1: p = stamp(); break;
    case 2: p = bars(); break;
    case 3: p = coins(); break;
    default: p = scale(); break;
    }
    p.source = "PrBildres" + std::to_string(i);
    return p;
}

bool DecodeJpegFile(const std::string& pathUtf8, platform::Picture& out) {
    std::FILE* f = std::fopen(pathUtf8.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    err.mgr.output_message = quietJpegMessage;
    // Everything with a destructor lives outside the jump.
    platform::Picture pic;
    std::vector<unsigned char> row;
    // After a jump the decompressor and the file are released, and out is left untouched.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // RGB output gives three bytes a pixel, which the loop reads as px[0] to px[2].
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    pic.width = static_cast<int>(info.output_width);
    pic.height = static_cast<int>(info.output_height);
    pic.pixels.resize(static_cast<std::size_t>(pic.width) * pic.height);
    row.resize(static_cast<std::size_t>(pic.width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        // Read before jpeg_read_scanlines, which advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < pic.width; ++x) {
            const unsigned char* px = &row[static_cast<std::size_t>(x) * info.output_components];
            pic.pixels[static_cast<std::size_t>(y) * pic.width + x] = rgb(px[0], px[1], px[2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    pic.source = pathUtf8;
    out = std::move(pic);
    return !out.empty();
}

bool LoadPictureFile(const std::string& pathUtf8, platform::Picture& out) {
    const std::string ext = upperExtension(pathUtf8);
    // Only the extension decides, so a JPEG with another name goes to the picture loader.
    if (ext == ".JPG" || ext == ".JPEG") return DecodeJpegFile(pathUtf8, out);
    platform::PictureLoader* loader = platform::pictureLoaderSlot();
    // With no loader installed, a failed load or an empty picture the result is false, though the
    // loader may already have changed out.
    if (!loader || !loader->load(pathUtf8, out) || out.empty()) return false;
    // The path is used as the source only when the loader left it empty.
    if (out.source.empty()) out.source = pathUtf8;
    return true;
}

}  // namespace reports
