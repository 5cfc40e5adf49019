// The workloads of the crash harness: real command sequences of a user,
// chosen so that together they go through every update path of the
// bookkeeping - posting, accounts added and deleted in numbers that split
// and merge index pages, a plan import, copy, reset, rebuild and delete.
#include <cstdio>

#include "reliability/harness.h"

namespace reliability {

namespace {

constexpr int kImportedAccounts = 150;  // more than two full index pages of 62 keys
constexpr int kDeletedAccounts = 45;    // enough to empty a leaf below its minimum of 31
constexpr int kFirstImported = 4000;

Step Cmd(std::vector<std::string> args, bool repeatable = false) { return Step{std::move(args), repeatable, nullptr}; }

std::vector<std::string> Base(int k, std::vector<std::string> args) {
    args.insert(args.begin(), {"--base", std::to_string(k)});
    return args;
}

Step NewBase(const std::string& name) {
    return Cmd({"base", "new", "--name", name, "--from", "2024-01-01", "--to", "2024-12-31"});
}

Step Account(int k, const std::string& bet, const std::string& name, const std::string& opening) {
    return Cmd(Base(k, {"account", "add", bet, "--name", name, "--opening", opening}), true);
}

Step Post(int k, const std::string& text, std::vector<std::string> rows) {
    std::vector<std::string> args{"voucher", "post", "--text", text};
    args.insert(args.end(), rows.begin(), rows.end());
    return Cmd(Base(k, args));
}

Step RebuildStep(int k) { return Cmd(Base(k, {"base", "rebuild"}), true); }

std::string ImportedBet(int i) { return std::to_string(kFirstImported + i); }

// A chart of 150 accounts; the first kDeletedAccounts have no balance so
// that they can be deleted again.
std::string ImportedPlan() {
    std::string plan = "; kontoplan\n";
    for (int i = 0; i < kImportedAccounts; ++i) {
        char line[96];
        const double opening = i < kDeletedAccounts ? 0.0 : 10.0 * i;
        std::snprintf(line, sizeof line, "%s,K%d,+,,%.2f,0.00,%.2f\n", ImportedBet(i).c_str(), i, opening, opening);
        plan += line;
    }
    return plan;
}

Workload Posting() {
    Workload w;
    w.name = "bokforing";
    w.steps = {
        Cmd({"init"}),
        NewBase("Hushåll"),
        Account(1, "1910", "Kassa", "1000"),
        Account(1, "1920", "Bank", "5000"),
        Account(1, "1020", "Giro", "250"),
        Account(1, "3010", "Lön", "0"),
        Account(1, "5010", "Hyra", "0"),
        Post(1, "Lön januari", {"1920:+:25000", "3010:-:25000"}),
        Post(1, "Hyra januari", {"5010:+:6500", "1920:-:6500"}),
        Post(1, "Uttag", {"1910:+:300", "1920:-:300"}),
        Post(1, "Delad", {"5010:+:100", "1020:+:50", "1910:=" }),
        Cmd(Base(1, {"account", "set", "1920", "--opening", "5500"}), true),
        Account(1, "6000", "Övrigt", "0"),
        Cmd(Base(1, {"account", "delete", "6000"}), true),
        Post(1, "Lön februari", {"1920:+:25000", "3010:-:25000"}),
    };
    return w;
}

Workload Accounts() {
    Workload w;
    w.name = "konton";
    w.inputFiles["plan.bfr"] = ImportedPlan();
    w.steps = {
        Cmd({"init"}),
        NewBase("Företag"),
        Cmd(Base(1, {"plan", "import", "plan.bfr", "--ibalans"}), true),
        Post(1, "Försäljning", {ImportedBet(100) + ":+:1200", ImportedBet(120) + ":-:1200"}),
    };
    // From the lowest account up: the leftmost leaf empties and merges.
    for (int i = 0; i < kDeletedAccounts; ++i)
        w.steps.push_back(Cmd(Base(1, {"account", "delete", ImportedBet(i)}), true));
    w.steps.push_back(Post(1, "Efter raderingar", {ImportedBet(130) + ":+:75", ImportedBet(140) + ":-:75"}));
    return w;
}

Workload Bases() {
    Workload w;
    w.name = "baser";
    w.steps = {
        Cmd({"init"}),
        NewBase("Första"),
        Account(1, "1910", "Kassa", "1000"),
        Account(1, "2910", "Skuld", "-400"),
        Account(1, "3010", "Intäkt", "0"),
        Post(1, "Intäkt", {"1910:+:800", "3010:-:800"}),
        Post(1, "Skuld", {"2910:-:200", "1910:+:200"}),
        Cmd(Base(1, {"base", "copy"})),
        Post(2, "I kopian", {"1910:+:10", "3010:-:10"}),
        Cmd(Base(1, {"--yes", "base", "reset"}), true),
        Post(1, "Ny period", {"1910:+:5", "3010:-:5"}),
        RebuildStep(2),
        NewBase("Tredje"),
        Cmd({"--yes", "base", "delete", "3"}),
    };
    return w;
}

}  // namespace

// The label file and the giro files get a workload of their own here once
// the tool adds, changes and deletes labels and giro forms: their blocks are
// in the data directory, so steps 1 and 2 of every stop check them already
// (BlocksIn lists every block); ReadState would read their records as items.
// A label addition is not repeatable in the exact sense: labels may repeat
// their keys, so a record found without key keeps it and a second run adds
// a second label.
std::vector<Workload> Workloads() { return {Posting(), Accounts(), Bases()}; }

}  // namespace reliability
