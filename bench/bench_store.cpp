// bf_bench_store: the record store against SQLite on the same machine and
// the same data, workload by workload, each measurement in its own process.
// Prints a Markdown table: both times, the ratio record store / SQLite, the
// flushes per operation and the peak memory of each process.
//
//   bf_bench_store [--quick] [--dir FOLDER] [--keys k5u,k5d,k30u,k30d]
//                  [--workloads insert,bulk,lookup,scan] [--records N]
//                  [--inserts N] [--lookups N] [--repeats N] [--buffers N]
//                  [--sqlite-cache-kib N | --equal-memory] [--keep]
#include "benchdata.h"
#include "childrun.h"
#include "machine.h"
#include "workloads.h"

#include "recordstore/pagecache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::Measurement;
using bench::StoreBenchOptions;

// As the first argument, makes main hand the whole argument list to RunAsChild.
constexpr const char* kChildFlag = "--child";
constexpr int kQuickRecords = 20000;
constexpr int kQuickInserts = 200;
constexpr int kQuickLookups = 100000;
// The durable inserts are split over this many child runs for each engine.
constexpr int kInsertRounds = 10;

// What the parent runs: every key set tag crossed with every workload, in list order, with options
// shared by all children.
struct Plan {
    StoreBenchOptions options;
    std::vector<std::string> keySets = {"k5u", "k5d", "k30u", "k30d"};
    std::vector<std::string> workloads = {"insert", "bulk", "lookup", "scan"};
    bool keep = false;
    bool equalMemory = false;  // SQLite's cache gets the memory of the store's page buffers
};

// Splits on commas and drops empty items, so "lookup,,scan," gives lookup and scan.
std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

// The options both the parent and the children take.
bool TakeOption(const std::vector<std::string>& args, std::size_t& i, Plan& plan) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    // value() consumes the next argument, and a missing one reads as 0 in atoi; --quick overwrites
    // three counts, so an option after it overrides it and one before it is lost.
    StoreBenchOptions& o = plan.options;
    if (a == "--dir") o.dir = value();
    else if (a == "--records") o.records = std::atoi(value().c_str());
    else if (a == "--inserts") o.inserts = std::atoi(value().c_str());
    else if (a == "--insert-from") o.insertFrom = std::atoi(value().c_str());
    else if (a == "--insert-to") o.insertTo = std::atoi(value().c_str());
    else if (a == "--lookups") o.lookups = std::atoi(value().c_str());
    else if (a == "--repeats") o.repeats = std::atoi(value().c_str());
    else if (a == "--buffers") o.pageBuffers = std::atoi(value().c_str());
    else if (a == "--sqlite-cache-kib") o.sqliteCacheKiB = std::atoi(value().c_str());
    else if (a == "--keys") plan.keySets = SplitList(value());
    else if (a == "--workloads") plan.workloads = SplitList(value());
    else if (a == "--keep") plan.keep = true;
    else if (a == "--equal-memory") plan.equalMemory = true;
    else if (a == "--quick") {
        o.records = kQuickRecords;
        o.inserts = kQuickInserts;
        o.lookups = kQuickLookups;
    } else return false;
    return true;
}

// Every count is passed explicitly, so a child works with the parent's resolved numbers, including
// those set by --quick or --equal-memory; the key set travels separately as a tag.
std::vector<std::string> ChildOptions(const StoreBenchOptions& o) {
    return {"--dir", o.dir, "--records", std::to_string(o.records), "--inserts", std::to_string(o.inserts),
            "--insert-from", std::to_string(o.insertFrom), "--insert-to", std::to_string(o.insertTo),
            "--lookups", std::to_string(o.lookups), "--repeats", std::to_string(o.repeats), "--buffers",
            std::to_string(o.pageBuffers), "--sqlite-cache-kib", std::to_string(o.sqliteCacheKiB)};
}

