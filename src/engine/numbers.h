#pragma once

#include "base/real48.h"

#include <cmath>
#include <cstdint>

// Working-precision helpers of the cost formulas. Every amount is figured in
// long double (x87 extended); the steps the data model marks are rounded to
// the stored 6-byte real or to a double, because the results must match to
// the bit.
namespace eng {

// A step marked "stored": rounded to the nearest Real48.
inline long double St(long double x) { return Real48::store(x); }
// The stored value as a Real48 and back.
inline Real48 R48(long double x) { return Real48(x); }
inline long double L(const Real48 &r) { return r.toLongDouble(); }
// A step marked "double": rounded to the nearest double.
inline long double Dbl(long double x) { return static_cast<double>(x); }

// Nearest integer, halves to even.
inline long double Round(long double x)
{
    // Adding and removing 2^63 leaves the nearest integer, ties to even, in the
    // 64-bit significand (the rounding mode is never changed from to-nearest).
    constexpr long double kShift = 9223372036854775808.0L;
    if (!(std::fabs(x) < kShift))
        return x;
    if (x >= 0.0L)
        return (x + kShift) - kShift;
    return -((-x + kShift) - kShift);
}
std::int64_t RoundInt(long double x);

// base^exponent by repeated squaring from the lowest exponent bit up (the
// classic run-time IntPower); a negative exponent gives the reciprocal.
long double IntPower(long double base, std::int64_t exponent);
// IntPower for whole exponents up to 2^31 - 1 in size, else e^(y ln x).
long double Power(long double base, long double exponent);

} // namespace eng
