// The crash harness (see harness.h): running the tool under the crash seam,
// reading the bookkeeping back with the record store, and the checks.
#include "reliability/harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bookkeeping/real48.h"
#include "bookkeeping/records.h"
#include "recordstore/checker.h"
#include "recordstore/efiler.h"
#include "support/tempdir.h"
#include "text/codepage.h"

namespace reliability {

namespace {

// ReadState ignores info records whose number lies outside 1..kMaxBases.
constexpr int kMaxBases = 8;
constexpr int kPageBuffers = 64;
// Used as a tolerance by CheckRecomputed: a stored and a recomputed amount agree when they differ
// by at most half a cent.
constexpr double kCent = 0.005;  // amounts agree when they differ by less

std::string Bin() {
    const char* bin = std::getenv("BFTULO_BIN");
    // Without the path to the tool nothing can run, so the first attempt ends the test with an
    // exception.
    if (bin == nullptr) throw std::runtime_error("BFTULO_BIN is not set");
    return bin;
}

// The text becomes BFTULO_CRASH_MODE for the child. Process is the only mode that falls through to
// "process".
const char* ModeName(isam::CrashingFileSystem::Stop mode) {
    switch (mode) {
    case isam::CrashingFileSystem::Stop::PowerLoss: return "power";
    case isam::CrashingFileSystem::Stop::TornWrite: return "torn";
    case isam::CrashingFileSystem::Stop::Process: break;
    }
    return "process";
}

// 7 gives "07" and 12 gives "12", matching file names such as Konto07 and Bf12.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Amounts are compared as text with two decimals, so 12.5 becomes "12.50" and differences below a
// cent of rounding vanish.
std::string AmountText(const bf::Real48& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", bf::Real48ToDouble(r));
    return buf;
}

// Starts the record store unless it runs already (started by an earlier
// test of this process, which may also have stopped it again).
void EnsureStore() {
    // kPageBuffers is the buffer count passed to the store. A second call in the same process
    // fails with kAlreadyStarted, which counts as started.
    isam::InitIsam(0, kPageBuffers);
    constexpr std::int32_t kAlreadyStarted = 10450;
    if (!isam::IsamSucceeded && isam::IsamError != kAlreadyStarted)
        throw std::runtime_error("the record store did not start");
}

// The live records of a block, by record number.
template <typename Rec>
bool ReadLive(const fs::path& block, std::vector<std::pair<std::int32_t, Rec>>& out) {
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, block.string());
    if (!isam::IsamSucceeded) return false;
    const std::int32_t len = isam::FileLen(b);
    // Record numbers run from 1 up to, but not including, FileLen. A record is kept only if GetRec
    // succeeded and its DataStatus is 0.
    for (std::int32_t r = 1; r < len; ++r) {
        Rec rec{};
        isam::GetRec(b, r, &rec);
        if (isam::IsamSucceeded && rec.DataStatus == 0) out.emplace_back(r, rec);
    }
    isam::CloseFileBlock(b);
    return true;
}

// Record numbers that have a key in index 1.
std::set<std::int32_t> KeyedRecords(const fs::path& block) {
    std::set<std::int32_t> keyed;
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, block.string());
    if (!isam::IsamSucceeded) return keyed;
    isam::ClearKey(b, 1);
    // A sound index has at most one key per record; a walk longer than that
    // goes round in a circle.
    const std::int32_t bound = isam::FileLen(b);
    for (std::int32_t steps = 0;; ++steps) {
        std::int32_t r = 0;
        std::string key;
        isam::NextKey(b, 1, r, key);
        if (!isam::IsamSucceeded) break;
        // With FileLen 10, the twelfth key found throws. The block is closed first so the store is
        // not left holding it.
        if (steps > bound) {
            isam::CloseFileBlock(b);
            throw std::runtime_error("the key walk of " + block.string() + " does not end");
        }
        keyed.insert(r);
    }
    isam::CloseFileBlock(b);
    return keyed;
}

