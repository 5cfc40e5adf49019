// The sorted build of Rebuild against the build by insertion (the one taken
// when the keys pass the sorted build's memory): the same records kept, the
// same duplicate report, the same entries in every walk and lookup, both
// trees sound - the sorted one with full pages. And a rebuild stopped at
// every file operation, by a crash of the program or a power loss, leaves
// the old block, the new one, or one marked in use that no open accepts
// until the rebuild is run again.
#include "recordstore/bulkbuild.h"
#include "recordstore/crashfs.h"
#include "reindex_support.h"

#include <random>

namespace {

using namespace reindextest;
using storetest::Entry;

// Keeps the sorted build's memory small for the lifetime of the guard.
class BulkBudget {
public:
    explicit BulkBudget(std::size_t bytes) { isam::LimitBulkBuildMemory(bytes); }
    ~BulkBudget() { isam::LimitBulkBuildMemory(0); }
    BulkBudget(const BulkBudget&) = delete;
    BulkBudget& operator=(const BulkBudget&) = delete;
};

// Records with names that repeat (index 1 allows duplicates) and codes of
// which some repeat (index 2 is unique); some names carry Windows-1252
// letters and share long fronts, so the order runs past the eighth byte.
std::vector<std::string> MakeRecords(int count, int distinctCodes, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) {
        std::string name;
        switch (random() % 4) {
            case 0: name = "\xC5sa " + std::to_string(random() % 300); break;
            case 1: name = "Namn med l\xE5ng b\xF6rjan " + std::to_string(random() % 50); break;
            case 2: name = "n" + std::to_string(random() % 2000); break;
            default: name = std::string(1 + random() % 3, static_cast<char>('A' + random() % 3)); break;
        }
        const std::string code = "c" + std::to_string(random() % static_cast<unsigned>(distinctCodes));
        records.push_back(Rec(name, code, std::to_string(i)));
    }
    return records;
}

// What a rebuild leaves that a caller can see.
struct Outcome {
    std::vector<std::string> live;
    std::string report;
    std::vector<Entry> byName;
    std::vector<Entry> byCode;
    std::vector<std::int32_t> foundByCode;  // FindKey of every code of the records
    std::int32_t pagesByName = 0;
};

class SortedRebuildTest : public ReindexTest {
protected:
    Outcome RebuildAndLook(bool deleteDuplicates, const std::vector<std::string>& codes) {
        isam::Rebuild(blockName(), 2, kNameAndUniqueCode, NameCodeKey, deleteDuplicates);
        EXPECT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        storetest::ExpectSoundStore(dataFile(), indexFile());
        const isam::CheckReport check = isam::CheckFileBlock(blockName());
        for (const isam::CheckFinding& f : check.findings) {
            // Kept duplicates of the unique index stay without an entry there;
            // the duplicate report names them.
            if (!deleteDuplicates && f.kind == isam::CheckKind::RecordWithoutEntry) continue;
            ADD_FAILURE() << isam::CheckKindName(f.kind) << ": " << f.what;
        }
        Outcome o;
        o.live = DataFileView(dataFile()).live();
        o.report = storetest::FileThere(reportFile()) ? storetest::ReadWholeFile(reportFile()) : "";
        o.byName = Walk(1);
        o.byCode = Walk(2);
        o.pagesByName = storetest::StoreView(dataFile(), indexFile()).checkIndex(1).slotCount;
        isam::TIsamFileBlock* b = nullptr;
        isam::OpenFileBlock(b, blockName());
        EXPECT_TRUE(isam::IsamSucceeded);
        for (const std::string& code : codes) {
            std::int32_t r = 0;
            isam::FindKey(b, 2, r, code);
            o.foundByCode.push_back(isam::IsamSucceeded ? r : -isam::IsamError);
        }
        isam::CloseFileBlock(b);
        return o;
    }
};

struct SizeCase {
    int records;
    int distinctCodes;
    bool deleteDuplicates;
};

// Sizes at the edges of the page layout: one page; two leaves of 31; a last
// leaf that shares the items of the one before; two and three levels, with
// a level above the leaves whose last page would be empty.
const SizeCase kSizes[] = {
    {0, 1, true},          {1, 1, true},          {62, 100000, true},  {63, 100000, true},
    {93, 100000, true},    {94, 100000, false},   {125, 100000, true}, {126, 100000, true},
    {700, 500, true},      {4000, 100000, true},  {4100, 3000, false},
};

