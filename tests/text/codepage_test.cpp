#include <gtest/gtest.h>

#include "text/codepage.h"

using namespace text;

TEST(Codepage, AnsiUtf8RoundTrip) {
    const std::string ansi = "r\xE4ksm\xF6rg\xE5s \x80 \x8F";  // räksmörgås € and an undefined byte
    EXPECT_EQ(AnsiToUtf8(ansi), "r\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s \xE2\x82\xAC \xC2\x8F");
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(ansi)), ansi);
}

TEST(Codepage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToAnsi("\xE2\x94\x80x"), "?x");   // box drawing
    EXPECT_EQ(Utf8ToAnsi("a\xC3"), "a?");           // cut sequence
}

TEST(Codepage, FromOemConvertsTheWholeTextOnlyWhenAnOemLetterIsPresent) {
    EXPECT_EQ(FromOem("K\x94p"), "K\xF6p");          // Köp in OEM
    EXPECT_EQ(FromOem("K\xF6p"), "K\xF6p");          // already Windows
    // Mixed: the Windows ä (0xE4) is converted too, as OEM 0xE4 (õ).
    EXPECT_EQ(FromOem("\x84\xE4"), "\xE4\xF5");
    EXPECT_EQ(FromOem(std::string(2000, '\x86')).size(), 1024u);
}

// A text file is UTF-8 only when it is valid UTF-8 and not plain ASCII;
// everything else is read as Windows-1252 as before.
TEST(Codepage, TextFileCodingIsUtf8OnlyForValidUtf8WithNonAsciiBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        text::TextFileCoding expected;
    };
    const Case cases[] = {
        {"utf-8 letters", "Hyra f\xC3\xB6r December\r\n", text::TextFileCoding::Utf8},
        {"utf-8 euro sign", "\xE2\x82\xAC 100", text::TextFileCoding::Utf8},
        {"plain ascii", "Hyra mars\r\n", text::TextFileCoding::Windows1252},
        {"empty", "", text::TextFileCoding::Windows1252},
        {"windows-1252 letters", "Hyra f\xF6r December", text::TextFileCoding::Windows1252},
        {"oem letters", "Skrivfel p\x86 skivan", text::TextFileCoding::Windows1252},
        {"cut sequence at the end", "f\xC3", text::TextFileCoding::Windows1252},
        {"overlong slash", "\xC0\xAF", text::TextFileCoding::Windows1252},
        {"surrogate", "\xED\xA0\x80", text::TextFileCoding::Windows1252},
        {"above U+10FFFF", "\xF4\x90\x80\x80", text::TextFileCoding::Windows1252},
        {"utf-8 then a 1252 byte", "\xC3\xB6 och \xF6", text::TextFileCoding::Windows1252},
    };
    for (const Case& c : cases) EXPECT_EQ(text::DetectTextFileCoding(c.bytes), c.expected) << c.name;
}

TEST(Codepage, CodingDetectorAcceptsSequencesSplitAcrossPieces) {
    text::TextFileCodingDetector detector;
    detector.feed("f\xC3");
    detector.feed("\xB6r");
    EXPECT_EQ(detector.coding(), text::TextFileCoding::Utf8);
}

TEST(Codepage, DecodedLinesAreWindows1252) {
    EXPECT_EQ(text::DecodeTextFileLine("f\xC3\xB6r", text::TextFileCoding::Utf8), "f\xF6r");
    EXPECT_EQ(text::DecodeTextFileLine("f\xF6r", text::TextFileCoding::Windows1252), "f\xF6r");
    EXPECT_EQ(text::DecodeTextFileLine("p\x86 skivan", text::TextFileCoding::Windows1252), "p\xE5 skivan");
}

TEST(Codepage, Pc8SwedishLettersAndTheWindowsPageRoundTrip) {
    // å ä ö Å Ä Ö é ü in Windows-1252 and in code page 437.
    const std::string ansi = "\xE5\xE4\xF6\xC5\xC4\xD6\xE9\xFC";
    const std::string pc8 = "\x86\x84\x94\x8F\x8E\x99\x82\x81";
    EXPECT_EQ(text::AnsiToOem437(ansi), pc8);
    EXPECT_EQ(text::Oem437ToAnsi(pc8), ansi);
    // Every Windows byte that code page 437 holds comes back as itself.
    for (int b = 0; b < 256; ++b) {
        const auto oem = text::AnsiToOem437(static_cast<unsigned char>(b));
        if (oem != '?') EXPECT_EQ(text::Oem437ToAnsi(oem), b) << b;
    }
}

TEST(Codepage, Pc8LacksTheEuroSignAndTheWindowsPageLacksBoxDrawing) {
    EXPECT_EQ(text::AnsiToOem437(static_cast<unsigned char>(0x80)), '?');  // €
    EXPECT_EQ(text::Oem437ToAnsi(static_cast<unsigned char>(0xC4)), '?');  // ─
    EXPECT_EQ(text::AnsiToOem437(std::string("ab 1,2")), "ab 1,2");
}
