// The crash seam (see crashfs.h): counting changing operations, keeping the
// before-images of unflushed changes, and the stop that ends the process.
//
// Before-images are read and put back with plain POSIX calls, past the
// wrapped file system and its locks: at the stop this models the disk
// itself, not a program using it.
#include "recordstore/crashfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recordstore/orphans.h"

namespace isam {

namespace {

constexpr mode_t kRestoredFileMode = 0666;

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A missing file counts as size 0, so a write to a file that does not yet exist records oldSize 0,
// and the stop cuts the file back to empty.
std::int64_t SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// Up to `length` bytes of the file from `offset` (fewer at its end).
std::string ReadBytes(const std::string& path, std::int64_t offset, std::int64_t length) {
    // Retries on EINTR and stops at the first zero or failing read, then shrinks the result to the
    // bytes actually read. A file that cannot be opened, or a length of 0 or less, gives an empty
    // string.
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || length <= 0) {
        if (fd >= 0) ::close(fd);
        return bytes;
    }
    bytes.resize(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

// Failures are dropped silently because the process is about to end and nothing could act on them.
// Without create, a file that no longer exists is left absent.
void WriteBytes(const std::string& path, std::int64_t offset, const std::string& bytes, bool create) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), kRestoredFileMode);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void CutTo(const std::string& path, std::int64_t size) {
    if (::truncate(path.c_str(), size) != 0) {
        // The file may be gone already; nothing to cut then.
    }
}

}  // namespace

CrashingFileSystem::CrashingFileSystem(FileSystem& inner, std::uint64_t crashAt, Stop mode)
    : ForwardingFileSystem(inner), crashAt_(crashAt), mode_(mode) {}

// The count is raised before the operation is forwarded, so at crashAt the operation is neither
// recorded nor performed. With crashAt 0 the count is already 1 at the first comparison, so no
// stop comes.
void CrashingFileSystem::countChange() {
    ++count_;
    if (crashAt_ != 0 && count_ == crashAt_) stopHere();
}

// std::_Exit skips atexit handlers, so WriteReport never runs for a stopped process. In Process
// mode the files stay exactly as written.
void CrashingFileSystem::stopHere() {
    if (mode_ != Stop::Process) loseUnflushedChanges(mode_ == Stop::TornWrite);
    std::_Exit(CrashExitStatus);
}

// Must run before the inner operation so that the before-image holds the old bytes. Example write:
// 10 bytes at offset 100 of a 105-byte file keeps the 5 old bytes 100..104 and oldSize 105.
// Example truncate: from 200 down to 50 covers 150 bytes; a grow from 50 to 200 covers none.
void CrashingFileSystem::rememberBytes(const std::string& path, std::int64_t offset, std::int64_t length) {
    Change c;
    c.kind = Change::Bytes;
    c.path = path;
    c.offset = offset;
    c.newLength = length;
    c.oldSize = SizeOf(path);
    // A truncate covers everything from its new end to the old end.
    const std::int64_t covered = length > 0 ? length : std::max<std::int64_t>(0, c.oldSize - offset);
    c.before = ReadBytes(path, offset, covered);
    changes_.push_back(std::move(c));
}

// Only byte changes go; directory-entry changes of the same path stay until its folder is flushed.
void CrashingFileSystem::forgetFileChanges(const std::string& path) {
    changes_.erase(std::remove_if(changes_.begin(), changes_.end(),
                                  [&](const Change& c) { return c.kind == Change::Bytes && c.path == path; }),
                   changes_.end());
}

// A rename is matched by the folder of its new name.
void CrashingFileSystem::forgetFolderChanges(const std::string& folder) {
    changes_.erase(std::remove_if(changes_.begin(), changes_.end(),
                                  [&](const Change& c) { return c.kind != Change::Bytes && FolderOf(c.path) == folder; }),
                   changes_.end());
}

bool CrashingFileSystem::hasChangesOf(const std::string& path) const {
    return std::any_of(changes_.begin(), changes_.end(), [&](const Change& c) { return c.path == path; });
}

// Each path appears once, in the order of its oldest unflushed change.
std::vector<std::string> CrashingFileSystem::unflushedPaths() const {
    std::vector<std::string> paths;
    for (const Change& c : changes_) {
        if (std::find(paths.begin(), paths.end(), c.path) == paths.end()) paths.push_back(c.path);
    }
    return paths;
}

void CrashingFileSystem::loseUnflushedChanges(bool tearNewestWrite) {
    // The newest unflushed write of all may keep its first half.
    const Change* torn = nullptr;
    // Only a write longer than one byte can tear. A truncate has newLength 0 and is never chosen.
    if (tearNewestWrite) {
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
            if (it->kind == Change::Bytes && it->newLength > 1) {
                torn = &*it;
                break;
            }
        }
    }
    // Undoing newest first lets overlapping changes end on the oldest image. If two writes hit the
    // same range, the second's image is the first's bytes, and the first's image, put back last,
    // is the original.
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        const Change& c = *it;
        switch (c.kind) {
        case Change::Bytes:
            if (&c == torn) {
                // Example: a 200-byte file with 10 bytes written at 100 keeps new bytes 100..104,
                // gets old bytes 105..109 back, and is cut to 200. The same write at the end of a
                // 100-byte file has no old bytes, so the file is cut to 105 and keeps 5 new bytes.
                const std::int64_t kept = c.newLength / 2;
                const std::string rest = c.before.size() > static_cast<std::size_t>(kept)
                                             ? c.before.substr(static_cast<std::size_t>(kept))
                                             : std::string();
                WriteBytes(c.path, c.offset + kept, rest, false);
                CutTo(c.path, std::max(c.oldSize, c.offset + kept));
            } else {
                WriteBytes(c.path, c.offset, c.before, false);
                CutTo(c.path, c.oldSize);
            }
            break;
        case Change::Created:
            ::unlink(c.path.c_str());
            break;
        case Change::Removed:
            WriteBytes(c.path, 0, c.before, true);
            break;
        case Change::Renamed:
            ::rename(c.path.c_str(), c.from.c_str());
            break;
        }
    }
    // Emptied so that a later call, for example from a test, starts with nothing to undo.
    changes_.clear();
}

