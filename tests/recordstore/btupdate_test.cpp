// B-tree insertion and deletion: the shapes the tree takes in the cases that
// matter (new root, split, redistribution, merge, borrow, collapse), read
// back from the index file itself.
#include "recordstore/btbase.h"

#include "storetest.h"

#include <cstdio>

using namespace isam;
using namespace storetest;

namespace {

// Zero padding makes string order match numeric order (K009 < K010) and keeps every key up to K999
// at four characters, the key length both indexes get in SetUp.
std::string K(int i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "K%03d", i);
    return buf;
}

class BTreeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A 32-byte record and two indexes with four-character keys; the tests treat index 1 as
        // unique and index 2 as one that takes duplicates.
        b_ = createAndOpen("T", 32, {{4, 0}, {4, 1}});
        ASSERT_NE(b_, nullptr);
    }
    // The data reference defaults to the key number, so add(7) files K007 under record 7; a
    // nonzero ref overrides it, and a failure names the key and the error.
    void add(int i, int k = 1, std::int32_t ref = 0) {
        AddKey(b_, k, ref != 0 ? ref : i, K(i));
        ASSERT_TRUE(IsamSucceeded) << K(i) << " " << IsamError;
    }
    void del(int i, int k = 1, std::int32_t ref = 0) {
        DeleteKey(b_, k, ref != 0 ? ref : i, K(i));
        ASSERT_TRUE(IsamSucceeded) << K(i) << " " << IsamError;
    }
    StoreView view() const { return StoreView(dataFile(), indexFile()); }
    // Item counts of the root's children, left to right.
    std::vector<int> childCounts(const StoreView& v, int k = 1) const {
        // Assumes an inner root: the first child comes from leftPage and the rest from pageRefs in
        // item order, so two leaves give {left, right}.
        const PageView root = v.page(k, v.checkIndex(k).root);
        std::vector<int> counts = {v.page(k, root.leftPage).itemCount};
        for (std::int32_t p : root.pageRefs) counts.push_back(v.page(k, p).itemCount);
        return counts;
    }

    TIsamFileBlock* b_ = nullptr;
};

TEST_F(BTreeTest, TheFirstEntryMakesPageOneTheRoot) {
    add(5);
    const StoreView v = view();
    const IndexReport rep = v.checkIndex(1);
    EXPECT_EQ(rep.error, "");
    EXPECT_EQ(rep.root, 1);
    EXPECT_EQ(rep.slotCount, 1);
    const PageView root = v.page(1, 1);
    EXPECT_EQ(root.itemCount, 1);
    EXPECT_EQ(root.leftPage, 0);
    EXPECT_EQ(root.keys, (std::vector<std::string>{"K005"}));
    EXPECT_EQ(rep.entryCount, 1);
}

// A page holds 62 items, so 62 ascending keys still fit in the root leaf; the 63rd overflows it,
// K032 moves up into a new root, and K001..K031 and K033..K063 stay below, 31 each.
TEST_F(BTreeTest, TheSixtyThirdAscendingEntrySplitsTheRoot) {
    for (int i = 1; i <= 62; ++i) add(i);
    EXPECT_EQ(view().checkIndex(1).height, 1);
    add(63);
    const StoreView v = view();
    const IndexReport rep = v.checkIndex(1);
    EXPECT_EQ(rep.error, "");
    EXPECT_EQ(rep.height, 2);
    EXPECT_EQ(v.page(1, rep.root).itemCount, 1);
    EXPECT_EQ(v.page(1, rep.root).keys[0], K(32));
    EXPECT_EQ(childCounts(v), (std::vector<int>{31, 31}));
}