TEST_F(SortedRebuildTest, GivesWhatTheBuildByInsertionGivesWithFullerPages) {
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE("records " + std::to_string(c.records));
        const std::vector<std::string> records = MakeRecords(c.records, c.distinctCodes, 77u + c.records);
        std::vector<std::int32_t> deleted;
        if (c.records > 200) {
            for (std::int32_t r = 5; r <= c.records; r += 11) deleted.push_back(r);
        }
        MakeBlock(records, deleted, kNameAndUniqueCode);
        const std::string data = storetest::ReadWholeFile(dataFile());
        std::vector<std::string> codes;
        for (const std::string& rec : records) codes.push_back(Field(rec.data(), kCodeAt, kCodeLen));

        const Outcome sorted = RebuildAndLook(c.deleteDuplicates, codes);
        storetest::WriteWholeFile(dataFile(), data);
        Outcome inserted;
        {
            BulkBudget none(1);  // every key added one at a time
            inserted = RebuildAndLook(c.deleteDuplicates, codes);
        }
        storetest::WriteWholeFile(dataFile(), data);
        Outcome switched;
        {
            BulkBudget some(16 << 10);  // sorted for the first few hundred keys, then by insertion
            switched = RebuildAndLook(c.deleteDuplicates, codes);
        }
        for (const Outcome* o : {&inserted, &switched}) {
            EXPECT_EQ(sorted.live, o->live);
            EXPECT_EQ(sorted.report, o->report);
            EXPECT_EQ(sorted.byName, o->byName);
            EXPECT_EQ(sorted.byCode, o->byCode);
            EXPECT_EQ(sorted.foundByCode, o->foundByCode);
        }
        // Full leaves: one page per 63 entries, and the few above them
        // (pages freed by the deletion of duplicates stay counted).
        const auto leaves = static_cast<std::int32_t>(records.size() - deleted.size() + 63) / 63;
        EXPECT_LE(sorted.pagesByName, leaves + (leaves + 30) / 31);
        EXPECT_LE(sorted.pagesByName, inserted.pagesByName);
    }
}

// The sorted tree takes insertions and deletions by the ordinary rules: its
// full leaves split and pass items on, and leaves of 31 items merge.
TEST_F(SortedRebuildTest, TreeTakesInsertionsAndDeletions) {
    const std::vector<std::string> records = MakeRecords(3000, 100000, 5u);
    MakeBlock(records, {}, kNameAndUniqueCode);
    isam::Rebuild(blockName(), 2, kNameAndUniqueCode, NameCodeKey, true);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    std::vector<Entry> model = Walk(1);

    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, blockName());
    ASSERT_TRUE(isam::IsamSucceeded);
    std::mt19937 random(9);
    for (int i = 0; i < 400; ++i) {
        const Entry added{"n" + std::to_string(random() % 2000), 100000 + i};
        isam::AddKey(b, 1, added.ref, added.key);
        ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        model.push_back(added);
        const std::size_t gone = random() % model.size();
        isam::DeleteKey(b, 1, model[gone].ref, model[gone].key);
        ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(gone));
    }
    for (int i = 0; i < 2000; ++i) {  // shrink the tree: leaves underflow and merge
        const std::size_t gone = random() % model.size();
        isam::DeleteKey(b, 1, model[gone].ref, model[gone].key);
        ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(gone));
    }
    isam::CloseFileBlock(b);
    std::sort(model.begin(), model.end(), [](const Entry& x, const Entry& y) {
        return x.key != y.key ? storetest::KeyLess(x.key, y.key) : x.ref < y.ref;
    });
    EXPECT_EQ(Walk(1), model);
    storetest::ExpectSoundStore(dataFile(), indexFile());
}

// --- Stopped at every file operation -----------------------------------------

struct StopCase {
    const char* name;
    bool powerLoss;  // else the program stops and what it wrote stays
};

class SortedRebuildStops : public ReindexTest, public testing::WithParamInterface<StopCase> {
protected:
    void Restore(const std::string& data, const std::string& index) {
        storetest::WriteWholeFile(dataFile(), data);
        storetest::WriteWholeFile(indexFile(), index);
        std::remove(reportFile().c_str());
        std::remove(journalFile().c_str());
    }

