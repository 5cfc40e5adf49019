// Print jobs of the desktop: a CUPS printer through Qt Print Support, the
// PDF printer ("PDF-fil", a file written at 600 dpi unless the setup says
// otherwise) and the print preview ("Förhandsgranskning"), which keeps the
// finished pages and shows them in a window from which the user prints them
// on any printer or saves them as PDF. Also the picture loader over Qt's
// image readers and the font measurer over Qt's fonts.
#pragma once

#include <memory>
#include <string>

#include "platform/printsurface.h"
#include "platform/recordingsurface.h"

class QFont;
class QPainter;
class QPagedPaintDevice;

namespace platform::qt {

// The Qt font of a font wanted (size in points).
QFont QtFont(const FontSpec& wanted);

// Real metrics of the machine's fonts at any resolution.
class QtFontMeasurer final : public FontMeasurer {
public:
    TextMetrics metrics(const FontSpec& font, int dpi) const override;
    int textWidth(const FontSpec& font, int dpi, const std::string& utf8) const override;
};

// Draws a recording's pages on a paged device, scaled from the recording's
// resolution to the device's.
void ReplayRecording(const Recording& recording, QPainter& painter, QPagedPaintDevice& device);

// Opens CUPS, PDF and preview jobs. Without a widget application the PDF
// printer needs the target's output file and the preview cannot be opened.
// With widgets, a PDF target without a file asks for one; a preview opens
// its window when the job ends.
class QtPrintJobFactory final : public PrintJobFactory {
public:
    std::unique_ptr<PrintJob> open(const PrintTarget& target, std::string& errorText) override;
};

// Reads every format Qt's image readers know.
class QtPictureLoader final : public PictureLoader {
public:
    bool load(const std::string& pathUtf8, Picture& out) override;
};

// The preview window's object name (for tests).
constexpr char PreviewWindowName[] = "Forhandsgranskning";

}  // namespace platform::qt
