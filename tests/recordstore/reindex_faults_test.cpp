// Every file operation of a small reorganisation and rebuild failed in turn,
// and the program or the machine stopped at every changing one: the old
// records are never lost - they stay live in the data file or in the work
// file - and a restructure run afterwards gives the same block as one that
// never met a failure.
#include "reindex_support.h"

#include "recordstore/crashfs.h"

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

class RecoveryTest : public ReindexTest {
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

    // A restructure after whatever a failure or a stop left: the block as if
    // nothing had gone wrong. Returns whether the data file beside the work
    // file had to be sorted out by hand (10465), which is only right when
    // both files hold every record.
    bool Recover(const std::string& base) {
        bool byHand = false;
        Run(Operation::Restructure, blockName(base));
        if (isam::IsamError == 10465) {
            byHand = true;
            EXPECT_EQ(DataFileView(dataFile(base)).live(), ReorganisedRecords());
            std::filesystem::remove(dataFile(base));
            Run(Operation::Restructure, blockName(base));
        }
        EXPECT_TRUE(isam::IsamSucceeded) << isam::IsamError;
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
        return byHand;
    }

    // The live records of a finished reorganisation.
    std::vector<std::string> ReorganisedRecords() const {
        return {records_[0], records_[1], records_[3], records_[4], records_[5]};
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

class ReindexFaultTest : public RecoveryTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(ReindexFaultTest, AFailureAtAnyFileOperationNeverLosesTheOldRecords) {
    const Operation op = GetParam().operation;
    // A close that fails in the test file system keeps its file open and
    // locked, which no real close does; every other kind of operation fails.
    const unsigned kinds = isam::FsAllKinds & ~isam::FsClose;
    int failures = 0;
    int sortedOutByHand = 0;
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

        if (Recover(base)) ++sortedOutByHand;
    }
    EXPECT_GT(failures, 10);
    EXPECT_EQ(sortedOutByHand, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, ReindexFaultTest,
                         testing::Values(FaultCase{"Reorg", Operation::Reorg},
                                         FaultCase{"Rebuild", Operation::Rebuild},
                                         FaultCase{"Restructure", Operation::Restructure}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
    const char* name;
    Operation operation;
    isam::CrashingFileSystem::Stop stop;
};

class ReindexStopTest : public RecoveryTest, public testing::WithParamInterface<StopCase> {};

// The program stops at the n-th changing file operation: from there on
// nothing reaches the files. A stop of the machine also loses what was not
// flushed, and a torn one keeps half of the newest unflushed write.
TEST_P(ReindexStopTest, AStopAtAnyChangingOperationNeverLosesTheOldRecords) {
    using Stop = isam::CrashingFileSystem::Stop;
    const StopCase& c = GetParam();
    int stops = 0;
    int sortedOutByHand = 0;
    for (std::uint64_t n = 1;; ++n) {
        const std::string base = "S" + std::to_string(n);
        MakeBlock(records_, {3}, kUniqueName, base);

        isam::CrashingFileSystem machine(isam::RealFileSystem(), 0, c.stop);
        isam::FaultInjectingFileSystem program(machine);
        program.setCountedKinds(isam::FsChanging);
        program.freezeAt(n);
        {
            isam::ScopedFileSystem installed(program);
            Run(c.operation, blockName(base));
        }
        if (!program.faultHappened()) break;
        SCOPED_TRACE("stop at changing operation " + std::to_string(n));
        ++stops;
        if (c.stop != Stop::Process) machine.loseUnflushedChanges(c.stop == Stop::TornWrite);
        ExpectRecordsKept(base);
        if (Recover(base)) ++sortedOutByHand;
    }
    EXPECT_GT(stops, 10);
    EXPECT_EQ(sortedOutByHand, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ReindexStopTest,
    testing::Values(StopCase{"ReorgProgram", Operation::Reorg, isam::CrashingFileSystem::Stop::Process},
                    StopCase{"ReorgMachine", Operation::Reorg, isam::CrashingFileSystem::Stop::PowerLoss},
                    StopCase{"RebuildProgram", Operation::Rebuild, isam::CrashingFileSystem::Stop::Process},
                    StopCase{"RebuildMachine", Operation::Rebuild, isam::CrashingFileSystem::Stop::PowerLoss},
                    StopCase{"RestructureProgram", Operation::Restructure, isam::CrashingFileSystem::Stop::Process},
                    StopCase{"RestructureMachine", Operation::Restructure, isam::CrashingFileSystem::Stop::PowerLoss},
                    StopCase{"RestructureTornWrite", Operation::Restructure,
                             isam::CrashingFileSystem::Stop::TornWrite}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
