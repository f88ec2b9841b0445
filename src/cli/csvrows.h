#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// Rows of a CSV file as RFC 4180 writes them (quoted fields with doubled
// quotes, line ends inside quotes, CRLF or LF), read a block at a time so a
// file of any length is read in constant memory. The delimiter, comma or
// semicolon, is the one the header line uses. Each row is decoded as UTF-8
// when its bytes are UTF-8 and as Latin-1 otherwise, so files saved either
// way by a spreadsheet read right.
class TCsvReader
{
public:
    // A row longer than this is not taken as CSV (an unclosed quote would
    // otherwise read the rest of the file into one field).
    static constexpr qsizetype MaxRowBytes = 1 << 20;

    explicit TCsvReader(QIODevice &in);

    // The header row; false (with Error()) when there is none.
    bool ReadHeader(QStringList &names);
    // The next row; false at the end of the input or on an error (Error()).
    bool ReadRow(QStringList &fields);

    char Delimiter() const { return delimiter_; }
    // The line the last row read began on, from 1.
    qint64 Line() const { return rowLine_; }
    // The bytes consumed so far, for progress.
    qint64 BytesRead() const { return consumed_; }
    // Why the last read failed; empty at the plain end of the input.
    const QString &Error() const { return error_; }
    // The last row ended inside a quoted field.
    bool Unterminated() const { return unterminated_; }

private:
    int Get();
    int Peek();
    bool Fill();
    bool Split(QList<QByteArray> &fields);
    static QStringList Decode(const QList<QByteArray> &fields);

    QIODevice &in_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qint64 consumed_ = 0;
    qint64 line_ = 1;
    qint64 rowLine_ = 0;
    char delimiter_ = ',';
    bool unterminated_ = false;
    QString error_;
};

// One field as CSV writes it: quoted when it holds the delimiter, a quote, a
// line end or space at either end.
QByteArray CsvField(const QString &text, char delimiter = ',');
