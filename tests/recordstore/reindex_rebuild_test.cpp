// Rebuild: duplicates refused by a unique index and the report on them, the
// checks of the data file made before anything changes, aborts, and the
// marking that keeps a half-built index from being used.
#include "reindex_support.h"

#include <cerrno>

namespace {

using namespace reindextest;
using storetest::Entry;
using storetest::FileThere;
using storetest::ReadWholeFile;

// Adds only OpenError to the shared ReindexTest fixture; the tests use it to tell whether a block
// was left in a state that refuses to open.
class RebuildTest : public ReindexTest {
protected:
    // Opening the block: 0 when it opens, else the engine's error.
    std::int32_t OpenError() {
        isam::TIsamFileBlock* b = nullptr;
        // OpenFileBlock reports through IsamError rather than a return value, so the error is
        // captured before CloseFileBlock runs, and the value returned belongs to the open alone.
        isam::OpenFileBlock(b, blockName());
        const std::int32_t error = isam::IsamError;
        // The block is closed only when the open handed one back, so a refused open leaves nothing
        // to close.
        if (b != nullptr) isam::CloseFileBlock(b);
        return error;
    }
};

// One row per deleteDuplicates mode: the exact report text expected, the UsedRecs count after the
// rebuild and the live records left in the data file.
struct DuplicateCase {
    const char* name;
    bool deleteDuplicates;
    const char* report;
    // 2 when the refused record is deleted ("Same"/"first" and "Other" remain), 3 when it stays.
    std::int32_t usedRecs;
    std::vector<std::string> live;
};

class RebuildDuplicateTest : public RebuildTest, public testing::WithParamInterface<DuplicateCase> {};

TEST_P(RebuildDuplicateTest, AUniqueIndexKeepsTheFirstRecordOfAKeyAndReportsTheOthers) {
    const DuplicateCase& c = GetParam();
    // Records 1 and 2 share the name "Same", so under the unique index record 2 is the one
    // refused; the block starts with no free slots and no indexes.
    MakeBlock({Rec("Same", "", "first"), Rec("Same", "", "second"), Rec("Other")}, {}, {});
    isam::Rebuild(blockName(), 1, kUniqueName, NameCodeKey, c.deleteDuplicates);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;

    EXPECT_EQ(ReadWholeFile(reportFile()), c.report);
    // In both modes the index holds one entry per key: "Same" leads to record 1, and "Other"
    // (record 3) comes first in key order.
    EXPECT_EQ(Walk(1), (std::vector<Entry>{{"Other", 3}, {"Same", 1}}));
    EXPECT_EQ(DataFileView(dataFile()).live(), c.live);
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, blockName());
    ASSERT_TRUE(isam::IsamSucceeded);
    // UsedRecs follows the records left live, so it drops to 2 only when the duplicate was
    // deleted.
    EXPECT_EQ(isam::UsedRecs(b), c.usedRecs);
    isam::CloseFileBlock(b);
}

