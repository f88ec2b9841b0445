#include "base/scramble.h"

#include <QString>

namespace {
constexpr std::uint32_t kMul = 134775813u;
constexpr int kLanes = 8;
// Eight steps of the generator at once: seed -> kJumpMul * seed + kJumpAdd.
constexpr std::uint32_t JumpMul()
{
    std::uint32_t a = 1;
    for (int i = 0; i < kLanes; ++i)
        a *= kMul;
    return a;
}
constexpr std::uint32_t JumpAdd()
{
    std::uint32_t c = 0;
    for (int i = 0; i < kLanes; ++i)
        c = c * kMul + 1u;
    return c;
}
constexpr std::uint32_t kJumpMul = JumpMul();
constexpr std::uint32_t kJumpAdd = JumpAdd();

std::uint8_t KeyOf(std::uint32_t seed)
{
    return static_cast<std::uint8_t>(((std::uint64_t(seed) * 255u) >> 32) + 1);
}
}  // namespace

void TScrambler::apply(void *data, std::size_t size)
{
    auto *p = static_cast<std::uint8_t *>(data);
    std::size_t i = 0;
    // Whole file buffers: eight interleaved runs of the same sequence, each
    // jumping eight steps, so the multiplications need not wait on each other.
    if (size >= 2 * kLanes) {
        std::uint32_t s[kLanes];
        for (std::uint32_t &x : s) {
            next();
            x = seed_;
        }
        for (;;) {
            for (int j = 0; j < kLanes; ++j)
                p[i + std::size_t(j)] ^= KeyOf(s[j]);
            i += kLanes;
            seed_ = s[kLanes - 1];
            if (size - i < kLanes)
                break;
            for (std::uint32_t &x : s)
                x = x * kJumpMul + kJumpAdd;
        }
    }
    for (; i < size; ++i)
        p[i] ^= nextKey();
}

void TScrambler::apply(QString &text)
{
    for (QChar &c : text)
        c = QChar(static_cast<char16_t>(c.unicode() ^ nextKey()));
}

QString ScrambleText(const QString &text, std::uint32_t seed)
{
    QString out = text;
    TScrambler(seed).apply(out);
    return out;
}
