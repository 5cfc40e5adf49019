// The export file ("IxportFile"): the one text file at a time through which
// the program writes and reads its export and import files. It opens or
// creates the file by name, writes and reads it line by line, counts the
// lines, drives an optional progress counter and reports on closing how many
// lines were moved and how long it took.
//
// File format. Lines are Windows-1252 bytes ended by CR LF when written.
// Reading accepts CR LF, a lone LF and a lone CR as line ends, and a last
// line without any line end. A line longer than 255 characters is cut at 255
// and the rest of that line is skipped. Every other byte, NUL and Ctrl-Z
// included, is part of the line (IxportField turns control characters into
// blanks). Read lines pass through FromOem, so files with OEM letters from
// older versions read correctly.
//
// The file dialogs belong to the window layer; it asks the user for the name
// (with the filter IxportDialogFilter gives) and then calls IxportOpen or
// IxportCreate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace reports {

constexpr std::size_t MaxIxportLineLen = 255;
constexpr char IxportCreateMode = 'C';
constexpr char IxportOpenMode = 'O';

// The main window's caption, written in the first comment line of a created
// file. Starts as the program's own caption; the frame may set it.
const std::string& MainWindowCaption();
void SetMainWindowCaption(const std::string& caption);

// The filter of the open and save dialogs for a caller's filter: an empty
// one, or one starting with ";", is appended to the general export types;
// any other stands alone, e.g. "*.xml" gives "import/export (*.xml) |*.xml".
std::string IxportDialogFilter(const std::string& filter);

// Opens (mode 'O', for reading) or creates (mode 'C', emptied when it
// exists) the named file. counters > 0 opens a cancellable progress counter
// owned by owner with counters as its last line. A created file whose name
// does not end in .xml, .css, .xsl, .htm, .html or .pdf (compared with case)
// starts with the line: comment character, blank, main window's caption.
// Returns whether the file is open; the message line tells why not.
// Every open attempt, also a failed one, is followed by one IxportClose.
bool IxportOpen(void* owner, char comment, char mode, const std::string& fileName, int counters);
bool IxportCreate(void* owner, char comment, const std::string& fileName, int counters);

struct IxportTotals {
    std::int64_t total = 0;     // sum of the IxportProgress values
    std::int64_t reserved = 0;  // always 0
    std::int64_t lines = 0;     // lines read or written
};
IxportTotals IxportClose();
// The close after a failed open for callers that stop there: IxportClose,
// then the reason the open failed again, so that it is the newest message.
void IxportCloseFailedOpen();

bool IxportWriteLn(const std::string& text);
bool IxportWriteLnCounted(const std::string& text, std::int64_t& bytes);
bool IxportWrite(const std::string& bytes);  // no line end; flushed
// Bytes written into the file since it was opened, the comment line and the
// line ends included: the position of the next byte (the PDF writer's
// cross-reference table needs it).
std::int64_t IxportBytesWritten();

bool IxportReadLn(std::string& line);  // false at the end of the file
bool IxportEof();

void IxportProgress(const std::string& text, std::int64_t value, std::int64_t count);

// Field n (from 1) of a line split at sep; control characters and byte 255
// become blanks, trailing blanks are removed. Empty when there is no such field.
std::string IxportField(const std::string& line, char sep, int n);

// Reads the named file line by line exactly as IxportReadLn would, without
// touching the open export file, its counts or the message line: for checking
// a whole file before anything is done with it. visit gets each line and its
// number (from 1) and returns false to stop early. Returns the result code:
// 0 when the file was read to its end or visit stopped.
using IxportLineVisitor = std::function<bool(const std::string& line, std::int64_t number)>;
int IxportScan(const std::string& fileName, const IxportLineVisitor& visit);

// State for callers and tests.
bool IxportIsOpen();
// Result code of the last file operation, 0 = success; after IxportClose 0
// only when every write and the close itself succeeded.
int IxportResult();

}  // namespace reports
