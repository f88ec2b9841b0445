/*
 * Converts numbers and dates to and from text in fixed, report-style forms. FormatNumber rounds
 * the exact binary value to decimal digits, using whole-number arithmetic when the value fits and
 * a full decimal expansion otherwise; justify then adds commas, padding and zero fill. Parsing
 * keeps only digits, points and minus signs before converting. The date helpers read
 * month/day/year text, write English month names and use the system locale for short dates with
 * four-digit years forced.
 */
#include "base/textutil.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {
// Adds a comma before every third digit left of the decimal point.
QString insertThousands(const QString &text)
{
    // The integer part runs up to the first point or to the end; a leading blank or minus sign is
    // skipped and copied unchanged, e.g. "-1234567.5" becomes "-1,234,567.5".
    qsizetype intEnd = text.indexOf(QLatin1Char('.'));
    if (intEnd < 0)
        intEnd = text.size();
    qsizetype intStart = 0;
    while (intStart < intEnd && !text.at(intStart).isDigit())
        ++intStart;
    QString out = text.left(intStart);
    const qsizetype digits = intEnd - intStart;
    for (qsizetype i = 0; i < digits; ++i) {
        // A comma goes before digit i when a multiple of three digits remains: with 7 digits, at i
        // = 1 and i = 4.
        if (i > 0 && (digits - i) % 3 == 0)
            out += QLatin1Char(',');
        out += text.at(intStart + i);
    }
    out += text.mid(intEnd);
    return out;
}

QString justify(QString text, int width, bool thousands, bool zeroPad)
{
    if (thousands)
        text = insertThousands(text);
    if (text.size() < width)
        text = QString(width - text.size(), QLatin1Char(' ')) + text;
    // Zero fill turns the leading blanks into zeros placed after the minus sign: width 9 gives "
    // -1,234", then "-0001,234", so the total width is unchanged.
    if (zeroPad) {
        qsizetype blanks = 0;
        while (blanks < text.size() && text.at(blanks) == QLatin1Char(' '))
            ++blanks;
        if (blanks > 0) {
            const bool negative = blanks < text.size() && text.at(blanks) == QLatin1Char('-');
            QString rest = text.mid(blanks + (negative ? 1 : 0));
            text = (negative ? QStringLiteral("-") : QString())
                + QString(blanks, QLatin1Char('0')) + rest;
        }
    }
    return text;
}

// Exact decimal digits of |value| (no exponent), enough to show every bit.
std::string exactDecimal(long double value)
{
    int e = 0;
    std::frexp(value, &e);
    // The lowest mantissa bit weighs 2^(e - digits), and writing that exactly needs digits - e
    // decimal places; a large value gets zero places, never a negative count.
    const int fracDigits = std::max(0, std::numeric_limits<long double>::digits - e);
    std::string buf(128, '\0');
    int size = std::snprintf(buf.data(), buf.size(), "%.*Lf", fracDigits, value);
    // snprintf returns the full length it needed, so a buffer that is too small is enlarged once
    // and the text is written again.
    if (size >= static_cast<int>(buf.size())) {
        buf.resize(static_cast<size_t>(size) + 1);
        size = std::snprintf(buf.data(), buf.size(), "%.*Lf", fracDigits, value);
    }
    buf.resize(static_cast<size_t>(std::max(size, 0)));
    return buf;
}

#ifdef __SIZEOF_INT128__
// roundedDecimal in whole-number arithmetic, for the values tables and
// reports show: |value| = M * 2^E exactly, M * 10^decimals fits 128 bits and
// the rounded result 64. False for the rest.
bool roundedDecimalFast(long double value, int decimals, std::string &out)
{
    using u128 = unsigned __int128;
    constexpr int kDigits = std::numeric_limits<long double>::digits;
    static_assert(kDigits <= 64);
    if (decimals > 19)
        return false;
    int e = 0;
    const long double m = std::frexp(value, &e);  // value = m * 2^e, m in [0.5, 1)
    const auto mant = static_cast<std::uint64_t>(std::ldexp(m, kDigits));
    const int exp = e - kDigits;  // value = mant * 2^exp
    std::uint64_t pow10 = 1;
    for (int i = 0; i < decimals; ++i)
        pow10 *= 10;
    u128 n = 0;
    if (mant == 0) {
        n = 0;
    } else if (exp >= 0) {
        if (exp >= 64 || (u128(mant) << exp) >> 64 != 0)
            return false;
        n = (u128(mant) << exp) * pow10;
    } else {
        const int k = -exp;
        if (k >= 128)
            return false;
        // n becomes the value times 10^decimals: p is shifted right by k to drop the binary
        // fraction, and the bit just below the cut is added to round. For 2.5 with 0 decimals the
        // kept part is 2 and the dropped half bit is set, giving 3.
        const u128 p = u128(mant) * pow10;
        // Ties away from zero: up whenever the first dropped bit is set.
        n = (p >> k) + ((p >> (k - 1)) & 1U);
    }
    if (n >> 64 != 0)
        return false;
    const auto whole = static_cast<std::uint64_t>(n);
    out = std::to_string(whole / pow10);
    if (decimals > 0) {
        std::string frac = std::to_string(whole % pow10);
        out += '.';
        out.append(std::size_t(decimals) - frac.size(), '0');
        out += frac;
    }
    return true;
}
#endif

