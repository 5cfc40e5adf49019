// Randomized runs of thousands of mixed record and key operations against a
// model kept in standard containers, with fixed seeds. After each batch the
// whole key walk (ClearKey + NextKey) must equal the model, and the files
// read on their own must hold balanced, ordered trees and sound free chains.
#include "recordstore/btbase.h"
#include "recordstore/engine.h"

#include "storetest.h"

#include <map>
#include <random>
#include <set>

using namespace isam;
using namespace storetest;

namespace {

// Record length of the store; every record written and every buffer read back with GetRec has this
// many bytes.
constexpr int kLen = 40;
constexpr int kUnique = 1;  // unique index, key length 6
constexpr int kDups = 2;    // index with duplicates, key length 3

// One run of the suite. saveMode goes to OpenMode and decides whether the journal is checked or
// the files are reopened before they are read; buffers goes to RestartEngine; a pageSize other
// than 62 shrinks the index pages after creation; seed and operations fix the random sequence and
// its length.
struct Config {
    const char* name;
    bool saveMode;
    int buffers;
    int pageSize;
    unsigned seed;
    int operations;
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const Config& c, std::ostream* os) { *os << c.name; }

// Model keys sort with KeyLess, so iterating the model gives the order the index walk is compared
// against.
struct ByKeyOrder {
    bool operator()(const std::string& a, const std::string& b) const { return KeyLess(a, b); }
};
// Equal keys sort by record number, the order in which the duplicates of one key are expected back
// from NextKey.
struct ByKeyThenRef {
    bool operator()(const Entry& a, const Entry& b) const {
        if (a.key != b.key) return KeyLess(a.key, b.key);
        return a.ref < b.ref;
    }
};

// The expected contents: the unique index, the index with duplicates as (key, record) entries, and
// each live record with its data and the keys it holds.
struct Model {
    std::map<std::string, std::int32_t, ByKeyOrder> unique;  // key -> record
    std::set<Entry, ByKeyThenRef> dups;
    struct Rec {
        std::string data;
        // Stays empty when the drawn unique key was already taken, so deleteRecord removes no
        // unique entry for that record.
        std::string uniqueKey;  // empty: none
        std::string dupKey;
    };
    std::map<std::int32_t, Rec> records;
};

class ModelTest : public EngineTest, public ::testing::WithParamInterface<Config> {
protected:
    // The engine is restarted with the run's buffer count before the file block is created, so the
    // creation already uses those buffers.
    void SetUp() override {
        EngineTest::SetUp();
        const Config& c = GetParam();
        RestartEngine(c.buffers);
        CreateFileBlock(blockName(), kLen, 2, {{6, 0}, {3, 1}});
        ASSERT_TRUE(IsamSucceeded);
        if (c.pageSize != 62) ShrinkPages(indexFile(), c.pageSize);
        open();
        rng_.seed(c.seed);
        // Keys drawn from a fixed pool, so that they repeat; characters whose
        // code points order them differently from their bytes included.
        const std::string alphabet = std::string("AZaz09") + "\x80\x9A\xC4\xE5\xFF\x8F";
        std::set<std::string> pool;
        while (pool.size() < 1200) {
            std::string k;
            const int len = 1 + static_cast<int>(rng_() % 6);
            for (int i = 0; i < len; ++i) k += alphabet[rng_() % alphabet.size()];
            pool.insert(k);
        }
        // A set gives 1200 distinct keys of 1 to 6 bytes, so each fits the unique index and a
        // repeated draw means a repeated key.
        uniquePool_.assign(pool.begin(), pool.end());
        // One alphabet character and a number 0..16 give 40 distinct keys of at most 3 bytes; for
        // example i = 13 gives alphabet[1] followed by "13".
        for (int i = 0; i < 40; ++i) dupPool_.push_back(std::string(1, alphabet[i % alphabet.size()]) + std::to_string(i % 17));
    }

    void open() {
        OpenFileBlockMode(b_, blockName(), OpenMode{GetParam().saveMode, false});
        ASSERT_TRUE(IsamSucceeded) << IsamError;
    }
    void reopen() {
        CloseFileBlock(b_);
        ASSERT_TRUE(IsamSucceeded) << IsamError;
        open();
    }

    const std::string& pick(const std::vector<std::string>& pool) { return pool[rng_() % pool.size()]; }
    // Picks a live record uniformly; the modulo needs a non-empty model, which both callers check
    // first.
    std::int32_t anyLiveRecord() {
        auto it = model_.records.begin();
        std::advance(it, static_cast<long>(rng_() % model_.records.size()));
        return it->first;
    }

