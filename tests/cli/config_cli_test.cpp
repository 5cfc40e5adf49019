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

#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using clitest::ToolRun;

// Each test gets its own directory, made by mkdtemp under the system temp folder, and root serves
// as the tool's home, so the configuration file lands under root/.config and the default data
// folder under root/Documents.
class ConfigCli : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer
        // ending in exactly six X characters; std::string::data() gives such a buffer since C++17.
        std::string pattern = (fs::temp_directory_path() / "cli-XXXXXX").string();
        // ASSERT here ends the test before root is set when no directory could be made.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(root, ec);
    }

    ToolRun runTool(const std::vector<std::string>& args) const { return clitest::RunTool(root, args); }

    // Runs "config show --json" and returns the top-level object. EXPECT rather than ASSERT lets
    // the caller go on, and a failed run or bad JSON yields an empty object, so each later lookup
    // finds no key and fails its own check.
    QJsonObject showJson() const {
        const ToolRun r = runTool({"config", "show", "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out;
        return doc.object();
    }

    // Path of the file the tool writes on first use; several tests read or patch its bytes
    // directly.
    fs::path configFile() const { return root / ".config" / "BFTULOW64" / "BFTULOW64.P64"; }

    fs::path root;
};

// Fails with a plain cause when the environment variable BFTULO_BIN is not set.
TEST_F(ConfigCli, ToolIsThere) { ASSERT_NE(std::getenv("BFTULO_BIN"), nullptr); }

TEST_F(ConfigCli, ShowOnAFreshHomeGivesTheDefaults) {
    const QJsonObject c = showJson();
    // toInt(-1) makes a missing key read as -1, so only a stored 0 passes; the other integer
    // checks expect nonzero values, so their default 0 cannot pass by accident.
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
    // The literal is split because a hex escape takes every following hex digit: written as one
    // piece, \xA5 and the e after it would be read as a single escape.
    EXPECT_EQ(reports[0].toString().toStdString(), "arial.st\xC3\xA5" "ende");
    EXPECT_EQ(reports[9].toString().toStdString(), "Tovamix");
    ASSERT_TRUE(fs::is_regular_file(configFile()));
    // A file one byte shorter than this is reset by the tool, as the wrong-size test shows.
    EXPECT_EQ(fs::file_size(configFile()), 318272u);
}

TEST_F(ConfigCli, ShowWithoutJsonPrintsReadableLines) {
    const ToolRun r = runTool({"config", "show"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Plain output numbers setups from 1, so the first list entry is setup 1 and the tenth is
    // printed as "10" after two spaces of indent.
    EXPECT_NE(r.out.find("etikettinst\xC3\xA4llning: 1 Laser 3x8\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("rapportinst\xC3\xA4llning: 1 arial.st\xC3\xA5" "ende\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  10 Giroblanketter\n"), std::string::npos) << r.out;
}

TEST_F(ConfigCli, ResetPutsBackTheDefaults) {
    // Running show first makes the tool create the file, so there are bytes to patch.
    ASSERT_EQ(runTool({"config", "show"}).exitCode, 0);
    {
        // Computer name (string[31] at 3085) and label setup 1's name.
        std::fstream f(configFile(), std::ios::in | std::ios::out | std::ios::binary);
        // The fstream lives in its own block, so it is closed and its writes flushed before the
        // next tool run reads the file; in, out and binary together open it for update without
        // truncating it.
        f.seekp(3085);
        // Short strings are a length byte followed by the characters: "\x05" then ABCDE writes
        // length 5 and five letters over the computer name.
        f.write("\x05" "ABCDE", 6);
        // 59359 + 41 equals SetupNameAt(1) below, the name slot of label setup 1; the length byte
        // 3 precedes XYZ.
        f.seekp(59359 + 41);
        f.write("\x03" "XYZ", 4);
    }
    // The tool must read the patched values back, which shows these offsets are the ones it uses.
    QJsonObject c = showJson();
    EXPECT_EQ(c["computerName"].toString().toStdString(), "ABCDE");
    EXPECT_EQ(c["labelSetups"].toArray()[0].toString().toStdString(), "XYZ");

    // reset must bring back every default, and the file size with them.
    const ToolRun reset = runTool({"config", "reset"});
    EXPECT_EQ(reset.exitCode, 0) << reset.err;
    c = showJson();
    EXPECT_EQ(c["computerName"].toString().toStdString(), "plimodator.DirazOV.ejdef");
    EXPECT_EQ(c["labelSetups"].toArray()[0].toString().toStdString(), "Laser 3x8");
    EXPECT_EQ(fs::file_size(configFile()), 318272u);
}

TEST_F(ConfigCli, AFileOfTheWrongSizeIsReportedOnStandardErrorAndRebuilt) {
    fs::create_directories(configFile().parent_path());
    // One byte short of the expected 318272, so the tool rejects the file and writes a new default
    // one.
    std::ofstream(configFile(), std::ios::binary) << std::string(318271, 'x');
    const ToolRun r = runTool({"config", "show", "--json"});
    // The reset is reported as info on standard error, not as a failure, so show still exits 0
    // with its JSON on standard output.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("info: Versionskonflikt av konfigurationsfilen \"" + configFile().string() +
                         "\" Nollst\xC3\xA4ller."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(fs::file_size(configFile()), 318272u);
}

// Exit code 2 marks a usage error. loadsConfiguration tells whether the tool got far enough to
// create the configuration file before refusing.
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
        // The joined arguments label each case in failure output through SCOPED_TRACE.
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::error_code ec;
        // The configuration folder is removed before each case, so the existence check below sees
        // only what this run created.
        fs::remove_all(root / ".config", ec);
        EXPECT_EQ(runTool(c.args).exitCode, 2);
        EXPECT_EQ(fs::exists(configFile()), c.loadsConfiguration);
    }
}

}  // namespace

// ---- changing setups ---------------------------------------------------------------------------------

namespace {

// The whole file as bytes through stream iterators; a file that cannot be opened gives an empty
// vector.
std::vector<unsigned char> fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads width bytes at offset as a little-endian two's-complement integer: bytes are folded from
// the highest address down, then sign-extended when the top bit is set. Example: width 2 with
// bytes CE FF gives v = 0xFFCE = 65486; bit 15 is set, so the result is 65486 - 65536 = -50. at()
// throws when the range runs past the end.
std::int64_t intAt(const std::vector<unsigned char>& b, std::size_t offset, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b.at(offset + static_cast<std::size_t>(i));
    if (width < 8 && (v >> (8 * width - 1)) != 0) return static_cast<std::int64_t>(v) - (std::int64_t{1} << (8 * width));
    return static_cast<std::int64_t>(v);
}

// The byte at offset is the length and the characters follow, so 05 A B C D E gives "ABCDE". Only
// the length byte goes through at(); the characters are not range-checked.
std::string shortAt(const std::vector<unsigned char>& b, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(b.data() + offset + 1), b.at(offset));
}

// Offsets in the configuration file, written out from its layout.
constexpr std::size_t ReportAt(int a) { return 158112 + 16016 * static_cast<std::size_t>(a - 1); }
// Setups are counted from 1 and lie back to back: ReportAt(3) = 158112 + 2 * 16016 = 190144 and
// LabelAt(2) = 60352 + 9776 = 70128.
constexpr std::size_t LabelAt(int a) { return 60352 + 9776 * static_cast<std::size_t>(a - 1); }
// One 41-byte name slot per element; the tests use element a for label setup a and element 10 + a
// for report setup a, so report 3 is element 13.
constexpr std::size_t SetupNameAt(int element) { return 59359 + 41 * static_cast<std::size_t>(element); }
// The offsets below are relative: report fields to ReportAt, label fields to LabelAt, printer
// fields to the printer block inside a setup.
constexpr std::size_t ReportFooter = 1027;
constexpr std::size_t ReportPrinter = 1096;
constexpr std::size_t LabelPrinter = 40;
constexpr std::size_t PrinterStor = 244;
constexpr std::size_t PrinterOrientation = 628;
constexpr std::size_t PrinterPaper = 630;
constexpr std::size_t PrinterPageFlags = 9000;
constexpr std::size_t PrinterMarginLeft = 9028;
constexpr std::size_t PrinterMarginBottom = 9040;
constexpr std::size_t PrinterColumns = 9592;
constexpr std::size_t ReportPictures = 10720;
constexpr std::size_t PictureSize = 1028;
constexpr std::size_t PictureActive = 1025;
// These two are absolute: one byte each holding the current label and report setup number, counted
// from 1.
constexpr std::size_t CurrentLabel = 8;
constexpr std::size_t CurrentReport = 9;

}  // namespace

TEST_F(ConfigCli, ReportSetupValuesLandAtTheirOffsets) {
    ASSERT_EQ(runTool({"config", "show"}).exitCode, 0);
    // Every option of one command is checked against the raw file, so a single run covers the
    // mapping from arguments to bytes.
    const ToolRun r = runTool({"config", "report", "3", "--name", "Bokslut", "--footer", "Hemmet AB", "--columns", "2",
                               "--paper", "A5", "--orientation", "landscape", "--margins", "20,15,10.5,12",
                               "--font", "stor=Liberation Serif,14,bold", "--picture", "2=/tmp/logga.png,4,on"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto b = fileBytes(configFile());
    const std::size_t at = ReportAt(3);
    EXPECT_EQ(shortAt(b, SetupNameAt(13)), "Bokslut");
    EXPECT_EQ(shortAt(b, at + ReportFooter), "Hemmet AB");
    EXPECT_EQ(intAt(b, at + ReportPrinter + PrinterColumns, 4), 2);
    EXPECT_EQ(intAt(b, at + ReportPrinter + PrinterOrientation, 2), 2);
    EXPECT_EQ(intAt(b, at + ReportPrinter + PrinterPaper, 2), 11);
    // Both bits of 0xA must be set; the other bits of the flags word are not checked.
    EXPECT_EQ(intAt(b, at + ReportPrinter + PrinterPageFlags, 4) & 0xA, 0xA);  // margins, hundredths of a mm
    // Margins given in millimetres are stored times 100: the first value, 20, as left 2000 and the
    // fourth, 12, as bottom 1200.
    EXPECT_EQ(intAt(b, at + ReportPrinter + PrinterMarginLeft, 4), 2000);
    EXPECT_EQ(intAt(b, at + ReportPrinter + PrinterMarginBottom, 4), 1200);
    // The font block for stor starts at PrinterStor: size at +12, face name as a short string at
    // +16, bold in bit 0 of the byte at +98. The stored face is expected to be "Times New Roman"
    // although "Liberation Serif" was given.
    EXPECT_EQ(shortAt(b, at + ReportPrinter + PrinterStor + 16), "Times New Roman");
    EXPECT_EQ(intAt(b, at + ReportPrinter + PrinterStor + 12, 4), 14);
    EXPECT_EQ(b.at(at + ReportPrinter + PrinterStor + 98) & 1, 1);  // bold
    // Picture entries are 1032 bytes apart and picture n starts n * 1032 bytes into the area; its
    // path is read up to the first zero byte.
    const std::size_t picture2 = at + ReportPictures + 1032 * 2;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + picture2)), "/tmp/logga.png");
    EXPECT_EQ(b.at(picture2 + PictureActive), 1);
    EXPECT_EQ(intAt(b, picture2 + PictureSize, 4), 4);
    // Changing setup 3 does not choose it.
    EXPECT_EQ(b.at(CurrentReport), 1);
}

