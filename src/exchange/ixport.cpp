// The export file: opening and creating by name, line writing and reading,
// line and progress counting, the progress counter and the closing summary.
#include "exchange/ixport.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "progress/counters.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace reports {

namespace {

// Result codes, from the program's table of run-time errors.
constexpr int kOk = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kNotEnoughMemory = 8;
constexpr int kReadFault = 100;
constexpr int kWriteFault = 101;
constexpr int kFileNotOpenForInput = 104;
constexpr int kFileNotOpenForOutput = 105;
constexpr int kWriteProtected = 150;

constexpr int kMessageLineOnly = 1;  // MsgCode kind: the message line
constexpr int kElapsedMinutesSeconds = 4;
constexpr int kLineCountWidth = 4;
constexpr unsigned char kLastControlChar = 31;
constexpr unsigned char kByte255 = 255;
constexpr const char* kLineEnd = "\r\n";

// Created files of these kinds get no comment line: it would break them.
constexpr const char* kNoCommentExtensions[] = {".xml", ".css", ".xsl", ".htm", ".html", ".pdf"};

constexpr const char* kGeneralFilter = "import/export|*.txt;*.exp;*.ixp;*.imp;*.vpx;*.txx;*.exx";

std::string g_caption = "BFTULOW64.2024 240416";

// Maps an errno from open, fstat, ftruncate, fdopen, fwrite or fclose to one of the result codes
// above. Any errno not listed gives the caller's fallback, e.g. EIO while writing gives
// kWriteFault.
int resultOfErrno(int err, int fallback) {
    switch (err) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return kPathNotFound;
        case EMFILE:
        case ENFILE: return kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY: return kAccessDenied;
        case ENOMEM: return kNotEnoughMemory;
        case EROFS: return kWriteProtected;
        default: return fallback;
    }
}

// Opens without blocking on a pipe or device, and accepts only plain files.
FILE* openRegularFile(const std::string& name, bool create, int& result) {
    // O_NONBLOCK keeps open from waiting on a FIFO that has no peer. It is cleared again at the
    // fcntl below, once fstat has shown a regular file, so later reads and writes block as usual.
    const int flags = (create ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) {
        // A missing folder is the path's fault when creating, the file's when reading.
        result = (create && errno == ENOENT) ? kPathNotFound : resultOfErrno(errno, create ? kWriteFault : kFileNotFound);
        return nullptr;
    }
    struct stat st {};
    // A directory, pipe or device that open accepted ends here with kAccessDenied.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result = kAccessDenied;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The file is emptied only after fstat has shown it is regular, which is why open is given no
    // O_TRUNC.
    if (create && ::ftruncate(fd, 0) != 0) {
        result = resultOfErrno(errno, kWriteFault);
        ::close(fd);
        return nullptr;
    }
    // When fdopen fails the descriptor is still ours and is closed here. On success the FILE owns
    // it, and fclose closes both.
    FILE* f = ::fdopen(fd, create ? "wb" : "rb");
    if (f == nullptr) {
        result = resultOfErrno(errno, kNotEnoughMemory);
        ::close(fd);
        return nullptr;
    }
    result = kOk;
    return f;
}

// The extension with its dot, taken only from the last path component: "dir.v2/report" gives "",
// "a/b.HTML" gives ".HTML". The list check is case-sensitive, so ".HTML" still gets a comment
// line.
std::string extensionOf(const std::string& name) {
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot);
}

bool wantsCommentLine(const std::string& name) {
    const std::string ext = extensionOf(name);
    for (const char* e : kNoCommentExtensions) {
        if (ext == e) return false;
    }
    return true;
}

// Reads lines as the file format above says: CR LF, LF or CR end a line.
class LineReader {
public:
    explicit LineReader(FILE* f) : f_(f) {}

