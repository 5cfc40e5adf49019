// Case mapping, HTML entities, filling and trimming, number and amount texts,
// typed-number conversion and the file checks.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "text/textutil.h"

#include "support/tempdir.h"

using namespace text;

namespace {

// Every byte UpperCh changes, with its result; all other bytes stay.
const std::map<unsigned char, unsigned char> kUpper = [] {
    // ASCII letters move down by 32. Among the high bytes, those that map 32 lower have a capital
    // of their own, while the others fall to a plain ASCII capital that LowerCh cannot bring back.
    std::map<unsigned char, unsigned char> m;
    for (int c = 'a'; c <= 'z'; ++c) m[static_cast<unsigned char>(c)] = static_cast<unsigned char>(c - 32);
    const std::pair<unsigned char, unsigned char> high[] = {
        {0xE0, 'A'}, {0xE1, 'A'}, {0xE2, 'A'}, {0xE4, 0xC4}, {0xE5, 0xC5}, {0xE6, 0xC6}, {0xE7, 0xC7},
        {0xE8, 'E'}, {0xE9, 0xC9}, {0xEA, 'E'}, {0xEB, 'E'}, {0xEC, 'I'}, {0xED, 'I'}, {0xEE, 'I'},
        {0xEF, 'I'}, {0xF1, 0xD1}, {0xF2, 'O'}, {0xF3, 'O'}, {0xF4, 'O'}, {0xF6, 0xD6}, {0xF9, 'U'},
        {0xFA, 'U'}, {0xFB, 'U'}, {0xFC, 0xDC}, {0xFF, 'Y'}};
    for (auto [from, to] : high) m[from] = to;
    return m;
}();

// Every byte LowerCh changes.
const std::map<unsigned char, unsigned char> kLower = [] {
    // Only the eight high capitals that UpperCh can produce are mapped back, each up by 32; every
    // other high byte stays.
    std::map<unsigned char, unsigned char> m;
    for (int c = 'A'; c <= 'Z'; ++c) m[static_cast<unsigned char>(c)] = static_cast<unsigned char>(c + 32);
    const std::pair<unsigned char, unsigned char> high[] = {{0xC4, 0xE4}, {0xC5, 0xE5}, {0xC6, 0xE6}, {0xC7, 0xE7},
                                                            {0xC9, 0xE9}, {0xD1, 0xF1}, {0xD6, 0xF6}, {0xDC, 0xFC}};
    for (auto [from, to] : high) m[from] = to;
    return m;
}();

}  // namespace

// Running all 256 bytes makes a byte added to or dropped from the mapping fail, not just a wrong
// result for a listed one.
TEST(CaseMapping, UpperChMapsExactlyTheSwedishTableAndLeavesEveryOtherByte) {
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const auto it = kUpper.find(c);
        EXPECT_EQ(UpperCh(c), it == kUpper.end() ? c : it->second) << "byte " << b;
    }
}

TEST(CaseMapping, LowerChMapsExactlyTheSwedishTableAndLeavesEveryOtherByte) {
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const auto it = kLower.find(c);
        EXPECT_EQ(LowerCh(c), it == kLower.end() ? c : it->second) << "byte " << b;
    }
}

// Upper then lower shows which letters survive: è falls to a plain E and comes back as e, while é
// keeps its own capital and returns.
TEST(CaseMapping, Strings) {
    EXPECT_EQ(UpperStr("r\xE4ksm\xF6rg\xE5s"), "R\xC4KSM\xD6RG\xC5S");      // räksmörgås
    EXPECT_EQ(LowerStr("\xC0\xC9"), "\xC0\xE9");                            // À stays, É -> é
    EXPECT_EQ(LowerStr(UpperStr("\xE8t\xE9")), "et\xE9");                   // è is not restored
    EXPECT_EQ(UpperStr(""), "");
}

