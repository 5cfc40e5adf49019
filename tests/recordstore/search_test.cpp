// Key order, index headers at open, and FindKey, SearchKey, NextKey and
// ClearKey.
#include "recordstore/btsearch.h"

#include "storetest.h"

using namespace isam;
using namespace storetest;

namespace {

// Each case is checked in both directions and against the test-side KeyLess. A comparison that
// gave 0, or the wrong sign for either order, fails, and the engine's CompareKeys and the helper
// used to sort expected results cannot drift apart.
TEST(KeyOrder, FollowsTheCodePointsOfTheWindowsCharacters) {
    struct Case {
        std::string smaller;
        std::string larger;
    };
    const Case cases[] = {
        {"AB", "ABC"},                      // a prefix sorts first
        {"Zebra", "apa"},                   // by code point, not alphabetically
        {"Z", "\xC4"},                      // Ä (U+00C4) after Z
        {"\xFF", "\x80"},                   // € is U+20AC, after ÿ
        {"\xFF", "\x8A"},                   // Š is U+0160
        {"\x81", "\xA0"},                   // an undefined byte keeps its own value
        {"\x8F", "\x99"},                   // OEM Å-byte (U+008F) before ™ (U+2122)
        {"\x94", "\x86"},                   // ” (U+201D) before † (U+2020)
        {"\x84", "\x86"},                   // „ (U+201E) before †
        {"\x8E", "\x84"},                   // Ž (U+017D) before „
        {"", "\x01"},
    };
    for (const Case& c : cases) {
        const KeyStr a = KeyStr::From(c.smaller);
        const KeyStr b = KeyStr::From(c.larger);
        EXPECT_LT(CompareKeys(a, b), 0) << c.smaller << " < " << c.larger;
        EXPECT_GT(CompareKeys(b, a), 0) << c.larger << " > " << c.smaller;
        EXPECT_TRUE(KeyLess(c.smaller, c.larger)) << "test-side order agrees";
    }
}

// All 65536 single-byte pairs are tried. The engine's sign has to match KeyLess, and only
// identical bytes may compare equal, so no two bytes share one place in the order. ASSERT stops at
// the first disagreeing pair instead of flooding the output.
TEST(KeyOrder, EveryPairOfBytesAgreesWithTheCodePageTable) {
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            const std::string a(1, static_cast<char>(x));
            const std::string b(1, static_cast<char>(y));
            const int c = CompareKeys(KeyStr::From(a), KeyStr::From(b));
            ASSERT_EQ(c < 0, KeyLess(a, b)) << x << " " << y;
            ASSERT_EQ(c == 0, x == y) << x << " " << y;
        }
    }
}

TEST(KeyOrder, EqualKeysWithDuplicatesCompareByRecord) {
    const KeyStr k = KeyStr::From("K");
    // With the duplicates flag set, equal keys are ordered by record number; with it cleared, the
    // record numbers are ignored and the result is 0.
    EXPECT_LT(Compare(k, k, 3, 7, true), 0);
    EXPECT_GT(Compare(k, k, 7, 3, true), 0);
    EXPECT_EQ(Compare(k, k, 7, 3, false), 0);
    // The two record numbers are almost 2^32 apart, so a comparison by subtraction would overflow.
    // The expected result is exactly -1, not just any negative value.
    EXPECT_EQ(Compare(k, k, -2147483647, 2147483647, true), -1);  // no overflow
}

// Every SearchTest starts from block T with 32-byte records, an empty unique index 1 and an empty
// index 2 that allows duplicates.
class SearchTest : public EngineTest {
protected:
    // Index 1: unique, key length 10; index 2: duplicates, key length 10.
    void SetUp() override {
        EngineTest::SetUp();
        b_ = createAndOpen("T", 32, {{10, 0}, {10, 1}});
        ASSERT_NE(b_, nullptr);
    }
    void addKey(int k, std::int32_t r, const std::string& key) {
        // A failed insert is reported with the key and the error code. The ASSERT returns only
        // from this helper.
        AddKey(b_, k, r, key);
        ASSERT_TRUE(IsamSucceeded) << key << " " << IsamError;
    }
    // The whole index through ClearKey and NextKey.
    std::vector<Entry> walk(int k) { return WalkIndex(b_, k); }

    TIsamFileBlock* b_ = nullptr;
};

