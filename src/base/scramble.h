#pragma once

#include <cstddef>
#include <cstdint>

class QString;

// The one keystream generator of every scrambled file and value:
// seed = seed * 134775813 + 1 (mod 2^32), r = (seed * 255) >> 32 in 0..254;
// a byte or UTF-16 unit is combined by exclusive or with r + 1.
class TScrambler
{
public:
    // Seeds belong to the data: the program and the builder use these.
    static constexpr std::uint32_t SeedCityIndex = 19920815u;
    static constexpr std::uint32_t SeedTemplates = 20010601u;
    static constexpr std::uint32_t SeedAccountStore = 19990131u;
    static constexpr std::uint32_t SeedAreaInit = 20170401u;
    // City data record k (1-based) is scrambled with seed k.
    static constexpr std::uint32_t seedForCityRecord(std::uint32_t k) { return k; }

    explicit TScrambler(std::uint32_t seed) : seed_(seed) {}

    void restart(std::uint32_t seed) { seed_ = seed; }
    // Next r, 0..254.
    std::uint8_t next()
    {
        seed_ = seed_ * 134775813u + 1u;
        return static_cast<std::uint8_t>((std::uint64_t(seed_) * 255u) >> 32);
    }
    std::uint8_t nextKey() { return static_cast<std::uint8_t>(next() + 1); }

    // Scrambles (or unscrambles: the same operation) bytes in place.
    void apply(void *data, std::size_t size);
    // Scrambles every UTF-16 code unit of text in place.
    void apply(QString &text);

private:
    std::uint32_t seed_;
};

// Scrambled copy of a text, from a fresh generator at seed.
QString ScrambleText(const QString &text, std::uint32_t seed);
