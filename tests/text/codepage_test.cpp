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
