// Damaged files: a sound block of 150 keys (a root over three leaves) is
// damaged in one way at a time - truncated, zero-filled, wrong headers,
// circular free chains, page numbers out of range, pages claiming more than
// 62 items, broken journals. Opening it and walking every key and record
// never crashes, hangs or writes outside the files: it works or it gives an
// error number with a message; and the integrity checker names the damage.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "recordstore/checker.h"
#include "recordstore/efiler.h"
#include "recordstore/faultfs.h"
#include "reliability/harness.h"
#include "text/messages.h"

namespace reliability {
namespace {

constexpr std::int32_t kRecordLen = 73;
constexpr int kKeyLen = 5;
constexpr int kKeys = 150;
constexpr int kDeleted = 2;        // records freed so that the data file has a free chain
constexpr std::int64_t kRowSize = 6 + 62 * (kKeyLen + 9);
// Offsets of the header image (data file and row 0 of the index file).
constexpr int kFreeHead = 0, kFreeCount = 4, kSlotCount = 8, kSlotLen = 12, kRootOrKeyCount = 16;

using Bytes = std::string;

Bytes Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void Write(const fs::path& p, const Bytes& b) { std::ofstream(p, std::ios::binary | std::ios::trunc) << b; }
std::int32_t I32(const Bytes& b, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void PutI32(Bytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

struct Block {
    fs::path dir;
    fs::path dat() const { return dir / "K.DAT"; }
    fs::path ix() const { return dir / "K.IX"; }
    fs::path dia() const { return dir / "K.DIA"; }
    std::string name() const { return (dir / "K").string(); }
};

void MakeSoundBlock(const Block& blk) {
    isam::InitIsam(0, 16);
    isam::CreateFileBlock(blk.name(), kRecordLen, 1, {{kKeyLen, 0}});
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, blk.name());
    ASSERT_TRUE(isam::IsamSucceeded);
    std::vector<char> rec(kRecordLen, 0);
    for (int i = 0; i < kKeys; ++i) {
        std::int32_t r = 0;
        isam::AddRec(b, r, rec.data());
        isam::AddKey(b, 1, r, std::to_string(10000 + i));
    }
    for (int i = 0; i < kDeleted; ++i) {
        isam::DeleteKey(b, 1, i + 1, std::to_string(10000 + i));
        isam::DeleteRec(b, i + 1);
    }
    isam::CloseFileBlock(b);
    ASSERT_TRUE(isam::IsamSucceeded);
    ASSERT_TRUE(isam::CheckFileBlock(blk.name()).ok());
}

struct Damage {
    const char* name;
    std::function<void(const Block&)> apply;
    std::set<isam::CheckKind> named;  // the checker reports at least one of these
};

using K = isam::CheckKind;

const Damage kDamages[] = {
    {"DataTruncated", [](const Block& b) { Bytes d = Read(b.dat()); d.resize(d.size() / 2); Write(b.dat(), d); },
     {K::DataSize, K::Unreadable}},
    {"DataZeroFilled", [](const Block& b) { Write(b.dat(), Bytes(Read(b.dat()).size(), '\0')); }, {K::DataHeader}},
    {"DataWrongKeyCount", [](const Block& b) { Bytes d = Read(b.dat()); d[kRootOrKeyCount] = char(200); Write(b.dat(), d); },
     {K::DataHeader}},
    {"DataSlotCountBeyondFile",
     [](const Block& b) { Bytes d = Read(b.dat()); PutI32(d, kSlotCount, 1 << 30); Write(b.dat(), d); },
     {K::DataSize, K::DataHeader}},
    {"DataFreeChainCycle",
     [](const Block& b) {
         Bytes d = Read(b.dat());
         const std::int32_t head = I32(d, kFreeHead);
         PutI32(d, static_cast<std::size_t>(head) * kRecordLen, head);  // the head links to itself
         Write(b.dat(), d);
     },
     {K::FreeChainCycle}},
    {"DataFreeHeadOutOfRange",
     [](const Block& b) { Bytes d = Read(b.dat()); PutI32(d, kFreeHead, 99999); Write(b.dat(), d); },
     {K::FreeChainLink}},
    {"IndexTruncated", [](const Block& b) { Bytes x = Read(b.ix()); x.resize(kRowSize + 10); Write(b.ix(), x); },
     {K::IndexSize, K::Unreadable}},
    {"IndexZeroFilled", [](const Block& b) { Write(b.ix(), Bytes(Read(b.ix()).size(), '\0')); }, {K::IndexHeader}},
    {"IndexWrongPageLength",
     [](const Block& b) { Bytes x = Read(b.ix()); PutI32(x, kSlotLen, 1001); Write(b.ix(), x); }, {K::IndexHeader}},
    {"RootOutOfRange",
     [](const Block& b) { Bytes x = Read(b.ix()); PutI32(x, kRootOrKeyCount, 99999); Write(b.ix(), x); },
     {K::PageRef}},
    {"ChildOutOfRange",
     [](const Block& b) {
         Bytes x = Read(b.ix());
         const std::int32_t root = I32(x, kRootOrKeyCount);
         PutI32(x, static_cast<std::size_t>(root * kRowSize + 2), -7);  // the root's LeftPage
         Write(b.ix(), x);
     },
     {K::PageRef}},
    {"ChildIsItsOwnParent",
     [](const Block& b) {
         Bytes x = Read(b.ix());
         const std::int32_t root = I32(x, kRootOrKeyCount);
         PutI32(x, static_cast<std::size_t>(root * kRowSize + 2), root);
         Write(b.ix(), x);
     },
     {K::PageShared, K::TooDeep, K::Unbalanced}},
    {"PageOverfull",
     [](const Block& b) {
         Bytes x = Read(b.ix());
         const std::int32_t root = I32(x, kRootOrKeyCount);
         PutU16(x, static_cast<std::size_t>(root * kRowSize), 63);
         Write(b.ix(), x);
     },
     {K::PageOverfull}},
    {"PageItemCountHuge",
     [](const Block& b) { Bytes x = Read(b.ix()); PutU16(x, kRowSize, 0xFFFF); Write(b.ix(), x); }, {K::PageOverfull}},
    {"IndexFreeChainCycle",
     [](const Block& b) {
         Bytes x = Read(b.ix());
         const std::int32_t root = I32(x, kRootOrKeyCount);
         PutI32(x, kFreeHead, root);
         PutI32(x, kFreeCount, 1);
         PutI32(x, static_cast<std::size_t>(root * kRowSize), root);
         Write(b.ix(), x);
     },
     {K::FreeChainCycle, K::PageUsedAndFree}},
    {"JournalEmpty", [](const Block& b) { Write(b.dia(), ""); }, {K::JournalEmpty}},
    {"JournalUnknownRecord", [](const Block& b) { Write(b.dia(), Bytes("\0\x88\x13", 3) + Bytes(40, '\x01')); },
     {K::JournalDirty}},
    {"JournalPageBeyondIndex",
     [](const Block& b) {
         // A page record of one item whose page number lies far beyond the index file.
         Bytes rec(6 + (kKeyLen + 9) + 8, '\0');
         PutU16(rec, 0, 1);
         PutU16(rec, 2, 1);
         PutI32(rec, 6 + kKeyLen + 9, 999999);
         Write(b.dia(), Bytes(1, '\0') + rec);
     },
     {K::JournalDirty}},
};

class DamagedBlock : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBlock, IsRefusedOrReadWithoutHarmAndNamedByTheChecker) {
    const Damage& d = GetParam();
    TempFolder dir("bfdamage");
    const Block blk{dir.path()};
    MakeSoundBlock(blk);
    d.apply(blk);

