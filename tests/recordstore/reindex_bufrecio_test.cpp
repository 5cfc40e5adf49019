// Buffered record input and output: the size of the buffers, the read-ahead
// window over a data file, and the write-behind numbering of new records.
#include "reindex_support.h"

namespace {

using namespace reindextest;

// The count is 32768 / len when at least two records fit, otherwise 0; lengths of zero or below
// also give 0. For example, 48 gives 682, 16384 gives exactly 2, and at 16385 only one fits, so
// the result is 0.
TEST(RecordBufferSize, HoldsWhatFitsIn32KiBButNeverFewerThanTwoRecords) {
    const struct {
        std::int32_t len;
        int records;
    } cases[] = {{0, 0}, {-5, 0}, {1, 32768}, {48, 682}, {952, 34}, {10000, 3}, {16384, 2}, {16385, 0}, {65535, 0}};
    for (const auto& c : cases) EXPECT_EQ(isam::BufferedRecordCount(c.len), c.records) << c.len;
}

class ReadAheadTest : public ReindexTest {
protected:
    // A data file of `count` records whose first bytes name their number.
    void MakeNumbered(int count, std::int32_t len) {
        std::vector<std::string> records;
        for (int r = 1; r <= count; ++r) {
            std::string rec(static_cast<std::size_t>(len), '\0');
            // Bytes 4 to 9 hold "rec" followed by the last three digits of 1000 + r: r = 7 gives
            // "rec007".
            rec.replace(4, 6, "rec" + std::to_string(1000 + r).substr(1));
            records.push_back(rec);
        }
        MakeBlock(records, {}, {});
        file_.SetName(dataFile());
        ASSERT_TRUE(isam::OpenExisting(file_, false, true));
    }
    void TearDown() override {
        if (file_.IsOpen()) isam::CloseFile(file_);
        ReindexTest::TearDown();
    }

    // Reads of records counted by the file system.
    int CountReads(const std::function<void()>& work) {
        int reads = 0;
        // The hook counts each read on the fixture's file system while the work runs.
        fastFs_.setHook([&](const isam::FsEvent& e) {
            if (e.kind == isam::FsRead) ++reads;
            return isam::FsDecision{};
        });
        work();
        // The hook captured the local counter, so it is removed before returning.
        fastFs_.setHook(nullptr);
        return reads;
    }

    isam::TIsamFileHandle file_;
};

TEST_F(ReadAheadTest, ReadsEveryRecordOfTheFileThroughFewReads) {
    // 32768 / 4096 = 8 records.
    constexpr std::int32_t kLen = 4096;  // eight records per window
    MakeNumbered(20, kLen);
    isam::RecordReadAhead reader;
    ASSERT_TRUE(reader.Start(file_, kLen));
    EXPECT_EQ(reader.Capacity(), 8);
    std::string rec(kLen, '\0');
    std::vector<std::string> seen;
    const int reads = CountReads([&] {
        // The loop stops at the first failed read, which happens just past the last record.
        for (std::int32_t r = 1; reader.Read(r, rec.data()); ++r) seen.push_back(rec.substr(4, 6));
    });
    EXPECT_EQ(isam::IsamError, 10070);  // the end of the file
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.front(), "rec001");
    EXPECT_EQ(seen.back(), "rec020");
    // Twenty records in windows of eight need three reads.
    EXPECT_EQ(reads, 3);  // 1-8, 9-16, 17-20
}

TEST_F(ReadAheadTest, AReadOutsideTheWindowRefillsItFromThatRecord) {
    constexpr std::int32_t kLen = 4096;
    MakeNumbered(20, kLen);
    isam::RecordReadAhead reader;
    ASSERT_TRUE(reader.Start(file_, kLen));
    std::string rec(kLen, '\0');
    // The window is filled starting at record 15, so it holds records 15 to 20 and not 14.
    ASSERT_TRUE(reader.Read(15, rec.data()));
    EXPECT_EQ(rec.substr(4, 6), "rec015");
    EXPECT_NE(reader.CachedCopy(20), nullptr);
    EXPECT_EQ(reader.CachedCopy(14), nullptr);
    // A copy changed in the window is what later reads of the window see.
    reader.CachedCopy(16)[0] = 1;
    ASSERT_TRUE(reader.Read(16, rec.data()));
    EXPECT_EQ(rec[0], 1);
    // Record 3 lies outside the window, so one read refills it starting at record 3.
    const int reads = CountReads([&] { ASSERT_TRUE(reader.Read(3, rec.data())); });
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(rec.substr(4, 6), "rec003");
}

