// The print job and its drawing surface: what the report writer, the grid's
// printing, label sheets and giro forms draw on. Coordinates are device
// pixels of the page (origin top left, y down) at the job's resolution; texts
// are UTF-8. Nothing here depends on Qt: the desktop implementation (a CUPS
// printer, the PDF printer or the print preview) lives in platform/qt, and
// tests use the recording surface (recordingsurface.h), which keeps every
// drawing call so that a report's pages can be compared with a golden file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The two printers that every machine has, whatever CUPS offers: the PDF
// printer writes the document to a file, the preview shows its pages in a
// window from which the user prints them or saves them as PDF.
constexpr char PdfPrinterName[] = "PDF-fil";
constexpr char PreviewPrinterName[] = "F\xC3\xB6rhandsgranskning";  // UTF-8
// Resolution of the PDF printer and the preview unless the setup gives one.
constexpr int DefaultPdfDpi = 600;

// A font as the surface makes it. Size in points; the surface scales it to
// its resolution. Colour is 0xRRGGBB.
struct FontSpec {
    std::string family = "Liberation Sans";
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint32_t color = 0x000000;
    bool fixedPitch = false;
};

// Metrics of the current font in device pixels.
struct TextMetrics {
    int height = 0;            // ascent + descent
    int descent = 0;
    int externalLeading = 0;   // extra room the font asks for between lines
    int averageCharWidth = 0;
};

// A decoded picture: width × height pixels, 0xAARRGGBB, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::string source;  // the file or built-in name it came from (for messages and recordings)
    bool empty() const { return width <= 0 || height <= 0; }
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    virtual int pageWidth() const = 0;    // pixels
    virtual int pageHeight() const = 0;   // pixels
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;

    virtual void setFont(const FontSpec& font) = 0;
    virtual FontSpec font() const = 0;
    // False when the metrics of the current font cannot be read.
    virtual bool metrics(TextMetrics& out) const = 0;
    virtual int textWidth(const std::string& utf8) const = 0;

    // Moves the drawing position (kept by recordings; painting surfaces
    // draw nothing for it).
    virtual void moveTo(int x, int y) { (void)x; (void)y; }
    // Text with its top-left corner at (x, y).
    virtual void drawText(int x, int y, const std::string& utf8) = 0;
    // A solid black line `penWidth` pixels wide.
    virtual void drawLine(int x1, int y1, int x2, int y2, int penWidth = 1) = 0;
    // The outline of a rectangle (one-pixel black pen, no fill).
    virtual void drawRect(int left, int top, int right, int bottom) = 0;
    // The picture stretched into the rectangle.
    virtual void drawPicture(int left, int top, int right, int bottom, const Picture& picture) = 0;
};

// One document on one printer: pages are drawn on the surface between
// begin() and end(). After abort() every drawing call is ignored and aborted()
// is true.
class PrintJob : public DrawSurface {
public:
    // The device line of the progress window ("device,driver,port").
    virtual std::string deviceName() const = 0;
    virtual bool begin(const std::string& jobTitle) = 0;  // false: the printer could not start a document
    virtual void newPage() = 0;
    virtual void end() = 0;
    virtual void abort() = 0;
    virtual bool aborted() const = 0;
    virtual int pageCount() const = 0;
};

// What the user chose to print on, as the print setups store it.
struct PrintTarget {
    std::string deviceName;   // a CUPS queue, PdfPrinterName or PreviewPrinterName
    std::string outputFile;   // for the PDF printer: the file to write (UTF-8 path)
    int orientation = 1;      // 1 portrait, 2 landscape
    int paperCode = 9;        // DMPAPER code; 9 = A4
    int dpi = 0;              // 0: the device's own resolution (600 for the PDF printer)
    int copies = 1;
};

// Lengths in tenths of a millimetre (the label and giro setups) as device
// pixels at a resolution, rounded to the nearest pixel.
inline int TenthsOfMmToPixels(int tenths, int dpi) {
    const long long scaled = static_cast<long long>(tenths) * dpi;
    return static_cast<int>(scaled >= 0 ? (scaled + 127) / 254 : -((-scaled + 127) / 254));
}

// Opens print jobs. The desktop installs its own in printJobFactorySlot();
// tests install a recording one.
class PrintJobFactory {
public:
    virtual ~PrintJobFactory() = default;
    // nullptr when the target cannot be opened; errorText then says why
    // (UTF-8), or is empty when the user cancelled a choice the printer
    // asked for (the PDF printer's file): nothing is to be said then.
    virtual std::unique_ptr<PrintJob> open(const PrintTarget& target, std::string& errorText) = 0;
};

inline PrintJobFactory*& printJobFactorySlot() {
    static PrintJobFactory* factory = nullptr;
    return factory;
}

// Loads a picture file in any format the platform reads (JPEG is decoded by
// the report writer itself with libjpeg). Installed by the desktop layer.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual bool load(const std::string& pathUtf8, Picture& out) = 0;
};

inline PictureLoader*& pictureLoaderSlot() {
    static PictureLoader* loader = nullptr;
    return loader;
}

}  // namespace platform
