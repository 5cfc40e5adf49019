// The desktop's print jobs. A CUPS or PDF job paints straight onto a
// QPrinter page by page; the preview job records the pages (with the real
// font metrics, so the layout is the printer's) and replays them in the
// preview window and on whatever printer the user prints them on later.
#include "platform/qt/qtprintjobs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <optional>
#include <QFile>

namespace platform::qt {

namespace {

// Turns dpi into dots per metre for QImage. For example, 600 dpi gives lround(600 × 39.37…) =
// 23622.
constexpr double InchesPerMeter = 1.0 / 0.0254;

QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// Copies the row-major pixel array, width words per row, into an ARGB32 image, one 32-bit value
// per pixel.
QImage toImage(const Picture& p) {
    QImage img(p.width, p.height, QImage::Format_ARGB32);
    for (int y = 0; y < p.height; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < p.width; ++x) line[x] = p.pixels[static_cast<std::size_t>(y) * p.width + x];
    }
    return img;
}

// A paint device of the given resolution, for font metrics only.
QImage metricsDevice(int dpi) {
    // A single pixel is enough, because QFontMetrics reads only the device's resolution from it.
    QImage img(1, 1, QImage::Format_ARGB32);
    const int dpm = static_cast<int>(std::lround(dpi * InchesPerMeter));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

// A paper code Qt cannot map comes back as Custom and is printed on A4 instead.
QPageSize pageSizeOf(int paperCode) {
    const QPageSize::PageSizeId id = QPageSize::id(paperCode);
    return QPageSize(id == QPageSize::Custom ? QPageSize::A4 : id);
}

// Full page with zero margins makes drawing coordinates start at the paper's corner, so the
// caller's layout places everything itself. Any orientation value other than 2 prints portrait,
// and the copy count is left alone for one copy or fewer.
void setUpPrinter(QPrinter& printer, const PrintTarget& target) {
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(target.paperCode));
    printer.setPageOrientation(target.orientation == 2 ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (target.copies > 1) printer.setCopyCount(target.copies);
}

// Both the program's PDF printer name and the bare name "PDF" select the PDF output.
bool isPdfName(const std::string& name) { return name == PdfPrinterName || name == "PDF"; }

// Draws with a painter on a printer: the CUPS printer and the PDF file.
class PrinterJob final : public PrintJob {
public:
    // The PDF job uses the target's dpi or DefaultPdfDpi. A CUPS job keeps the printer's own
    // resolution unless the target gives one. device_ takes the form "name,driver,port".
    PrinterJob(const PrintTarget& target, bool pdf) : pdf_(pdf), printer_(QPrinter::HighResolution) {
        if (pdf) {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(qs(target.outputFile));
            printer_.setResolution(target.dpi > 0 ? target.dpi : DefaultPdfDpi);
            device_ = std::string(PdfPrinterName) + ",pdf," + target.outputFile;
        } else {
            printer_.setPrinterName(qs(target.deviceName));
            if (target.dpi > 0) printer_.setResolution(target.dpi);
            device_ = target.deviceName + ",,CUPS:";
        }
        setUpPrinter(printer_, target);
        outputFile_ = target.outputFile;
    }
    // Ends a painter that is still open, so a job dropped without end() still closes its printer.
    ~PrinterJob() override {
        if (painter_.isActive()) painter_.end();
    }

    // Sizes and dpi are those of the printer at its set resolution, so callers lay out in printer
    // pixels.
    int pageWidth() const override { return printer_.width(); }
    int pageHeight() const override { return printer_.height(); }
    int dpiX() const override { return printer_.logicalDpiX(); }
    int dpiY() const override { return printer_.logicalDpiY(); }
    // The cached metrics are dropped so the next measurement uses the new font. If the painter is
    // not yet active, begin() applies qfont_ later.
    void setFont(const FontSpec& font) override {
        font_ = font;
        qfont_ = QtFont(font);
        metrics_.reset();
        if (painter_.isActive()) painter_.setFont(qfont_);
    }
    FontSpec font() const override { return font_; }
    // Gives false for a font with no height. Leading is clamped to 0 or more and the average width
    // to at least 1, so callers never get a zero width.
    bool metrics(TextMetrics& out) const override {
        const QFontMetrics& m = fontMetrics();
        if (m.height() <= 0) return false;
        out.height = m.height();
        out.descent = m.descent();
        out.externalLeading = std::max(0, m.leading());
        out.averageCharWidth = std::max(1, m.averageCharWidth());
        return true;
    }
    int textWidth(const std::string& utf8) const override {
        return fontMetrics().horizontalAdvance(qs(utf8));
    }
    // y is the top of the text line, while Qt draws at the baseline, so the ascent is added. For
    // example, y=100 with an ascent of 40 draws at 140.
    void drawText(int x, int y, const std::string& utf8) override {
        if (!drawing()) return;
        painter_.setPen(QColor::fromRgb(font_.color));
        painter_.drawText(x, y + fontMetrics().ascent(), qs(utf8));
    }
    void drawLine(int x1, int y1, int x2, int y2, int penWidth) override {
        if (!drawing()) return;
        painter_.setPen(QPen(Qt::black, penWidth));
        painter_.drawLine(x1, y1, x2, y2);
    }
    void drawRect(int left, int top, int right, int bottom) override {
        if (!drawing()) return;
        painter_.setPen(QPen(Qt::black, 1));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    // The picture is scaled to fill the rectangle between the two corner points; an empty picture
    // draws nothing.
    void drawPicture(int left, int top, int right, int bottom, const Picture& picture) override {
        if (!drawing() || picture.empty()) return;
        painter_.drawImage(QRect(QPoint(left, top), QPoint(right, bottom)), toImage(picture));
    }
    std::string deviceName() const override { return device_; }
    // The document name is set before the painter opens the printer. Once begun, the first page
    // exists, so the page count starts at 1.
    bool begin(const std::string& jobTitle) override {
        printer_.setDocName(qs(jobTitle));
        if (!painter_.begin(&printer_)) return false;
        painter_.setFont(qfont_);
        pages_ = 1;
        return true;
    }
    // A page is counted only when the printer accepts the new page; outside begin/end, or after an
    // abort, nothing happens.
    void newPage() override {
        if (!drawing()) return;
        if (printer_.newPage()) ++pages_;
    }
    void end() override {
        if (painter_.isActive()) painter_.end();
    }
    // Runs once only. A CUPS job is cancelled on the printer; for PDF the painter is closed first,
    // and then the partly written file is removed.
    void abort() override {
        if (aborted_) return;
        aborted_ = true;
        if (!pdf_) printer_.abort();
        if (painter_.isActive()) painter_.end();
        if (pdf_ && !outputFile_.empty()) QFile::remove(qs(outputFile_));  // no half document is left
    }
    bool aborted() const override { return aborted_; }
    int pageCount() const override { return pages_; }

private:
    // False before begin(), after end() and after abort(), so every draw call in those states is
    // silently ignored.
    bool drawing() { return painter_.isActive() && !aborted_; }
    // The current font's metrics on the printer, made once per font.
    const QFontMetrics& fontMetrics() const {
        // Built lazily and cached per font. The const_cast only lets a const method hand the
        // printer to QFontMetrics, which wants a non-const device.
        if (!metrics_) metrics_.emplace(qfont_, const_cast<QPrinter*>(&printer_));
        return *metrics_;
    }

    bool pdf_;
    QPrinter printer_;
    QPainter painter_;
    FontSpec font_;
    QFont qfont_ = QtFont(FontSpec{});
    mutable std::optional<QFontMetrics> metrics_;
    std::string device_;
    std::string outputFile_;
    bool aborted_ = false;
    // Stays 0 until begin() succeeds, so a job that never began reports no pages.
    int pages_ = 0;
};

// Records the pages with the machine's font metrics; at the end shows them.
class PreviewJob final : public RecordingSurface {
public:
    // Records at the page size and dpi that open() derives from a probe printer, measuring text
    // with Qt's own fonts through measurer_.
    PreviewJob(const PrintTarget& target, int w, int h, int dpi) : RecordingSurface(w, h, dpi, &measurer_), target_(target) {
        setDeviceName(std::string(PreviewPrinterName) + ",,");
    }
    // The aborted state is read before the base end(), and only a job that was not aborted opens
    // the preview window.
    void end() override {
        const bool wasDrawing = !aborted();
        RecordingSurface::end();
        if (wasDrawing) showPreview(sharedRecording(), target_);
    }

private:
    // The printer is heap-allocated and deleted when the dialog is destroyed, and the dialog
    // deletes itself on close. Each lambda holds its own shared_ptr to the recording, so the pages
    // stay alive as long as the dialog needs them.
    static void showPreview(std::shared_ptr<Recording> recording, const PrintTarget& target) {
        auto* printer = new QPrinter(QPrinter::HighResolution);
        setUpPrinter(*printer, target);
        auto* dialog = new QPrintPreviewDialog(printer, QApplication::activeWindow());
        dialog->setObjectName(PreviewWindowName);
        dialog->setWindowTitle(QString::fromUtf8(PreviewPrinterName));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
        // The dialog asks for pages whenever it redraws or the user prints, and each request
        // replays the whole recording onto the printer it is given.
        QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [recording](QPrinter* p) {
            QPainter painter(p);
            ReplayRecording(*recording, painter, *p);
        });
        // The save button is added only when the dialog has a toolbar to hold it.
        if (auto* bar = dialog->findChild<QToolBar*>()) {
            bar->addSeparator();
            QAction* save = bar->addAction(QStringLiteral("Spara som PDF\u2026"));
            save->setObjectName("savePdf");
            // Saving replays the same recording into a fresh PDF printer at DefaultPdfDpi with the
            // target's paper setup. Cancelling the file dialog gives an empty name and writes
            // nothing.
            QObject::connect(save, &QAction::triggered, dialog, [dialog, recording, target] {
                const QString file = QFileDialog::getSaveFileName(dialog, QStringLiteral("Spara som PDF"), QString(),
                                                                  QStringLiteral("PDF (*.pdf)"));
                if (file.isEmpty()) return;
                QPrinter pdf(QPrinter::HighResolution);
                pdf.setOutputFormat(QPrinter::PdfFormat);
                pdf.setOutputFileName(file);
                pdf.setResolution(DefaultPdfDpi);
                setUpPrinter(pdf, target);
                QPainter painter(&pdf);
                ReplayRecording(*recording, painter, pdf);
            });
        }
        // Shown without blocking, so the print job returns while the window stays open.
        dialog->show();
    }

    QtFontMeasurer measurer_;
    PrintTarget target_;
};

}  // namespace

// The point size is raised to at least 1. Fixed pitch also sets the Monospace style hint, so font
// matching leans toward a monospace family when the named one is not fixed pitch.
QFont QtFont(const FontSpec& wanted) {
    QFont f(qs(wanted.family));
    f.setPointSize(std::max(1, wanted.pointSize));
    f.setBold(wanted.bold);
    f.setItalic(wanted.italic);
    f.setUnderline(wanted.underline);
    f.setStrikeOut(wanted.strikeOut);
    f.setFixedPitch(wanted.fixedPitch);
    if (wanted.fixedPitch) f.setStyleHint(QFont::Monospace);
    return f;
}

// Builds a throwaway device at the asked dpi for each call and clamps leading and average width
// the same way PrinterJob::metrics does.
TextMetrics QtFontMeasurer::metrics(const FontSpec& font, int dpi) const {
    QImage device = metricsDevice(dpi);
    const QFontMetrics m(QtFont(font), &device);
    TextMetrics out;
    out.height = m.height();
    out.descent = m.descent();
    out.externalLeading = std::max(0, m.leading());
    out.averageCharWidth = std::max(1, m.averageCharWidth());
    return out;
}

int QtFontMeasurer::textWidth(const FontSpec& font, int dpi, const std::string& utf8) const {
    QImage device = metricsDevice(dpi);
    return QFontMetrics(QtFont(font), &device).horizontalAdvance(qs(utf8));
}

// Scales from the recording's dpi to the device's. For example, pages recorded at 600 dpi shown on
// a 96 dpi preview use 96/600 = 0.16. A recording with no dpi is drawn unscaled.
void ReplayRecording(const Recording& recording, QPainter& painter, QPagedPaintDevice& device) {
    const double scale = recording.dpi > 0 ? static_cast<double>(device.logicalDpiX()) / recording.dpi : 1.0;
    painter.save();
    painter.scale(scale, scale);
    QFont font;
    FontSpec wanted;
    bool first = true;
    for (const RecordedOp& op : recording.ops) {
        switch (op.kind) {
        case RecordedOp::Font: {
            wanted = op.font;
            // For a 10-point font recorded at 600 dpi, the pixel size set below is
            // lround(10*600/72) = 83; the painter's scale then fits that to the device.
            font = QtFont(wanted);
            // Point sizes are device-relative: size the font so that it has
            // the recording's pixel size on this device after scaling.
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(wanted.pointSize * recording.dpi / 72.0))));
            painter.setFont(font);
            break;
        }
        case RecordedOp::Text: {
            // Each text op carries its own colour. As in PrinterJob::drawText, the ascent is added
            // because the recorded y is the top of the line.
            painter.setPen(QColor::fromRgb(op.font.color));
            const QFontMetrics m(painter.font());
            painter.drawText(op.x1, op.y1 + m.ascent(), qs(op.text));
            break;
        }
        case RecordedOp::Line:
            painter.setPen(QPen(Qt::black, op.penWidth));
            painter.drawLine(op.x1, op.y1, op.x2, op.y2);
            break;
        case RecordedOp::Rect:
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(QPoint(op.x1, op.y1), QPoint(op.x2, op.y2)));
            break;
        case RecordedOp::Picture:
            if (op.picture && !op.picture->empty())
                painter.drawImage(QRect(QPoint(op.x1, op.y1), QPoint(op.x2, op.y2)), toImage(*op.picture));
            break;
        // A new page is only started once a Begin op has been seen, since the device already
        // stands on its first page; NewPage ops before it add no blank page.
        case RecordedOp::NewPage:
            if (!first) device.newPage();
            break;
        case RecordedOp::Begin: first = false; break;
        default: break;
        }
    }
    // Restores the painter, so the scale and font set here do not leak to the caller.
    painter.restore();
}

