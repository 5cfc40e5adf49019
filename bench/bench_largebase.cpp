// bf_bench_largebase: makes the largest base (254 accounts, 32 767 vouchers of
// 10 rows) through the library, then times the rebuild, the plan and voucher
// exports and the opening of the base, each against reading the voucher file
// once from front to back (the floor any of them must pay), and checks the
// edge of the voucher number: what the 32 768th voucher becomes.
//
//   bf_bench_largebase [--dir FOLDER] [--vouchers N] [--accounts N]
//                      [--repeats N] [--keep]
//
// Every process it starts runs with HOME, the XDG folders and TMPDIR inside
// its work folder, so the user's own configuration is never touched.
#include "childrun.h"
#include "largebase.h"
#include "machine.h"

#include "bookkeeping/baseops.h"
#include "bookkeeping/bfdata.h"
#include "config/glodefs.h"
#include "platform/recordingsurface.h"
#include "reports/bookreports.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef BF_BFTULO_PATH
#error "BF_BFTULO_PATH names the command-line tool"
#endif

namespace {

namespace fs = std::filesystem;
using bench::Measurement;

// Passed as the first argument, this makes main run one child role (open, ledger or generate)
// instead of the whole benchmark.
constexpr const char* kChildFlag = "--child";
// The floor read pulls the file through a buffer of this size: 1 << 20 bytes, one MiB.
constexpr std::size_t kReadChunk = 1 << 20;
// The base number goes into the library's base slot in the children and follows --base in every
// tool command.
constexpr int kBaseNr = 1;

// An empty dir means RunAsParent makes a temporary folder and removes it at the end unless keep is
// set; the shape starts from bench::LargeBaseShape's defaults, and only vouchers and accounts can
// be changed on the command line.
struct Options {
    std::string dir;
    bench::LargeBaseShape shape;
    int repeats = 3;
    bool keep = false;
};

// --- Children ---------------------------------------------------------------------

int ChildGenerate(const std::string& dataDir, const bench::LargeBaseShape& shape) {
    // The stopwatch covers only GenerateLargeBase; count is the voucher count that was asked for,
    // not one read back from the base.
    Measurement m;
    const bench::Stopwatch watch;
    m.ok = bench::GenerateLargeBase(dataDir, shape, m.error);
    watch.stop(m);
    m.count = static_cast<std::uint64_t>(shape.vouchers);
    bench::ReportToParent(m);
    return m.ok ? 0 : 1;
}

// Opening the base as the program does at start: the store, the base file and
// the stored base.
int ChildOpen(const std::string& dataDir) {
    // The data folder and base number are stored in the program slots first, ahead of the opening
    // calls.
    frame::Env().dirSlots[frame::ProgramIndex] = dataDir;
    frame::Env().baseSlots[frame::ProgramIndex] = kBaseNr;
    Measurement m;
    const bench::Stopwatch watch;
    // The && chain stops at the first step that fails, so m.ok is true only if all three opened.
    m.ok = bf::BfStart() && bf::OpenBaseFile() && bf::OpenStoredBase();
    watch.stop(m);
    // The voucher count is read from BfInfo after opening; the closing calls below run after the
    // stopwatch stops and so are not timed.
    m.count = static_cast<std::uint64_t>(bf::BfInfo.verAntal);
    bf::CloseBase();
    bf::CloseBaseFile();
    bf::BfEnd();
    bench::ReportToParent(m);
    return m.ok ? 0 : 1;
}

// The ledger of the first `accounts` accounts printed on a recording print
// job (no PDF), the vouchers read once or once per account; count = pages.
int ChildLedger(const std::string& dataDir, const std::string& pass, int accounts) {
    frame::Env().dirSlots[frame::ProgramIndex] = dataDir;
    frame::Env().baseSlots[frame::ProgramIndex] = kBaseNr;
    Measurement m;
    // Opening is not timed here; when it fails the child exits 1 without reporting a measurement
    // to the parent.
    if (!(bf::BfStart() && bf::OpenBaseFile() && bf::OpenStoredBase())) return 1;
    platform::RecordingJobFactory factory;
    // The report prints into the recording factory while it sits in the slot; the slot is cleared
    // again before the factory goes out of scope.
    platform::printJobFactorySlot() = &factory;
    std::vector<std::int32_t> records = reports::AllAccountRecords();
    // Zero, or a count at or above the number of accounts, keeps all of them; with accounts 8 and
    // 254 records, the first 8 remain.
    if (accounts > 0 && static_cast<std::size_t>(accounts) < records.size()) records.resize(static_cast<std::size_t>(accounts));
    // The report setup is taken before the stopwatch starts, so only the report itself is timed.
    const frame::TReportEnv setup = frame::CurrentReportEnv();
    const bench::Stopwatch watch;
    reports::ReportWriter writer;
    // Only the string "once" chooses LedgerPass::Once; "per-account", and any other string,
    // chooses PerAccount.
    m.ok = reports::HuvudbokReport(writer, {&setup, nullptr}, records,
                                   pass == "once" ? reports::LedgerPass::Once : reports::LedgerPass::PerAccount);
    watch.stop(m);
    // The page count comes from the last recorded job; with no recording, count is 0.
    m.count = factory.recordings.empty() ? 0 : static_cast<std::uint64_t>(factory.recordings.back()->pageCount());
    platform::printJobFactorySlot() = nullptr;
    bf::CloseBase();
    bf::CloseBaseFile();
    bf::BfEnd();
    bench::ReportToParent(m);
    return m.ok ? 0 : 1;
}

// Pages of a PDF file (pdfinfo), 0 when it cannot be read.
int PdfPages(const std::string& file) {
    // The file name goes inside single quotes for the shell, and pdfinfo's error output is
    // dropped.
    const std::string command = "pdfinfo '" + file + "' 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return 0;
    char line[256];
    int pages = 0;
    while (std::fgets(line, sizeof line, p)) {
        // atoi skips the spaces after the label, so "Pages:     12" gives 12; when pdfinfo cannot
        // be run or prints no such line, pages stays 0.
        if (std::strncmp(line, "Pages:", 6) == 0) pages = std::atoi(line + 6);
    }
    ::pclose(p);
    return pages;
}

// --- Running the tool ---------------------------------------------------------------

struct ToolRun {
    // Stays -1 when the pipe cannot be made or the tool does not exit normally.
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    // Taken from ru_maxrss, which Linux gives in kilobytes.
    long peakKiB = 0;
    std::string output;  // standard output and error
};

// Forks, runs the tool with args, gathers its combined output through a pipe and reaps it with
// wait4 to get that child's resource usage.
ToolRun RunTool(const std::vector<std::string>& args) {
    ToolRun run;
    int fds[2];
    // When the pipe cannot be made, nothing is started and the run comes back with status -1 and
    // zero times.
    if (::pipe(fds) != 0) return run;
    const double t0 = bench::Now();
    const pid_t pid = ::fork();
    // In the child, standard output and error both go to the pipe's write end, and both original
    // pipe descriptors are closed.
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        // execv wants non-const char pointers, so the tool path is copied into a string, the
        // arguments are cast, and the list ends with nullptr; if execv returns, the child exits
        // with 127.
        std::string tool = BF_BFTULO_PATH;
        argv.push_back(tool.data());
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its write end, so read returns 0 once the tool and its copies of the
    // pipe are gone.
    char buf[4096];
    // Reads to end of file; EINTR retries, and any other error ends the loop with the output read
    // so far.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n > 0) run.output.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 is retried when a signal interrupts it, and fills usage for this child alone.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Wall time runs from before the fork, so it includes fork, exec, start-up and draining the
    // output.
    run.seconds = bench::Now() - t0;
    // Processor time is user plus system time, seconds and microseconds added separately.
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.peakKiB = usage.ru_maxrss;
    // A tool killed by a signal reports -1 instead of an exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Puts the global options before the command: OnBase("/w/data", {"base", "show"}) gives --data-dir
// /w/data --base 1 base show.
std::vector<std::string> OnBase(const std::string& dataDir, std::vector<std::string> command) {
    std::vector<std::string> args = {"--data-dir", dataDir, "--base", std::to_string(kBaseNr)};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

// --- The floor -------------------------------------------------------------------------

// Reads the file once from front to back; cold: its pages are first dropped
// from the system's cache, so the read comes from the disk.
double SequentialRead(const std::string& path, bool cold, std::uint64_t& bytes) {
    // A failed open returns -1 and leaves bytes as it was.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // fdatasync writes back the file's dirty pages first, because only clean pages can be dropped;
    // offset 0 with length 0 covers the whole file.
    if (cold) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    std::vector<char> buffer(kReadChunk);
    // bytes counts only this read; a read error ends the loop just as end of file does.
    bytes = 0;
    const double t0 = bench::Now();
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) bytes += static_cast<std::uint64_t>(n);
    const double t = bench::Now() - t0;
    ::close(fd);
    return t;
}

// --- Report ------------------------------------------------------------------------------

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Prints one table row: the two ratios divide seconds by the cold and the warm floor, so 0.5 s
// over a 0.05 s floor shows 10.0; a negative cpu or a peak of zero shows "-".
void Row(const std::string& what, double seconds, double cpu, long peakKiB, double warmFloor, double coldFloor,
         const std::string& note) {
    std::printf("| %s | %s ms | %s | %s | %s | %s | %s |\n", what.c_str(), Fixed(seconds * 1e3, 1).c_str(),
                cpu >= 0 ? (Fixed(cpu * 1e3, 1) + " ms").c_str() : "-", Fixed(seconds / coldFloor, 1).c_str(),
                Fixed(seconds / warmFloor, 1).c_str(), peakKiB > 0 ? Fixed(peakKiB / 1024.0, 1).c_str() : "-",
                note.c_str());
    std::fflush(stdout);
}

// The best of `repeats` runs of the tool; false when a run failed.
bool TimeTool(const Options& o, const std::vector<std::string>& args, ToolRun& best, const std::string& before = "") {
    for (int rep = 0; rep < o.repeats; ++rep) {
        if (!before.empty()) fs::remove(before);
        const ToolRun run = RunTool(args);
        if (run.status != 0) {
            best = run;
            return false;
        }
        // Keeps the run with the least wall time.
        if (rep == 0 || run.seconds < best.seconds) best = run;
    }
    return true;
}

// Points HOME, the XDG folders and TMPDIR into the work folder for this
// process and every process it starts.
void PrivateEnvironment(const std::string& dir) {
    const std::string home = dir + "/home";
    const std::vector<std::pair<const char*, std::string>> vars = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_RUNTIME_DIR", home + "/runtime"},
        {"XDG_DOCUMENTS_DIR", home + "/Documents"},
        {"TMPDIR", home + "/tmp"},
        {"QT_QPA_PLATFORM", "offscreen"},
    };
    for (const auto& [name, value] : vars) {
        fs::create_directories(value);
        ::setenv(name, value.c_str(), 1);
    }
    ::chmod((home + "/runtime").c_str(), 0700);
}

std::string LastLines(const std::string& text, int lines) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::string out;
    for (std::size_t i = all.size() > static_cast<std::size_t>(lines) ? all.size() - lines : 0; i < all.size(); ++i) {
        out += all[i] + "\n";
    }
    return out;
}

