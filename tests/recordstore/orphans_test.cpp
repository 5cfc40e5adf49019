// Settling records left without their keys: what a stop between AddRec and
// AddKey (or between DeleteKey and DeleteRec) leaves is found when the
// counts differ, and each record is deleted or keyed as its rule says; the
// block then passes the integrity checker and no slot is lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "recordstore/checker.h"
#include "recordstore/orphans.h"
#include "recordstore/storetest.h"

namespace {

using storetest::Record;
using storetest::WalkIndex;

constexpr int kRecordLen = 32;
constexpr std::size_t kKeyAt = 4;
constexpr std::size_t kKeyLen = 6;

// The key of a test record: its six bytes after DataStatus.
isam::IsamKeyStr KeyOfRecord(const unsigned char* record, int) {
    return std::string(reinterpret_cast<const char*>(record) + kKeyAt, kKeyLen);
}

std::string KeyOf(const std::string& tag) { return Record(kRecordLen, tag).substr(kKeyAt, kKeyLen); }

class SettleOrphans : public storetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        b_ = createAndOpen("T", kRecordLen, {{10, 1}});
    }
    void TearDown() override {
        if (b_ != nullptr) isam::CloseFileBlock(b_);
        EngineTest::TearDown();
    }

    // A record with its key, as a completed addition leaves it.
    std::int32_t addKeyed(const std::string& tag) {
        const std::int32_t r = addWithoutKey(tag);
        isam::AddKey(b_, 1, r, KeyOf(tag));
        EXPECT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        return r;
    }
    // A record without its key, as a stop after AddRec leaves it.
    std::int32_t addWithoutKey(const std::string& tag) {
        const std::string rec = Record(kRecordLen, tag);
        std::int32_t r = 0;
        isam::AddRec(b_, r, rec.data());
        EXPECT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        return r;
    }
    isam::SettleCounts settle(isam::OrphanRule rule) {
        isam::SettleCounts counts;
        EXPECT_TRUE(isam::SettleOrphans(b_, rule, &counts)) << isam::IsamError;
        return counts;
    }
    // The block as the checker sees it once closed.
    isam::CheckReport checked() {
        isam::CloseFileBlock(b_);
        return isam::CheckFileBlock(blockName());
    }
    static isam::OrphanRule unlessTaken() { return {KeyOfRecord, isam::KeyUnlessTaken}; }

    isam::TIsamFileBlock* b_ = nullptr;
};

TEST_F(SettleOrphans, ASoundBlockIsNotEvenCompared) {
    addKeyed("1910");
    addKeyed("1920");
    const isam::SettleCounts counts = settle(unlessTaken());
    EXPECT_FALSE(counts.compared);
    EXPECT_EQ(counts.orphans, 0);
    EXPECT_EQ(isam::UsedRecs(b_), 2);
}

TEST_F(SettleOrphans, ARecordWhoseKeyIsFreeGetsIt) {
    addKeyed("1910");
    const std::int32_t orphan = addWithoutKey("1920");
    ASSERT_TRUE(checked().has(isam::CheckKind::RecordWithoutEntry));
    isam::OpenFileBlock(b_, blockName());

    const isam::SettleCounts counts = settle(unlessTaken());
    EXPECT_TRUE(counts.compared);
    EXPECT_EQ(counts.orphans, 1);
    EXPECT_EQ(counts.keyed, 1);
    EXPECT_EQ(counts.deleted, 0);
    std::int32_t found = 0;
    isam::FindKey(b_, 1, found, KeyOf("1920"));
    EXPECT_TRUE(isam::IsamSucceeded);
    EXPECT_EQ(found, orphan);
    EXPECT_EQ(isam::UsedRecs(b_), isam::EntryCount(b_, 1));
    const isam::CheckReport r = checked();
    EXPECT_TRUE(r.ok()) << (r.findings.empty() ? "" : r.findings.front().what);
}

