// Finding pages in the page cache: pages of several blocks and indexes with
// the same page numbers are told apart, a page is read from the file exactly
// when a least-recently-used pool of the same size would not hold it, and a
// forgotten page is read again.
#include "recordstore/pagecache.h"

#include "storetest.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <map>
#include <random>
#include <tuple>

using namespace isam;
using namespace storetest;

namespace {

constexpr int kRecordLen = 32;
constexpr int kKeysPerIndex = 600;  // about twenty pages per index

// A page of one index of one block.
using PageId = std::tuple<int, int, std::int32_t>;  // block number, index number, page number

// What a page held when it was first read: enough to tell pages apart.
struct PageSignature {
    int itemCount = 0;
    std::string firstKey;
    std::int32_t firstRef = 0;
    bool operator==(const PageSignature& o) const {
        return itemCount == o.itemCount && firstKey == o.firstKey && firstRef == o.firstRef;
    }
};

PageSignature SignatureOf(const PageBuffer& buf) {
    return {buf.Page.ItemCount, buf.Page.Items[1].Key.str(), buf.Page.Items[1].DataRef};
}

// The pool as a plain least-recently-used list of pages.
class LruModel {
public:
    explicit LruModel(std::size_t capacity) : capacity_(capacity) {}
    // True when the page must be read (it was not held).
    bool access(const PageId& id) {
        const auto it = std::find(order_.begin(), order_.end(), id);
        if (it != order_.end()) {
            order_.erase(it);
            order_.push_back(id);
            return false;
        }
        if (order_.size() == capacity_) order_.pop_front();
        order_.push_back(id);
        return true;
    }

private:
    std::size_t capacity_;
    std::list<PageId> order_;
};

class PageLookupTest : public EngineTest {
protected:
    // Two blocks with two indexes each; every index has its own keys, so the
    // same page number holds different entries in each.
    void build() {
        for (int blk = 0; blk < 2; ++blk) {
            TIsamFileBlock* b = createAndOpen(name(blk), kRecordLen, {{5, 0}, {8, 1}});
            ASSERT_NE(b, nullptr);
            for (int i = 0; i < kKeysPerIndex; ++i) {
                char key[16];
                std::snprintf(key, sizeof key, "%c%04d", 'A' + blk, i);
                AddKey(b, 1, i + 1, key);
                ASSERT_TRUE(IsamSucceeded) << IsamError;
                std::snprintf(key, sizeof key, "%c%c%06d", 'a' + blk, 'x', kKeysPerIndex - i);
                AddKey(b, 2, i + 1, key);
                ASSERT_TRUE(IsamSucceeded) << IsamError;
            }
            CloseFileBlock(b);
            ASSERT_TRUE(IsamSucceeded);
        }
    }

    void reopen(int buffers) {
        RestartEngine(buffers);
        for (int blk = 0; blk < 2; ++blk) {
            OpenFileBlock(blocks_[blk], blockName(name(blk)));
            ASSERT_TRUE(IsamSucceeded);
        }
    }

    std::vector<PageId> allPages() const {
        std::vector<PageId> pages;
        for (int blk = 0; blk < 2; ++blk) {
            for (int k = 1; k <= 2; ++k) {
                for (std::int32_t p = 1; p <= blocks_[blk]->Keys[k].SlotCount; ++p) pages.emplace_back(blk, k, p);
            }
        }
        return pages;
    }

    PageBuffer* get(const PageId& id) {
        ResetStatus();
        return GetPage(*blocks_[std::get<0>(id)], std::get<2>(id), std::get<1>(id));
    }

    static std::string name(int blk) { return blk == 0 ? "T" : "U"; }

    TIsamFileBlock* blocks_[2] = {nullptr, nullptr};
};

class PoolSizeTest : public PageLookupTest, public ::testing::WithParamInterface<int> {};

TEST_P(PoolSizeTest, APageIsReadExactlyWhenTheLeastRecentlyUsedPoolDoesNotHoldIt) {
    build();
    reopen(GetParam());
    const std::vector<PageId> pages = allPages();
    ASSERT_GT(pages.size(), 40u);

    FaultInjectingFileSystem counter;
    counter.setCountedKinds(FsRead);
    ScopedFileSystem installed(counter);
    LruModel model(static_cast<std::size_t>(GetParam()));
    std::map<PageId, PageSignature> seen;
    std::mt19937 random(7);
    // Mostly a small working set, now and then any page, so that hits and
    // misses both occur whatever the pool size.
    std::uniform_int_distribution<std::size_t> any(0, pages.size() - 1);
    std::uniform_int_distribution<std::size_t> hot(0, 11);
    for (int step = 0; step < 3000; ++step) {
        const PageId id = step % 3 == 0 ? pages[any(random)] : pages[hot(random) * 7 % pages.size()];
        const std::uint64_t readsBefore = counter.count();
        const bool mustRead = model.access(id);
        PageBuffer* buf = get(id);
        ASSERT_NE(buf, nullptr) << IsamError;
        EXPECT_EQ(buf->Owner, blocks_[std::get<0>(id)]);
        EXPECT_EQ(buf->KeyNr, std::get<1>(id));
        EXPECT_EQ(buf->PageNr, std::get<2>(id));
        ASSERT_EQ(counter.count() - readsBefore, mustRead ? 1u : 0u) << "step " << step;
        const auto [it, first] = seen.emplace(id, SignatureOf(*buf));
        if (!first) {
            ASSERT_EQ(SignatureOf(*buf), it->second) << "step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, PoolSizeTest, ::testing::Values(8, 13, 32, 512));

TEST_F(PageLookupTest, AForgottenIndexIsReadAgainAndTheOthersStayCached) {
    build();
    reopen(1024);  // every page fits
    const std::vector<PageId> pages = allPages();
    for (const PageId& id : pages) ASSERT_NE(get(id), nullptr);

    FaultInjectingFileSystem counter;
    counter.setCountedKinds(FsRead);
    ScopedFileSystem installed(counter);
    ForgetKey(*blocks_[1], 1);
    std::uint64_t expectedReads = 0;
    for (const PageId& id : pages) {
        ASSERT_NE(get(id), nullptr);
        if (std::get<0>(id) == 1 && std::get<1>(id) == 1) ++expectedReads;
    }
    EXPECT_GT(expectedReads, 0u);
    EXPECT_EQ(counter.count(), expectedReads);

    ForgetBlock(*blocks_[0]);
    for (const PageId& id : pages) ASSERT_NE(get(id), nullptr);
    EXPECT_EQ(counter.count(), expectedReads + std::count_if(pages.begin(), pages.end(), [](const PageId& id) {
                                   return std::get<0>(id) == 0;
                               }));
}

}  // namespace
