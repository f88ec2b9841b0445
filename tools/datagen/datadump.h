#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <iosfwd>

// One section of a dumped file: column names and rows of text.
struct TDumpTable
{
    QString name;
    QStringList columns;
    QList<QStringList> rows;
};

// Reads any data or user file of the program (descrambling where the file
// is scrambled) into readable tables. The kind is taken from the file name.
class TDataDump
{
public:
    // Raises EMovaraError for an unknown kind or an unreadable file.
    static QList<TDumpTable> Read(const QString &path);

    static QString ToCsv(const QList<TDumpTable> &tables);
    static QString ToJson(const QList<TDumpTable> &tables);
    // The stored fields of a city data record as the dump names them; the
    // source tables use the same names. shareRows: 5 as sources give them,
    // 6 as stored (the sixth row comes from the national record).
    static QStringList ColDataColumns(int shareRows);
};
