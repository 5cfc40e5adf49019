// Conversion between Real48 and IEEE double (see real48.h for the layout).
#include "bookkeeping/real48.h"

#include <cmath>
#include <cstring>

namespace bf {

namespace {

constexpr int ExponentBias = 129;          // Real48 exponent byte of 2^0
constexpr int DoubleExponentBias = 1023;
constexpr int FractionBits = 39;           // Real48 fraction width
constexpr int DoubleFractionBits = 52;
constexpr int DroppedBits = DoubleFractionBits - FractionBits;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << FractionBits) - 1;
constexpr std::uint8_t SignBit = 0x80;
constexpr int MaxExponentByte = 255;

}  // namespace

double Real48ToDouble(const Real48& r) {
    if (r.b[0] == 0) return 0.0;
    // Every Real48 is exactly a double: its 39 fraction bits go to the top
    // of the double's 52, its exponent is rebiased, and the sign moves over.
    std::uint64_t fraction = r.b[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | r.b[i];
    const auto exponent = static_cast<std::uint64_t>(r.b[0] - ExponentBias + DoubleExponentBias);
    std::uint64_t bits = (exponent << DoubleFractionBits) | (fraction << DroppedBits);
    if (r.b[5] & SignBit) bits |= std::uint64_t{1} << 63;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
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
    const int biased = static_cast<int>((bits >> DoubleFractionBits) & 0x7FF);
    const std::uint64_t doubleFraction = bits & ((std::uint64_t{1} << DoubleFractionBits) - 1);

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
