// Start and end of the configuration: the first start on a clean home, the
// defaults as they lie in the file, keeping settings across a restart, and
// the files and folders that cannot be used.
#include <gtest/gtest.h>

#include "config/envdefaults.h"
#include "config/envfile.h"
#include "config/glodefs.h"
#include "config/envtesting.h"

using namespace envtesting;

namespace {

// The first start on an empty temporary home creates the configuration folder, the data and text
// folders under Documents, and a configuration file of exactly 318272 bytes, all without showing a
// box.
TEST_F(EnvTest, FirstStartMakesTheFoldersAndAFileOfTheRightSize) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);

    EXPECT_TRUE(fs::is_directory(home.configFolder()));
    EXPECT_TRUE(fs::is_directory(home.dataHome()));
    EXPECT_TRUE(fs::is_directory(home.textFolder()));
    ASSERT_TRUE(fs::is_regular_file(home.configFile()));
    EXPECT_EQ(fs::file_size(home.configFile()), 318272u);
    // EnvFilePath reports the same path that TempHome derives from XDG_CONFIG_HOME.
    EXPECT_EQ(frame::EnvFilePath(), home.configFile().string());
    EXPECT_TRUE(boxes.boxes.empty());

    // The data directory is the documents "data" folder, and the program works in it.
    EXPECT_EQ(frame::CurrentDataDir(), home.dataHome().string());
    // EnvInit changes the process working directory, so relative paths used after it resolve
    // inside the data folder.
    EXPECT_EQ(fs::current_path(), home.dataHome());
    const Bytes file = readFile(home.configFile());
    // The data folder is stored twice as a zero-terminated char[1025]. One copy is at offset 5167
    // and the other in directory slot 20, which starts at 7344 + 1025 * 20 = 27844.
    EXPECT_EQ(charArrayAt(file, 5167, 1025), home.dataHome().string());
    EXPECT_EQ(charArrayAt(file, DirSlotAt(20), 1025), home.dataHome().string());

    // Label setups use name elements 1 to 10 and report setups use elements 11 to 20. The expected
    // names hold single non-ASCII bytes written as hex escapes.
    const char* labelNames[] = {"Laser 3x8", "Laser 6x8", "Laser 2x8", "L\xF6pande 2x12 I", "L\xF6pande 2x12 II",
                                "L\xF6pande 3x12", "L\xF6pande 1x8", "L\xF6pande 1x12 I", "L\xF6pande 1x12 II",
                                "Giroblanketter"};
    // The literals are split after each escape because e is a hex digit and would otherwise be
    // swallowed into the escape.
    const char* reportNames[] = {"arial.st\xE5" "ende", "arial.liggande", "Courier.st\xE5" "ende", "Courier.liggande",
                                 "Arial.st\xE5" "ende", "Arial.liggande", "Proprinter.A3.40,36,16", "Tovamix",
                                 "Tovamix", "Tovamix"};
    // Each name is checked in the file as a length-prefixed string[40] at 59359 + 41 * element,
    // and also through the loaded name lists. For a = 1, the label name lies at 59400 and the
    // report name at 59359 + 41 * 11 = 59810.
    for (int a = 1; a <= 10; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(shortStringAt(file, SetupNameAt(a)), labelNames[a - 1]);
        EXPECT_EQ(shortStringAt(file, SetupNameAt(a + 10)), reportNames[a - 1]);
        EXPECT_EQ(frame::LabelEnvName(a), labelNames[a - 1]);
        EXPECT_EQ(frame::ReportEnvName(a), reportNames[a - 1]);
    }
    // The current setups are the first ones.
    EXPECT_EQ(frame::CurrentLabelEnv().left, -50);
    // After loading, setup 1 of each kind is current: label setup 1 has left -50, and report setup
    // 1 has the default footer.
    EXPECT_EQ(frame::CurrentReportEnv().footer.str(), frame::DefaultFooter);
}

// One expected value in the file. When width is nonzero, a little-endian integer of that many
// bytes is compared with number. When width is 0, a string[n] is read at offset and compared with
// text, and number is ignored.
struct StoredValue {
    const char* what;
    std::size_t offset;
    int width;  // bytes; 0 = string[n] at offset
    std::int64_t number;
    const char* text;
};