// |value| with decimals places, the exact decimal expansion rounded with
// ties away from zero.
std::string roundedDecimal(long double value, int decimals)
{
#ifdef __SIZEOF_INT128__
    std::string fast;
    if (roundedDecimalFast(value, decimals, fast))
        return fast;
#endif
    // Slow path: the exact expansion is cut after decimals places; since no digits are lost, a
    // first dropped digit of 5 or more means at least half a unit, so the value rounds up.
    std::string s = exactDecimal(value);
    const size_t dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    const size_t keep = static_cast<size_t>(decimals);
    const bool roundUp = frac.size() > keep && frac[keep] >= '5';
    frac.resize(keep, '0');
    std::string digits = intPart + frac;
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        // Rounding up carries through trailing nines: 9.996 at 2 decimals gives digits 999, then
        // 000, then a new leading 1, so the result is 10.00.
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<size_t>(i)];
    }
    const size_t intLen = digits.size() - keep;
    std::string out = digits.substr(0, intLen);
    if (keep > 0)
        out += '.' + digits.substr(intLen);
    return out;
}

// Each accented character maps to the plain letter at the same position in kPlain, so both strings
// must keep the same length and order.
const QString kAccented = QStringLiteral("ÉãéèüöúóáíÎøôæîâÁØÚŠäñëÖšà");
const QString kPlain = QStringLiteral("EaeeuouoaiIooaiaAOUSaneOsa");

const char *const kMonths[12] = {"January", "February", "March", "April", "May", "June", "July",
                                 "August", "September", "October", "November", "December"};

// Two-digit years in a format would lose the century on a round trip.
QString fourDigitYears(QString format)
{
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}
}  // namespace

QString FormatNumber(long double value, int width, int decimals, bool thousands, bool zeroPad)
{
    // NaN and infinity skip rounding, commas and zero fill, and are only right-justified.
    if (std::isnan(value) || std::isinf(value))
        return justify(std::isnan(value) ? QStringLiteral("Nan")
                                         : (value < 0 ? QStringLiteral("-Inf") : QStringLiteral("+Inf")),
                       width, false, false);
    decimals = std::clamp(decimals, 0, 64);
    // Rounding works on the magnitude; the sign is added back only when some digit is not zero, so
    // -0.001 at 2 decimals gives "0.00".
    const std::string digits = roundedDecimal(std::fabs(value), decimals);
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    QString text = QString::fromLatin1(digits.c_str());
    if (std::signbit(value) && !zero)
        text.prepend(QLatin1Char('-'));
    return justify(text, width, thousands, zeroPad);
}

QString FormatInteger(qint64 value, int width, bool thousands, bool zeroPad)
{
    return justify(QString::number(value), width, thousands, zeroPad);
}

long double TextToNumber(const QString &text)
{
    std::string kept;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Everything else, such as currency signs, commas or blanks, is dropped, so "$1,234.50" is
        // read as 1234.50.
        if ((u >= '0' && u <= '9') || u == '.' || u == '-')
            kept += static_cast<char>(u);
    }
    // The pattern allows one optional leading minus and at most one point with a digit on at least
    // one side, which rejects texts such as "1-2" that the filtering can produce.
    static const QRegularExpression valid(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!valid.match(QString::fromLatin1(kept.c_str())).hasMatch())
        return 0.0L;
    long double value = 0.0L;
    const auto res = std::from_chars(kept.data(), kept.data() + kept.size(), value,
                                     std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != kept.data() + kept.size())
        return 0.0L;
    return value;
}

qint64 TextToInteger(const QString &text)
{
    const long double v = TextToNumber(text);
    // The rounding mode is set to nearest for nearbyint and then restored, so the caller's mode is
    // unchanged; 2.5 gives 2 and 3.5 gives 4.
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyint(v);
    std::fesetround(oldMode);
    if (!(r >= -9223372036854775807.0L && r <= 9223372036854775807.0L))
        return 0;
    return static_cast<qint64>(r);
}

