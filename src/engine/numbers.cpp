#include "engine/numbers.h"

#include <cmath>
#include <cstring>

namespace eng {

namespace {
// The x87 extended format: 64-bit significand with an explicit leading bit,
// then sign and a 15-bit exponent biased by 16383.
struct TExtended
{
    std::uint64_t mant;
    std::uint16_t signExp;
};
static_assert(sizeof(long double) >= 10);

constexpr int kExtBias = 16383;
constexpr int kR48Bias = 129;
constexpr int kDropBits = 24;   // 64 significand bits down to 40

// Rounds the significand to 40 bits, ties to even; false when the value is
// not a normal number inside the Real48 range (Real48 handles those).
bool RoundSignificand(long double x, std::uint64_t &mant, int &exp, bool &negative)
{
    TExtended e{};
    std::memcpy(&e, &x, 10);
    const int biased = e.signExp & 0x7FFF;
    if (biased == 0 || biased == 0x7FFF || !(e.mant >> 63))
        return false;
    negative = (e.signExp & 0x8000) != 0;
    exp = biased - kExtBias;
    std::uint64_t keep = e.mant >> kDropBits;
    const std::uint64_t rest = e.mant & ((std::uint64_t(1) << kDropBits) - 1);
    const std::uint64_t half = std::uint64_t(1) << (kDropBits - 1);
    if (rest > half || (rest == half && (keep & 1U)))
        ++keep;
    if (keep >> 40) {
        keep >>= 1;
        ++exp;
    }
    if (exp + kR48Bias < 1 || exp + kR48Bias > 255)
        return false;
    mant = keep;
    return true;
}
} // namespace

long double St(long double x)
{
    std::uint64_t mant = 0;
    int exp = 0;
    bool negative = false;
    if (x == 0.0L)
        return 0.0L;
    if (!RoundSignificand(x, mant, exp, negative))
        return Real48::store(x);
    TExtended e{mant << kDropBits, std::uint16_t((exp + kExtBias) | (negative ? 0x8000 : 0))};
    long double out = 0;
    std::memcpy(&out, &e, 10);
    return out;
}

Real48 R48(long double x)
{
    std::uint64_t mant = 0;
    int exp = 0;
    bool negative = false;
    if (x == 0.0L || !RoundSignificand(x, mant, exp, negative))
        return Real48(x);
    std::uint8_t b[Real48::Size];
    b[0] = std::uint8_t(exp + kR48Bias);
    std::uint64_t frac = mant & ((std::uint64_t(1) << 39) - 1);
    for (int i = 1; i <= 5; ++i) {
        b[i] = std::uint8_t(frac & 0xFF);
        frac >>= 8;
    }
    if (negative)
        b[5] |= 0x80;
    return Real48::fromBytes(b);
}

long double L(const Real48 &r)
{
    const auto &b = r.bytes();
    if (b[0] == 0)
        return 0.0L;
    std::uint64_t frac = b[5] & 0x7F;
    for (int i = 4; i >= 1; --i)
        frac = (frac << 8) | b[std::size_t(i)];
    const std::uint64_t mant = (frac | (std::uint64_t(1) << 39)) << kDropBits;
    TExtended e{mant, std::uint16_t((b[0] - kR48Bias + kExtBias) | ((b[5] & 0x80) ? 0x8000 : 0))};
    long double out = 0;
    std::memcpy(&out, &e, 10);
    return out;
}

long double Round(long double x)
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

std::int64_t RoundInt(long double x)
{
    return static_cast<std::int64_t>(Round(x));
}

long double IntPower(long double base, std::int64_t exponent)
{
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
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0L)
        return IntPower(base, static_cast<std::int64_t>(exponent));
    return std::exp(exponent * std::log(base));
}

} // namespace eng
