// ErrorText: table texts, the record-store prefix, the file-error numbers
// shown after "IOresult=", and the texts for numbers without a row.
#include <gtest/gtest.h>

#include "text/messages.h"

using namespace text;

// The 9500 block shows the file-error number after "IOresult=" in three places, the number being
// the code minus 9500: 9502 gives "  2" and 9899 gives "399". The rows from 9900 and from 10000
// are record-store texts, each with the "Btree: " prefix.
TEST(ErrorText, SpotChecks) {
    const struct {
        int n;
        std::string text;
    } cases[] = {
        {0, "Inget fel!"},
        {2, "Hittar ej filen"},
        {8, "Otillr\xE4" "ckligt minne"},
        {101, "Skrivfel p\x86 skivan"},                  // kept in the OEM code
        {209, "Fel vid l\x84sning av overlayfil"},       // kept in the OEM code
        {216, "Generellt skyddsfel GPfault"},
        {324, "Datafiler saknas/ ej i aktuellt bibliotek"},
        {330, "Databas ej vald/ datafiler saknas!"},
        {9500, "Btree: IOresult=  0"},
        {9502, "Btree: IOresult=  2"},
        {9599, "Btree: IOresult= 99"},
        {9899, "Btree: IOresult=399"},
        {9900, "Btree: Filv\xE4gen finns inte!"},
        {9906, "Btree: F\xF6rs\xF6k att skriva mer \xE4n 65535 bytes"},
        {10002, "Btree: DeleteRec: IOerror, reparatonen lyckad"},
        {10193, "Btree: PutRec: F\x94rs\x94k att skriva record noll"},
        {10200, "Btree: FindKey: Ej funnen"},
        {10265, "Btree: PrevKey: Sekevensiellt anrop ej till\xE5ten"},
        {10412, "Btree: Reorg: Dataposten st\xF6rre \xE4n 65535"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorText(c.n), c.text) << c.n;
}

// Record-store numbers without a text put the number in six places after "=": 9907 gets two blanks
// and 10125 one. Any other number gets a blank after "=" and is then right-aligned in six places.
// INT_MIN needs eleven characters and keeps only that one blank.
TEST(ErrorText, NumbersWithoutARow) {
    const struct {
        int n;
        std::string text;
    } cases[] = {
        {10125, "Btree: errornr= 10125"},
        {9907, "Btree: errornr=  9907"},
        {10499, "Btree: errornr= 10499"},
        {7, "Ok\xE4nt nummer i msgtextanrop=      7"},
        {9499, "Ok\xE4nt nummer i msgtextanrop=   9499"},
        {10500, "Ok\xE4nt nummer i msgtextanrop=  10500"},
        {-1, "Ok\xE4nt nummer i msgtextanrop=     -1"},
        {-2147483647 - 1, "Ok\xE4nt nummer i msgtextanrop= -2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorText(c.n), c.text) << c.n;
}

// The text between the quotes is not pinned down, so only the head and the closing quote are
// checked.
TEST(ErrorText, InvalidOpeningModeIsQuoted) {
    const std::string t = ErrorText(10150);
    const std::string head = "Btree: Ogiltigt \"";
    // ASSERT rather than EXPECT, so that substr and back() below are never reached on a text too
    // short to hold the head, one character and the quote.
    ASSERT_GT(t.size(), head.size() + 1);
    EXPECT_EQ(t.substr(0, head.size()), head);
    EXPECT_EQ(t.back(), '"');
}

// The range runs past both ends of every table block (below zero and beyond 10499), so every kind
// of text is covered. ASSERT stops at the first bad number instead of reporting thousands.
TEST(ErrorText, AlwaysATextOfAtMost100Characters) {
    for (int n = -20; n <= 11000; ++n) {
        const std::string t = ErrorText(n);
        ASSERT_FALSE(t.empty()) << n;
        ASSERT_LE(t.size(), 100u) << n;
    }
}
