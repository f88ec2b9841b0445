#pragma once

#include "areas/records.h"

#include <QList>
#include <QString>

// A small area database compiled by the data builder from the source tables
// of tests/fixtures/<name>. A test may move its data date or change stored
// fields of an area before writing it.
class TFixture
{
public:
    explicit TFixture(const QString &name) : name_(name) {}
    // tests/fixtures/areas: thirteen areas of Massachusetts, Minnesota,
    // Missouri, Ontario and the United Kingdom, and the national averages.
    static TFixture Standard() { return TFixture(QStringLiteral("areas")); }

    QString dataDate;   // empty: the date release.csv gives

    // Replaces one stored field of an area, named as area_records.csv names it.
    void SetAreaField(const QString &area, const QString &field, qint64 value);
    // Adds a CSV line (without its line end) to a source table, e.g. a
    // county or city the tables do not hold.
    void AppendRow(const QString &table, const QString &line);
    // Builds the database and writes its files into dir; a refused source
    // or a failed write stops the test run.
    void Write(const QString &dir) const;
    // The stored data record of the area named `area`, as built.
    TcolDataType DataFor(const QString &area) const;

private:
    struct TChange
    {
        QString area, field;
        qint64 value;
    };
    struct TRow
    {
        QString table, line;
    };
    QString name_;
    QList<TChange> changes_;
    QList<TRow> rows_;
};
