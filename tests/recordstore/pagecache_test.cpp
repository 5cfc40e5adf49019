// The index page cache: pool size, reading and writing pages, the LRU order,
// and the journal's write-ahead rule for pages leaving the cache.
#include "recordstore/journal.h"
#include "recordstore/pagecache.h"

#include "storetest.h"

#include <cstdio>

using namespace isam;
using namespace storetest;

namespace {

constexpr int kLen = 32;

// CreatePool refuses fewer than eight buffers: it returns 0, sets ErrPoolTooSmall and leaves no
// pool. With eight it returns the number of buffers made.
TEST(PagePool, FewerThanEightBuffersAreNoPool) {
    ResetStatus();
    EXPECT_EQ(CreatePool(7), 0);
    EXPECT_EQ(IsamError, ErrPoolTooSmall);
    EXPECT_EQ(PoolSize(), 0);
    ResetStatus();
    EXPECT_EQ(CreatePool(8), 8);
    EXPECT_EQ(PoolSize(), 8);
    FreePool();
    EXPECT_EQ(PoolSize(), 0);
}

class PageCacheTest : public EngineTest {
protected:
    // A block with one index of `keys` entries K0000.. (key length 5).
    void build(int keys) {
        b_ = createAndOpen("T", kLen, {{5, 0}});
        ASSERT_NE(b_, nullptr);
        for (int i = 0; i < keys; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "K%04d", i);
            // Refs start at 1, and the keys are zero-padded so their text order matches the order
            // of insertion: i = 7 gives "K0007". The 8-byte buffer holds the five characters and
            // the terminator.
            AddKey(b_, 1, i + 1, key);
            ASSERT_TRUE(IsamSucceeded) << IsamError;
        }
    }
    // Page p starts p times RowSize bytes into the index file, so page 1 begins one row in.
    std::int64_t pagePosition(std::int32_t p) const { return static_cast<std::int64_t>(p) * b_->RowSize; }

    TIsamFileBlock* b_ = nullptr;
};

TEST_F(PageCacheTest, APageThatWasNeverWrittenCannotBeRead) {
    build(0);
    ResetStatus();
    // Page 3 now lies within SlotCount but past the end of the file, so reading it is a short
    // read.
    b_->Keys[1].SlotCount = 3;  // as if the header promised pages the file lacks
    EXPECT_EQ(GetPage(*b_, 3, 1), nullptr);
    EXPECT_EQ(IsamError, ErrShortRead);
    ResetStatus();
    // Page 4 is past SlotCount 3 and is rejected as a damaged index.
    EXPECT_EQ(GetPage(*b_, 4, 1), nullptr);  // beyond SlotCount: no sound tree refers to it
    EXPECT_EQ(IsamError, ErrDamagedIndex);
    // The count is restored so later steps do not act on the raised value.
    b_->Keys[1].SlotCount = 0;
}

TEST_F(PageCacheTest, OnlyTheUsedPartOfAPageIsWritten) {
    build(3);
    const std::string before = ReadWholeFile(indexFile());
    ResetStatus();
    PageBuffer* root = GetPage(*b_, 1, 1);
    ASSERT_NE(root, nullptr);
    root->Page.ItemCount = 0;
    std::vector<std::size_t> lengths;
    FaultInjectingFileSystem watch;
    watch.setHook([&](const FsEvent& e) {
        if (e.kind == FsWrite) lengths.push_back(e.length);
        return FsDecision{};
    });
    {
        ScopedFileSystem installed(watch);
        ASSERT_TRUE(WritePage(root, false));
    }
    // With no items, the used part of the page is 6 bytes, written in a single call.
    EXPECT_EQ(lengths, std::vector<std::size_t>{6});
    std::string expected = before;
    // The expected file differs from the one before only in the 16-bit item count at the start of
    // page 1.
    PutU16At(expected, static_cast<std::size_t>(pagePosition(1)), 0);
    EXPECT_EQ(ReadWholeFile(indexFile()), expected);  // the items behind stay as they were
    // The cached pages are dropped, so the emptied root is not used afterwards.
    ForgetBlock(*b_);
}