QString DelimitedField(const QString &line, int n, QChar delimiter, bool trim, bool stripQuotes)
{
    if (n < 1)
        return QString();
    int field = 1;
    bool quoted = false;
    QString out;
    for (QChar c : line) {
        // Each double quote flips the quoted state and is kept in the field, and delimiters inside
        // quotes are ordinary text, so in a,"b,c",d field 2 is "b,c" with its quotes.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == delimiter && !quoted) {
            if (field == n)
                break;
            ++field;
            continue;
        }
        if (field == n)
            out += c;
    }
    if (field != n)
        return QString();
    if (trim)
        out = out.trimmed();
    if (stripQuotes)
        out.remove(QLatin1Char('"'));
    return out;
}

QString PadRight(const QString &text, int width, QChar fill)
{
    // A text longer than width is returned whole, not cut.
    return text.leftJustified(width, fill, false);
}

QString ReplaceAll(const QString &text, const QString &from, const QString &to)
{
    if (from.isEmpty())
        return text;
    QString out = text;
    return out.replace(from, to);
}

QString StripLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString FoldAccents(const QString &text)
{
    // Every folded letter lies above ASCII: a plain name is shared, not copied.
    const auto plain = [](QChar c) { return c.unicode() < 0x80; };
    if (std::all_of(text.cbegin(), text.cend(), plain))
        return text;
    QString out = text;
    for (QChar &c : out) {
        if (plain(c))
            continue;
        const qsizetype i = kAccented.indexOf(c);
        if (i >= 0)
            c = kPlain.at(i);
    }
    return out;
}

long double SafeDivide(long double a, long double b)
{
    return a == 0.0L ? 0.0L : b / a;
}

QDate ParseMonthDayYear(const QString &text)
{
    // The stored form, mm/dd/yyyy, read directly (the data files hold
    // hundreds of these).
    if (text.size() == 10 && text.at(2) == text.at(5) && !text.at(2).isDigit()) {
        auto digits = [&](int from, int count, int &v) {
            v = 0;
            for (int i = from; i < from + count; ++i) {
                const char16_t c = text.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return false;
                v = v * 10 + (c - u'0');
            }
            return true;
        };
        int m = 0, d = 0, y = 0;
        // A date that does not exist, such as 02/30/2024, gives an invalid QDate here rather than
        // going to the general path.
        if (digits(0, 2, m) && digits(3, 2, d) && digits(6, 4, y))
            return QDate(y, m, d);
    }
    const QString t = text.trimmed();
    if (t.size() < 3)
        return QDate();
    // The separator follows the month: third character, or the second when
    // the month has one digit.
    const QChar sep = t.at(2).isDigit() ? t.at(1) : t.at(2);
    if (sep.isDigit())
        return QDate();
    const QStringList parts = t.split(sep);
    // Exactly three parts are needed: "3/5" and "3/5/2024/1" both give a null date.
    if (parts.size() != 3)
        return QDate();
    bool okM = false, okD = false, okY = false;
    const int m = parts[0].trimmed().toInt(&okM);
    const int d = parts[1].trimmed().toInt(&okD);
    const int y = parts[2].trimmed().toInt(&okY);
    if (!okM || !okD || !okY)
        return QDate();
    return QDate(y, m, d);
}

QString EnglishMonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(kMonths[month - 1]);
}

QString FormatLongDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The day is padded to two digits and the year to four, as in March 05, 2024; the NoPad form
    // below writes March 5, 2024.
    return QStringLiteral("%1 %2, %3").arg(EnglishMonthName(date.month()))
        .arg(date.day(), 2, 10, QLatin1Char('0')).arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString FormatLongDateNoPad(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1 %2, %3").arg(EnglishMonthName(date.month())).arg(date.day())
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString FormatMonthYear(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1, %2").arg(EnglishMonthName(date.month()))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString ShortDateFormat()
{
    // This is the locale's short format with any two-digit year widened, e.g. "M/d/yy" becomes
    // "M/d/yyyy".
    return fourDigitYears(QLocale::system().dateFormat(QLocale::ShortFormat));
}

QString FormatShortDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QLocale::system().toString(date, ShortDateFormat());
}

QDate ParseShortDate(const QString &text)
{
    const QLocale locale = QLocale::system();
    const QString t = text.trimmed();
    QDate d = locale.toDate(t, ShortDateFormat());
    if (d.isValid())
        return d;
    // Texts written with a two-digit year: years below 50 are this century.
    d = locale.toDate(t, locale.dateFormat(QLocale::ShortFormat));
    // A year below 1950 is moved up a century, so a two-digit 30 read as 1930 becomes 2030, while
    // 1975 stays.
    if (d.isValid() && d.year() < 1950)
        d = d.addYears(100);
    return d;
}