// On an empty index, each of the three lookups reports its own not-found error code.
TEST_F(SearchTest, AnEmptyIndexHasNothingToFind) {
    std::int32_t r = 0;
    std::string key = "A";
    SearchKey(b_, 1, r, key);
    EXPECT_EQ(IsamError, ErrSearchKeyNotFound);
    NextKey(b_, 1, r, key);
    EXPECT_EQ(IsamError, ErrNextKeyEnd);
    FindKey(b_, 1, r, "A");
    EXPECT_EQ(IsamError, ErrFindKeyNotFound);
}

TEST_F(SearchTest, NextKeyRunsFromTheSmallestAndStartsAgainAfterTheEnd) {
    // Each record number is the key's first character, e.g. "M" gives record 77, so r can be
    // checked against e[0].
    for (const char* k : {"M", "C", "X"}) addKey(1, k[0], k);
    ClearKey(b_, 1);
    std::int32_t r = 0;
    std::string key;
    const std::vector<std::string> expected = {"C", "M", "X"};
    for (const std::string& e : expected) {
        NextKey(b_, 1, r, key);
        EXPECT_EQ(key, e);
        EXPECT_EQ(r, e[0]);
    }
    NextKey(b_, 1, r, key);
    EXPECT_EQ(IsamError, ErrNextKeyEnd);
    EXPECT_EQ(key, "X");  // unchanged by the failure
    // After the end was reported, the next call starts again from the smallest key.
    NextKey(b_, 1, r, key);
    EXPECT_TRUE(IsamSucceeded);
    EXPECT_EQ(key, "C");
}

TEST_F(SearchTest, FindKeyWithDuplicatesGivesTheFirstRecordThenTheRest) {
    // "K" is added for record 7 before record 3, so the result of FindKey shows that duplicates
    // are ordered by record number, not by insertion.
    addKey(2, 7, "K");
    addKey(2, 3, "K");
    addKey(2, 5, "L");
    std::int32_t r = 0;
    FindKey(b_, 2, r, "K");
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    EXPECT_EQ(r, 3);
    std::string key = "K";
    NextKey(b_, 2, r, key);
    EXPECT_EQ(std::make_pair(key, r), std::make_pair(std::string("K"), 7));
    NextKey(b_, 2, r, key);
    EXPECT_EQ(std::make_pair(key, r), std::make_pair(std::string("L"), 5));
    // FindKey needs an exact match: "KA" is not found, although SearchKey would return "L".
    FindKey(b_, 2, r, "KA");
    EXPECT_EQ(IsamError, ErrFindKeyNotFound);
    FindKey(b_, 2, r, "M");
    EXPECT_EQ(IsamError, ErrFindKeyNotFound);  // past the last entry
}

TEST_F(SearchTest, SearchKeyFindsTheFirstEntryNotBelowTheKey) {
    for (const char* k : {"B", "D", "F"}) addKey(1, k[0], k);
    struct Case {
        const char* given;
        const char* found;  // nullptr: none
    };
    // "A" and "" give the smallest entry, "F" is found as itself, and "G" lies past the last
    // entry.
    const Case cases[] = {{"A", "B"}, {"B", "B"}, {"C", "D"}, {"F", "F"}, {"G", nullptr}, {"", "B"}};
    for (const Case& c : cases) {
        std::int32_t r = 0;
        std::string key = c.given;
        SearchKey(b_, 1, r, key);
        if (c.found == nullptr) {
            EXPECT_EQ(IsamError, ErrSearchKeyNotFound) << c.given;
        } else {
            EXPECT_TRUE(IsamSucceeded) << c.given;
            EXPECT_EQ(key, c.found) << c.given;
            EXPECT_EQ(r, c.found[0]) << c.given;
        }
    }
}

TEST_F(SearchTest, NextKeyFindsItsPlaceAgainAfterTheIndexChanged) {
    // Keys run K1000..K1299. Every second key is deleted right after NextKey returns it, yet all
    // 300 must still appear in order, and 150 must remain.
    for (int i = 0; i < 300; ++i) addKey(1, i + 1, "K" + std::to_string(1000 + i));
    // Walk and delete every entry received: each NextKey has to find its
    // place again from the key it returned last.
    ClearKey(b_, 1);
    std::int32_t r = 0;
    std::string key;
    int seen = 0;
    for (;;) {
        NextKey(b_, 1, r, key);
        if (!IsamSucceeded) break;
        EXPECT_EQ(key, "K" + std::to_string(1000 + seen));
        ++seen;
        if (seen % 2 == 0) {
            DeleteKey(b_, 1, r, key);
            ASSERT_TRUE(IsamSucceeded) << IsamError;
        }
    }
    EXPECT_EQ(seen, 300);
    EXPECT_EQ(walk(1).size(), 150u);
}

