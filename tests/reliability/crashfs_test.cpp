// The crash seam's model of a power loss: what survives is exactly what was
// flushed - file contents by a flush of the file, names by a flush of the
// folder - and a torn write keeps only its first half.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "recordstore/crashfs.h"
#include "reliability/harness.h"

namespace reliability {
namespace {

using isam::CrashingFileSystem;
using isam::FileId;

// A file that does not exist reads as the "<ingen>" marker, so the expectations can tell a
// vanished file from one left empty.
std::string Contents(const fs::path& p) {
    if (!fs::exists(p)) return "<ingen>";
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes straight to disk, outside the seam, so "a" already exists before a case starts and the
// seam has nothing of it to take back.
void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// What one case does through the seam; "a" exists with "abcdefgh" (flushed)
// before it starts.
struct SeamCase {
    const char* name;
    std::function<void(CrashingFileSystem&, const fs::path&)> act;
    bool torn;
    const char* expectA;  // file a after the power loss
    const char* expectB;  // file b after the power loss
};

// A failed open is reported through EXPECT_EQ, but the id is still returned, so the case runs on
// and its own expectations show what went wrong.
FileId Open(CrashingFileSystem& s, const fs::path& p) {
    FileId id = isam::InvalidFileId;
    EXPECT_EQ(s.openExisting(p.string(), false, true, id), 0);
    return id;
}

void Write(CrashingFileSystem& s, FileId id, std::int64_t at, const std::string& bytes) {
    std::size_t done = 0;
    EXPECT_EQ(s.writeAt(id, at, bytes.data(), bytes.size(), done), 0);
}

// Each expectation follows from the flushed eight bytes "abcdefgh". For example, writing "XYZW" at
// 6 would grow the file to ten bytes, but unflushed it falls back to eight. A torn write keeps
// half its length: "ABCDEFGH" at 0 keeps "ABCD" and leaves "efgh", and "WXYZ" at 6 keeps "WX" at
// offsets 6 and 7.
const SeamCase kCases[] = {
    {"UnflushedWriteIsLost",
     [](CrashingFileSystem& s, const fs::path& d) { Write(s, Open(s, d / "a"), 2, "XY"); }, false, "abcdefgh",
     "<ingen>"},
    {"FlushedWriteStays",
     [](CrashingFileSystem& s, const fs::path& d) {
         const FileId id = Open(s, d / "a");
         Write(s, id, 2, "XY");
         s.flush(id);
     },
     false, "abXYefgh", "<ingen>"},
    {"OnlyTheWriteAfterTheFlushIsLost",
     [](CrashingFileSystem& s, const fs::path& d) {
         const FileId id = Open(s, d / "a");
         Write(s, id, 0, "1");
         s.flush(id);
         Write(s, id, 1, "2");
     },
     false, "1bcdefgh", "<ingen>"},
    {"GrowingWriteIsCutBack",
     [](CrashingFileSystem& s, const fs::path& d) { Write(s, Open(s, d / "a"), 6, "XYZW"); }, false, "abcdefgh",
     "<ingen>"},
    {"TornWriteKeepsItsFirstHalf",
     [](CrashingFileSystem& s, const fs::path& d) { Write(s, Open(s, d / "a"), 0, "ABCDEFGH"); }, true, "ABCDefgh",
     "<ingen>"},
    {"TornGrowingWriteKeepsHalfItsLength",
     [](CrashingFileSystem& s, const fs::path& d) { Write(s, Open(s, d / "a"), 6, "WXYZ"); }, true, "abcdefWX",
     "<ingen>"},
    {"UnflushedTruncateIsLost",
     [](CrashingFileSystem& s, const fs::path& d) { s.truncate(Open(s, d / "a"), 3); }, false, "abcdefgh",
     "<ingen>"},
    {"CreateWithoutFolderFlushIsLost",
     [](CrashingFileSystem& s, const fs::path& d) {
         // The bytes are flushed but the new name is not, so after the loss "b" does not exist at
         // all.
         FileId id = isam::InvalidFileId;
         s.createNew((d / "b").string(), id);
         Write(s, id, 0, "new");
         s.flush(id);
     },
     false, "abcdefgh", "<ingen>"},
    {"CreateWithFolderFlushStaysWithItsFlushedBytes",
     [](CrashingFileSystem& s, const fs::path& d) {
         FileId id = isam::InvalidFileId;
         s.createNew((d / "b").string(), id);
         s.flushDirectoryOf((d / "b").string());
         Write(s, id, 0, "new");
         s.flush(id);
         // These two bytes come after the last flush, so only "new" survives the loss.
         Write(s, id, 3, "er");
     },
     false, "abcdefgh", "new"},
    {"RemoveWithoutFolderFlushIsLost",
     [](CrashingFileSystem& s, const fs::path& d) { s.remove((d / "a").string()); }, false, "abcdefgh", "<ingen>"},
    {"RemoveWithFolderFlushStays",
     [](CrashingFileSystem& s, const fs::path& d) {
         s.remove((d / "a").string());
         s.flushDirectoryOf((d / "a").string());
     },
     false, "<ingen>", "<ingen>"},
    {"RenameWithoutFolderFlushIsLost",
     [](CrashingFileSystem& s, const fs::path& d) { s.rename((d / "a").string(), (d / "b").string()); }, false,
     "abcdefgh", "<ingen>"},
    {"RenameWithFolderFlushStays",
     [](CrashingFileSystem& s, const fs::path& d) {
         s.rename((d / "a").string(), (d / "b").string());
         s.flushDirectoryOf((d / "b").string());
     },
     false, "<ingen>", "abcdefgh"},
};

class PowerLossModel : public ::testing::TestWithParam<SeamCase> {};

TEST_P(PowerLossModel, KeepsExactlyWhatWasFlushed) {
    const SeamCase& c = GetParam();
    TempFolder dir("bfseam");
    Put(dir.path() / "a", "abcdefgh");
    // A stop at 0 never fires. The loss is applied by hand below, after the case has run.
    CrashingFileSystem seam(isam::RealFileSystem(), 0, CrashingFileSystem::Stop::PowerLoss);
    c.act(seam, dir.path());
    // c.torn selects whether the newest unflushed write is torn to its first half or taken back
    // whole.
    seam.loseUnflushedChanges(c.torn);
    EXPECT_EQ(Contents(dir.path() / "a"), c.expectA);
    EXPECT_EQ(Contents(dir.path() / "b"), c.expectB);
    // The loss leaves no change outstanding; everything is either kept or taken back.
    EXPECT_TRUE(seam.unflushedPaths().empty());
}

INSTANTIATE_TEST_SUITE_P(Seam, PowerLossModel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SeamCase>& info) { return info.param.name; });

TEST(CrashSeam, CountsOnlyChangingOperations) {
    TempFolder dir("bfseam");
    Put(dir.path() / "a", "abcdefgh");
    CrashingFileSystem seam(isam::RealFileSystem(), 0, CrashingFileSystem::Stop::Process);
    const FileId id = Open(seam, dir.path() / "a");
    char buf[4];
    std::size_t done = 0;
    seam.readAt(id, 0, buf, sizeof buf, done);
    std::int64_t size = 0;
    seam.size(id, size);
    // The read and the size query change nothing, so neither is counted.
    EXPECT_EQ(seam.count(), 0u);
    Write(seam, id, 0, "x");
    seam.flush(id);
    seam.truncate(id, 4);
    // The write, the flush and the truncate count as three; the flush counts even though it
    // changes no bytes.
    EXPECT_EQ(seam.count(), 3u);
    // The truncate comes after the flush, so "a" is again unflushed.
    EXPECT_EQ(seam.unflushedPaths(), std::vector<std::string>{(dir.path() / "a").string()});
    seam.close(id);
}

TEST(CrashSeam, EndsTheProcessAtTheChosenOperation) {
    TempFolder dir("bfseam");
    Put(dir.path() / "a", "abcdefgh");
    // The block runs in a child process. Reaching std::exit(0) would mean the seam never stopped,
    // and the exit code would not match CrashExitStatus.
    EXPECT_EXIT(
        {
            CrashingFileSystem seam(isam::RealFileSystem(), 2, CrashingFileSystem::Stop::PowerLoss);
            const FileId id = Open(seam, dir.path() / "a");
            Write(seam, id, 0, "X");  // operation 1, not flushed
            Write(seam, id, 1, "Y");  // operation 2: the stop
            std::exit(0);
        },
        ::testing::ExitedWithCode(isam::CrashExitStatus), "");
    // Checked in this process after the child ended at operation 2. Its first write was never
    // flushed, so the power loss left the original bytes.
    EXPECT_EQ(Contents(dir.path() / "a"), "abcdefgh");  // the power loss took the first write back
}

}  // namespace
}  // namespace reliability
