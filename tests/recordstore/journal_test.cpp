// The journal's promise: an update either happens completely or not at all.
//
// For every shape of update (records added and deleted; keys added into a
// leaf, splitting, redistributing, taking several pages from the free chain;
// keys deleted from a leaf, borrowing, merging, collapsing the root) the
// update is run once to count its file operations. Then, for each of them:
//   - that operation fails: after the repair the files hold exactly the bytes
//     that matter as before, the error says the update was undone, the
//     journal is one byte long, and the same update then succeeds;
//   - the process stops there (every later change is dropped): the next
//     OpenFileBlock replays the journal, and the files are as before - or, once
//     the journal had been cut back, as after the update.
#include "recordstore/btbase.h"
#include "recordstore/faultfs.h"

#include "storetest.h"

#include <cerrno>
#include <cstdio>
#include <functional>

using namespace isam;
using namespace storetest;

namespace {

// Checks that a record store update either takes full effect or none, using a journal of
// before-images written ahead of the changes. For each scenario and buffer count, SetUp builds the
// block and saves the bytes of the data, index and journal files. The first test counts the
// update's file operations, then fails each one in turn and expects an undo, a one-byte journal
// and a working block. The second test drops every change from each operation on and expects the
// next open to replay the journal. JournalFileTest checks the journal layout: a leading byte, page
// before-images, 36-byte headers, end records, and the checks that reject foreign records.
constexpr int kLen = 32;
// Open, create and close are not counted, so the numbering covers only the reads, writes, flushes,
// truncates and size queries an update issues.
constexpr unsigned kCounted = FsRead | FsWrite | FsFlush | FsTruncate | FsSize;

// Keys are zero-padded to three digits, so K(7) is "K007" and key order matches number order for 0
// to 999.
std::string K(int i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "K%03d", i);
    return buf;
}

// The reference each AddRec returns is discarded, since the scenarios only need the record count
// to change.
void AddRecs(TIsamFileBlock* b, int n) {
    const std::string rec = Record(kLen, "r");
    for (int i = 0; i < n; ++i) {
        std::int32_t r = 0;
        AddRec(b, r, rec.data());
    }
}
// The bounds are inclusive, and a negative step counts down, so AddKeys(b, 60, 51, -1) adds ten
// keys. Key K(i) goes into index 1 with reference i, as the entries {K(1), 1} checked later show.
void AddKeys(TIsamFileBlock* b, int from, int to, int step = 1) {
    for (int i = from; step > 0 ? i <= to : i >= to; i += step) AddKey(b, 1, i, K(i));
}
void DeleteKeys(TIsamFileBlock* b, int from, int to, int step = 1) {
    for (int i = from; step > 0 ? i <= to : i >= to; i += step) DeleteKey(b, 1, i, K(i));
}

// undoneError is what an update reports once an injected failure has been undone. expectedError is
// nonzero for updates that are refused on their own, such as a duplicate or missing key, which
// still run through the journal. pagesTakenFromChain is compared with the drop in the index's free
// count.
struct Scenario {
    const char* name;
    int pageSize;  // items per page of the index
    std::function<void(TIsamFileBlock*)> setup;
    std::function<void(TIsamFileBlock*)> update;
    std::int32_t undoneError;
    std::int32_t expectedError = 0;  // of the update without faults
    int pagesTakenFromChain = 0;     // checked when not 0
};