    // Peeks one byte and pushes it back, so the next readLine still sees it; EOF from a read error
    // also counts as the end.
    bool atEnd() {
        const int c = std::getc(f_);
        if (c == EOF) return true;
        std::ungetc(c, f_);
        return false;
    }

    // False at the end of the file or on a read error (result tells which).
    bool readLine(std::string& line, int& result) {
        line.clear();
        int c = std::getc(f_);
        if (c == EOF) {
            result = std::ferror(f_) ? kReadFault : kOk;
            return false;
        }
        // Bytes past MaxIxportLineLen are still read but dropped, so the next call starts at the
        // following line.
        while (c != EOF && c != '\n' && c != '\r') {
            if (line.size() < MaxIxportLineLen) line += static_cast<char>(c);
            c = std::getc(f_);
        }
        // CR LF is one line end; any other byte after a CR is pushed back. Both "ab\r\ncd" and
        // "ab\rcd" read as "ab" then "cd".
        if (c == '\r') {
            const int next = std::getc(f_);
            if (next != '\n' && next != EOF) std::ungetc(next, f_);
        }
        // A last line ended by EOF still returns true; the call after it returns false with kOk.
        result = std::ferror(f_) ? kReadFault : kOk;
        return true;
    }

private:
    FILE* f_;
};

// The one export file, shared by every Ixport function through state(). open and writing decide
// which calls are allowed.
struct IxportState {
    FILE* file = nullptr;
    bool open = false;
    bool writing = false;
    // These let IxportClose know whether it must close the counter and whether an elapsed time
    // exists.
    bool counterOpened = false;
    bool timerStarted = false;
    std::int64_t lines = 0;
    std::int64_t total = 0;
    std::int64_t bytes = 0;     // bytes written since opening
    int result = kOk;
    int writeFailure = kOk;     // first failed write, reported on closing
    int refusedOpens = 0;       // opens refused while a file was open
    std::string nameAnsi;       // the file name for messages
    std::filesystem::path savedDirectory;
};

IxportState& state() {
    static IxportState s;
    return s;
}

void reportLine(const std::string& message) {
    text::SetLastMessage(message);
    text::MsgCode(kMessageLineOnly);
}

// Refuses unless a file is open for writing. A short fwrite keeps only the first failure in
// writeFailure, so closing reports it even if later writes succeed. bytes grows only on success
// and stays the offset of the next byte.
bool writeBytes(const char* data, std::size_t size) {
    IxportState& s = state();
    if (!s.open || !s.writing) {
        s.result = kFileNotOpenForOutput;
        return false;
    }
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, s.file) != size) {
        s.result = resultOfErrno(errno, kWriteFault);
        if (s.writeFailure == kOk) s.writeFailure = s.result;
        return false;
    }
    s.bytes += static_cast<std::int64_t>(size);
    s.result = kOk;
    return true;
}

// The line is counted whenever a file is open, even if its write failed.
bool writeLine(const std::string& textLine) {
    IxportState& s = state();
    const bool ok = writeBytes(textLine.data(), textLine.size()) && writeBytes(kLineEnd, 2);
    if (s.open) ++s.lines;
    return ok;
}

// The working directory at open, put back by IxportClose if something changed it meanwhile. When
// it cannot be read it stays empty, and restoring does nothing.
void rememberDirectory() {
    std::error_code ec;
    state().savedDirectory = std::filesystem::current_path(ec);
    if (ec) state().savedDirectory.clear();
}

void restoreDirectory() {
    IxportState& s = state();
    if (s.savedDirectory.empty()) return;
    std::error_code ec;
    if (std::filesystem::current_path(ec) != s.savedDirectory) std::filesystem::current_path(s.savedDirectory, ec);
    s.savedDirectory.clear();
}

