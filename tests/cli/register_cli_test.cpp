// The label and giro commands of the command-line tool, run as a separate
// process on a temporary home folder: the registers' files in the data
// directory, the dialogs' rules (check digit, unique payee and littera,
// field limits) and printing to PDF.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>

#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using clitest::ToolRun;

// Each test gets its own temp home under root and a data folder inside it, which run passes to
// every command.
class RegisterCli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        data = root / "data";
        fs::create_directories(data);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    ToolRun run(std::vector<std::string> args) const {
        // args is taken by value, so inserting --data-dir before the command leaves the caller's
        // vector alone.
        args.insert(args.begin(), {"--data-dir", data.string()});
        return clitest::RunTool(root, args);
    }
    // Splits standard output on newlines and parses each non-empty line as one JSON object; a line
    // that is not JSON gives an empty object. A last line without a newline makes find return
    // npos, and substr then takes the rest.
    std::vector<QJsonObject> jsonLines(const std::vector<std::string>& args) const {
        const ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<QJsonObject> out;
        std::size_t start = 0;
        while (start < r.out.size()) {
            const std::size_t end = r.out.find('\n', start);
            const std::string line = r.out.substr(start, end - start);
            if (!line.empty()) out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    // First five bytes of a file, compared with "%PDF-", the start of every PDF file; a missing
    // file leaves zero bytes.
    static std::string Head(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::string s(5, '\0');
        in.read(s.data(), 5);
        return s;
    }

    fs::path root;
    fs::path data;
};

TEST_F(RegisterCli, LabelsAreAddedListedAndDeletedInTheDataDirectory) {
    // Both labels share their first line, the key, yet both are kept.
    ASSERT_EQ(run({"label", "add", "--text", "Anna Andersson\nStorgatan 1"}).exitCode, 0);
    ASSERT_EQ(run({"label", "add", "--text", "Anna Andersson\nVägen 2"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(data / "Etikett.DAT"));
    const auto labels = jsonLines({"label", "list", "--json"});
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]["key"].toString().toStdString(), "Anna Andersson");
    // Line breaks given as LF are stored as CRLF.
    EXPECT_EQ(labels[0]["text"].toString().toStdString(), "Anna Andersson\r\nStorgatan 1");

    // Deleting by key removes one label, the one listed first, and echoes its full text.
    const ToolRun deleted = run({"label", "delete", "Anna Andersson"});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "Etikett \"Anna Andersson\r\nStorgatan 1\", raderad...\n");
    EXPECT_EQ(jsonLines({"label", "list", "--json"}).size(), 1u);
    EXPECT_EQ(run({"label", "delete", "Bertil"}).exitCode, 1);
}

TEST_F(RegisterCli, ALabelLongerThanTheFieldIsRefused) {
    // 240 characters fit; one more is a usage error.
    EXPECT_EQ(run({"label", "add", "--text", std::string(241, 'x')}).exitCode, 2);
    EXPECT_EQ(run({"label", "add", "--text", std::string(240, 'x')}).exitCode, 0);
    // For a text starting with "bitmap", the rest after that word, leading space included, lands
    // in the picture field.
    const auto picture = run({"label", "add", "--text", "bitmap /tmp/bild.png"});
    ASSERT_EQ(picture.exitCode, 0);
    const auto labels = jsonLines({"label", "list", "--json"});
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]["picture"].toString().toStdString(), " /tmp/bild.png");
}

