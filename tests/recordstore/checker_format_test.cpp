// The integrity checker's reading of the layout: file names of a block, the
// order of keys, which header bytes are significant, the figures of a sound
// block, the limit on repeated findings and a block held by another program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "recordstore/checker.h"
#include "recordstore/checker_blockwriter.h"
#include "recordstore/checker_models.h"

namespace {

using namespace checkertest;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// File names

struct NameCase {
    const char* name;  // relative to the test folder; both parts of "a;b" are
    const char* data;
    const char* index;
    const char* journal;
};

// The cases show that a trailing extension is dropped ("Konto01.OLD" gives "Konto01.DAT") while a
// dot in a folder name stays ("dir.d/Konto"). With "a;b", the data and journal files take the
// first part and the index file takes the second part with its own extension dropped ("d.e" gives
// "d.IX").
const NameCase kNames[] = {
    {"Konto01", "Konto01.DAT", "Konto01.IX", "Konto01.DIA"},
    {"Konto01.OLD", "Konto01.DAT", "Konto01.IX", "Konto01.DIA"},
    {"dir.d/Konto", "dir.d/Konto.DAT", "dir.d/Konto.IX", "dir.d/Konto.DIA"},
    {"BF;BFX", "BF.DAT", "BFX.IX", "BF.DIA"},
    {"a.b/c;d.e", "a.b/c.DAT", "d.IX", "a.b/c.DIA"},
};

// Only the first ';' splits the name, and each part is joined to the folder on its own, so
// "BF;BFX" becomes "<dir>/BF;<dir>/BFX". A name without ';' is joined as a whole.
std::string InDir(const fs::path& dir, const std::string& name) {
    const auto semi = name.find(';');
    if (semi == std::string::npos) return (dir / name).string();
    return (dir / name.substr(0, semi)).string() + ";" + (dir / name.substr(semi + 1)).string();
}

// No file is written, so each case must yield only missing-file findings, yet the report still
// carries all three derived paths.
TEST(CheckerNames, DerivesTheThreeFileNamesOfABlock) {
    TempDir dir;
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        const isam::CheckReport r = isam::CheckFileBlock(InDir(dir.path(), c.name));
        EXPECT_EQ(r.dataPath, (dir.path() / c.data).string());
        EXPECT_EQ(r.indexPath, (dir.path() / c.index).string());
        EXPECT_EQ(r.journalPath, (dir.path() / c.journal).string());
        EXPECT_EQ(KindsOf(r), std::set<std::string>{"missing-file"});
    }
}

// Both indexes of the sound block hold one entry per live record, so the total is 2 × (120 − 3) =
// 234.
TEST(CheckerNames, ChecksABlockWhoseIndexFileHasItsOwnName) {
    TempDir dir;
    const BlockModel m = SoundBlock();
    WriteBytes(dir.path() / "Daten.DAT", DataFileBytes(m.data));
    WriteBytes(dir.path() / "Daten.DIA", *m.journal);
    WriteBytes(dir.path() / "Nycklar.IX", IndexFileBytes(m.indexes));
    const isam::CheckReport r = isam::CheckFileBlock(InDir(dir.path(), "Daten;Nycklar"));
    EXPECT_TRUE(r.ok()) << Describe(r);
    EXPECT_EQ(r.totalEntries(), 2 * (kSoundSlots - 3));
}

// ---------------------------------------------------------------------------
// Key order: two entries in one leaf, in the order given.

struct OrderCase {
    const char* name;
    std::string first, second;
    std::int32_t firstRef, secondRef;
    // Whether the index allows duplicates; equal keys are then expected to be ordered by record
    // number.
    bool dups;
    bool inOrder;
};