// After a good fclose, result becomes writeFailure, so an earlier failed write still shows in
// IxportResult. A failed fclose of a file that was only read leaves result as it was.
bool closeFile() {
    IxportState& s = state();
    if (s.file == nullptr) return true;
    errno = 0;
    const bool ok = std::fclose(s.file) == 0;
    s.file = nullptr;
    if (ok) s.result = s.writeFailure;  // the close succeeded; an earlier failed write still counts
    if (!ok && s.writing) {
        s.result = resultOfErrno(errno, kWriteFault);
        if (s.writeFailure == kOk) s.writeFailure = s.result;
    }
    return ok;
}

}  // namespace

// E.g. ";*.csv" gives the general filter followed by ";*.csv", adding the pattern to the same
// entry.
std::string IxportDialogFilter(const std::string& filter) {
    if (filter.empty() || filter[0] == ';') return kGeneralFilter + filter;
    return "import/export (" + filter + ") |" + filter;
}

const std::string& MainWindowCaption() { return g_caption; }
void SetMainWindowCaption(const std::string& caption) { g_caption = caption; }

bool IxportOpen(void* owner, char comment, char mode, const std::string& fileName, int counters) {
    IxportState& s = state();
    const std::string nameAnsi = text::Utf8ToAnsi(fileName);
    // The refused open is counted, and the IxportClose that pairs with it only takes back that
    // count.
    if (s.open) {
        // One file at a time: the file that is open stays untouched.
        ++s.refusedOpens;
        reportLine("Kan ej \xF6ppna IxportFile: \"" + nameAnsi + "\" " + text::ErrorText(kTooManyOpenFiles));
        return false;
    }
    // The counts are reset only after the refusal check, so a refused open leaves the open file's
    // counts alone.
    rememberDirectory();
    s.lines = 0;
    s.total = 0;
    s.bytes = 0;
    s.writeFailure = kOk;
    s.counterOpened = false;
    s.nameAnsi = nameAnsi;
    s.writing = mode == IxportCreateMode;

    s.file = openRegularFile(fileName, s.writing, s.result);
    s.open = s.file != nullptr;
    if (s.open) {
        reportLine("IxportFile " + nameAnsi + " \xF6ppen..");
    } else {
        reportLine("Kan ej \xF6ppna IxportFile: \"" + nameAnsi + "\" " + text::ErrorText(s.result));
    }

    // The timer also starts on a failed open, so that the close that must follow can print an
    // elapsed time.
    text::StartTimer();
    s.timerStarted = true;
    if (counters > 0 && s.open) {
        settings::OpenFormCounter(owner, counters, nameAnsi);
        s.counterOpened = true;
    }
    // Written through writeLine, so the comment line counts as a line and its bytes, CR LF
    // included, go into IxportBytesWritten.
    if (s.open && s.writing && wantsCommentLine(fileName)) {
        writeLine(std::string(1, comment) + " " + g_caption);
    }
    return s.open;
}

bool IxportCreate(void* owner, char comment, const std::string& fileName, int counters) {
    return IxportOpen(owner, comment, IxportCreateMode, fileName, counters);
}

IxportTotals IxportClose() {
    IxportState& s = state();
    if (s.refusedOpens > 0) {  // the close of a refused open: the open file is not ours
        --s.refusedOpens;
        return {};
    }
    if (s.open) closeFile();
    if (s.counterOpened) settings::CloseCounter();
    s.counterOpened = false;

    // "000" when no timer was started, e.g. a close with no open before it.
    const std::string elapsed = s.timerStarted ? text::ElapsedText(kElapsedMinutesSeconds) : "000";
    s.timerStarted = false;
    reportLine("Import/export av " + text::IntStr(s.lines, kLineCountWidth) + " rader " + elapsed);
    // Comes after the summary line, so the write failure is the newest message.
    if (s.writeFailure != kOk) {
        reportLine("Skrivfel, ixportfilen \"" + s.nameAnsi + "\" \xE4r ofullst\xE4ndig: " +
                   text::ErrorText(s.writeFailure));
    }

    // lines includes the comment line of a created file.
    const IxportTotals totals{s.total, 0, s.lines};
    // open and writing are cleared even when fclose failed, so the next IxportOpen is not refused.
    s.open = false;
    s.writing = false;
    restoreDirectory();
    return totals;
}

