// The search aid of cached pages: a search through it ends exactly where the
// plain binary search of the page ends, for sorted pages, damaged (unsorted)
// pages, keys with NUL bytes and keys that end inside the packed bytes; and
// the aid follows every change of a page through the engine.
#include "recordstore/btsearch.h"
#include "recordstore/keyprefix.h"
#include "recordstore/pagecache.h"

#include "storetest.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <climits>

using namespace isam;
using namespace storetest;

namespace {

std::unique_ptr<PageBuffer> BufferWith(std::vector<std::pair<std::string, std::int32_t>> items, bool sort) {
    if (sort) {
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return Compare(KeyStr::From(a.first), KeyStr::From(b.first), a.second, b.second, true) < 0;
        });
    }
    auto buf = std::make_unique<PageBuffer>();
    buf->Page.ItemCount = static_cast<std::uint16_t>(items.size());
    buf->Page.LeftPage = 1000;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TIsamItem& item = buf->Page.Items[i + 1];
        item.Key = KeyStr::From(items[i].first);
        item.DataRef = items[i].second;
        item.PageRef = 2000 + static_cast<std::int32_t>(i);
    }
    return buf;
}

// Keys near every key of the page: itself, cut short, longer by a NUL, by a
// low and a high byte, with its last byte one up and one down; and keys
// outside the page's common front.
std::vector<std::string> ProbesFor(const TIsamPage& page) {
    std::vector<std::string> probes = {"", std::string(1, '\0'), "\xFF", "\x80", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"};
    for (int i = 1; i <= page.ItemCount; ++i) {
        const std::string k = page.Items[i].Key.str();
        probes.push_back(k);
        probes.push_back(k + std::string(1, '\0'));
        probes.push_back(k + "\x01");
        probes.push_back(k + "\x80");
        if (!k.empty()) {
            probes.push_back(k.substr(0, k.size() - 1));
            std::string up = k, down = k;
            up.back() = static_cast<char>(up.back() + 1);
            down.back() = static_cast<char>(down.back() - 1);
            probes.push_back(up);
            probes.push_back(down);
            probes.push_back(std::string(1, static_cast<char>(k[0] + 1)) + k.substr(1));
        }
    }
    return probes;
}

// The aid is used also where it would not pay (Useful false), so that every
// page tests the search through it.
void ExpectSameAsPlainSearch(PageBuffer& buf, const std::string& label) {
    BuildKeyPrefixes(buf.Page, buf.Prefixes);
    buf.Prefixes.Useful = true;
    for (bool dups : {false, true}) {
        for (const std::string& probe : ProbesFor(buf.Page)) {
            const KeyStr key = KeyStr::From(probe);
            for (std::int32_t ref : {0, 4, 5, 6, 1 << 30}) {
                const PageSearch plain = SearchPage(buf.Page, key, ref, dups);
                const PageSearch aided = SearchBuffer(buf, key, ref, dups);
                ASSERT_TRUE(buf.Prefixes.Valid) << label;
                ASSERT_EQ(aided.L, plain.L) << label << " probe " << probe << " ref " << ref << " dups " << dups;
                ASSERT_EQ(aided.R, plain.R) << label << " probe " << probe << " ref " << ref << " dups " << dups;
                ASSERT_EQ(aided.Found, plain.Found) << label << " probe " << probe << " ref " << ref;
                if (plain.Found) ASSERT_EQ(aided.M, plain.M) << label << " probe " << probe << " ref " << ref;
            }
        }
    }
}

TEST(KeyPrefixSearch, EndsWhereThePlainSearchEnds) {
    const std::string front(25, 'K');
    struct PageCase {
        const char* label;
        std::vector<std::pair<std::string, std::int32_t>> items;
        bool sort;
    };
    const PageCase cases[] = {
        {"short keys", {{"A", 1}, {"AB", 2}, {"B", 3}, {"Ba", 4}, {"b", 5}, {"\xC4", 6}, {"\x80", 7}}, true},
        {"NUL bytes and prefixes",
         {{"A", 1}, {std::string("A\0", 2), 2}, {std::string("A\0\0", 3), 3}, {std::string("A\0\x01", 3), 4},
          {"A\x01", 5}, {"AA", 6}, {std::string("\0", 1), 7}, {"", 8}},
         true},
        {"long keys sharing a front",
         {{front + "AAAA1", 1}, {front + "AAAA2", 2}, {front + "AAAB1", 3}, {front + "B", 4}, {front + "BAAAA", 5},
          {front + "\xE5\xE4\xF6", 6}, {front, 7}},
         true},
        {"keys ending inside and past the packed bytes",
         {{"ABCDEFGH", 1}, {"ABCDEFGHI", 2}, {"ABCDEFG", 3}, {"ABCDEFGHIJKLMNOP", 4}, {"ABCDEFGX", 5},
          {"ABCDEFGHIJKLMNOQ", 6}},
         true},
        {"equal keys of several records",
         {{"SAME", 5}, {"SAME", 3}, {"SAME", 9}, {"SAMF", 1}, {"SAM", 8}, {"SAME", 6}, {"SAME", 4}},
         true},
        {"a damaged page out of order",
         {{"M", 1}, {"B", 2}, {"Z", 3}, {"MA", 4}, {"A", 5}, {std::string("M\0", 2), 6}}, false},
        {"a damaged page whose keys share no front", {{"XYZ1", 1}, {"XYZ2", 2}, {"A", 3}, {"XYZ0", 4}}, false},
        {"one key", {{"ONLY", 7}}, true},
        {"no keys", {}, true},
    };
    for (const PageCase& c : cases) {
        auto buf = BufferWith(c.items, c.sort);
        ExpectSameAsPlainSearch(*buf, c.label);
    }
}

TEST(KeyPrefixSearch, RandomPagesOverAFewBytes) {
    // Few distinct bytes, NUL among them, and lengths around the packed
    // window, so that many probes fall on equal packed bytes.
    std::mt19937 rng(7);
    const char alphabet[] = {'\0', '\x01', 'a', 'b', '\x80'};
    for (int round = 0; round < 200; ++round) {
        std::vector<std::pair<std::string, std::int32_t>> items;
        const int count = 1 + static_cast<int>(rng() % MaxPageSize);
        const std::string front(rng() % 4, 'F');
        for (int i = 0; i < count; ++i) {
            std::string k = front;
            const int len = static_cast<int>(rng() % 12);
            for (int j = 0; j < len; ++j) k += alphabet[rng() % sizeof alphabet];
            items.push_back({k, static_cast<std::int32_t>(rng() % 8)});
        }
        auto buf = BufferWith(items, round % 10 != 0);  // every tenth page damaged
        ExpectSameAsPlainSearch(*buf, "round " + std::to_string(round));
    }
}

TEST(KeyPrefixSearch, TheAidIsMadeAtTheSecondSearchAndOnlyWhereItPays) {
    const std::string front(25, 'K');
    auto distinct = BufferWith({{"A1", 1}, {"B2", 2}, {"C3", 3}, {"D4", 4}}, true);
    // Two runs of keys alike up to past the packed bytes.
    auto alike = BufferWith({{"A" + front + "1", 1}, {"A" + front + "2", 2}, {"B" + front + "1", 3},
                             {"B" + front + "2", 4}},
                            true);
    for (PageBuffer* buf : {distinct.get(), alike.get()}) {
        SearchBuffer(*buf, KeyStr::From("B2"), 0, false);
        EXPECT_FALSE(buf->Prefixes.Valid);
        SearchBuffer(*buf, KeyStr::From("B2"), 0, false);
        EXPECT_TRUE(buf->Prefixes.Valid);
    }
    EXPECT_TRUE(distinct->Prefixes.Useful);
    EXPECT_FALSE(alike->Prefixes.Useful);
}

TEST(KeyPrefixSearch, TheAidHoldsThePageReferences) {
    auto buf = BufferWith({{"A", 11}, {"B", 12}, {"C", 13}}, true);
    BuildKeyPrefixes(buf->Page, buf->Prefixes);
    EXPECT_EQ(buf->Prefixes.CommonLen, 0);
    EXPECT_EQ(buf->Prefixes.ItemCount, 3);
    EXPECT_EQ(buf->Prefixes.LeftPage, buf->Page.LeftPage);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(buf->Prefixes.DataRefs[i], buf->Page.Items[i].DataRef);
        EXPECT_EQ(buf->Prefixes.PageRefs[i], buf->Page.Items[i].PageRef);
    }
}

