// The report writer: one print job at a time, a small stateful vocabulary
// for the reports (move to a character column, write, end a line, reserve
// room for lines, switch between the three fonts, rules and headings), pages
// split into 1 to 9 side-by-side columns with automatic column and page
// breaks, a footer on every page and a continuation header on every page
// after the first, and up to five pictures in the room left on the last page.
//
// Every layout decision comes from the report setup (TReportEnv): printer,
// margins, fonts, columns, footer text and end pictures. Positions are given
// in character cells (the current font's average character width) and lines
// (its line height); everything else is device pixels.
//
// Texts given to the writer are Windows-1252, as the records hold them; the
// writer hands UTF-8 to the print surface.
//
// Calling order: start(); per line reserveLines() (or fits()), tab() and
// write() for the fields, writeLine() to end the line, pushFont()/popFont()
// around font changes, count() and status() per item, aborted() tested in
// the item loop; optionally pictures(); finally finish() — also when start()
// returned false.
#pragma once

#include <memory>
#include <string>

#include "config/envrecord.h"
#include "platform/printsurface.h"
#include "reports/reportprogress.h"

namespace reports {

constexpr int FontStackDepth = 12;
constexpr std::size_t TitleCapacity = 64;
constexpr std::size_t JobTitleCapacity = 32;
constexpr std::size_t DeviceLineCapacity = 160;
constexpr std::size_t FooterLineCapacity = 94;

class ReportWriter {
public:
    // progress makes the progress window when a report starts (nullptr: a
    // silent one).
    explicit ReportWriter(ProgressFactory progress = nullptr);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // ---- start and end (prinit, prexit) ----
    // Starts a report titled `title` on the printer of `setup`, or on the
    // printer (and file) of `target` when given (the command line's --pdf
    // and --printer); paper, orientation and resolution are the setup's. False
    // when no print job could be opened; the reason is in LastMessage.
    bool start(const std::string& title, const frame::TReportEnv& setup, const platform::PrintTarget* target = nullptr);
    // Ends the report: the last page gets its footer unless noFooter, the
    // document is closed, the progress window goes.
    void finish(bool noFooter = false);
    bool running() const { return job_ != nullptr; }

    // ---- layout ----
    // prlines: reserves room for n lines of the current font in the current
    // column, breaking to the next column or page first when they do not fit;
    // title goes into that page's footer and the next page's header.
    void reserveLines(const std::string& title, double n);
    // prfits: whether n lines fit; when not and breakIfNot, breaks first.
    bool fits(bool breakIfNot, double n);
    // prtab: n >= 0 character column n of the current column; n < 0 moves
    // -n characters right.
    void tab(int n);
    void tabPixels(int p);          // prtabpx
    void gotoXY(int column, int line);  // prgotoxy
    void write(const std::string& text);      // prwrite
    void writeLine(const std::string& text);  // prwriteln
    void rule();                              // prrule
    void heading(const std::string& text);    // prheading
    // prfont: 'N' medium, 'B' large, 'S' small (lower case: half size),
    // anything else the surface's default font. popFont: prfontend.
    void pushFont(char code);
    void popFont();
    int columnChars() const;                      // prcolchars
    int textWidth(const std::string& text) const;  // prtextwidth
    int printWidth() const;                        // prprintwidth
    int printHeight() const;                       // prprintheight

    // ---- pictures ----
    void pictures();  // prpictures: the setup's active end pictures
    // prdrawfile: loads a picture file and draws it stretched into the
    // rectangle; false when it cannot be read.
    bool drawFile(int left, int top, int right, int bottom, const std::string& fileName);

    // ---- progress and cancel ----
    void count(int done, int total);                 // prcount
    void status(int line, const std::string& text);  // prstatus1, 2, 3, 5
    bool aborted() const;                            // praborted
    void newPage();                                  // prnewpage
    // The print job while a report runs (prhandle), else nullptr.
    platform::PrintJob* job() const { return job_.get(); }

    // ---- what the layout computed (for the grid's printing and tests) ----
    int leftMargin() const { return left_; }
    int topMargin() const { return top_; }
    int bottomMargin() const { return bottom_; }
    int columnGap() const { return gap_; }
    int columns() const { return columns_; }
    int column() const { return column_; }
    int columnWidth() const { return columns_ > 0 ? printWidth_ / columns_ : printWidth_; }
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    double usedHeight() const { return usedHeight_; }
    int pageNumber() const { return pageNumber_; }
    int pageCount() const { return pageCount_; }
    int lineHeight() const { return metrics_.height + metrics_.externalLeading; }
    const platform::TextMetrics& metrics() const { return metrics_; }
    int fontDepth() const { return fontDepth_; }

private:
    struct FontEntry {
        platform::FontSpec saved;
        char code = 0;
    };

    platform::FontSpec fontFor(char code) const;
    void readMetrics();
    int smallLineHeight() const;
    void computeLayout(const frame::TReportEnv& setup);
    void startPageState(const std::string& title);
    void nextColumn(bool noFooter, int mode, const std::string& title);
    void pageEnd(bool noFooter, int mode, const std::string& title);
    void moveCursor(int x, int y);
    int columnX(int offsetPixels, bool relative) const;
    void poll();
    bool placePicture(int n, int& w, int& h, int& x, int& y);
    void drawPlaced(const platform::Picture& picture, int n);

    ProgressFactory progressFactory_;
    std::unique_ptr<platform::PrintJob> job_;
    std::unique_ptr<ReportProgress> progress_;
    const frame::TReportEnv* setup_ = nullptr;

    std::string title_;
    int printWidth_ = 0;
    int printHeight_ = 0;
    int left_ = 0, top_ = 0, bottom_ = 0, right_ = 0;
    int gap_ = 0;
    int columns_ = 1;
    double fontScale_ = 1.0;
    int column_ = 1;
    int cursorX_ = 0, cursorY_ = 0;
    double usedHeight_ = 0;
    int pageNumber_ = 0;
    int pageCount_ = 0;
    int pictureX_ = 0, pictureRowHeight_ = 0, pictureBottom_ = 0;
    platform::TextMetrics metrics_;
    FontEntry fontStack_[FontStackDepth + 1];
    int fontDepth_ = 0;  // savefontc
    platform::FontSpec large_, medium_, small_;
    platform::TextMetrics smallMetrics_;
};

}  // namespace reports
