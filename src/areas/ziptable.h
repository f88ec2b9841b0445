#pragma once

#include "areas/records.h"

#include <QFile>
#include <QString>

// The postal table zipdata.dat: 60-byte records sorted by postal code.
class TZipTable
{
public:
    // The table in the library folder's sub, else lm, subfolder.
    static QString PathIn(const QString &libraryFolder);

    // Raises "Error opening file: <path>" when it cannot be opened.
    explicit TZipTable(const QString &path);

    int RecordCount() const { return int(file_.size() / TZipCodeFileRec::Size); }
    // Raises the read error naming the table.
    TZipCodeFileRec Record(int i);
    // Halving search for zip (blanks already removed): the equal record (the
    // code as typed, or its ZIP, FSA or outward part), else the one probed
    // last, or its neighbour, when it is a code of the same kind and postal
    // district. False when no record may answer: an empty table, a code of a
    // kind the table does not hold, or text that is no postal code at all.
    bool Search(const QString &zip, TZipCodeFileRec &rec);

private:
    int Find(const QByteArray &key, bool closest);

    QFile file_;
};