// Values of the defaults at their places in the file.
const StoredValue kDefaults[] = {
    {"current label setup", 8, 1, 1, nullptr},
    {"current report setup", 9, 1, 1, nullptr},
    {"reserved 7218", 7218, 2, 1, nullptr},
    {"dialog page", 60220, 4, 1, nullptr},
    {"scale not set", 60224, 2, 1, nullptr},
    {"window left", 60228, 4, 0, nullptr},
    {"computer name", 3085, 0, 0, "plimodator.DirazOV.ejdef"},
    {"name element 0", SetupNameAt(0), 0, 0, "Com3:96,n,8,1"},
    // label setup 1, "Laser 3x8"
    {"label 1 left", LabelAt(1) + 0, 4, -50, nullptr},
    {"label 1 height", LabelAt(1) + 4, 2, 320, nullptr},
    {"label 1 row pitch", LabelAt(1) + 6, 2, 360, nullptr},
    {"label 1 column pitch", LabelAt(1) + 8, 2, 703, nullptr},
    {"label 1 width", LabelAt(1) + 10, 2, 600, nullptr},
    {"label 1 top", LabelAt(1) + 12, 4, -20, nullptr},
    {"label 1 reserved 16", LabelAt(1) + 16, 2, 30, nullptr},
    {"label 1 columns", LabelAt(1) + 18, 2, 3, nullptr},
    {"label 1 rows", LabelAt(1) + 20, 2, 8, nullptr},
    {"label 1 reserved 24", LabelAt(1) + 24, 4, 10, nullptr},
    {"label 1 reserved 28", LabelAt(1) + 28, 4, 10, nullptr},
    {"label 1 copies", LabelAt(1) + 9640, 4, 1, nullptr},
    {"label 1 sheet", LabelAt(1) + 9644, 1, 1, nullptr},
    {"label 1 page columns", LabelAt(1) + LabelPrinter + 9592, 4, 1, nullptr},
    {"label 1 left margin", LabelAt(1) + LabelPrinter + 9028, 4, 0, nullptr},
    {"label 1 stor font", LabelAt(1) + LabelPrinter + 244 + 16, 0, 0, "Courier New"},
    {"label 1 stor size", LabelAt(1) + LabelPrinter + 244 + 12, 4, 16, nullptr},
    {"label 1 liten height", LabelAt(1) + LabelPrinter + 444 + 8, 4, 10, nullptr},
    // label setup 4, continuous paper with printer fonts
    {"label 4 sheet", LabelAt(4) + 9644, 1, 0, nullptr},
    {"label 4 rows", LabelAt(4) + 20, 2, 11, nullptr},
    {"label 4 reserved 16", LabelAt(4) + 16, 2, 0, nullptr},
    {"label 4 paper", LabelAt(4) + LabelPrinter + 630, 2, 40, nullptr},
    {"label 4 stor font", LabelAt(4) + LabelPrinter + 244 + 16, 0, 0, "Courier 5cpi"},
    {"label 4 stor size", LabelAt(4) + LabelPrinter + 244 + 12, 4, 15, nullptr},
    {"label 4 stor height", LabelAt(4) + LabelPrinter + 244 + 8, 4, 16, nullptr},
    {"label 4 stor pitch", LabelAt(4) + LabelPrinter + 244 + 97, 1, 2, nullptr},
    {"label 4 stor style", LabelAt(4) + LabelPrinter + 244 + 98, 1, 1, nullptr},
    {"label 4 liten font", LabelAt(4) + LabelPrinter + 444 + 16, 0, 0, "Courier 17cpi"},
    {"label 4 liten style", LabelAt(4) + LabelPrinter + 444 + 98, 1, 0, nullptr},
    {"label 8 left", LabelAt(8) + 0, 4, 190, nullptr},
    {"label 8 top", LabelAt(8) + 12, 4, -40, nullptr},
    // label setup 10, giro forms
    {"label 10 left", LabelAt(10) + 0, 4, 25, nullptr},
    {"label 10 height", LabelAt(10) + 4, 2, 1018, nullptr},
    {"label 10 orientation", LabelAt(10) + LabelPrinter + 628, 2, 2, nullptr},
    {"label 10 paper", LabelAt(10) + LabelPrinter + 630, 2, 27, nullptr},
    {"label 10 mellan size", LabelAt(10) + LabelPrinter + 344 + 12, 4, 14, nullptr},
    // report setup 1
    {"report 1 footer", ReportAt(1) + 1027, 0, 0, "bokf\xF6ringstulo"},
    {"report 1 option 1", ReportAt(1) + 10696, 1, 0, nullptr},
    {"report 1 option 2", ReportAt(1) + 10697, 1, 1, nullptr},
    {"report 1 picture 0 active", ReportAt(1) + 10720 + 1025, 1, 1, nullptr},
    {"report 1 picture 0 size", ReportAt(1) + 10720 + 1028, 4, 6, nullptr},
    {"report 1 picture 1 active", ReportAt(1) + 10720 + 1032 + 1025, 1, 0, nullptr},
    {"report 1 picture 1 size", ReportAt(1) + 10720 + 1032 + 1028, 4, 4, nullptr},
    {"report 1 picture 4 size", ReportAt(1) + 10720 + 4 * 1032 + 1028, 4, 5, nullptr},
    {"report 1 page columns", ReportAt(1) + 10688, 4, 1, nullptr},
    {"report 1 left margin", ReportAt(1) + ReportPrinter + 9028, 4, 500, nullptr},
    {"report 1 top margin", ReportAt(1) + ReportPrinter + 9032, 4, 500, nullptr},
    {"report 1 right margin", ReportAt(1) + ReportPrinter + 9036, 4, 100, nullptr},
    {"report 1 bottom margin", ReportAt(1) + ReportPrinter + 9040, 4, 0, nullptr},
    {"report 1 orientation", ReportAt(1) + ReportPrinter + 628, 2, 1, nullptr},
    {"report 1 paper", ReportAt(1) + ReportPrinter + 630, 2, 9, nullptr},
    {"report 1 has device mode", ReportAt(1) + ReportPrinter + 544, 1, 1, nullptr},
    {"report 1 driver", ReportAt(1) + ReportPrinter + 0, 0, 0, "pdf"},
    {"report 1 device", ReportAt(1) + ReportPrinter + 81, 0, 0, "PDF-fil"},
    {"report 1 port", ReportAt(1) + ReportPrinter + 162, 0, 0, "FILE:"},
    {"report 1 stor font", ReportAt(1) + ReportPrinter + 244 + 16, 0, 0, "Arial"},
    {"report 1 stor size", ReportAt(1) + ReportPrinter + 244 + 12, 4, 14, nullptr},
    {"report 1 liten height", ReportAt(1) + ReportPrinter + 444 + 8, 4, 8, nullptr},
    {"report 1 stor style", ReportAt(1) + ReportPrinter + 244 + 98, 1, 1, nullptr},
    // report setups 2 and 4, landscape
    {"report 2 orientation", ReportAt(2) + ReportPrinter + 628, 2, 2, nullptr},
    {"report 4 orientation", ReportAt(4) + ReportPrinter + 628, 2, 2, nullptr},
    {"report 4 stor font", ReportAt(4) + ReportPrinter + 244 + 16, 0, 0, "Courier New"},
    {"report 4 mellan size", ReportAt(4) + ReportPrinter + 344 + 12, 4, 14, nullptr},
    {"report 4 mellan height", ReportAt(4) + ReportPrinter + 344 + 8, 4, 11, nullptr},
    {"report 3 liten size", ReportAt(3) + ReportPrinter + 444 + 12, 4, 8, nullptr},
    {"report 7 orientation", ReportAt(7) + ReportPrinter + 628, 2, 1, nullptr},
};