    void addRecord();
    void deleteRecord();
    void rewriteRecord();
    void refusedUpdates();
    void lookups();
    void checkAgainstModel();

    std::vector<Entry> walk(int k) { return WalkIndex(b_, k); }

    TIsamFileBlock* b_ = nullptr;
    std::mt19937 rng_;
    std::vector<std::string> uniquePool_;
    std::vector<std::string> dupPool_;
    Model model_;
    int counter_ = 0;
};

// The record number comes from AddRec and must be new. A unique key already in the model must be
// refused; the key with duplicates is always accepted, because its record number is new.
void ModelTest::addRecord() {
    Model::Rec rec;
    rec.data = Record(kLen, "rec" + std::to_string(++counter_));
    std::int32_t r = 0;
    AddRec(b_, r, rec.data.data());
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    ASSERT_EQ(model_.records.count(r), 0u) << "record " << r << " handed out twice";
    const std::string& u = pick(uniquePool_);
    AddKey(b_, kUnique, r, u);
    if (model_.unique.count(u) != 0) {
        ASSERT_EQ(IsamError, ErrAddKeyExists) << u;
    } else {
        ASSERT_TRUE(IsamSucceeded) << IsamError;
        model_.unique[u] = r;
        rec.uniqueKey = u;
    }
    rec.dupKey = pick(dupPool_);
    AddKey(b_, kDups, r, rec.dupKey);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    model_.dups.insert({rec.dupKey, r});
    model_.records[r] = rec;
}

// Both key entries are removed before the record itself, and the model follows each step only
// after it succeeded.
void ModelTest::deleteRecord() {
    if (model_.records.empty()) return;
    const std::int32_t r = anyLiveRecord();
    const Model::Rec rec = model_.records[r];
    if (!rec.uniqueKey.empty()) {
        DeleteKey(b_, kUnique, r, rec.uniqueKey);
        ASSERT_TRUE(IsamSucceeded) << IsamError;
        model_.unique.erase(rec.uniqueKey);
    }
    DeleteKey(b_, kDups, r, rec.dupKey);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    model_.dups.erase({rec.dupKey, r});
    DeleteRec(b_, r);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    model_.records.erase(r);
}

// PutRec keeps the record number and the unique key; the key with duplicates is moved by deleting
// then adding, which also works when the new key equals the old one.
void ModelTest::rewriteRecord() {
    if (model_.records.empty()) return;
    const std::int32_t r = anyLiveRecord();
    Model::Rec& rec = model_.records[r];
    rec.data = Record(kLen, "new" + std::to_string(++counter_));
    PutRec(b_, r, rec.data.data());
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    // Changing a key: delete the old entry, add the new one.
    const std::string newDup = pick(dupPool_);
    DeleteKey(b_, kDups, r, rec.dupKey);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    model_.dups.erase({rec.dupKey, r});
    AddKey(b_, kDups, r, newDup);
    ASSERT_TRUE(IsamSucceeded) << IsamError;
    model_.dups.insert({newDup, r});
    rec.dupKey = newDup;
}

// Operations that must fail and leave the store unchanged: deleting an absent unique key, adding a
// present unique key for another record, and re-adding an existing (key, record) entry with
// duplicates. None of them touches the model.
void ModelTest::refusedUpdates() {
    const std::string& u = pick(uniquePool_);
    if (model_.unique.count(u) == 0) {
        DeleteKey(b_, kUnique, 1, u);
        ASSERT_EQ(IsamError, ErrDeleteKeyNotFound) << u;
    } else {
        AddKey(b_, kUnique, model_.unique[u] + 1, u);
        ASSERT_EQ(IsamError, ErrAddKeyExists) << u;
    }
    if (!model_.dups.empty()) {
        const Entry e = *model_.dups.begin();
        AddKey(b_, kDups, e.ref, e.key);
        ASSERT_EQ(IsamError, ErrAddKeyExists);
        DeleteKey(b_, kDups, e.ref + 100000, e.key);
        ASSERT_EQ(IsamError, ErrDeleteKeyNotFound);
    }
}

// FindKey needs an exact key; SearchKey hands back in key and r the first entry whose key is not
// less than u, or fails when u lies past the last key.
void ModelTest::lookups() {
    const std::string& u = pick(uniquePool_);
    std::int32_t r = 0;
    FindKey(b_, kUnique, r, u);
    const auto found = model_.unique.find(u);
    if (found == model_.unique.end()) {
        EXPECT_EQ(IsamError, ErrFindKeyNotFound) << u;
    } else {
        EXPECT_TRUE(IsamSucceeded) << u;
        EXPECT_EQ(r, found->second) << u;
    }
    std::string key = u;
    SearchKey(b_, kUnique, r, key);
    const auto lower = model_.unique.lower_bound(u);
    if (lower == model_.unique.end()) {
        EXPECT_EQ(IsamError, ErrSearchKeyNotFound) << u;
    } else {
        EXPECT_EQ(std::make_pair(key, r), std::make_pair(lower->first, lower->second)) << u;
    }
    const std::string& d = pick(dupPool_);
    FindKey(b_, kDups, r, d);
    // Record number 0 sorts before any positive one, so this finds the first entry of d, if d is
    // present.
    const auto first = model_.dups.lower_bound({d, 0});
    if (first == model_.dups.end() || first->key != d) {
        EXPECT_EQ(IsamError, ErrFindKeyNotFound) << d;
    } else {
        EXPECT_EQ(r, first->ref) << d;
        // The duplicates follow in record order.
        std::string next = d;
        for (auto it = std::next(first); it != model_.dups.end() && it->key == d; ++it) {
            NextKey(b_, kDups, r, next);
            EXPECT_EQ(std::make_pair(next, r), std::make_pair(it->key, it->ref));
        }
    }
}

// Compares both full index walks, the count of used records and every record's data with the
// model, then checks the files as read on their own.
void ModelTest::checkAgainstModel() {
    std::vector<Entry> unique;
    for (const auto& [k, r] : model_.unique) unique.push_back({k, r});
    EXPECT_EQ(walk(kUnique), unique);
    EXPECT_EQ(walk(kDups), std::vector<Entry>(model_.dups.begin(), model_.dups.end()));
    EXPECT_EQ(UsedRecs(b_), static_cast<std::int32_t>(model_.records.size()));
    for (const auto& [r, rec] : model_.records) {
        std::string data(kLen, '\0');
        GetRec(b_, r, data.data());
        ASSERT_EQ(data, rec.data) << r;
    }
    if (!GetParam().saveMode) reopen();  // without journal the files are whole only after a close
    ExpectSoundStore(dataFile(), indexFile());
    if (GetParam().saveMode) {
        EXPECT_EQ(FileSizeOf(journalFile()), 1);
    }
}

TEST_P(ModelTest, MixedOperationsMatchTheModel) {
    const Config& c = GetParam();
    constexpr int kBatch = 250;
    for (int i = 1; i <= c.operations; ++i) {
        const unsigned roll = rng_() % 100;
        // Grow in the first half, shrink towards the end.
        const unsigned addShare = i < c.operations / 2 ? 50 : 25;
        if (roll < addShare) {
            addRecord();
        } else if (roll < 60) {
            deleteRecord();
        } else if (roll < 70) {
            rewriteRecord();
        } else if (roll < 80) {
            refusedUpdates();
        } else {
            lookups();
        }
        // A failed assertion inside a helper ends only that helper, so the run stops here instead
        // of going on against a model that no longer matches.
        if (HasFatalFailure() || HasFailure()) return;
        if (i % kBatch == 0) {
            checkAgainstModel();
            if (HasFailure()) return;
        }
    }
    // Empty everything: every page goes back to the free chains.
    while (!model_.records.empty()) {
        deleteRecord();
        if (HasFatalFailure()) return;
    }
    checkAgainstModel();
    const StoreView v(dataFile(), indexFile());
    EXPECT_EQ(v.checkIndex(kUnique).root, 0);
    EXPECT_EQ(v.checkIndex(kDups).root, 0);
    EXPECT_EQ(v.freeCount(), v.slotCount());
}

// Four runs: with and without journal, many and few buffers, full and shrunken pages; each run's
// name comes from its Config.
INSTANTIATE_TEST_SUITE_P(
    Runs, ModelTest,
    ::testing::Values(Config{"Journal200Buffers", true, 200, 62, 11u, 4000},
                      Config{"Journal8BuffersSmallPages", true, 8, 6, 23u, 3000},
                      Config{"NoJournal8Buffers", false, 8, 62, 37u, 3000},
                      Config{"NoJournalSmallPages", false, 200, 4, 41u, 3000}),
    [](const ::testing::TestParamInfo<Config>& info) { return std::string(info.param.name); });

}  // namespace
