// The recording print job and its fixed font model.
#include "platform/recordingsurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// std::lround rounds halves away from zero: 2.5 gives 3.
int roundPx(double v) { return static_cast<int>(std::lround(v)); }

// Points to pixels, left unrounded: 12 pt at 600 dpi is 100.0.
double fontPixels(const FontSpec& font, int dpi) { return font.pointSize * static_cast<double>(dpi) / 72.0; }

// Characters of a UTF-8 text (continuation bytes not counted).
int codePoints(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

// A font as one line: a bold 10 pt "Mono" reads "Mono" 10pt bold; a colour is added as six hex
// digits of its low 24 bits, and colour 0 is left out.
std::string fontText(const FontSpec& f) {
    std::string s = "\"" + f.family + "\" " + std::to_string(f.pointSize) + "pt";
    if (f.bold) s += " bold";
    if (f.italic) s += " italic";
    if (f.underline) s += " underline";
    if (f.strikeOut) s += " strikeout";
    if (f.fixedPitch) s += " fixed";
    if (f.color != 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " #%06x", static_cast<unsigned>(f.color & 0xFFFFFF));
        s += buf;
    }
    return s;
}

std::string point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

// With 12 pt at 600 dpi, s is 100: height 115, descent 21, external leading 3, width 60
// fixed-pitch or 50 otherwise; the max keeps the width at least 1, even for size 0.
TextMetrics ModelFontMeasurer::metrics(const FontSpec& font, int dpi) const {
    const double s = fontPixels(font, dpi);
    TextMetrics m;
    m.height = roundPx(1.15 * s);
    m.descent = roundPx(0.21 * s);
    m.externalLeading = roundPx(0.03 * s);
    m.averageCharWidth = std::max(1, roundPx((font.fixedPitch ? 0.6 : 0.5) * s));
    return m;
}

// Every character counts the average width: "Öppna" in 12 pt at 600 dpi, not fixed-pitch, is 5 ×
// 50 = 250.
int ModelFontMeasurer::textWidth(const FontSpec& font, int dpi, const std::string& utf8) const {
    return codePoints(utf8) * metrics(font, dpi).averageCharWidth;
}

// Begin opens page 1 and each NewPage the next, so page headers follow the page breaks; a picture
// that was kept adds its pixel size.
std::string Recording::dump(bool withMoves) const {
    std::string out;
    int page = 0;
    auto startPage = [&] {
        ++page;
        out += "page " + std::to_string(page) + "\n";
    };
    for (const RecordedOp& op : ops) {
        switch (op.kind) {
        case RecordedOp::Begin:
            out += "begin \"" + op.text + "\" " + std::to_string(pageWidth) + "x" + std::to_string(pageHeight) + " @" +
                   std::to_string(dpi) + "\n";
            startPage();
            break;
        case RecordedOp::Move:
            if (withMoves) out += "move " + point(op.x1, op.y1) + "\n";
            break;
        case RecordedOp::Font: out += "font " + fontText(op.font) + "\n"; break;
        case RecordedOp::Text: out += "text " + point(op.x1, op.y1) + " \"" + op.text + "\"\n"; break;
        case RecordedOp::Line:
            out += "line " + point(op.x1, op.y1) + " " + point(op.x2, op.y2) + " w" + std::to_string(op.penWidth) + "\n";
            break;
        case RecordedOp::Rect: out += "rect " + point(op.x1, op.y1) + " " + point(op.x2, op.y2) + "\n"; break;
        case RecordedOp::Picture:
            out += "picture " + point(op.x1, op.y1) + " " + point(op.x2, op.y2) + " \"" + op.text + "\"";
            if (op.picture) out += " " + std::to_string(op.picture->width) + "x" + std::to_string(op.picture->height);
            out += "\n";
            break;
        case RecordedOp::NewPage: startPage(); break;
        case RecordedOp::End: out += "end\n"; break;
        case RecordedOp::Abort: out += "abort\n"; break;
        }
    }
    return out;
}

// Only NewPage adds "\f", so the first page has no marker before its texts.
std::vector<std::string> Recording::texts() const {
    std::vector<std::string> out;
    for (const RecordedOp& op : ops) {
        if (op.kind == RecordedOp::Text) out.push_back(op.text);
        if (op.kind == RecordedOp::NewPage) out.push_back("\f");
    }
    return out;
}

// Counted from the recorded calls, so a recording with no Begin has 0 pages.
int Recording::pageCount() const {
    int n = 0;
    for (const RecordedOp& op : ops) {
        if (op.kind == RecordedOp::Begin || op.kind == RecordedOp::NewPage) ++n;
    }
    return n;
}

// The recording is shared so it outlives the job: the factory keeps it for tests and replay after
// the job is gone.
RecordingSurface::RecordingSurface(int pageWidth, int pageHeight, int dpi, const FontMeasurer* measurer)
    : recording_(std::make_shared<Recording>()), measurer_(measurer) {
    recording_->pageWidth = pageWidth;
    recording_->pageHeight = pageHeight;
    recording_->dpi = dpi;
    recording_->deviceName = "recording";
}

void RecordingSurface::add(RecordedOp op) { recording_->ops.push_back(std::move(op)); }

