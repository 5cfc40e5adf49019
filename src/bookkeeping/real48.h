// The 6-byte real in which the bookkeeping stores its amounts, and its exact
// conversion to and from IEEE double. All arithmetic is done in double; the
// result is stored back through the checked conversion.
//
// Layout: byte 0 is the exponent with bias 129 (0 means the value 0); bytes
// 1..5 hold a 39-bit fraction, least significant byte first, whose top 7 bits
// are the low 7 bits of byte 5; bit 7 of byte 5 is the sign.
// Value = +-(1 + fraction / 2^39) * 2^(exponent - 129).
#pragma once

#include <cstdint>

namespace bf {

struct Real48 {
    std::uint8_t b[6];
};
static_assert(sizeof(Real48) == 6);

// The smallest magnitude a Real48 cannot hold (exponent byte above 255).
constexpr double Real48Limit = 0x1p127;

// Exact: every Real48 value is a double.
double Real48ToDouble(const Real48& r);

// Rounds the double's 52-bit fraction to 39 bits (up when the highest dropped
// bit is 1); magnitudes below 2^-128 become 0. Returns false and leaves `out`
// untouched when the value cannot be represented: magnitude 2^127 or more,
// infinity or NaN.
bool DoubleToReal48(double v, Real48& out);

// True when DoubleToReal48 would accept v.
bool FitsReal48(double v);

inline Real48 Real48Zero() { return Real48{{0, 0, 0, 0, 0, 0}}; }

}  // namespace bf