// What happens after the last voucher number: one more voucher is posted in
// a copy of the base, then the vouchers are listed, exported and rebuilt.
void VoucherNumberEdge(const Options& o, const std::string& dataDir) {
    // The edge test works on a copy, so the data folder stays as generated; an old copy is removed
    // first so its files do not mix in.
    const std::string edge = o.dir + "/edge";
    fs::remove_all(edge);
    fs::copy(dataDir, edge, fs::copy_options::recursive);
    std::printf("\n### The voucher after number %d\n\n```\n", o.shape.vouchers);
    // Posts one voucher of two rows on the first two generated accounts and prints the exit status
    // and all of the tool's output.
    const ToolRun post = RunTool(OnBase(edge, {"voucher", "post", "--text", "Efter sista", bench::AccountNumber(0) + ":+:1.00",
                                                bench::AccountNumber(1) + ":="}));
    std::printf("$ bftulo voucher post ...   (exit %d)\n%s", post.status, post.output.c_str());
    const ToolRun list = RunTool(OnBase(edge, {"voucher", "list"}));
    std::printf("$ bftulo voucher list | tail -3   (exit %d)\n%s", list.status, LastLines(list.output, 3).c_str());
    const ToolRun exported = RunTool(OnBase(edge, {"vouchers", "export", edge + "/ver.bfr"}));
    // Keeps the last line that begins with "*ver"; if the export left no file, the line printed is
    // empty.
    std::ifstream in(edge + "/ver.bfr");
    std::string line, lastVoucher;
    while (std::getline(in, line)) {
        if (line.rfind("*ver", 0) == 0) lastVoucher = line;
    }
    std::printf("$ bftulo vouchers export   (exit %d); last voucher line: %s\n", exported.status, lastVoucher.c_str());
    const ToolRun rebuild = RunTool(OnBase(edge, {"base", "rebuild"}));
    std::printf("$ bftulo base rebuild   (exit %d)\n%s", rebuild.status, LastLines(rebuild.output, 2).c_str());
    const ToolRun show = RunTool(OnBase(edge, {"--json", "base", "show"}));
    std::printf("$ bftulo --json base show   (exit %d)\n%s```\n", show.status, show.output.c_str());
}