// Equal keys in a unique index are a fault even in record order, a key that is a prefix of another
// sorts first, and the empty key sorts before any other.
const OrderCase kOrders[] = {
    {"PrefixFirst", "AB", "ABC", 1, 2, false, true},
    {"PrefixSecond", "ABC", "AB", 1, 2, false, false},
    {"UpperCaseBeforeLowerCase", "Zebra", "apa", 1, 2, false, true},
    {"LowerCaseBeforeUpperCase", "apa", "Zebra", 1, 2, false, false},
    // By code point: a ring (0xE5) comes before the euro sign (0x80 = U+20AC).
    {"CodePointNotByteOrder", "\xE5", "\x80", 1, 2, false, true},
    {"ByteOrderIsWrong", "\x80", "\xE5", 1, 2, false, false},
    {"UndefinedByteKeepsItsValue", "\x8F", "\x9C", 1, 2, false, true},  // U+008F before U+0153
    {"DuplicatesByRecordNumber", "K", "K", 3, 7, true, true},
    {"DuplicatesAgainstRecordNumber", "K", "K", 7, 3, true, false},
    {"RepeatedKeyInUniqueIndex", "K", "K", 3, 7, false, false},
    {"EmptyKeyFirst", "", "A", 1, 2, false, true},
};

TEST(CheckerKeyOrder, FollowsTheCodePointsOfTheKeys) {
    TempDir dir;
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.name);
        // The shape supplies a single leaf as page 1; its entries and the live records are
        // replaced below.
        BlockModel m = TreeBlock(Leaf(8));
        // Only the two records the entries name are live.
        std::vector<std::int32_t> unused;
        for (std::int32_t r = 1; r <= 8; ++r)
            if (r != c.firstRef && r != c.secondRef) unused.push_back(r);
        // The other six slot numbers are made free, so only the two named records are live and no
        // record-without-entry finding can hide the expected result.
        m.data = MakeData(8, unused);
        PageSpec& root = m.indexes[0].pages.at(1);
        m.indexes[0].dups = c.dups;
        // The stored count must match the two items, or a count finding would join key-order.
        m.indexes[0].entryCount = 2;
        root.items = {Item{c.firstRef, 0, c.first}, Item{c.secondRef, 0, c.second}};
        const fs::path base = dir.path() / c.name;
        WriteBlock(base, m);
        const isam::CheckReport r = isam::CheckFileBlock(base.string());
        // A pair in order must give no finding of any kind, not merely no key-order.
        EXPECT_EQ(KindsOf(r), c.inOrder ? std::set<std::string>{} : std::set<std::string>{"key-order"})
            << Describe(r);
    }
}

// ---------------------------------------------------------------------------
// Header bytes: every significant byte of the data header and of an index
// header, set to 0xFF, is reported; the insignificant ones are not.

TEST(CheckerHeaders, EverySignificantHeaderByteIsChecked) {
    TempDir dir;
    const fs::path base = dir.path() / "Konto01";
    const BlockModel m = SoundBlock();
    const std::string data = DataFileBytes(m.data);
    const std::string index = IndexFileBytes(m.indexes);

    struct Sweep {
        const char* ext;
        const std::string* bytes;
        int headerLen;
        std::set<int> insignificant;
    };
    // The data header uses only the low byte of KeyCount; the index header
    // ignores its reserved byte, and turning duplicates on keeps a unique
    // tree in order.
    const Sweep sweeps[] = {{".DAT", &data, kDataHeaderLen, {17, 18, 19}},
                            {".IX", &index, kIndexHeaderLen, {20, 21}}};
    for (const Sweep& s : sweeps) {
        for (int offset = 0; offset < s.headerLen; ++offset) {
            SCOPED_TRACE(std::string(s.ext) + " offset " + std::to_string(offset));
            // Both files are rewritten sound for every offset, so damage from the previous offset
            // never carries into the next one.
            WriteBlock(base, m);
            std::string damaged = *s.bytes;
            damaged[static_cast<std::size_t>(offset)] = '\xFF';
            WriteBytes(base.string() + s.ext, damaged);
            const isam::CheckReport r = isam::CheckFileBlock(base.string());
            // The report must be ok exactly when the damaged offset is in the insignificant set;
            // any other byte set to 0xFF must produce some finding.
            EXPECT_EQ(r.ok(), s.insignificant.count(offset) == 1) << Describe(r);
        }
    }
}

// ---------------------------------------------------------------------------
// Figures and limits