    // Index k in key order as (key, the record's tag).
    std::vector<std::pair<std::string, std::string>> TagWalk(int k) {
        const DataFileView data(dataFile());
        std::vector<std::pair<std::string, std::string>> out;
        for (const Entry& e : Walk(k)) out.emplace_back(e.key, Field(data.slot(e.ref).data(), kTagAt, kTagLen));
        return out;
    }
};

TEST_P(SortedRebuildStops, LeaveTheOldBlockTheNewOneOrOneMarkedForRebuild) {
    // Pages of the second index in rows the first one made, and codes that
    // repeat, so that the rebuild deletes records.
    MakeBlock(MakeRecords(200, 190, 3u), {4, 9, 150}, kNameAndUniqueCode);
    const std::vector<Entry> oldName = Walk(1);
    const std::vector<Entry> oldCode = Walk(2);
    const std::string oldData = storetest::ReadWholeFile(dataFile());
    const std::string oldIndex = storetest::ReadWholeFile(indexFile());
    isam::Rebuild(blockName(), 2, kNameAndUniqueCode, NameCodeKey, true);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    const std::vector<Entry> newName = Walk(1);
    const std::vector<Entry> newCode = Walk(2);
    const std::vector<std::string> newLive = DataFileView(dataFile()).live();
    const std::vector<std::pair<std::string, std::string>> newNameTags = TagWalk(1);
    const std::vector<std::pair<std::string, std::string>> newCodeTags = TagWalk(2);
    ASSERT_NE(newName, oldName);

    int sawOld = 0;
    int sawNew = 0;
    int sawMarked = 0;
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE("stop at operation " + std::to_string(n));
        Restore(oldData, oldIndex);
        isam::CrashingFileSystem power(fastFs_, 0, isam::CrashingFileSystem::Stop::PowerLoss);
        isam::FaultInjectingFileSystem frozen(power);
        frozen.setCountedKinds(isam::FsChanging);
        frozen.freezeAt(n);  // from operation n on nothing reaches the files: the stop
        {
            isam::ScopedFileSystem guard(frozen);
            isam::Rebuild(blockName(), 2, kNameAndUniqueCode, NameCodeKey, true);
        }
        if (GetParam().powerLoss) power.loseUnflushedChanges(false);

        bool untouched = false;  // the hand-made block as it was before the rebuild
        if (DataFileView(dataFile()).inUse() == 0) {
            const std::vector<Entry> byName = Walk(1);
            const std::vector<Entry> byCode = Walk(2);
            const bool isOld = byName == oldName && byCode == oldCode;
            const bool isNew = byName == newName && byCode == newCode && DataFileView(dataFile()).live() == newLive;
            EXPECT_TRUE(isOld || isNew);
            (isOld ? sawOld : sawNew) += 1;
            untouched = isOld;
        } else {
            // Never opened with part of an index. Opening a base runs the
            // restructure again, which also drops a slot whose deletion the
            // stop cut off between its link and the data header; records
            // are then numbered anew, so they are compared by their tags.
            isam::TIsamFileBlock* b = nullptr;
            isam::OpenFileBlock(b, blockName());
            EXPECT_FALSE(isam::IsamSucceeded);
            EXPECT_EQ(isam::IsamError, isam::ErrCannotOpenIndex);
            if (b != nullptr) isam::CloseFileBlock(b);
            isam::Restructure(blockName(), kRecLen, 2, kNameAndUniqueCode, kRecLen, NameCodeKey, KeepLive);
            ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
            EXPECT_EQ(TagWalk(1), newNameTags);
            EXPECT_EQ(TagWalk(2), newCodeTags);
            EXPECT_EQ(DataFileView(dataFile()).live(), newLive);
            ++sawMarked;
        }
        if (!untouched) {
            const isam::CheckReport check = isam::CheckFileBlock(blockName());
            for (const isam::CheckFinding& f : check.findings)
                ADD_FAILURE() << isam::CheckKindName(f.kind) << ": " << f.what;
        }
        if (!frozen.faultHappened()) break;
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    EXPECT_GT(sawMarked, 10);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SortedRebuildStops,
                         testing::Values(StopCase{"ProgramStops", false}, StopCase{"PowerLoss", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
