// Crash points and power loss: every workload is stopped at its changing
// file operations in turn - as a crash of the program, as a power loss that
// takes back everything not flushed, and as a power loss that tears the
// newest unflushed write - and what is left is reopened and checked (see
// harness.h for what must hold).
//
// ./test.sh tries every k-th operation, a different offset per kind of stop;
// BF_RELIABILITY_FULL=1 tries every one of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "reliability/harness.h"

namespace reliability {
namespace {

using Stop = isam::CrashingFileSystem::Stop;

// Stops tried per workload and kind of stop in the reduced run.
constexpr std::uint64_t kReducedStops = 30;
constexpr int kMaxReportedStops = 5;

bool FullRun() {
    const char* full = std::getenv("BF_RELIABILITY_FULL");
    return full != nullptr && std::string(full) == "1";
}

struct CrashCase {
    std::string workload;
    Stop mode;
    std::string name;
};

std::vector<CrashCase> Cases() {
    std::vector<CrashCase> cases;
    for (const Workload& w : Workloads()) {
        cases.push_back({w.name, Stop::Process, w.name + "_program"});
        cases.push_back({w.name, Stop::PowerLoss, w.name + "_strom"});
        cases.push_back({w.name, Stop::TornWrite, w.name + "_riven"});
    }
    return cases;
}

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class CrashPoints : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashPoints, EveryStopLeavesSoundFilesAndTheAcknowledgedWork) {
    const CrashCase& c = GetParam();
    Workload w;
    for (const Workload& candidate : Workloads())
        if (candidate.name == c.workload) w = candidate;
    TempFolder work("bfcrash");
    const Recording rec = Record(w, work.path());
    if (!rec.rebuildAvailable) std::cout << "[ reliability ] verktyget kan inte bygga om en bas: ombyggnaden prövas inte\n";
    for (const std::string& d : rec.unacknowledgedDurability)
        ADD_FAILURE() << "ett godkänt kommando lämnade oskrivna ändringar: " << d;

    std::uint64_t total = 0;
    for (std::uint64_t n : rec.ops) total += n;
    ASSERT_GT(total, 0u);
    const std::uint64_t stride = FullRun() ? 1 : std::max<std::uint64_t>(1, total / kReducedStops);
    const std::uint64_t offset = static_cast<std::uint64_t>(c.mode) % stride;

    int failures = 0;
    std::uint64_t tried = 0;
    SettleTally settled;
    std::uint64_t before = 0;  // operations of the steps before step j
    for (std::size_t j = 0; j < rec.ops.size(); ++j) {
        if (w.steps[j].openFinding != nullptr) {
            std::cout << "[ reliability ] steg " << j + 1 << " stoppas inte: " << w.steps[j].openFinding << "\n";
            before += rec.ops[j];
            continue;
        }
        for (std::uint64_t at = 1; at <= rec.ops[j]; ++at) {
            if ((before + at - 1) % stride != offset) continue;
            ++tried;
            const std::vector<std::string> problems =
                StopAndCheck(w, rec, work.path(), static_cast<int>(j + 1), at, c.mode, &settled);
            if (problems.empty()) continue;
            ++failures;
            std::string text;
            for (const std::string& p : problems) text += "\n  " + p;
            ADD_FAILURE() << "steg " << j + 1 << " (" << w.steps[j].args.back() << "), operation " << at << " av "
                          << rec.ops[j] << ":" << text;
            if (failures >= kMaxReportedStops) return;
        }
        before += rec.ops[j];
    }
    std::cout << "[ reliability ] " << c.name << ": " << tried << " stopp av " << total << " operationer, "
              << settled.found << " poster utan nyckel efter stopp, vid öppningen raderade " << settled.deleted
              << " och försedda med nyckel " << settled.keyed << "\n";
}

INSTANTIATE_TEST_SUITE_P(Workloads, CrashPoints, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

}  // namespace
}  // namespace reliability