// Leaves, separator and the new K001 make 62 + 40 + 1 + 1 = 104 entries, which end up as 52, a
// separator and 51; nothing splits, so the index keeps three pages.
TEST_F(BTreeTest, AFullLeafPassesItemsToItsRightNeighbour) {
    for (int i = 1; i <= 63; ++i) add(2 * i);          // leaves K002..K062 | K066..K126
    for (int i = 3; i <= 63; i += 2) add(i);           // left leaf full: 62
    for (int i = 67; i <= 83; i += 2) add(i);          // right leaf: 40
    ASSERT_EQ(childCounts(view()), (std::vector<int>{62, 40}));
    add(1);                                            // M = 62 + 40 + 1 = 103
    const StoreView v = view();
    EXPECT_EQ(v.checkIndex(1).error, "");
    EXPECT_EQ(childCounts(v), (std::vector<int>{52, 51}));
    EXPECT_EQ(v.checkIndex(1).slotCount, 3);  // no page was added
}

// The last child has no right neighbour, so it gives to the left one: 31 + 62 + separator + K129 =
// 95 entries become 47, a separator and 47.
TEST_F(BTreeTest, AFullLastLeafPassesItemsToItsLeftNeighbour) {
    for (int i = 1; i <= 63; ++i) add(2 * i);
    for (int i = 67; i <= 127; i += 2) add(i);         // right leaf full: 62
    const StoreView before = view();
    ASSERT_EQ(childCounts(before), (std::vector<int>{31, 62}));
    add(129);
    const StoreView v = view();
    EXPECT_EQ(v.checkIndex(1).error, "");
    EXPECT_EQ(childCounts(v), (std::vector<int>{47, 47}));  // M = 62 + 31 + 1 = 94
}

// Index 1 is unique, so K001 is refused with its own record 1 and with record 9 alike; index 2
// refuses only the exact pair (K001, 7), and no refusal may change the files.
TEST_F(BTreeTest, AnExistingEntryIsNotAddedAgain) {
    add(1);
    add(1, 2, 7);
    const std::string before = view().signature();
    struct Case {
        int k;
        std::int32_t ref;
    };
    for (const Case& c : {Case{1, 1}, Case{1, 9}, Case{2, 7}}) {
        AddKey(b_, c.k, c.ref, K(1));
        EXPECT_EQ(IsamError, ErrAddKeyExists) << c.k << " " << c.ref;
        EXPECT_EQ(view().signature(), before);
    }
    add(1, 2, 8);  // same key, other record: a duplicate
    EXPECT_EQ(view().checkIndex(2).entries, (std::vector<Entry>{{K(1), 7}, {K(1), 8}}));
}

// The left leaf drops to 30 and the right one, at 31, has nothing to lend, so both merge with the
// separator: 30 + 1 + 31 = 62, one full page, which becomes the root once the old root is empty.
TEST_F(BTreeTest, DeletingMergesSiblingsAndCollapsesTheRoot) {
    for (int i = 1; i <= 63; ++i) add(i);
    ASSERT_EQ(childCounts(view()), (std::vector<int>{31, 31}));
    del(2);
    const StoreView v = view();
    const IndexReport rep = v.checkIndex(1);
    EXPECT_EQ(rep.error, "");
    EXPECT_EQ(rep.height, 1);
    EXPECT_EQ(v.page(1, rep.root).itemCount, 62);
    EXPECT_EQ(rep.freeCount, 2);  // the right leaf and the old root
    EXPECT_EQ(rep.entryCount, 62);
    // The freed pages are taken again by the next split.
    add(200);
    EXPECT_EQ(view().checkIndex(1).slotCount, 3);
    EXPECT_EQ(view().checkIndex(1).freeCount, 0);
}

// Left leaf 31, right leaf 31 + 9 = 40; deleting K002 leaves 30, and the right leaf has entries to
// spare, so the left one takes 5 through the parent instead of merging.
TEST_F(BTreeTest, DeletingBorrowsFromTheRightNeighbour) {
    for (int i = 1; i <= 63; ++i) add(2 * i);
    for (int i = 67; i <= 83; i += 2) add(i);  // right leaf: 40
    del(2);                                    // left: 30, borrows (40 - 31 + 1) / 2 = 5
    EXPECT_EQ(childCounts(view()), (std::vector<int>{35, 35}));
    EXPECT_EQ(view().checkIndex(1).error, "");
}