// The reason is read first because IxportClose puts its summary on the message line.
void IxportCloseFailedOpen() {
    const std::string reason = text::LastMessage();
    IxportClose();
    reportLine(reason);
}

bool IxportWriteLn(const std::string& textLine) { return writeLine(textLine); }

std::int64_t IxportBytesWritten() { return state().bytes; }

// Adds 2 for CR LF, and only when both writes succeeded.
bool IxportWriteLnCounted(const std::string& textLine, std::int64_t& bytes) {
    const bool ok = writeLine(textLine);
    if (ok) bytes += static_cast<std::int64_t>(textLine.size()) + 2;
    return ok;
}

// The flush makes a write failure show at this call rather than at close. Each call counts as one
// line although no line end is written.
bool IxportWrite(const std::string& bytes) {
    IxportState& s = state();
    bool ok = writeBytes(bytes.data(), bytes.size());
    if (ok && std::fflush(s.file) != 0) {
        s.result = resultOfErrno(errno, kWriteFault);
        if (s.writeFailure == kOk) s.writeFailure = s.result;
        ok = false;
    }
    if (s.open) ++s.lines;
    return ok;
}

bool IxportReadLn(std::string& line) {
    IxportState& s = state();
    line.clear();
    // A file created for writing also gives kFileNotOpenForInput.
    if (!s.open || s.writing) {
        s.result = kFileNotOpenForInput;
        return false;
    }
    // A fresh LineReader on each call is enough, since it keeps no state beyond the FILE.
    LineReader reader(s.file);
    if (!reader.readLine(line, s.result)) return false;
    ++s.lines;
    // FromOem runs after the length cut, so the cut counts bytes of the file.
    line = text::FromOem(line);
    return true;
}

bool IxportEof() {
    IxportState& s = state();
    // A closed file or one being written reads as ended, so a read loop stops.
    if (!s.open || s.writing) return true;
    return LineReader(s.file).atEnd();
}

void IxportProgress(const std::string& progressText, std::int64_t value, std::int64_t count) {
    IxportState& s = state();
    s.total += value;
    if (!s.counterOpened) return;
    settings::CounterText(2, "Export: " + text::IntStr(s.total, 4) + " [" + text::IntStr(count, 4) + "]");
    settings::CounterText(3, progressText);
}

// E.g. line "a;b ;\x01c", sep ';': n=2 gives "b" (trailing blank removed), n=3 gives " c", n=4
// gives "". n below 1 is empty as well.
std::string IxportField(const std::string& line, char sep, int n) {
    if (n < 1) return {};
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const auto next = line.find(sep, start);
        if (next == std::string::npos) return {};
        start = next + 1;
    }
    const auto end = line.find(sep, start);
    std::string field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (char& ch : field) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= kLastControlChar || b == kByte255) ch = ' ';
    }
    const auto last = field.find_last_not_of(' ');
    // A field of only blanks becomes empty.
    field.erase(last == std::string::npos ? 0 : last + 1);
    return field;
}

int IxportScan(const std::string& fileName, const IxportLineVisitor& visit) {
    int result = kOk;
    // A FILE of its own, so IxportState, its counts and the open export file stay untouched.
    FILE* f = openRegularFile(fileName, false, result);
    if (f == nullptr) return result;
    LineReader reader(f);
    std::string line;
    std::int64_t number = 0;
    // After the loop, result is kOk at the end of the file or when visit stopped, and kReadFault
    // after a read error.
    while (reader.readLine(line, result)) {
        if (!visit(text::FromOem(line), ++number)) break;
    }
    std::fclose(f);
    return result;
}

bool IxportIsOpen() { return state().open; }
int IxportResult() { return state().result; }

}  // namespace reports