const std::vector<Scenario>& Scenarios() {
    // A page holds 62 items unless the scenario shrinks it, so 62 keys fill the root and key 63
    // splits it. The scenarios with 4 items per page build deeper trees from a few dozen keys.
    static const std::vector<Scenario> all = {
        {"AddRecAppends", 62, [](TIsamFileBlock* b) { AddRecs(b, 3); },
         [](TIsamFileBlock* b) { AddRecs(b, 1); }, ErrAddRecUndone},
        {"AddRecReusesAFreeSlot", 62, [](TIsamFileBlock* b) { AddRecs(b, 3); DeleteRec(b, 2); },
         [](TIsamFileBlock* b) { AddRecs(b, 1); }, ErrAddRecUndone},
        {"DeleteRec", 62, [](TIsamFileBlock* b) { AddRecs(b, 3); DeleteRec(b, 1); },
         [](TIsamFileBlock* b) { DeleteRec(b, 2); }, ErrDeleteRecUndone},
        {"AddKeyIntoAnEmptyIndex", 62, [](TIsamFileBlock*) {},
         [](TIsamFileBlock* b) { AddKeys(b, 7, 7); }, ErrAddKeyUndone},
        {"AddKeyIntoALeaf", 62, [](TIsamFileBlock* b) { AddKeys(b, 1, 10); },
         [](TIsamFileBlock* b) { AddKeys(b, 11, 11); }, ErrAddKeyUndone},
        {"AddKeySplitsTheRoot", 62, [](TIsamFileBlock* b) { AddKeys(b, 1, 62); },
         [](TIsamFileBlock* b) { AddKeys(b, 63, 63); }, ErrAddKeyUndone},
        {"AddKeyRedistributes", 62,
         [](TIsamFileBlock* b) { AddKeys(b, 2, 126, 2); AddKeys(b, 3, 63, 2); AddKeys(b, 67, 83, 2); },
         [](TIsamFileBlock* b) { AddKeys(b, 1, 1); }, ErrAddKeyUndone},
        {"AddKeyOfAnExistingEntry", 62, [](TIsamFileBlock* b) { AddKeys(b, 1, 10); },
         [](TIsamFileBlock* b) { AddKeys(b, 5, 5); }, ErrAddKeyUndone, ErrAddKeyExists},
        {"AddKeyTakesFourPagesFromTheFreeChain", 4,
         [](TIsamFileBlock* b) { AddKeys(b, 1, 400); DeleteKeys(b, 1, 300); AddKeys(b, 401, 424); },
         [](TIsamFileBlock* b) { AddKeys(b, 425, 425); }, ErrAddKeyUndone, 0, 4},
        {"DeleteKeyFromALeaf", 62, [](TIsamFileBlock* b) { AddKeys(b, 1, 10); },
         [](TIsamFileBlock* b) { DeleteKeys(b, 5, 5); }, ErrDeleteKeyUndone},
        {"DeleteKeyMergesAndCollapsesTheRoot", 62, [](TIsamFileBlock* b) { AddKeys(b, 1, 63); },
         [](TIsamFileBlock* b) { DeleteKeys(b, 2, 2); }, ErrDeleteKeyUndone},
        {"DeleteKeyBorrows", 62, [](TIsamFileBlock* b) { AddKeys(b, 2, 126, 2); AddKeys(b, 67, 83, 2); },
         [](TIsamFileBlock* b) { DeleteKeys(b, 2, 2); }, ErrDeleteKeyUndone},
        {"DeleteKeyOfTheLastEntry", 62, [](TIsamFileBlock* b) { AddKeys(b, 1, 1); },
         [](TIsamFileBlock* b) { DeleteKeys(b, 1, 1); }, ErrDeleteKeyUndone},
        {"DeleteKeyOfAMissingEntry", 62, [](TIsamFileBlock* b) { AddKeys(b, 1, 10); },
         [](TIsamFileBlock* b) { DeleteKeys(b, 50, 50); }, ErrDeleteKeyUndone, ErrDeleteKeyNotFound},
        {"DeleteKeyMergesTwoLevels", 4, [](TIsamFileBlock* b) { AddKeys(b, 1, 60); DeleteKeys(b, 60, 51, -1); },
         [](TIsamFileBlock* b) { DeleteKeys(b, 50, 50); }, ErrDeleteKeyUndone},
        {"DeleteKeyOfAnInnerEntryCollapsesTheRoot", 4,
         [](TIsamFileBlock* b) { AddKeys(b, 1, 60); DeleteKeys(b, 60, 26, -1); },
         [](TIsamFileBlock* b) { DeleteKeys(b, 25, 25); }, ErrDeleteKeyUndone},
    };
    // The vector is static, so the Scenario pointers held by Param stay valid for every
    // instantiated test.
    return all;
}

