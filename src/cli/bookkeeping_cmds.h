// What the bookkeeping commands of bftulo share: running a command on an
// open base the way the program does (start the bookkeeping, open the base
// file and a base, work, close the base so that the month sums are booked,
// close the base file, end the bookkeeping), the exit statuses with the
// program's own messages, and text, amount and JSON helpers.
#pragma once

#include <functional>
#include <string>

#include <QJsonObject>

#include "cli/command.h"

namespace cli::bk {

struct Session {
    bool needBase = true;         // the command works on an open base
    bool keepsSelection = false;  // the base current at the end becomes the configured one
    int base = 0;                 // the base to open; 0: --base, else the configured one
    bool readOnly = false;        // neither the base file nor a base is opened (nothing is written)
};

// Runs work on the data directory of ctx between the start and the end of
// the bookkeeping. --data-dir never changes the configured data directory;
// --base (or Session::base) does not change the configured current base,
// except in a session that keeps its selection, where the base current at
// the end becomes the configured one. Returns work's exit status, or
// ExitFailed when the directory or the base could not be opened or closing
// the base failed.
int RunOnBase(Context& ctx, const Session& session, const std::function<int()>& work);

// The newest message on standard error (unless a message box showed it
// already); returns ExitFailed.
int Failed();
// "bftulo: " + a UTF-8 text on standard error; returns ExitUsage.
int Usage(const std::string& utf8);
// The newest message on standard output when the command left one.
void PrintNewMessage();
// ExitOk with the newest message on standard output, or Failed().
int Outcome(bool ok);
// A question answered No: says how to answer Yes; returns ExitFailed.
int Declined();
// The file name given as the only argument (not an option).
bool TakeFileArgument(Context& ctx, std::string& file);
// Refuses arguments left over after a command took its own.
bool NoArgsLeft(const Context& ctx);

// Texts: the command line is UTF-8, the files Windows-1252.
std::string Ansi(const std::string& utf8);
QString Shown(const std::string& ansi);
std::string AmountText(double v);  // two decimals, a point, no separators

// One JSON object on one line.
void PrintJson(const QJsonObject& object);

// A base number 1..8.
bool ParseBaseNumber(const std::string& s, int& n);

}  // namespace cli::bk
