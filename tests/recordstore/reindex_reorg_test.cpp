// Reorg: renumbering, record conversion, the work file and its recovery, the
// checks made before anything is touched, and the write-behind blocks.
#include "reindex_support.h"

#include "recordstore/crashfs.h"

#include <cerrno>

namespace {

using namespace reindextest;
using storetest::FileThere;
using storetest::ReadWholeFile;

// Uses the shared fixture unchanged.
class ReorgTest : public ReindexTest {};

TEST_F(ReorgTest, DropsFreeSlotsAndNumbersTheKeptRecordsFromOne) {
    // Slot 2 is free, so the kept records a and c become slots 1 and 2.
    MakeBlock({Rec("a"), Rec("b"), Rec("c")}, {2});
    isam::Reorg(blockName(), kRecLen, kRecLen, KeepLive);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;

    const DataFileView v(dataFile());
    // The file holds a header and two slots (3 * kRecLen bytes), with an empty free chain (-1), no
    // in-use mark and no key count.
    EXPECT_EQ(v.slotCount(), 2);
    EXPECT_EQ(v.freeHead(), -1);
    EXPECT_EQ(v.freeCount(), 0);
    EXPECT_EQ(v.inUse(), 0);
    EXPECT_EQ(v.keyCount(), 0);
    EXPECT_EQ(v.bytes.size(), 3u * kRecLen);
    EXPECT_EQ(v.slot(1), Rec("a"));
    EXPECT_EQ(v.slot(2), Rec("c"));
    EXPECT_FALSE(FileThere(workFile()));
    EXPECT_FALSE(FileThere(indexFile()));  // the old index went with the old file
    EXPECT_FALSE(FileThere(journalFile()));
}

// The record function also copies free slot 2 as if it were a record, so the reorganised file
// keeps three slots and the rebuild still has to leave slot 2 out of the index.
TEST_F(ReorgTest, ARecordFunctionThatKeepsEverySlotCopiesFreeSlotsWhichTheRebuildSkips) {
    MakeBlock({Rec("a"), Rec("b"), Rec("c")}, {2});
    isam::Restructure(blockName(), kRecLen, 1, kUniqueName, kRecLen, NameCodeKey,
                      [](const void* oldRec, void* newRec) {
                          std::memcpy(newRec, oldRec, kRecLen);
                          return true;
                      });
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;

    const DataFileView v(dataFile());
    EXPECT_EQ(v.slotCount(), 3);
    EXPECT_EQ(storetest::I32At(v.slot(2), 0), -1);  // the old link, never 0
    EXPECT_EQ(Walk(1), (std::vector<storetest::Entry>{{"a", 1}, {"c", 3}}));
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, blockName());
    ASSERT_TRUE(isam::IsamSucceeded);
    // UsedRecs counts all three slots, the copied free one included, while the index holds only
    // two entries.
    EXPECT_EQ(isam::UsedRecs(b), 3);
    isam::CloseFileBlock(b);
}

// The record length passed to Reorg as the new length.
struct LengthCase {
    const char* name;
    std::int32_t newLen;
};

class ReorgLengthTest : public ReindexTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(ReorgLengthTest, ConvertsEveryKeptRecordToTheNewLength) {
    const std::int32_t newLen = GetParam().newLen;
    MakeBlock({Rec("one", "1", "tail-one"), Rec("two", "2", "tail-two")});
    // The record function copies only the bytes both lengths share: 30 cuts each record, and 100
    // copies kRecLen bytes and leaves the rest as the engine prepared it.
    isam::Reorg(blockName(), newLen, kRecLen, [newLen](const void* oldRec, void* newRec) {
        std::memcpy(newRec, oldRec, static_cast<std::size_t>(std::min<std::int32_t>(newLen, kRecLen)));
        return true;
    });
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;

    const DataFileView v(dataFile());
    EXPECT_EQ(v.slotLen(), newLen);
    EXPECT_EQ(v.slotCount(), 2);
    // A header and two slots of the new length, so 3 * newLen bytes; 300 for the longer case.
    EXPECT_EQ(static_cast<std::int64_t>(v.bytes.size()), 3LL * newLen);
    for (std::int32_t r = 1; r <= 2; ++r) {
        std::string expected = (r == 1 ? Rec("one", "1", "tail-one") : Rec("two", "2", "tail-two"));
        expected.resize(static_cast<std::size_t>(newLen), '\0');  // longer records start zeroed
        EXPECT_EQ(v.slot(r), expected) << r;
    }
}

