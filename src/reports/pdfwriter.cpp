// The PDF writer: head, images, pages, tail, cross-reference table.
#include "reports/pdfwriter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <unistd.h>

#include "config/glodefs.h"
#include "config/programinfo.h"
#include "exchange/ixport.h"
#include "reports/gridexport.h"
#include "reports/jpegencode.h"
#include "text/tider.h"

namespace reports {

namespace {

// The comment character and the counter count are handed to IxportCreate in WritePdfExport;
// ExportCounters is asked for only when there is an owner, otherwise 0 counters.
constexpr char CommentChar = ';';
constexpr int ExportCounters = 5;
constexpr int DateTimeCode = 21;
// The numbers 10 to 13, 2 and 15 to 17 also appear spelled out in the lines that head() and tail()
// write ("/Outlines 12 0 R", "/Root 11 0 R", "/F1 15 0 R"), so changing a constant means changing
// those strings as well.
constexpr int InfoObject = 10;
constexpr int CatalogObject = 11;
constexpr int OutlinesObject = 12;
constexpr int PagesObject = 13;
constexpr int ResourcesObject = 2;
constexpr int FirstFontObject = 15;
constexpr int FirstImageObject = 18;
// Both are written in tail(), after every page, and the page tree refers forward to them. As the
// highest numbers they close the sorted offset map and give /Size 10000.
constexpr int PageCountObject = 9998;
constexpr int PageArrayObject = 9999;
// A page writes objects N to N+4 and the counter then moves on by 6, so N+5 is never written and
// crossReference opens a new subsection for each page.
constexpr int ObjectsPerPage = 6;
// Image bytes go out in 80-byte slices through IxportWrite rather than the line writer, so that
// /Length can be bytes.size().
constexpr std::size_t ImagePiece = 80;
constexpr int PictureGap = 2;
constexpr char kAuthor[] = "bokf\xF6ringstulo";

std::string num(long long v) { return std::to_string(v); }

std::string TempFolder() {
    const char* t = std::getenv("TMPDIR");
    return t != nullptr && *t != '\0' ? t : "/tmp";
}

// The picture as a JPEG through a temporary file of its own in the
// temporary folder (created exclusively, removed at once).
bool JpegThroughTempFile(const platform::Picture& picture, std::string& bytes) {
    std::string encoded;
    if (!EncodeJpeg(picture, JpegDefaultQuality, encoded)) return false;
    // mkstemps replaces the six X's and keeps the 4-character ".jpg" suffix. It creates the file
    // exclusively and writes the chosen name back into name's buffer.
    std::string name = (std::filesystem::path(TempFolder()) / "temp-XXXXXX.jpg").string();
    const int fd = ::mkstemps(name.data(), 4);
    // When no temporary file can be made, the encoded bytes are used directly.
    if (fd < 0) {
        bytes = std::move(encoded);  // no temporary folder: the bytes are the same
        return true;
    }
    // A short write counts as a failure, and the encoded bytes are then used instead of the file's
    // contents.
    const bool written = ::write(fd, encoded.data(), encoded.size()) == static_cast<ssize_t>(encoded.size());
    ::close(fd);
    if (written) {
        std::ifstream in(name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        bytes = std::move(encoded);
    }
    // The file is removed whether or not the write succeeded.
    std::remove(name.c_str());
    return true;
}

// Holds references to the grid and the setup, which must outlive it. Every object must be started
// through beginObject so that its offset reaches the cross-reference table.
class PdfDocument {
public:
    PdfDocument(const GridModel& grid, const PdfSetup& setup, int pageHeight)
        : grid_(grid), setup_(setup), height_(pageHeight) {
        // Integer steps, e.g. fs 12 gives big 15, small 10, bigStep 20, step 16; fs 10 gives 12,
        // 8, 16, 13.
        fs_ = GridFontPointSize;
        big_ = fs_ * 15 / 12;
        small_ = fs_ * 10 / 12;
        bigStep_ = big_ * 20 / 15;
        step_ = fs_ * 20 / 15;
        width_ = PdfMargin + grid.totalWidth();
        // tableRow moves right by 40 and then by each column's width except the last, so this
        // total takes the cursor back to x 0. Columns 100, 200 and 150 give 340.
        lastWidths_ = PdfMargin;
        for (int c = 0; c + 1 < grid.columnCount(); ++c) lastWidths_ += grid.columnWidth(c);
    }

    // The order is fixed. head() names image objects from 18 in the same order that images()
    // writes them, images() sets the first page object, and crossReference needs every offset.
    void write() {
        head();
        images();
        pages();
        tail();
        crossReference();
    }

private:
    // ---- output ----
    void line(const std::string& text) { IxportWriteLn(text); }
    // Adds the line's bytes to streamBytes_, which each stream resets to 0, so the length object
    // written after the stream holds that stream's size.
    void counted(const std::string& text) { IxportWriteLnCounted(text, streamBytes_); }
    // Offsets count from the "%PDF" line, as readers take them when a line
    // stands before it (the comment line of a name the export file helpers
    // do not know as PDF, such as "X.PDF").
    std::int64_t offset() const { return IxportBytesWritten() - headerOffset_; }
    // Records the offset before the header line; a number begun twice keeps only its last offset.
    void beginObject(int number) {
        offsets_[number] = offset();
        line(num(number) + " 0 obj");
    }
    // Must follow the last counted line of its stream and come before the next stream resets the
    // count.
    void lengthObject(int number) {
        beginObject(number);
        line(num(streamBytes_));
        line("endobj");
        line("");
    }

    // ---- 1. head ----
    void head() {
        // Taken before "%PDF", so that anything the export helpers wrote earlier is left out of
        // every offset.
        headerOffset_ = IxportBytesWritten();
        line("%PDF-1.4");
        beginObject(InfoObject);
        line("  << /Title (" + PdfEscape(grid_.caption()) + ")");
        line(std::string("     /Author (") + PdfEscape(kAuthor) + ")");
        line("     /Creator (" + PdfEscape(setup_.creator) + ")");
        line("     /Producer ( T U L O: visningar )");
        line("     /Subject (visningarPDF)");
        line("     /CreationDate (" + PdfEscape(setup_.dateTime) + ")");
        line("  >>");
        line("endobj");

        beginObject(CatalogObject);
        for (const char* l : {"  << /Type /Catalog", "     /Outlines 12 0 R", "     /Pages 13 0 R", "  >>", "endobj", ""})
            line(l);
        beginObject(OutlinesObject);
        for (const char* l : {"  << /Type /Outlines", "     /Count 0", "  >>", "endobj", ""}) line(l);
        beginObject(PagesObject);
        line("  <<");
        line("     /Type /Pages");
        line("     /Kids 9999 0 R");
        line("     /MediaBox [0 0 " + num(width_) + " " + num(height_) + "]");
        line("     /Resources 2 0 R");
        line("     /Count 9998 0 R");
        line("  >>");
        line("endobj");
        line("");

        beginObject(ResourcesObject);
        line("<< /ProcSet [/PDF /Text /ImageB /ImageC /ImageI]");
        line("   /Font  <<");
        line("            /F1 15 0 R");
        line("            /F2 16 0 R");
        line("            /F3 17 0 R");
        line("          >>");
        line("    /XObject <<");
        // The names use each picture's own index + 1, while the object numbers follow list
        // position from 18, exactly as images() numbers them.
        int object = FirstImageObject;
        for (const EndPicture& p : setup_.pictures) {
            line("               /Im" + num(p.index + 1) + " " + num(object++) + " 0 R");
        }
        line("             >>");
        line(">>");
        line("endobj");
        line("");

        // All three fonts get the same Courier variant; they differ only by name, and the sizes
        // come from the Tf operators.
        std::string style;
        if (setup_.bold && setup_.italic) {
            style = "-BoldOblique";
        } else if (setup_.bold) {
            style = "-Bold";
        } else if (setup_.italic) {
            style = "-Oblique";
        }
        for (int k = 0; k < 3; ++k) {
            beginObject(FirstFontObject + k);
            line("  << /Type /Font");
            line("     /Subtype /Type1");
            line("     /Name /F" + num(k + 1));
            line("     /BaseFont /Courier" + style);
            line("     /Encoding /WinAnsiEncoding");
            line("  >>");
            line("endobj");
            line("");
        }
    }

    // ---- 2. images ----
    void images() {
        int object = FirstImageObject;
        for (const EndPicture& p : setup_.pictures) {
            std::string bytes;
            JpegThroughTempFile(p.picture, bytes);
            line("");
            beginObject(object++);
            line("<< /Type /XObject");
            line("   /Subtype /Image");
            line("   /Width " + num(p.picture.width));
            line("   /Height " + num(p.picture.height));
            line("   /ColorSpace /DeviceRGB");
            line("   /BitsPerComponent 8");
            line("   /Filter /DCTDecode");
            line("   /Length " + num(static_cast<long long>(bytes.size())));
            line(">>");
            line("stream");
            // For example, 200 bytes are written as slices of 80, 80 and 40.
            for (std::size_t at = 0; at < bytes.size(); at += ImagePiece) IxportWrite(bytes.substr(at, ImagePiece));
            // Ends the last slice's line, so that "endstream" stands on a line of its own.
            line("");
            line("endstream");
            line("endobj");
            line("");
        }
        // With two pictures (objects 18 and 19), the first page takes objects 20 to 24.
        nextObject_ = object;
    }

    // ---- 3. pages ----
    void pages() {
        pageStart();
        // Row 0, the heading, is drawn by pageStart on every page. A break is taken before a row
        // once y_ is at most 4 steps; at height 792 and fs 12 the first row sits at y 680, which
        // gives 39 data rows a page.
        for (int r = 1; r < grid_.rowCount(); ++r) {
            if (y_ <= 4 * step_) {
                pageEnd();
                pageStart();
            }
            tableRow(r);
        }
        pageEnd();
    }

    void pageStart() {
        // The page is n, its text stream n+1, and that stream's length n+2, which is referenced
        // indirectly because it is known only after the stream ends.
        const int n = nextObject_;
        pageObjects_.push_back(n);
        ++pageCount_;
        y_ = height_ - PdfMargin;
        beginObject(n);
        line("  << /Type /Page");
        line("     /Parent 13 0 R");
        line("     /Contents [");
        line("                  " + num(n + 1) + " 0 R");
        line("                  " + num(n + 3) + " 0 R");
        line("                ]");
        line("  >>");
        line("endobj");
        line("");
        beginObject(n + 1);
        line("  << /Length " + num(n + 2) + " 0 R >>");
        line("stream");
        streamBytes_ = 0;
        counted("  BT");
        counted("    /F1 " + num(big_) + " Tf");
        // Td moves are relative; this one goes from the origin to the top margin line, and y_
        // follows the same moves in page coordinates.
        counted("    0 " + num(height_ - PdfMargin) + " Td");
        counted("    40 -" + num(bigStep_) + " Td");
        y_ -= bigStep_;
        counted("     (Sida " + num(pageCount_) + ") Tj");
        counted("    0 -" + num(bigStep_) + " Td");
        y_ -= bigStep_;
        counted("    (" + PdfEscape(grid_.caption()) + ") Tj");
        // Back to x 0, so that tableRow's first move of 40 lands on the margin.
        counted("    -40 -" + num(step_) + " Td");
        y_ -= step_;
        tableRow(0);
    }

    void tableRow(int r) {
        counted("    /F2 " + num(fs_) + " Tf");
        for (int c = 0; c < grid_.columnCount(); ++c) {
            // Td moves from the start of the previous move rather than from where the text ended,
            // so a cell wider than its column runs into the next one.
            const int dx = c == 0 ? PdfMargin : grid_.columnWidth(c - 1);
            counted("    " + num(dx) + " 0 Td");
            counted("    (" + PdfEscape(grid_.cell(c, r)) + ") Tj");
        }
        y_ -= step_;
        counted("    -" + num(lastWidths_) + " -" + num(step_) + " Td");
    }

    void pageEnd() {
        const int n = nextObject_;
        // The line below the last row; no picture's top may rise above it.
        lastTextY_ = y_;
        // The footer goes where stepping down first reaches at most 2 steps. With step 16, y_ 56
        // goes to 40 and then to 24.
        while (y_ > 2 * step_) {
            y_ -= step_;
            counted("    0 -" + num(step_) + " Td");
        }
        counted("    /F3 " + num(small_) + " Tf");
        counted("    40 0 Td");
        counted("     (" + PdfEscape(MakerWebAddress() + " " + setup_.dateTime) + ") Tj");
        counted("  ET");
        line("endstream");
        line("endobj");
        line("");
        // This fills in the forward reference made by "/Length n+2 0 R".
        lengthObject(n + 2);

        beginObject(n + 3);
        line("  << /Length " + num(n + 4) + " 0 R >>");
        line("stream");
        streamBytes_ = 0;
        // Placement restarts on every page at the bottom right corner, so each page repeats the
        // pictures that fit below its own last text line.
        picX_ = width_;
        picY_ = 0;
        picRow_ = 0;
        for (const EndPicture& p : setup_.pictures) placeAndDraw(p);
        line("endstream");
        line("endobj");
        line("");
        lengthObject(n + 4);
        nextObject_ += ObjectsPerPage;
    }

    // Pictures fill the free room at the bottom from right to left and
    // upwards; one that does not fit below the last text line is left out.
    void placeAndDraw(const EndPicture& p) {
        const int n = p.divisor;
        // The integer share (width - 2n) / n is taken first, then the picture is scaled keeping
        // its aspect. Width 640, n 4 and a 300x200 picture give 158x105.
        const double f = double((width_ - 2 * n) / n) / p.picture.width;
        const int w = static_cast<int>(f * p.picture.width);
        const int h = static_cast<int>(f * p.picture.height);
        // Kept so that a picture that does not fit leaves the state as it found it.
        const int savedX = picX_, savedY = picY_, savedRow = picRow_;
        // For pictures 158 wide on width 640, x goes 480, 320, 160, 0. The fifth would be at -160,
        // so a new row starts 105+2 up at x 480.
        const int x2 = picX_ - w - PictureGap;
        if (x2 >= 0) {
            picX_ = x2;
        } else {
            if (picRow_ == 0) picRow_ = h;
            picY_ = picY_ + picRow_ + PictureGap;
            picRow_ = 0;
            picX_ = width_ - PictureGap - w;
        }
        if (picRow_ < h) picRow_ = h;
        // t is the top edge, since PDF y grows upwards; the first picture spans y 2 to 107.
        const int t = picY_ + h + PictureGap;
        if (t > lastTextY_) {
            picX_ = savedX;
            picY_ = savedY;
            picRow_ = savedRow;
            // Later pictures are still tried and may fit.
            return;
        }
        const int x = picX_;
        // An outer frame and a second one 1 point inside; the image fills the inner area through
        // the cm scale of w-2 by h-2.
        rectangle(x, t, x + w, t - h);
        rectangle(x + 1, t - 1, x + w - 1, t - h + 1);
        // q and Q keep each picture's transform from reaching the next one.
        counted("  q");
        counted("   " + num(w - 2) + " 0 0 " + num(h - 2) + " " + num(x + 1) + " " + num(t - h + 1) + " cm");
        counted("   /Im" + num(p.index + 1) + " Do");
        counted("   Q");
        counted("");
    }

    void rectangle(int left, int top, int right, int bottom) {
        auto point = [](int px, int py) { return "  " + num(px) + " " + num(py); };
        counted(point(left, top) + " m");
        counted(point(right, top) + " l");
        counted(point(right, bottom) + " l");
        counted(point(left, bottom) + " l");
        // The path closes back at the top left corner and is stroked.
        counted(point(left, top) + " l S");
    }

    // ---- 4. tail ----
    void tail() {
        // These two fill the forward references made in the page tree.
        beginObject(PageCountObject);
        line(num(pageCount_));
        line("endobj");
        line("");
        beginObject(PageArrayObject);
        line("[");
        for (int page : pageObjects_) line(num(page) + " 0 R");
        line("]");
        line("endobj");
        line("");
        for (const char* l : {"trailer", "  << ", "     /Root 11 0 R", "     /Info 10 0 R", "  >>", "%%EOF", ""}) line(l);
    }

    // The cross-reference table in subsections of consecutive objects, a
    // trailer with /Size and startxref, after the tail above.
    void crossReference() {
        // Counted from the same origin as the object offsets, for startxref.
        const long long start = offset();
        line("xref");
        line("0 1");
        line("0000000000 65535 f ");
        // Runs of consecutive numbers become subsections. With two pictures: "2 1", "10 4", "15
        // 10" (fonts, images and the first page), then "26 5" and so on, and "9998 2".
        for (auto it = offsets_.begin(); it != offsets_.end();) {
            auto end = it;
            int count = 0;
            while (end != offsets_.end() && end->first == it->first + count) {
                ++end;
                ++count;
            }
            line(num(it->first) + " " + num(count));
            for (; it != end; ++it) {
                char entry[32];
                // 18 characters plus the line end make the 20-byte entry.
                std::snprintf(entry, sizeof entry, "%010lld 00000 n ", static_cast<long long>(it->second));
                line(entry);
            }
        }
        line("trailer");
        // The map is never empty, and its last key is always 9999, so /Size is 10000.
        line("  << /Size " + num(offsets_.rbegin()->first + 1) + " /Root 11 0 R /Info 10 0 R >>");
        line("startxref");
        line(num(start));
        line("%%EOF");
    }

    const GridModel& grid_;
    const PdfSetup& setup_;
    int height_;
    int width_ = 0;
    int lastWidths_ = 0;  // 40 + the widths of all columns but the last
    int fs_ = 0, big_ = 0, small_ = 0, bigStep_ = 0, step_ = 0;
    int nextObject_ = FirstImageObject;
    int pageCount_ = 0;
    int y_ = 0;
    int lastTextY_ = 0;
    int picX_ = 0, picY_ = 0, picRow_ = 0;
    std::int64_t streamBytes_ = 0;
    std::int64_t headerOffset_ = 0;
    std::vector<int> pageObjects_;
    std::map<int, std::int64_t> offsets_;  // object number -> byte offset of "N 0 obj"
};

}  // namespace

PdfSetup PdfSetupFromConfig() {
    PdfSetup setup;
    const frame::TReportEnv& env = frame::CurrentReportEnv();
    // Bold and italic come only from the large font's style flags.
    setup.bold = (env.printer.stor.style & frame::StyleBold) != 0;
    setup.italic = (env.printer.stor.style & frame::StyleItalic) != 0;
    setup.pictures = LoadActiveEndPictures(env);
    setup.creator = MainWindowCaption();
    setup.dateTime = text::DatePart(DateTimeCode);
    return setup;
}

int& PdfKeptPageHeight() {
    // Initialised once and shared by every export for the run of the program.
    static int height = PdfInitialPageHeight;
    return height;
}

int PdfPageHeightFor(int pageWidth, int keptHeight) {
    // The choice depends on the height kept from the previous export. Width 640 against 792 gives
    // 880; a later width 900 against 880 gives 900/1.375 = 654.5, which rounds to 655.
    if (pageWidth > keptHeight) return RoundHalfEven(pageWidth / PdfPageRatio);
    return RoundHalfEven(pageWidth * PdfPageRatio);
}

std::string PdfEscape(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi) {
        // "a(b)" becomes "a\(b\)"; all other bytes pass unchanged.
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool WritePdfExport(const GridModel& grid, const std::string& path, void* owner, const PdfSetup& setup) {
    // On failure the kept page height is left as it was.
    if (!IxportCreate(owner, CommentChar, path, owner != nullptr ? ExportCounters : 0)) {
        IxportCloseFailedOpen();
        return false;
    }
    const int width = PdfMargin + grid.totalWidth();
    int& kept = PdfKeptPageHeight();
    // The height is kept before writing, even when the writing later fails.
    kept = PdfPageHeightFor(width, kept);
    PdfDocument(grid, setup, kept).write();
    IxportClose();
    // Success is judged by the export result after closing.
    return IxportResult() == 0;
}

}  // namespace reports
