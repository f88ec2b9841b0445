#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace real48_detail {
// 2^(e - 168) for every exponent byte e: the scale of a 40-bit significand,
// exact in any long double.
constexpr std::array<long double, 256> MakeScale()
{
    std::array<long double, 256> t{};
    long double p = 1.0L;
    for (int i = 0; i < 168; ++i)
        p /= 2;
    for (long double &x : t) {
        x = p;
        p *= 2;
    }
    return t;
}
inline constexpr std::array<long double, 256> kScale = MakeScale();
}  // namespace real48_detail

// The 6-byte real of the data files, table files and stored engine steps.
// Byte 0 is the exponent biased by 129 (0 means zero); bytes 1..5 hold a
// 39-bit fraction, least significant byte first, with the sign in the top bit
// of byte 5. Value = (1 + fraction / 2^39) * 2^(exponent - 129).
class Real48
{
public:
    static constexpr int Size = 6;

    Real48() = default;
    // Rounds to nearest, ties to even, on the exact value. Throws
    // std::overflow_error for magnitudes beyond the format.
    Real48(long double v)  // NOLINT: implicit on purpose, as the stored type
    {
        if (!fastFrom(v))
            assignExact(v);
    }

    static Real48 fromBytes(const void *bytes);
    void toBytes(void *bytes) const;
    const std::array<std::uint8_t, Size> &bytes() const { return b_; }

    long double toLongDouble() const
    {
        return b_[0] == 0 ? 0.0L : valueOf(fraction(), b_[0], (b_[5] & 0x80) != 0);
    }
    double toDouble() const { return static_cast<double>(toLongDouble()); }
    operator long double() const { return toLongDouble(); }  // NOLINT

    bool isZero() const { return b_[0] == 0; }
    bool operator==(const Real48 &o) const;

    // Rounds v to the nearest Real48 and back: the "stored" step of a formula.
    static long double store(long double v)
    {
        if constexpr (kExtended) {
            // Veltkamp's split keeps the top 40 of the 64 significand bits,
            // rounded to nearest, ties to even, all in FPU registers.
            constexpr long double kSplit = 16777217.0L;  // 2^24 + 1
            const long double g = kSplit * v;
            const long double hi = g + (v - g);
            const long double a = hi < 0 ? -hi : hi;
            if (a >= 0x1p-128L && a <= 0x1.fffffffffep126L)
                return hi;
        }
        return Real48(v).toLongDouble();
    }

private:
    // The engine converts hundreds of times per calculation, so the common
    // case stays inline and works on the bits: a normal x87 extended value
    // whose rounding lies inside the range. The rest takes assignExact.
    static constexpr bool kExtended = LDBL_MANT_DIG == 64;
    static constexpr int kBias = 129;
    static constexpr int kFracBits = 39;
    static_assert(kBias + kFracBits == 168);
    static constexpr std::uint64_t kFracMask = (std::uint64_t(1) << kFracBits) - 1;

    // Rounds v's significand to 40 bits, ties to even: the 39 fraction bits
    // and the biased exponent. False when v is not a normal number whose
    // result lies inside the format.
    static bool roundBits(long double v, std::uint64_t &frac, int &biased, bool &negative)
    {
        if constexpr (!kExtended) {
            return false;
        } else {
            constexpr int kDropBits = 24;  // 64 significand bits down to 40
            std::uint64_t mant = 0;
            std::uint16_t signExp = 0;
            std::memcpy(&mant, &v, sizeof mant);
            std::memcpy(&signExp, reinterpret_cast<const char *>(&v) + sizeof mant, sizeof signExp);
            const int e = signExp & 0x7FFF;
            if (e == 0 || e == 0x7FFF || !(mant >> 63))
                return false;
            std::uint64_t keep = mant >> kDropBits;
            const std::uint64_t rest = mant & ((std::uint64_t(1) << kDropBits) - 1);
            constexpr std::uint64_t half = std::uint64_t(1) << (kDropBits - 1);
            int exp = e - 16383 + kBias;
            if (rest > half || (rest == half && (keep & 1U)))
                ++keep;
            if (keep >> 40) {
                keep >>= 1;
                ++exp;
            }
            if (exp < 1 || exp > 255)
                return false;
            frac = keep & kFracMask;
            biased = exp;
            negative = (signExp & 0x8000) != 0;
            return true;
        }
    }
    bool fastFrom(long double v)
    {
        std::uint64_t frac = 0;
        int biased = 0;
        bool negative = false;
        if (!roundBits(v, frac, biased, negative))
            return false;
        b_[0] = static_cast<std::uint8_t>(biased);
        for (std::size_t i = 1; i <= 5; ++i) {
            b_[i] = static_cast<std::uint8_t>(frac & 0xFF);
            frac >>= 8;
        }
        if (negative)
            b_[5] |= 0x80;
        return true;
    }
    std::uint64_t fraction() const
    {
        std::uint64_t frac = b_[5] & 0x7F;
        for (std::size_t i = 4; i >= 1; --i)
            frac = (frac << 8) | b_[i];
        return frac;
    }
    // The value of a 39-bit fraction and a nonzero exponent byte. The 40-bit
    // significand converts exactly and the power of two scales it exactly.
    static long double valueOf(std::uint64_t frac, int biased, bool negative)
    {
        const auto mant = static_cast<std::int64_t>(frac | (std::uint64_t(1) << kFracBits));
        const long double v = static_cast<long double>(mant) * real48_detail::kScale[std::size_t(biased)];
        return negative ? -v : v;
    }
    void assignExact(long double v);

    std::array<std::uint8_t, Size> b_{};
};
static_assert(sizeof(Real48) == Real48::Size);
