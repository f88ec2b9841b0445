#include "base/real48.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {
constexpr int kBias = 129;
constexpr int kFracBits = 39;

// The x87 extended format: a 64-bit significand with an explicit leading
// bit, then sign and a 15-bit exponent biased by 16383. Working on its bits
// rounds without switching the FPU's rounding mode, which the engine's
// hundreds of stored steps per calculation could not afford.
constexpr bool kExtended = LDBL_MANT_DIG == 64;
constexpr int kExtBias = 16383;
constexpr int kDropBits = 24;  // 64 significand bits down to 40

struct TExtended
{
    std::uint64_t mant;
    std::uint16_t signExp;
};

// Rounds the significand to 40 bits, ties to even; false when the value is
// not a normal number whose result lies inside the Real48 range.
bool roundBits(long double x, std::uint64_t &mant, int &exponent, bool &negative)
{
    if constexpr (!kExtended) {
        return false;
    } else {
        TExtended e{};
        std::memcpy(&e, &x, 10);
        const int biased = e.signExp & 0x7FFF;
        if (biased == 0 || biased == 0x7FFF || !(e.mant >> 63))
            return false;
        negative = (e.signExp & 0x8000) != 0;
        int exp = biased - kExtBias;
        std::uint64_t keep = e.mant >> kDropBits;
        const std::uint64_t rest = e.mant & ((std::uint64_t(1) << kDropBits) - 1);
        const std::uint64_t half = std::uint64_t(1) << (kDropBits - 1);
        if (rest > half || (rest == half && (keep & 1U)))
            ++keep;
        if (keep >> 40) {
            keep >>= 1;
            ++exp;
        }
        if (exp + kBias < 1 || exp + kBias > 255)
            return false;
        mant = keep;
        exponent = exp + kBias;
        return true;
    }
}
}  // namespace

Real48::Real48(long double v)
{
    if (v == 0.0L || std::isnan(v))
        return;  // all bytes zero
    std::uint64_t mant = 0;
    int biased = 0;
    bool negativeBits = false;
    if (roundBits(v, mant, biased, negativeBits)) {
        std::uint64_t frac = mant & ((std::uint64_t(1) << kFracBits) - 1);
        b_[0] = static_cast<std::uint8_t>(biased);
        for (int i = 1; i <= 5; ++i) {
            b_[i] = static_cast<std::uint8_t>(frac & 0xFF);
            frac >>= 8;
        }
        if (negativeBits)
            b_[5] |= 0x80;
        return;
    }
    // The range ends, infinities and other formats: the exact general path.
    if (std::isinf(v))
        throw std::overflow_error("Floating point overflow");

    const bool negative = std::signbit(v);
    int e = 0;
    const long double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
    // |v| = (2m) * 2^(e-1) with 2m in [1, 2)
    int exponent = e - 1 + kBias;
    // Scaling by a power of two is exact; the 64-bit significand of the
    // x87 format holds all bits, so the rounding below sees the exact value.
    const long double exact = std::ldexp(m, kFracBits + 1);  // in [2^39, 2^40)
    long double t = exact;
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    t = std::nearbyint(t);  // ties to even
    std::fesetround(oldMode);
    if (t >= std::ldexp(1.0L, kFracBits + 1)) {
        t = std::ldexp(1.0L, kFracBits);
        ++exponent;
    }
    if (exponent > 255)
        throw std::overflow_error("Floating point overflow");
    if (exponent < 1) {
        // Below the smallest normal 2^-128: nearest of 0 and 2^-128, a tie
        // going to zero.
        // Compare the unrounded value: one just above the tie must go up.
        if (exponent == 0 && exact > std::ldexp(1.0L, kFracBits)) {
            exponent = 1;
            t = std::ldexp(1.0L, kFracBits);
        } else {
            return;
        }
    }
    auto frac = static_cast<std::uint64_t>(t) - (std::uint64_t(1) << kFracBits);
    b_[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 1; i <= 5; ++i) {
        b_[i] = static_cast<std::uint8_t>(frac & 0xFF);
        frac >>= 8;
    }
    if (negative)
        b_[5] |= 0x80;
}

Real48 Real48::fromBytes(const void *bytes)
{
    Real48 r;
    std::memcpy(r.b_.data(), bytes, Size);
    return r;
}

void Real48::toBytes(void *bytes) const
{
    std::memcpy(bytes, b_.data(), Size);
}

long double Real48::toLongDouble() const
{
    if (b_[0] == 0)
        return 0.0L;
    std::uint64_t frac = b_[5] & 0x7F;
    for (int i = 4; i >= 1; --i)
        frac = (frac << 8) | b_[i];
    if constexpr (kExtended) {
        const TExtended e{(frac | (std::uint64_t(1) << kFracBits)) << kDropBits,
                          static_cast<std::uint16_t>((b_[0] - kBias + kExtBias) | ((b_[5] & 0x80) ? 0x8000 : 0))};
        long double out = 0;
        std::memcpy(&out, &e, 10);
        return out;
    }
    const long double mant = static_cast<long double>(frac | (std::uint64_t(1) << kFracBits));
    const long double v = std::ldexp(mant, b_[0] - kBias - kFracBits);
    return (b_[5] & 0x80) ? -v : v;
}

bool Real48::operator==(const Real48 &o) const
{
    if (isZero() && o.isZero())
        return true;
    return b_ == o.b_;
}