// K066 is the smallest key of the last leaf; with no right neighbour it takes from the left leaf,
// which holds 31 + 20 odd keys.
TEST_F(BTreeTest, DeletingFromTheLastLeafBorrowsFromTheLeftNeighbour) {
    for (int i = 1; i <= 63; ++i) add(2 * i);
    for (int i = 3; i <= 41; i += 2) add(i);   // left leaf: 51
    del(66);                                   // right: 30, borrows (51 - 31 + 1) / 2 = 10
    EXPECT_EQ(childCounts(view()), (std::vector<int>{41, 40}));
    EXPECT_EQ(view().checkIndex(1).error, "");
}

// K064 is the root's only separator; the test checks only that it has left the root and that
// FindKey no longer finds it.
TEST_F(BTreeTest, DeletingAnInnerEntryTakesItsPredecessor) {
    for (int i = 1; i <= 63; ++i) add(2 * i);
    for (int i = 67; i <= 83; i += 2) add(i);  // right leaf: 40, so no merge
    const StoreView before = view();
    ASSERT_EQ(before.page(1, before.checkIndex(1).root).keys[0], K(64));
    del(64);
    const StoreView v = view();
    EXPECT_EQ(v.checkIndex(1).error, "");
    EXPECT_NE(v.page(1, v.checkIndex(1).root).keys[0], K(64));
    std::int32_t r = 0;
    FindKey(b_, 1, r, K(64));
    EXPECT_EQ(IsamError, ErrFindKeyNotFound);
}

// Removing the only entry leaves no root (0) and puts page 1 at the head of the free chain, from
// which the next addition takes it back.
TEST_F(BTreeTest, DeletingTheLastEntryEmptiesTheTree) {
    add(1);
    del(1);
    const IndexReport rep = view().checkIndex(1);
    EXPECT_EQ(rep.error, "");
    EXPECT_EQ(rep.root, 0);
    EXPECT_EQ(rep.freeHead, 1);
    add(2);
    EXPECT_EQ(view().checkIndex(1).root, 1);  // page 1 again, from the free chain
}

// In a unique index the key alone picks the entry, so a record number that matches nothing is
// ignored.
TEST_F(BTreeTest, AUniqueIndexDeletesWhateverRecordIsGiven) {
    add(1);
    DeleteKey(b_, 1, 999, K(1));
    EXPECT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_TRUE(view().checkIndex(1).entries.empty());
}

// In index 2 the record picks which equal key goes: record 7 has no entry and is refused, record 6
// removes only its own; index 1 never held K001.
TEST_F(BTreeTest, AnIndexWithDuplicatesDeletesOnlyTheGivenRecord) {
    add(1, 2, 5);
    add(1, 2, 6);
    DeleteKey(b_, 2, 7, K(1));
    EXPECT_EQ(IsamError, ErrDeleteKeyNotFound);
    del(1, 2, 6);
    EXPECT_EQ(view().checkIndex(2).entries, (std::vector<Entry>{{K(1), 5}}));
    DeleteKey(b_, 1, 1, K(1));
    EXPECT_EQ(IsamError, ErrDeleteKeyNotFound);
}

// Index 2 is filled first; index 1 then grows to 200 entries and loses every third key (67), and
// index 2 must still hold its 100 entries.
TEST_F(BTreeTest, UpdatesOnOneIndexLeaveTheOtherAlone) {
    for (int i = 1; i <= 100; ++i) add(i, 2, i);
    const std::string before = view().checkIndex(2).entries.size() == 100 ? "ok" : "bad";
    for (int i = 1; i <= 200; ++i) add(i, 1);
    for (int i = 1; i <= 200; i += 3) del(i, 1);
    const StoreView v = view();
    EXPECT_EQ(before, "ok");
    EXPECT_EQ(v.checkIndex(2).entries.size(), 100u);
    EXPECT_EQ(v.checkIndex(1).error, "");
    EXPECT_EQ(v.checkIndex(2).error, "");
}

}  // namespace
