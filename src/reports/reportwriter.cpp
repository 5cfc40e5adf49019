// The report writer. The layout rules (margins from the setup's units and the
// device's resolution, the column gap, the footer zone of three small-font
// lines, the continuation texts and the picture placement) are described in
// reportwriter.h and at each function below.
#include "reports/reportwriter.h"

#include <cfenv>
#include <cmath>

#include "config/fontrec.h"
#include "config/glodefs.h"
#include "config/pdfprinter.h"
#include "config/printerenv.h"
#include "platform/printer.h"
#include "reports/reportpictures.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace reports {

namespace {

constexpr char NoPrinterText[] = "Kan ej skapa vald skrivare enligt inst\xE4llningar";
constexpr char NoMetricsText[] = "Kan ej finna textinformation om denna font!";
constexpr int MaxWrittenChars = 255;
constexpr double HundredthsOfMmPerInch = 2540.0;
constexpr double ThousandthsPerInch = 1000.0;
constexpr double RightMarginShare = 0.05;  // of (page width - left) with several columns and no right margin
constexpr std::size_t PictureNameShown = 128;
constexpr int DateTimePart = 21;  // "yyyy-mm-dd hh:mm:ss"

// Rounds to the nearest integer, halves to the even neighbour.
int roundEven(double v) {
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(previous);
    return static_cast<int>(r);
}

std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string utf8(const std::string& ansi) { return text::AnsiToUtf8(ansi); }

}  // namespace

ReportWriter::ReportWriter(ProgressFactory progress) : progressFactory_(std::move(progress)) {}

ReportWriter::~ReportWriter() {
    if (job_) finish(true);
}

// ---- start and end -------------------------------------------------------------------

bool ReportWriter::start(const std::string& title, const frame::TReportEnv& setup, const platform::PrintTarget* target) {
    if (job_) return false;  // one report at a time
    title_ = cut(title, TitleCapacity);
    setup_ = &setup;
    const frame::TPrinterEnv& printer = setup.printer;

    columns_ = printer.columns;
    fontScale_ = 1.0;
    if (columns_ < 1) {
        columns_ = 1;
    } else {
        fontScale_ = 1.0 / columns_;
    }
    pageCount_ = 1;
    fontDepth_ = 0;

    // The printer: the command line's target, else the setup's printer when
    // the printer service can select it now, else the PDF printer (a printer
    // that is away for a while does not stop the report).
    platform::PrintTarget chosen;
    if (target) {
        chosen.deviceName = target->deviceName;
        chosen.outputFile = target->outputFile;
        chosen.copies = target->copies;
    } else {
        chosen.deviceName = utf8(printer.deviceName.str());
        const frame::DevModeImage* devMode = printer.hasDevMode ? &printer.devMode : nullptr;
        if (!frame::SetThePrinter(chosen.deviceName, "", "", devMode) || frame::IsPdfDevice(chosen.deviceName)) {
            if (!frame::IsPreviewDevice(chosen.deviceName)) chosen.deviceName = frame::PdfDeviceName;
        }
    }
    // Paper, orientation and resolution are the setup's.
    if (printer.hasDevMode) {
        chosen.orientation = frame::PrinterEnvOrientation(printer) == platform::OrientationLandscape
                                 ? platform::OrientationLandscape
                                 : platform::OrientationPortrait;
        if (frame::PrinterEnvPaper(printer) > 0) chosen.paperCode = frame::PrinterEnvPaper(printer);
        chosen.dpi = frame::PrinterEnvResolutionX(printer);
    }
    const std::string deviceLine =
        cut(printer.deviceName.str() + "," + printer.driverName.str() + "," + printer.portName.str(),
            DeviceLineCapacity);
    const std::string jobTitle = cut(frame::ProgramId + ":" + title_, JobTitleCapacity);

    platform::PrintJobFactory* factory = platform::printJobFactorySlot();
    std::string error;
    std::unique_ptr<platform::PrintJob> job = factory ? factory->open(chosen, error) : nullptr;
    if (!job && factory && error.empty()) return false;  // the user cancelled the printer's question
    if (!job || !job->begin(utf8(jobTitle))) {
        // Without a drawing surface the margins and fonts are undefined: the
        // report ends here.
        text::MsgBoxAnsi(201, NoPrinterText);
        if (!error.empty()) text::SetLastMessage(text::Utf8ToAnsi(error));
        return false;
    }
    job_ = std::move(job);
    job_->drawText(0, 0, "  ");

    progress_ = progressFactory_ ? progressFactory_() : nullptr;
    if (!progress_) progress_ = std::make_unique<SilentProgress>();
    progress_->showDevice(utf8(deviceLine));
    text::PushOwner(progress_.get());

    computeLayout(setup);
    startPageState(title_);
    return true;
}