struct Snapshot {
    std::string data, index, journal;
};

struct Param {
    const Scenario* scenario;
    int buffers;  // page buffers of the engine: 8 makes pages leave the cache mid-update
};

void PrintTo(const Param& p, std::ostream* os) { *os << p.scenario->name << " with " << p.buffers << " buffers"; }

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
    return std::string(info.param.scenario->name) + "_" + std::to_string(info.param.buffers) + "Buffers";
}

// Each scenario runs with 8 and with 200 buffers: 16 scenarios give 32 parameter sets.
std::vector<Param> AllParams() {
    std::vector<Param> params;
    for (const Scenario& s : Scenarios()) {
        for (int buffers : {8, 200}) params.push_back({&s, buffers});
    }
    return params;
}

class AllOrNothing : public EngineTest, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RestartEngine(GetParam().buffers);
        const Scenario& s = *GetParam().scenario;
        // The block is created with record length kLen and one index. The page size is shrunk
        // before the first open, so the setup already builds its tree with the smaller pages.
        CreateFileBlock(blockName(), kLen, 1, {{4, 0}});
        ASSERT_TRUE(IsamSucceeded) << IsamError;
        if (s.pageSize != 62) ShrinkPages(indexFile(), s.pageSize);
        TIsamFileBlock* b = nullptr;
        OpenFileBlock(b, blockName());
        ASSERT_TRUE(IsamSucceeded) << IsamError;
        s.setup(b);
        CloseFileBlock(b);
        ASSERT_TRUE(IsamSucceeded) << IsamError;
        // The raw bytes let each run start from exactly the same files, including the journal.
        // before_ holds only the signature, which the undo checks compare, since an undo need not
        // restore every byte.
        initial_ = {ReadWholeFile(dataFile()), ReadWholeFile(indexFile()), ReadWholeFile(journalFile())};
        before_ = signature();
    }

    void restore() const {
        WriteWholeFile(dataFile(), initial_.data);
        WriteWholeFile(indexFile(), initial_.index);
        WriteWholeFile(journalFile(), initial_.journal);
    }
    TIsamFileBlock* open() const {
        TIsamFileBlock* b = nullptr;
        OpenFileBlock(b, blockName());
        EXPECT_TRUE(IsamSucceeded) << IsamError;
        return b;
    }
    // The signature is taken from the data and index files, so it shows what the update changed
    // there.
    std::string signature() const { return StoreView(dataFile(), indexFile()).signature(); }

    Snapshot initial_;
    std::string before_;
};

TEST_P(AllOrNothing, AFailureAtAnyFileOperationUndoesTheUpdate) {
    const Scenario& s = *GetParam().scenario;

    // The update once without faults: its count of file operations and the
    // files it leaves.
    restore();
    // The block is opened before the counter is installed, so the count and the fault numbering in
    // the loop both start with the update itself.
    TIsamFileBlock* b = open();
    std::uint64_t count = 0;
    {
        FaultInjectingFileSystem counter;
        counter.setSkipFlushes(true);
        counter.setCountedKinds(kCounted);
        ScopedFileSystem installed(counter);
        s.update(b);
        count = counter.count();
    }
    ASSERT_EQ(IsamError, s.expectedError);
    CloseFileBlock(b);
    const std::string after = signature();
    ExpectSoundStore(dataFile(), indexFile());
    // v0 reads the files after the update, and restore brings back the state before it for v1. The
    // drop in free count between them must equal the pages the scenario says it takes from the
    // chain.
    if (s.pagesTakenFromChain != 0) {
        const StoreView v0(dataFile(), indexFile());
        restore();
        const StoreView v1(dataFile(), indexFile());
        ASSERT_EQ(v1.checkIndex(1).freeCount - v0.checkIndex(1).freeCount, s.pagesTakenFromChain);
    }
    // With a count of 0 the loop would test nothing.
    ASSERT_GT(count, 0u);

    // The same update on the same bytes issues the same operations, so failure n hits the same
    // operation each time. faultHappened confirms the nth operation was reached.
    for (std::uint64_t n = 1; n <= count; ++n) {
        SCOPED_TRACE("failing file operation " + std::to_string(n) + " of " + std::to_string(count));
        restore();
        b = open();
        {
            FaultInjectingFileSystem faults;
            faults.setSkipFlushes(true);
            faults.setCountedKinds(kCounted);
            faults.failAt(n, EIO);
            ScopedFileSystem installed(faults);
            s.update(b);
            ASSERT_TRUE(faults.faultHappened());
        }
        EXPECT_FALSE(IsamSucceeded);
        EXPECT_EQ(IsamError, s.undoneError);
        EXPECT_EQ(IsamDosError, EIO);
        EXPECT_EQ(FileSizeOf(journalFile()), 1);
        // The undo must also leave a journal one byte long and a working block. The unfaulted
        // update that follows must produce the same signature as the counting run.
        EXPECT_EQ(signature(), before_);
        // The block goes on working: the same update now succeeds.
        s.update(b);
        EXPECT_EQ(IsamError, s.expectedError);
        CloseFileBlock(b);
        EXPECT_EQ(signature(), after);
        // The loop stops at the first failing n, so one broken point does not flood the output.
        if (HasFailure()) break;
    }
}