TEST_F(PageCacheTest, TheLeastRecentlyUsedPageIsTheOneReadAgain) {
    build(600);  // about twenty pages
    ASSERT_GE(b_->Keys[1].SlotCount, 10);
    CloseFileBlock(b_);
    // Eight buffers, the smallest pool, so the eviction order can be traced by hand.
    RestartEngine(8);
    OpenFileBlock(b_, blockName());
    ASSERT_TRUE(IsamSucceeded);

    FaultInjectingFileSystem counter;
    counter.setCountedKinds(FsRead);
    ScopedFileSystem installed(counter);
    ResetStatus();
    // Nine distinct pages through eight buffers: page 9 evicts page 1, the least recently used.
    for (std::int32_t p = 1; p <= 9; ++p) ASSERT_NE(GetPage(*b_, p, 1), nullptr);
    EXPECT_EQ(counter.count(), 9u);
    ASSERT_NE(GetPage(*b_, 1, 1), nullptr);  // its buffer went to page 9
    EXPECT_EQ(counter.count(), 10u);
    ASSERT_NE(GetPage(*b_, 9, 1), nullptr);
    // Pages 9 and 4 are both held, so they cost no read but become the most recent.
    ASSERT_NE(GetPage(*b_, 4, 1), nullptr);
    EXPECT_EQ(counter.count(), 10u);
    // Page 2 was evicted when page 1 came back, so reading it costs a read.
    ASSERT_NE(GetPage(*b_, 2, 1), nullptr);  // reused for page 1
    EXPECT_EQ(counter.count(), 11u);
}

TEST_F(PageCacheTest, AJournaledPageLeavesTheCacheOnlyAfterTheJournalIsFlushed) {
    build(600);
    CloseFileBlock(b_);
    RestartEngine(8);
    OpenFileBlock(b_, blockName());
    ASSERT_TRUE(IsamSucceeded);

    std::vector<std::string> events;
    FaultInjectingFileSystem watch;
    // Flushes are skipped on the file system but still reach the hook, so only their order is
    // checked.
    watch.setSkipFlushes(true);
    watch.setHook([&](const FsEvent& e) {
        if (e.kind == FsFlush && e.path == journalFile()) events.push_back("flush journal");
        if (e.kind == FsWrite && e.path == journalFile()) events.push_back("write journal");
        if (e.kind == FsWrite && e.path == indexFile()) events.push_back("write page " + std::to_string(e.offset / b_->RowSize));
        return FsDecision{};
    });
    ScopedFileSystem installed(watch);
    ResetStatus();
    BeginUpdate(*b_);
    PageBuffer* first = GetPage(*b_, 1, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(JournalPage(*b_, *first));
    // The page is journaled and then marked dirty, so its eviction must write it back.
    MarkDirty(first);
    // Pages 2 to 9 are eight more distinct pages; page 9 evicts page 1.
    for (std::int32_t p = 2; p <= 9; ++p) ASSERT_NE(GetPage(*b_, p, 1), nullptr);  // page 1 is evicted
    // Write-ahead order: the journal copy is written and flushed before page 1's new content
    // reaches the index file.
    EXPECT_EQ(events, (std::vector<std::string>{"write journal", "flush journal", "write page 1"}));
    ASSERT_TRUE(CloseUpdate(*b_));
}

TEST_F(PageCacheTest, AReleasedPageGetsItsLinkOnlyAfterTheJournalIsFlushed) {
    build(40);
    std::vector<std::string> events;
    FaultInjectingFileSystem watch;
    watch.setSkipFlushes(true);
    watch.setHook([&](const FsEvent& e) {
        if (e.kind == FsFlush && e.path == journalFile()) events.push_back("flush journal");
        if (e.kind == FsWrite && e.path == indexFile()) events.push_back("write page " + std::to_string(e.offset / b_->RowSize));
        return FsDecision{};
    });
    ScopedFileSystem installed(watch);
    ResetStatus();
    BeginUpdate(*b_);
    PageBuffer* root = GetPage(*b_, 1, 1);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(JournalHeaderOnce(*b_, 1, NoRelink));
    ASSERT_TRUE(JournalPage(*b_, *root));
    // Releasing the root writes page 1 only after the journal has been flushed.
    ASSERT_TRUE(ReleasePage(*b_, root));
    EXPECT_EQ(events, (std::vector<std::string>{"flush journal", "write page 1"}));
    // Undo what the test did.
    ASSERT_TRUE(Repair(*b_));
    // The store must check as sound after the repair.
    ExpectSoundStore(dataFile(), indexFile());
}

}  // namespace
