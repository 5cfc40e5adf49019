// A print job that draws nothing and keeps everything: every move, text with
// its position and font, line, rectangle, picture and page break, in order.
// Tests compare its dump() with golden files; the print preview replays it on
// a real printer later. Font metrics come from a FontMeasurer: the built-in
// one is a fixed model (so recordings are the same on every machine), the
// desktop gives the real metrics of its fonts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/printsurface.h"

namespace platform {

// Metrics and text widths of fonts at a resolution, in device pixels.
class FontMeasurer {
public:
    virtual ~FontMeasurer() = default;
    virtual TextMetrics metrics(const FontSpec& font, int dpi) const = 0;
    virtual int textWidth(const FontSpec& font, int dpi, const std::string& utf8) const = 0;
};

// The fixed model: a font of p points is s = round(p × dpi / 72) pixels;
// height round(1.15 s), descent round(0.21 s), external leading round(0.03 s),
// and every character is round(0.6 s) wide for a fixed-pitch font, else
// round(0.5 s) (half that for a width under 1: never 0).
class ModelFontMeasurer final : public FontMeasurer {
public:
    TextMetrics metrics(const FontSpec& font, int dpi) const override;
    int textWidth(const FontSpec& font, int dpi, const std::string& utf8) const override;
};

// One recorded call.
struct RecordedOp {
    enum Kind { Begin, Move, Font, Text, Line, Rect, Picture, NewPage, End, Abort };
    Kind kind = Move;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Move/Text: (x1, y1); Line, Rect, Picture: both corners
    int penWidth = 1;                    // Line
    std::string text;                    // Text: the text; Begin: the job title; Picture: its source
    FontSpec font;                       // Font: the font made current; Text: the font it was drawn in
    std::shared_ptr<const platform::Picture> picture;  // Picture
};

struct Recording {
    std::string deviceName;
    int pageWidth = 0;
    int pageHeight = 0;
    int dpi = 0;
    std::vector<RecordedOp> ops;

    // A readable text, one call a line, pages headed "page N". A font is
    // shown before the first text drawn in it; moves only when withMoves is true.
    std::string dump(bool withMoves = false) const;
    // The texts drawn, in order (page breaks as "\f").
    std::vector<std::string> texts() const;
    int pageCount() const;
};

class RecordingSurface : public PrintJob {
public:
    // An A4 page at 600 dpi unless told otherwise. The measurer, when given,
    // must outlive the surface.
    explicit RecordingSurface(int pageWidth = 4960, int pageHeight = 7016, int dpi = 600,
                              const FontMeasurer* measurer = nullptr);

    const Recording& recording() const { return *recording_; }
    std::shared_ptr<Recording> sharedRecording() const { return recording_; }
    // After this many texts the job aborts itself (as if the user cancelled
    // at the printer); -1 never.
    void abortAfterTexts(int count) { abortAfterTexts_ = count; }
    // begin() fails (as a printer that cannot start a document).
    void failBegin() { failBegin_ = true; }

    int pageWidth() const override { return recording_->pageWidth; }
    int pageHeight() const override { return recording_->pageHeight; }
    int dpiX() const override { return recording_->dpi; }
    int dpiY() const override { return recording_->dpi; }
    void setFont(const FontSpec& font) override;
    FontSpec font() const override { return font_; }
    bool metrics(TextMetrics& out) const override;
    int textWidth(const std::string& utf8) const override;
    void moveTo(int x, int y) override;
    void drawText(int x, int y, const std::string& utf8) override;
    void drawLine(int x1, int y1, int x2, int y2, int penWidth = 1) override;
    void drawRect(int left, int top, int right, int bottom) override;
    void drawPicture(int left, int top, int right, int bottom, const Picture& picture) override;

    std::string deviceName() const override { return recording_->deviceName; }
    void setDeviceName(const std::string& name) { recording_->deviceName = name; }
    bool begin(const std::string& jobTitle) override;
    void newPage() override;
    void end() override;
    void abort() override;
    bool aborted() const override { return aborted_; }
    int pageCount() const override { return pages_; }

private:
    bool drawing() const { return begun_ && !aborted_ && !ended_; }
    void add(RecordedOp op);

    std::shared_ptr<Recording> recording_;
    const FontMeasurer* measurer_;
    FontSpec font_;
    FontSpec shownFont_;     // the font of the last recorded text
    bool fontShown_ = false;
    bool begun_ = false;
    bool ended_ = false;
    bool aborted_ = false;
    bool failBegin_ = false;
    int pages_ = 0;
    int texts_ = 0;
    int abortAfterTexts_ = -1;
};

// Opens recording jobs and keeps their recordings, newest last.
class RecordingJobFactory final : public PrintJobFactory {
public:
    explicit RecordingJobFactory(int pageWidth = 4960, int pageHeight = 7016, int dpi = 600)
        : pageWidth_(pageWidth), pageHeight_(pageHeight), dpi_(dpi) {}
    std::unique_ptr<PrintJob> open(const PrintTarget& target, std::string& errorText) override;

    std::vector<std::shared_ptr<Recording>> recordings;
    std::vector<PrintTarget> targets;
    // Set to make open() fail with this text.
    std::string refuseWith;
    // Passed to every job opened (see RecordingSurface).
    int abortAfterTexts = -1;

private:
    int pageWidth_, pageHeight_, dpi_;
};

}  // namespace platform
