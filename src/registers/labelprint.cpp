// Label sheets: the mapping to tenths of a millimetre, the cells of a
// sheet, the placing of copies, the six-font text fitting and pictures.
#include "registers/labelprint.h"

#include <algorithm>
#include <cmath>

#include "config/fontrec.h"
#include "config/printerenv.h"
#include "registers/labels.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace registers {

namespace {

// These are the host's status lines for the label text, the sheet number and the label count; the
// numbers are three wide.
constexpr int StatusWidth = 3;
constexpr int PrintLine = 1;
constexpr int SheetLine = 2;
constexpr int CountLine = 3;
constexpr int MessageLineOnly = 1;
// This is the floor for a halved font: a 1-point font stays at 1 instead of 0.
constexpr int MinPointSize = 1;

// The paragraphs of a text: its own line breaks (CR LF, or a lone LF or CR).
std::vector<std::string> Paragraphs(const std::string& s) {
    // The list starts with one paragraph, so an empty text yields one empty paragraph. A CR LF
    // pair counts as one break, and a trailing break adds an empty last paragraph: "a\r\nb\n"
    // gives "a", "b", "".
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out.emplace_back();
        } else {
            out.back() += s[i];
        }
    }
    return out;
}

std::vector<std::string> Words(const std::string& paragraph) {
    std::vector<std::string> words;
    std::string w;
    for (char c : paragraph) {
        // Only blanks separate words, and runs of blanks give no empty words; tabs stay inside
        // words.
        if (c == ' ') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

}  // namespace

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Row r (counted from 1) spans its pitch with the spare pitch split above and below the label, as
// negative y. Example: top 100, pitch 370, height 350 give a gap of 10; row 1 spans -110 to -460
// and row 2 spans -480 to -830.
LabelSpan LabelRowSpan(const frame::TLabelEnv& setup, int r) {
    const double t = setup.top;
    const double p = setup.rowPitch;
    const double gap = (p - setup.height) / 2.0;
    return {-RoundHalfEven(t + (r - 1) * p + gap), -RoundHalfEven(t + r * p - gap)};
}

// Columns work the same way with positive x: left 50, pitch 700 and width 680 give column 1 from
// 60 to 740.
LabelSpan LabelColumnSpan(const frame::TLabelEnv& setup, int k) {
    const double l = setup.left;
    const double q = setup.colPitch;
    const double gap = (q - setup.width) / 2.0;
    return {RoundHalfEven(l + (k - 1) * q + gap), RoundHalfEven(l + k * q - gap)};
}

std::string LabelsDoNotFitText() {
    return text::Utf8ToAnsi("etiketterna får inte plats på sidan: se marginaler och mått i etikettinställningarna");
}

std::string CannotLoadPictureText(const std::string& ansiFileName) {
    return "kan ej ladda filen \"" + ansiFileName + "\"";
}

platform::FontSpec LabelFontSpec(const frame::TFontRec& f, bool halfSize) {
    platform::FontSpec wanted = frame::FontFromRec(f);
    // Half size is used for the last three fitting attempts: 9 points gives 4.
    if (halfSize) wanted.pointSize = std::max(MinPointSize, wanted.pointSize / 2);
    return wanted;
}

platform::PrintTarget LabelTarget(const frame::TLabelEnv& setup) {
    platform::PrintTarget t;
    // The stored printer name is Windows-1252 and is converted to UTF-8 for the print target.
    t.deviceName = text::AnsiToUtf8(setup.printer.deviceName.str());
    t.orientation = frame::PrinterEnvOrientation(setup.printer);
    t.paperCode = frame::PrinterEnvPaper(setup.printer);
    t.dpi = frame::PrinterEnvResolutionX(setup.printer);
    return t;
}

LabelPrint::LabelPrint(frame::TLabelEnv& setup, LabelPrintHost& host) : setup_(setup), host_(host) {}

// Ends any job still open and puts the saved setup back.
LabelPrint::~LabelPrint() { StopLabelPrint(); }

bool LabelPrint::StartLabelPrint(const std::string& title, const platform::PrintTarget* target) {
    // An earlier job is ended first, so a second start finishes the first job.
    StopLabelPrint();
    const std::string jobTitle = title.substr(0, LabelTitleLen);
    // This snapshot of the setup is put back by StopLabelPrint, which undoes the column clamp in
    // PrintLabelSheet and any other change made during the job.
    saved_ = std::make_unique<frame::TLabelEnv>(setup_);
    counter_ = 0;
    cells_ = 0;
    sheet_ = 1;
    row_ = 1;
    // Column starts at 0, so the first step of PrintLabelSheet lands on column 1 of row 1 of sheet
    // 1.
    column_ = 0;
    firstCellChecked_ = false;
    misfitStop_ = false;
    copies_ = setup_.copies;
    // A stored count of 0 or less means the user is asked, with 1 offered.
    if (copies_ <= 0) copies_ = host_.askNumber(text::Utf8ToAnsi("Antal kopior:"), 1);

    // An explicit target overrides the printer named in the setup.
    const platform::PrintTarget t = target != nullptr ? *target : LabelTarget(setup_);
    platform::PrintJobFactory* factory = platform::printJobFactorySlot();
    // When there is no factory, or opening or beginning fails, the message line reports it and no
    // job exists. Every later print call then returns at once, and StopLabelPrint still restores
    // the snapshot.
    if (factory == nullptr) {
        text::SetLastMessage(text::Utf8ToAnsi("ingen skrivare att skriva ut på"));
        text::MsgCode(MessageLineOnly);
        return false;
    }
    std::string error;
    std::unique_ptr<platform::PrintJob> job = factory->open(t, error);
    if (job == nullptr || !job->begin(text::AnsiToUtf8(jobTitle))) {
        text::SetLastMessage(error.empty() ? text::Utf8ToAnsi("utskriften kunde inte startas")
                                           : text::Utf8ToAnsi(error));
        text::MsgCode(MessageLineOnly);
        return false;
    }
    job_ = std::move(job);
    // The middle font is the job's font between fittings; fitText always sets it back.
    job_->setFont(LabelFontSpec(setup_.printer.mellan, false));
    host_.begin(text::AnsiToUtf8(jobTitle), job_->deviceName());
    return true;
}

void LabelPrint::StopLabelPrint() {
    if (job_ != nullptr) {
        // The job is aborted only when the misfit stop came before any label was counted, so no
        // blank page comes out. Otherwise it ends normally unless it was already aborted.
        if (misfitStop_ && counter_ == 0)
            job_->abort();  // nothing was printed: no empty page
        if (!job_->aborted()) job_->end();
        job_.reset();
        host_.end();
    }
    if (saved_ != nullptr) {
        setup_ = *saved_;
        // After the restore, copies of 0 or less become 1, so the next start does not ask again.
        if (setup_.copies <= 0) setup_.copies = 1;
        saved_.reset();
    }
}

bool LabelPrint::stopped() {
    // Any of these ends the loops in PrintLabelSheet and fitText: no job, the first-cell misfit,
    // an aborted job, or a cancel from the host.
    return job_ == nullptr || misfitStop_ || job_->aborted() || host_.cancelled();
}

int LabelPrint::toDeviceX(int x) const { return platform::TenthsOfMmToPixels(x, job_->dpiX()); }
// Label y is negative downward and device y positive downward, hence the sign change.
int LabelPrint::toDeviceY(int y) const { return platform::TenthsOfMmToPixels(-y, job_->dpiY()); }
int LabelPrint::toTenthsX(int px) const {
    // The resolution is taken as at least 1, so a zero dpi cannot divide by zero.
    return RoundHalfEven(px * static_cast<double>(TenthsPerInch) / std::max(1, job_->dpiX()));
}
int LabelPrint::toTenthsY(int px) const {
    return RoundHalfEven(px * static_cast<double>(TenthsPerInch) / std::max(1, job_->dpiY()));
}

// The printable size in tenths, or 0 when there is no job.
int LabelPrint::printWidth() const { return job_ == nullptr ? 0 : toTenthsX(job_->pageWidth()); }
int LabelPrint::printHeight() const { return job_ == nullptr ? 0 : toTenthsY(job_->pageHeight()); }

void LabelPrint::newSheet() {
    ++sheet_;
    host_.status(SheetLine, "Ark nr:" + text::IntStr(sheet_, StatusWidth));
    // The font is set again after the page break. The column is left to the caller, which has
    // already reset it to 1.
    job_->newPage();
    job_->setFont(LabelFontSpec(setup_.printer.mellan, false));
    row_ = 1;
}

void LabelPrint::PrintLabelSheet(const CellRoutine& routine) {
    if (job_ == nullptr) return;
    // The clamp is written into the setup itself, and the snapshot restores it at stop.
    if (setup_.columns > MaxLabelColumns) setup_.columns = MaxLabelColumns;
    const int cols = setup_.columns;
    const int rows = setup_.rows;
    // When the first cell of a sheet lies off the page every sheet would be
    // added in vain: stop before drawing anything.
    if (!firstCellChecked_) {
        // This runs once per job: the spans are relative to the sheet, so the first cell is the
        // same on every sheet.
        firstCellChecked_ = true;
        const LabelSpan top = LabelRowSpan(setup_, 1);
        const LabelSpan left = LabelColumnSpan(setup_, 1);
        // The top is negative, so its absolute value is compared with the printable height.
        if (std::abs(top.first) > printHeight() || left.first > printWidth()) {
            misfitStop_ = true;
            text::SetLastMessage(LabelsDoNotFitText());
            text::MsgCode(MessageLineOnly);
        }
    }
    bool misfit = false;
    int j = 1;
    // Each call places copies_ copies and continues from the row and column the previous call
    // left, so consecutive calls fill one sheet. With 3 columns, 2 rows and 4 copies, a fresh job
    // fills row 1 and the first cell of row 2; the next call starts at row 2, column 2.
    while (!stopped() && j <= copies_) {
        ++column_;
        // After a misfit, a new row and a new sheet are both forced, and the copy is tried again
        // in the first column of the next sheet.
        if (column_ > cols || misfit) {
            column_ = 1;
            ++row_;
            if (row_ > rows || misfit) newSheet();
        }
        const LabelSpan rowSpan = LabelRowSpan(setup_, row_);
        const LabelSpan colSpan = LabelColumnSpan(setup_, column_);
        const LabelRect cell{colSpan.first, rowSpan.first, colSpan.second, rowSpan.second};
        misfit = std::abs(cell.top) > printHeight() || cell.left > printWidth();
        // A misfit cell is skipped without counting the copy, so j stays the same and the copy
        // moves on to the next cell.
        if (misfit) continue;
        routine(cell);
        ++cells_;
        ++j;
    }
}

void LabelPrint::countLabel() {
    ++counter_;
    // The count also tells StopLabelPrint whether anything was printed.
    host_.status(CountLine, "Antal :" + text::IntStr(counter_, StatusWidth));
}

void LabelPrint::PrintLabelCell(const std::string& etk, const LabelRect& cell) {
    if (job_ == nullptr) return;
    host_.status(PrintLine, LabelFirstLine(etk));
    std::string fileName;
    // A picture label fills the whole cell. When the picture cannot be loaded only a message is
    // given, but the label is still counted.
    if (IsPictureLabel(etk, &fileName)) {
        platform::Picture picture;
        platform::PictureLoader* loader = platform::pictureLoaderSlot();
        if (loader != nullptr && loader->load(text::AnsiToUtf8(fileName), picture) && !picture.empty()) {
            job_->drawPicture(toDeviceX(cell.left), toDeviceY(cell.top), toDeviceX(cell.right),
                              toDeviceY(cell.bottom), picture);
        } else {
            text::SetLastMessage(CannotLoadPictureText(fileName));
            text::MsgCode(MessageLineOnly);
        }
        countLabel();
        return;
    }
    countLabel();
    // Label text wraps and is centred in the cell as left-aligned lines.
    fitText(etk, cell, true, TextAlign::Left);
}

void LabelPrint::FitGiroText(const std::string& ansiText, const LabelRect& box, TextAlign align) {
    // Empty giro fields are skipped. Giro texts keep their own line breaks and never wrap.
    if (job_ == nullptr || ansiText.empty()) return;
    fitText(ansiText, box, false, align);
}

platform::FontSpec LabelPrint::attemptFont(int attempt) const {
    // Attempts 0 to 2 are the large, middle and small fonts at full size, and 3 to 5 the same
    // fonts at half size; attempt 4 is the middle font halved.
    const frame::TFontRec* fonts[] = {&setup_.printer.stor, &setup_.printer.mellan, &setup_.printer.liten};
    return LabelFontSpec(*fonts[attempt % 3], attempt >= 3);
}

LabelPrint::Measured LabelPrint::measure(const std::string& utf8, int maxWidthPx, bool wrap) {
    Measured m;
    platform::TextMetrics tm;
    job_->metrics(tm);
    // The line height includes the font's external leading, and the total height is the number of
    // lines times this.
    m.lineHeight = tm.height + tm.externalLeading;
    const int space = job_->textWidth(" ");
    for (const std::string& paragraph : Paragraphs(utf8)) {
        // Without wrapping, each paragraph is one line and the width is that of the widest
        // paragraph.
        if (!wrap) {
            m.lines.push_back(paragraph);
            m.width = std::max(m.width, job_->textWidth(paragraph));
            continue;
        }
        std::string line;
        int lineWidth = 0;
        const std::vector<std::string> words = Words(paragraph);
        // An empty paragraph still takes a line, so blank lines keep their height.
        if (words.empty()) m.lines.emplace_back();
        for (const std::string& w : words) {
            const int ww = job_->textWidth(w);
            // A word joins the line while the line, a space and the word fit. Example: with room
            // 100, space 5 and words 40, 50, 30 wide, the first two make 95, and the third would
            // make 130, so it starts a second line; width 95, two lines.
            if (!line.empty() && lineWidth + space + ww <= maxWidthPx) {
                line += " " + w;
                lineWidth += space + ww;
                continue;
            }
            if (!line.empty()) {
                m.lines.push_back(line);
                m.width = std::max(m.width, lineWidth);
            }
            line = w;
            lineWidth = ww;  // a word wider than the rectangle widens it
        }
        if (!line.empty()) {
            m.lines.push_back(line);
            m.width = std::max(m.width, lineWidth);
        }
    }
    m.height = m.lineHeight * static_cast<int>(m.lines.size());
    return m;
}

void LabelPrint::drawLines(const Measured& m, const LabelRect& d, TextAlign align) {
    const int left = toDeviceX(d.left);
    const int right = toDeviceX(d.right);
    int y = toDeviceY(d.top);
    for (const std::string& line : m.lines) {
        int x = left;
        if (align == TextAlign::Right) x = right - job_->textWidth(line);
        if (align == TextAlign::Center) x = left + (right - left - job_->textWidth(line)) / 2;
        // An empty line is not drawn but still moves y down by one line height.
        if (!line.empty()) job_->drawText(x, y, line);
        y += m.lineHeight;
    }
}

// The six fonts in turn until the text fits the cell; the text is then
// centred by moving the cell's left and top edges by half the room left.
// When even the last font does not fit, the text goes into the unmoved cell.
// The measuring rectangle is set to the cell once: each attempt wraps the
// text at the width the attempt before it measured; the drawing wraps at the
// width of the rectangle it draws in.
void LabelPrint::fitText(const std::string& ansiText, const LabelRect& cell, bool wrap, TextAlign align) {
    const std::string utf8 = text::AnsiToUtf8(ansiText);
    // m shrinks to each attempt's measured size, so the next attempt wraps at the width the
    // previous one actually needed rather than at the cell's width.
    LabelRect m = cell;
    for (int a = 0; a < FontAttempts; ++a) {
        if (stopped()) return;
        // The font is saved and put back after every attempt, so the job's font is unchanged when
        // fitText returns.
        const platform::FontSpec previous = job_->font();
        job_->setFont(attemptFont(a));
        const Measured measured = measure(utf8, toDeviceX(m.right) - toDeviceX(m.left), wrap);
        m.right = m.left + toTenthsX(measured.width);
        m.bottom = m.top - toTenthsY(measured.height);
        const bool fits = m.right <= cell.right && m.bottom >= cell.bottom;
        if (fits) {
            // The shift is half the free width and height: a 400-wide cell and a 300-wide text
            // give a shift of 50.
            const int shiftRight = RoundHalfEven((cell.right - m.right) / 2.0);
            const int shiftDown = RoundHalfEven((m.bottom - cell.bottom) / 2.0);
            // For wrapped text only the left and top edges move, so in that example the drawing
            // rectangle narrows to 350 and the text is measured again at that width.
            LabelRect d = cell;
            d.left = cell.left + shiftRight;
            d.top = cell.top - shiftDown;
            if (!wrap) {  // a giro box moves as a whole
                d.right = cell.right + shiftRight;
                d.bottom = cell.bottom - shiftDown;
            }
            drawLines(wrap ? measure(utf8, toDeviceX(d.right) - toDeviceX(d.left), wrap) : measured, d, align);
        } else if (a == FontAttempts - 1) {
            // When even the last font does not fit, the text is drawn from the cell's own corner
            // and may run past its edges.
            drawLines(wrap ? measure(utf8, toDeviceX(cell.right) - toDeviceX(cell.left), wrap) : measured, cell,
                      align);
        }
        job_->setFont(previous);
        if (fits) return;
    }
}

}  // namespace registers