void ReportWriter::finish(bool noFooter) {
    if (!job_) return;
    pageEnd(noFooter, 0, "");
    text::PopOwner();
    progress_.reset();
    if (fontDepth_ != 0) {
        text::MsgBox(201, text::IntStr(fontDepth_, 3) + " savefontc<>0 prexit");
        while (fontDepth_ > 0) popFont();
    }
    job_.reset();
    setup_ = nullptr;
}

// Margins in the setup's units: hundredths of a millimetre when the page
// setup says so, else thousandths of an inch; turned into device pixels with
// the device's resolution.
void ReportWriter::computeLayout(const frame::TReportEnv& setup) {
    const frame::PageSetupImage& ps = setup.printer.pageSetup;
    const double d = (ps.flags & frame::PageSetupHundredthsOfMm) ? HundredthsOfMmPerInch : ThousandthsPerInch;
    const double rx = job_->dpiX() / d;
    const double ry = job_->dpiY() / d;
    const int pageWidth = job_->pageWidth();
    const int pageHeight = job_->pageHeight();
    if (rx <= 0) {
        left_ = top_ = right_ = bottom_ = 0;
    } else {
        left_ = roundEven(ps.marginLeft * rx);
        top_ = roundEven(ps.marginTop * ry);
        right_ = roundEven(ps.marginRight * rx);
        bottom_ = roundEven(ps.marginBottom * ry);
    }
    if (columns_ > 1 && right_ == 0) right_ = roundEven((pageWidth - left_) * RightMarginShare);
    gap_ = roundEven(static_cast<double>(right_) / columns_);
    printWidth_ = pageWidth - left_ - gap_;
    printHeight_ = pageHeight - top_ - bottom_;

    auto scaled = [this](const frame::TFontRec& rec) {
        platform::FontSpec f = frame::FontFromRec(rec);
        f.pointSize = std::max(1, roundEven(f.pointSize * fontScale_));
        return f;
    };
    large_ = scaled(setup.printer.stor);
    medium_ = scaled(setup.printer.mellan);
    small_ = scaled(setup.printer.liten);
    // The small font's metrics are needed by every line reservation: read
    // them once instead of switching the surface's font each time.
    const platform::FontSpec current = job_->font();
    job_->setFont(small_);
    if (!job_->metrics(smallMetrics_)) text::MsgBox(1, NoMetricsText);
    job_->setFont(current);
}

void ReportWriter::startPageState(const std::string& title) {
    pageNumber_ = 1;
    usedHeight_ = 0;
    cursorX_ = cursorY_ = 0;
    column_ = 1;
    progress_->showJobTitle(utf8(cut(frame::ProgramId + ":" + title, TitleCapacity)));
    progress_->showPageCount(pageCount_);
    pushFont('N');  // stays pushed for the whole document
    gotoXY(0, 0);
    pushFont('S');
    pictureBottom_ = top_ + printHeight_ - 3 * lineHeight();
    pictureX_ = left_ + columnWidth();
    pictureRowHeight_ = 0;
    popFont();
}

// ---- fonts ---------------------------------------------------------------------------

platform::FontSpec ReportWriter::fontFor(char code) const {
    switch (code) {
    case 'N': case 'n': case '?': return medium_;
    case 'B': case 'b': return large_;
    case 'S': case 's': return small_;
    default: return platform::FontSpec{};
    }
}

void ReportWriter::readMetrics() {
    platform::TextMetrics m;
    if (job_->metrics(m)) {
        metrics_ = m;
    } else {
        text::MsgBox(1, NoMetricsText);  // printing goes on with the previous metrics
    }
}

void ReportWriter::pushFont(char code) {
    if (!job_) return;
    platform::FontSpec f = fontFor(code);
    ++fontDepth_;
    if (fontDepth_ <= FontStackDepth) {
        fontStack_[fontDepth_].code = code;
        if (!aborted()) {
            fontStack_[fontDepth_].saved = job_->font();
            if (code == 'b' || code == 'n' || code == 's') f.pointSize = std::max(1, f.pointSize / 2);
            job_->setFont(f);
        }
    }
    readMetrics();
}

void ReportWriter::popFont() {
    if (!job_ || fontDepth_ <= 0) return;
    if (fontDepth_ <= FontStackDepth && !aborted()) job_->setFont(fontStack_[fontDepth_].saved);
    readMetrics();
    --fontDepth_;
}

int ReportWriter::smallLineHeight() const { return smallMetrics_.height + smallMetrics_.externalLeading; }

// ---- positions -----------------------------------------------------------------------

int ReportWriter::columnX(int offsetPixels, bool relative) const {
    int x = relative ? cursorX_ + offsetPixels : offsetPixels + left_ + columnWidth() * (column_ - 1);
    return x + gap_ * (column_ - 1);  // relative moves too
}

