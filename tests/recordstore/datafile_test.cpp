// Data files: the header and slot layout on disk, the free chain of record
// slots, and the record operations.
#include "recordstore/btbase.h"

#include "storetest.h"

using namespace isam;
using namespace storetest;

namespace {

// Each record fills one 32-byte slot, and slot 0 of the data file holds the header.
constexpr int kLen = 32;

class DataFileTest : public EngineTest {
protected:
    // The block has no indexes, so only the data file and the journal take part.
    void SetUp() override {
        EngineTest::SetUp();
        b_ = createAndOpen("T", kLen, {});
        ASSERT_NE(b_, nullptr);
    }

    // Returns the slot number AddRec chose; a failure is recorded without stopping the test.
    std::int32_t add(const std::string& tag) {
        const std::string rec = Record(kLen, tag);
        std::int32_t r = 0;
        AddRec(b_, r, rec.data());
        EXPECT_TRUE(IsamSucceeded) << IsamError;
        return r;
    }
    std::string get(std::int32_t r) {
        std::string rec(kLen, '\0');
        GetRec(b_, r, rec.data());
        return rec;
    }
    void reopen() {
        CloseFileBlock(b_);
        ASSERT_TRUE(IsamSucceeded) << IsamError;
        OpenFileBlock(b_, blockName());
        ASSERT_TRUE(IsamSucceeded) << IsamError;
    }
    // An empty index path makes the view read the data file alone.
    StoreView view() const { return StoreView(dataFile(), ""); }