TEST_P(AllOrNothing, AStopAtAnyFileOperationIsRepairedByTheNextOpen) {
    const Scenario& s = *GetParam().scenario;

    // The update once: its count of file operations, and the one that cuts
    // the journal back (from there on the update is complete).
    restore();
    TIsamFileBlock* b = open();
    std::uint64_t count = 0;
    std::uint64_t journalCut = 0;
    {
        FaultInjectingFileSystem counter;
        counter.setSkipFlushes(true);
        counter.setCountedKinds(kCounted);
        // The hook overwrites journalCut each time, so it ends as the number of the last truncate
        // of the journal file.
        counter.setHook([&](const FsEvent& e) {
            if (e.kind == FsTruncate && e.path == journalFile()) journalCut = e.index;
            return FsDecision{};
        });
        ScopedFileSystem installed(counter);
        s.update(b);
        count = counter.count();
    }
    CloseFileBlock(b);
    const std::string after = signature();
    ASSERT_GT(journalCut, 0u);

    // With n equal to count + 1, every counted operation of the update reaches the files, which
    // covers the undisturbed case as well.
    for (std::uint64_t n = 1; n <= count + 1; ++n) {
        SCOPED_TRACE("stopping at file operation " + std::to_string(n) + " of " + std::to_string(count));
        restore();
        b = open();
        {
            FaultInjectingFileSystem frozen;
            frozen.setSkipFlushes(true);
            frozen.setCountedKinds(kCounted);
            frozen.freezeAt(n);
            ScopedFileSystem installed(frozen);
            s.update(b);
            CloseFileBlock(b);  // the process ends; nothing more reaches the files
        }
        // The open replays what the stopped run left in the journal. Up to the cut, the truncate
        // itself was dropped, so the full journal rolls the files back to before_. For example,
        // with a cut at 5, stopping at 5 restores before_, while stopping at 6 leaves the update
        // complete.
        b = open();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(FileSizeOf(journalFile()), 1);
        EXPECT_EQ(signature(), n <= journalCut ? before_ : after);
        CloseFileBlock(b);
        ExpectSoundStore(dataFile(), indexFile());
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Updates, AllOrNothing, ::testing::ValuesIn(AllParams()), ParamName);

// --- The journal file itself ---------------------------------------------------

class JournalFileTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        b_ = createAndOpen("T", kLen, {{4, 0}});
        ASSERT_NE(b_, nullptr);
    }
    TIsamFileBlock* b_ = nullptr;
};