namespace {
bool sameFont(const FontSpec& a, const FontSpec& b) {
    return a.family == b.family && a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.color == b.color &&
           a.fixedPitch == b.fixedPitch;
}
// A call of `kind` at (x1, y1), or over the rectangle to (x2, y2).
RecordedOp at(RecordedOp::Kind kind, int x1, int y1, int x2 = 0, int y2 = 0) {
    RecordedOp op;
    op.kind = kind;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    return op;
}

}  // namespace

// Fonts are not recorded here; drawText records one only when it differs from the last shown, so
// setting a font without drawing leaves no trace.
void RecordingSurface::setFont(const FontSpec& font) {
    if (aborted_) return;
    font_ = font;
}

// Fails for a font with no positive size; the model, shared by every surface, is used when no
// measurer was given.
bool RecordingSurface::metrics(TextMetrics& out) const {
    if (font_.pointSize <= 0) return false;
    static const ModelFontMeasurer model;
    out = (measurer_ ? *measurer_ : static_cast<const FontMeasurer&>(model)).metrics(font_, recording_->dpi);
    return true;
}

int RecordingSurface::textWidth(const std::string& utf8) const {
    static const ModelFontMeasurer model;
    return (measurer_ ? *measurer_ : static_cast<const FontMeasurer&>(model)).textWidth(font_, recording_->dpi, utf8);
}

// Like every drawing call, ignored before begin() and after end() or abort().
void RecordingSurface::moveTo(int x, int y) {
    if (!drawing()) return;
    add(at(RecordedOp::Move, x, y));
}

// With abortAfterTexts 3 the third text is recorded, then an Abort follows; 0 acts as 1, since
// texts_ is already 1 when checked.
void RecordingSurface::drawText(int x, int y, const std::string& utf8) {
    if (!drawing()) return;
    if (!fontShown_ || !sameFont(font_, shownFont_)) {
        RecordedOp f;
        f.kind = RecordedOp::Font;
        f.font = font_;
        add(std::move(f));
        shownFont_ = font_;
        fontShown_ = true;
    }
    RecordedOp op = at(RecordedOp::Text, x, y);
    op.text = utf8;
    op.font = font_;
    add(std::move(op));
    ++texts_;
    if (abortAfterTexts_ >= 0 && texts_ >= abortAfterTexts_) abort();
}

void RecordingSurface::drawLine(int x1, int y1, int x2, int y2, int penWidth) {
    if (!drawing()) return;
    RecordedOp op = at(RecordedOp::Line, x1, y1, x2, y2);
    op.penWidth = penWidth;
    add(std::move(op));
}

void RecordingSurface::drawRect(int left, int top, int right, int bottom) {
    if (!drawing()) return;
    add(at(RecordedOp::Rect, left, top, right, bottom));
}

// The picture is copied, so the recording keeps it after the caller's picture is gone.
void RecordingSurface::drawPicture(int left, int top, int right, int bottom, const Picture& picture) {
    if (!drawing()) return;
    RecordedOp op = at(RecordedOp::Picture, left, top, right, bottom);
    op.text = picture.source;
    op.picture = std::make_shared<const Picture>(picture);
    add(std::move(op));
}

// begun_ is never reset, so a second begin() fails even after end(), and a job serves one
// document.
bool RecordingSurface::begin(const std::string& jobTitle) {
    if (failBegin_ || begun_) return false;
    begun_ = true;
    pages_ = 1;
    RecordedOp op;
    op.kind = RecordedOp::Begin;
    op.text = jobTitle;
    add(std::move(op));
    return true;
}

void RecordingSurface::newPage() {
    if (!drawing()) return;
    ++pages_;
    RecordedOp op;
    op.kind = RecordedOp::NewPage;
    add(std::move(op));
}

void RecordingSurface::end() {
    if (!drawing()) return;
    ended_ = true;
    RecordedOp op;
    op.kind = RecordedOp::End;
    add(std::move(op));
}

// Also records an Abort before begin(), but never after end() or a first abort.
void RecordingSurface::abort() {
    if (aborted_ || ended_) return;
    aborted_ = true;
    RecordedOp op;
    op.kind = RecordedOp::Abort;
    add(std::move(op));
}

// The target is kept even when refused. Page sizes are given at the factory's dpi and scaled by
// integer division: 4960×7016 at 600 opened at 300 dpi is 2480×3508, and orientation 2 swaps it to
// 3508×2480.
std::unique_ptr<PrintJob> RecordingJobFactory::open(const PrintTarget& target, std::string& errorText) {
    targets.push_back(target);
    if (!refuseWith.empty()) {
        errorText = refuseWith;
        return nullptr;
    }
    const int dpi = target.dpi > 0 ? target.dpi : dpi_;
    const bool landscape = target.orientation == 2;
    const int w = pageWidth_ * dpi / dpi_;
    const int h = pageHeight_ * dpi / dpi_;
    auto job = std::make_unique<RecordingSurface>(landscape ? h : w, landscape ? w : h, dpi);
    job->setDeviceName(target.deviceName);
    job->abortAfterTexts(abortAfterTexts);
    recordings.push_back(job->sharedRecording());
    return job;
}

}  // namespace platform