// The unbuffered case uses a length one byte past isam::MaxBufferedRecordLen.
INSTANTIATE_TEST_SUITE_P(Lengths, ReorgLengthTest,
                         testing::Values(LengthCase{"shorter", 30}, LengthCase{"longer", 100},
                                         LengthCase{"unbuffered", isam::MaxBufferedRecordLen + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Reorg call that must be refused, with the error it should produce.
struct RefusedCallCase {
    const char* name;
    std::int32_t newLen;
    std::int32_t oldLen;
    bool withFunction;
    std::int32_t error;
};

class ReorgRefusedCallTest : public ReindexTest, public testing::WithParamInterface<RefusedCallCase> {};

TEST_P(ReorgRefusedCallTest, FailsBeforeAnythingIsTouched) {
    const RefusedCallCase& c = GetParam();
    // Slot 1 is free, so a reorganisation that ran would change the data file and the comparison
    // would catch it.
    MakeBlock({Rec("a"), Rec("b")}, {1});
    const std::string data = ReadWholeFile(dataFile());
    const std::string index = ReadWholeFile(indexFile());
    isam::Reorg(blockName(), c.newLen, c.oldLen, c.withFunction ? isam::RecordFunction(KeepLive) : nullptr);
    EXPECT_FALSE(isam::IsamSucceeded);
    EXPECT_EQ(isam::IsamError, c.error);
    EXPECT_EQ(ReadWholeFile(dataFile()), data);
    EXPECT_EQ(ReadWholeFile(indexFile()), index);
    EXPECT_FALSE(FileThere(workFile()));
}

// 65535 is the highest length that passes. An old length of 0, or a new length of 20 (shorter than
// a record), fails with 10020. A missing record function fails with 10475.
INSTANTIATE_TEST_SUITE_P(
    Calls, ReorgRefusedCallTest,
    testing::Values(RefusedCallCase{"NewLengthAbove65535", 65536, kRecLen, true, 10412},
                    RefusedCallCase{"OldLengthAbove65535", kRecLen, 65536, true, 10412},
                    RefusedCallCase{"OldLengthZero", kRecLen, 0, true, 10020},
                    RefusedCallCase{"NewLengthBelowARecord", 20, kRecLen, true, 10020},
                    RefusedCallCase{"NoRecordFunction", kRecLen, kRecLen, false, 10475}),
    [](const auto& info) { return std::string(info.param.name); });

// A work file beside a data file: an interrupted run. The work file is
// taken up again only when the data file cannot hold records of its own.
struct LeftOverCase {
    // The data records and dataKeys describe the data file made beside the work file; markedInUse
    // sets its in-use byte, and takenUp says whether the run should resume from the work file.
    const char* name;
    std::vector<std::string> dataRecords;  // of the data file beside the work file
    std::vector<isam::KeyInfo> dataKeys;
    bool markedInUse;
    bool takenUp;
};

class ReorgLeftOverTest : public ReindexTest, public testing::WithParamInterface<LeftOverCase> {};

TEST_P(ReorgLeftOverTest, AWorkFileBesideADataFileIsTakenUpOnlyWhenTheDataFileHoldsNoRecords) {
    const LeftOverCase& c = GetParam();
    MakeBlock({Rec("old1"), Rec("old2")}, {}, {});
    // The old records are moved aside as the work file, as an interrupted run leaves them; then a
    // new data file is made with the case's contents.
    ASSERT_EQ(std::rename(dataFile().c_str(), workFile().c_str()), 0);
    const std::string work = ReadWholeFile(workFile());
    MakeBlock(c.dataRecords, {}, c.dataKeys);
    if (c.markedInUse) {
        std::string data = ReadWholeFile(dataFile());
        // Setting header byte 20 to 1 is how this test marks the data file as in use.
        data[20] = 1;
        storetest::WriteWholeFile(dataFile(), data);
    }
    const std::string data = ReadWholeFile(dataFile());
    int calls = 0;
    // The counter shows whether any old record was handed to the record function before a refusal.
    isam::Reorg(blockName(), kRecLen, kRecLen, [&calls](const void* o, void* n) { return ++calls, KeepLive(o, n); });
    // When the work file is taken up, its records become the data file and the work file is
    // removed; otherwise the run refuses with 10465 and changes neither file.
    if (c.takenUp) {
        ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        EXPECT_EQ(DataFileView(dataFile()).live(), (std::vector<std::string>{Rec("old1"), Rec("old2")}));
        EXPECT_FALSE(FileThere(workFile()));
        return;
    }
    EXPECT_EQ(isam::IsamError, 10465);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ReadWholeFile(dataFile()), data);
    EXPECT_EQ(ReadWholeFile(workFile()), work);
}

// Only the UnfinishedNewFile case (marked, no indexes) and the Empty case let the work file win. A
// data file with records, or one marked but made with indexes, is refused.
INSTANTIATE_TEST_SUITE_P(
    DataFiles, ReorgLeftOverTest,
    testing::Values(LeftOverCase{"WithRecords", {Rec("new")}, {}, false, false},
                    LeftOverCase{"MarkedInUseWithIndexes", {Rec("new")}, kUniqueName, true, false},
                    LeftOverCase{"UnfinishedNewFile", {Rec("part")}, {}, true, true},
                    LeftOverCase{"Empty", {}, kUniqueName, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReorgTest, NeitherDataFileNorWorkFileFailsWith10410) {
    // With neither a data file nor a work file, Reorg fails with 10410 and does not create a data
    // file.
    isam::Reorg(blockName("Nothing"), kRecLen, kRecLen, KeepLive);
    EXPECT_EQ(isam::IsamError, 10410);
    EXPECT_FALSE(FileThere(dataFile("Nothing")));
}

TEST_F(ReorgTest, AnInterruptedRunIsTakenUpFromTheWorkFile) {
    // Slot 1 is free, so the resumed run drops it and keeps b and c.
    MakeBlock({Rec("a"), Rec("b"), Rec("c")}, {1});
    // A run stopped right after it moved the data file aside.
    ASSERT_EQ(std::rename(dataFile().c_str(), workFile().c_str()), 0);
    isam::Reorg(blockName(), kRecLen, kRecLen, KeepLive);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    EXPECT_EQ(DataFileView(dataFile()).live(), (std::vector<std::string>{Rec("b"), Rec("c")}));
    EXPECT_FALSE(FileThere(workFile()));
}

// An abort puts the old data file back when this run moved it aside, and
// leaves a work file it took up from an earlier run where it was.
TEST_F(ReorgTest, AnAbortingRecordFunctionLeavesTheOldRecordsWhereTheRunFoundThem) {
    // The abort is tried once from a fresh data file and once from a work file left by an earlier
    // run.
    for (const bool leftOver : {false, true}) {
        SCOPED_TRACE(leftOver ? "work file left over" : "data file");
        MakeBlock({Rec("a"), Rec("b"), Rec("c")});
        const std::string original = ReadWholeFile(dataFile());
        if (leftOver) {
            ASSERT_EQ(std::rename(dataFile().c_str(), workFile().c_str()), 0);
        }
        int calls = 0;
        // The second call clears IsamSucceeded, which aborts the run with 10475.
        isam::Reorg(blockName(), kRecLen, kRecLen, [&calls](const void* o, void* n) {
            if (++calls == 2) isam::IsamSucceeded = false;
            return KeepLive(o, n);
        });
        EXPECT_EQ(isam::IsamError, 10475);
        EXPECT_EQ(calls, 2);
        // The old records must be back, byte for byte, in the file they started in, and the other
        // file must not exist.
        const std::string& home = leftOver ? workFile() : dataFile();
        EXPECT_EQ(ReadWholeFile(home), original);
        EXPECT_FALSE(FileThere(leftOver ? dataFile() : workFile()));
        // The file is removed so the next pass starts with no block.
        std::remove(home.c_str());
    }
}

TEST_F(ReorgTest, AThirdNamePartNamesTheWorkFile) {
    // The names are ';'-separated parts of the block name: data file base, index base and work
    // file base. The index is renamed to DX to match.
    MakeBlock({Rec("a"), Rec("b")}, {}, kUniqueName, "D");
    std::rename(indexFile("D").c_str(), indexFile("DX").c_str());
    bool sawWorkFile = false;
    isam::Reorg(blockName("D") + ";" + blockName("DX") + ";" + blockName("W"), kRecLen, kRecLen,
                [&](const void* o, void* n) {
                    // This is checked while records are converted: the work file must exist under
                    // W and not under D.
                    sawWorkFile = FileThere(workFile("W")) && !FileThere(workFile("D"));
                    return KeepLive(o, n);
                });
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    EXPECT_TRUE(sawWorkFile);
    EXPECT_FALSE(FileThere(workFile("W")));
    // The old index under DX is removed by the run.
    EXPECT_FALSE(FileThere(indexFile("DX")));
    EXPECT_EQ(DataFileView(dataFile("D")).live(), (std::vector<std::string>{Rec("a"), Rec("b")}));
}

// The errno a failing rename returns, and whether a work name is given in the block name.
struct RenameCase {
    const char* name;
    int platformError;
    bool workNamed;
    std::int32_t error;  // 0: the data file is copied aside instead
};

class ReorgRenameTest : public ReindexTest, public testing::WithParamInterface<RenameCase> {};

TEST_P(ReorgRenameTest, AFailedMoveOfTheDataFileIsRefusedOrCopied) {
    const RenameCase& c = GetParam();
    MakeBlock({Rec("a"), Rec("b")}, {1});
    const std::string original = ReadWholeFile(dataFile());
    const std::string name = c.workNamed ? blockName() + ";" + blockName() + ";" + blockName("W") : blockName();
    bool failed = false;
    // Only the first rename fails, with the case's errno; later renames go through.
    fastFs_.setHook([&](const isam::FsEvent& e) {
        if (e.kind != isam::FsRename || failed) return isam::FsDecision{};
        failed = true;
        return isam::FsDecision{isam::FsAction::Fail, c.platformError};
    });
    isam::Reorg(name, kRecLen, kRecLen, KeepLive);
    fastFs_.setHook(nullptr);
    if (c.error != 0) {
        EXPECT_EQ(isam::IsamError, c.error);
        EXPECT_EQ(ReadWholeFile(dataFile()), original);
    } else {
        ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        EXPECT_EQ(DataFileView(dataFile()).live(), std::vector<std::string>{Rec("b")});
    }
    // In both outcomes no work file is left, neither under the block name nor under W, nor under W
    // with .NEW appended.
    EXPECT_FALSE(FileThere(workFile()));
    EXPECT_FALSE(FileThere(workFile("W")));
    EXPECT_FALSE(FileThere(workFile("W") + ".NEW"));
}

// EIO is refused with 10399. EXDEV is refused unless a work name is given, in which case the data
// file is copied aside and the run succeeds, keeping only b.
INSTANTIATE_TEST_SUITE_P(Renames, ReorgRenameTest,
                         testing::Values(RenameCase{"GeneralError", EIO, true, 10399},
                                         RenameCase{"OtherDeviceWithoutWorkName", EXDEV, false, 10399},
                                         RenameCase{"OtherDeviceWithWorkName", EXDEV, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The new records reach the data file in blocks of 32768 div L records.
TEST_F(ReorgTest, KeptRecordsAreAppendedInBlocksOfTheBufferSize) {
    std::vector<std::string> records;
    // 1000 records and no free slots; the hook collects the length of each write to the data file
    // past its header.
    for (int i = 0; i < 1000; ++i) records.push_back(Rec("r" + std::to_string(i)));
    MakeBlock(records, {}, {});
    std::vector<std::size_t> recordWrites;
    fastFs_.setHook([&](const isam::FsEvent& e) {
        if (e.kind == isam::FsWrite && e.path == dataFile() && e.offset >= kRecLen) recordWrites.push_back(e.length);
        return isam::FsDecision{};
    });
    isam::Reorg(blockName(), kRecLen, kRecLen, KeepLive);
    fastFs_.setHook(nullptr);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    // perBlock is 32768 / kRecLen, rounded down. Two writes are expected, a full block and then
    // the remaining 1000 - perBlock records, so the remainder must fit in one block.
    const std::size_t perBlock = 32768 / kRecLen;
    EXPECT_EQ(recordWrites, (std::vector<std::size_t>{perBlock * kRecLen, (1000 - perBlock) * kRecLen}));
    EXPECT_EQ(DataFileView(dataFile()).live(), records);
}

// Room for the window, the write-behind buffer and the two records, or for
// less: the buffers shrink down to two records each, and below that 10411.
struct MemoryCase {
    const char* name;
    // 0 is the limit used for the Plenty case.
    std::size_t limit;
    std::int32_t error;
    std::size_t largestWrite;  // records of the largest write of new records
};

class ReorgMemoryTest : public ReindexTest, public testing::WithParamInterface<MemoryCase> {};

TEST_P(ReorgMemoryTest, BuffersShrinkWhenMemoryIsShort) {
    const MemoryCase& c = GetParam();
    std::vector<std::string> records;
    for (int i = 0; i < 2000; ++i) records.push_back(Rec("r" + std::to_string(i)));
    MakeBlock(records, {}, {});
    const std::string original = ReadWholeFile(dataFile());
    std::size_t largest = 0;
    fastFs_.setHook([&](const isam::FsEvent& e) {
        // Only writes past the header count, so largest is the biggest single write of new
        // records.
        if (e.kind == isam::FsWrite && e.path == dataFile() && e.offset >= kRecLen) largest = std::max(largest, e.length);
        return isam::FsDecision{};
    });
    {
        // The limit applies only while Reorg runs, not to MakeBlock or to the reads around it.
        RecordMemoryLimit limit(c.limit);
        isam::Reorg(blockName(), kRecLen, kRecLen, KeepLive);
    }
    fastFs_.setHook(nullptr);
    if (c.error != 0) {
        EXPECT_EQ(isam::IsamError, c.error);
        EXPECT_EQ(ReadWholeFile(dataFile()), original);
        EXPECT_FALSE(FileThere(workFile()));
        return;
    }
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    // The largest write measures the write-behind buffer's size in records.
    EXPECT_EQ(largest, c.largestWrite * kRecLen);
    EXPECT_EQ(DataFileView(dataFile()).live(), records);
}

// kFull is the record count of a 32768-byte buffer, and kFullBytes its exact size, which is below
// 32768 when kRecLen does not divide it.
constexpr std::size_t kFull = 32768 / kRecLen;  // records per buffer
constexpr std::size_t kFullBytes = kFull * kRecLen;

// RecordsDoNotFit gives room for two full buffers and one record, one record short.
// SmallestBuffers gives six records of room: two buffers of two records plus the two records. One
// byte less fails with 10411 and leaves the data file as it was.
INSTANTIATE_TEST_SUITE_P(
    Limits, ReorgMemoryTest,
    testing::Values(MemoryCase{"Plenty", 0, 0, kFull},
                    // Both buffers fit, the two records do not: the write-behind buffer halves.
                    MemoryCase{"RecordsDoNotFit", 2 * kFullBytes + kRecLen, 0, kFull / 2},
                    // Only the smallest buffers and the two records fit.
                    MemoryCase{"SmallestBuffers", 6 * kRecLen, 0, 2},
                    MemoryCase{"NotEvenTheSmallest", 6 * kRecLen - 1, 10411, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Everything the reorganisation wrote is on the disk before the work file
// goes: a stop of the machine right after it keeps every record.
TEST_F(ReorgTest, ARestructuredBlockSurvivesAStopOfTheMachineRightAfter) {
    std::vector<std::string> records;
    // 300 records whose names repeat every 50, with slots 5 and 6 freed, so repeated names must
    // all be indexed (Walk(1) counts every kept record).
    for (int i = 0; i < 300; ++i) records.push_back(Rec("n" + std::to_string(i % 50), "", std::to_string(i)));
    MakeBlock(records, {5, 6}, {{kNameLen, 1}});
    // The crashing file system sits over the real one and tracks writes not yet flushed;
    // installing it in the scope below routes the engine's file calls through it.
    isam::CrashingFileSystem machine(isam::RealFileSystem(), 0, isam::CrashingFileSystem::Stop::PowerLoss);
    {
        isam::ScopedFileSystem installed(machine);
        isam::Restructure(blockName(), kRecLen, 1, {{kNameLen, 1}}, kRecLen, NameCodeKey, KeepLive);
        ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        // Nothing is left unflushed when Restructure returns, so losing unflushed changes right
        // after drops nothing.
        EXPECT_EQ(machine.unflushedPaths(), std::vector<std::string>{});
        machine.loseUnflushedChanges(false);
    }
    std::vector<std::string> expected = records;
    // Slots 5 and 6 are elements 4 and 5 of the vector; erasing them gives the 298 expected
    // records.
    expected.erase(expected.begin() + 4, expected.begin() + 6);
    EXPECT_EQ(DataFileView(dataFile()).live(), expected);
    EXPECT_FALSE(FileThere(workFile()));
    EXPECT_TRUE(isam::CheckFileBlock(blockName()).ok());
    EXPECT_EQ(Walk(1).size(), expected.size());
}

}  // namespace