TEST_F(JournalFileTest, RecordsAreWrittenFromOffsetOneAndCutBackAfterwards) {
    std::vector<std::pair<std::int64_t, std::size_t>> writes;  // offset, length
    // No kinds are counted here, so nothing fails or freezes and the hook only watches. Writes are
    // recorded as offset and length, which show that records start after the journal's leading
    // byte.
    FaultInjectingFileSystem watch;
    watch.setSkipFlushes(true);
    watch.setHook([&](const FsEvent& e) {
        if (e.kind == FsWrite && e.path == journalFile()) writes.emplace_back(e.offset, e.length);
        return FsDecision{};
    });
    ScopedFileSystem installed(watch);
    AddRecs(b_, 1);
    ASSERT_TRUE(IsamSucceeded);
    // One data header record of 36 bytes at offset 1.
    EXPECT_EQ(writes, (std::vector<std::pair<std::int64_t, std::size_t>>{{1, 36}}));
    EXPECT_EQ(FileSizeOf(journalFile()), 1);

    writes.clear();
    AddKeys(b_, 1, 1);
    ASSERT_TRUE(IsamSucceeded);
    // The header (before the new root page is taken); no page existed before.
    EXPECT_EQ(writes, (std::vector<std::pair<std::int64_t, std::size_t>>{{1, 36}}));

    writes.clear();
    AddKeys(b_, 2, 2);
    // The root page's before-image (6 + 1 item of 4 + 9 bytes, page number and
    // LeftPage) and then the header.
    EXPECT_EQ(writes, (std::vector<std::pair<std::int64_t, std::size_t>>{{1, 6 + 13 + 8}, {28, 36}}));
    EXPECT_EQ(FileSizeOf(journalFile()), 1);
}

TEST_F(JournalFileTest, RecordBytesAreExact) {
    AddKeys(b_, 1, 1);
    const std::string index = ReadWholeFile(indexFile());
    std::string seen;
    FaultInjectingFileSystem stop;
    stop.setSkipFlushes(true);
    // Only truncates are counted and frozen from the first on, so the journal is never cut back
    // and keeps both records for inspection.
    stop.setCountedKinds(FsTruncate);
    stop.freezeAt(1);  // keep the journal as the update leaves it
    {
        ScopedFileSystem installed(stop);
        AddKeys(b_, 2, 2);
        seen = ReadWholeFile(journalFile());
        CloseFileBlock(b_);
    }
    // Page 1 starts after one row of 6 + 62 * 13 = 812 bytes. Its before-image holds 6 + 13 bytes
    // for one item, then 8 bytes for the page number (record offset 19) and LeftPage (record
    // offset 23).
    const std::int32_t rowSize = 6 + 62 * 13;
    std::string page = index.substr(static_cast<std::size_t>(rowSize), 6 + 13);  // page 1 before the update
    std::string expected(1, '\0');
    expected += page;
    PutU16At(expected, 1 + 2, 1);  // bytes 2..3 carry the index number
    expected += std::string(8, '\0');
    PutI32At(expected, 1 + 19, 1);  // page number
    PutI32At(expected, 1 + 23, 0);  // LeftPage
    // The header record is 36 bytes. It holds type 1000 and descriptor 1 (the index), then the
    // first 28 bytes of the index file at offset 4, then -2 at offset 32.
    std::string header(36, '\0');
    PutU16At(header, 0, 1000);
    PutU16At(header, 2, 1);
    header.replace(4, 28, index.substr(0, 28));
    PutI32At(header, 32, -2);
    expected += header;
    EXPECT_EQ(seen, expected);
    // The uncut journal is replayed at this open, undoing the completed add, so only K001 with
    // reference 1 remains.
    OpenFileBlock(b_, blockName());  // replays: the entry is gone again
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_EQ(StoreView(dataFile(), indexFile()).checkIndex(1).entries, (std::vector<Entry>{{K(1), 1}}));
}

