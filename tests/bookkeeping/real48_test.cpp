// Real48 <-> double: exact bytes of known values, round trips of amounts,
// rounding of the dropped bits, underflow and the upper limit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "bookkeeping/real48.h"

namespace {

using Bytes = std::array<std::uint8_t, 6>;

Bytes BytesOf(const bf::Real48& r) { return {r.b[0], r.b[1], r.b[2], r.b[3], r.b[4], r.b[5]}; }

bf::Real48 FromBytes(const Bytes& b) {
    bf::Real48 r;
    for (int i = 0; i < 6; ++i) r.b[i] = b[static_cast<std::size_t>(i)];
    return r;
}

struct KnownValue {
    double value;
    Bytes bytes;
};

// Worked out from the layout: exponent byte = binary exponent + 129, the
// fraction's top 7 bits in the low bits of byte 5, the sign in bit 7.
const KnownValue kKnown[] = {
    {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
    {0.5, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {100.0, {0x87, 0x00, 0x00, 0x00, 0x00, 0x48}},     // 1.5625 * 2^6
    {1234.5, {0x8B, 0x00, 0x00, 0x00, 0x50, 0x1A}},    // 1.2055664 * 2^10
    {-12.5, {0x84, 0x00, 0x00, 0x00, 0x00, 0xC8}},     // -1.5625 * 2^3
    {0.01, {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},      // 1.28 * 2^-7, last bit rounded up
    {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},       // 1.6 * 2^-4, last bit rounded up
    {0x1p126, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}},   // the largest exponent
};

TEST(Real48, KnownValuesHaveTheirBytes) {
    for (const KnownValue& k : kKnown) {
        bf::Real48 r;
        ASSERT_TRUE(bf::DoubleToReal48(k.value, r)) << k.value;
        EXPECT_EQ(BytesOf(r), k.bytes) << k.value;
    }
}

TEST(Real48, KnownBytesReadBackAsTheirValues) {
    for (const KnownValue& k : kKnown) {
        // 0.01 and 0.1 are not exact in either format; they read back as the
        // nearest 40-bit value, within one unit of the 39-bit fraction.
        const double back = bf::Real48ToDouble(FromBytes(k.bytes));
        EXPECT_NEAR(back, k.value, std::fabs(k.value) * 0x1p-39) << k.value;
    }
    EXPECT_EQ(bf::Real48ToDouble(FromBytes({0x87, 0, 0, 0, 0, 0x48})), 100.0);
    EXPECT_EQ(bf::Real48ToDouble(FromBytes({0x8B, 0, 0, 0, 0x50, 0x1A})), 1234.5);
}

TEST(Real48, ExponentZeroIsZeroWhateverTheOtherBytes) {
    EXPECT_EQ(bf::Real48ToDouble(FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A})), 0.0);
}

// Every exponent byte, both signs and fractions with the lowest, the highest
// and scattered bits set read back as sign * (1 + fraction / 2^39) * 2^(e - 129),
// and write back to the same bytes.
TEST(Real48, EveryExponentAndSignReadsBackExactlyAndRoundTrips) {
    const std::uint64_t fractions[] = {0, 1, 0x40'0000'0000 >> 1, 0x7F'FFFF'FFFF, 0x12'3456'789A, 0x55'5555'5555};
    for (int e = 1; e <= 255; ++e) {
        for (std::uint64_t f : fractions) {
            for (bool negative : {false, true}) {
                Bytes b{static_cast<std::uint8_t>(e)};
                std::uint64_t rest = f;
                for (std::size_t i = 1; i <= 5; ++i, rest >>= 8) b[i] = static_cast<std::uint8_t>(rest & 0xFF);
                if (negative) b[5] |= 0x80;
                const double magnitude = std::ldexp(1.0 + std::ldexp(static_cast<double>(f), -39), e - 129);
                const double value = bf::Real48ToDouble(FromBytes(b));
                ASSERT_EQ(value, negative ? -magnitude : magnitude) << "e=" << e << " f=" << f;
                bf::Real48 back;
                ASSERT_TRUE(bf::DoubleToReal48(value, back)) << "e=" << e << " f=" << f;
                EXPECT_EQ(BytesOf(back), b) << "e=" << e << " f=" << f;
            }
        }
    }
}

TEST(Real48, TwoDecimalAmountsSurviveARoundTripToTheCent) {
    // Every cent amount up to 100 million and back prints the same with two
    // decimals; the 39-bit fraction holds about 11 decimal digits.
    const double samples[] = {0.01, 0.05, 0.10, 0.99, 1.01, 12.50, 99.99, 1234.56, 65535.35,
                              999999.99, 12345678.91, 99999999.99, -0.01, -1234.56, -99999999.99};
    for (double v : samples) {
        bf::Real48 r;
        ASSERT_TRUE(bf::DoubleToReal48(v, r));
        const double back = bf::Real48ToDouble(r);
        EXPECT_EQ(std::round(back * 100.0), std::round(v * 100.0)) << v;
        EXPECT_NEAR(back, v, std::fabs(v) * 0x1p-40) << v;  // half a unit of the fraction
    }
}

TEST(Real48, DroppedBitsRoundUpOnlyFromTheHighestDroppedBit) {
    struct Case {
        double value;
        double expected;
    };
    const double ulp = 0x1p-39;  // one unit of the fraction at exponent 0
    const Case cases[] = {
        {1.0 + ulp / 2, 1.0 + ulp},              // highest dropped bit set: up
        {1.0 + ulp / 2 - 0x1p-52, 1.0},          // just below half: down
        {1.0 + ulp + ulp / 4, 1.0 + ulp},        // a lower bit only: down
        {2.0 - ulp / 2, 2.0},                    // carry into the exponent
        {-(1.0 + ulp / 2), -(1.0 + ulp)},        // the sign does not change the rule
    };
    for (const Case& c : cases) {
        bf::Real48 r;
        ASSERT_TRUE(bf::DoubleToReal48(c.value, r));
        EXPECT_EQ(bf::Real48ToDouble(r), c.expected) << c.value;
    }
    bf::Real48 r;
    ASSERT_TRUE(bf::DoubleToReal48(2.0 - ulp / 2, r));
    EXPECT_EQ(r.b[0], 0x82);  // the carry raised the exponent
}

TEST(Real48, TinyValuesBecomeZero) {
    const double cases[] = {0x1p-129, 0x1p-200, -0x1p-140, std::numeric_limits<double>::denorm_min(), -0.0};
    for (double v : cases) {
        bf::Real48 r;
        ASSERT_TRUE(bf::DoubleToReal48(v, r)) << v;
        EXPECT_EQ(BytesOf(r), Bytes{}) << v;
    }
    bf::Real48 smallest;
    ASSERT_TRUE(bf::DoubleToReal48(0x1p-128, smallest));
    EXPECT_EQ(smallest.b[0], 0x01);
    EXPECT_EQ(bf::Real48ToDouble(smallest), 0x1p-128);
}

TEST(Real48, ValuesFrom2To127UpAreRefusedAndLeaveTheTargetAlone) {
    const double refused[] = {0x1p127, -0x1p127, 1e40, -1e40, 0x1p200,
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::max()};
    for (double v : refused) {
        bf::Real48 r = FromBytes({0x81, 0, 0, 0, 0, 0});
        EXPECT_FALSE(bf::DoubleToReal48(v, r)) << v;
        EXPECT_FALSE(bf::FitsReal48(v)) << v;
        EXPECT_EQ(bf::Real48ToDouble(r), 1.0) << v;
    }
}

TEST(Real48, TheLargestValuesBelowTheLimitAreKept) {
    const double largest = 0x1p127 - 0x1p87;  // all 39 fraction bits set at exponent 126
    const double below = std::nextafter(0x1p127, 0.0);
    for (double v : {largest, -largest, 1e38, below}) {
        bf::Real48 r;
        ASSERT_TRUE(bf::DoubleToReal48(v, r)) << v;
        EXPECT_EQ(r.b[0], 0xFF) << v;
        EXPECT_NEAR(bf::Real48ToDouble(r), v, std::fabs(v) * 0x1p-39) << v;
    }
}

}  // namespace