int RunAsParent(Options o) {
    bool madeDir = false;
    if (o.dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR is still the user's value here, since PrivateEnvironment runs only after the
        // folder exists; when it is unset or empty, /tmp is used.
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bflarge-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return 1;
        o.dir = pattern;
        madeDir = true;
    }
    // Set before any child or tool starts, so every process inherits the private folders.
    PrivateEnvironment(o.dir);
    const std::string dataDir = o.dir + "/data";
    // The data folder is emptied so the base is always generated from nothing.
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);

    std::printf("%s\nLoad before the run: %s\n\n", bench::MachineDescription(o.dir).c_str(), bench::LoadAverages().c_str());
    // Generation runs in its own child; the shape goes as decimal strings that main turns back
    // into numbers with atoi.
    const Measurement gen = bench::RunChild({kChildFlag, "generate", dataDir, std::to_string(o.shape.accounts),
                                            std::to_string(o.shape.vouchers), std::to_string(o.shape.rows)});
    if (!gen.ok) {
        std::fprintf(stderr, "generating the base failed: %s\n", gen.error.c_str());
        return 1;
    }
    const std::string voucherFile = dataDir + "/Bf01.DAT";
    std::printf("Base: %d accounts, %d vouchers of %d rows, made in %s s through the library; voucher file %s MiB.\n"
                "Times: best of %d runs, wall clock; the ratios divide by the floor. The tool's times include\n"
                "starting the process and reading and writing the configuration.\n\n",
                o.shape.accounts, o.shape.vouchers, o.shape.rows, Fixed(gen.seconds, 1).c_str(),
                Fixed(static_cast<double>(fs::file_size(voucherFile)) / (1 << 20), 1).c_str(), o.repeats);

    // Each round does a cold read and then a warm read, and each floor keeps the fastest of the
    // rounds; bytes holds the size from the last read.
    double warm = 0, cold = 0;
    std::uint64_t bytes = 0;
    for (int rep = 0; rep < o.repeats; ++rep) {
        const double c = SequentialRead(voucherFile, true, bytes);
        const double w = SequentialRead(voucherFile, false, bytes);
        cold = rep == 0 ? c : std::min(cold, c);
        warm = rep == 0 ? w : std::min(warm, w);
    }
    std::printf("| operation | time | cpu | / floor from disk | / floor from cache | peak MiB | note |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    // The floor rows pass cpu -1 and peak 0, so those columns show "-"; the note is bytes /
    // seconds / 2^20, so 400 MiB in 0.2 s shows 2000 MiB/s.
    Row("read Bf01.DAT once, from disk (floor)", cold, -1, 0, warm, cold, Fixed(bytes / cold / (1 << 20), 0) + " MiB/s");
    Row("read Bf01.DAT once, from cache (floor)", warm, -1, 0, warm, cold, Fixed(bytes / warm / (1 << 20), 0) + " MiB/s");

    // Each repetition opens the base in a fresh child and the fastest is kept; a failure ends the
    // whole run with exit 1.
    Measurement open;
    for (int rep = 0; rep < o.repeats; ++rep) {
        const Measurement m = bench::RunChild({kChildFlag, "open", dataDir});
        if (!m.ok) {
            std::fprintf(stderr, "opening the base failed: %s\n", m.error.c_str());
            return 1;
        }
        if (rep == 0 || m.seconds < open.seconds) open = m;
    }
    Row("open the base (library: store, base file, base)", open.seconds, open.cpuSeconds, open.peakKiB, warm, cold, "");

    bool ok = true;
    struct Command {
        std::string title;
        std::vector<std::string> args;
        std::string output;  // removed before each run
    };
    // The third field names the file a command writes, removed before each repetition; an empty
    // one removes nothing.
    const std::vector<Command> commands = {
        {"bftulo base show (start, open, close)", {"base", "show"}, ""},
        {"bftulo plan export", {"plan", "export", o.dir + "/plan.bfr"}, o.dir + "/plan.bfr"},
        {"bftulo vouchers export", {"vouchers", "export", o.dir + "/ver.bfr"}, o.dir + "/ver.bfr"},
        {"bftulo base rebuild", {"base", "rebuild"}, ""},
    };
    for (const Command& c : commands) {
        ToolRun run;
        // A failing command is reported with its exit status and output, marks the run failed and
        // lets the next command go on.
        if (!TimeTool(o, OnBase(dataDir, c.args), run, c.output)) {
            std::fprintf(stderr, "%s failed (exit %d):\n%s\n", c.title.c_str(), run.status, run.output.c_str());
            ok = false;
            continue;
        }
        Row(c.title, run.seconds, run.cpuSeconds, run.peakKiB, warm, cold, "");
    }

    // The reports of every account or voucher, printed into PDF files.
    std::printf("\n| report (all accounts or vouchers) | time | pages | pages/s | / floor from cache |\n");
    std::printf("|---|---|---|---|---|\n");
    double journalSeconds = 0, ledgerSeconds = 0;
    for (const char* report : {"grundbok", "huvudbok", "kontoplan", "saldolista", "resultat", "balans", "summagrupper"}) {
        const std::string pdf = o.dir + "/" + report + ".pdf";
        ToolRun run;
        // Each report writes its PDF into the work folder, and TimeTool removes it before every
        // repetition.
        if (!TimeTool(o, OnBase(dataDir, {"report", report, "--pdf", pdf}), run, pdf)) {
            std::fprintf(stderr, "report %s failed (exit %d):\n%s\n", report, run.status, run.output.c_str());
            ok = false;
            continue;
        }
        // The page count is read from the PDF of the last repetition, while the times use the
        // fastest one.
        const int pages = PdfPages(pdf);
        std::printf("| bftulo report %s | %s s | %d | %s | %s |\n", report, Fixed(run.seconds, 2).c_str(), pages,
                    Fixed(pages / run.seconds, 0).c_str(), Fixed(run.seconds / warm, 1).c_str());
        std::fflush(stdout);
        // report is a C string, so strcmp compares it with the two names whose times feed the
        // ledger / journal ratio.
        if (std::strcmp(report, "grundbok") == 0) journalSeconds = run.seconds;
        if (std::strcmp(report, "huvudbok") == 0) ledgerSeconds = run.seconds;
    }
    // Printed only when the journal report succeeded; if the ledger failed, its time is still 0
    // and the ratio shows 0.00.
    if (journalSeconds > 0) std::printf("\nLedger / journal: %s\n", Fixed(ledgerSeconds / journalSeconds, 2).c_str());

    // The ledger's pages without a PDF, read in one pass and once per account
    // (the plain loop), for the first accounts only: the loop reads the whole
    // voucher file for each.
    std::printf("\n| ledger on a recording job | accounts | time | pages |\n|---|---|---|---|\n");
    // Three single runs: every account in one pass, then the first 8 accounts in one pass and then
    // once per account; 0 accounts means all.
    for (const auto& [pass, accounts] : std::vector<std::pair<std::string, int>>{{"once", 0}, {"once", 8}, {"per-account", 8}}) {
        const Measurement m = bench::RunChild({kChildFlag, "ledger", dataDir, pass, std::to_string(accounts)});
        if (!m.ok) {
            std::fprintf(stderr, "ledger %s failed: %s\n", pass.c_str(), m.error.c_str());
            ok = false;
            continue;
        }
        // Zero accounts is shown as "all"; the pages column is the recording's page count.
        std::printf("| %s | %s | %s s | %llu |\n", pass.c_str(), accounts ? std::to_string(accounts).c_str() : "all",
                    Fixed(m.seconds, 2).c_str(), static_cast<unsigned long long>(m.count));
        std::fflush(stdout);
    }
    std::printf("\nLoad after the timings: %s\n", bench::LoadAverages().c_str());

    // Runs after all timings and touches only the copy in the edge folder.
    VoucherNumberEdge(o, dataDir);
    // Only a folder this run made is removed, and an error code keeps a failed removal from
    // throwing.
    if (madeDir && !o.keep) {
        std::error_code ec;
        fs::remove_all(o.dir, ec);
    }
    return ok ? 0 : 1;
}

}  // namespace