// An existing file is recorded as a truncate to 0 so that the stop restores its old contents. A
// new file is recorded as Created and is unlinked at the stop.
int CrashingFileSystem::createNew(const std::string& path, FileId& id) {
    countChange();
    const bool existed = Exists(path);
    if (existed) {
        rememberBytes(path, 0, 0);  // the old contents go: a truncate to 0
    } else {
        Change c;
        c.kind = Change::Created;
        c.path = path;
        changes_.push_back(std::move(c));
    }
    return inner().createNew(path, id);
}

// The path comes from the inner file system, so the before-image is read from the same file the
// write reaches.
int CrashingFileSystem::writeAt(FileId id, std::int64_t offset, const void* buffer, std::size_t length,
                                std::size_t& done) {
    countChange();
    rememberBytes(inner().pathOf(id), offset, static_cast<std::int64_t>(length));
    return inner().writeAt(id, offset, buffer, length, done);
}

// Counted like any change, so a crash point can fall on the flush itself, before the before-images
// are forgotten.
int CrashingFileSystem::flush(FileId id) {
    countChange();
    forgetFileChanges(inner().pathOf(id));
    return 0;  // the flush is modelled; the real one would only slow the runs down
}

// The new length becomes the offset, and newLength 0 marks the change as a truncate.
int CrashingFileSystem::truncate(FileId id, std::int64_t length) {
    countChange();
    rememberBytes(inner().pathOf(id), length, 0);
    return inner().truncate(id, length);
}

// A missing path is forwarded without a record. The contents are read while the file still exists
// but are kept only if the removal succeeds.
int CrashingFileSystem::remove(const std::string& path) {
    countChange();
    if (!Exists(path)) return inner().remove(path);
    Change c;
    c.kind = Change::Removed;
    c.path = path;
    c.before = ReadBytes(path, 0, SizeOf(path));
    const int e = inner().remove(path);
    if (e == 0) {
        // Unflushed writes to the file are taken back before it is brought back.
        forgetFileChanges(path);
        changes_.push_back(std::move(c));
    }
    return e;
}

// Byte changes are renamed too, so that a later flush of the file under its new name forgets them.
int CrashingFileSystem::rename(const std::string& from, const std::string& to) {
    countChange();
    const int e = inner().rename(from, to);
    if (e == 0) {
        for (Change& c : changes_) {
            if (c.kind == Change::Bytes && c.path == from) c.path = to;
        }
        Change c;
        c.kind = Change::Renamed;
        c.from = from;
        c.path = to;
        changes_.push_back(std::move(c));
    }
    return e;
}

// Only a target that did not exist before is recorded. The old contents of an overwritten target
// are not kept.
int CrashingFileSystem::copy(const std::string& from, const std::string& to) {
    countChange();
    const bool existed = Exists(to);
    const int e = inner().copy(from, to);
    if (e == 0 && !existed) {
        Change c;
        c.kind = Change::Created;
        c.path = to;
        changes_.push_back(std::move(c));
    }
    return e;
}

int CrashingFileSystem::flushDirectoryOf(const std::string& path) {
    countChange();
    forgetFolderChanges(FolderOf(path));
    return 0;
}

// ---- installation from the environment ----------------------------------------

namespace {

// Never destroyed: files may still be touched while the process ends.
CrashingFileSystem* g_seam = nullptr;
std::string g_reportPath;

// Registered with atexit, so the report is written only at a normal end of the process.
void WriteReport() {
    if (g_seam == nullptr || g_reportPath.empty()) return;
    std::FILE* f = std::fopen(g_reportPath.c_str(), "w");
    if (f == nullptr) return;
    std::fprintf(f, "ops %llu\n", static_cast<unsigned long long>(g_seam->count()));
    const SettleCounts& settled = SettledInThisProcess();
    std::fprintf(f, "settled %d deleted %d keyed %d\n", settled.orphans, settled.deleted, settled.keyed);
    for (const std::string& p : g_seam->unflushedPaths()) std::fprintf(f, "unflushed %s\n", p.c_str());
    std::fclose(f);
}

// A missing or unknown mode gives Process.
CrashingFileSystem::Stop ModeFrom(const char* text) {
    if (text != nullptr && std::strcmp(text, "power") == 0) return CrashingFileSystem::Stop::PowerLoss;
    if (text != nullptr && std::strcmp(text, "torn") == 0) return CrashingFileSystem::Stop::TornWrite;
    return CrashingFileSystem::Stop::Process;
}

}  // namespace

// A second call does nothing once a seam is installed. A value strtoull cannot read gives 0, which
// only counts. The seam wraps the file system returned by Fs() before it is itself installed.
void InstallCrashPointsFromEnvironment() {
    const char* at = std::getenv("BFTULO_CRASH_AT");
    if (at == nullptr || g_seam != nullptr) return;
    const std::uint64_t n = std::strtoull(at, nullptr, 10);
    g_seam = new CrashingFileSystem(Fs(), n, ModeFrom(std::getenv("BFTULO_CRASH_MODE")));
    if (const char* report = std::getenv("BFTULO_CRASH_REPORT")) g_reportPath = report;
    InstallFileSystem(g_seam);
    std::atexit(WriteReport);
}

}  // namespace isam