// In the child: bf_bench_store --child ENGINE WORKLOAD KEYSET options...
int RunAsChild(const std::vector<std::string>& args) {
    // Arguments are the flag, the engine, the workload and the key set tag, so the options start
    // at index 4.
    if (args.size() < 4) return 2;
    Plan plan;
    for (std::size_t i = 4; i < args.size(); ++i) {
        if (!TakeOption(args, i, plan)) return 2;
    }
    if (!bench::KeySetFromTag(args[3], plan.options.keys)) return 2;
    // Any engine other than "store" runs the SQLite side.
    const Measurement m = args[1] == "store" ? bench::RunStoreWorkload(args[2], plan.options)
                                             : bench::RunSqliteWorkload(args[2], plan.options);
    bench::ReportToParent(m);
    return m.ok ? 0 : 1;
}

// Builds the child's argument list, runs it in its own process and logs a failure to standard
// error, returning the measurement either way.
Measurement Measure(const std::string& engine, const std::string& workload, const std::string& keySet,
                    const StoreBenchOptions& o) {
    std::vector<std::string> args = {kChildFlag, engine, workload, keySet};
    const std::vector<std::string> rest = ChildOptions(o);
    args.insert(args.end(), rest.begin(), rest.end());
    Measurement m = bench::RunChild(args);
    if (!m.ok) std::fprintf(stderr, "%s %s %s failed: %s\n", engine.c_str(), workload.c_str(), keySet.c_str(), m.error.c_str());
    return m;
}

// Sums the times, flushes and counts of the parts; ok holds only if every part succeeded, the last
// non-empty error and the last check win, and peak memory is the largest, since each part is a
// separate process.
void Add(Measurement& total, const Measurement& part) {
    total.ok = total.ok && part.ok;
    if (!part.error.empty()) total.error = part.error;
    total.seconds += part.seconds;
    total.cpuSeconds += part.cpuSeconds;
    total.flushes += part.flushes;
    total.layerFlushes += part.layerFlushes;
    total.count += part.count;
    total.check = part.check;
    total.peakKiB = std::max(total.peakKiB, part.peakKiB);
}

