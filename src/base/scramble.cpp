#include "base/scramble.h"

#include <QString>

void TScrambler::apply(void *data, std::size_t size)
{
    auto *p = static_cast<std::uint8_t *>(data);
    for (std::size_t i = 0; i < size; ++i)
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
