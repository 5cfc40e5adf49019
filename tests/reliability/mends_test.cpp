// The mends the reliability campaign made, each shown at the fault it
// mends: a file block is created and deleted so that a stop at any file
// operation leaves the whole block or none of it, and a base whose account
// or voucher file was never finished opens with an empty one, while a file
// that exists but cannot be opened is never overwritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "bookkeeping/bftestsupport.h"
#include "recordstore/checker.h"
#include "recordstore/efiler.h"
#include "recordstore/faultfs.h"
#include "reliability/harness.h"

namespace reliability {
namespace {

const std::vector<isam::KeyInfo> kKeys{{5, 1}};
constexpr std::int32_t kRecordLen = 73;

void StartStore() {
    isam::InitIsam(0, 16);
    ASSERT_TRUE(isam::IsamSucceeded || isam::IsamError == 10450);
}

// A block holding one record and its key.
void MakeOldBlock(const std::string& name) {
    isam::CreateFileBlock(name, kRecordLen, 1, kKeys);
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, name);
    ASSERT_TRUE(isam::IsamSucceeded);
    std::vector<char> rec(kRecordLen, 0);
    const std::string bet = "1910";  // the account number, string[4] at offset 4
    rec[4] = static_cast<char>(bet.size());
    std::copy(bet.begin(), bet.end(), rec.begin() + 5);
    std::int32_t r = 0;
    isam::AddRec(b, r, rec.data());
    isam::AddKey(b, 1, r, bet);
    isam::CloseFileBlock(b);
    ASSERT_TRUE(isam::IsamSucceeded);
}

// What a stop left: no data file (the block does not exist), or a block
// that passes the checker, holding `records` records.
void ExpectWholeOrNone(const std::string& name, std::set<int> allowedRecords, std::uint64_t n) {
    if (!fs::exists(name + ".DAT")) return;
    const isam::CheckReport r = isam::CheckFileBlock(name);
    EXPECT_TRUE(r.ok()) << "stopp vid operation " << n << ": " << (r.findings.empty() ? "" : r.findings[0].what);
    EXPECT_TRUE(allowedRecords.count(r.liveRecords)) << "stopp vid operation " << n << ": " << r.liveRecords;
}

struct BlockStopCase {
    const char* name;
    bool oldBlock;  // a block exists before
    bool create;    // CreateFileBlock, else DeleteFileBlock
    std::set<int> allowedRecords;
};

const BlockStopCase kBlockCases[] = {
    {"CreateNew", false, true, {0}},
    {"CreateOverOld", true, true, {0, 1}},
    {"Delete", true, false, {1}},
};

class BlockStops : public ::testing::TestWithParam<BlockStopCase> {};

TEST_P(BlockStops, LeaveTheWholeBlockOrNone) {
    const BlockStopCase& c = GetParam();
    StartStore();
    for (std::uint64_t n = 1;; ++n) {
        TempFolder dir("bfmend");
        const std::string name = (dir.path() / "Konto01").string();
        if (c.oldBlock) MakeOldBlock(name);
        isam::FaultInjectingFileSystem frozen;
        frozen.setCountedKinds(isam::FsChanging);
        frozen.freezeAt(n);  // from operation n on nothing reaches the files: the program stopped there
        {
            isam::ScopedFileSystem guard(frozen);
            if (c.create) isam::CreateFileBlock(name, kRecordLen, 1, kKeys);
            else isam::DeleteFileBlock(name);
        }
        ExpectWholeOrNone(name, c.allowedRecords, n);
        if (!frozen.faultHappened()) {
            EXPECT_GT(n, 3u) << "the operation took fewer steps than expected";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mends, BlockStops, ::testing::ValuesIn(kBlockCases),
                         [](const ::testing::TestParamInfo<BlockStopCase>& info) { return info.param.name; });

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class UnfinishedBase : public bftest::BaseFixture {
protected:
    fs::path File(const std::string& name) const { return fs::path(dir.str()) / name; }
};

TEST_F(UnfinishedBase, OpensWithEmptyAccountAndVoucherFilesThatWereNeverMade) {
    AddAccount("1910", "Kassa", 100.0);
    bf::CloseBase();
    for (const char* f : {"Konto01.DAT", "Konto01.IX", "Konto01.DIA", "Bf01.DAT", "Bf01.DIA"}) fs::remove(File(f));
    bf::SetCurrentBase(base);
    ASSERT_TRUE(bf::OpenBase());
    EXPECT_EQ(isam::UsedRecs(bf::KontoFile), 0);
    EXPECT_EQ(isam::UsedRecs(bf::VerFile), 0);
    bf::CloseBase();
    for (const char* block : {"Konto01", "Bf01"}) EXPECT_TRUE(isam::CheckFileBlock(File(block).string()).ok()) << block;
}

TEST_F(UnfinishedBase, NeverOverwritesAFileThatCannotBeOpened) {
    AddAccount("1910", "Kassa", 100.0);
    bf::CloseBase();
    // A record length of 0: the data file exists but cannot be opened.
    std::fstream f(File("Konto01.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(12);
    f.write("\0\0\0\0", 4);
    f.close();
    const std::string before = Bytes(File("Konto01.DAT"));
    bf::SetCurrentBase(base);
    EXPECT_FALSE(bf::OpenBase());
    EXPECT_FALSE(bf::BaseOpen);
    EXPECT_EQ(Bytes(File("Konto01.DAT")), before);
}

}  // namespace
}  // namespace reliability