// The durable inserts in rounds, the engines taking turns and each going
// first every other round, so that a disk that is slower for a while (other
// work on the machine) weighs on both alike.
void MeasureInserts(const StoreBenchOptions& o, const std::string& keySet, Measurement& store, Measurement& sqlite) {
    // Both totals start with ok true so that Add's AND can only turn it off.
    store = Measurement{};
    sqlite = Measurement{};
    store.ok = sqlite.ok = true;
    for (int round = 0; round < kInsertRounds; ++round) {
        StoreBenchOptions part = o;
        // Integer division cuts the inserts into touching ranges: with 200 inserts round 0 is
        // 1..20 and round 9 is 181..200; below 10 inserts some rounds get from greater than to.
        part.insertFrom = round * o.inserts / kInsertRounds + 1;
        part.insertTo = (round + 1) * o.inserts / kInsertRounds;
        // Store goes first in even rounds, SQLite in odd ones.
        if (round % 2 == 0) {
            Add(store, Measure("store", "insert", keySet, part));
            Add(sqlite, Measure("sqlite", "insert", keySet, part));
        } else {
            Add(sqlite, Measure("sqlite", "insert", keySet, part));
            Add(store, Measure("store", "insert", keySet, part));
        }
    }
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Time per operation in the unit that reads best.
std::string PerOp(double seconds, std::uint64_t count) {
    if (count == 0) return "-";
    const double us = seconds * 1e6 / static_cast<double>(count);
    if (us >= 1000) return Fixed(us / 1000, 2) + " ms";
    if (us >= 1) return Fixed(us, 2) + " µs";
    return Fixed(us * 1000, 0) + " ns";
}

// A workload without a title shows its own name.
std::string WorkloadTitle(const std::string& w, const StoreBenchOptions& o) {
    if (w == "insert") return "a. durable insert x" + std::to_string(o.inserts);
    if (w == "bulk") return "b. bulk index build, " + std::to_string(o.records) + " records";
    if (w == "lookup") return "c. point lookups x" + std::to_string(o.lookups);
    if (w == "scan") return "d. ordered scan of " + std::to_string(o.records);
    return w;
}

// The target ratio record store / SQLite of a workload; lookups have a
// looser one when the index does not fit in the program's page buffers.
double Target(const std::string& w, bool equalMemory) {
    if (w == "insert") return 1.1;
    if (w == "bulk") return 0.5;
    if (w == "lookup" && !equalMemory) return 2.0 / 3.0;
    return 1.0 / 3.0;
}

void PrintRow(const std::string& w, const std::string& keyName, const Measurement& s, const Measurement& q,
              const StoreBenchOptions& o, bool equalMemory, const Measurement& idleS, const Measurement& idleQ) {
    // With a SQLite time of 0 the ratio is 0, which counts as met.
    const double ratio = q.seconds > 0 ? s.seconds / q.seconds : 0;
    const bool flushes = w == "insert" || w == "bulk";
    // Per insert for the inserts, per build for the bulk build.
    auto per = [&](std::uint64_t n, const Measurement& m) {
        // For inserts the flushes are divided by that engine's own operation count; for the bulk
        // build the total is shown as it is.
        return w == "insert" && m.count > 0 ? static_cast<double>(n) / static_cast<double>(m.count) : static_cast<double>(n);
    };
    // Shown as "store / SQLite (store layer / SQLite layer)".
    const std::string flushText = flushes ? Fixed(per(s.flushes, s), 1) + " / " + Fixed(per(q.flushes, q), 1) + " (" +
                                                Fixed(per(s.layerFlushes, s), 1) + " / " + Fixed(per(q.layerFlushes, q), 1) + ")"
                                          : "-";
    std::string same = "-";
    // Lookups, scan and bulk compare the check values of both engines; inserts show "-".
    if (w == "lookup" || w == "scan" || w == "bulk") same = s.check == q.check ? "yes" : "NO";
    auto mib = [](long kib) { return Fixed(static_cast<double>(kib) / 1024.0, 1); };
    // The processor-time ratio is 0 when SQLite used no processor time.
    const double cpuRatio = q.cpuSeconds > 0 ? s.cpuSeconds / q.cpuSeconds : 0;
    // The last column is each peak less the peak of its idle process.
    std::printf("| %s | %s | %s s (%s) | %s s (%s) | %s | %s | %s | %s | %s | %s / %s | %s / %s |\n", WorkloadTitle(w, o).c_str(),
                keyName.c_str(), Fixed(s.seconds, 3).c_str(), PerOp(s.seconds, s.count).c_str(),
                Fixed(q.seconds, 3).c_str(), PerOp(q.seconds, q.count).c_str(), Fixed(ratio, 2).c_str(),
                Fixed(cpuRatio, 2).c_str(),
                ratio <= Target(w, equalMemory) ? "met" : "missed", flushText.c_str(),
                same.c_str(), mib(s.peakKiB).c_str(), mib(q.peakKiB).c_str(), mib(s.peakKiB - idleS.peakKiB).c_str(),
                mib(q.peakKiB - idleQ.peakKiB).c_str());
    std::fflush(stdout);
}

int RunAsParent(Plan plan) {
    namespace fs = std::filesystem;
    StoreBenchOptions& o = plan.options;
    bool madeDir = false;
    if (o.dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bfbench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a work folder under %s\n", pattern.c_str());
            return 1;
        }
        o.dir = pattern;
        madeDir = true;
    }
    if (plan.equalMemory) {
        // Equal memory overrides --sqlite-cache-kib with the bytes of all page buffers, in KiB,
        // rounded down.
        o.sqliteCacheKiB = static_cast<int>(static_cast<long long>(o.pageBuffers) * sizeof(isam::PageBuffer) / 1024);
    }
    std::printf("%s\n", bench::MachineDescription(o.dir).c_str());
    std::printf("Load before the run: %s\n\n", bench::LoadAverages().c_str());
    std::printf("Record store: %d page buffers (%lld KiB). SQLite %s: journal_mode=DELETE, synchronous=FULL, "
                "cache %d KiB; lookups and scan in one read transaction.\n"
                "Times are wall clock (per operation in brackets); cpu: the ratio of processor time (user + system).\n"
                "Inserts in 10 rounds, the engines taking turns. Best of %d runs for b, c, d. Flushes: fsync + fdatasync system calls per insert (a) or per build (b);\n"
                "in brackets as the file layers count them: the store's file seam / SQLite's xSync and dir-synced deletes.\n"
                "Peak memory: peak resident set of the measuring process; above idle: less that of a process that\n"
                "holds the same test data and does nothing.\n\n",
                o.pageBuffers, static_cast<long long>(o.pageBuffers) * static_cast<long long>(sizeof(isam::PageBuffer)) / 1024,
                bench::SqliteVersion().c_str(), o.sqliteCacheKiB, o.repeats);
    std::printf("| workload | keys | record store | SQLite | store / SQLite | cpu | target | flushes store / SQLite "
                "| same result | peak MiB store / SQLite | above idle MiB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);

    bool allOk = true;
    // An unknown key set ends the run with 2, even after earlier key sets have printed rows.
    for (const std::string& tag : plan.keySets) {
        StoreBenchOptions ko = o;
        if (!bench::KeySetFromTag(tag, ko.keys)) {
            std::fprintf(stderr, "unknown key set %s\n", tag.c_str());
            return 2;
        }
        // These baselines are measured once per key set, each in its own child, before any
        // workload runs.
        const Measurement idleS = Measure("store", "idle", tag, ko);
        const Measurement idleQ = Measure("sqlite", "idle", tag, ko);
        const Measurement idleKeysS = Measure("store", "idlekeys", tag, ko);
        const Measurement idleKeysQ = Measure("sqlite", "idlekeys", tag, ko);
        const Measurement prepS = Measure("store", "prep", tag, ko);
        const Measurement prepQ = Measure("sqlite", "prep", tag, ko);
        allOk = allOk && idleS.ok && idleQ.ok && prepS.ok && prepQ.ok;
        // The lookups and the scan read the index the bulk build makes.
        std::vector<std::string> workloads = plan.workloads;
        const auto has = [&](const char* w) { return std::find(workloads.begin(), workloads.end(), w) != workloads.end(); };
        const bool needsIndex = has("lookup") || has("scan");
        // When lookups or scan are asked for without bulk, one untimed-for-the-table bulk build
        // per engine, with one repeat, makes the index they read.
        if (needsIndex && !has("bulk")) {
            StoreBenchOptions once = ko;
            once.repeats = 1;
            const bool built = Measure("store", "bulk", tag, once).ok && Measure("sqlite", "bulk", tag, once).ok;
            allOk = allOk && built;
        }
        for (const std::string& w : workloads) {
            Measurement s, q;
            // Inserts go through the alternating rounds; every other workload is one child per
            // engine, store first.
            if (w == "insert") {
                MeasureInserts(ko, tag, s, q);
            } else {
                s = Measure("store", w, tag, ko);
                q = Measure("sqlite", w, tag, ko);
            }
            allOk = allOk && s.ok && q.ok;
            // Lookups are set against the baseline that also holds the keys, all other workloads
            // against the plain idle one.
            const bool keysHeld = w == "lookup";
            // A row is printed only when both engines succeeded; Measure has already reported any
            // failure.
            if (s.ok && q.ok) PrintRow(w, ko.keys.name(), s, q, ko, plan.equalMemory, keysHeld ? idleKeysS : idleS, keysHeld ? idleKeysQ : idleQ);
        }
    }
    std::printf("\nLoad after the run: %s\n", bench::LoadAverages().c_str());
    if (madeDir && !plan.keep) {
        std::error_code ec;
        fs::remove_all(o.dir, ec);
    }
    return allOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Children are told apart by the first argument alone; in the parent every argument must be a
    // known option, or the run stops with 2.
    if (!args.empty() && args[0] == kChildFlag) return RunAsChild(args);
    Plan plan;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!TakeOption(args, i, plan)) {
            std::fprintf(stderr, "bf_bench_store: unknown option %s\n", args[i].c_str());
            return 2;
        }
    }
    return RunAsParent(plan);
}
