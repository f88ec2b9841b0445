/*
 * Reads a UTF-8 CSV file into a column map and a list of rows whose typed accessors check each
 * field. The constructor splits each line with splitLine, takes the first non-blank line as the
 * header and keeps the rest as TSourceRow objects that point back at the table. Every check ends
 * in TSourceTable::fail, which throws an EBuildError naming file, line, field and problem, so the
 * first bad value stops the read.
 */
#include "sourcetable.h"

#include <QFile>
#include <QStringDecoder>

#include <cmath>

bool TSourceRow::has(const QString &field) const
{
    return table_->column(field) >= 0;
}

QString TSourceRow::text(const QString &field) const
{
    const int c = table_->column(field);
    if (c < 0)
        fail(field, QStringLiteral("no such column"));
    // A row shorter than the header reads as empty for its missing trailing fields. Trimming
    // happens after splitting, so spaces at a quoted field's ends are dropped too: " x " reads as
    // x.
    return c < fields_.size() ? fields_.at(c).trimmed() : QString();
}

QString TSourceRow::name(const QString &field, int maxLen) const
{
    const QString t = text(field);
    if (t.isEmpty())
        fail(field, QStringLiteral("empty"));
    if (t.size() > maxLen)
        fail(field, QStringLiteral("\"%1\" is longer than %2 characters").arg(t).arg(maxLen));
    for (const QChar c : t) {
        // Only codes 0x20 to 0xFF pass, so tabs and any character beyond Latin-1 are refused.
        if (c.unicode() < 0x20 || c.unicode() > 0xFF)
            fail(field, QStringLiteral("\"%1\" holds a character the data files cannot store").arg(t));
    }
    return t;
}

qint64 TSourceRow::integer(const QString &field, qint64 min, qint64 max) const
{
    const QString t = text(field);
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        fail(field, QStringLiteral("\"%1\" is not a whole number").arg(t));
    if (v < min || v > max)
        fail(field, QStringLiteral("%1 is outside %2 to %3").arg(v).arg(min).arg(max));
    return v;
}

double TSourceRow::number(const QString &field, double min, double max) const
{
    const QString t = text(field);
    bool ok = false;
    const double v = t.toDouble(&ok);
    // isfinite turns away text that parses to infinity or NaN; a NaN would otherwise slip past the
    // range test below, since both comparisons are false.
    if (!ok || !std::isfinite(v))
        fail(field, QStringLiteral("\"%1\" is not a number").arg(t));
    if (v < min || v > max)
        fail(field, QStringLiteral("%1 is outside %2 to %3").arg(t).arg(min).arg(max));
    return v;
}

double TSourceRow::numberOr(const QString &field, double fallback, double min, double max) const
{
    // A missing column or a blank field returns the fallback without the range check, so a
    // fallback outside min to max comes back unchanged.
    if (!has(field) || isBlank(field))
        return fallback;
    return number(field, min, max);
}

void TSourceRow::fail(const QString &field, const QString &problem) const
{
    table_->fail(line_, field, problem);
}

TSourceTable::TSourceTable(const QString &dir, const QString &fileName, const QStringList &requiredColumns)
    : fileName_(fileName)
{
    QFile f(dir + QLatin1Char('/') + fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EBuildError(QStringLiteral("%1: cannot be read: %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw EBuildError(QStringLiteral("%1: is not UTF-8 text").arg(fileName));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList header;
    int lineNo = 0;
    // lineNo also counts blank lines, so messages give the line number as it stands in the file. A
    // quoted field cannot span lines: its quote is still open at the line end and the line is
    // refused.
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields;
        if (!splitLine(line, fields))
            fail(lineNo, QStringLiteral("(line)"), QStringLiteral("unterminated quote"));
        if (header.isEmpty()) {
            header = fields;
            for (int i = 0; i < header.size(); ++i)
                columns_.insert(header.at(i).trimmed(), i);
            for (const QString &c : requiredColumns) {
                if (!columns_.contains(c))
                    fail(lineNo, c, QStringLiteral("missing column"));
            }
            continue;
        }
        if (fields.size() > header.size())
            fail(lineNo, QStringLiteral("(line)"),
                 QStringLiteral("%1 fields where the header has %2").arg(fields.size()).arg(header.size()));
        // Each row keeps this table's address, so rows stay usable only while this table object is
        // neither moved nor destroyed.
        rows_.append(TSourceRow(this, lineNo, fields));
    }
    if (header.isEmpty())
        throw EBuildError(QStringLiteral("%1: has no header line").arg(fileName));
}

void TSourceTable::fail(int line, const QString &field, const QString &problem) const
{
    throw EBuildError(QStringLiteral("%1:%2: %3: %4").arg(fileName_).arg(line).arg(field, problem));
}

bool TSourceTable::splitLine(const QString &line, QStringList &fields)
{
    fields.clear();
    QString cur;
    bool quoted = false;
    // Example: a,"b,""c""",d gives a, b,"c" and d. A quote opens a quoted run even in mid-field,
    // and text after a closing quote joins the same field, so ab"c,d" is the one field abc,d.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    fields.append(cur);
    return !quoted;
}
