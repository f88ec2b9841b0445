/*
 * Splits the compose window's address fields into entries and reduces an entry to a checked
 * mailbox. ParseAddressField repeatedly strips leading separators, asks firstAddressEnd where the
 * next address stops and cuts it off. SplitAddressList splits only at ";" and ",". MailboxOf and
 * IsMailbox are used together: the first takes the bare address out of an entry, the second tests
 * it.
 */
#include "email/addresses.h"

namespace {

qsizetype firstOf(const QString &s, QChar c)
{
    return s.indexOf(c);
}

// Where the first address of s ends (exclusive).
qsizetype firstAddressEnd(const QString &s)
{
    // p becomes the earliest of ";", tab and ",", or stays -1 when none occurs.
    qsizetype p = -1;
    for (QChar sep : {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')}) {
        const qsizetype at = firstOf(s, sep);
        if (at >= 0 && (p < 0 || at < p))
            p = at;
    }
    const qsizetype a = firstOf(s, QLatin1Char('@'));
    const qsizetype sp = firstOf(s, QLatin1Char(' '));
    const qsizetype toSeparator = p >= 0 ? p : s.size();
    // With no at sign, or with the at sign or first space at or after the first separator, the
    // address runs to that separator, or to the end of s when there is none.
    if (a < 0 || (p >= 0 && (a >= p || (sp >= 0 && sp >= p))))
        return toSeparator;
    if (sp < 0)
        return toSeparator;
    if (a < sp)
        return sp;
    // The first space comes before the at sign, so the address ends at the last space before the
    // at sign.
    return s.lastIndexOf(QLatin1Char(' '), a);
}

}  // namespace

QStringList ParseAddressField(const QString &field)
{
    QStringList out;
    QString s = field;
    for (;;) {
        qsizetype lead = 0;
        // Commas, semicolons and whitespace (a tab included) left over from the previous entry are
        // skipped, so each pass starts at an address.
        while (lead < s.size()
               && (s[lead].isSpace() || s[lead] == QLatin1Char(',') || s[lead] == QLatin1Char(';')))
            ++lead;
        s = s.mid(lead).trimmed();
        const qsizetype end = firstAddressEnd(s);
        const QString address = s.left(end).trimmed();
        // An empty remainder, or an entry under two characters, ends the loop, and any text after
        // it is not read.
        if (address.size() < 2)
            break;
        out.append(address);
        s.remove(0, end);
    }
    return out;
}

QStringList SplitAddressList(const QString &field)
{
    QStringList out;
    QString part;
    for (QChar c : field) {
        if (c == QLatin1Char(';') || c == QLatin1Char(',')) {
            if (!part.trimmed().isEmpty())
                out.append(part.trimmed());
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.trimmed().isEmpty())
        out.append(part.trimmed());
    return out;
}

QString MailboxOf(const QString &entry)
{
    // The last "<" and ">" are used, so in "A <x> <y@z>" the result is "y@z".
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = entry.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return entry.mid(open + 1, close - open - 1).trimmed();
    QString m = entry;
    m.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return m.trimmed();
}

bool IsMailbox(const QString &mailbox)
{
    const qsizetype at = mailbox.indexOf(QLatin1Char('@'));
    // at must be above 0 (text before it), must be the only at sign, and must not be the last
    // character (text after it).
    if (at <= 0 || at != mailbox.lastIndexOf(QLatin1Char('@')) || at == mailbox.size() - 1)
        return false;
    for (QChar c : mailbox) {
        // Space, control characters and DEL (everything up to 0x20, and 0x7f) are refused;
        // characters beyond ASCII pass.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