// Widgets count only when the application object is a QApplication. A QCoreApplication or
// QGuiApplication can neither show the preview nor ask for a PDF file name.
std::unique_ptr<PrintJob> QtPrintJobFactory::open(const PrintTarget& target, std::string& errorText) {
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // A probe printer with the same resolution and page setup gives the page size in pixels, so
    // the recorded layout matches what a printer at that dpi would lay out.
    if (target.deviceName == PreviewPrinterName) {
        if (!widgets) {
            errorText = "F\xC3\xB6rhandsgranskning kr\xC3\xA4ver ett f\xC3\xB6nster";
            return nullptr;
        }
        const int dpi = target.dpi > 0 ? target.dpi : DefaultPdfDpi;
        QPrinter probe(QPrinter::HighResolution);
        probe.setResolution(dpi);
        setUpPrinter(probe, target);
        return std::make_unique<PreviewJob>(target, probe.width(), probe.height(), dpi);
    }
    if (isPdfName(target.deviceName)) {
        PrintTarget t = target;
        // With no output file, the user is asked for one. Cancelling returns nullptr with an empty
        // errorText, which lets the caller tell a cancel from a failure.
        if (t.outputFile.empty()) {
            if (!widgets) {
                errorText = "Ingen fil angiven f\xC3\xB6r PDF-fil";
                return nullptr;
            }
            const QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Spara som PDF"),
                                                              QString(), QStringLiteral("PDF (*.pdf)"));
            if (file.isEmpty()) {
                errorText.clear();  // the user changed his mind: no message
                return nullptr;
            }
            t.outputFile = file.toStdString();
        }
        return std::make_unique<PrinterJob>(t, true);
    }
    // A printer name unknown to Qt is refused here with a message, before any job is built.
    if (QPrinterInfo::printerInfo(qs(target.deviceName)).isNull()) {
        errorText = "Skrivaren finns inte: " + target.deviceName;
        return nullptr;
    }
    return std::make_unique<PrinterJob>(target, false);
}

// Any image Qt can read is converted to ARGB32 and copied row by row into the picture's pixel
// array. When reading fails, out is left untouched and false is returned.
bool QtPictureLoader::load(const std::string& pathUtf8, Picture& out) {
    QImage img(qs(pathUtf8));
    if (img.isNull()) return false;
    img = img.convertToFormat(QImage::Format_ARGB32);
    Picture p;
    p.width = img.width();
    p.height = img.height();
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        std::copy(line, line + p.width, p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width);
    }
    p.source = pathUtf8;
    out = std::move(p);
    return true;
}

}  // namespace platform::qt