// Every entry of kDefaults is compared with the bytes written at the first start. Integers are
// read as signed, so the four bytes CE FF FF FF build 0xFFFFFFCE; its top bit is set, and
// subtracting 2^32 gives -50.
TEST_F(EnvTest, DefaultsLieAtTheirPlacesInTheFile) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    const Bytes file = readFile(home.configFile());
    ASSERT_EQ(file.size(), 318272u);
    for (const StoredValue& v : kDefaults) {
        SCOPED_TRACE(v.what);
        if (v.width == 0)
            EXPECT_EQ(shortStringAt(file, v.offset), v.text);
        else
            EXPECT_EQ(intAt(file, v.offset, v.width), v.number);
    }
}

// Label setup 3 is made current the way the dialog does it. The current setup is written back to
// its slot, setup 3 is read in, and only then does the index change. The other values change only
// in memory, so EnvExit has to save them.
TEST_F(EnvTest, SettingsAndTheCurrentSetupsSurviveARestart) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    // Make label setup 3 current the way the configuration dialog does.
    ASSERT_TRUE(frame::EnvFileOpen());
    ASSERT_TRUE(frame::LabelEnvWrite(frame::Env().currentLabelEnv));
    ASSERT_TRUE(frame::LabelEnvRead(3));
    frame::EnvFileClose();
    frame::Env().currentLabelEnv = 3;
    frame::CurrentLabelEnv().copies = 5;
    frame::Env().left = 120;
    frame::Env().height = 480;
    frame::Env().scale = 150;
    // This EnvExit is what writes the changed record, so the following EnvInit can only find the
    // values if they were saved here.
    frame::EnvExit();

    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(frame::Env().currentLabelEnv, 3);
    EXPECT_EQ(frame::CurrentLabelEnv().copies, 5);
    // A column pitch of 1060 belongs to setup 3; setup 1 has 703. This shows the current label
    // setup was loaded from slot 3 and not from setup 1.
    EXPECT_EQ(frame::CurrentLabelEnv().colPitch, 1060);  // "Laser 2x8"
    EXPECT_EQ(frame::Env().left, 120);
    EXPECT_EQ(frame::Env().height, 480);
    EXPECT_EQ(frame::Env().scale, 150);
    // Label setup 1 was not touched.
    const Bytes file = readFile(home.configFile());
    // The copies count of 5 was set only while setup 3 was current. Setup 1 in the file, at
    // LabelAt(1) = 60352, still holds its default 1 copy and left -50.
    EXPECT_EQ(intAt(file, LabelAt(1) + 9640, 4), 1);
    EXPECT_EQ(intAt(file, LabelAt(1) + 0, 4), -50);
}