    TIsamFileBlock* b_ = nullptr;
};

TEST_F(DataFileTest, ANewFileHoldsOnlyItsHeaderSlot) {
    const std::string data = ReadWholeFile(dataFile());
    std::string expected(kLen, '\0');
    PutI32At(expected, 0, -1);    // FreeHead
    PutI32At(expected, 12, kLen); // SlotLen
    EXPECT_EQ(data, expected);
    EXPECT_EQ(FileSizeOf(journalFile()), 1);  // made by the open
    // FileLen counts the header slot, so an empty file has length 1 and the first record takes
    // slot 1.
    EXPECT_EQ(FileLen(b_), 1);
    EXPECT_EQ(UsedRecs(b_), 0);
    EXPECT_EQ(add("a"), 1);
    EXPECT_EQ(FileLen(b_), 2);
    EXPECT_EQ(UsedRecs(b_), 1);
    EXPECT_EQ(FileSizeOf(dataFile()), 2 * kLen);
}

TEST_F(DataFileTest, FreedSlotsAreReusedLastFreedFirst) {
    add("a");
    add("b");
    add("c");
    DeleteRec(b_, 2);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    DeleteRec(b_, 3);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    const StoreView v = view();
    // Freeing 2 and then 3 pushes each freed slot onto the head of the chain, giving 3 → 2.
    EXPECT_EQ(v.freeHead(), 3);
    EXPECT_EQ(v.freeCount(), 2);
    EXPECT_EQ(v.dataFreeChain(), (std::vector<std::int32_t>{3, 2}));
    // A free slot's first word is its link; slot 2 was freed first, so it holds -1.
    EXPECT_EQ(I32At(ReadWholeFile(dataFile()), 2 * kLen), -1);  // slot 2 ends the chain
    EXPECT_EQ(UsedRecs(b_), 1);
    EXPECT_EQ(v.checkData(), "");

    // Reuse pops the head: 3, then 2, and only then is slot 4 appended.
    EXPECT_EQ(add("d"), 3);
    EXPECT_EQ(add("e"), 2);
    EXPECT_EQ(add("f"), 4);
    EXPECT_EQ(get(2), Record(kLen, "e"));
    EXPECT_EQ(get(1), Record(kLen, "a"));
    EXPECT_EQ(view().checkData(), "");
}

TEST_F(DataFileTest, RecordsSurviveCloseAndReopen) {
    for (int i = 0; i < 20; ++i) add(std::string(1, static_cast<char>('a' + i)));
    for (std::int32_t r : {4, 9, 15}) DeleteRec(b_, r);
    const std::string before = ReadWholeFile(dataFile());
    reopen();
    EXPECT_EQ(ReadWholeFile(dataFile()), before);
    // Twenty records plus the header slot make 21 slots; three deletions leave 17 live records,
    // and 15, the last one freed, is reused first.
    EXPECT_EQ(FileLen(b_), 21);
    EXPECT_EQ(UsedRecs(b_), 17);
    EXPECT_EQ(get(20), Record(kLen, "t"));
    EXPECT_EQ(add("z"), 15);
}

TEST_F(DataFileTest, GetRecReadsTheHeaderSlotButNotBeyondTheEnd) {
    add("a");
    EXPECT_EQ(get(0), ReadWholeFile(dataFile()).substr(0, kLen));
    EXPECT_TRUE(IsamSucceeded);
    get(2);
    // With one record the file has slots 0 and 1, so slot 2 lies past the end and the read comes
    // up short.
    EXPECT_EQ(IsamError, ErrShortRead);
}

TEST_F(DataFileTest, DeleteRecRefusesSlotsThatHoldNoRecord) {
    add("a");
    add("b");
    DeleteRec(b_, 2);
    const std::string before = ReadWholeFile(dataFile());
    // Zero, negative, past-the-end and already-free slots all give the same error and leave the
    // data file byte-identical.
    for (std::int32_t r : {0, -1, 3, 2 /* already free */}) {
        DeleteRec(b_, r);
        EXPECT_EQ(IsamError, ErrDeleteRecRange) << r;
        EXPECT_EQ(ReadWholeFile(dataFile()), before) << r;
    }
    EXPECT_EQ(view().checkData(), "");
}

TEST_F(DataFileTest, PutRecOverwritesOnlyLiveRecords) {
    add("a");
    add("b");
    DeleteRec(b_, 2);
    const std::string before = ReadWholeFile(dataFile());
    const std::string rec = Record(kLen, "new");
    for (std::int32_t r : {0, 2 /* free */, 3 /* beyond */}) {
        PutRec(b_, r, rec.data());
        EXPECT_EQ(IsamError, ErrPutRecZero) << r;
        EXPECT_EQ(ReadWholeFile(dataFile()), before) << r;
    }
    PutRec(b_, 1, rec.data());
    EXPECT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_EQ(get(1), rec);
}

TEST_F(DataFileTest, ABrokenFreeChainStopsAddRecBeforeAnyChange) {
    add("a");
    add("b");
    DeleteRec(b_, 2);
    CloseFileBlock(b_);
    struct Case {
        const char* what;
        std::size_t offset;  // in the data file
        std::int32_t value;
    };
    // After one deletion the head is 2 and slot 2's link is -1; SlotCount is 3, so 3 and 7 lie
    // beyond it and 0 and -5 are out of range.
    const Case cases[] = {
        {"FreeHead 0", 0, 0},
        {"FreeHead beyond SlotCount", 0, 3},
        {"link 0", 2 * kLen, 0},
        {"link below -1", 2 * kLen, -5},
        {"link beyond SlotCount", 2 * kLen, 7},
    };
    const std::string sound = ReadWholeFile(dataFile());
    for (const Case& c : cases) {
        std::string broken = sound;
        PutI32At(broken, c.offset, c.value);
        WriteWholeFile(dataFile(), broken);
        OpenFileBlock(b_, blockName());
        ASSERT_TRUE(IsamSucceeded) << c.what;
        std::int32_t r = -7;
        const std::string rec = Record(kLen, "x");
        AddRec(b_, r, rec.data());
        // The broken chain is found before anything is written, so neither the data file nor the
        // one-byte journal changes.
        EXPECT_EQ(IsamError, ErrFreeChain) << c.what;
        EXPECT_EQ(ReadWholeFile(dataFile()), broken) << c.what;
        EXPECT_EQ(FileSizeOf(journalFile()), 1) << c.what;
        CloseFileBlock(b_);
    }
}

TEST_F(DataFileTest, EveryUpdateLeavesTheHeaderWrittenAndTheJournalClean) {
    for (int i = 0; i < 5; ++i) {
        add("r");
        // The word at offset 8 rises by one with each add, and the journal is back to one byte
        // after every update.
        EXPECT_EQ(I32At(ReadWholeFile(dataFile()), 8), i + 1);
        EXPECT_EQ(FileSizeOf(journalFile()), 1);
    }
    DeleteRec(b_, 3);
    // After deleting slot 3, the free head at offset 0 names that slot.
    EXPECT_EQ(I32At(ReadWholeFile(dataFile()), 0), 3);
    EXPECT_EQ(FileSizeOf(journalFile()), 1);
}

}  // namespace