// Only the twelve listed letters become entities; other high bytes and the markup characters <, >
// and & pass through, so text that already holds HTML is left working.
TEST(HtmlEntities, SwedishLettersBecomeNamedEntitiesAndMarkupStays) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"\xC5sa & \xD6" "berg", "&Aring;sa & &Ouml;berg"},
        {"\xC4\xC5\xC6\xC9\xD6\xDC", "&Auml;&Aring;&AElig;&Eacute;&Ouml;&Uuml;"},
        {"\xE4\xE5\xE6\xE9\xF6\xFC", "&auml;&aring;&aelig;&eacute;&ouml;&uuml;"},
        {"<b>\xE8</b>", "<b>\xE8</b>"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEntities(c.in), c.out) << c.in;
}

// The cap is 255 and an entity is dropped whole. 252 letters plus the six-character &auml; would
// make 258, so it and everything after it are left out, although the z alone would fit. 249 plus 6
// is exactly 255, so the entity stays and the z is dropped.
TEST(HtmlEntities, ResultHoldsAtMost255CharactersWithoutACutEntity) {
    EXPECT_EQ(HtmlEntities(std::string(300, 'a')), std::string(255, 'a'));
    EXPECT_EQ(HtmlEntities(std::string(252, 'a') + "\xE4z"), std::string(252, 'a'));
    EXPECT_EQ(HtmlEntities(std::string(249, 'a') + "\xE4z"), std::string(249, 'a') + "&auml;");
}

// Counts of zero or less give an empty text, and the results are capped at 255. PadRight never
// shortens a longer text, and a negative width leaves the text as it is.
TEST(Filling, FillPadAndTrim) {
    EXPECT_EQ(FillStr('x', 3), "xxx");
    EXPECT_EQ(FillStr('x', 0), "");
    EXPECT_EQ(FillStr('x', -4), "");
    EXPECT_EQ(FillStr('-', 100000).size(), 255u);

    const struct {
        std::string in;
        char ch;
        int width;
        std::string out;
    } pads[] = {
        {"ab", '.', 5, "ab..."}, {"abcdef", '.', 3, "abcdef"}, {"", ' ', 2, "  "}, {"ab", '.', -1, "ab"},
    };
    for (const auto& p : pads) EXPECT_EQ(PadRight(p.in, p.ch, p.width), p.out) << p.in << " " << p.width;
    EXPECT_EQ(PadBlanks("x", 3), "x  ");
    EXPECT_EQ(PadBlanks("x", 1000).size(), 255u);

    const struct {
        std::string in, out;
    } trims[] = {{"   ", " "}, {"ab  ", "ab"}, {" a b ", " a b"}, {"", ""}, {" ", " "}, {"ab", "ab"}};
    for (const auto& t : trims) EXPECT_EQ(TrimBlanks(t.in), t.out) << "[" << t.in << "]";
}