TEST_F(SettleOrphans, ARecordWhoseKeyAnotherHoldsIsDeletedAndItsSlotFreed) {
    // An addition stopped after its record, then run again: the second run
    // stored a second record with the key.
    const std::int32_t orphan = addWithoutKey("1910");
    const std::int32_t again = addKeyed("1910");

    const isam::SettleCounts counts = settle(unlessTaken());
    EXPECT_EQ(counts.orphans, 1);
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(isam::UsedRecs(b_), 1);
    EXPECT_EQ(isam::NextRecordNumber(b_), orphan);  // the slot is free for the next addition
    const std::vector<storetest::Entry> entries = WalkIndex(b_, 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().ref, again);
    EXPECT_TRUE(checked().ok());
}

TEST_F(SettleOrphans, OfTwoRecordsWithoutKeyAndTheSameKeyTheFirstGetsItTheOtherGoes) {
    const std::int32_t first = addWithoutKey("3010");
    addWithoutKey("3010");
    addKeyed("4010");

    const isam::SettleCounts counts = settle(unlessTaken());
    EXPECT_EQ(counts.orphans, 2);
    EXPECT_EQ(counts.keyed, 1);
    EXPECT_EQ(counts.deleted, 1);
    std::int32_t found = 0;
    isam::FindKey(b_, 1, found, KeyOf("3010"));
    EXPECT_EQ(found, first);
    EXPECT_TRUE(checked().ok());
}

TEST_F(SettleOrphans, AFileWhoseKeysMayRepeatKeepsEveryRecord) {
    addKeyed("Anna");
    addWithoutKey("Anna");  // a second label with the same first line
    const isam::SettleCounts counts = settle({KeyOfRecord, isam::AlwaysKey});
    EXPECT_EQ(counts.keyed, 1);
    EXPECT_EQ(isam::UsedRecs(b_), 2);
    EXPECT_EQ(WalkIndex(b_, 1).size(), 2u);
    EXPECT_TRUE(checked().ok());
}

TEST_F(SettleOrphans, AnEntryToAFreeSlotIsRemoved) {
    const std::int32_t gone = addKeyed("1910");
    addKeyed("1920");
    isam::DeleteRec(b_, gone);  // its key was left behind
    ASSERT_TRUE(checked().has(isam::CheckKind::EntryTarget));
    isam::OpenFileBlock(b_, blockName());

    const isam::SettleCounts counts = settle(unlessTaken());
    EXPECT_EQ(counts.danglingEntries, 1);
    EXPECT_EQ(counts.orphans, 0);
    std::int32_t found = 0;
    isam::FindKey(b_, 1, found, KeyOf("1910"));
    EXPECT_FALSE(isam::IsamSucceeded);
    EXPECT_TRUE(checked().ok());
}

TEST_F(SettleOrphans, ADeletedRecordLosesItsEntriesInEveryIndex) {
    isam::CloseFileBlock(b_);
    b_ = createAndOpen("M", kRecordLen, {{10, 1}, {10, 0}});
    const std::string rec = Record(kRecordLen, "5010");
    std::int32_t first = 0, second = 0;
    for (std::int32_t* r : {&first, &second}) {
        isam::AddRec(b_, *r, rec.data());
        isam::AddKey(b_, 1, *r, KeyOf("5010"));
    }
    isam::AddKey(b_, 2, first, KeyOf("5010"));  // the second stopped before its unique key

    const isam::SettleCounts counts = settle(unlessTaken());
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(WalkIndex(b_, 1).size(), 1u);
    EXPECT_EQ(WalkIndex(b_, 2).size(), 1u);
    isam::CloseFileBlock(b_);
    const isam::CheckReport r = isam::CheckFileBlock(blockName("M"));
    EXPECT_TRUE(r.ok()) << (r.findings.empty() ? "" : r.findings.front().what);
}

TEST_F(SettleOrphans, AFailureIsReportedAndTheRestIsFoundAtTheNextOpening) {
    addWithoutKey("1910");
    addWithoutKey("1920");
    fastFs_.failAt(fastFs_.count() + 1, EIO);
    isam::SettleCounts counts;
    EXPECT_FALSE(isam::SettleOrphans(b_, unlessTaken(), &counts));
    EXPECT_NE(isam::IsamError, 0);

    isam::CloseFileBlock(b_);
    isam::OpenFileBlock(b_, blockName());
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    settle(unlessTaken());
    EXPECT_EQ(isam::EntryCount(b_, 1), 2);
    EXPECT_TRUE(checked().ok());
}

}  // namespace
