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