std::string VoucherText(const bf::TVerRec& v) {
    std::string s = std::to_string(v.verNr) + " " + v.datum.str() + " " + v.verText.str();
    for (int r = 1; r <= bf::RowCount(v); ++r)
        s += " " + std::to_string(v.konto[r]) + std::string(1, v.sida[r]) + AmountText(v.belopp[r]);
    return s;
}

BaseState ReadBase(const fs::path& dir, int k, const bf::TBfInfoRec& info) {
    BaseState base;
    base.info = info.namn.str() + " " + info.fromDatum.str() + ".." + info.tomDatum.str();
    base.voucherCount = info.verAntal;
    base.sumAll = info.sumAlla;
    base.sum1020 = info.sum1020;
    const fs::path konto = dir / ("Konto" + TwoDigits(k));
    std::vector<std::pair<std::int32_t, bf::KontoRec>> accounts;
    std::vector<std::pair<std::int32_t, bf::TVerRec>> vouchers;
    // If either block cannot be read, the base keeps its info fields but stays unreadable, with no
    // accounts or vouchers.
    if (!ReadLive(konto, accounts) || !ReadLive(dir / ("Bf" + TwoDigits(k)), vouchers)) return base;
    const std::set<std::int32_t> keyed = KeyedRecords(konto);
    // Keyed records first, so that a record without key that repeats a
    // number gets the marked name.
    std::stable_sort(accounts.begin(), accounts.end(), [&keyed](const auto& x, const auto& y) {
        // stable_sort keeps the file order within each group. For two records with the same
        // account number, one keyed and one not, the keyed one takes the plain name and the other
        // becomes "1020#".
        return keyed.count(x.first) > keyed.count(y.first);
    });
    for (const auto& [r, a] : accounts) {
        AccountState s;
        s.fixed = a.KTxt.str() + "|" + std::string(1, a.dkCh) + "|" + a.Secret.str() + "|" + AmountText(a.budget) +
                  "|" + AmountText(a.inSaldo);
        s.moves = AmountText(a.debet) + "|" + AmountText(a.kredit) + "|" + AmountText(a.utSaldo);
        s.keyed = keyed.count(r) != 0;
        std::string name = a.Bet.str();
        while (base.accounts.count(name) != 0) name += "#";  // a second record with the same number
        base.accounts[name] = s;
    }
    // Vouchers are compared as a set of their texts, so record numbers and order do not matter.
    for (const auto& [r, v] : vouchers) base.vouchers.insert(VoucherText(v));
    base.readable = true;
    return base;
}

// An empty value is shown as a placeholder, so a missing item is visible in the problem text.
std::string Shown(const std::string& value) { return value.empty() ? "<saknas>" : value; }

}  // namespace

// ---- running the tool ------------------------------------------------------------------

