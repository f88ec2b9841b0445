#include "areas/postalcode.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &usZip()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{5})(-?\\d{4})?$"));
    return re;
}

const QRegularExpression &canadian()
{
    static const QRegularExpression re(QStringLiteral("^([A-Z]\\d[A-Z])(\\d[A-Z]\\d)?$"));
    return re;
}

// Outward code, then an optional inward code (digit and two letters).
const QRegularExpression &ukCode()
{
    static const QRegularExpression re(QStringLiteral("^([A-Z]{1,2}\\d[A-Z\\d]?)(\\d[A-Z]{2})?$"));
    return re;
}

QString alphaPrefix(const QString &code)
{
    qsizetype n = 0;
    while (n < code.size() && code.at(n).isLetter())
        ++n;
    return code.left(n);
}

} // namespace

TPostalCode ClassifyPostalCode(const QString &code)
{
    QRegularExpressionMatch m = usZip().match(code);
    if (m.hasMatch())
        return {TPostalKind::UsZip, m.captured(1)};
    m = canadian().match(code);
    // A full Canadian code ends in a digit, a full UK one in letters; a bare
    // three-character code such as "E1W" fits both and is taken as Canadian
    // here, the exact search of the table deciding first.
    if (m.hasMatch())
        return {TPostalKind::CanadianFsa, m.captured(1)};
    m = ukCode().match(code);
    if (m.hasMatch())
        return {TPostalKind::UkOutward, m.captured(1)};
    return {};
}

bool PostalNeighbour(const TPostalCode &code, const QString &recordZip)
{
    const TPostalCode rec = ClassifyPostalCode(recordZip);
    switch (code.kind) {
    case TPostalKind::UsZip:
        return rec.kind == TPostalKind::UsZip;
    case TPostalKind::CanadianFsa:
        // A Canadian code's first letter is its province or region.
        return rec.kind == TPostalKind::CanadianFsa && rec.key.at(0) == code.key.at(0);
    case TPostalKind::UkOutward:
        return (rec.kind == TPostalKind::UkOutward || rec.kind == TPostalKind::CanadianFsa)
               && alphaPrefix(rec.key) == alphaPrefix(code.key) && ukCode().match(rec.key).hasMatch();
    case TPostalKind::Unknown:
        return false;
    }
    return false;
}
