// The accountants' exchange files and the shipped charts through the
// command-line tool: a base kept with bftulo, exported with `sie export`,
// read by the tests' own reader and imported with `sie import` into an empty
// folder; a refused file and an unanswered question that leave the folder as
// it was; `plan import --template` with both charts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/siereader.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;
using clitest::ToolRun;

// Uses two data folders under one home: data, where the books are kept and exported, and other,
// which starts empty and receives the import.
class SieCli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "siecli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "data");
        fs::create_directories(root / "other");
        // Without BFTULO_BIN, RunTool returns exit code -1 for every run, so the test stops here
        // with a clearer failure.
        ASSERT_NE(std::getenv("BFTULO_BIN"), nullptr);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    ToolRun Run(const std::string& folder, std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", (root / folder).string()});
        return clitest::RunTool(root, args);
    }
    // Uses EXPECT rather than ASSERT, so the output is still returned and can be inspected after a
    // failure.
    ToolRun Ok(const std::string& folder, const std::vector<std::string>& args) const {
        const ToolRun r = Run(folder, args);
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        return r;
    }

    // Each account of the folder's current base as "number name in ut debet kredit".
    // (The default side is not carried by the format: it comes back from the
    // account's class, so a contra account such as 1229 changes it.)
    std::vector<std::string> Accounts(const std::string& folder) const {
        std::vector<std::string> out;
        // --json makes each line of output one JSON object, one per account.
        const ToolRun r = Ok(folder, {"--json", "account", "list"});
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line)) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            QString s;
            for (const char* key : {"Bet", "KTxt", "inSaldo", "utSaldo", "debet", "kredit"})
                s += o.value(key).toString() + " ";
            out.push_back(s.toStdString());
        }
        return out;
    }

    std::string Voucher(const std::string& folder) const { return Ok(folder, {"voucher", "list"}).out; }

    // A snapshot of every file in the folder, as name and bytes. Comparing two snapshots catches
    // changed, added or removed files. Subfolders are not read.
    std::map<std::string, std::string> Files(const std::string& folder) const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(root / folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }

    void KeepABase() {
        Ok("data", {"init"});
        // The name holds Å and double quotes, which tests that the export escapes them and the
        // import restores them.
        Ok("data", {"base", "new", "--name", "Åströms \"Bygg\" AB", "--from", "2024-01-01", "--to", "2024-12-31"});
        Ok("data", {"plan", "import", "--template", "foretag"});
        // "2610:=" takes the balancing amount: 1250.00 − 1000.00 gives a credit of 250.00, as the
        // #TRANS list below expects.
        Ok("data", {"voucher", "post", "--text", "Försäljning kontant", "1910:+:1250.00", "3001:-:1000", "2610:="});
        Ok("data", {"voucher", "post", "--text", "Hyra", "5010:+:4500", "1930:-:4500"});
    }

    fs::path root;
};

