// The integrity checker against one kind of damage at a time: each case
// starts from a sound block written by the test-side writer, damages it, and
// expects exactly the kinds of finding that damage must produce — no fewer
// (the damage is seen) and no more (no noise from consequences).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "recordstore/checker.h"
#include "recordstore/checker_blockwriter.h"
#include "recordstore/checker_models.h"

namespace {

using namespace checkertest;
namespace fs = std::filesystem;

// Each case begins from start(), then damageModel changes the description before it is written and
// damageFiles changes the written files; either may be null. expected holds kind names and is
// compared as an exact set.
struct DamageCase {
    const char* name;
    std::function<void(BlockModel&)> damageModel;       // applied before writing
    std::function<void(const fs::path&)> damageFiles;   // applied to the written files (base path)
    std::set<std::string> expected;                     // kind names
    std::function<BlockModel()> start = SoundBlock;
};

// Lets gtest print a failing parameter as its case name.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Index 0 holds unique keys and index 1 duplicates; .at throws for a page absent from the model
// instead of adding an empty one.
PageSpec& AccountPage(BlockModel& m, std::int32_t page) { return m.indexes[0].pages.at(page); }
PageSpec& GroupPage(BlockModel& m, std::int32_t page) { return m.indexes[1].pages.at(page); }

// Append lengthens a file, CutTo truncates it, and ZeroFill keeps its size but clears every byte.
void Append(const fs::path& file, const std::string& bytes) { WriteBytes(file, ReadBytes(file) + bytes); }
void CutTo(const fs::path& file, std::uintmax_t size) { fs::resize_file(file, size); }
void ZeroFill(const fs::path& file) { WriteBytes(file, std::string(fs::file_size(file), '\0')); }
fs::path With(const fs::path& base, const char* ext) { return base.string() + ext; }

// A chain of pages with one item each, `levels` deep: a balanced binary tree.
Shape Binary(int levels) {
    // levels deep, with 2^levels - 1 pages; Binary(9) is nine levels and 511 entries. With one
    // item per page every non-root page is underfilled, which is why both deep cases expect
    // page-underfilled.
    if (levels == 1) return Leaf(1);
    return Inner({Binary(levels - 1), Binary(levels - 1)});
}

// A null step is skipped, and start defaults to SoundBlock. Causes that follow from the damage are
// listed too, so a case may name several kinds. The stored page length 564 is 6 + 62 * (0 + 9),
// the layout of key length 0. Cutting the index file to five sixths drops the last of its six
// rows.
const DamageCase kCases[] = {
    // Data file header and size.
    {"DataFileLongerThanItsSlots", nullptr, [](const fs::path& b) { Append(With(b, ".DAT"), "xyz"); }, {"data-size"}},
    {"DataFileMissingItsLastSlot", nullptr,
     [](const fs::path& b) { CutTo(With(b, ".DAT"), kSoundSlots * 40); },
     {"data-size", "entry-target"}},  // record 120 is live and indexed
    {"DataFileShorterThanHeader", nullptr, [](const fs::path& b) { CutTo(With(b, ".DAT"), 10); }, {"unreadable"}},
    {"DataFileZeroFilled", nullptr, [](const fs::path& b) { ZeroFill(With(b, ".DAT")); }, {"data-header"}},
    {"DataFileMissing", nullptr, [](const fs::path& b) { fs::remove(With(b, ".DAT")); }, {"missing-file"}},
    {"MarkedInUse", [](BlockModel& m) { m.data.inUse = 1; }, nullptr, {"data-in-use"}},
    {"RecordLengthBelowMinimum", [](BlockModel& m) { m.data.storedSlotLen = 20; }, nullptr, {"data-header"}},
    {"MoreThanHundredIndexes", [](BlockModel& m) { m.data.keyCount = 101; }, nullptr, {"data-header"}},

    // Data free chain.
    {"FreeChainRunsInACircle", [](BlockModel& m) { m.data.firstWords[5] = 60; }, nullptr, {"free-chain-cycle"}},
    {"FreeLinkBeyondSlotCount", [](BlockModel& m) { m.data.firstWords[17] = 999; }, nullptr, {"free-chain-link"}},
    {"FreeLinkZero", [](BlockModel& m) { m.data.firstWords[17] = 0; }, nullptr, {"free-chain-link"}},
    {"FreeHeadZero", [](BlockModel& m) { m.data.freeHead = 0; }, nullptr, {"free-chain-link"}},
    {"FreeCountTooHigh", [](BlockModel& m) { m.data.freeCount = 4; }, nullptr, {"free-chain-count"}},
    {"FreeSlotDroppedFromChain",
     [](BlockModel& m) {  // 60 -> 5: slot 17 stays free-looking but is off the chain
         // With the free count lowered to match the shortened chain, the chain itself stays
         // consistent and only the orphaned slot is reported.
         m.data.firstWords[60] = 5;
         m.data.freeCount = 2;
     },
     nullptr, {"dead-record"}},
    {"IndexedRecordNotLive", [](BlockModel& m) { m.data.firstWords[30] = 7; }, nullptr,
     {"dead-record", "entry-target"}},

    // Entries.
    {"EntryPointsToFreeRecord", [](BlockModel& m) { AccountPage(m, kFirstLeaf).items[0].dataRef = 17; }, nullptr,
     {"entry-target", "record-without-entry"}},
    {"EntryPointsBeyondSlotCount", [](BlockModel& m) { AccountPage(m, kLastLeaf).items[3].dataRef = 500; }, nullptr,
     {"entry-target", "record-without-entry"}},
    {"EntryCountTooHigh", [](BlockModel& m) { m.indexes[0].entryCount += 1; }, nullptr, {"entry-count"}},
    {"EntryCountTooLowInDuplicates", [](BlockModel& m) { m.indexes[1].entryCount -= 1; }, nullptr, {"entry-count"}},
    {"KeyLongerThanKeyLength", [](BlockModel& m) { AccountPage(m, kFirstLeaf).items[5].storedKeyLen = 11; }, nullptr,
     {"key-length"}},

    // Key order.
    {"LeafKeysSwapped",
     [](BlockModel& m) {
         // Neighbours in one leaf are swapped, so only the order inside that page breaks.
         auto& items = AccountPage(m, kFirstLeaf).items;
         std::swap(items[3].key, items[4].key);
     },
     nullptr, {"key-order"}},
    {"SeparatorBelowItsLeftSubtree", [](BlockModel& m) { AccountPage(m, kRootPage).items[0].key = "A"; }, nullptr,
     {"key-order"}},
    {"RepeatedKeyInUniqueIndex",
     [](BlockModel& m) {
         // In a unique index a key equal to its predecessor is an order fault, not a duplicate.
         auto& items = AccountPage(m, kMiddleLeaf).items;
         items[4].key = items[3].key;
     },
     nullptr, {"key-order"}},
    {"RepeatedEntryInDuplicatesIndex",
     [](BlockModel& m) {
         // Copying the whole item repeats key and record: the overwritten record loses its entry
         // and the copied one has two, hence three kinds.
         auto& items = GroupPage(m, kFirstLeaf).items;
         items[4] = items[3];
     },
     nullptr, {"key-order", "record-entries", "record-without-entry"}},
    {"DuplicatesOutOfRecordOrder",
     [](BlockModel& m) {  // same key, record numbers descending
         // Only the record numbers move, so the set of entries and records stays whole and just
         // the order within the equal key breaks.
         auto& items = GroupPage(m, kFirstLeaf).items;
         std::swap(items[1].dataRef, items[2].dataRef);
     },
     nullptr, {"key-order"}},

    // Tree shape and page fill.
    {"NonRootPageWithThirtyItems", nullptr, nullptr, {"page-underfilled"},
     [] { return TreeBlock(Inner({Leaf(30), Leaf(40)})); }},
    {"EmptyRootPage",
     [](BlockModel& m) {
         // A root leaf with no items; the entry count is set to 0 so that no entry-count finding
         // arises, while the five live records keep no entry.
         m.indexes[0].pages[1].items.clear();
         m.indexes[0].entryCount = 0;
     },
     nullptr, {"page-underfilled", "record-without-entry"}, [] { return TreeBlock(Leaf(5)); }},
    {"PageClaimsSixtyThreeItems", [](BlockModel& m) { AccountPage(m, kMiddleLeaf).storedItemCount = 63; }, nullptr,
     {"page-overfull"}},
    {"RootClaimsSixtyThreeItems", [](BlockModel& m) { AccountPage(m, kRootPage).storedItemCount = 63; }, nullptr,
     {"page-overfull"}},
    {"LeavesAtDifferentDepths", nullptr, nullptr, {"unbalanced"},
     [] {
         // The left leaf sits at depth 2 and the 32 leaves of 31 at depth 3, under an inner page
         // of 31 items; every non-root page is filled enough, so only the imbalance shows.
         std::vector<Shape> leaves(32, Leaf(31));
         return TreeBlock(Inner({Leaf(40), Inner(leaves)}));
     }},
    {"InnerPageWithMissingChild", [](BlockModel& m) { AccountPage(m, kRootPage).items[1].pageRef = 0; }, nullptr,
     {"unbalanced"}},
    {"TreeDeeperThanEightLevels", nullptr, nullptr, {"too-deep", "page-underfilled"}, [] { return TreeBlock(Binary(9)); }},
    {"RootBeyondSlotCount", [](BlockModel& m) { m.indexes[0].root = 99; }, nullptr, {"page-ref"}},
    {"ChildBeyondSlotCount", [](BlockModel& m) { AccountPage(m, kRootPage).items[1].pageRef = 77; }, nullptr,
     {"page-ref"}},
    {"PageReachedTwice", [](BlockModel& m) { AccountPage(m, kRootPage).items[1].pageRef = kFirstLeaf; }, nullptr,
     {"page-shared"}},
    {"PageIsItsOwnChild", [](BlockModel& m) { AccountPage(m, kRootPage).leftPage = kRootPage; }, nullptr,
     {"page-shared"}},

    // Index free pages.
    {"LostPage",
     [](BlockModel& m) {
         // Clearing the chain header leaves the free page reached by neither the tree nor the
         // chain.
         m.indexes[0].freeHead = -1;
         m.indexes[0].freeCount = 0;
     },
     nullptr, {"lost-page"}},
    // The link of a free page overwrites the page's ItemCount, so the leaf
    // put on the chain also shows 5 items, and the tree 33 entries fewer.
    {"PageBothUsedAndFree",
     [](BlockModel& m) {
         // The free count of 2 matches the lengthened chain, so no free-chain-count finding is
         // expected.
         m.indexes[0].freeHead = kMiddleLeaf;
         m.indexes[0].freeLinks[kMiddleLeaf] = kFreePage;
         m.indexes[0].freeCount = 2;
     },
     nullptr, {"page-used-and-free", "page-underfilled", "entry-count", "record-without-entry"}},
    {"IndexFreeChainRunsInACircle", [](BlockModel& m) { m.indexes[0].freeLinks[kFreePage] = kFreePage; }, nullptr,
     {"free-chain-cycle"}},
    {"IndexFreeCountTooLow", [](BlockModel& m) { m.indexes[0].freeCount = 0; }, nullptr, {"free-chain-count"}},

    // Index headers and file size.
    {"PageSizeAboveSixtyTwo", [](BlockModel& m) { m.indexes[1].storedPageSize = 63; }, nullptr, {"index-header"}},
    {"PageLengthNotAMultiple", [](BlockModel& m) { m.indexes[0].storedPageLen = m.indexes[0].pageLen() + 1; },
     nullptr, {"index-header"}},
    {"PageLengthGivesKeyLengthZero", [](BlockModel& m) { m.indexes[0].storedPageLen = 564; }, nullptr,
     {"index-header"}},
    {"IndexFileZeroFilled", nullptr, [](const fs::path& b) { ZeroFill(With(b, ".IX")); }, {"index-header"}},
    {"IndexFileMissingLastRow", nullptr,
     [](const fs::path& b) { CutTo(With(b, ".IX"), fs::file_size(With(b, ".IX")) / 6 * 5); },
     {"index-size", "unreadable"}},  // the free page 5 of index 1 is gone
    {"IndexFileShorterThanHeaders", nullptr, [](const fs::path& b) { CutTo(With(b, ".IX"), 20); }, {"unreadable"}},
    {"IndexFileMissing", nullptr, [](const fs::path& b) { fs::remove(With(b, ".IX")); }, {"missing-file"}},

    // Journal.
    {"JournalHoldsAnUpdate", [](BlockModel& m) { m.journal = std::string(40, '\x01'); }, nullptr, {"journal-dirty"}},
    {"JournalEmpty", [](BlockModel& m) { m.journal = std::string(); }, nullptr, {"journal-empty"}},

    // Variants that are sound.
    {"SoundBlock", nullptr, nullptr, {}},
    {"NoJournalYet", [](BlockModel& m) { m.journal.reset(); }, nullptr, {}},
    {"StoredPageSizeZeroMeansSixtyTwo", [](BlockModel& m) { m.indexes[0].storedPageSize = 0; }, nullptr, {}},
    {"EmptyIndex",
     [](BlockModel& m) {
         // The index gets no root and no pages, and every data slot is freed, so no record is left
         // without an entry.
         m.indexes[0] = IndexSpec{};
         m.data = MakeData(3, {1, 2, 3});  // no live record either
     },
     nullptr, {},
     [] { return TreeBlock(Leaf(3)); }},
    {"DeepestAllowedTree", nullptr, nullptr, {"page-underfilled"}, [] { return TreeBlock(Binary(8)); }},
};

class CheckerDamage : public testing::TestWithParam<DamageCase> {
protected:
    TempDir dir_;
};

TEST_P(CheckerDamage, ReportsExactlyTheKindsOfTheDamage) {
    const DamageCase& c = GetParam();
    // Each run builds its own model, so one case's damage cannot reach another.
    BlockModel model = c.start();
    if (c.damageModel) c.damageModel(model);
    // WriteBlock adds the .DAT, .IX and .DIA extensions to this base path.
    const fs::path base = dir_.path() / "Konto01";
    WriteBlock(base, model);
    if (c.damageFiles) c.damageFiles(base);

    const isam::CheckReport report = isam::CheckFileBlock(base.string());

    // Describe(report) is printed only on a mismatch, to show the findings behind the kinds.
    EXPECT_EQ(KindsOf(report), c.expected) << Describe(report);
    // ok() must be true exactly when no kind is expected.
    EXPECT_EQ(report.ok(), c.expected.empty());
    // Every finding must carry a description, not only a kind.
    for (const isam::CheckFinding& f : report.findings) EXPECT_FALSE(f.what.empty());
}

// Test names come from the case names, so each must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, CheckerDamage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

}  // namespace
