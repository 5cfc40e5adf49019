// `bftulo store check`: runs the built tool on blocks written by the test-side
// writer and checks its exit status and what it prints.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "recordstore/checker_blockwriter.h"

namespace {

using namespace blockwriter;
namespace fs = std::filesystem;

// A unique index over records 1..n.
IndexSpec IndexOver(std::int32_t n) {
    std::vector<Entry> entries;
    for (std::int32_t r = 1; r <= n; ++r) entries.push_back({"KONTO" + std::to_string(r), r});
    IndexSpec x;
    x.keyLen = 10;
    LayOutTree(x, Leaf(static_cast<int>(n)), entries);
    return x;
}

// Five live records and one unique index over them.
BlockModel SmallBlock() {
    BlockModel m;
    m.data = MakeData(5, {}, 1);
    m.indexes = {IndexOver(5)};
    return m;
}

BlockModel DamagedBlock() {
    BlockModel m = SmallBlock();
    m.indexes[0].entryCount = 9;
    return m;
}

// Five live records, the last without its entry: what a stop between
// storing a record and its key leaves.
BlockModel RecordWithoutKey() {
    BlockModel m = SmallBlock();
    m.indexes = {IndexOver(4)};
    return m;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs the tool from folder `cwd` with the arguments (already quoted).
ToolRun Tool(const fs::path& cwd, const std::string& args) {
    const char* bin = std::getenv("BFTULO_BIN");
    if (!bin) throw std::runtime_error("BFTULO_BIN is not set");
    const std::string command = "cd " + Quote(cwd.string()) + " && " + Quote(bin) + " " + args + " 2>/dev/null";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

struct CliCase {
    const char* name;
    const char* args;        // "$DIR" stands for the data folder
    bool fromDataFolder;     // run in the data folder instead of its parent
    int status;
    const char* printed;     // expected part of standard output
};

const CliCase kCases[] = {
    {"SoundBlockInDataDir", "--data-dir $DIR store check Sund", false, 0,
     "Sund: i ordning (5 poster, 1 index, 5 nycklar)"},
    {"RelativeToCurrentFolder", "store check Sund", true, 0, "Sund: i ordning"},
    {"AbsolutePathIgnoresDataDir", "--data-dir /nonexistent store check $DIR/Sund", false, 0, "i ordning"},
    {"DamagedBlock", "--data-dir $DIR store check Skadad", false, 1, "Skadad: 1 fel"},
    {"OneOfTwoDamaged", "--data-dir $DIR store check Sund Skadad", false, 1, "Sund: i ordning"},
    {"MissingBlock", "--data-dir $DIR store check Saknas", false, 1, "datafilen finns inte"},
    {"NoPath", "--data-dir $DIR store check", false, 2, ""},
    {"UnknownOption", "--data-dir $DIR store check --fast Sund", false, 2, ""},
    {"Json", "--json --data-dir $DIR store check Skadad", false, 1,
     "{\"block\":\"Skadad\",\"ok\":false,\"records\":5,"},
    {"JsonKind", "--json --data-dir $DIR store check Skadad", false, 1, "\"kind\":\"entry-count\""},
    {"RecordWithoutKey", "--data-dir $DIR store check Utan", false, 1, "1 levande post saknar nyckel"},
    {"RecordWithoutKeyAdvice", "--data-dir $DIR store check Utan", false, 1, "bygg om filen (bftulo base rebuild)"},
    {"RecordWithoutKeyJson", "--json --data-dir $DIR store check Utan", false, 1,
     "\"kind\":\"record-without-entry\""},
};

class StoreCheckCli : public testing::TestWithParam<CliCase> {
protected:
    void SetUp() override {
        data_ = dir_.path() / "data";
        fs::create_directory(data_);
        WriteBlock(data_ / "Sund", SmallBlock());
        WriteBlock(data_ / "Skadad", DamagedBlock());
        WriteBlock(data_ / "Utan", RecordWithoutKey());
    }
    TempDir dir_;
    fs::path data_;
};

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

TEST_P(StoreCheckCli, ExitStatusAndOutput) {
    const CliCase& c = GetParam();
    std::string args = c.args;
    for (auto at = args.find("$DIR"); at != std::string::npos; at = args.find("$DIR"))
        args.replace(at, 4, Quote(data_.string()));
    const ToolRun run = Tool(c.fromDataFolder ? data_ : dir_.path(), args);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(run.out.find(c.printed), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreCheckCli, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CliCase>& info) { return info.param.name; });

}  // namespace