// Child roles need their exact argument counts; a shorter --child call falls through to option
// parsing, which rejects --child as an unknown option with exit 2.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == kChildFlag && args[1] == "open") return ChildOpen(args[2]);
    if (args.size() >= 5 && args[0] == kChildFlag && args[1] == "ledger")
        return ChildLedger(args[2], args[3], std::atoi(args[4].c_str()));
    if (args.size() >= 6 && args[0] == kChildFlag && args[1] == "generate") {
        bench::LargeBaseShape shape;
        shape.accounts = std::atoi(args[3].c_str());
        shape.vouchers = std::atoi(args[4].c_str());
        shape.rows = std::atoi(args[5].c_str());
        return ChildGenerate(args[2], shape);
    }
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // value() steps i past the value it returns; a missing value gives an empty string, which
        // atoi turns into 0.
        auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (args[i] == "--dir") o.dir = value();
        else if (args[i] == "--vouchers") o.shape.vouchers = std::atoi(value().c_str());
        else if (args[i] == "--accounts") o.shape.accounts = std::atoi(value().c_str());
        else if (args[i] == "--repeats") o.repeats = std::atoi(value().c_str());
        else if (args[i] == "--keep") o.keep = true;
        else {
            std::fprintf(stderr, "bf_bench_largebase: unknown option %s\n", args[i].c_str());
            return 2;
        }
    }
    return RunAsParent(o);
}