// Each report line ends in CR LF; the deleting mode adds the dump line and a blank line after the
// refusal line, while the keeping mode writes the refusal line alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, RebuildDuplicateTest,
    testing::Values(DuplicateCase{"Deleted", true,
                                  "Key:<Same> KeyNr: 1 Ref: 2 not added\r\n"
                                  "Data record deleted - Dump follows\r\n"
                                  "\r\n",
                                  2, {Rec("Same", "", "first"), Rec("Other")}},
                    DuplicateCase{"Kept", false, "Key:<Same> KeyNr: 1 Ref: 2 not added\r\n", 3,
                                  {Rec("Same", "", "first"), Rec("Same", "", "second"), Rec("Other")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A record refused by index 2 loses the entry index 1 already gave it, and
// later passes no longer see it.
TEST_F(RebuildTest, ARecordRefusedByALaterIndexLeavesTheEarlierOnesToo) {
    // Records B and D repeat the codes of A and C, so index 2 refuses records 2 and 4, and because
    // deletion is on, they must also lose the index 1 entries they received in the first pass.
    MakeBlock({Rec("A", "g1"), Rec("B", "g1"), Rec("C", "g2"), Rec("D", "g2")}, {}, {});
    isam::Rebuild(blockName(), 2, kNameAndUniqueCode, NameCodeKey, true);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;

    // Only A and C remain in index 1, which shows that the entries B and D were given earlier were
    // taken back.
    EXPECT_EQ(Walk(1), (std::vector<Entry>{{"A", 1}, {"C", 3}}));
    EXPECT_EQ(Walk(2), (std::vector<Entry>{{"g1", 1}, {"g2", 3}}));
    EXPECT_EQ(ReadWholeFile(reportFile()),
              "Key:<g1> KeyNr: 2 Ref: 2 not added\r\nData record deleted - Dump follows\r\n\r\n"
              "Key:<g2> KeyNr: 2 Ref: 4 not added\r\nData record deleted - Dump follows\r\n\r\n");
    // CheckFileBlock confirms that both indexes and the data file agree after the deletions.
    EXPECT_TRUE(isam::CheckFileBlock(blockName()).ok());
}

TEST_F(RebuildTest, KeysAreCutTo30BytesAndWrittenToTheReportAsTheyAre) {
    // The key is longer than 30 bytes and has non-ASCII bytes before the cut, so the report must
    // copy the bytes unchanged.
    const std::string longKey = "\xC5ngstr\xF6m-" + std::string(40, 'x');  // Windows-1252 letters
    // A single index with key length 30, the largest length the argument check accepts; 31 fails
    // with 10055 further down.
    const std::vector<isam::KeyInfo> keys{{30, 0}};
    // Every record yields the same key, so record 2 is a duplicate of record 1.
    auto key = [&](const void*, int) { return longKey; };
    MakeBlock({Rec("1"), Rec("2")}, {}, {});
    // With deleteDuplicates false, the report gets only the refusal line and record 2 stays in the
    // data file.
    isam::Rebuild(blockName(), 1, keys, key, false);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    // The report and the index both carry the key cut to its first 30 bytes.
    EXPECT_EQ(ReadWholeFile(reportFile()), "Key:<" + longKey.substr(0, 30) + "> KeyNr: 1 Ref: 2 not added\r\n");
    EXPECT_EQ(Walk(1), (std::vector<Entry>{{longKey.substr(0, 30), 1}}));
}

TEST_F(RebuildTest, EmptyKeysAreIndexedAndFreeSlotsAreNot) {
    // Record 1 has an empty name and slot 2 is free.
    MakeBlock({Rec(""), Rec("gone"), Rec("b")}, {2}, {});
    isam::Rebuild(blockName(), 1, {{kNameLen, 1}}, NameCodeKey, true);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    // The empty key gets an entry like any other key, while free slot 2 gets none; since nothing
    // is refused, no report file is created.
    EXPECT_EQ(Walk(1), (std::vector<Entry>{{"", 1}, {"b", 3}}));
    EXPECT_FALSE(FileThere(reportFile()));
}

TEST_F(RebuildTest, AReportOfAnEarlierRebuildIsRemoved) {
    MakeBlock({Rec("a"), Rec("b")});
    // A report left from an earlier run; this rebuild refuses nothing, so the old report must be
    // removed rather than left in place.
    storetest::WriteWholeFile(reportFile(), "Key:<a> KeyNr: 1 Ref: 2 not added\r\n");
    isam::Rebuild(blockName(), 1, kUniqueName, NameCodeKey, true);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    EXPECT_FALSE(FileThere(reportFile()));
}

// Damage to the data file's header or size; the rebuild must refuse it
// before it changes anything.
struct DamageCase {
    // A name plus a function that corrupts the data file's bytes in place.
    const char* name;
    void (*damage)(std::string& data);
};

// Writes the header's record length field, which sits at byte offset 12.
void PutSlotLen(std::string& d, std::int32_t v) { storetest::PutI32At(d, 12, v); }

class RebuildDamageTest : public RebuildTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(RebuildDamageTest, AnInconsistentDataFileFailsWith10215BeforeAnythingChanges) {
    MakeBlock({Rec("a"), Rec("b"), Rec("c")}, {2});
    // The file is read, damaged and written back, and the index is saved as well, so the test can
    // show that neither file changed.
    std::string data = ReadWholeFile(dataFile());
    GetParam().damage(data);
    storetest::WriteWholeFile(dataFile(), data);
    const std::string index = ReadWholeFile(indexFile());
    isam::Rebuild(blockName(), 1, kUniqueName, NameCodeKey, true);
    EXPECT_EQ(isam::IsamError, 10215);
    EXPECT_EQ(ReadWholeFile(dataFile()), data);
    EXPECT_EQ(ReadWholeFile(indexFile()), index);
    EXPECT_FALSE(FileThere(reportFile()));
}

// The header takes one record length, so three records make four kRecLen units. The first three
// cases break that size; the others break header fields or the free chain. Slot 2 is free and its
// link sits at offset 2 * kRecLen, and a free head of 9 points past the three slots.
INSTANTIATE_TEST_SUITE_P(
    Damage, RebuildDamageTest,
    testing::Values(
        DamageCase{"OneSlotTooMany", [](std::string& d) { d += std::string(kRecLen, '\0'); }},
        DamageCase{"OneSlotTooFew", [](std::string& d) { d.resize(d.size() - kRecLen); }},
        DamageCase{"NotAMultipleOfTheRecordLength", [](std::string& d) { d += "xyz"; }},
        DamageCase{"RecordLengthZero", [](std::string& d) { PutSlotLen(d, 0); }},
        DamageCase{"FreeHeadZero", [](std::string& d) { storetest::PutI32At(d, 0, 0); }},
        DamageCase{"FreeHeadBeyondTheFile", [](std::string& d) { storetest::PutI32At(d, 0, 9); }},
        DamageCase{"FreeSlotLinkZero", [](std::string& d) { storetest::PutI32At(d, 2 * kRecLen, 0); }},
        DamageCase{"HeaderCutShort", [](std::string& d) { d.resize(12); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RebuildTest, ARecordLengthAbove65535FailsWith10412BeforeAnythingChanges) {
    constexpr std::int32_t kHuge = 70000;
    // The file is two record lengths long: a header and one slot of 70000 bytes.
    std::string data(static_cast<std::size_t>(2 * kHuge), '\0');
    // -1 at offset 0 is an empty free chain, the same value a reorganised file shows through
    // freeHead().
    storetest::PutI32At(data, 0, -1);
    storetest::PutI32At(data, 8, 1);
    PutSlotLen(data, kHuge);
    storetest::WriteWholeFile(dataFile(), data);
    isam::Rebuild(blockName(), 1, kUniqueName, NameCodeKey, true);
    EXPECT_EQ(isam::IsamError, 10412);
    EXPECT_EQ(ReadWholeFile(dataFile()), data);
    // No index file existed and none is created, so the length check comes before any index is
    // made.
    EXPECT_FALSE(FileThere(indexFile()));
}

// A set of wrong arguments and the error that both Rebuild and Restructure must give for them.
struct ArgumentCase {
    const char* name;
    std::uint16_t keyCount;
    std::vector<isam::KeyInfo> keys;
    bool withKeyFunction;
    std::int32_t error;
};

class RebuildArgumentTest : public RebuildTest, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(RebuildArgumentTest, WrongArgumentsAreRefusedBeforeAnythingChanges) {
    const ArgumentCase& c = GetParam();
    MakeBlock({Rec("a"), Rec("b")});
    const std::string data = ReadWholeFile(dataFile());
    const std::string index = ReadWholeFile(indexFile());
    // A null key function tests the check for a missing one.
    const isam::KeyFunction key = c.withKeyFunction ? isam::KeyFunction(NameCodeKey) : nullptr;
    // Restructure and Rebuild are called in turn with the same arguments and must each give the
    // same error on the same unchanged files.
    for (const bool restructure : {false, true}) {
        if (restructure) {
            isam::Restructure(blockName(), kRecLen, c.keyCount, c.keys, kRecLen, key, KeepLive);
        } else {
            isam::Rebuild(blockName(), c.keyCount, c.keys, key, true);
        }
        EXPECT_EQ(isam::IsamError, c.error) << restructure;
        EXPECT_EQ(ReadWholeFile(dataFile()), data) << restructure;
        EXPECT_EQ(ReadWholeFile(indexFile()), index) << restructure;
    }
}

// Key counts above 100 fail with 10050. A key length outside 1..30, or fewer key descriptions than
// indexes, fails with 10055. A missing key function fails with 10470.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RebuildArgumentTest,
    testing::Values(ArgumentCase{"MoreThan100Indexes", 101, std::vector<isam::KeyInfo>(101, {10, 1}), true, 10050},
                    ArgumentCase{"KeyLengthZero", 1, {{0, 1}}, true, 10055},
                    ArgumentCase{"KeyLength31", 1, {{31, 1}}, true, 10055},
                    ArgumentCase{"FewerKeyDescriptionsThanIndexes", 2, {{10, 1}}, true, 10055},
                    ArgumentCase{"NoKeyFunction", 1, {{10, 1}}, false, 10470}),
    [](const auto& info) { return std::string(info.param.name); });

// A rebuild that stops half way leaves the block marked: it cannot be
// opened with part of its index, and the next rebuild makes it whole.
TEST_F(RebuildTest, AnAbortedRebuildLeavesABlockThatMustBeRebuiltBeforeUse) {
    // 40 records, so the key function would be called long after the abort at call 20.
    std::vector<std::string> records;
    for (int i = 0; i < 40; ++i) records.push_back(Rec("k" + std::to_string(i)));
    MakeBlock(records);
    int calls = 0;
    isam::Rebuild(blockName(), 1, kUniqueName,
                  [&calls](const void* rec, int k) {
                      // Clearing IsamSucceeded inside the key function is how the callback aborts;
                      // the rebuild then reports 10470.
                      if (++calls == 20) isam::IsamSucceeded = false;
                      return NameCodeKey(rec, k);
                  },
                  true);
    EXPECT_EQ(isam::IsamError, 10470);
    // The data file keeps its in-use mark and the open is refused with 10010, so the partial index
    // cannot be used.
    EXPECT_EQ(DataFileView(dataFile()).inUse(), 1);
    EXPECT_EQ(OpenError(), 10010);

    // A plain rebuild clears the mark and indexes all 40 records, since the abort left the data
    // untouched.
    isam::Rebuild(blockName(), 1, kUniqueName, NameCodeKey, true);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    EXPECT_EQ(OpenError(), 0);
    EXPECT_EQ(Walk(1).size(), records.size());
    EXPECT_EQ(DataFileView(dataFile()).live(), records);
}

TEST_F(RebuildTest, AReportThatCannotBeWrittenFailsWith9500PlusTheFileError) {
    // Two records with the same name make the rebuild write a report line; the hook fails exactly
    // that write, matched by path and length.
    MakeBlock({Rec("a"), Rec("a")});
    const std::string firstLine = "Key:<a> KeyNr: 1 Ref: 2 not added\r\n";
    fastFs_.setHook([&](const isam::FsEvent& e) {
        if (e.kind == isam::FsWrite && e.path == reportFile() && e.length == firstLine.size()) {
            return isam::FsDecision{isam::FsAction::Fail, ENOSPC};
        }
        return isam::FsDecision{};
    });
    isam::Rebuild(blockName(), 1, kUniqueName, NameCodeKey, true);
    fastFs_.setHook(nullptr);
    // The engine's error is 9500 plus the platform errno, here ENOSPC.
    EXPECT_EQ(isam::IsamError, 9500 + ENOSPC);
    // The block is left marked like an aborted rebuild, and both records stay live although
    // deletion was asked for.
    EXPECT_EQ(OpenError(), 10010);
    EXPECT_EQ(DataFileView(dataFile()).live(), (std::vector<std::string>{Rec("a"), Rec("a")}));
}

TEST_F(RebuildTest, RestructureWithoutIndexesOnlyReorganises) {
    MakeBlock({Rec("a"), Rec("b"), Rec("c")}, {1});
    // With a key count of 0, no key descriptions and no key function, Restructure still runs; free
    // slot 1 is dropped by the reorganisation.
    isam::Restructure(blockName(), kRecLen, 0, {}, kRecLen, nullptr, KeepLive);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    // The index file is removed and the header's key count becomes 0, yet the block opens.
    EXPECT_FALSE(FileThere(indexFile()));
    const DataFileView v(dataFile());
    EXPECT_EQ(v.keyCount(), 0);
    EXPECT_EQ(v.live(), (std::vector<std::string>{Rec("b"), Rec("c")}));
    EXPECT_EQ(OpenError(), 0);
}

TEST_F(RebuildTest, TheOperationsNeedAStartedEngine) {
    MakeBlock({Rec("a")});
    // After ExitIsam, each of the three operations fails with 10455 and none leaves the in-use
    // mark set.
    isam::ExitIsam();
    isam::Reorg(blockName(), kRecLen, kRecLen, KeepLive);
    EXPECT_EQ(isam::IsamError, 10455);
    isam::Rebuild(blockName(), 1, kUniqueName, NameCodeKey, true);
    EXPECT_EQ(isam::IsamError, 10455);
    isam::Restructure(blockName(), kRecLen, 1, kUniqueName, kRecLen, NameCodeKey, KeepLive);
    EXPECT_EQ(isam::IsamError, 10455);
    EXPECT_EQ(DataFileView(dataFile()).inUse(), 0);
}

}  // namespace
