// The crash harness: runs workloads of real bftulo commands on a data
// directory, stops the tool at a chosen file operation (see
// recordstore/crashfs.h), reopens what it left and checks it.
//
// What "passes after a stop" means, for a stop inside command j of a
// workload (commands 1..j-1 have reported success):
//   1. Every file block of the data directory whose journal is clean passes
//      the integrity checker as the stop left it, apart from live records
//      without their keys, which the next opening settles.
//   2. Opening the base file and every base in use with the tool succeeds
//      (this replays any journal that holds an unfinished update); after
//      that every block passes the checker and every journal is one byte.
//   3. Every item of the bookkeeping - a base's name, an account's fixed
//      fields and opening balance, a voucher - is as it was after command
//      j-1 or as it is after command j run without a stop: nothing that
//      commands 1..j-1 stored is lost, and nothing appears from nowhere.
//      Accounts the interrupted command did not touch keep their key.
//   4. A command that can be repeated (plan import, reset, rebuild, account
//      add, set and delete) run again completes: the state is then exactly
//      the one after command j without a stop, with no second record of an
//      account. A record a stop left without its key (step 1 passes it over)
//      has been settled by the opening of step 2: the harness counts them.
//   5. `base rebuild` of every base in use succeeds, leaves every block
//      sound, and gives each account the debit, credit and closing balance
//      recomputed from its opening balance and the stored vouchers, and the
//      base the voucher count and totals recomputed from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "recordstore/crashfs.h"
#include "support/tempdir.h"

namespace reliability {

namespace fs = std::filesystem;

// A fresh folder under the test temporary folder, removed at the end.
using TempFolder = testfakes::TempDir;

// ---- running the tool -------------------------------------------------------

// Records a stop left without their keys, and how an opening settled them:
// deleted (as before the addition) or given their keys.
struct SettleTally {
    std::uint64_t found = 0, deleted = 0, keyed = 0;
};

struct ToolResult {
    int status = -1;  // exit status; -1 when the tool did not end normally
    std::string out, err;
    std::uint64_t ops = 0;                // changing file operations it performed
    std::vector<std::string> unflushed;   // changes a power loss at its end would take back
    SettleTally settled;                  // records it settled when it opened its files
};

// Where and how a run goes: the data directory, the private home folder for
// the configuration, the stop (0: none) and its kind.
struct RunSetup {
    fs::path dataDir;
    fs::path home;
    std::uint64_t crashAt = 0;
    isam::CrashingFileSystem::Stop mode = isam::CrashingFileSystem::Stop::Process;
};

// Runs bftulo (BFTULO_BIN) with the arguments under the crash seam.
ToolResult RunTool(const RunSetup& setup, const std::vector<std::string>& args);

// ---- the bookkeeping as the files hold it -------------------------------------

struct AccountState {
    std::string fixed;  // number, name, side, secret, budget, opening balance
    std::string moves;  // debit, credit, closing balance
    bool keyed = false;
};

struct BaseState {
    std::string info;                    // name and period
    std::map<std::string, AccountState> accounts;  // by account number
    std::multiset<std::string> vouchers;           // number, date, text and rows
    std::int32_t voucherCount = 0;
    double sumAll = 0, sum1020 = 0;
    bool readable = false;
};

struct State {
    std::map<int, BaseState> bases;  // bases in use, by number
};

// Reads the state with the record store in this process; the blocks are
// opened (so an unfinished update is undone) and closed again.
State ReadState(const fs::path& dataDir);

// ---- checks ---------------------------------------------------------------------

// Blocks of the data directory (file names without extension).
std::vector<std::string> BlocksIn(const fs::path& dataDir);
// Findings of the checker, empty when all is well. Right after a stop
// (afterStop) a block that its next opening finishes - an update in its
// journal, a rebuild cut off - is passed over; otherwise every block must
// pass and no reorganisation's work file may be left.
std::vector<std::string> CheckBlocks(const fs::path& dataDir, bool afterStop);
// Items of `now` that are neither as in `before` nor as in `after`.
std::vector<std::string> CompareItems(const State& before, const State& after, const State& now);
// Differences between two states, everything compared (a second record of
// an account included).
std::vector<std::string> CompareExactly(const State& expected, const State& now);
// Accounts and totals that differ from a recomputation from the opening
// balances and the stored vouchers.
std::vector<std::string> CheckRecomputed(const fs::path& dataDir);

// ---- workloads ----------------------------------------------------------------------

struct Step {
    std::vector<std::string> args;  // without --data-dir
    bool repeatable = false;        // running it again after a stop completes it
    // A fault found here that is not mended yet: the step runs, but is not
    // stopped. Remove it with the mend.
    const char* openFinding = nullptr;
};

struct Workload {
    std::string name;
    std::vector<Step> steps;
    // Files the steps read (plan files, templates), written into this folder.
    std::map<std::string, std::string> inputFiles;
};

std::vector<Workload> Workloads();

// The recorded run of a workload without stops: per step the data directory
// after it, the operations it took and the state it left.
struct Recording {
    bool rebuildAvailable = true;      // this build's tool can rebuild a base
    std::vector<fs::path> snapshots;   // [0] empty directory; [j] after step j
    std::vector<std::uint64_t> ops;    // [j-1] operations of step j
    std::vector<State> states;         // [0] empty; [j] after step j
    std::vector<std::string> unacknowledgedDurability;  // steps that ended with unflushed changes
};

// Steps that rebuild a base are left out when the tool cannot rebuild
// (a build without the record store's rebuild); the checks of rule 5 are
// then skipped too.
Recording Record(Workload& w, const fs::path& work);
// Whether the tool rebuilds a base (tried in a scratch folder under work).
bool RebuildAvailable(const fs::path& work);

// Stops step `step` (1-based) at its operation `at` and checks everything
// above; returns what went wrong (empty when all holds). Records found
// without key and settled are added to *settled.
std::vector<std::string> StopAndCheck(const Workload& w, const Recording& rec, const fs::path& work, int step,
                                      std::uint64_t at, isam::CrashingFileSystem::Stop mode,
                                      SettleTally* settled = nullptr);

}  // namespace reliability