// The sign comes first and the digits are right-aligned in the rest of the width: -42 in 6 gives
// "-" plus 42 in five places. A narrower width never cuts digits, and a width of 40 is held to 32.
TEST(NumberTexts, IntegersWithBlankAndZeroFill) {
    const struct {
        std::int64_t v;
        int w;
        std::string blank, zero;
    } cases[] = {
        {5, 3, "  5", "005"},
        {1234, 3, "1234", "1234"},
        {-42, 6, "-   42", "-00042"},
        {-5, 3, "- 5", "-05"},
        {-5, 1, "-5", "-5"},
        {0, 0, "0", "0"},
        {7, -3, "7", "7"},
        {INT64_MIN, 0, "-9223372036854775808", "-9223372036854775808"},
        {1, 40, std::string(31, ' ') + "1", std::string(31, '0') + "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntStr(c.v, c.w), c.blank) << c.v << " w=" << c.w;
        EXPECT_EQ(IntStrZero(c.v, c.w), c.zero) << c.v << " w=" << c.w;
    }
}

// Amounts use the same layout with two decimals. -0.001 rounds to 0.00, but the minus is kept.
TEST(NumberTexts, AmountsWithTwoDecimals) {
    const struct {
        double v;
        int w;
        std::string blank, zero;
    } cases[] = {
        {1234.5, 6, "1234.50", "1234.50"},
        {-5, 6, "- 5.00", "-05.00"},
        {-0.001, 6, "- 0.00", "-00.00"},  // the sign follows the amount, not its rounded text
        {3.14159, 7, "   3.14", "0003.14"},
        {0, 0, "0.00", "0.00"},
        {12345678.91, 12, " 12345678.91", "012345678.91"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RealStr(c.v, c.w), c.blank) << c.v << " w=" << c.w;
        EXPECT_EQ(RealStrZero(c.v, c.w), c.zero) << c.v << " w=" << c.w;
    }
}

// 2.675 and 1.005 lie just below their decimal value as doubles, yet they round up. The rounding
// therefore goes by the decimal value that is written, half away from zero. 999.995 carries into a
// new digit.
TEST(NumberTexts, AmountsRoundTheirDecimalValueHalfAwayFromZero) {
    const struct {
        double v;
        std::string text;
    } cases[] = {
        {0.125, "0.13"},   {2.675, "2.68"},     {-2.675, "-2.68"},  {1.005, "1.01"},  {0.005, "0.01"},
        {0.0049, "0.00"},  {999.995, "1000.00"}, {0.1 + 0.2, "0.30"}, {2.665, "2.67"}, {0.994999, "0.99"},
        {1e15, "1000000000000000.00"}, {5e-300, "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(RealStr(c.v, 0), c.text) << c.v;
}

// 1e28 has 29 digits, and with the point and two decimals that fills the 32-character limit.
// Anything longer, and NaN or infinity, gives stars over the asked width: twelve for width 12, one
// for width 0, and at most 32.
TEST(NumberTexts, AmountsThatDoNotFitIn32CharactersShowStars) {
    EXPECT_EQ(RealStr(1e28, 0).size(), 32u);  // 29 digits, point and two decimals
    EXPECT_EQ(RealStr(-1e28, 12), "************");
    EXPECT_EQ(RealStr(1e38, 0), "*");
    EXPECT_EQ(RealStr(std::numeric_limits<double>::quiet_NaN(), 8), "********");
    EXPECT_EQ(RealStrZero(std::numeric_limits<double>::infinity(), 50), std::string(32, '*'));
}

// Leading blanks are skipped, one sign is allowed, and digits are read up to the first other
// character. No digits gives 0, so "--5" is 0, and values beyond the 32-bit range are held at
// INT32_MAX or INT32_MIN.
TEST(ParseLongPrefix, TypedNumbers) {
    const struct {
        std::string in;
        std::int32_t value;
    } cases[] = {
        {"12345", 12345}, {"12a", 12}, {"  -7", -7}, {"+8", 8}, {"", 0}, {"abc", 0}, {"-", 0}, {" 1 2", 1},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"99999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN}, {"2147483648", INT32_MAX}, {"--5", 0}, {"007", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLongPrefix(c.in), c.value) << "[" << c.in << "]";
}

TEST(FileChecks, FilesAndFoldersAreToldApart) {
    namespace fs = std::filesystem;
    // The folder and everything in it are removed when the test ends.
    const testfakes::TempDir folder("filechecks");
    const fs::path dir = folder.path();
    fs::create_directories(dir / "folder");
    // The stream is a temporary that is closed at the end of the statement, so the file exists
    // before the checks run.
    std::ofstream(dir / "file.txt") << "x";

    const struct {
        fs::path path;
        bool file, folder;
    } cases[] = {
        {dir / "file.txt", true, false},
        {dir / "folder", false, true},
        {dir / "missing", false, false},
        {dir / "file.txt" / "below", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path.string()), c.file) << c.path;
        EXPECT_EQ(DirectoryExists(c.path.string()), c.folder) << c.path;
    }
}
