// The export file: exact bytes written, lines read back from friendly and
// hostile files, field splitting, the comment line, the closing summary,
// refused opens, the progress counter and a write failure at closing.
#include "exchange/ixport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/services.h"
#include "progress/counters.h"
#include "support/fakeservices.h"
#include "support/tempdir.h"
#include "text/messages.h"

namespace {

namespace fs = std::filesystem;
using namespace reports;

class IxportTest : public ::testing::Test {
protected:
    // The clock is fixed so that output taken from it is the same on every run.
    void SetUp() override { clock.set(2024, 3, 15, 10, 30, 0, 5); }
    // The export file is one shared state, and a second open is refused. A test that fails while a
    // file is open would otherwise block every later test.
    void TearDown() override {
        if (IxportIsOpen()) IxportClose();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    void writeRaw(const std::string& name, const std::string& bytes) const { testfakes::WriteBytes(path(name), bytes); }
    std::string readRaw(const std::string& name) const { return testfakes::ReadBytes(path(name)); }
    // Every line of a file as IxportReadLn gives them.
    std::vector<std::string> readAll(const std::string& name) const {
        std::vector<std::string> lines;
        EXPECT_TRUE(IxportOpen(nullptr, ';', IxportOpenMode, path(name), 0));
        std::string line;
        while (!IxportEof() && IxportReadLn(line)) lines.push_back(line);
        EXPECT_FALSE(IxportReadLn(line));
        IxportClose();
        return lines;
    }

    testfakes::TempDir folder{"ixport"};
    const fs::path dir = folder.path();
    testfakes::FakeClock clock;
    platform::ScopedService<platform::Clock> useClock{platform::services().clock, &clock};
};

// In .exp files a comment line starting with the separator comes first. Every line, including the
// empty one, ends with CR LF. The totals count the comment line too: 3 written + 1 = 4.
TEST_F(IxportTest, WrittenFileHasCommentLineAndCrLfAndReadsBack) {
    ASSERT_TRUE(IxportCreate(nullptr, ';', path("plan.exp"), 0));
    EXPECT_TRUE(IxportWriteLn("1910,Kassa"));
    EXPECT_TRUE(IxportWriteLn("3010,F\xF6rs\xE4ljning"));  // Windows-1252 ö ä
    EXPECT_TRUE(IxportWriteLn(""));
    const IxportTotals totals = IxportClose();
    EXPECT_EQ(totals.lines, 4);  // the comment line counts too
    EXPECT_EQ(totals.reserved, 0);

    EXPECT_EQ(readRaw("plan.exp"),
              "; BFTULOW64.2024 240416\r\n1910,Kassa\r\n3010,F\xF6rs\xE4ljning\r\n\r\n");
    EXPECT_EQ(readAll("plan.exp"),
              (std::vector<std::string>{"; BFTULOW64.2024 240416", "1910,Kassa", "3010,F\xF6rs\xE4ljning", ""}));
}

TEST_F(IxportTest, CreatingEmptiesAnExistingFile) {
    // The 5000 old bytes are dropped rather than overwritten in part, and an .xml file gets no
    // comment line.
    writeRaw("old.xml", std::string(5000, 'x'));
    ASSERT_TRUE(IxportCreate(nullptr, ';', path("old.xml"), 0));
    EXPECT_TRUE(IxportWriteLn("<a/>"));
    IxportClose();
    EXPECT_EQ(readRaw("old.xml"), "<a/>\r\n");
}

struct CommentCase {
    const char* file;
    bool commentLine;
};

class IxportCommentTest : public IxportTest, public ::testing::WithParamInterface<CommentCase> {};

// The comment line starts with the separator given, here '#'. It is left out for htm, html, xml,
// xsl, css and pdf. The extension is compared with case, so a.HTM gets one, and a name without an
// extension gets one too.
TEST_P(IxportCommentTest, CommentLineDependsOnTheExtensionWithCase) {
    ASSERT_TRUE(IxportCreate(nullptr, '#', path(GetParam().file), 0));
    IxportClose();
    EXPECT_EQ(readRaw(GetParam().file), GetParam().commentLine ? "# BFTULOW64.2024 240416\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Extensions, IxportCommentTest,
                         ::testing::Values(CommentCase{"a.exp", true}, CommentCase{"a.bfr", true},
                                           CommentCase{"a.htm", false}, CommentCase{"a.HTM", true},
                                           CommentCase{"a.html", false}, CommentCase{"a.xml", false},
                                           CommentCase{"a.xsl", false}, CommentCase{"a.css", false},
                                           CommentCase{"a.pdf", false}, CommentCase{"noextension", true}),
                         [](const auto& info) {
                             // Parameter names may not contain '.', so the test name is made from
                             // the file name with '.' replaced by '_'.
                             std::string name = info.param.file;
                             for (char& ch : name) ch = ch == '.' ? '_' : ch;
                             return name;
                         });

std::string Repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

struct RawCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};
// Failures print the case name instead of the raw bytes, which may hold NUL or 8-bit characters.
void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }

class IxportReadTest : public IxportTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(IxportReadTest, LinesAreReadAsDocumented) {
    writeRaw("in.txt", GetParam().bytes);
    EXPECT_EQ(readAll("in.txt"), GetParam().lines);
}

// IxportScan gives the same lines, numbered from 1, so the last number equals the line count. It
// returns 0 for a readable file, leaves the message line as it was and leaves no file open.
TEST_P(IxportReadTest, ScanningGivesTheSameLinesAndLeavesTheMessageLine) {
    writeRaw("in.txt", GetParam().bytes);
    text::SetLastMessage("before");
    std::vector<std::string> lines;
    std::int64_t lastNumber = 0;
    EXPECT_EQ(IxportScan(path("in.txt"),
                         [&](const std::string& line, std::int64_t number) {
                             lines.push_back(line);
                             lastNumber = number;
                             return true;
                         }),
              0);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(lastNumber, static_cast<std::int64_t>(GetParam().lines.size()));
    EXPECT_EQ(text::LastMessage(), "before");
    EXPECT_FALSE(IxportIsOpen());
}

// A line ends at CR, at LF or at CR LF, so CR CR LF gives an empty line between. NUL bytes are
// kept. A line is cut at 255 bytes, with the rest of it skipped before the next line is read. For
// UTF-8 files the cut comes after decoding: 300 two-byte letters give 255 single bytes. A single
// byte that is not valid UTF-8 makes the whole file read as Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Files, IxportReadTest,
    ::testing::Values(
        RawCase{"Empty", "", {}},
        RawCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
        RawCase{"LfOnly", "a\nb\n", {"a", "b"}},
        RawCase{"CrOnly", "a\rb\r", {"a", "b"}},
        RawCase{"NoFinalLineEnd", "a\r\nb", {"a", "b"}},
        RawCase{"EmptyLines", "\r\n\n\r", {"", "", ""}},
        RawCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
        RawCase{"NulBytes", std::string("a\0b\r\n\0", 6), {std::string("a\0b", 3), std::string("\0", 1)}},
        RawCase{"LongLineIsCut", std::string(1000, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
        RawCase{"OemLettersConverted", "K\x94p\r\n\x8E" "r", {"K\xF6p", "\xC4r"}},
        RawCase{"WindowsLettersKept", "K\xF6p\r\n", {"K\xF6p"}},
        // Files an editor on this system wrote: UTF-8 becomes Windows-1252.
        RawCase{"Utf8LettersConverted", "Hyra f\xC3\xB6r December\r\n\xC3\x85r", {"Hyra f\xF6r December", "\xC5r"}},
        RawCase{"Utf8LongLineCutAfterDecoding", Repeated("\xC3\xB6", 300), {std::string(255, '\xF6')}},
        // One byte that is not UTF-8 makes the whole file Windows-1252.
        RawCase{"MixedFileIsWindows1252", "f\xC3\xB6r\r\nK\xF6p\r\n", {"f\xC3\xB6r", "K\xF6p"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FieldCase {
    const char* line;
    char sep;
    int n;
    const char* field;
};

class IxportFieldTest : public ::testing::TestWithParam<FieldCase> {};

// Fields are numbered from 1, and n of 0 or beyond the last field gives an empty string. Tabs,
// control bytes and 0xFF become spaces, and trailing spaces are cut while leading ones stay. Bytes
// for letters above 0x7F are kept. Case worked: "x\ty  \t " becomes "x y" followed by spaces,
// which trim to "x y".
TEST_P(IxportFieldTest, FieldIsCutOutAndCleaned) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(IxportField(c.line, c.sep, c.n), c.field);
}

INSTANTIATE_TEST_SUITE_P(Fields, IxportFieldTest,
                         ::testing::Values(FieldCase{"a;b;c", ';', 1, "a"}, FieldCase{"a;b;c", ';', 2, "b"},
                                           FieldCase{"a;b;c", ';', 3, "c"}, FieldCase{"a;b;c", ';', 4, ""},
                                           FieldCase{"a;b;c", ';', 5, ""}, FieldCase{"a;b;c", ';', 0, ""},
                                           FieldCase{"a;;c", ';', 2, ""}, FieldCase{"x\ty  \t ,z", ',', 1, "x y"},
                                           FieldCase{"  lead, ", ',', 1, "  lead"},
                                           FieldCase{"\x01" "a\xFF" "b\x1F", ',', 1, " a b"},
                                           FieldCase{"\xE5\xE4\xF6", ',', 1, "\xE5\xE4\xF6"},  // letters stay
                                           FieldCase{"", ',', 1, ""}, FieldCase{"a,b", ';', 1, "a,b"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A pattern starting with '*' becomes the dialog's own filter. One starting with ';' is appended
// to the general list. An empty string gives the general list alone.
TEST(IxportDialogFilter, GeneralTypesOrTheCallersOwn) {
    const struct {
        const char* given;
        const char* filter;
    } cases[] = {
        {"*.htm;*.html", "import/export (*.htm;*.html) |*.htm;*.html"},
        {"*.xml", "import/export (*.xml) |*.xml"},
        {";*.bfr", "import/export|*.txt;*.exp;*.ixp;*.imp;*.vpx;*.txx;*.exx;*.bfr"},
        {"", "import/export|*.txt;*.exp;*.ixp;*.imp;*.vpx;*.txx;*.exx"},
    };
    for (const auto& c : cases) EXPECT_EQ(IxportDialogFilter(c.given), c.filter) << c.given;
}

// An .xml file has no comment line, so the 120 writes give 120 lines. The summary pads the count
// to four places.
TEST_F(IxportTest, ClosingReportsLinesAndElapsedTime) {
    ASSERT_TRUE(IxportCreate(nullptr, ';', path("rows.xml"), 0));
    for (int i = 0; i < 120; ++i) IxportWriteLn("row");
    const IxportTotals totals = IxportClose();
    EXPECT_EQ(totals.lines, 120);
    EXPECT_EQ(text::LastMessage(), "Import/export av  120 rader 000");
    EXPECT_FALSE(IxportIsOpen());
}

TEST_F(IxportTest, CountedAndRawWrites) {
    ASSERT_TRUE(IxportCreate(nullptr, ';', path("raw.pdf"), 0));
    std::int64_t bytes = 10;
    // The counter grows by the line plus CR LF: 10 + 4 + 2 = 16.
    EXPECT_TRUE(IxportWriteLnCounted("abcd", bytes));
    EXPECT_EQ(bytes, 16);
    // The raw bytes go out exactly as given, with no CR LF added. The two writes give a line count
    // of 2, since a .pdf file has no comment line.
    EXPECT_TRUE(IxportWrite(std::string("\x00\xFF\r", 3)));
    EXPECT_EQ(IxportClose().lines, 2);
    EXPECT_EQ(readRaw("raw.pdf"), std::string("abcd\r\n\x00\xFF\r", 9));
}

struct OpenFailure {
    const char* name;
    char mode;
    const char* reason;
};

class IxportOpenFailureTest : public IxportTest, public ::testing::WithParamInterface<OpenFailure> {};

// The failed open asks for a counter of 4, yet none is pushed. Reads and writes fail, and a close
// still gives a summary of 0 lines.
TEST_P(IxportOpenFailureTest, RefusedFileLeavesAMessageAndNothingOpen) {
    fs::create_directory(dir / "folder");
    const std::string name = path(GetParam().name);
    EXPECT_FALSE(IxportOpen(nullptr, ';', GetParam().mode, name, 4));
    EXPECT_EQ(text::LastMessage(), "Kan ej \xF6ppna IxportFile: \"" + name + "\" " + GetParam().reason);
    EXPECT_FALSE(IxportIsOpen());
    std::string line;
    EXPECT_FALSE(IxportReadLn(line));
    EXPECT_FALSE(IxportWriteLn("x"));
    EXPECT_EQ(settings::CounterDepth(), 0);  // no counter for a file that is not open
    EXPECT_EQ(IxportClose().lines, 0);
    EXPECT_EQ(text::LastMessage(), "Import/export av    0 rader 000");
}

// The cases are a missing file, a missing folder, and a folder opened as a file in each mode. Each
// leads to its own reason text.
INSTANTIATE_TEST_SUITE_P(
    Files, IxportOpenFailureTest,
    ::testing::Values(OpenFailure{"missing.bfr", IxportOpenMode, "Hittar ej filen"},
                      OpenFailure{"nofolder/new.bfr", IxportCreateMode, "Filv\xE4gen ej funnen"},
                      OpenFailure{"folder", IxportOpenMode, "Fil\xE5tkomst f\xF6rv\xE4gras"},
                      OpenFailure{"folder", IxportCreateMode, "Fil\xE5tkomst f\xF6rv\xE4gras"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(IxportTest, ScanStopsWhenAskedAndReportsAMissingFile) {
    writeRaw("in.txt", "a\nb\nc\n");
    int seen = 0;
    // The callback answers true for the first line and false for the second. Scanning stops there,
    // with 2 lines seen and a result of 0. A missing file returns 2.
    EXPECT_EQ(IxportScan(path("in.txt"), [&](const std::string&, std::int64_t) { return ++seen < 2; }), 0);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(IxportScan(path("none.txt"), [](const std::string&, std::int64_t) { return true; }), 2);
}

TEST_F(IxportTest, CloseAfterAFailedOpenCanKeepTheReasonNewest) {
    EXPECT_FALSE(IxportOpen(nullptr, ';', IxportOpenMode, path("none.bfr"), 0));
    const std::string reason = text::LastMessage();
    const unsigned serial = text::LastMessageSerial();
    // IxportCloseFailedOpen posts the open's reason again after the closing summary. The text is
    // the same, but the serial grows, so it shows as newest.
    IxportCloseFailedOpen();
    EXPECT_EQ(text::LastMessage(), reason);
    EXPECT_GT(text::LastMessageSerial(), serial);  // shown anew after the summary
}

TEST_F(IxportTest, ReadingAWrittenFileAndWritingAReadFileFail) {
    writeRaw("in.txt", "line\r\n");
    // A file opened for reading refuses writes and keeps its bytes. A created file refuses reads
    // and reports end of file.
    ASSERT_TRUE(IxportOpen(nullptr, ';', IxportOpenMode, path("in.txt"), 0));
    EXPECT_FALSE(IxportWriteLn("x"));
    IxportClose();
    EXPECT_EQ(readRaw("in.txt"), "line\r\n");

    ASSERT_TRUE(IxportCreate(nullptr, ';', path("out.xml"), 0));
    std::string line = "old";
    EXPECT_FALSE(IxportReadLn(line));
    EXPECT_TRUE(IxportEof());
    IxportClose();
}

TEST_F(IxportTest, ASecondOpenIsRefusedAndLeavesTheFirstFileWorking) {
    ASSERT_TRUE(IxportCreate(nullptr, ';', path("first.xml"), 0));
    // The refused second create leaves no file behind. Each open is paired with one close, so the
    // first close here belongs to the refused open and the first file stays open and writable.
    EXPECT_FALSE(IxportCreate(nullptr, ';', path("second.xml"), 0));
    EXPECT_EQ(text::LastMessage(),
              "Kan ej \xF6ppna IxportFile: \"" + path("second.xml") + "\" F\xF6r m\xE5nga \xF6ppna filer");
    EXPECT_FALSE(fs::exists(dir / "second.xml"));
    IxportClose();  // belongs to the refused open
    EXPECT_TRUE(IxportIsOpen());
    EXPECT_TRUE(IxportWriteLn("still here"));
    IxportClose();
    EXPECT_EQ(readRaw("first.xml"), "still here\r\n");
}

// Records the lines shown by the counter the file opens.
class LineFactory : public settings::CounterWindowFactory {
public:
    class Window : public settings::CounterWindow {
    public:
        explicit Window(LineFactory& f) : f_(f) {}
        void setLine(int index, const std::string& utf8) override { f_.lines[index] = utf8; }
        bool cancelled() const override { return false; }
    private:
        LineFactory& f_;
    };
    std::unique_ptr<settings::CounterWindow> create(const settings::CounterSpec& request) override {
        lastLines = request.visibleLines;
        ++made;
        return std::make_unique<Window>(*this);
    }
    std::string lines[settings::CounterLineCount];
    int lastLines = 0;
    int made = 0;
};

TEST_F(IxportTest, ProgressAddsUpAndShowsInTheCounter) {
    LineFactory factory;
    settings::SetCounterWindowFactory(&factory);
    int owner = 0;
    // The counter is requested with 4, and the window is asked for 2 visible lines.
    ASSERT_TRUE(IxportCreate(&owner, ';', path("p.bfr"), 4));
    EXPECT_EQ(factory.made, 1);
    EXPECT_EQ(factory.lastLines, 2);
    IxportProgress("1910", 1, 10);
    IxportProgress("1920", 2, 10);
    EXPECT_EQ(factory.lines[0], "Export:    3 [  10]");
    EXPECT_EQ(factory.lines[1], "1920");
    EXPECT_EQ(settings::CounterDepth(), 1);
    EXPECT_EQ(IxportClose().total, 3);
    EXPECT_EQ(settings::CounterDepth(), 0);
    settings::SetCounterWindowFactory(nullptr);
}

TEST_F(IxportTest, AFailedWriteIsReportedWhenClosing) {
    // The file may not grow beyond 64 bytes; the writes are buffered, so the
    // failure shows when the file is flushed at the close.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    ASSERT_TRUE(IxportCreate(nullptr, ';', path("big.bfr"), 0));
    // The writes come to 20 × (10 + 2) = 240 bytes against the limit of 64. They are buffered, so
    // the failure shows when the close flushes.
    for (int i = 0; i < 20; ++i) IxportWriteLn("0123456789");
    IxportClose();
    ::setrlimit(RLIMIT_FSIZE, &old);

    // rfind from position 0 checks only the start of the message, since the system's reason text
    // that follows may vary. IxportResult reports the failure as nonzero.
    EXPECT_EQ(text::LastMessage().rfind("Skrivfel, ixportfilen \"" + path("big.bfr") + "\" \xE4r ofullst\xE4ndig: ", 0), 0u)
        << text::LastMessage();
    EXPECT_NE(IxportResult(), 0);
}

}  // namespace
