// The file layer: names, the mapping of file failures to engine errors,
// exclusive opening, and the fault-injecting file system.
#include "recordstore/btfileio.h"
#include "recordstore/faultfs.h"

#include "storetest.h"

#include <cerrno>
#include <functional>

using namespace isam;
using storetest::TempDir;

namespace {

// Tests the record store's file layer: how file names are built, how platform failures are
// recorded in IsamError and IsamDosError, exclusive opening, zero writes and truncation, and the
// fault-injecting file system. Most tests reset the status first, so the checks see only what the
// calls under test recorded. Fault tests install a FaultInjectingFileSystem through a
// ScopedFileSystem for one scope. It counts file operations of the chosen kinds and can fail the
// Nth one with a platform error, or drop every counted change from the Nth on. A hook can also
// watch each operation with its kind, path and data.
TEST(NameRules, ForceExtAndSplitName) {
    struct Case {
        const char* name;
        const char* ext;
        const char* expected;
    };
    // ForceExt changes only the last path component. "a.b/c.d/e.f" with SAV keeps both folder dots
    // and replaces f, giving "a.b/c.d/e.SAV". A trailing dot, as in "dir/KONTO.", is replaced like
    // an empty extension.
    const Case cases[] = {
        {"/a.b/KONTO", "DAT", "/a.b/KONTO.DAT"},  // the only dot belongs to a folder
        {"KONTO.OLD", "DAT", "KONTO.DAT"},
        {"KONTO", "DAT", "KONTO.DAT"},
        {"dir/KONTO.", "IX", "dir/KONTO.IX"},
        {"a.b/c.d/e", "DIA", "a.b/c.d/e.DIA"},
        {"a.b/c.d/e.f", "SAV", "a.b/c.d/e.SAV"},
    };
    for (const Case& c : cases) EXPECT_EQ(ForceExt(c.name, c.ext), c.expected) << c.name;

    // A block name "data;index" splits at the semicolon, and without one both halves are the whole
    // name. The data (DAT) and journal (DIA) names take the first half, and the index name (IX)
    // takes the second.
    EXPECT_EQ(SplitName("BF;BFX"), std::make_pair(std::string("BF"), std::string("BFX")));
    EXPECT_EQ(SplitName("BF"), std::make_pair(std::string("BF"), std::string("BF")));
    EXPECT_EQ(DataFileName("d/BF;d/BFX"), "d/BF.DAT");
    EXPECT_EQ(IndexFileName("d/BF;d/BFX"), "d/BFX.IX");
    EXPECT_EQ(JournalFileName("d/BF;d/BFX"), "d/BF.DIA");
    EXPECT_EQ(IndexFileName("d/Konto01"), "d/Konto01.IX");
}

class FileLayerTest : public ::testing::Test {
protected:
    // The status is reset before each test because later failures keep the first platform error,
    // so a value left over from an earlier test would hide the one under test.
    void SetUp() override { ResetStatus(); }
    TempDir dir_;
};

TEST_F(FileLayerTest, FailuresMapToEngineErrors) {
    storetest::WriteWholeFile(dir_.file("plain"), "abc");
    struct Case {
        const char* what;
        std::function<bool()> call;
        std::int32_t error;
        int dosError;
    };
    // One handle serves every case. Each lambda sets its name just before the call, and every call
    // is expected to fail, so the handle is never left open.
    TIsamFileHandle f;
    // ENOENT maps to ErrFileNotFound when only the file is missing, and to ErrPathNotFound when a
    // folder on the way is missing. ENOTDIR also maps to ErrPathNotFound, EBADF to
    // ErrInvalidHandle, and EISDIR to ErrGeneral.
    const Case cases[] = {
        {"open missing file", [&] { f.SetName(dir_.file("none")); return OpenExisting(f, false, false); },
         ErrFileNotFound, ENOENT},
        {"open in missing folder", [&] { f.SetName(dir_.file("no/none")); return OpenExisting(f, false, false); },
         ErrPathNotFound, ENOENT},
        {"open through a file", [&] { f.SetName(dir_.file("plain/x")); return OpenExisting(f, false, false); },
         ErrPathNotFound, ENOTDIR},
        {"create in missing folder", [&] { f.SetName(dir_.file("no/new")); return CreateNew(f); },
         ErrPathNotFound, ENOENT},
        {"delete missing file", [&] { return DeleteFileNamed(dir_.file("none")); }, ErrFileNotFound, ENOENT},
        {"delete in missing folder", [&] { return DeleteFileNamed(dir_.file("no/none")); }, ErrPathNotFound, ENOENT},
        {"rename missing file", [&] { return RenameFile(dir_.file("none"), dir_.file("other")); }, ErrFileNotFound,
         ENOENT},
        {"read a closed handle", [&] { char c; f.SetName("x"); return ReadAt(f, 0, 1, &c); }, ErrInvalidHandle, EBADF},
        {"open a folder read-write", [&] { f.SetName(dir_.path()); return OpenExisting(f, false, false); },
         ErrGeneral, EISDIR},
    };
    for (const Case& c : cases) {
        // Without this reset, every case after the first would still report the first case's
        // ENOENT in IsamDosError.
        ResetStatus();
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_FALSE(IsamSucceeded) << c.what;
        EXPECT_EQ(IsamError, c.error) << c.what;
        EXPECT_EQ(IsamDosError, c.dosError) << c.what;
    }
}

TEST_F(FileLayerTest, InjectedFailuresMapToEngineErrors) {
    storetest::WriteWholeFile(dir_.file("f"), "0123456789");
    struct Case {
        const char* what;
        FsOpKind kind;
        int platformError;
        std::int32_t error;
        std::function<bool(TIsamFileHandle&)> call;
    };
    char buf[4];
    // EMFILE and ENFILE both map to ErrTooManyOpenFiles, EINVAL to ErrInvalidAccessMode, EBADF to
    // ErrInvalidHandle, and EACCES, EIO and ENOSPC to ErrGeneral. The flush case counts Reopened
    // as success, so only Failed makes it false.
    const Case cases[] = {
        {"open, too many files", FsOpen, EMFILE, ErrTooManyOpenFiles, [](TIsamFileHandle& h) { return OpenExisting(h, false, false); }},
        {"open, bad mode", FsOpen, EINVAL, ErrInvalidAccessMode, [](TIsamFileHandle& h) { return OpenExisting(h, false, false); }},
        {"open, refused", FsOpen, EACCES, ErrGeneral, [](TIsamFileHandle& h) { return OpenExisting(h, false, false); }},
        {"create, too many files", FsCreate, ENFILE, ErrTooManyOpenFiles, [](TIsamFileHandle& h) { return CreateNew(h); }},
        {"read, I/O error", FsRead, EIO, ErrGeneral,
         [&](TIsamFileHandle& h) { return OpenExisting(h, false, false) && ReadAt(h, 0, 4, buf); }},
        {"write, disk full", FsWrite, ENOSPC, ErrGeneral,
         [&](TIsamFileHandle& h) { return OpenExisting(h, false, false) && WriteAt(h, 0, 4, "abcd"); }},
        {"truncate, bad handle", FsTruncate, EBADF, ErrInvalidHandle,
         [&](TIsamFileHandle& h) { return OpenExisting(h, false, false) && TruncateFile(h, 2); }},
        {"flush, I/O error", FsFlush, EIO, ErrGeneral,
         [&](TIsamFileHandle& h) { return OpenExisting(h, false, false) && FlushFile(h) != FlushResult::Failed; }},
        {"size, bad handle", FsSize, EBADF, ErrInvalidHandle, [&](TIsamFileHandle& h) {
             std::int64_t n = 0;
             return OpenExisting(h, false, false) && FileSize(h, n);
         }},
    };
    for (const Case& c : cases) {
        FaultInjectingFileSystem faults;
        ScopedFileSystem installed(faults);
        // Only the case's own kind is counted. The OpenExisting that comes before a read, write,
        // truncate, flush or size call therefore does not use up count 1, and the failure lands on
        // the operation under test.
        faults.setCountedKinds(c.kind);
        faults.failAt(1, c.platformError);
        ResetStatus();
        TIsamFileHandle h;
        h.SetName(dir_.file("f"));
        EXPECT_FALSE(c.call(h)) << c.what;
        EXPECT_EQ(IsamError, c.error) << c.what;
        EXPECT_EQ(IsamDosError, c.platformError) << c.what;
        // The handle is closed only when the open part got through, so the next case finds the
        // file free.
        if (h.IsOpen()) CloseFile(h);
    }
}

// The file holds 3 bytes, so reading 8 from offset 0 comes up short. That gives ErrShortRead while
// IsamDosError stays 0, because the platform reported no error.
TEST_F(FileLayerTest, ShortTransfersAreNotCaptured) {
    storetest::WriteWholeFile(dir_.file("f"), "abc");
    TIsamFileHandle h;
    h.SetName(dir_.file("f"));
    ASSERT_TRUE(OpenExisting(h, false, false));
    char buf[8];
    EXPECT_FALSE(ReadAt(h, 0, 8, buf));
    EXPECT_EQ(IsamError, ErrShortRead);
    EXPECT_EQ(IsamDosError, 0);
    CloseFile(h);
}

// There is no reset between the two failed opens. IsamError takes the second failure's
// ErrPathNotFound (ENOTDIR), but IsamDosError keeps ENOENT from the first.
TEST_F(FileLayerTest, TheFirstPlatformErrorIsKept) {
    TIsamFileHandle h;
    h.SetName(dir_.file("none"));
    EXPECT_FALSE(OpenExisting(h, false, false));  // ENOENT
    h.SetName(dir_.file("plain/x"));
    storetest::WriteWholeFile(dir_.file("plain"), "x");
    EXPECT_FALSE(OpenExisting(h, false, false));  // ENOTDIR
    EXPECT_EQ(IsamError, ErrPathNotFound);
    EXPECT_EQ(IsamDosError, ENOENT);
}

// A missing file makes FileExists return false without counting as a failure: IsamSucceeded stays
// true and IsamError 0. Only IsamDosError records ENOENT.
TEST_F(FileLayerTest, ExistsOnlyCaptures) {
    storetest::WriteWholeFile(dir_.file("here"), "x");
    EXPECT_TRUE(FileExists(dir_.file("here")));
    EXPECT_EQ(IsamDosError, 0);
    EXPECT_FALSE(FileExists(dir_.file("gone")));
    EXPECT_TRUE(IsamSucceeded);
    EXPECT_EQ(IsamError, 0);
    EXPECT_EQ(IsamDosError, ENOENT);
}

// While the first handle holds the file, every other way of reaching it fails with ErrGeneral and
// EWOULDBLOCK, including an open with both shared flags set. Closing the first handle frees the
// file for the second.
TEST_F(FileLayerTest, AnOpenFileIsHeldExclusively) {
    const std::string path = dir_.file("held");
    storetest::WriteWholeFile(path, "precious");
    TIsamFileHandle first;
    first.SetName(path);
    ASSERT_TRUE(OpenExisting(first, false, false));

    struct Case {
        const char* what;
        std::function<bool()> call;
    };
    TIsamFileHandle second;
    second.SetName(path);
    const Case cases[] = {
        {"open again", [&] { return OpenExisting(second, false, false); }},
        {"open shared", [&] { return OpenExisting(second, true, true); }},
        {"create over it", [&] { return CreateNew(second); }},
        {"delete it", [&] { return DeleteFileNamed(path); }},
        {"rename it", [&] { return RenameFile(path, dir_.file("moved")); }},
    };
    for (const Case& c : cases) {
        ResetStatus();
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(IsamError, ErrGeneral) << c.what;
        EXPECT_EQ(IsamDosError, EWOULDBLOCK) << c.what;
        // The content is checked after each case, so a create or delete that reported failure but
        // still touched the file would show up.
        EXPECT_EQ(storetest::ReadWholeFile(path), "precious") << c.what;
    }
    CloseFile(first);
    ResetStatus();
    EXPECT_TRUE(OpenExisting(second, false, false));
    CloseFile(second);
}

// Neither rename nor copy replaces an existing target, and the refused copy reports ErrShortWrite.
// With true as its last argument, CopyFile leaves no file at the source, as the FileThere check
// shows.
TEST_F(FileLayerTest, RenameAndCopyRefuseAnExistingTarget) {
    storetest::WriteWholeFile(dir_.file("a"), "A");
    storetest::WriteWholeFile(dir_.file("b"), "B");
    EXPECT_FALSE(RenameFile(dir_.file("a"), dir_.file("b")));
    EXPECT_FALSE(CopyFile(dir_.file("a"), dir_.file("b"), false));
    EXPECT_EQ(IsamError, ErrShortWrite);
    EXPECT_EQ(storetest::ReadWholeFile(dir_.file("b")), "B");
    ResetStatus();
    EXPECT_TRUE(CopyFile(dir_.file("a"), dir_.file("c"), true));
    EXPECT_EQ(storetest::ReadWholeFile(dir_.file("c")), "A");
    EXPECT_FALSE(storetest::FileThere(dir_.file("a")));
    EXPECT_TRUE(RenameFile(dir_.file("c"), dir_.file("d")));
    EXPECT_EQ(storetest::ReadWholeFile(dir_.file("d")), "A");
}

// A flush that fails with EMFILE is handled by reopening the file only when the handle is
// exclusive. That flush returns Reopened with success, and the handle still reads. With a shared
// handle it returns Failed with ErrSharedFlushReopen.
TEST_F(FileLayerTest, FlushOutOfHandlesReopensAnExclusiveFile) {
    storetest::WriteWholeFile(dir_.file("f"), "abcd");
    for (const bool shared : {false, true}) {
        FaultInjectingFileSystem faults;
        ScopedFileSystem installed(faults);
        faults.setCountedKinds(FsFlush);
        faults.failAt(1, EMFILE);
        ResetStatus();
        TIsamFileHandle h;
        h.SetName(dir_.file("f"));
        ASSERT_TRUE(OpenExisting(h, shared, false));
        const FlushResult result = FlushFile(h);
        if (shared) {
            EXPECT_EQ(result, FlushResult::Failed);
            EXPECT_EQ(IsamError, ErrSharedFlushReopen);
        } else {
            EXPECT_EQ(result, FlushResult::Reopened);
            EXPECT_TRUE(IsamSucceeded);
            char buf[4];
            EXPECT_TRUE(ReadAt(h, 0, 4, buf));  // the handle works after the reopen
        }
        CloseFile(h);
    }
}

// After "abcd", zeros over offsets 2 to 3001 replace "cd", and 10 more at 3002 give 3002 + 10 =
// 3012 bytes. A write of length 0 at offset 3 then cuts the file to 3 bytes, "ab\0".
TEST_F(FileLayerTest, WriteZerosAndTruncate) {
    TIsamFileHandle h;
    h.SetName(dir_.file("z"));
    ASSERT_TRUE(CreateNew(h));
    ASSERT_TRUE(WriteAt(h, 0, 4, "abcd"));
    ASSERT_TRUE(WriteZeros(h, 2, 3000));  // one piece
    ASSERT_TRUE(WriteZeros(h, 3002, 10));
    std::int64_t size = 0;
    ASSERT_TRUE(FileSize(h, size));
    EXPECT_EQ(size, 3012);
    ASSERT_TRUE(WriteAt(h, 3, 0, nullptr));  // length 0 cuts the file
    ASSERT_TRUE(FileSize(h, size));
    EXPECT_EQ(size, 3);
    CloseFile(h);
    EXPECT_EQ(storetest::ReadWholeFile(dir_.file("z")), std::string("ab\0", 3));
}

TEST_F(FileLayerTest, WritesBeyondTwoGigabytesAreRefused) {
    TIsamFileHandle h;
    h.SetName(dir_.file("big"));
    ASSERT_TRUE(CreateNew(h));
    // Writing 4 bytes at MaxFileOffset - 1 would end past the limit. The write is refused as a
    // whole, so the new file stays at 0 bytes.
    EXPECT_FALSE(WriteAt(h, MaxFileOffset - 1, 4, "abcd"));
    EXPECT_EQ(IsamError, ErrGeneral);
    EXPECT_EQ(storetest::FileSizeOf(dir_.file("big")), 0);
    CloseFile(h);
}

TEST(FaultFileSystem, FailsTheChosenOperationOnce) {
    TempDir dir;
    storetest::WriteWholeFile(dir.file("f"), "0123");
    FaultInjectingFileSystem faults;
    ScopedFileSystem installed(faults);
    faults.setCountedKinds(FsRead | FsWrite);
    // Reads and writes share one count, and only the third of them fails. The fourth succeeds and
    // the count goes on to 4, so a fault fires once and does not stop the counting.
    faults.failAt(3, EIO);
    ResetStatus();
    TIsamFileHandle h;
    h.SetName(dir.file("f"));
    ASSERT_TRUE(OpenExisting(h, false, false));
    char buf[2];
    EXPECT_TRUE(ReadAt(h, 0, 2, buf));     // 1
    EXPECT_TRUE(WriteAt(h, 0, 2, "ab"));   // 2
    EXPECT_FALSE(ReadAt(h, 0, 2, buf));    // 3 fails
    EXPECT_TRUE(faults.faultHappened());
    ResetStatus();
    EXPECT_TRUE(ReadAt(h, 0, 2, buf));     // 4
    EXPECT_EQ(faults.count(), 4u);
    CloseFile(h);
}

TEST(FaultFileSystem, FreezeDropsChangesButNotReads) {
    TempDir dir;
    storetest::WriteWholeFile(dir.file("f"), "0123");
    FaultInjectingFileSystem faults;
    ScopedFileSystem installed(faults);
    faults.setCountedKinds(FsWrite | FsTruncate);
    // From the second counted operation on, writes and truncates report success but never reach
    // the file. Reads are not counted and still see it, so "a123" shows only the first write
    // landed and the truncate to 1 was dropped.
    faults.freezeAt(2);
    ResetStatus();
    TIsamFileHandle h;
    h.SetName(dir.file("f"));
    ASSERT_TRUE(OpenExisting(h, false, false));
    EXPECT_TRUE(WriteAt(h, 0, 1, "a"));   // 1: reaches the file
    EXPECT_TRUE(WriteAt(h, 1, 1, "b"));   // 2: dropped
    EXPECT_TRUE(TruncateFile(h, 1));      // 3: dropped
    char buf[4];
    EXPECT_TRUE(ReadAt(h, 0, 4, buf));
    EXPECT_EQ(std::string(buf, 4), "a123");
    CloseFile(h);
}

TEST(FaultFileSystem, TheHookSeesEveryOperationWithItsFile) {
    TempDir dir;
    FaultInjectingFileSystem faults;
    ScopedFileSystem installed(faults);
    std::vector<std::pair<FsOpKind, std::string>> seen;
    std::string written;
    // The hook gets each operation with its kind and path, and gets the bytes of a write through
    // data and length. Returning a default FsDecision lets the operation proceed. The expected
    // list shows exactly create, write, flush and close for the one file.
    faults.setHook([&](const FsEvent& e) {
        seen.emplace_back(e.kind, e.path);
        if (e.kind == FsWrite) written.assign(static_cast<const char*>(e.data), e.length);
        return FsDecision{};
    });
    ResetStatus();
    TIsamFileHandle h;
    h.SetName(dir.file("f"));
    ASSERT_TRUE(CreateNew(h));
    ASSERT_TRUE(WriteAt(h, 0, 1, "x"));
    ASSERT_EQ(FlushFile(h), FlushResult::Flushed);
    CloseFile(h);
    const std::vector<std::pair<FsOpKind, std::string>> expected = {
        {FsCreate, dir.file("f")}, {FsWrite, dir.file("f")}, {FsFlush, dir.file("f")}, {FsClose, dir.file("f")}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(written, "x");
}

}  // namespace
