#pragma once

#include "base/errors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A source table refused by the builder: "file:line: field: problem".
class EBuildError : public EMovaraError
{
public:
    using EMovaraError::EMovaraError;
};

class TSourceTable;

// One data line of a CSV source table, with the checks that name the file,
// line and field of whatever is wrong.
class TSourceRow
{
public:
    TSourceRow(const TSourceTable *table, int line, QStringList fields)
        : table_(table), line_(line), fields_(std::move(fields)) {}

    int line() const { return line_; }
    bool has(const QString &field) const;
    bool isBlank(const QString &field) const { return text(field).isEmpty(); }
    QString text(const QString &field) const;
    // A non-empty text of at most maxLen characters, each representable in
    // the 8-bit character set of the data files.
    QString name(const QString &field, int maxLen) const;
    qint64 integer(const QString &field, qint64 min, qint64 max) const;
    double number(const QString &field, double min, double max) const;
    // Either the field's number or, when it is blank, the fallback.
    double numberOr(const QString &field, double fallback, double min, double max) const;

    [[noreturn]] void fail(const QString &field, const QString &problem) const;

private:
    const TSourceTable *table_;
    int line_;
    QStringList fields_;
};

// A CSV file with a header line: comma-separated, double quotes around
// fields that hold commas or quotes, UTF-8.
class TSourceTable
{
public:
    // Reads dir/fileName; a missing file or column refuses the build.
    TSourceTable(const QString &dir, const QString &fileName, const QStringList &requiredColumns);

    const QString &fileName() const { return fileName_; }
    const QList<TSourceRow> &rows() const { return rows_; }
    int column(const QString &field) const { return columns_.value(field, -1); }

    [[noreturn]] void fail(int line, const QString &field, const QString &problem) const;

    // Splits one CSV line; answers false on an unterminated quote.
    static bool splitLine(const QString &line, QStringList &fields);

private:
    QString fileName_;
    QHash<QString, int> columns_;
    QList<TSourceRow> rows_;
};