TEST_F(SieCli, ExportReadBackAndImportIntoAnEmptyFolderGiveTheSameBooks) {
    KeepABase();
    const std::string file = (root / "bok.se").string();
    Ok("data", {"--base", "1", "sie", "export", file});

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const sietest::SieText sie = sietest::ReadSie(bytes);
    // Every line of the export must end in CR LF.
    EXPECT_TRUE(sie.allLinesEndInCrLf);
    std::map<std::string, int> count;
    std::vector<std::string> trans;
    for (const sietest::Rec& r : sie.records) {
        ++count[r.label];
        if (r.label == "#FNAMN") EXPECT_EQ(r.fields, std::vector<std::string>{"Åströms \"Bygg\" AB"});
        if (r.label == "#RAR") EXPECT_EQ(r.fields, (std::vector<std::string>{"0", "20240101", "20241231"}));
        if (r.label == "#TRANS") trans.push_back(r.fields[0] + " " + r.fields[1] + " " + r.fields[2]);
        if (r.label == "#KONTO" && r.fields[0] == "2610") EXPECT_EQ(r.fields[1], "UtgMom25");
        if (r.label == "#UB" && r.fields[1] == "1910") EXPECT_EQ(r.fields[2], "1250.00");
        if (r.label == "#RES" && r.fields[1] == "5010") EXPECT_EQ(r.fields[2], "4500.00");
    }
    // Every account of the chart gets exactly one #KONTO and one #KTYP record.
    EXPECT_EQ(count["#KONTO"], 59);
    EXPECT_EQ(count["#KTYP"], 59);
    EXPECT_EQ(count["#VER"], 2);
    // The transactions come in posting order with signed amounts: debits positive, credits
    // negative.
    EXPECT_EQ(trans, (std::vector<std::string>{"1910 {} 1250.00", "3001 {} -1000.00", "2610 {} -250.00",
                                               "5010 {} 4500.00", "1930 {} -4500.00"}));

    // Without --yes the import's question goes unanswered. The run ends with exit 1 and nothing is
    // written to the empty folder.
    const ToolRun declined = Run("other", {"sie", "import", file});
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_TRUE(Files("other").empty()) << "no answer, nothing made";

    const ToolRun imported = Ok("other", {"--yes", "sie", "import", file});
    EXPECT_NE(imported.out.find("utgående saldon stämmer med filen"), std::string::npos) << imported.out;
    // The imported balances and vouchers must match the original base exactly.
    EXPECT_EQ(Accounts("other"), Accounts("data"));
    EXPECT_EQ(Voucher("other"), Voucher("data"));
    EXPECT_NE(Ok("other", {"base", "list"}).out.find("1 Åströms \"Bygg\" AB *"), std::string::npos);
}

TEST_F(SieCli, ARefusedFileNamesTheVoucherAndChangesNoFile) {
    KeepABase();
    const std::string file = (root / "fel.se").string();
    // The voucher debits 100.00 and credits 99.99, so it is 0.01 out of balance. Its #VER is the
    // file's fourth line, which is the "rad 4" in the message.
    std::ofstream(file, std::ios::binary) << sietest::Pc8FromUtf8(
        "#RAR 0 20240101 20241231\r\n#KONTO 1910 Kassa\r\n#KONTO 3001 Försäljn\r\n"
        "#VER B 4 20240105 \"Fel\"\r\n{\r\n#TRANS 1910 {} 100.00\r\n#TRANS 3001 {} -99.99\r\n}\r\n");
    // Taken before the import, so the comparison below shows that the refusal changed no file,
    // including the base already kept there.
    const auto before = Files("data");
    const ToolRun r = Run("data", {"--yes", "sie", "import", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("verifikation B 4 (rad 4) balanserar inte (0.01), inget importerat!"), std::string::npos)
        << r.err;
    EXPECT_EQ(Files("data"), before);
}

TEST_F(SieCli, ExportWithoutAFileOrABaseSaysWhy) {
    // With no file argument, export is a usage error (exit 2). A file but no base gives exit 1 and
    // writes nothing.
    EXPECT_EQ(Run("data", {"sie", "export"}).exitCode, 2);
    const ToolRun r = Run("data", {"sie", "export", (root / "x.se").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(fs::exists(root / "x.se"));
}

TEST_F(SieCli, BothShippedChartsImportIntoANewBase) {
    Ok("data", {"init"});
    for (const char* chart : {"foretag", "hushall"}) {
        // A new base for each chart, so the two imports do not mix.
        Ok("data", {"base", "new", "--name", chart, "--from", "2024-01-01", "--to", "2024-12-31"});
        const ToolRun r = Ok("data", {"plan", "import", "--template", chart});
        EXPECT_NE(r.out.find("Import klar"), std::string::npos) << r.out;
        const auto accounts = Accounts("data");
        EXPECT_GE(accounts.size(), 40u) << chart;
        // Each line starts with the account number, so a space at index 4 means the number has
        // four characters.
        for (const std::string& a : accounts) EXPECT_EQ(a.substr(4, 1), " ") << a;  // four-digit numbers
    }
    // An unknown template name is refused with exit 1 and a message naming it.
    const ToolRun unknown = Run("data", {"plan", "import", "--template", "kiosk"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("Ingen kontoplan \"kiosk\""), std::string::npos) << unknown.err;
}

}  // namespace
