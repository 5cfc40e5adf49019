// Runs the command-line tool (BFTULO_BIN) as a separate process for the
// command-line tests: in a temporary folder that is its home, with the XDG
// configuration and documents folders inside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>
#include <stdlib.h>

namespace clitest {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool could not be started or crashed
    std::string out;
    std::string err;
};

inline ToolRun RunTool(const std::filesystem::path& home, const std::vector<std::string>& args) {
    const char* bin = std::getenv("BFTULO_BIN");
    if (bin == nullptr) return {};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
    env.insert("XDG_DOCUMENTS_DIR", QString::fromStdString((home / "Documents").string()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(home.string()));
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    p.start(QString::fromLocal8Bit(bin), list);
    ToolRun r;
    if (!p.waitForFinished(-1)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// A test with a temporary home folder (root) and a data directory in it
// (data), removed at the end; Run runs the tool on that data directory and
// Ok expects the run to succeed.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "clitest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        data = root / "data";
        std::filesystem::create_directories(data);
        ASSERT_NE(std::getenv("BFTULO_BIN"), nullptr);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ToolRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", data.string()});
        return RunTool(root, args);
    }
    ToolRun Ok(const std::vector<std::string>& args) const {
        const ToolRun r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << (args.empty() ? std::string() : args.front()) << "\n" << r.err;
        return r;
    }
    std::filesystem::path root, data;
};

}  // namespace clitest
