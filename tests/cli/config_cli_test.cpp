// The configuration commands of the command-line tool, run as a separate
// process on a temporary home folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/tempdir.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using clitest::ToolRun;

class ConfigCli : public ::testing::Test {
protected:

    ToolRun runTool(const std::vector<std::string>& args) const { return clitest::RunTool(root, args); }

    QJsonObject showJson() const {
        const ToolRun r = runTool({"config", "show", "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out;
        return doc.object();
    }

    fs::path configFile() const { return root / ".config" / "BFTULOW64" / "BFTULOW64.P64"; }

    testfakes::TempDir folder{"cli"};
    const fs::path root = folder.path();
};

TEST_F(ConfigCli, ToolIsThere) { ASSERT_NE(std::getenv("BFTULO_BIN"), nullptr); }

TEST_F(ConfigCli, ShowOnAFreshHomeGivesTheDefaults) {
    const QJsonObject c = showJson();
    EXPECT_EQ(c["currentBase"].toInt(-1), 0);
    EXPECT_EQ(c["currentLabelSetup"].toInt(), 1);
    EXPECT_EQ(c["currentReportSetup"].toInt(), 1);
    EXPECT_EQ(c["computerName"].toString().toStdString(), "plimodator.DirazOV.ejdef");
    EXPECT_EQ(c["dataDir"].toString().toStdString(), (root / "Documents" / "BFTULOW64" / "data").string());
    EXPECT_EQ(c["configFile"].toString().toStdString(), configFile().string());
    EXPECT_EQ(c["scale"].toInt(), 1);
    EXPECT_EQ(c["window"].toObject()["width"].toInt(-1), 0);
    const QJsonArray labels = c["labelSetups"].toArray();
    const QJsonArray reports = c["reportSetups"].toArray();
    ASSERT_EQ(labels.size(), 10);
    ASSERT_EQ(reports.size(), 10);
    EXPECT_EQ(labels[0].toString().toStdString(), "Laser 3x8");
    EXPECT_EQ(labels[3].toString().toStdString(), "L\xC3\xB6pande 2x12 I");  // UTF-8
    EXPECT_EQ(labels[9].toString().toStdString(), "Giroblanketter");
    EXPECT_EQ(reports[0].toString().toStdString(), "arial.st\xC3\xA5" "ende");
    EXPECT_EQ(reports[9].toString().toStdString(), "Tovamix");
    ASSERT_TRUE(fs::is_regular_file(configFile()));
    EXPECT_EQ(fs::file_size(configFile()), 318272u);
}

TEST_F(ConfigCli, ShowWithoutJsonPrintsReadableLines) {
    const ToolRun r = runTool({"config", "show"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("etikettinst\xC3\xA4llning: 1 Laser 3x8\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("rapportinst\xC3\xA4llning: 1 arial.st\xC3\xA5" "ende\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  10 Giroblanketter\n"), std::string::npos) << r.out;
}

TEST_F(ConfigCli, ResetPutsBackTheDefaults) {
    ASSERT_EQ(runTool({"config", "show"}).exitCode, 0);
    {
        // Computer name (string[31] at 3085) and label setup 1's name.
        std::fstream f(configFile(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(3085);
        f.write("\x05" "ABCDE", 6);
        f.seekp(59359 + 41);
        f.write("\x03" "XYZ", 4);
    }
    QJsonObject c = showJson();
    EXPECT_EQ(c["computerName"].toString().toStdString(), "ABCDE");
    EXPECT_EQ(c["labelSetups"].toArray()[0].toString().toStdString(), "XYZ");

    const ToolRun reset = runTool({"config", "reset"});
    EXPECT_EQ(reset.exitCode, 0) << reset.err;
    c = showJson();
    EXPECT_EQ(c["computerName"].toString().toStdString(), "plimodator.DirazOV.ejdef");
    EXPECT_EQ(c["labelSetups"].toArray()[0].toString().toStdString(), "Laser 3x8");
    EXPECT_EQ(fs::file_size(configFile()), 318272u);
}

TEST_F(ConfigCli, AFileOfTheWrongSizeIsReportedOnStandardErrorAndRebuilt) {
    fs::create_directories(configFile().parent_path());
    std::ofstream(configFile(), std::ios::binary) << std::string(318271, 'x');
    const ToolRun r = runTool({"config", "show", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("info: Versionskonflikt av konfigurationsfilen \"" + configFile().string() +
                         "\" Nollst\xC3\xA4ller."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(fs::file_size(configFile()), 318272u);
}

TEST_F(ConfigCli, UsageErrorsExitWith2) {
    struct Case {
        std::vector<std::string> args;
        bool loadsConfiguration;  // the command was found; its own arguments are wrong
    };
    const Case cases[] = {
        {{"nope"}, false},
        {{"config", "nope"}, false},
        {{}, false},
        {{"--base", "9", "config", "show"}, false},
        {{"config", "show", "--data-dir"}, false},
        {{"config", "show", "extra"}, true},
        {{"config", "reset", "extra"}, true},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::error_code ec;
        fs::remove_all(root / ".config", ec);
        EXPECT_EQ(runTool(c.args).exitCode, 2);
        EXPECT_EQ(fs::exists(configFile()), c.loadsConfiguration);
    }
}

}  // namespace
