/*
 * Loads local tax records from a fixed-size record file, requiring them in strictly rising order
 * of (areaNum, stateCode, countyCode). Tax then finds a rate for a priced city by binary search:
 * first by city code alone, then by county and state codes. Tax sets the CityId, StateId and
 * CountyId members before each Find, which compares against them.
 */
#include "areas/citytax.h"

#include "base/errors.h"
#include "base/fileutil.h"

#include "areas/counties.h"
#include "areas/datafiles.h"
#include "areas/states.h"
#include "base/messages.h"
#include "base/recfile.h"
#include "base/search.h"

#include <QFile>

#include <tuple>

TCityCountyTax::TCityCountyTax(const QString &dir, const TCounties *counties, const TStates *states)
    : FCounties(counties), FStates(states)
{
    const QByteArray bytes = ReadDataFile(DataFilePath(dir, QLatin1String(DataFile::LocalTax)));
    // An empty or cut file, or one out of order (the lookup halves the
    // range), would drop local taxes without a word.
    const QString damaged = QStringLiteral("Local tax file \"Kvomv.Tax\" is damaged.");
    // An empty file, or one ending in a partial record, is refused.
    if (bytes.isEmpty() || bytes.size() % TTaxFileRec::Size != 0)
        throw EMyException(damaged);
    const qsizetype n = bytes.size() / TTaxFileRec::Size;
    Data.reserve(n);
    auto key = [](const TTaxFileRec &r) { return std::tuple(r.areaNum, r.stateCode, r.countyCode); };
    for (qsizetype i = 0; i < n; ++i) {
        Data.push_back(TTaxFileRec::decode(bytes.constData() + i * TTaxFileRec::Size));
        // The order must rise strictly, so repeated keys are refused too.
        if (i > 0 && !(key(Data[i - 1]) < key(Data[i])))
            throw EMyException(damaged);
    }
}

int TCityCountyTax::Find(bool byCityOnly) const
{
    auto cmp = [](std::int32_t a, std::int32_t b) { return a < b ? -1 : a > b ? 1 : 0; };
    return BinarySearch(0, int(Data.size()) - 1, [&](int i) {
        const TTaxFileRec &r = Data[i];
        // How the entry sorts against the key.
        int c = cmp(r.areaNum, CityId);
        // With byCityOnly, only areaNum is compared, so any record with the city's code matches
        // whatever its state and county.
        if (c != 0 || byCityOnly)
            return c;
        c = cmp(r.stateCode, StateId);
        return c != 0 ? c : cmp(r.countyCode, CountyId);
    }, false);
}

int TCityCountyTax::Tax(const TCityDataRecord &city)
{
    CityId = city.cityCode;
    CountyId = -1;
    int i = Find(true);
    // The county fallback runs only when the county and state indexes are in range and both
    // lookups are present. It then searches records whose areaNum is -1.
    if (i < 0 && city.countyIdx >= 1 && city.countyIdx <= TCountyFileRec::MaxCount && city.stateIdx >= 1
        && city.stateIdx <= 254 && FCounties && FStates) {
        CityId = -1;
        CountyId = FCounties->CountyCode(city.countyIdx);
        StateId = FStates->StateCode(city.stateIdx);
        i = Find(false);
    }
    // A city with no matching record gets a rate of 0.
    return i >= 0 ? Data[i].rate : 0;
}

QString ReadRecentFile(const QString &dir, int index)
{
    QFile f(DataFilePath(dir, QLatin1String(DataFile::RecentFiles)));
    // Record index begins at index × Size. A negative index, a file that cannot be opened, or a
    // failed seek gives an empty string.
    if (index < 0 || !f.open(QIODevice::ReadOnly) || !f.seek(qint64(index) * TRecentFileRec::Size))
        return QString();
    const QByteArray rec = f.read(TRecentFileRec::Size);
    if (rec.size() < TRecentFileRec::Size)
        return QString();
    return TRecentFileRec::decode(rec.constData()).name.toUpper().trimmed();
}

bool WriteRecentFile(const QString &dir, int index, const QString &name, TUserMessages &messages)
{
    QByteArray rec;
    // The name is cut to one character less than the record size.
    TRecentFileRec{name.left(TRecentFileRec::Size - 1)}.encode(rec);
    return WriteAtOffset(DataFilePath(dir, QLatin1String(DataFile::RecentFiles)), rec.constData(),
                         quint16(rec.size()), qint64(index) * TRecentFileRec::Size, messages);
}

bool PrepareRecentFile(const QString &dir, TUserMessages &messages)
{
    const QString path = DataFilePath(dir, QLatin1String(DataFile::RecentFiles));
    const qint64 minSize = TRecentFileRec::MinCount * TRecentFileRec::Size;
    QFile f(path);
    // A missing file counts as readable, with no bytes.
    bool ok = !f.exists() || f.open(QIODevice::ReadOnly);
    const QByteArray bytes = ok && f.isOpen() ? f.readAll() : QByteArray();
    ok = ok && f.error() == QFileDevice::NoError;
    f.close();
    // Only a missing or short file is written, and then as a whole new copy.
    if (ok && bytes.size() < minSize) {
        const qint64 records = bytes.size() / TRecentFileRec::Size;
        // Whole records are kept and a trailing fragment is dropped. For example, 2.5 records'
        // worth of bytes keeps 2 records and adds MinCount − 2 zero-filled ones.
        QByteArray out = bytes.left(records * TRecentFileRec::Size);
        out.append(QByteArray((TRecentFileRec::MinCount - records) * TRecentFileRec::Size, '\0'));
        ok = SaveFileAtomically(path, out);
    }
    if (!ok)
        ShowWarning(messages, QStringLiteral("Error creating ") + path + QStringLiteral("."));
    return ok;
}
