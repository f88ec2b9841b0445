#include "base/real48.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// Zero, NaN, the range ends, infinities and other formats: the exact general
// path, which rounds through the FPU.
void Real48::assignExact(long double v)
{
    b_ = {};
    if (v == 0.0L || std::isnan(v))
        return;  // all bytes zero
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

bool Real48::operator==(const Real48 &o) const
{
    if (isZero() && o.isZero())
        return true;
    return b_ == o.b_;
}
