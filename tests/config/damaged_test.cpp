// A configuration file of the right size with damaged contents: contents the
// program could not have written (a zero-filled or garbled file, garbled
// setup names, setups that cannot be read) are rebuilt with the defaults and
// the old file kept as .bak; smaller damage loads safely (texts cut and
// terminated) and the file is kept.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>

#include "config/glodefs.h"
#include "config/envfile.h"
#include "config/envtesting.h"

using namespace envtesting;

namespace {

struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    bool rebuilt;  // the contents are unusable: defaults, the old file kept as .bak
};

void fill(Bytes& b, std::size_t from, std::size_t n, unsigned char c) {
    std::fill(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n), c);
}

const Damage kDamages[] = {
    {"every byte 0xFF", [](Bytes& b) { fill(b, 0, b.size(), 0xFF); }, true},
    {"every byte zero", [](Bytes& b) { fill(b, 0, b.size(), 0x00); }, true},
    {"random bytes",
     [](Bytes& b) {
         std::mt19937 gen(20240416);
         for (auto& c : b) c = static_cast<unsigned char>(gen());
     }, true},
    {"current setups outside 1..10",
     [](Bytes& b) {
         b[8] = 11;
         b[9] = 0;
     }, true},
    {"setup names with control characters",
     [](Bytes& b) { fill(b, SetupNameAt(12) + 1, 3, 0x01); }, true},
    {"every setup name empty",
     [](Bytes& b) {
         for (int e = 1; e <= 20; ++e) b[SetupNameAt(e)] = 0;
     }, true},
    {"a label setup that is not current cannot be read",
     [](Bytes& b) { b[LabelAt(7) + 40 + 9592] = 42; }, true},
    {"a renamed setup", [](Bytes& b) { b[SetupNameAt(3) + 1] = 'Q'; }, false},
    {"length bytes above their capacity",
     [](Bytes& b) {
         b[3085] = 200;                                     // computer name, string[31]
         for (int e = 0; e <= 20; ++e) b[SetupNameAt(e)] = 255;  // string[40]
         for (int a = 1; a <= 10; ++a) {
             b[ReportAt(a) + 1027] = 255;                   // footer, string[64]
             b[ReportAt(a) + ReportPrinter + 244 + 16] = 99;  // font name, string[80]
         }
     }, true},
    {"folder texts without their zero",
     [](Bytes& b) {
         fill(b, 5167, 1025, 'x');
         fill(b, DirSlotAt(20), 1025, 'y');
         for (int i = 0; i < 5; ++i) fill(b, ReportAt(1) + 10720 + 1032 * i, 1025, 'z');
     }, false},
    {"page columns and picture sizes out of range",
     [](Bytes& b) {
         b[ReportAt(1) + 10688] = 0;
         b[ReportAt(1) + 10688 + 3] = 0x80;                 // negative
         b[ReportAt(1) + 10720 + 1028] = 0;
         b[ReportAt(1) + 10720 + 1032 + 1028 + 3] = 0x40;  // huge
     }, true},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

int expectedSetup(unsigned char stored) { return stored >= 1 && stored <= 10 ? stored : 1; }

class DamagedFile : public EnvTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, IsRebuiltWhenUnusableElseLoadsSafelyAndIsKept) {
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    frame::Env().left = 77;
    frame::EnvExit();
    Bytes file = readFile(home.configFile());
    ASSERT_EQ(file.size(), 318272u);
    GetParam().apply(file);
    writeFile(home.configFile(), file);

    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    const frame::TEnvRecord& r = frame::Env();
    EXPECT_TRUE(boxes.boxes.empty());  // the history line tells, no box
    if (GetParam().rebuilt) {
        EXPECT_EQ(readFile(home.configFile().string() + ".bak"), file);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(frame::LabelEnvName(1), "Laser 3x8");
        EXPECT_EQ(frame::CurrentDataDir(), home.dataHome().string());
        EXPECT_NE(text::LastMessage().find("ol\xE4slig"), std::string::npos) << text::LastMessage();
        frame::EnvExit();
        // What the program leaves behind passes the same check at the next start.
        ASSERT_TRUE(frame::EnvFileOpenChecked());
        EXPECT_TRUE(frame::EnvFileContentsUsable());
        frame::EnvFileClose();
        return;
    }

    // The file's own contents were loaded, not the defaults.
    EXPECT_FALSE(fs::exists(home.configFile().string() + ".bak"));
    EXPECT_EQ(r.reserved7218, intAt(file, 7218, 2));

    EXPECT_EQ(r.currentLabelEnv, expectedSetup(file[8]));
    EXPECT_EQ(r.currentReportEnv, expectedSetup(file[9]));
    EXPECT_LE(r.datornamn.str().size(), 31u);
    for (int a = 1; a <= 10; ++a) {
        EXPECT_LE(frame::LabelEnvName(a).size(), 40u);
        EXPECT_LE(frame::ReportEnvName(a).size(), 40u);
    }
    const frame::TReportEnv& report = frame::CurrentReportEnv();
    EXPECT_LE(report.footer.str().size(), 64u);
    EXPECT_LE(report.printer.stor.name.str().size(), 80u);
    EXPECT_GE(report.printer.columns, 1);
    EXPECT_LE(report.printer.columns, 9);
    for (const frame::TReportPicture& pic : report.pictures) {
        EXPECT_LE(pic.fileName.str().size(), 1024u);
        EXPECT_GE(pic.divisor, 1);
        EXPECT_LE(pic.divisor, 9);
    }
    // Whatever the stored folder was, the data directory is where the program is.
    EXPECT_FALSE(frame::CurrentDataDir().empty());
    EXPECT_EQ(fs::path(frame::CurrentDataDir()), fs::current_path());

    frame::EnvExit();
    EXPECT_EQ(fs::file_size(home.configFile()), 318272u);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFile, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Out-of-range values are reset or clamped, and say which.
TEST_F(EnvTest, OutOfRangeValuesAreResetOrClamped) {
    frame::TReportEnv e{};
    e.printer.columns = 12;
    e.printer.devMode.orientation = 7;
    e.pictures[0].divisor = 0;
    e.pictures[1].divisor = -3;
    e.pictures[2].divisor = 10;
    e.pictures[3].divisor = 9;
    frame::SanitizeReportEnv(e);
    EXPECT_EQ(e.printer.columns, 1);                // reset
    EXPECT_EQ(e.printer.devMode.orientation, 1);    // reset to portrait
    EXPECT_EQ(e.pictures[0].divisor, 1);            // clamped
    EXPECT_EQ(e.pictures[1].divisor, 1);
    EXPECT_EQ(e.pictures[2].divisor, 9);
    EXPECT_EQ(e.pictures[3].divisor, 9);            // in range: kept

    frame::TEnvRecord r{};
    r.currentLabelEnv = 0;
    r.currentReportEnv = 10;
    r.baseSlots[frame::ThisProgramIndex] = 9;
    r.baseSlots[0] = 9;  // another program's slot: its own business
    frame::SanitizeEnvRecord(r);
    EXPECT_EQ(r.currentLabelEnv, 1);
    EXPECT_EQ(r.currentReportEnv, 10);
    EXPECT_EQ(r.baseSlots[frame::ThisProgramIndex], 0);
    EXPECT_EQ(r.baseSlots[0], 9);
}

}  // namespace