TEST_F(ReadAheadTest, ARecordTheFileDoesNotHoldWholeFailsWith10070) {
    constexpr std::int32_t kLen = 100;
    MakeNumbered(3, kLen);
    isam::CloseFile(file_);
    std::string bytes = storetest::ReadWholeFile(dataFile());
    // Half a record is appended, leaving a partial fourth record.
    storetest::WriteWholeFile(dataFile(), bytes + std::string(kLen / 2, 'x'));  // half a fourth record
    ASSERT_TRUE(isam::OpenExisting(file_, false, true));
    isam::RecordReadAhead reader;
    ASSERT_TRUE(reader.Start(file_, kLen));
    std::string rec(kLen, '\0');
    EXPECT_TRUE(reader.Read(3, rec.data()));
    EXPECT_FALSE(reader.Read(4, rec.data()));
    EXPECT_EQ(isam::IsamError, 10070);
    isam::ResetStatus();
    // The status was reset, so this error comes from the negative record number alone.
    EXPECT_FALSE(reader.Read(-1, rec.data()));
    EXPECT_EQ(isam::IsamError, 10070);
}

TEST_F(ReindexTest, WriteBehindNumbersRecordsAsTheyWillBeStored) {
    isam::CreateFileBlock(blockName(), kRecLen, 0, {});
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlockMode(b, blockName(), isam::OpenMode{false, false, false});
    ASSERT_TRUE(isam::IsamSucceeded);
    isam::RecordWriteBehind writer;
    ASSERT_TRUE(writer.Start(*b));
    const int perBlock = writer.Capacity();
    // On an empty file the capacity equals BufferedRecordCount(kRecLen).
    ASSERT_EQ(perBlock, 32768 / kRecLen);
    std::vector<std::string> written;
    for (int i = 1; i <= perBlock + 3; ++i) {
        written.push_back(Rec("w" + std::to_string(i)));
        std::int32_t r = 0;
        ASSERT_TRUE(writer.Add(written.back().data(), r));
        // Add hands out the record number before the record is written, counting from 1 on an
        // empty file.
        EXPECT_EQ(r, i);
    }
    // FileLen is one more than the number of records stored, as both tests here show. So perBlock
    // + 1 means a full buffer has been written and three records are still in memory.
    EXPECT_EQ(isam::FileLen(b), perBlock + 1);  // the first block is out; three records wait
    ASSERT_TRUE(writer.Release());
    EXPECT_EQ(isam::FileLen(b), perBlock + 4);
    isam::CloseFileBlock(b);
    ASSERT_TRUE(isam::IsamSucceeded);
    // The live records on disk match the order in which they were added.
    EXPECT_EQ(DataFileView(dataFile()).live(), written);
}

TEST_F(ReindexTest, WriteBehindAddsRecordsOneByOneToAFileThatIsNotEmpty) {
    MakeBlock({Rec("first")}, {}, {});
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlockMode(b, blockName(), isam::OpenMode{false, false, false});
    ASSERT_TRUE(isam::IsamSucceeded);
    isam::RecordWriteBehind writer;
    ASSERT_TRUE(writer.Start(*b));
    // A file that already holds records gives a capacity of 0, so each Add is written at once:
    // FileLen is 3 right after record 2 is added.
    EXPECT_EQ(writer.Capacity(), 0);
    std::int32_t r = 0;
    ASSERT_TRUE(writer.Add(Rec("second").data(), r));
    EXPECT_EQ(r, 2);
    EXPECT_EQ(isam::FileLen(b), 3);
    ASSERT_TRUE(writer.Release());
    isam::CloseFileBlock(b);
    EXPECT_EQ(DataFileView(dataFile()).live(), (std::vector<std::string>{Rec("first"), Rec("second")}));
}

}  // namespace
