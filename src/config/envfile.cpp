// The configuration file: opening, checking, creating and closing it, and
// positioned reads and writes of the record and the setups. Everything read
// is made safe (SanitizeEnvRecord and friends) before it is used.
#include "config/envfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "config/envdefaults.h"
#include "config/glodefs.h"
#include "text/codepage.h"

namespace frame {

namespace {

// Keeps one handle to the configuration file in a function-local static. Every transfer is
// positioned at an offset from the record layout, so no file position is shared between calls.
// Opening always closes any earlier handle first. Reads copy bytes straight into the shared record
// or setup, sanitise them and turn stored folder texts into path bytes. Writes convert a heap
// copy, so the in-memory buffers keep their path bytes. While the file is closed, each read or
// write falls back as its function shows.
constexpr int NoFile = -1;
// Permission bits for a newly created file, reduced by the process umask as open() does.
constexpr mode_t NewFileMode = 0644;

int& fd() {
    static int handle = NoFile;
    return handle;
}

// Loops because pread may move fewer bytes than asked and an interrupted call is retried; an
// error, or the end of the file before n bytes, returns false with dest partly filled.
bool readAt(std::size_t offset, void* dest, std::size_t n) {
    auto* p = static_cast<unsigned char*>(dest);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd(), p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

// Same loop for pwrite; a call that writes zero bytes counts as failure, so the loop cannot spin.
bool writeAt(std::size_t offset, const void* src, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(src);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(fd(), p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

bool validSetup(int a) { return a >= 1 && a <= SetupCount; }

bool hasHighBytes(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // The extra bytes must lie inside the string: "\xC3" alone gives i + 1 equal to the size
        // and is rejected.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Three-byte forms must reach 0x800 and must not be surrogates; four-byte forms must lie
        // in 0x10000..0x10FFFF. E0 80 80 gives cp 0 and ED A0 80 gives 0xD800, so both fail, while
        // C3 A5 gives 0xE5 and passes.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

template <std::size_t N>
void storeFolder(CharArray<N>& field) {
    const std::string stored = StoredFolderText(field.str());
    // The field is replaced only when the converted text is shorter than N; otherwise it keeps its
    // bytes.
    if (stored.size() < N) field = stored;
}

template <std::size_t N>
void loadFolder(CharArray<N>& field) {
    const std::string path = FolderFromStoredText(field.str());
    // A folder that would not fit after the conversion keeps its bytes.
    if (path.size() < N) field = path;
}

// The folder texts of the record and of a report setup, each way.
template <typename Convert>
void convertFolders(TEnvRecord& r, Convert convert) {
    convert(r.dataDir);
    convert(r.exportDir);
    for (auto& slot : r.dirSlots) convert(slot);
}

template <typename Convert>
void convertFolders(TReportEnv& e, Convert convert) {
    for (TReportPicture& pic : e.pictures) convert(pic.fileName);
}

// Generic lambdas let one convertFolders call run over CharArray fields of any size.
const auto kStore = [](auto& field) { storeFolder(field); };
const auto kLoad = [](auto& field) { loadFolder(field); };

// Opens the file; the errno of the failure otherwise.
int openFile() {
    // Any earlier handle is closed first, so a failed open leaves the file closed.
    EnvFileClose();
    const std::string& path = EnvFilePath();
    // With no path there is no configuration folder; ENOENT makes callers see the file as missing.
    if (path.empty()) return ENOENT;
    int h = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A write-protected file, or a file on a read-only file system, still opens read-only; writeAt
    // then fails on it.
    if (h < 0 && (errno == EACCES || errno == EROFS)) h = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (h < 0) return errno;
    struct stat st {};
    // A failed fstat, or anything that is not a regular file, is closed again and reported as
    // EISDIR.
    if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(h);
        return EISDIR;
    }
    fd() = h;
    return 0;
}

}  // namespace

std::string StoredFolderText(const std::string& path) {
    // ASCII text, and text that is not valid UTF-8, is stored as it is. Otherwise the path is
    // converted to ANSI and kept only if converting back gives the same bytes. A path with a
    // character the code page lacks fails that test and stays UTF-8.
    if (!hasHighBytes(path) || !validUtf8(path)) return path;
    const std::string ansi = text::Utf8ToAnsi(path);
    return text::AnsiToUtf8(ansi) == path ? ansi : path;
}

std::string FolderFromStoredText(const std::string& stored) {
    // ASCII or valid UTF-8 is taken as path bytes, and anything else is read as ANSI and
    // converted; a stored ANSI text that happens to form valid UTF-8 is therefore read as UTF-8.
    if (!hasHighBytes(stored) || validUtf8(stored)) return stored;
    return text::AnsiToUtf8(stored);
}

bool EnvFileOpen() { return openFile() == 0; }

EnvFileStatus EnvFileOpenStatus() {
    const int error = openFile();
    // ENOTDIR means a folder on the path is missing or is not a folder, so it also counts as
    // missing.
    if (error == ENOENT || error == ENOTDIR) return EnvFileStatus::Missing;
    if (error != 0) return EnvFileStatus::Unreadable;
    struct stat st {};
    if (::fstat(fd(), &st) != 0) {
        EnvFileClose();
        return EnvFileStatus::Unreadable;
    }
    if (static_cast<std::size_t>(st.st_size) != EnvFileSize) {
        EnvFileClose();
        return EnvFileStatus::WrongSize;
    }
    return EnvFileStatus::Opened;
}

bool EnvFileOpenChecked() { return EnvFileOpenStatus() == EnvFileStatus::Opened; }

bool EnvFileCreate() {
    EnvFileClose();
    const std::string& path = EnvFilePath();
    if (path.empty()) return false;
    // O_TRUNC empties an existing file; it stays empty until the record and the setups are
    // written.
    const int h = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, NewFileMode);
    if (h < 0) return false;
    fd() = h;
    return true;
}

void EnvFileClose() {
    if (fd() != NoFile) ::close(fd());
    fd() = NoFile;
}

bool EnvFileIsOpen() { return fd() != NoFile; }

bool EnvRead() {
    if (!EnvFileIsOpen()) {
        EnvDefaults();
        return false;
    }
    // Reads straight into the shared record. Sanitising runs even after a short read, so the
    // record is usable whatever ok reports.
    const bool ok = readAt(EnvRecordOffset, &Env(), sizeof(TEnvRecord));
    SanitizeEnvRecord(Env());
    convertFolders(Env(), kLoad);
    return ok;
}

bool EnvWrite() {
    if (!EnvFileIsOpen()) return false;
    // The stored form is made on a copy so the in-memory record keeps its path bytes; the copy is
    // on the heap because the record is 60352 bytes.
    auto stored = std::make_unique<TEnvRecord>(Env());
    convertFolders(*stored, kStore);
    return writeAt(EnvRecordOffset, stored.get(), sizeof(TEnvRecord));
}

bool EnvFileContentsUsable() {
    if (!EnvFileIsOpen()) return false;
    // Separate heap buffers keep the shared record and setups untouched; the check stops at the
    // first part that cannot be read or is judged unusable.
    auto record = std::make_unique<TEnvRecord>();
    if (!readAt(EnvRecordOffset, record.get(), sizeof(TEnvRecord)) || !EnvRecordUsable(*record)) return false;
    auto label = std::make_unique<TLabelEnv>();
    auto report = std::make_unique<TReportEnv>();
    for (int a = 1; a <= SetupCount; ++a) {
        if (!readAt(LabelEnvOffset(a), label.get(), sizeof(TLabelEnv)) || !LabelEnvUsable(*label)) return false;
        if (!readAt(ReportEnvOffset(a), report.get(), sizeof(TReportEnv)) || !ReportEnvUsable(*report)) return false;
    }
    return true;
}

bool LabelEnvRead(int a) {
    if (!validSetup(a) || !EnvFileIsOpen()) return false;
    // Label setups have no folder texts, so only sanitising follows the read.
    const bool ok = readAt(LabelEnvOffset(a), &CurrentLabelEnv(), sizeof(TLabelEnv));
    SanitizeLabelEnv(CurrentLabelEnv());
    return ok;
}

bool LabelEnvWrite(int a) {
    if (!validSetup(a)) return false;
    if (!EnvFileIsOpen()) {
        // With the file closed, the buffer is reset to the defaults of setup a and false is
        // returned; ReportEnvWrite instead changes nothing.
        LabelEnvDefaults(a);
        return false;
    }
    return writeAt(LabelEnvOffset(a), &CurrentLabelEnv(), sizeof(TLabelEnv));
}

bool ReportEnvRead(int a) {
    if (!validSetup(a)) return false;
    if (!EnvFileIsOpen()) {
        // With the file closed, the buffer gets the defaults of setup a and false is returned.
        ReportEnvDefaults(a);
        return false;
    }
    const bool ok = readAt(ReportEnvOffset(a), &CurrentReportEnv(), sizeof(TReportEnv));
    SanitizeReportEnv(CurrentReportEnv());
    convertFolders(CurrentReportEnv(), kLoad);
    return ok;
}

bool ReportEnvWrite(int a) {
    if (!validSetup(a) || !EnvFileIsOpen()) return false;
    // A heap copy is converted to the stored form, as in EnvWrite; the picture file names are the
    // folder texts here.
    auto stored = std::make_unique<TReportEnv>(CurrentReportEnv());
    convertFolders(*stored, kStore);
    return writeAt(ReportEnvOffset(a), stored.get(), sizeof(TReportEnv));
}

}  // namespace frame
