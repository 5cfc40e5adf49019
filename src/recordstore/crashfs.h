// A file system that wraps another one and stops the whole process at its
// n-th changing file operation, the way a crash of the program or of the
// machine would stop it. The reliability harness runs the command-line tool
// with it for every n in turn and then checks what the files hold.
//
// Changing operations are counted from 1: create, write, flush, truncate,
// delete, rename, copy and directory flush. At operation n the operation is
// not performed and the process ends at once with _exit(CrashExitStatus):
// no destructor, no close, no flush runs.
//
//   Stop::Process    - the program stops; everything it wrote so far stays,
//                      as the operating system keeps written pages.
//   Stop::PowerLoss  - the machine stops: every write and truncate since the
//                      last flush of its file is undone, and every create,
//                      delete and rename since the last flush of its folder
//                      (flushDirectoryOf) is undone.
//   Stop::TornWrite  - as PowerLoss, but the newest write not yet flushed
//                      keeps its first half: a sector reached the disk, the
//                      rest did not.
//
// The seam remembers the before-image of each unflushed change (bytes, size,
// directory entry) and puts them back at the stop; flushes are modelled by
// forgetting those before-images, so no real fsync is needed and the runs are
// fast. A crash of the program, in which flushes do not matter, also skips
// the real fsync.
#pragma once

#include "recordstore/filesystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace isam {

// The exit status of a process the seam stopped.
constexpr int CrashExitStatus = 86;

class CrashingFileSystem final : public ForwardingFileSystem {
public:
    enum class Stop { Process, PowerLoss, TornWrite };

    // crashAt 0: only count (and keep the before-images of unflushed changes).
    CrashingFileSystem(FileSystem& inner, std::uint64_t crashAt, Stop mode);

    // Changing operations performed so far.
    std::uint64_t count() const { return count_; }
    // Files and directory entries whose last change has not been flushed:
    // what a power loss right now would take back.
    std::vector<std::string> unflushedPaths() const;
    // What a power loss would do now, without ending the process: puts every
    // unflushed before-image back (used by the seam's own stop and by tests).
    void loseUnflushedChanges(bool tearNewestWrite);

    // The changing operations; the others pass through unchanged.
    int createNew(const std::string& path, FileId& id) override;
    int writeAt(FileId id, std::int64_t offset, const void* buffer, std::size_t length,
                std::size_t& done) override;
    int flush(FileId id) override;
    int truncate(FileId id, std::int64_t length) override;
    int remove(const std::string& path) override;
    int rename(const std::string& from, const std::string& to) override;
    int copy(const std::string& from, const std::string& to) override;
    int flushDirectoryOf(const std::string& path) override;

private:
    // One change whose before-image is kept until its file or folder is flushed.
    struct Change {
        enum Kind { Bytes, Created, Removed, Renamed } kind = Bytes;
        std::string path;         // Renamed: the new name
        std::string from;         // Renamed: the old name
        std::int64_t offset = 0;  // Bytes: where the new bytes went
        std::int64_t newLength = 0;  // Bytes: how many bytes were written (0 for a truncate)
        std::int64_t oldSize = 0;    // Bytes: the file's size before
        std::string before;          // Bytes: the bytes the change covered; Removed: the whole file
    };

    // Counts a changing operation and stops the process at crashAt_.
    void countChange();
    [[noreturn]] void stopHere();
    void rememberBytes(const std::string& path, std::int64_t offset, std::int64_t length);
    void forgetFileChanges(const std::string& path);
    void forgetFolderChanges(const std::string& folder);
    bool hasChangesOf(const std::string& path) const;

    std::uint64_t crashAt_;
    Stop mode_;
    std::uint64_t count_ = 0;
    std::vector<Change> changes_;  // oldest first
};

// Installs a CrashingFileSystem when the environment asks for one:
//   BFTULO_CRASH_AT=n          stop at the n-th changing operation (0: count only)
//   BFTULO_CRASH_MODE=process|power|torn   (default process)
//   BFTULO_CRASH_REPORT=path   at a normal end, write "ops N", the line
//                              "settled N deleted D keyed K" (records found
//                              without their keys and how they were settled,
//                              see orphans.h) and one line "unflushed PATH"
//                              per change a power loss would take back to
//                              this file
// Does nothing when BFTULO_CRASH_AT is not set. Meant for test runs only.
void InstallCrashPointsFromEnvironment();

}  // namespace isam
