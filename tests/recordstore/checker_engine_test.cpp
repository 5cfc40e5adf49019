// The integrity checker on blocks the engine wrote: thousands of additions
// (page splits and moves to neighbours), deletions (borrowing, merges, root
// collapse, free records and pages) and additions again (reuse of free slots
// and pages) must leave a block the checker finds sound, with the figures the
// operations imply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "recordstore/checker.h"
#include "recordstore/checker_blockwriter.h"
#include "recordstore/efiler.h"
#include "recordstore/faultfs.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kRecordLen = 32;
constexpr int kPageBuffers = 200;

// Numbers 0..n-1 in a fixed shuffled order.
std::vector<int> Shuffled(int n, std::uint32_t seed) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
    for (int i = n - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(v[static_cast<std::size_t>(i)], v[(seed >> 8) % static_cast<std::uint32_t>(i + 1)]);
    }
    return v;
}

std::string NameKey(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "N%07d", n);
    return buffer;
}

std::string GroupKey(int n) { return "G" + std::to_string(n % 13); }

struct Scenario {
    const char* name;
    int added;       // entries added first, in shuffled order
    int deleted;     // then deleted, the first ones of another shuffled order
    int addedAgain;  // then added with new numbers
};

const Scenario kScenarios[] = {
    {"GrowthOnly", 4000, 0, 0},
    {"DeletesWithMerges", 4000, 3000, 0},
    {"ReuseOfFreeSlotsAndPages", 4000, 3000, 1200},
    {"EverythingDeleted", 700, 700, 0},
};

class CheckerOnEngineBlocks : public testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        // The files are only read back by this process: forcing them to the
        // device after every update would only slow the test down.
        fs_.setSkipFlushes(true);
        ASSERT_EQ(isam::InitIsam(0, kPageBuffers), kPageBuffers) << isam::IsamError;
    }
    void TearDown() override {
        if (block_) isam::CloseFileBlock(block_);
        isam::ExitIsam();
    }

    void add(int n) {
        char record[kRecordLen] = {};  // DataStatus 0
        std::snprintf(record + 4, sizeof record - 4, "post %d", n);
        std::int32_t r = 0;
        isam::AddRec(block_, r, record);
        ASSERT_TRUE(isam::IsamSucceeded) << "AddRec " << n << ": " << isam::IsamError;
        isam::AddKey(block_, 1, r, NameKey(n));
        ASSERT_TRUE(isam::IsamSucceeded) << "AddKey 1 " << n << ": " << isam::IsamError;
        isam::AddKey(block_, 2, r, GroupKey(n));
        ASSERT_TRUE(isam::IsamSucceeded) << "AddKey 2 " << n << ": " << isam::IsamError;
    }

    void remove(int n) {
        std::int32_t r = 0;
        isam::FindKey(block_, 1, r, NameKey(n));
        ASSERT_TRUE(isam::IsamSucceeded) << "FindKey " << n << ": " << isam::IsamError;
        isam::DeleteKey(block_, 1, r, NameKey(n));
        ASSERT_TRUE(isam::IsamSucceeded) << "DeleteKey 1 " << n << ": " << isam::IsamError;
        isam::DeleteKey(block_, 2, r, GroupKey(n));
        ASSERT_TRUE(isam::IsamSucceeded) << "DeleteKey 2 " << n << ": " << isam::IsamError;
        isam::DeleteRec(block_, r);
        ASSERT_TRUE(isam::IsamSucceeded) << "DeleteRec " << n << ": " << isam::IsamError;
    }

    blockwriter::TempDir dir_;
    isam::FaultInjectingFileSystem fs_;
    isam::ScopedFileSystem installed_{fs_};
    isam::TIsamFileBlock* block_ = nullptr;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

TEST_P(CheckerOnEngineBlocks, FindsTheBlockSound) {
    const Scenario& s = GetParam();
    const std::string name = (dir_.path() / "Motor").string();
    isam::CreateFileBlock(name, kRecordLen, 2, {{12, 0}, {3, 1}});
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    isam::OpenFileBlock(block_, name);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;

    for (int n : Shuffled(s.added, 7)) ASSERT_NO_FATAL_FAILURE(add(n));
    const std::vector<int> order = Shuffled(s.added, 99);
    for (int i = 0; i < s.deleted; ++i) ASSERT_NO_FATAL_FAILURE(remove(order[static_cast<std::size_t>(i)]));
    for (int n = 0; n < s.addedAgain; ++n) ASSERT_NO_FATAL_FAILURE(add(s.added + n));
    isam::CloseFileBlock(block_);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;

    const isam::CheckReport report = isam::CheckFileBlock(name);
    std::string findings;
    for (const isam::CheckFinding& f : report.findings) findings += f.what + "\n";
    EXPECT_TRUE(report.ok()) << findings;

    const std::int32_t live = s.added - s.deleted + s.addedAgain;
    EXPECT_EQ(report.liveRecords, live);
    // Free slots are reused before the file grows.
    EXPECT_EQ(report.slotCount, std::max(s.added, live));
    EXPECT_EQ(report.freeRecords, report.slotCount - live);
    ASSERT_EQ(report.indexes.size(), 2u);
    for (const isam::CheckIndexStats& x : report.indexes) EXPECT_EQ(x.entries, live) << "index " << x.number;
    // 63 full leaves under a full root hold 3968 entries; more need a third level.
    if (live > 3968) {
        EXPECT_GE(report.indexes[0].height, 3);
    }
    // Merges give pages back; with every entry gone every page is free.
    if (s.deleted > 0 && s.addedAgain == 0) {
        EXPECT_GT(report.indexes[0].freePages, 0);
    }
    if (live == 0) {
        EXPECT_EQ(report.indexes[0].height, 0);
        EXPECT_EQ(report.indexes[0].freePages, report.indexes[0].pages);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CheckerOnEngineBlocks, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