// A first field of 5000 is neither a page's item count nor a known record type. The open fails
// with ErrRepairFailed, gives no block, changes neither file, and keeps the journal whole.
TEST_F(JournalFileTest, AnUnknownRecordTypeStopsTheOpen) {
    CloseFileBlock(b_);
    const std::string data = ReadWholeFile(dataFile());
    const std::string index = ReadWholeFile(indexFile());
    std::string journal(1, '\0');
    journal += std::string(36, '\0');
    PutU16At(journal, 1, 5000);
    WriteWholeFile(journalFile(), journal);
    OpenFileBlock(b_, blockName());
    EXPECT_EQ(IsamError, ErrRepairFailed);
    EXPECT_EQ(b_, nullptr);
    EXPECT_EQ(ReadWholeFile(dataFile()), data);
    EXPECT_EQ(ReadWholeFile(indexFile()), index);
    EXPECT_EQ(ReadWholeFile(journalFile()).size(), journal.size());  // kept for a later try
}

TEST_F(JournalFileTest, AnEndRecordStopsTheReplay) {
    AddRecs(b_, 2);
    CloseFileBlock(b_);
    const std::string data = ReadWholeFile(dataFile());
    // A header record that would empty the file, but after the end record.
    std::string journal(1, '\0');
    journal += std::string(2, '\0');
    PutU16At(journal, 1, 2000);
    std::string header(36, '\0');
    PutU16At(header, 0, 1000);
    PutI32At(header, 4, -1);
    PutI32At(header, 4 + 12, kLen);
    PutI32At(header, 4 + 16, 1);
    PutI32At(header, 32, -2);
    journal += header;
    WriteWholeFile(journalFile(), journal);
    OpenFileBlock(b_, blockName());
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_EQ(ReadWholeFile(dataFile()), data);
    EXPECT_EQ(FileSizeOf(journalFile()), 1);
}

TEST_F(JournalFileTest, JournalsThatCannotBelongToTheBlockAreNotReplayed) {
    AddKeys(b_, 1, 3);
    AddRecs(b_, 2);
    CloseFileBlock(b_);
    const std::string data = ReadWholeFile(dataFile());
    const std::string index = ReadWholeFile(indexFile());
    // The header lambda fills in the descriptor (0 for data, 1 for index) and copies the first 28
    // bytes of that file. It then sets the free head at offset 4, the slot length at offset 16 and
    // the relink field at offset 32.
    auto header = [&](std::uint16_t d, std::int32_t slotLen, std::int32_t freeHead, std::int32_t relink) {
        std::string rec(36, '\0');
        PutU16At(rec, 0, 1000);
        PutU16At(rec, 2, d);
        rec.replace(4, 28, d == 0 ? data.substr(0, 28) : index.substr(0, 28));
        PutI32At(rec, 4 + 0, freeHead);
        PutI32At(rec, 4 + 12, slotLen);
        PutI32At(rec, 32, relink);
        return rec;
    };
    // The page lambda's first two fields are the item count and the index number, and the page
    // number 1 follows the items.
    auto page = [&](std::uint16_t items, std::uint16_t k) {
        std::string rec(6 + 13 * items + 8, '\0');
        PutU16At(rec, 0, items);
        PutU16At(rec, 2, k);
        PutI32At(rec, 6 + 13 * items, 1);
        return rec;
    };
    struct Case {
        const char* what;
        std::string records;
        std::int32_t error;  // 0: the open succeeds and changes nothing
    };
    // 62 * 4 + 564 equals 812, the index row length, so only a header carrying exactly this length
    // matches the index.
    const std::int32_t pageLen = 62 * 4 + 564;
    // Records that contradict the block fail the open and leave the files alone. Records cut short
    // by the end of the file count as unfinished: the open succeeds, changes nothing and cuts the
    // journal back to one byte.
    const Case cases[] = {
        {"type 0", std::string(36, '\0'), ErrRepairFailed},
        {"page of an index the block lacks", page(1, 2), ErrRepairFailed},
        {"page of index 0", page(1, 0), ErrRepairFailed},
        {"page with 63 items", page(63, 1), ErrRepairFailed},
        {"header of descriptor 2", header(2, pageLen, -1, -2), ErrRepairFailed},
        {"header with another record length", header(0, kLen + 1, -1, -2), ErrRepairFailed},
        {"header with another page length", header(1, pageLen + 62, -1, -2), ErrRepairFailed},
        {"relink of a slot beyond the file", header(0, kLen, 9, 5), ErrRepairFailed},
        {"a header cut short", header(0, kLen, -1, -2).substr(0, 20), 0},
        {"a page cut short", page(3, 1).substr(0, 30), 0},
        {"only a type", std::string("\x01", 1), 0},
    };
    for (const Case& c : cases) {
        WriteWholeFile(dataFile(), data);
        WriteWholeFile(indexFile(), index);
        WriteWholeFile(journalFile(), std::string(1, '\0') + c.records);
        OpenFileBlock(b_, blockName());
        EXPECT_EQ(IsamError, c.error) << c.what;
        EXPECT_EQ(ReadWholeFile(dataFile()), data) << c.what;
        EXPECT_EQ(ReadWholeFile(indexFile()), index) << c.what;
        // A failed open leaves the block pointer null, so only a successful open is checked and
        // closed.
        if (b_ != nullptr) {
            EXPECT_EQ(FileSizeOf(journalFile()), 1) << c.what;
            CloseFileBlock(b_);
        }
    }
}

