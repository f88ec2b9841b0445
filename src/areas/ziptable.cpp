/*
 * Looks postal codes up in a table of fixed-size records sorted by code, reading one record from
 * the open file at each step. Search first classifies the typed code, then tries an exact match
 * through Find, which hands BinarySearch a comparator over the records' Latin-1 codes. When
 * nothing matches exactly, it tries the records around the place where the key would sit. It
 * accepts one of them only when PostalNeighbour judges it close enough to the typed code.
 */
#include "areas/ziptable.h"

#include "areas/postalcode.h"
#include "base/errors.h"
#include "base/progdir.h"
#include "base/search.h"

#include <QFileInfo>

QString TZipTable::PathIn(const QString &libraryFolder)
{
    // The sub folder's table wins when it exists; the lm path is returned even when that file is
    // missing, so the constructor reports the error.
    const QString sub = FindPathCaseInsensitive(libraryFolder, QStringLiteral("sub\\zipdata.dat"));
    if (QFileInfo(sub).isFile())
        return sub;
    return FindPathCaseInsensitive(libraryFolder, QStringLiteral("lm\\zipdata.dat"));
}

TZipTable::TZipTable(const QString &path) : file_(path)
{
    if (!QFileInfo(path).isFile() || !file_.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Error opening file: ") + QFileInfo(path).absoluteFilePath());
}

TZipCodeFileRec TZipTable::Record(int i)
{
    char buf[TZipCodeFileRec::Size];
    // Record i starts at byte i times the record size (60 per the header, so record 3 at byte
    // 180); a read past the end raises instead of decoding a partial buffer.
    if (!file_.seek(qint64(i) * TZipCodeFileRec::Size) || file_.read(buf, sizeof buf) != qint64(sizeof buf))
        throw EReadError(QStringLiteral("Error reading from the file: ") + file_.fileName());
    return TZipCodeFileRec::decode(buf);
}

int TZipTable::Find(const QByteArray &key, bool closest)
{
    // The comparator orders records against the key bytewise and answers -1, 0 or 1, the way
    // BinarySearch expects.
    return BinarySearch(0, RecordCount() - 1, [&](int i) {
        const QByteArray z = Record(i).zip.toLatin1();
        return z < key ? -1 : (z > key ? 1 : 0);
    }, closest);
}

bool TZipTable::Search(const QString &zip, TZipCodeFileRec &rec)
{
    const TPostalCode code = ClassifyPostalCode(zip);
    if (code.kind == TPostalKind::Unknown || RecordCount() == 0)
        return false;
    // The code as typed, then the part the table keeps (ZIP, FSA, outward code).
    for (const QString &k : {zip, code.key}) {
        const int exact = Find(k.toLatin1(), false);
        if (exact >= 0) {
            rec = Record(exact);
            return true;
        }
    }
    // Between two records: the one the halving stopped at, else its
    // neighbour, and only when it is of the same kind and district.
    const QByteArray key = zip.toLatin1();
    const int probed = Find(key, true);
    // A lower-bound search: lower ends at the first record not below the key; with codes A, C, E
    // and key D it ends at 2, so C and E are the neighbours.
    int lower = 0, upper = RecordCount();
    while (lower < upper) {
        const int mid = (lower + upper) / 2;
        if (Record(mid).zip.toLatin1() < key)
            lower = mid + 1;
        else
            upper = mid;
    }
    // The candidates are tried in this order; the bounds check drops -1 when the key precedes
    // every record and RecordCount when it follows them all.
    for (int i : {probed, lower - 1, lower}) {
        if (i < 0 || i >= RecordCount())
            continue;
        const TZipCodeFileRec r = Record(i);
        if (PostalNeighbour(code, r.zip)) {
            rec = r;
            return true;
        }
    }
    return false;
}