TEST(CheckerReport, GivesTheFiguresOfASoundBlock) {
    TempDir dir;
    const fs::path base = dir.path() / "Konto01";
    WriteBlock(base, SoundBlock());
    const isam::CheckReport r = isam::CheckFileBlock(base.string());
    ASSERT_TRUE(r.ok()) << Describe(r);
    // The record length comes from the block's data model.
    EXPECT_EQ(r.recordLen, 40);
    EXPECT_EQ(r.slotCount, kSoundSlots);
    // The three free records are the slots of the sound free chain (60, 17 and 5).
    EXPECT_EQ(r.freeRecords, 3);
    EXPECT_EQ(r.liveRecords, kSoundSlots - 3);
    EXPECT_EQ(r.keyCount, 2);
    EXPECT_TRUE(r.journalPresent);
    ASSERT_EQ(r.indexes.size(), 2u);
    EXPECT_EQ(r.indexes[0].keyLen, 10);
    EXPECT_FALSE(r.indexes[0].allowDuplicates);
    EXPECT_EQ(r.indexes[0].entries, kSoundSlots - 3);
    // A root over three leaves makes a tree two levels high.
    EXPECT_EQ(r.indexes[0].height, 2);
    // The unique index's pages run from root 1 through leaves 2–4 to free page 5, so the page
    // count equals the free page's number.
    EXPECT_EQ(r.indexes[0].pages, kFreePage);
    EXPECT_EQ(r.indexes[0].freePages, 1);
    EXPECT_EQ(r.indexes[1].keyLen, 4);
    EXPECT_TRUE(r.indexes[1].allowDuplicates);
    EXPECT_EQ(r.totalEntries(), 2 * (kSoundSlots - 3));
}

TEST(CheckerReport, RepeatedFindingsOfOneKindAreCountedNotListed) {
    TempDir dir;
    const fs::path base = dir.path() / "Konto01";
    BlockModel m = TreeBlock(Leaf(50));
    // Writing 9 into each record's first word leaves all 50 entries pointing at records that are
    // not live.
    for (std::int32_t r = 1; r <= 50; ++r) m.data.firstWords[static_cast<std::size_t>(r)] = 9;  // none live
    WriteBlock(base, m);
    const isam::CheckReport r = isam::CheckFileBlock(base.string());
    int targets = 0;
    for (const isam::CheckFinding& f : r.findings) targets += f.kind == isam::CheckKind::EntryTarget;
    // All 50 entries fail the same way, but only 20 findings of one kind are listed; the remaining
    // 30 are counted in omittedFindings.
    EXPECT_EQ(targets, 20);
    EXPECT_EQ(r.omittedFindings, 30);
    EXPECT_TRUE(r.has(isam::CheckKind::DeadRecord));
    EXPECT_FALSE(r.ok());
}

TEST(CheckerReport, TextsAreWindows1252) {
    TempDir dir;
    const fs::path base = dir.path() / "Konto01";
    BlockModel m = SoundBlock();
    // A nine-byte journal of 0x01 bytes is the only damage, so exactly one finding is expected,
    // and it names the journal file.
    m.journal = std::string(9, '\x01');
    WriteBlock(base, m);
    const isam::CheckReport r = isam::CheckFileBlock(base.string());
    ASSERT_EQ(r.findings.size(), 1u) << Describe(r);
    // The text is compared byte for byte, so it must hold the single Windows-1252 byte 0xE5 rather
    // than a multi-byte encoding.
    EXPECT_NE(r.findings[0].what.find("\xE5ngras"), std::string::npos) << r.findings[0].what;  // "ångras"
    EXPECT_EQ(r.findings[0].file, base.string() + ".DIA");
}

TEST(CheckerReport, ABlockHeldByAnotherProgramIsNotRead) {
    TempDir dir;
    const fs::path base = dir.path() / "Konto01";
    WriteBlock(base, SoundBlock());
    const int fd = ::open((base.string() + ".DAT").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // An exclusive, non-blocking flock on the data file, taken through this test's own descriptor,
    // stands in for the other program.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const isam::CheckReport held = isam::CheckFileBlock(base.string());
    ::close(fd);
    // While the lock is held, file-busy must be the only finding, so the checker does not go on to
    // read the contents.
    EXPECT_EQ(KindsOf(held), std::set<std::string>{"file-busy"});
    // After the descriptor is closed the same files check sound, which shows that the lock alone
    // caused the earlier finding.
    EXPECT_TRUE(isam::CheckFileBlock(base.string()).ok());
}

}  // namespace