TEST_F(RegisterCli, GiroFormsFollowTheDialogsRules) {
    // 5050-1055 passes the check digit and 5050-1056 does not.
    const ToolRun bad = run({"giro", "add", "--kind", "plusgiro", "--payee", "Elbolaget", "--number", "5050-1056"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("fel på gironummer"), std::string::npos) << bad.err;
    // A bad own number is refused too, and neither refusal stores a form.
    const ToolRun badOwn = run({"giro", "add", "--kind", "plusgiro", "--payee", "Elbolaget", "--number", "5050-1055",
                                "--own", "1234-5678"});
    EXPECT_EQ(badOwn.exitCode, 1);
    EXPECT_TRUE(jsonLines({"giro", "list", "--kind", "plusgiro", "--json"}).empty());

    // Littera 1 gives this form the key Elbolaget_1, distinct from the postgiro form below.
    ASSERT_EQ(run({"giro", "add", "--kind", "plusgiro", "--payee", "Elbolaget", "--littera", "1", "--number",
                   "5050-1055", "--amount", "1234"}).exitCode, 0);
    ASSERT_EQ(run({"giro", "add", "--kind", "postgiro", "--payee", "Elbolaget", "--number", "5050-1055",
                   "--reference", "4711", "--message", "Faktura\nmars"}).exitCode, 0);
    // Same payee, again without littera: payee and littera together must be unique across the
    // shared file.
    const ToolRun twice = run({"giro", "add", "--kind", "postgiro", "--payee", "Elbolaget", "--number", "5050-1055"});
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_NE(twice.err.find("Mottagare och littera finns redan registrerad. \"Elbolaget\" Måste vara unik."),
              std::string::npos)
        << twice.err;

    // Plusgiro and postgiro share one file; bankgiro has its own.
    const auto forms = jsonLines({"giro", "list", "--kind", "plusgiro", "--json"});
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0]["key"].toString().toStdString(), "Elbolaget");
    EXPECT_EQ(forms[0]["reference"].toString().toStdString(), "4711");
    EXPECT_EQ(forms[0]["message"].toString().toStdString(), "Faktura\r\nmars");
    EXPECT_EQ(forms[1]["key"].toString().toStdString(), "Elbolaget_1");
    EXPECT_EQ(forms[1]["amount"].toInt(), 1234);
    EXPECT_TRUE(jsonLines({"giro", "list", "--kind", "bankgiro", "--json"}).empty());

    const ToolRun lines = run({"giro", "list", "--kind", "postgiro"});
    // Numbers are padded with dots to 16 characters before the payee.
    EXPECT_EQ(lines.out, "5050-1055....... Elbolaget\n5050-1055....... Elbolaget_1\n");
    const ToolRun deleted = run({"giro", "delete", "--kind", "plusgiro", "Elbolaget"});
    // The delete message shows the key followed by an underscore.
    EXPECT_EQ(deleted.out, "Girot \"Elbolaget_\", raderad...\n");
}

TEST_F(RegisterCli, FieldLimitsOfTheDialogsAreUsageErrors) {
    // Each case breaks one limit; an empty number is allowed, as the last run shows.
    const std::vector<std::vector<std::string>> cases = {
        {"--kind", "postgiro", "--payee", "A", "--number", "", "--amount", "10000"},
        {"--kind", "plusgiro", "--payee", "A", "--number", "", "--amount", "12.50"},
        {"--kind", "plusgiro", "--payee", "A", "--number", "", "--reference", "1"},
        {"--kind", "bankgiro", "--payee", std::string(31, 'A'), "--number", ""},
        {"--kind", "bankgiro", "--payee", "A", "--number", "", "--littera", "123"},
        {"--kind", "annat", "--payee", "A", "--number", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"giro", "add"};
        args.insert(args.end(), c.begin(), c.end());
        // The trace shows the kind and the value given last.
        EXPECT_EQ(run(args).exitCode, 2) << c[1] << " " << c.back();
    }
    // 999999 is accepted for plusgiro while 10000 is refused for postgiro, so the amount limit
    // depends on the kind.
    EXPECT_EQ(run({"giro", "add", "--kind", "plusgiro", "--payee", "A", "--number", "", "--amount", "999999"}).exitCode,
              0);
}

TEST_F(RegisterCli, LabelsAndFormsPrintToPdf) {
    // 13 labels at 2 copies each give the 26 expected below.
    for (int i = 1; i <= 13; ++i)
        ASSERT_EQ(run({"label", "add", "--text", "Person " + std::to_string(i) + "\nGatan " + std::to_string(i)}).exitCode,
                  0);
    const ToolRun labels = run({"label", "print", "--copies", "2", "--pdf", (root / "etiketter.pdf").string()});
    EXPECT_EQ(labels.exitCode, 0) << labels.err;
    EXPECT_EQ(labels.out, "26 etiketter utskrivna\n");
    EXPECT_EQ(Head(root / "etiketter.pdf"), "%PDF-");

    // A key prints one label, with singular wording.
    const ToolRun one = run({"label", "print", "Person 3", "--pdf", (root / "en.pdf").string()});
    EXPECT_EQ(one.out, "1 etikett utskriven\n") << one.err;
    EXPECT_EQ(run({"label", "print", "Ingen", "--pdf", (root / "ingen.pdf").string()}).exitCode, 1);
    // Without a key or --pdf the command is a usage error.
    EXPECT_EQ(run({"label", "print"}).exitCode, 2);

    ASSERT_EQ(run({"giro", "add", "--kind", "bankgiro", "--payee", "Elbolaget", "--number", "5050-1055"}).exitCode, 0);
    const ToolRun forms = run({"giro", "print", "--kind", "bankgiro", "--setup", "10", "--pdf", (root / "giro.pdf").string()});
    EXPECT_EQ(forms.exitCode, 0) << forms.err;
    EXPECT_EQ(forms.out, "1 blankett utskriven\n");
    EXPECT_EQ(Head(root / "giro.pdf"), "%PDF-");
}

}  // namespace
