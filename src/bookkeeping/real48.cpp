// Conversion between Real48 and IEEE double (see real48.h for the layout).
#include "bookkeeping/real48.h"

#include <cmath>
#include <cstring>

namespace bf {

namespace {

constexpr int ExponentBias = 129;          // Real48 exponent byte of 2^0
constexpr int DoubleExponentBias = 1023;
constexpr int FractionBits = 39;           // Real48 fraction width
constexpr int DroppedBits = 52 - FractionBits;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << FractionBits) - 1;
constexpr std::uint8_t SignBit = 0x80;
constexpr int MaxExponentByte = 255;

}  // namespace

double Real48ToDouble(const Real48& r) {
    if (r.b[0] == 0) return 0.0;
    std::uint64_t fraction = r.b[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | r.b[i];
    const double magnitude =
        std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -FractionBits), r.b[0] - ExponentBias);
    return (r.b[5] & SignBit) ? -magnitude : magnitude;
}

bool DoubleToReal48(double v, Real48& out) {
    if (!std::isfinite(v) || std::fabs(v) >= Real48Limit) return false;
    if (v == 0.0) {
        out = Real48Zero();
        return true;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t doubleFraction = bits & ((std::uint64_t{1} << 52) - 1);

    int exponentByte = biased - DoubleExponentBias + ExponentBias;
    if (biased == 0 || exponentByte < 1) {  // subnormal or below the Real48 range
        out = Real48Zero();
        return true;
    }
    std::uint64_t fraction = doubleFraction >> DroppedBits;
    if (doubleFraction & (std::uint64_t{1} << (DroppedBits - 1))) ++fraction;
    if (fraction > FractionMask) {  // rounding carried into the exponent
        fraction = 0;
        ++exponentByte;
    }
    if (exponentByte > MaxExponentByte) {
        // Only a value a hair below 2^127 gets here; keep the largest Real48.
        exponentByte = MaxExponentByte;
        fraction = FractionMask;
    }
    out.b[0] = static_cast<std::uint8_t>(exponentByte);
    for (int i = 1; i <= 5; ++i) {
        out.b[i] = static_cast<std::uint8_t>(fraction & 0xFF);
        fraction >>= 8;
    }
    if (negative) out.b[5] |= SignBit;
    return true;
}

bool FitsReal48(double v) {
    Real48 scratch;
    return DoubleToReal48(v, scratch);
}

}  // namespace bf