// Lookups between insertions and deletions on small pages (splits,
// redistributions, merges, a new and a collapsed root): each lookup runs
// twice so that the pages it passes carry an aid, and every answer must
// follow the changes. With duplicates a key has up to three records, and the
// NextKey after a FindKey must go on from the entry FindKey found.
class KeyPrefixEngineTest : public EngineTest {};

TEST_F(KeyPrefixEngineTest, LookupsFollowEveryChangeOfTheTree) {
    for (bool dups : {false, true}) {
        const std::string base = dups ? "D" : "U";
        TIsamFileBlock* b = createAndOpen(base, 32, {{12, static_cast<std::uint8_t>(dups ? 1 : 0)}});
        ASSERT_NE(b, nullptr);
        CloseFileBlock(b);
        ShrinkPages(indexFile(base), 4);
        OpenFileBlock(b, blockName(base));
        ASSERT_TRUE(IsamSucceeded);

        std::mt19937 rng(dups ? 11 : 5);
        std::set<std::pair<std::string, std::int32_t>> live;  // in index order (the keys are ASCII)
        auto keyOf = [](int n) { return "K" + std::to_string(n * 7919 % 1000); };
        auto expectLookups = [&](const std::string& when) {
            for (int n = 0; n < 400; n += 3) {
                const std::string key = keyOf(n);
                const auto first = live.lower_bound({key, INT32_MIN});
                const bool there = first != live.end() && first->first == key;
                for (int twice = 0; twice < 2; ++twice) {
                    std::int32_t r = 0;
                    FindKey(b, 1, r, key);
                    ASSERT_EQ(IsamSucceeded, there) << when << " " << key;
                    if (!there) continue;
                    ASSERT_EQ(r, first->second) << when << " " << key;
                    std::string nextKey = key;
                    NextKey(b, 1, r, nextKey);
                    const auto next = std::next(first);
                    ASSERT_EQ(IsamSucceeded, next != live.end()) << when << " after " << key;
                    if (next != live.end()) {
                        ASSERT_EQ(nextKey, next->first) << when << " after " << key;
                        ASSERT_EQ(r, next->second) << when << " after " << key;
                    }
                }
            }
        };
        for (int step = 0; step < 800; ++step) {
            const int n = static_cast<int>(rng() % 400);
            const std::string key = keyOf(n);
            const std::int32_t r = dups ? 1 + static_cast<std::int32_t>(rng() % 3) * 1000 + n : n + 1;
            if (live.count({key, r}) == 0) {
                AddKey(b, 1, r, key);
                ASSERT_TRUE(IsamSucceeded) << key;
                live.insert({key, r});
            } else {
                DeleteKey(b, 1, r, key);
                ASSERT_TRUE(IsamSucceeded) << key;
                live.erase({key, r});
            }
            if (step % 5 == 0) expectLookups("step " + std::to_string(step));
        }
        CloseFileBlock(b);
        ASSERT_TRUE(IsamSucceeded);
        ExpectSoundStore(dataFile(base), indexFile(base));
    }
}

