// Voucher templates (".ver" files): reading them and playing their rows into
// a voucher entry exactly as a user would type them, so that the voucher
// dialog's "spela" and the command-line tool share one player.
//
// File format: Windows-1252 text lines, fields separated by ",", control
// characters read as blanks and trailing blanks dropped.
//   ;any text              a comment, shown in the status line
//   text of the voucher    the first other line; "#MONTH" in it becomes the
//                          name of the current month (the rest is dropped)
//   account,amount,side    every further line; side "+", "-", "=" or "*"
//                          ("=" and "*" fill in the balancing amount)
// A row whose amount is 0 (or not a number) stops for the user to type it.
#pragma once

#include <string>

#include "bookkeeping/voucherentry.h"

namespace bf {

constexpr char TemplateCommentChar = ';';
constexpr const char* TemplateExtension = "ver";

enum class TemplateStep : int { Header = 0, Row = 1 };

class TemplatePlayer {
public:
    explicit TemplatePlayer(VoucherEntry& entry);
    // A file still open is closed; the entry itself is left to its owner.
    ~TemplatePlayer();
    TemplatePlayer(const TemplatePlayer&) = delete;
    TemplatePlayer& operator=(const TemplatePlayer&) = delete;

    // Opens the file, plays the header and the first row. False (with the
    // reason in the message line) when the file cannot be opened.
    bool start(const std::string& fileName);

    // Reads lines until one header or row line is played or the file ends;
    // at the end the file is closed and playing stops.
    void playNext(TemplateStep step);

    // After a row was accepted: the next row, while playing.
    void rowAccepted();

    // Closes the file; playing stops.
    void stop();

    bool playing() const { return playing_; }
    // The last comment of the file, for the status line.
    const std::string& statusText() const { return lastComment_; }
    // Where the dialog puts the focus after the last step, and whether the
    // field's text is selected. RowOk means the row is ready to accept;
    // Amount means the template left the amount for the user.
    EntryField focus() const { return focus_; }
    bool selectFocusText() const { return selectFocus_; }
    bool waitingForUser() const { return playing_ && focus_ != EntryField::RowOk; }

private:
    void playHeader(const std::string& line);
    void playRow(const std::string& line);
    void setFocus(EntryField field, bool select);

    VoucherEntry& entry_;
    bool playing_ = false;
    std::string lastComment_;
    EntryField focus_ = EntryField::VoucherText;
    bool selectFocus_ = false;
};

// The command-line play: opens the template, accepts every row as it comes
// and ends with OK. Nothing is stored unless the whole voucher is: a row that
// waits for the user, a row the entry refuses (an unknown account, a wrong
// side, an amount too large) or an unbalanced voucher cancels the entry,
// which takes back the rows posted so far. The message line tells the result.
bool PlayVoucherTemplate(const std::string& fileName);

}  // namespace bf