TEST_F(JournalFileTest, AnEmptyJournalFileStopsTheOpen) {
    CloseFileBlock(b_);
    // Without its leading byte the journal cannot be read, and the open stops with ErrShortRead.
    WriteWholeFile(journalFile(), "");
    OpenFileBlock(b_, blockName());
    EXPECT_EQ(IsamError, ErrShortRead);
}

TEST_F(JournalFileTest, AnUndoneAppendCutsTheDataFileBack) {
    AddRecs(b_, 2);
    FaultInjectingFileSystem faults;
    faults.setSkipFlushes(true);
    faults.setCountedKinds(FsWrite);
    faults.failAt(3, ENOSPC);  // journal record, record, then the header
    {
        ScopedFileSystem installed(faults);
        AddRecs(b_, 1);
    }
    EXPECT_EQ(IsamError, ErrAddRecUndone);
    // After two records the data file is 3 * kLen bytes and FileLen is 3. The failed header write
    // comes after the record reached the file, and the undo brings both values back.
    EXPECT_EQ(FileSizeOf(dataFile()), 3 * kLen);
    EXPECT_EQ(FileLen(b_), 3);
}

TEST_F(JournalFileTest, AFailedRepairStopsFurtherUpdatesUntilTheBlockIsOpenedAgain) {
    AddKeys(b_, 1, 5);
    const std::string before = StoreView(dataFile(), indexFile()).signature();
    FaultInjectingFileSystem faults;
    faults.setSkipFlushes(true);
    bool indexWritten = false;
    // The repair's own index writes fail as well, so the undo cannot finish. The block then
    // refuses every later update, of keys and of records alike, with ErrRepairFailed.
    faults.setHook([&](const FsEvent& e) {
        // Every write of the index fails, those of the repair as well.
        if (e.kind == FsWrite && e.path == indexFile()) {
            indexWritten = true;
            return FsDecision{FsAction::Fail, EIO};
        }
        return FsDecision{};
    });
    {
        ScopedFileSystem installed(faults);
        AddKeys(b_, 6, 6);
        EXPECT_TRUE(indexWritten);
        EXPECT_EQ(IsamError, ErrRepairFailed);
        AddKeys(b_, 7, 7);
        EXPECT_EQ(IsamError, ErrRepairFailed);  // refused
        std::int32_t r = 0;
        AddRec(b_, r, Record(kLen, "x").data());
        EXPECT_EQ(IsamError, ErrRepairFailed);
    }
    EXPECT_GT(FileSizeOf(journalFile()), 1);  // what undoes the update is kept
    // The fault scope has ended, so closing and reopening replays the kept journal with writes
    // that succeed. That restores the signature from before the failed update, and the update can
    // then be applied.
    CloseFileBlock(b_);
    OpenFileBlock(b_, blockName());
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_EQ(StoreView(dataFile(), indexFile()).signature(), before);
    AddKeys(b_, 6, 6);
    EXPECT_TRUE(IsamSucceeded) << IsamError;
}

}  // namespace