// With duplicates FindKey looks at the entry after where its search stopped;
// keys that differ only by NUL bytes at their end, or only past the packed
// bytes, must not be taken for the key looked up.
TEST_F(KeyPrefixEngineTest, FindKeyWithDuplicatesTellsAlikeKeysApart) {
    TIsamFileBlock* b = createAndOpen("N", 32, {{30, 1}});
    ASSERT_NE(b, nullptr);
    const std::string nul(1, '\0');
    const std::string longKey(24, 'L');
    const std::vector<std::pair<std::string, std::int32_t>> entries = {
        {"@", 1}, {"A" + nul, 7}, {"A" + nul + nul, 8}, {"A" + nul + nul, 3}, {"B", 9},
        {longKey + "1", 4}, {longKey + "3", 5}};
    for (const auto& [key, r] : entries) {
        AddKey(b, 1, r, key);
        ASSERT_TRUE(IsamSucceeded) << r;
    }
    struct Lookup {
        std::string key;
        std::int32_t ref;  // 0: not found
    };
    const Lookup lookups[] = {{"A", 0},          {"A" + nul, 7},      {"A" + nul + nul, 3}, {"A" + nul + nul + nul, 0},
                              {"B", 9},          {"B" + nul, 0},      {longKey + "1", 4},   {longKey + "2", 0},
                              {longKey + "3", 5}, {longKey, 0}};
    for (int round = 0; round < 3; ++round) {  // the later rounds go through the aid
        for (const Lookup& l : lookups) {
            std::int32_t r = 0;
            FindKey(b, 1, r, l.key);
            EXPECT_EQ(IsamSucceeded, l.ref != 0) << "round " << round << " key of length " << l.key.size();
            if (l.ref != 0) EXPECT_EQ(r, l.ref) << "round " << round;
        }
    }
    CloseFileBlock(b);
}

}  // namespace