// A file of any size but the right one is a version conflict: it is kept
// as .bak and a new file with the defaults takes its place.
class WrongSize : public EnvTest, public ::testing::WithParamInterface<std::size_t> {};

// The file is filled with bytes of 0x41 at the given size. EnvInit must show one information box
// naming the file, keep the old file as .bak at its old size, and write a new file of 318272 bytes
// with the defaults.
TEST_P(WrongSize, IsReportedAndRebuilt) {
    writeFile(home.configFile(), Bytes(GetParam(), 0x41));
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].boxClass, platform::ClassInformation);
    EXPECT_EQ(boxes.boxes[0].caption, "info");
    // The non-ASCII letter in the box text is the UTF-8 pair C3 A4, while names in the file use
    // single bytes.
    EXPECT_EQ(boxes.boxes[0].text, "Versionskonflikt av konfigurationsfilen \"" + home.configFile().string() +
                                       "\" Nollst\xC3\xA4ller. ");
    EXPECT_EQ(fs::file_size(home.configFile()), 318272u);
    EXPECT_EQ(fs::file_size(home.configFile().string() + ".bak"), GetParam());
    EXPECT_EQ(frame::LabelEnvName(1), "Laser 3x8");
    EXPECT_EQ(frame::Env().datornamn.str(), frame::DefaultComputerName);
}

// The sizes tried are one byte short, one byte over, an empty file, 60352 (the offset where label
// setup 1 begins) and twice the right size.
INSTANTIATE_TEST_SUITE_P(Sizes, WrongSize, ::testing::Values(318271u, 318273u, 0u, 60352u, 2u * 318272u));