ToolResult RunTool(const RunSetup& setup, const std::vector<std::string>& args) {
    const std::string bin = Bin();
    fs::create_directories(setup.home);
    const fs::path outFile = setup.home / "out.txt";
    const fs::path errFile = setup.home / "err.txt";
    const fs::path report = setup.home / "report.txt";
    std::error_code ec;
    // Removes the last run's report, so a run that ends before writing one yields ops 0 and no
    // lines, not stale figures.
    fs::remove(report, ec);
    // Every run starts from the default configuration: a base a command
    // made current must not change what the next one opens.
    fs::remove_all(setup.home / ".config", ec);

    // Options after the program path come first, then the step's own arguments.
    std::vector<std::string> argv{bin, "--data-dir", setup.dataDir.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string home = setup.home.string();
    const std::vector<std::pair<std::string, std::string>> env{
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_DOCUMENTS_DIR", home + "/Documents"},
        {"BFTULO_CRASH_AT", std::to_string(setup.crashAt)},
        {"BFTULO_CRASH_MODE", ModeName(setup.mode)},
        {"BFTULO_CRASH_REPORT", report.string()},
    };

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The environment is changed only in the child, after fork, so the test process keeps its
        // own HOME.
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        // 127 is also what a failed execv returns, so a child that could not be set up shows as a
        // plain failing status.
        if (out < 0 || err < 0 || in < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> raw;
        for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
        raw.push_back(nullptr);
        ::execv(bin.c_str(), raw.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ToolResult result;
    // A child ended by a signal gets status -1, which never equals CrashExitStatus or 0.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = testfakes::ReadBytes(outFile);
    result.err = testfakes::ReadBytes(errFile);
    std::istringstream lines(testfakes::ReadBytes(report));
    for (std::string line; std::getline(lines, line);) {
        // A report line "ops 412" sets ops to 412; each "unflushed " line adds the rest of the
        // line as one entry.
        if (line.rfind("ops ", 0) == 0) result.ops = std::stoull(line.substr(4));
        if (line.rfind("unflushed ", 0) == 0) result.unflushed.push_back(line.substr(10));
        if (line.rfind("settled ", 0) == 0) {
            std::istringstream words(line);
            std::string word;
            // The words between the numbers are skipped, so a line "settled 3 x 1 y 2" gives found
            // 3, deleted 1 and keyed 2.
            words >> word >> result.settled.found >> word >> result.settled.deleted >> word >> result.settled.keyed;
        }
    }
    return result;
}

// ---- reading the bookkeeping -----------------------------------------------------------

State ReadState(const fs::path& dataDir) {
    EnsureStore();
    State state;
    std::vector<std::pair<std::int32_t, bf::TBfInfoRec>> infos;
    // With no base file the state has no bases. CompareItems then sees each recorded base as
    // absent and checks its info only.
    if (!fs::exists(dataDir / "BfTulo.DAT") || !ReadLive(dataDir / "BfTulo", infos)) return state;
    for (const auto& [k, info] : infos) {
        // The info record's number is the base number k; it names Konto0k and Bf0k.
        if (k >= 1 && k <= kMaxBases) state.bases[k] = ReadBase(dataDir, k, info);
    }
    return state;
}

// ---- checks ----------------------------------------------------------------------------------

std::vector<std::string> BlocksIn(const fs::path& dataDir) {
    std::vector<std::string> blocks;
    for (const auto& e : fs::directory_iterator(dataDir)) {
        const std::string name = e.path().filename().string();
        // The size must exceed 4 so that a bare ".DAT" is not taken. "Konto01.DAT" gives the block
        // "Konto01".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DAT") == 0) blocks.push_back(name.substr(0, name.size() - 4));
    }
    // Sorted so the problems appear in the same order on every run.
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

// With afterStop set, the damage that the next opening repairs is tolerated; without it, every
// finding and any leftover work file is a problem.
std::vector<std::string> CheckBlocks(const fs::path& dataDir, bool afterStop) {
    std::vector<std::string> problems;
    for (const std::string& block : BlocksIn(dataDir)) {
        const isam::CheckReport r = isam::CheckFileBlock((dataDir / block).string());
        if (r.ok()) continue;
        // What the next opening finishes: an update in the journal, or a
        // rebuild cut off (its files marked in use).
        if (afterStop && (r.has(isam::CheckKind::JournalDirty) || r.has(isam::CheckKind::DataInUse))) continue;
        for (const isam::CheckFinding& f : r.findings) {
            // A record a stop left without its key is settled by the next
            // opening too (see bookkeeping/settlefiles.h).
            if (afterStop && f.kind == isam::CheckKind::RecordWithoutEntry) continue;
            problems.push_back(block + ": " + isam::CheckKindName(f.kind) + " (" + text::AnsiToUtf8(f.what) + ")");
        }
    }
    // A reorganisation's work file holds the only copy of a file's records
    // until the reorganisation is finished; once the base has been opened
    // none may be left.
    if (!afterStop)
        for (const auto& e : fs::directory_iterator(dataDir))
            if (e.path().extension() == ".SAV") problems.push_back(e.path().filename().string() + ": arbetsfil kvar");
    return problems;
}

// Each item now must equal its value before the step or after it. A voucher present both before
// and after must survive, and no voucher may appear that neither had.
std::vector<std::string> CompareItems(const State& before, const State& after, const State& now) {
    std::vector<std::string> problems;
    auto note = [&](const std::string& what, const std::string& b, const std::string& a, const std::string& n) {
        problems.push_back(what + ": " + Shown(n) + " (före " + Shown(b) + ", efter " + Shown(a) + ")");
    };
    std::set<int> numbers;
    for (const State* s : {&before, &after, &now})
        for (const auto& [k, base] : s->bases) numbers.insert(k);
    static const BaseState kNone;
    for (int k : numbers) {
        const BaseState& b = before.bases.count(k) ? before.bases.at(k) : kNone;
        const BaseState& a = after.bases.count(k) ? after.bases.at(k) : kNone;
        const BaseState& n = now.bases.count(k) ? now.bases.at(k) : kNone;
        const std::string tag = "bas " + std::to_string(k);
        // A base missing now compares as kNone with empty info, so it is reported here if it
        // existed before or after.
        if (n.info != b.info && n.info != a.info) note(tag, b.info, a.info, n.info);
        // An unreadable base that is also absent now has already been judged by its info; only a
        // base that exists but cannot be read is reported.
        if (!n.readable) {
            if (now.bases.count(k)) problems.push_back(tag + ": kan inte läsas");
            continue;
        }
        std::set<std::string> bets;
        for (const BaseState* s : {&b, &a, &n})
            for (const auto& [bet, acc] : s->accounts) bets.insert(bet);
        for (const std::string& bet : bets) {
            const auto fixedOf = [&bet](const BaseState& s) {
                return s.accounts.count(bet) ? s.accounts.at(bet).fixed : std::string();
            };
            const std::string fb = fixedOf(b), fa = fixedOf(a), fn = fixedOf(n);
            if (fn != fb && fn != fa) note(tag + " konto " + bet, fb, fa, fn);
            // An account the step did not change must still have its key after the stop and the
            // reopening, though records the stop left unkeyed may be settled.
            const bool untouched = b.accounts.count(bet) && a.accounts.count(bet) && fb == fa;
            if (untouched && n.accounts.count(bet) && !n.accounts.at(bet).keyed)
                problems.push_back(tag + " konto " + bet + ": saknar nyckel");
        }
        for (const std::string& v : b.vouchers) {
            if (a.vouchers.count(v) && !n.vouchers.count(v)) problems.push_back(tag + " verifikation förlorad: " + v);
        }
        for (const std::string& v : n.vouchers) {
            if (!b.vouchers.count(v) && !a.vouchers.count(v)) problems.push_back(tag + " okänd verifikation: " + v);
        }
    }
    return problems;
}

// Stricter than CompareItems: the running totals and the key flag also count, and each base must
// be present on both sides.
std::vector<std::string> CompareExactly(const State& expected, const State& now) {
    std::vector<std::string> problems;
    std::set<int> numbers;
    for (const State* s : {&expected, &now})
        for (const auto& [k, base] : s->bases) numbers.insert(k);
    for (int k : numbers) {
        const std::string tag = "bas " + std::to_string(k);
        if (!expected.bases.count(k) || !now.bases.count(k)) {
            problems.push_back(tag + (now.bases.count(k) ? ": finns men ska inte finnas" : ": saknas"));
            continue;
        }
        const BaseState& e = expected.bases.at(k);
        const BaseState& n = now.bases.at(k);
        if (e.info != n.info) problems.push_back(tag + ": " + n.info + " i stället för " + e.info);
        std::set<std::string> bets;
        for (const BaseState* s : {&e, &n})
            for (const auto& [bet, acc] : s->accounts) bets.insert(bet);
        for (const std::string& bet : bets) {
            const auto text = [&bet](const BaseState& s) {
                if (!s.accounts.count(bet)) return std::string();
                const AccountState& a = s.accounts.at(bet);
                // A missing key becomes part of the text, so an unkeyed account differs from an
                // expected keyed one.
                return a.fixed + "|" + a.moves + (a.keyed ? "" : "|utan nyckel");
            };
            if (text(e) != text(n)) problems.push_back(tag + " konto " + bet + ": " + Shown(text(n)) + " i stället för " + Shown(text(e)));
        }
        if (e.vouchers != n.vouchers)
            problems.push_back(tag + ": " + std::to_string(n.vouchers.size()) + " verifikationer i stället för " +
                               std::to_string(e.vouchers.size()) + " (eller andra)");
    }
    return problems;
}

std::vector<std::string> CheckRecomputed(const fs::path& dataDir) {
    EnsureStore();
    std::vector<std::string> problems;
    std::vector<std::pair<std::int32_t, bf::TBfInfoRec>> infos;
    // Returns at once: with no base file there are no bases to recompute.
    if (!ReadLive(dataDir / "BfTulo", infos)) return {"basfilen kan inte öppnas"};
    for (const auto& [k, info] : infos) {
        const std::string tag = "bas " + std::to_string(k);
        std::vector<std::pair<std::int32_t, bf::KontoRec>> accounts;
        std::vector<std::pair<std::int32_t, bf::TVerRec>> vouchers;
        if (!ReadLive(dataDir / ("Konto" + TwoDigits(k)), accounts) ||
            !ReadLive(dataDir / ("Bf" + TwoDigits(k)), vouchers)) {
            problems.push_back(tag + ": kan inte öppnas");
            continue;
        }
        std::map<std::string, double> debit, credit;
        std::set<std::string> known;
        double sumAll = 0, sum1020 = 0;
        for (const auto& [r, a] : accounts) {
            known.insert(a.Bet.str());
            sumAll += bf::Real48ToDouble(a.inSaldo);
            // Opening balances start both sums: every account's counts toward sumAll, and only the
            // 1020 account's toward sum1020.
            if (a.Bet.str() == "1020") sum1020 += bf::Real48ToDouble(a.inSaldo);
        }
        for (const auto& [r, v] : vouchers) {
            for (int row = 1; row <= bf::RowCount(v); ++row) {
                char bet[8];
                // Account numbers are matched as four-digit text, so 510 becomes "0510".
                std::snprintf(bet, sizeof bet, "%04d", v.konto[row]);
                // A row on an account that does not exist counts neither toward any account nor
                // toward the base sums.
                if (!known.count(bet)) continue;
                const double amount = bf::Real48ToDouble(v.belopp[row]);
                // A credit is marked by '-', 'K' or 'k'; any other side counts as debit and adds
                // to the sums, while credit subtracts.
                const bool isCredit = v.sida[row] == '-' || v.sida[row] == 'K' || v.sida[row] == 'k';
                (isCredit ? credit : debit)[bet] += amount;
                const double signed_ = isCredit ? -amount : amount;
                sumAll += signed_;
                if (std::string(bet) == "1020") sum1020 += signed_;
            }
        }
        for (const auto& [r, a] : accounts) {
            const std::string bet = a.Bet.str();
            const double d = debit[bet], c = credit[bet];
            // For example, an opening balance of 100 with debits of 30 and credits of 10 gives a
            // closing balance of 120.
            const double closing = bf::Real48ToDouble(a.inSaldo) + std::fabs(d) - std::fabs(c);
            if (std::fabs(bf::Real48ToDouble(a.debet) - d) > kCent || std::fabs(bf::Real48ToDouble(a.kredit) - c) > kCent ||
                std::fabs(bf::Real48ToDouble(a.utSaldo) - closing) > kCent) {
                char buf[160];
                std::snprintf(buf, sizeof buf, ": debet %.2f kredit %.2f ut %.2f, omräknat %.2f %.2f %.2f",
                              bf::Real48ToDouble(a.debet), bf::Real48ToDouble(a.kredit), bf::Real48ToDouble(a.utSaldo), d, c,
                              closing);
                problems.push_back(tag + " konto " + bet + buf);
            }
        }
        // The stored voucher count must equal the number of live voucher records.
        if (info.verAntal != static_cast<std::int32_t>(vouchers.size()))
            problems.push_back(tag + ": verifikationsantal " + std::to_string(info.verAntal) + ", omräknat " +
                               std::to_string(vouchers.size()));
        if (std::fabs(info.sumAlla - sumAll) > kCent || std::fabs(info.sum1020 - sum1020) > kCent)
            problems.push_back(tag + ": summor stämmer inte med omräkningen");
    }
    return problems;
}

// ---- recording and stopping -----------------------------------------------------------------

namespace {

void CopyFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // The target is emptied first, so no file from an earlier stop or step remains in the copy.
    fs::remove_all(to, ec);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void WriteInputs(const Workload& w, const fs::path& work) {
    for (const auto& [name, contents] : w.inputFiles) {
        std::ofstream out(work / name, std::ios::binary);
        out << contents;
    }
}

// Input file names in the arguments stand for files in the work folder.
std::vector<std::string> Placed(const Workload& w, const fs::path& work, const std::vector<std::string>& args) {
    std::vector<std::string> placed;
    // For example, the arguments {"import", "x.csv"} become {"import", "<work>/x.csv"} when x.csv
    // is one of the workload's input files.
    for (const std::string& a : args) placed.push_back(w.inputFiles.count(a) ? (work / a).string() : a);
    return placed;
}

State StateOfCopy(const fs::path& dir, const fs::path& scratch) {
    CopyFolder(dir, scratch);
    return ReadState(scratch);
}

// The base numbers the tool lists as in use.
std::vector<int> BasesListed(const std::string& jsonLines) {
    std::vector<int> bases;
    std::istringstream lines(jsonLines);
    for (std::string line; std::getline(lines, line);) {
        const auto nr = line.find("\"nr\":");
        if (line.find("\"enabled\":true") == std::string::npos || nr == std::string::npos) continue;
        // A line such as {"nr":3,"enabled":true} gives 3; atoi starts just past the five
        // characters of "nr": and its quotes. Lines without "enabled":true are skipped.
        bases.push_back(std::atoi(line.c_str() + nr + 5));
    }
    return bases;
}

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

}  // namespace

bool RebuildAvailable(const fs::path& work) {
    // The probe uses its own data folder, which is removed afterwards. Only the exit status of the
    // rebuild decides the answer; init and base creation may fail unseen.
    const RunSetup setup{work / "probe", work / "home", 0, isam::CrashingFileSystem::Stop::Process};
    fs::create_directories(setup.dataDir);
    RunTool(setup, {"init"});
    RunTool(setup, {"base", "new", "--name", "Prov", "--from", "2024-01-01", "--to", "2024-12-31"});
    const bool available = RunTool(setup, {"--base", "1", "base", "rebuild"}).status == 0;
    std::error_code ec;
    fs::remove_all(setup.dataDir, ec);
    return available;
}

Recording Record(Workload& w, const fs::path& work) {
    Recording rec;
    rec.rebuildAvailable = RebuildAvailable(work);
    if (!rec.rebuildAvailable) {
        // Rebuild steps are dropped from the caller's workload, so afterwards w.steps and rec.ops
        // keep the same indices.
        std::erase_if(w.steps, [](const Step& s) {
            return std::find(s.args.begin(), s.args.end(), "rebuild") != s.args.end();
        });
    }
    WriteInputs(w, work);
    const fs::path home = work / "home";
    // Snapshot j holds the folder before step j+1 and states[j] holds the state after j steps;
    // both start with an empty folder and an empty state.
    rec.snapshots.push_back(work / "rec0");
    fs::create_directories(rec.snapshots.back());
    rec.states.emplace_back();
    for (std::size_t j = 0; j < w.steps.size(); ++j) {
        const fs::path dir = work / ("rec" + std::to_string(j + 1));
        CopyFolder(rec.snapshots.back(), dir);
        // A stop at 0 never fires. The report still gives the step's operation count, which
        // StopAndCheck later stops within, and any path left unflushed.
        RunSetup setup{dir, home, 0, isam::CrashingFileSystem::Stop::PowerLoss};
        const ToolResult r = RunTool(setup, Placed(w, work, w.steps[j].args));
        // The recording must succeed: a step that fails without a stop makes every stop inside it
        // meaningless.
        if (r.status != 0)
            throw std::runtime_error("step " + std::to_string(j + 1) + " (" + Joined(w.steps[j].args) +
                                     ") failed: " + r.err + r.out);
        if (!r.unflushed.empty())
            rec.unacknowledgedDurability.push_back(Joined(w.steps[j].args) + ": " + r.unflushed.front());
        rec.ops.push_back(r.ops);
        rec.snapshots.push_back(dir);
        // The state is read from a scratch copy, so the store's openings touch only the copy and
        // not the snapshot later stops start from.
        rec.states.push_back(StateOfCopy(dir, work / "scratch"));
    }
    return rec;
}

std::vector<std::string> StopAndCheck(const Workload& w, const Recording& rec, const fs::path& work, int step,
                                      std::uint64_t at, isam::CrashingFileSystem::Stop mode, SettleTally* settled) {
    std::vector<std::string> problems;
    const Step& s = w.steps[static_cast<std::size_t>(step - 1)];
    const fs::path dir = work / "stop";
    const fs::path home = work / "home";
    // The stop starts from the snapshot before this step, so the earlier steps are not run again.
    CopyFolder(rec.snapshots[static_cast<std::size_t>(step - 1)], dir);
    const auto run = [&](const std::vector<std::string>& args, std::uint64_t crashAt = 0) {
        return RunTool(RunSetup{dir, home, crashAt, mode}, Placed(w, work, args));
    };
    auto add = [&problems](const std::string& stage, const std::vector<std::string>& found) {
        for (const std::string& f : found) problems.push_back(stage + ": " + f);
    };

    const ToolResult stopped = run(s.args, at);
    // Any other status means the tool ended before reaching operation `at`, so none of the checks
    // below apply.
    if (stopped.status != isam::CrashExitStatus)
        return {"stannade inte (status " + std::to_string(stopped.status) + "): " + stopped.err};
    add("efter stopp", CheckBlocks(dir, true));
    SettleTally opening;  // what the openings below settled
    const auto note = [&opening](const ToolResult& r) {
        opening.found += r.settled.found;
        opening.deleted += r.settled.deleted;
        opening.keyed += r.settled.keyed;
    };

    // Reopen with the tool: the base file, then every base it lists.
    std::vector<int> bases;
    // Without a base file nothing is reopened; the bases stay empty and the rebuild below is
    // skipped.
    if (fs::exists(dir / "BfTulo.DAT")) {
        const ToolResult listed = run({"--json", "base", "list"});
        note(listed);
        if (listed.status != 0) problems.push_back("basfilen kan inte öppnas: " + listed.err);
        bases = BasesListed(listed.out);
        for (int k : bases) {
            const ToolResult opened = run({"--base", std::to_string(k), "account", "list"});
            note(opened);
            if (opened.status != 0) problems.push_back("bas " + std::to_string(k) + " kan inte öppnas: " + opened.err);
        }
    }
    add("efter öppning", CheckBlocks(dir, false));
    // The comparisons are skipped once the files themselves are unsound, and such a stop adds
    // nothing to the tally.
    if (!problems.empty()) return problems;
    if (settled != nullptr) {
        settled->found += opening.found;
        settled->deleted += opening.deleted;
        settled->keyed += opening.keyed;
    }
    const State now = ReadState(dir);
    // rec.states[step-1] is the state before this step and rec.states[step] the state after it.
    add("poster", CompareItems(rec.states[static_cast<std::size_t>(step - 1)],
                               rec.states[static_cast<std::size_t>(step)], now));

    // Running the step again over what the stop left must give exactly the recorded state after
    // the step, and sound files.
    if (s.repeatable) {
        run(s.args);
        const State again = ReadState(dir);
        add("efter omkörning", CompareExactly(rec.states[static_cast<std::size_t>(step)], again));
        add("efter omkörning", CheckBlocks(dir, false));
    }
    if (!rec.rebuildAvailable) return problems;
    for (int k : bases) {
        const ToolResult rebuilt = run({"--base", std::to_string(k), "base", "rebuild"});
        if (rebuilt.status != 0) problems.push_back("bas " + std::to_string(k) + " kan inte byggas om: " + rebuilt.err);
    }
    // Recomputation also compares the base file's sums and counts with the rebuilt bases, so it
    // runs only when a base was listed.
    if (!bases.empty()) {
        add("efter ombyggnad", CheckBlocks(dir, false));
        add("efter ombyggnad", CheckRecomputed(dir));
    }
    return problems;
}

}  // namespace reliability
