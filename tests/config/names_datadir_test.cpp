// Setup names in the shared name table, and the change to the stored data
// directory.
#include <gtest/gtest.h>

#include <cstring>

#include "config/envfile.h"
#include "config/glodefs.h"
#include "config/envtesting.h"
#include "text/messages.h"

using namespace envtesting;

namespace {

Bytes recordBytes() {
    const auto* p = reinterpret_cast<const unsigned char*>(&frame::Env());
    return Bytes(p, p + sizeof(frame::TEnvRecord));
}

// The name table is one array of string[40]: the name of label setup 10 is
// also the unused report element 0, and writing it touches nothing else.
TEST_F(EnvTest, TheNameOfLabelSetup10IsReportElement0AndNothingElse) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    constexpr std::size_t ReportElement0 = 59769;
    constexpr std::size_t ElementSize = 41;
    const std::string names[] = {"Nya giroblanketter", "", std::string(60, 'N')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Bytes before = recordBytes();
        frame::SetLabelEnvName(10, name);
        const Bytes after = recordBytes();
        std::size_t changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == after[i]) continue;
            ++changed;
            EXPECT_GE(i, ReportElement0);
            EXPECT_LT(i, ReportElement0 + ElementSize);
        }
        EXPECT_GT(changed, 0u);
        EXPECT_EQ(after[ReportElement0], std::min<std::size_t>(name.size(), 40));
        EXPECT_EQ(frame::LabelEnvName(10), name.substr(0, 40));
        EXPECT_EQ(frame::ReportEnvName(1), "arial.st\xE5" "ende");
        EXPECT_EQ(frame::LabelEnvName(9), "L\xF6pande 1x12 II");
    }
}

TEST_F(EnvTest, SetupNumbersOutside1To10AreRefused) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    const Bytes before = recordBytes();
    ASSERT_TRUE(frame::EnvFileOpen());
    for (int a : {0, 11, -1, 255}) {
        SCOPED_TRACE(a);
        frame::SetLabelEnvName(a, "x");
        frame::SetReportEnvName(a, "x");
        EXPECT_EQ(frame::LabelEnvName(a), "");
        EXPECT_FALSE(frame::LabelEnvRead(a));
        EXPECT_FALSE(frame::LabelEnvWrite(a));
        EXPECT_FALSE(frame::ReportEnvRead(a));
        EXPECT_FALSE(frame::ReportEnvWrite(a));
    }
    frame::EnvFileClose();
    EXPECT_EQ(recordBytes(), before);
    EXPECT_EQ(fs::file_size(home.configFile()), 318272u);
}

// A stored folder that is gone: the message line says so (no box), and the
// working directory of the process becomes the data directory and is stored.
TEST_F(EnvTest, AnUnreachableDataDirectoryFallsBackToTheWorkingDirectory) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    const fs::path gone = home.root() / "gone";
    fs::create_directories(gone);
    frame::Env().dataDir = gone.string();
    frame::StoreProgramSlots();
    frame::EnvExit();
    fs::remove(gone);
    fs::current_path(home.work());

    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    EXPECT_EQ(text::LastMessage(), "Kan ej byta till biblioteket \"" + gone.string() + "\" 002");
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(frame::CurrentDataDir(), home.work().string());
    EXPECT_EQ(frame::Env().dirSlots[frame::ThisProgramIndex].str(), home.work().string());
    EXPECT_EQ(fs::current_path(), home.work());

    frame::EnvExit();
    const Bytes file = readFile(home.configFile());
    EXPECT_EQ(charArrayAt(file, DirSlotAt(20), 1025), home.work().string());
}

TEST_F(EnvTest, SetDataDirStoresTheFolderReachedWithoutATrailingSlash) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    const fs::path target = home.root() / "b\xC3\xB6" "cker";  // "böcker", a UTF-8 path
    fs::create_directories(target);
    struct Case {
        std::string stored;
        std::string reached;
        bool changed;
    };
    const Case cases[] = {
        {target.string() + "/", target.string(), true},
        {target.string(), target.string(), true},
        {"/", "/", true},                                   // the root keeps its '/'
        {"", "/", true},                                    // empty: where the process is
        {(home.root() / "missing").string(), "/", false},  // unchanged from the case before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        frame::CharArray<frame::PathCapacity + 1> slot{};
        slot = c.stored;
        EXPECT_EQ(frame::SetDataDir(slot), c.changed);
        EXPECT_EQ(slot.str(), c.reached);
        EXPECT_EQ(frame::CurrentDataDir(), c.reached);
    }
}

// Folder texts are Windows-1252 in the file whenever the folder can be
// written in it; a folder it cannot hold stays UTF-8; both read back.
TEST_F(EnvTest, FoldersAreStoredInWindows1252WhenTheyCanBe) {
    struct Case {
        std::string path;    // UTF-8, as the system names it
        std::string stored;  // the bytes in the file
    };
    const Case cases[] = {
        {"/home/anna/Bokf\xC3\xB6ring", "/home/anna/Bokf\xF6ring"},                  // Bokföring
        {"/home/\xC3\x85sa/\xE2\x82\xAC", "/home/\xC5sa/\x80"},                       // Åsa, the euro sign
        {"/home/plain", "/home/plain"},
        {"/home/\xCE\xB1\xCE\xB2", "/home/\xCE\xB1\xCE\xB2"},                        // Greek: not in 1252
        {"/home/Bokf\xC3\xB6ring/\xCE\xB1", "/home/Bokf\xC3\xB6ring/\xCE\xB1"},       // one letter spoils it all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(frame::StoredFolderText(c.path), c.stored);
        EXPECT_EQ(frame::FolderFromStoredText(c.stored), c.path);
    }
    // Another program's 1252 text that is not valid UTF-8 reads as 1252.
    EXPECT_EQ(frame::FolderFromStoredText("C:\\Bokf\xF6ring\\\xE5r"), "C:\\Bokf\xC3\xB6ring\\\xC3\xA5r");

    // Through the file: the data directory, the export folder and the slot.
    const fs::path swedish = home.root() / "Bokf\xC3\xB6ring";
    fs::create_directories(swedish);
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    frame::Env().exportDir = swedish.string();
    frame::CharArray<frame::PathCapacity + 1>& slot = frame::Env().dirSlots[frame::ThisProgramIndex];
    slot = swedish.string();
    ASSERT_TRUE(frame::SetDataDir(slot));
    frame::EnvExit();
    const Bytes file = readFile(home.configFile());
    const std::string ansi = home.root().string() + "/Bokf\xF6ring";
    EXPECT_EQ(charArrayAt(file, DirSlotAt(20), 1025), ansi);
    EXPECT_EQ(charArrayAt(file, 5167, 1025), ansi);
    EXPECT_EQ(charArrayAt(file, 6192, 1025), ansi);

    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    EXPECT_EQ(frame::CurrentDataDir(), swedish.string());
    EXPECT_EQ(frame::Env().exportDir.str(), swedish.string());
    EXPECT_EQ(fs::current_path(), swedish);
}

}  // namespace
