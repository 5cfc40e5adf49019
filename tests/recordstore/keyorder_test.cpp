// Key order against a plain model: both keys converted from Windows-1252 to
// UTF-16 and compared code unit by code unit, the shorter key first when it
// is a prefix of the other. The keys differ at every position a key can
// have, in bytes whose code points are ordered otherwise than the bytes.
#include "recordstore/btsearch.h"

#include "text/codepage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace isam;

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

int ModelCompare(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = text::Cp1252ToUnicode(static_cast<unsigned char>(a[i]));
        const auto cb = text::Cp1252ToUnicode(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return Sign(static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

struct BytePair {
    unsigned char a;
    unsigned char b;
};

// Pairs where byte order and character order agree and where they do not:
// 0x80..0x9F hold characters far above U+00FF (the euro sign, typographic
// quotes, Š, Œ, Ž ...), and the OEM letters of older files live there too.
const BytePair kPairs[] = {
    {'A', 'a'}, {'Z', 'a'}, {0x00, 0x01}, {0x7F, 0x80}, {0x80, 0xFF}, {0x9F, 0xA0},
    {0x8A, 'S'}, {0x86, 0x84}, {0x94, 0x99}, {0xE5, 0x86}, {0x81, 0x8D}, {0x9C, 0x8C},
};

TEST(KeyOrder, KeysDifferingAtAnyPositionSortByTheirCharacters) {
    for (int keyLen = 1; keyLen <= MaxKeyLen; ++keyLen) {
        for (int pos = 0; pos < keyLen; ++pos) {
            for (const BytePair& p : kPairs) {
                std::string a(static_cast<std::size_t>(keyLen), 'k');
                std::string b = a;
                a[static_cast<std::size_t>(pos)] = static_cast<char>(p.a);
                b[static_cast<std::size_t>(pos)] = static_cast<char>(p.b);
                if (pos + 1 < keyLen) b[static_cast<std::size_t>(pos + 1)] = '\x01';  // a later byte must not decide
                const int expected = ModelCompare(a, b);
                ASSERT_EQ(Sign(CompareKeys(KeyStr::From(a), KeyStr::From(b))), expected)
                    << "length " << keyLen << " position " << pos << " bytes " << int(p.a) << "/" << int(p.b);
                ASSERT_EQ(Sign(CompareKeys(KeyStr::From(b), KeyStr::From(a))), -expected);
            }
        }
    }
}

TEST(KeyOrder, AKeyThatIsAPrefixOfAnotherSortsFirst) {
    const std::string full(MaxKeyLen, '\x9C');
    for (int len = 0; len < MaxKeyLen; ++len) {
        const KeyStr shorter = KeyStr::From(full.substr(0, static_cast<std::size_t>(len)));
        const KeyStr longer = KeyStr::From(full.substr(0, static_cast<std::size_t>(len + 1)));
        EXPECT_LT(CompareKeys(shorter, longer), 0) << len;
        EXPECT_GT(CompareKeys(longer, shorter), 0) << len;
        EXPECT_EQ(CompareKeys(longer, longer), 0) << len;
    }
}

TEST(KeyOrder, RandomKeysWithCommonFrontsAgreeWithTheModel) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, MaxKeyLen);
    for (int i = 0; i < 20000; ++i) {
        std::string a;
        const int len = length(random);
        for (int j = 0; j < len; ++j) a.push_back(static_cast<char>(byte(random)));
        std::string b = a.substr(0, static_cast<std::size_t>(length(random)) % (a.size() + 1));
        while (b.size() < static_cast<std::size_t>(MaxKeyLen) && byte(random) < 200) b.push_back(static_cast<char>(byte(random)));
        ASSERT_EQ(Sign(CompareKeys(KeyStr::From(a), KeyStr::From(b))), ModelCompare(a, b));
    }
}

}  // namespace
