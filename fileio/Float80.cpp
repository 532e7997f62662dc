// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio/Float80.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tsr2 {

// The conversions are done by hand so they do not depend on the size of long double.
Float80 Float80::FromDouble(double value)
{
    // Moves the 52-bit fraction to the top of a 64-bit mantissa with an explicit integer bit 63,
    // and rebases the exponent from bias 1023 to 16383: 1.0 (exponent 1023, fraction 0) becomes
    // exp80 16383 with mantissa 1<<63.
    Float80 f;
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const bool negative = bits >> 63;
    const int exp = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t mantissa = 0;
    int exp80 = 0;
    if (exp == 0x7FF) {
        exp80 = 0x7FFF;
        mantissa = (std::uint64_t{1} << 63) | (frac << 11);
    } else if (exp == 0) {
        // With frac 0 the value is a signed zero: everything stays 0 except the sign bit.
        if (frac != 0) {
            // Subnormal double: a normal extended value.
            int shift = 0;
            std::uint64_t m = frac;
            // For the smallest subnormal, frac 1, the shift is 52, so exp80 is 1-1023-52+16383 =
            // 15309 and the mantissa is 1<<63, which is 2^-1074.
            while (!(m & (std::uint64_t{1} << 52))) {
                m <<= 1;
                ++shift;
            }
            exp80 = 1 - 1023 - shift + 16383;
            mantissa = m << 11;
        }
    } else {
        exp80 = exp - 1023 + 16383;
        mantissa = (std::uint64_t{1} << 63) | (frac << 11);
    }
    for (int i = 0; i < 8; ++i) f.bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    const unsigned se = static_cast<unsigned>(exp80) | (negative ? 0x8000u : 0u);
    f.bytes[8] = static_cast<std::uint8_t>(se & 0xFF);
    f.bytes[9] = static_cast<std::uint8_t>(se >> 8);
    return f;
}

double Float80::ToDouble() const
{
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa |= std::uint64_t{bytes[i]} << (8 * i);
    const unsigned se = bytes[8] | (unsigned{bytes[9]} << 8);
    const bool negative = se & 0x8000;
    const int exp = static_cast<int>(se & 0x7FFF);
    double v;
    if (exp == 0x7FFF) {
        // Shifting out bit 63 ignores the integer bit: a zero fraction is infinity, and anything
        // else becomes a quiet NaN without its payload.
        v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
    } else if (mantissa == 0) {
        v = 0.0;
    } else {
        // Computes mantissa × 2^(exp-16383-63); exponent 0 counts as 1, as extended denormals use.
        v = std::ldexp(static_cast<double>(mantissa), (exp == 0 ? 1 : exp) - 16383 - 63);
    }
    return negative ? -v : v;
}

}  // namespace tsr2