void ReportWriter::moveCursor(int x, int y) {
    cursorX_ = x;
    cursorY_ = y;
    if (!aborted()) job_->moveTo(x, y);
}

void ReportWriter::tab(int n) {
    if (!job_) return;
    const int avg = metrics_.averageCharWidth;
    moveCursor(n >= 0 ? columnX(n * avg, false) : columnX(-n * avg, true), cursorY_);
}

void ReportWriter::tabPixels(int p) {
    if (!job_) return;
    moveCursor(p >= 0 ? columnX(p, false) : columnX(-p, true), cursorY_);
}

void ReportWriter::gotoXY(int c, int l) {
    if (!job_) return;
    const int avg = metrics_.averageCharWidth;
    const int x = c >= 0 ? columnX(c * avg, false) : columnX(-c * avg, true);
    const int y = l >= 0 ? top_ + l * lineHeight() : cursorY_ + (-l) * lineHeight();
    moveCursor(x, y);
}

void ReportWriter::write(const std::string& text) {
    if (!job_) return;
    const std::string shown = utf8(cut(text, MaxWrittenChars));
    if (shown.empty()) return;  // draws nothing and moves nothing
    const int width = job_->textWidth(shown);
    if (!aborted()) job_->drawText(cursorX_, cursorY_, shown);
    cursorX_ += width;
}

void ReportWriter::writeLine(const std::string& text) {
    if (!job_) return;
    write(text);
    gotoXY(1, -1);
    poll();
}

int ReportWriter::columnChars() const {
    return metrics_.averageCharWidth > 0 ? columnWidth() / metrics_.averageCharWidth : 0;
}

int ReportWriter::textWidth(const std::string& text) const {
    return job_ ? job_->textWidth(utf8(text)) : 0;
}

int ReportWriter::printWidth() const { return job_ ? job_->pageWidth() - left_ - gap_ : 0; }
int ReportWriter::printHeight() const { return job_ ? job_->pageHeight() - top_ - bottom_ : 0; }

// ---- lines, columns and pages --------------------------------------------------------

// The three small-font lines above the bottom margin are the footer zone:
// lines that would reach into it go to the next column or page.
void ReportWriter::reserveLines(const std::string& title, double n) {
    if (!job_) return;
    const double lh = lineHeight();
    const double s3 = 3.0 * smallLineHeight();
    if (usedHeight_ + lh * n + s3 >= printHeight_ - 1) nextColumn(false, 1, title);
    usedHeight_ += lh * n;
}

bool ReportWriter::fits(bool breakIfNot, double n) {
    if (!job_) return false;
    const double lh = lineHeight();
    const double s3 = 3.0 * smallLineHeight();
    const bool fit = usedHeight_ + lh * n + s3 < printHeight_ - 1;
    if (!fit && breakIfNot) {
        nextColumn(false, 1, "");
        usedHeight_ = 2.0 * smallLineHeight() + metrics_.descent;
    }
    return fit;
}

void ReportWriter::nextColumn(bool noFooter, int mode, const std::string& title) {
    ++column_;
    if (column_ > columns_) {
        column_ = 1;
        pageEnd(noFooter, mode, title);
    } else {
        gotoXY(0, 0);
        usedHeight_ = 0;
        reserveLines("", 2);
        writeLine("");
        writeLine("");
    }
}

// Mode 0 ends the document, mode 1 goes on with a new page.
void ReportWriter::pageEnd(bool noFooter, int mode, const std::string& title) {
    pushFont('S');
    const int slh = lineHeight();
    const int footerY = top_ + printHeight_ - 3 * slh;
    if (!noFooter && !aborted()) {
        job_->drawLine(left_ + printWidth_ - 1, footerY, left_ + 1, footerY, 1);
        text::RefreshNow();
        std::string line1 = title.empty() ? "" : "\"" + title + "\" ";
        if (mode == 1) line1 += "forts... ";
        const std::string line2 = cut(setup_->footer.str() + " " + text::DatePart(DateTimePart), FooterLineCapacity);
        const std::string shown1 = utf8(line1), shown2 = utf8(line2);
        if (!shown1.empty()) job_->drawText(left_ + (printWidth_ - job_->textWidth(shown1)) / 2, footerY + slh, shown1);
        job_->drawText(left_ + (printWidth_ - job_->textWidth(shown2)) / 2, footerY + 2 * slh, shown2);
    }
    popFont();
    if (mode == 0) {
        popFont();
        if (!aborted()) job_->end();
        return;
    }
    newPage();
    pushFont('S');
    usedHeight_ = 0;
    ++pageCount_;
    ++pageNumber_;
    progress_->showPageCount(pageCount_);
    if (!noFooter) {
        gotoXY(0, 0);
        reserveLines("", 2);
        std::string header = "forts.. ";
        if (!title.empty()) header += "\"" + title + "\"";
        header += " sida: " + text::IntStr(pageNumber_, 3);
        tab((columnChars() - static_cast<int>(header.size())) / 2);
        writeLine(header);
        rule();
        writeLine("");
        popFont();
        tab(1);
    } else {
        popFont();
    }
}

