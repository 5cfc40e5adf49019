// Printing onto sheets of labels, and the giro forms that are printed the
// same way (a form is one "label" of a setup whose cells are as large as a
// form).
//
// Coordinates: tenths of a millimetre from the top-left corner of the
// printable page, x to the right and y up, so everything below the top edge
// has a negative y. The print job's device pixels are reached by the
// job's resolution (254 tenths of a millimetre to the inch).
//
// A printout runs from StartLabelPrint to StopLabelPrint. Between them the
// position on the sheet (sheet, row, column) carries from one item to the
// next, so consecutive labels fill each sheet row by row, left to right.
// PrintLabelSheet places the run's copy count of one item; the cell
// routine draws the item into each cell.
//
// The label setup is changed while the run goes (at most 8 columns are
// used, and written into the setup) and restored by StopLabelPrint; a copy
// count of 0 in the setup is asked for once per run and left as 1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/envrecord.h"
#include "platform/printsurface.h"

namespace registers {

// A rectangle in tenths of a millimetre, y up: top >= bottom.
struct LabelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// From - to along one axis: top and bottom of a row, left and right of a column.
struct LabelSpan {
    int first = 0;
    int second = 0;
};

constexpr int MaxLabelColumns = 8;
constexpr std::size_t LabelTitleLen = 64;
constexpr int TenthsPerInch = 254;

// Rounds to the nearest whole number, halves to the even neighbour.
int RoundHalfEven(double v);

// The label in row r (1-based): its top and bottom, centred in its pitch.
LabelSpan LabelRowSpan(const frame::TLabelEnv& setup, int r);
// The label in column k (1-based): its left and right.
LabelSpan LabelColumnSpan(const frame::TLabelEnv& setup, int k);

// What a label printout asks of the one who started it, without any window:
// a number (the copy count), the progress lines and whether the user
// cancelled. Texts are Windows-1252.
class LabelPrintHost {
public:
    virtual ~LabelPrintHost() = default;
    // The number dialog: prompt and initial value; returns the number given.
    virtual std::int32_t askNumber(const std::string& prompt, std::int32_t initial) = 0;
    // The printout has started on the job (title and device UTF-8) / has ended.
    virtual void begin(const std::string& title, const std::string& device) {}
    virtual void end() {}
    // Progress line 1..3 of the printout (what is printed, sheet, count).
    virtual void status(int line, const std::string& text) {}
    // Item i of n.
    virtual void count(int i, int n) {}
    virtual bool cancelled() { return false; }
};

enum class TextAlign { Left, Right, Center };

class LabelPrint {
public:
    // The font attempts of the text fitting: large, middle, small, then the
    // same three at half size.
    static constexpr int FontAttempts = 6;

    LabelPrint(frame::TLabelEnv& setup, LabelPrintHost& host);
    ~LabelPrint();
    LabelPrint(const LabelPrint&) = delete;
    LabelPrint& operator=(const LabelPrint&) = delete;

    // Starts a printout: the title cut to 64, the setup saved, the position
    // at sheet 1 before the first cell, the copy count (asked for when the
    // setup's is 0 or less), and a print job on target (the setup's
    // printer when target is null; see LabelTarget). False when no job could be started;
    // the message line then says why.
    bool StartLabelPrint(const std::string& title, const platform::PrintTarget* target = nullptr);
    // Ends the job and restores the setup (a copy count of 0 becomes 1).
    // Safe to call when the start failed.
    void StopLabelPrint();

    using CellRoutine = std::function<void(const LabelRect& cell)>;
    // Places the run's copies of one item, calling routine for each cell.
    void PrintLabelSheet(const CellRoutine& routine);
    // The cell routine of labels: the text fitted and centred, or the picture
    // named in its first line stretched into the cell.
    void PrintLabelCell(const std::string& etk, const LabelRect& cell);
    // A giro form's field: the text with its own line breaks fitted into box
    // with the six fonts; nothing for an empty text.
    void FitGiroText(const std::string& ansiText, const LabelRect& box, TextAlign align = TextAlign::Left);

    void prcount(int i, int n) { host_.count(i, n); }
    void prstatus1(const std::string& text) { host_.status(1, text); }

    // Cancelled by the user, aborted, or stopped because the labels do not
    // fit on the page.
    bool stopped();
    bool started() const { return job_ != nullptr; }
    int copies() const { return copies_; }
    int sheet() const { return sheet_; }
    int row() const { return row_; }
    int column() const { return column_; }
    int labelCount() const { return counter_; }
    int cellCount() const { return cells_; }  // cells drawn in this printout
    const frame::TLabelEnv& setup() const { return setup_; }
    platform::PrintJob* job() { return job_.get(); }

    // The printable page in tenths of a millimetre.
    int printWidth() const;
    int printHeight() const;

private:
    struct Measured {
        int width = 0;   // device pixels
        int height = 0;
        int lineHeight = 0;
        std::vector<std::string> lines;  // UTF-8
    };
    platform::FontSpec attemptFont(int attempt) const;
    Measured measure(const std::string& utf8, int maxWidthPx, bool wrap);
    void drawLines(const Measured& m, const LabelRect& d, TextAlign align);
    void fitText(const std::string& ansiText, const LabelRect& cell, bool wrap, TextAlign align);
    void newSheet();
    void countLabel();
    int toDeviceX(int x) const;
    int toDeviceY(int y) const;
    int toTenthsX(int px) const;
    int toTenthsY(int px) const;

    frame::TLabelEnv& setup_;
    LabelPrintHost& host_;
    std::unique_ptr<frame::TLabelEnv> saved_;
    std::unique_ptr<platform::PrintJob> job_;
    int copies_ = 0;
    int sheet_ = 1;
    int row_ = 1;
    int column_ = 0;
    int counter_ = 0;
    int cells_ = 0;
    bool firstCellChecked_ = false;
    bool misfitStop_ = false;
};

// The printer, paper, orientation and resolution of a setup, as a print target.
platform::PrintTarget LabelTarget(const frame::TLabelEnv& setup);

// The message when even the first label of a sheet does not fit on the page.
std::string LabelsDoNotFitText();
// The message when a picture file cannot be loaded.
std::string CannotLoadPictureText(const std::string& ansiFileName);

// The font a setup stores, as the drawing surface makes it.
platform::FontSpec LabelFontSpec(const frame::TFontRec& f, bool halfSize);

}  // namespace registers
