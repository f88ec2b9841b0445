#pragma once

#include <array>
#include <cstdint>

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
    Real48(long double v);  // NOLINT: implicit on purpose, as the stored type

    static Real48 fromBytes(const void *bytes);
    void toBytes(void *bytes) const;
    const std::array<std::uint8_t, Size> &bytes() const { return b_; }

    long double toLongDouble() const;
    double toDouble() const { return static_cast<double>(toLongDouble()); }
    operator long double() const { return toLongDouble(); }  // NOLINT

    bool isZero() const { return b_[0] == 0; }
    bool operator==(const Real48 &o) const;

    // Rounds v to the nearest Real48 and back: the "stored" step of a formula.
    static long double store(long double v) { return Real48(v).toLongDouble(); }

private:
    std::array<std::uint8_t, Size> b_{};
};
static_assert(sizeof(Real48) == Real48::Size);