TEST_F(ConfigCli, LabelSetupValuesLandAtTheirOffsets) {
    // The negative left value checks sign handling in a 4-byte field.
    const ToolRun r = runTool({"config", "label", "2", "--name", "Kuvert", "--left", "-50", "--top", "120",
                               "--height", "370", "--width", "700", "--row-pitch", "380", "--col-pitch", "710",
                               "--cols", "3", "--rows", "8", "--copies", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto b = fileBytes(configFile());
    const std::size_t at = LabelAt(2);
    EXPECT_EQ(shortAt(b, SetupNameAt(2)), "Kuvert");
    // Field widths differ: 4 bytes for left and top, 2 for the others, so reading with the wrong
    // width would take in a neighbour's bytes.
    EXPECT_EQ(intAt(b, at + 0, 4), -50);     // left
    EXPECT_EQ(intAt(b, at + 4, 2), 370);     // height
    EXPECT_EQ(intAt(b, at + 6, 2), 380);     // row pitch
    EXPECT_EQ(intAt(b, at + 8, 2), 710);     // column pitch
    EXPECT_EQ(intAt(b, at + 10, 2), 700);    // width
    EXPECT_EQ(intAt(b, at + 12, 4), 120);    // top
    EXPECT_EQ(intAt(b, at + 18, 2), 3);      // columns
    EXPECT_EQ(intAt(b, at + 20, 2), 8);      // rows
    // Copies lie in the label's printer block, 9600 bytes into it.
    EXPECT_EQ(intAt(b, at + LabelPrinter + 9600, 4), 2);  // copies
}

// A value out of range is refused with the dialog's words, and the file
// keeps every byte.
TEST_F(ConfigCli, OutOfRangeValuesChangeNothing) {
    // Running show first creates the file, so before holds a whole default file.
    ASSERT_EQ(runTool({"config", "show"}).exitCode, 0);
    const auto before = fileBytes(configFile());
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case fails a range or lookup check rather than parsing, so the tool exits 1 with the
    // dialog's message; the cases with --name also show that the name is not written when another
    // value fails.
    const Case cases[] = {
        {{"config", "label", "1", "--name", "X", "--height", "-5"}, "etiketthöjd: -5 ligger utanför 0..65535"},
        {{"config", "label", "1", "--cols", "12"}, "antal kolumn: 12 ligger utanför 1..9"},
        {{"config", "label", "1", "--top", "10000"}, "topmarginal: 10000 ligger utanför -999..9999"},
        {{"config", "report", "1", "--name", "X", "--columns", "10"}, "kolumner: 10 ligger utanför 1..9"},
        {{"config", "report", "1", "--picture", "1=a.png,12"}, "storlek: 12 ligger utanför 1..9"},
        {{"config", "report", "1", "--printer", "Saknas"}, "skrivaren \"Saknas\" finns inte"},
    };
    for (const Case& c : cases) {
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Compared after every case, so a write made before the failing check would show.
        EXPECT_EQ(fileBytes(configFile()), before) << c.message;
    }
    // An unknown paper name is a usage error, exit 2, and also leaves the file as it was.
    const ToolRun usage = runTool({"config", "report", "1", "--paper", "A9"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(fileBytes(configFile()), before);
}

TEST_F(ConfigCli, SelectChoosesTheCurrentSetupsAndShowListsEverySetup) {
    // Report setup 4 is changed first, so the JSON details can be checked for a value that differs
    // from the default.
    ASSERT_EQ(runTool({"config", "report", "4", "--footer", "fyra"}).exitCode, 0);
    const ToolRun r = runTool({"config", "select", "--report", "4", "--label", "7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto b = fileBytes(configFile());
    EXPECT_EQ(b.at(CurrentReport), 4);
    EXPECT_EQ(b.at(CurrentLabel), 7);
    const QJsonObject c = showJson();
    EXPECT_EQ(c["currentReportSetup"].toInt(), 4);
    const QJsonArray reports = c["reportSetupDetails"].toArray();
    ASSERT_EQ(reports.size(), 10);
    EXPECT_EQ(reports[3].toObject()["footer"].toString().toStdString(), "fyra");
    EXPECT_EQ(c["labelSetupDetails"].toArray().size(), 10);
    // Setup numbers run 1..10; 11 is a usage error.
    EXPECT_EQ(runTool({"config", "select", "--report", "11"}).exitCode, 2);
}