TEST_F(SearchTest, NextKeyWithoutResearchRefusesALostPosition) {
    addKey(1, 1, "A");
    addKey(1, 2, "B");
    // Without research, NextKey cannot find its place again once AddKey has changed the index. It
    // reports ErrNextKeyNoResearch instead of returning a key.
    b_->Keys[1].ResearchAllowed = false;
    std::int32_t r = 0;
    std::string key;
    ClearKey(b_, 1);
    NextKey(b_, 1, r, key);
    ASSERT_EQ(key, "A");
    AddKey(b_, 1, 3, "C");  // loses the position
    NextKey(b_, 1, r, key);
    EXPECT_EQ(IsamError, ErrNextKeyNoResearch);
}

TEST_F(SearchTest, KeysAreCutToThirtyBytes) {
    CloseFileBlock(b_);
    // Index 1 takes 30-byte keys and index 2 takes 20-byte keys. The 31-byte key is stored as its
    // first 30 bytes, while the 25-byte key is refused and nothing is added.
    b_ = createAndOpen("L", 32, {{30, 0}, {20, 0}});
    const std::string longKey(31, 'q');
    AddKey(b_, 1, 1, longKey);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    std::int32_t r = 0;
    FindKey(b_, 1, r, longKey.substr(0, 30));
    EXPECT_TRUE(IsamSucceeded);
    EXPECT_EQ(walk(1), (std::vector<Entry>{{longKey.substr(0, 30), 1}}));
    AddKey(b_, 2, 1, std::string(25, 'q'));
    EXPECT_EQ(IsamError, ErrKeyTooLong);
    EXPECT_TRUE(walk(2).empty());
}

class IndexHeaderTest : public EngineTest {};

TEST_F(IndexHeaderTest, PageSizeAndPageLengthAreCheckedAtOpen) {
    struct Case {
        const char* what;
        std::int32_t pageLen;
        std::uint16_t pageSize;
        std::int32_t error;  // 0: opens
    };
    // The page lengths follow 6 + pageSize × (keyLen + 9), e.g. 6 + 62 × (22 + 9) = 1928 and 6 +
    // 62 × 9 = 564 for key length 0. 1929 fits no key length.
    const Case cases[] = {
        {"key length 22", 1928, 62, 0},
        {"page size 0 reads as 62", 1928, 0, 0},
        {"length not a multiple", 1929, 62, ErrPageLenMismatch},
        {"key length 0", 564, 62, ErrKeyLenOutOfRange},
        {"key length 31", 62 * 31 + 564, 62, ErrKeyLenOutOfRange},
        {"page size above 62", 6 + 64 * 31, 64, ErrPageSizeTooLarge},
        {"odd page size", 6 + 61 * 31, 61, ErrPageSizeTooLarge},
    };
    CreateFileBlock(blockName(), 32, 1, {{22, 0}});
    ASSERT_TRUE(IsamSucceeded);
    const std::string sound = ReadWholeFile(indexFile());
    for (const Case& c : cases) {
        std::string index = sound;
        // Each case patches a copy of a freshly created index: the page length at byte 12 and the
        // page size at byte 26.
        PutI32At(index, 12, c.pageLen);
        PutU16At(index, 26, c.pageSize);
        WriteWholeFile(indexFile(), index);
        TIsamFileBlock* b = nullptr;
        OpenFileBlock(b, blockName());
        EXPECT_EQ(IsamError, c.error) << c.what;
        // A block is handed back only when the open succeeds. The key length read from the header
        // must be 22 in both cases that open, including the one with page size 0.
        EXPECT_EQ(b != nullptr, c.error == 0) << c.what;
        if (b != nullptr) {
            EXPECT_EQ(b->Keys[1].KeyLen, 22) << c.what;
            CloseFileBlock(b);
        }
    }
}

}  // namespace