TEST_F(EnvTest, AnUnreadableFileIsRebuiltWithoutABox) {
    // A directory at the file's path cannot be read as a file. EnvInit ends up with a regular
    // default file there and shows no box.
    fs::create_directories(home.configFile());  // a folder where the file should be
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_TRUE(fs::is_regular_file(home.configFile()));
    EXPECT_EQ(fs::file_size(home.configFile()), 318272u);
    EXPECT_EQ(frame::ReportEnvName(1), "arial.st\xE5" "ende");
}

// A regular file named blocker is set as XDG_CONFIG_HOME, so the configuration folder cannot be
// created under it. One box names that path, yet the defaults still load and the data folder is
// still the one under Documents.
TEST_F(EnvTest, AConfigurationFolderThatCannotBeMadeIsReportedAndTheDefaultsAreUsed) {
    writeFile(home.root() / "blocker", Bytes{1});
    ScopedEnv config("XDG_CONFIG_HOME", (home.root() / "blocker").string());
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "kan inte skapa path \"" + (home.root() / "blocker").string() + "\" ");
    EXPECT_EQ(frame::LabelEnvName(10), "Giroblanketter");
    EXPECT_EQ(frame::CurrentReportEnv().printer.columns, 1);
    EXPECT_EQ(frame::CurrentDataDir(), home.dataHome().string());
    frame::EnvExit();  // nothing to write to; must not fail
    // The blocker is still a regular file afterwards, so neither EnvInit nor EnvExit replaced it
    // with a folder or a configuration file.
    EXPECT_TRUE(fs::is_regular_file(home.root() / "blocker"));
}

// When the second argument is false, the defaults are loaded only in memory, and no configuration
// file exists before or after EnvExit.
TEST_F(EnvTest, WithoutUseTheFileIsNeitherReadNorWritten) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, false), frame::EnvInitOk);
    EXPECT_FALSE(fs::exists(home.configFile()));
    EXPECT_EQ(frame::LabelEnvName(1), "Laser 3x8");
    EXPECT_EQ(frame::CurrentLabelEnv().height, 320);
    frame::EnvExit();
    EXPECT_FALSE(fs::exists(home.configFile()));
}

class NoMemory : public platform::MemoryStatus {
public:
    // The returned figures are value-initialized, and EnvInit treats them as too little memory.
    platform::MemoryFigures figures() const override { return {}; }
};

TEST_F(EnvTest, TooLittleMemoryIsReportedAndNothingIsDone) {
    NoMemory none;
    platform::ScopedService<platform::MemoryStatus> memory(platform::services().memory, &none);
    // With too little memory, EnvInit returns EnvInitNoMemory after one box and before creating
    // the configuration folder.
    EXPECT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitNoMemory);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Minnesbrist!!");
    EXPECT_FALSE(fs::exists(home.configFolder()));
}

TEST_F(EnvTest, AProgramIndexOutsideTheSlotsIsRefused) {
    // The index 31 is already outside the slots, as are -1 and 1000. Each of them is refused
    // before any folder is created, so the check comes first.
    for (frame::Tappname index : {frame::Tappname(-1), frame::Tappname(31), frame::Tappname(1000)}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(frame::EnvInit(index, true), frame::EnvInitBadProgramIndex);
        EXPECT_FALSE(fs::exists(home.configFolder()));
    }
}

TEST_F(EnvTest, AnotherProgramsSlotsAreLeftAlone) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    // Slot 3 is not this program's slot. After StoreProgramSlots, EnvExit and a new start,
    // LoadProgramSlots must bring back currentBase, and the directory and base values in slot 3
    // must stay as they were set.
    frame::Env().dirSlots[3] = "/somewhere/else";
    frame::Env().baseSlots[3] = 77;
    frame::Env().currentBase = 2;
    frame::StoreProgramSlots();
    frame::EnvExit();

    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    frame::LoadProgramSlots();
    EXPECT_EQ(frame::Env().currentBase, 2);
    EXPECT_EQ(frame::Env().dirSlots[3].str(), "/somewhere/else");
    EXPECT_EQ(frame::Env().baseSlots[3], 77);
}

}  // namespace