void ReportWriter::rule() {
    if (!job_) return;
    pushFont('S');
    const int cw = columnWidth();
    if (!aborted()) {
        job_->drawLine(left_ + cw * column_ - 1 + gap_ * (column_ - 1), cursorY_,
                       left_ + cw * (column_ - 1) + 1 + gap_ * (column_ - 1), cursorY_, 2);
    }
    const int descent = metrics_.descent;
    cursorY_ += descent;
    tab(1);
    usedHeight_ += descent;
    popFont();
    tab(1);
}

void ReportWriter::heading(const std::string& text) {
    if (!job_) return;
    pushFont('B');
    reserveLines("", 1);
    tab((columnChars() - static_cast<int>(text.size())) / 2);
    writeLine(text);
    popFont();
    reserveLines("", 1);
    writeLine("");
}

// ---- progress ------------------------------------------------------------------------

void ReportWriter::poll() {
    if (job_ && progress_ && progress_->poll() && !job_->aborted()) job_->abort();
}

void ReportWriter::count(int done, int total) {
    if (!job_) return;
    progress_->showCount(done, total);
    poll();
}

void ReportWriter::status(int line, const std::string& text) {
    if (job_) progress_->showStatus(line, utf8(text));
}

bool ReportWriter::aborted() const { return job_ && job_->aborted(); }

void ReportWriter::newPage() {
    if (!job_) return;
    if (!aborted()) job_->newPage();
    poll();
}

// ---- pictures ------------------------------------------------------------------------

// Scales the picture to 1/n of the column width less 2 pixels a picture and
// finds it a place: right to left from the right edge of the column, rows
// from the bottom up, above the current line; a later column when the room
// of this one is used up. False when it fits nowhere.
bool ReportWriter::placePicture(int n, int& w, int& h, int& x, int& y) {
    for (int col = column_; col <= columns_; ++col) {
        const int cw = columnWidth();
        if (w > 0) {
            const double f = static_cast<double>((cw - 2 * n) / n) / w;
            w = static_cast<int>(f * w);
            h = static_cast<int>(f * h);
        }
        const int savedX = pictureX_, savedBottom = pictureBottom_, savedRow = pictureRowHeight_;
        const int nx = pictureX_ - w - 2;
        if (nx >= 0) {
            pictureX_ = nx;
        } else {
            if (pictureRowHeight_ == 0) pictureRowHeight_ = h;
            pictureBottom_ = pictureBottom_ - pictureRowHeight_ - 2;
            pictureRowHeight_ = 0;
            pictureX_ = left_ + cw - 2 - w;
        }
        if (pictureRowHeight_ < h) pictureRowHeight_ = h;
        x = pictureX_ + cw * (col - 1);
        y = pictureBottom_ - h - 2;
        if (y >= cursorY_) return true;
        pictureX_ = savedX;
        pictureBottom_ = savedBottom;
        pictureRowHeight_ = savedRow;
    }
    return false;
}

void ReportWriter::drawPlaced(const platform::Picture& picture, int n) {
    int w = picture.width, h = picture.height, x = 0, y = 0;
    if (!placePicture(n, w, h, x, y)) return;
    job_->drawRect(x, y, x + w, y + h);
    if (!aborted()) job_->drawPicture(x + 1, y + 1, x + w - 1, y + h - 1, picture);
}

void ReportWriter::pictures() {
    if (!job_) return;
    pictureX_ = left_ + columnWidth();
    pictureRowHeight_ = 0;
    for (int i = 0; i < frame::ReportPictureCount; ++i) {
        const frame::TReportPicture& p = setup_->pictures[i];
        if (!p.active || aborted()) continue;
        platform::Picture picture;
        const std::string file = p.fileName.str();
        if (!file.empty() && text::FileExists(file) && LoadPictureFile(text::AnsiToUtf8(file), picture)) {
            status(5, cut(file, PictureNameShown));
        } else {
            // A file that is missing (or cannot be read) gives way to the
            // built-in picture of the same index.
            picture = BuiltinPicture(i);
            status(5, picture.source);
        }
        const int n = std::clamp(p.divisor, frame::MinPictureDivisor, frame::MaxPictureDivisor);
        drawPlaced(picture, n);
    }
}

bool ReportWriter::drawFile(int left, int top, int right, int bottom, const std::string& fileName) {
    if (!job_) return false;
    platform::Picture picture;
    if (!LoadPictureFile(text::AnsiToUtf8(fileName), picture)) return false;
    if (!aborted()) job_->drawPicture(left, top, right, bottom, picture);
    return true;
}

}  // namespace reports