    const isam::CheckReport report = isam::CheckFileBlock(blk.name());
    bool named = false;
    for (const isam::CheckFinding& f : report.findings) named = named || d.named.count(f.kind) != 0;
    EXPECT_TRUE(named) << "the checker does not name the damage";

    const std::uintmax_t datSize = fs::file_size(blk.dat()), ixSize = fs::file_size(blk.ix());
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, blk.name());
    if (!isam::IsamSucceeded) {
        EXPECT_NE(isam::IsamError, 0);
        EXPECT_FALSE(text::ErrorText(isam::IsamError).empty());
        EXPECT_EQ(b, nullptr);
    } else {
        isam::ClearKey(b, 1);
        int walked = 0;
        for (;;) {
            std::int32_t r = 0;
            std::string key;
            isam::NextKey(b, 1, r, key);
            if (!isam::IsamSucceeded) break;
            ASSERT_LE(++walked, kKeys) << "the key walk does not end";
        }
        std::vector<char> rec(kRecordLen);
        const std::int32_t len = isam::FileLen(b);
        for (std::int32_t r = 1; r < len && r <= kKeys + 1; ++r) isam::GetRec(b, r, rec.data());
        isam::CloseFileBlock(b);
    }
    // Reading writes nothing beyond the files' ends.
    EXPECT_LE(fs::file_size(blk.dat()), datSize);
    EXPECT_LE(fs::file_size(blk.ix()), ixSize);
}

// A header that counts more records or pages than its file holds would make
// the next addition write far past the end of the file (a fuzzer found a
// 37 121-slot header on a 146-byte file growing it to 693 MB). Such a block
// is not opened, and its files stay as they are.
TEST(DamagedBlockCounts, HeaderCountingBeyondTheFileIsRefusedUntouched) {
    const struct {
        const char* what;
        std::function<void(const Block&)> apply;
    } cases[] = {
        {"data slots", [](const Block& b) { Bytes d = Read(b.dat()); PutI32(d, kSlotCount, I32(d, kSlotCount) + 2); Write(b.dat(), d); }},
        {"index pages", [](const Block& b) { Bytes x = Read(b.ix()); PutI32(x, kSlotCount, I32(x, kSlotCount) + 5); Write(b.ix(), x); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir("bfcounts");
        const Block blk{dir.path()};
        MakeSoundBlock(blk);
        c.apply(blk);
        const Bytes dat = Read(blk.dat()), ix = Read(blk.ix());
        isam::TIsamFileBlock* b = nullptr;
        isam::OpenFileBlock(b, blk.name());
        EXPECT_FALSE(isam::IsamSucceeded);
        EXPECT_EQ(isam::IsamError, 10060);  // "Fler än 750 index/fel dosfil"
        EXPECT_EQ(b, nullptr);
        if (b != nullptr) isam::CloseFileBlock(b);
        EXPECT_EQ(Read(blk.dat()), dat);
        EXPECT_EQ(Read(blk.ix()), ix);
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedBlock, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace
}  // namespace reliability
