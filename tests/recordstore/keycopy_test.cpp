// The small copies of keys and items: every length up to 64 bytes copies
// exactly its bytes and nothing around them; a key handed back keeps the
// caller's string.
#include "recordstore/btbase.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace isam;

namespace {

constexpr std::size_t kLargest = 64;
constexpr std::size_t kGuard = 8;
constexpr unsigned char kGuardByte = 0xEE;

TEST(SmallCopy, EveryLengthCopiesExactlyItsBytes) {
    std::array<unsigned char, kLargest> source{};
    for (std::size_t i = 0; i < kLargest; ++i) source[i] = static_cast<unsigned char>(i + 1);
    for (std::size_t len = 0; len <= kLargest; ++len) {
        std::array<unsigned char, kLargest + 2 * kGuard> target;
        target.fill(kGuardByte);
        CopySmall(target.data() + kGuard, source.data(), len);
        for (std::size_t i = 0; i < target.size(); ++i) {
            const bool inside = i >= kGuard && i < kGuard + len;
            ASSERT_EQ(target[i], inside ? source[i - kGuard] : kGuardByte) << "length " << len << " byte " << i;
        }
    }
}

TEST(SmallCopy, AKeyHandedBackReplacesTheWholeString) {
    const std::string cases[] = {"", "A", "ABCD", "ABCDEFGH", "ABCDEFGHIJKLMNOP", std::string(MaxKeyLen, 'z')};
    for (const std::string& before : cases) {
        for (const std::string& key : cases) {
            std::string out = before;
            KeyStr::From(key).CopyTo(out);
            EXPECT_EQ(out, key) << "over \"" << before << "\"";
        }
    }
    std::string longer(MaxKeyLen + 5, 'x');
    EXPECT_EQ(KeyStr::From(longer).str(), std::string(MaxKeyLen, 'x'));  // cut to 30 bytes
}

}  // namespace
