/*
 * Integer rounding and the power function of the cost formulas. Whole exponents use exact repeated
 * squaring; other exponents use exp and log.
 */
#include "engine/numbers.h"

#include <cmath>

namespace eng {

std::int64_t RoundInt(long double x)
{
    return static_cast<std::int64_t>(Round(x));
}

long double IntPower(long double base, std::int64_t exponent)
{
    // Squaring is skipped after the last bit. For example, x^13 (binary 1101) takes three
    // multiplications into result and three squarings.
    std::uint64_t n = exponent < 0 ? std::uint64_t(-exponent) : std::uint64_t(exponent);
    long double result = 1.0L;
    long double x = base;
    while (n != 0) {
        if (n & 1U)
            result *= x;
        n >>= 1;
        if (n != 0)
            x *= x;
    }
    return exponent < 0 ? 1.0L / result : result;
}

long double Power(long double base, long double exponent)
{
    // Whole exponents, such as a term's months, go through IntPower. Fractional ones use exp(y ln
    // x), which needs a positive base.
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0L)
        return IntPower(base, static_cast<std::int64_t>(exponent));
    return std::exp(exponent * std::log(base));
}

} // namespace eng
