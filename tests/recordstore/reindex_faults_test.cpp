// Every file operation of a small reorganisation and rebuild failed in turn:
// the old records are never lost - they stay live in the data file or in
// the work file - and a restructure run afterwards gives the same block as
// one that never met a failure.
#include "reindex_support.h"

#include <cerrno>
#include <filesystem>

namespace {

using namespace reindextest;
using storetest::FileThere;

enum class Operation { Reorg, Rebuild, Restructure };

struct FaultCase {
    const char* name;
    Operation operation;
};

class ReindexFaultTest : public ReindexTest, public testing::WithParamInterface<FaultCase> {
protected:
    // Records 1..6, slot 3 free, record 5 repeating record 2's name.
    const std::vector<std::string> records_{Rec("anna", "", "1"), Rec("bo", "", "2"),   Rec("carl", "", "3"),
                                            Rec("dan", "", "4"),  Rec("bo", "", "5"),    Rec("eva", "", "6")};
    // What survives a restructure: the live records but the second "bo".
    const std::vector<std::string> survivors_{records_[0], records_[1], records_[3], records_[5]};

    void Run(Operation op, const std::string& name) {
        switch (op) {
        case Operation::Reorg:
            isam::Reorg(name, kRecLen, kRecLen, KeepLive);
            break;
        case Operation::Rebuild:
            isam::Rebuild(name, 1, kUniqueName, NameCodeKey, true);
            break;
        case Operation::Restructure:
            isam::Restructure(name, kRecLen, 1, kUniqueName, kRecLen, NameCodeKey, KeepLive);
            break;
        }
    }

    // Every survivor is live, unchanged, in one of the two files, and
    // neither file holds a live record that was not there before.
    void ExpectRecordsKept(const std::string& base) {
        const std::string data = dir_.file(base + ".DAT");
        const std::string work = dir_.file(base + ".SAV");
        const std::vector<std::string> inData = FileThere(data) ? DataFileView(data).live() : std::vector<std::string>{};
        const std::vector<std::string> inWork = FileThere(work) ? DataFileView(work).live() : std::vector<std::string>{};
        const auto holdsSurvivors = [&](const std::vector<std::string>& live) {
            return std::all_of(survivors_.begin(), survivors_.end(), [&](const std::string& rec) {
                return std::find(live.begin(), live.end(), rec) != live.end();
            });
        };
        EXPECT_TRUE(holdsSurvivors(inData) || holdsSurvivors(inWork));
        for (const auto* live : {&inData, &inWork}) {
            for (const std::string& rec : *live) {
                EXPECT_NE(std::find(records_.begin(), records_.end(), rec), records_.end());
            }
        }
    }
};

TEST_P(ReindexFaultTest, AFailureAtAnyFileOperationNeverLosesTheOldRecords) {
    const Operation op = GetParam().operation;
    // A close that fails in the test file system keeps its file open and
    // locked, which no real close does; every other kind of operation fails.
    const unsigned kinds = isam::FsAllKinds & ~isam::FsClose;
    int failures = 0;
    for (std::uint64_t n = 1;; ++n) {
        const std::string base = "F" + std::to_string(n);
        fastFs_.reset();
        fastFs_.setSkipFlushes(true);
        MakeBlock(records_, {3}, kUniqueName, base);

        fastFs_.reset();
        fastFs_.setSkipFlushes(true);
        fastFs_.setCountedKinds(kinds);
        fastFs_.failAt(n, EIO);
        Run(op, blockName(base));
        const bool faulted = fastFs_.faultHappened();
        const bool succeeded = isam::IsamSucceeded;
        fastFs_.reset();
        fastFs_.setSkipFlushes(true);
        if (!faulted) break;
        SCOPED_TRACE("failure at operation " + std::to_string(n));
        if (!succeeded) ++failures;
        ExpectRecordsKept(base);

        // Sorting out what a failure left: with both files present the work
        // file holds the old records and the new data file goes.
        if (FileThere(workFile(base)) && FileThere(dataFile(base))) {
            Run(Operation::Reorg, blockName(base));
            EXPECT_EQ(isam::IsamError, 10465);
            std::filesystem::remove(dataFile(base));
        }
        Run(Operation::Restructure, blockName(base));
        ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        const DataFileView data(dataFile(base));
        EXPECT_EQ(data.live(), survivors_);
        // The record numbers depend on whether the failed run had deleted
        // the second "bo" already; every entry leads to its own record.
        std::vector<std::string> names;
        for (const storetest::Entry& e : Walk(1, base)) {
            names.push_back(e.key);
            EXPECT_EQ(Field(data.slot(e.ref).data(), kNameAt, kNameLen), e.key);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"anna", "bo", "dan", "eva"}));
        EXPECT_FALSE(FileThere(workFile(base)));
        EXPECT_TRUE(isam::CheckFileBlock(blockName(base)).ok());
    }
    EXPECT_GT(failures, 10);
}

INSTANTIATE_TEST_SUITE_P(Operations, ReindexFaultTest,
                         testing::Values(FaultCase{"Reorg", Operation::Reorg},
                                         FaultCase{"Rebuild", Operation::Rebuild},
                                         FaultCase{"Restructure", Operation::Restructure}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
