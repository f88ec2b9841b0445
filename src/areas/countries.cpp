/*
 * Loads the countries table and its header date, checks each record, and keeps the table in memory
 * with the rate dates as day counts. The constructor copies the loaded rows into fSaved, so
 * Modified tells whether SetModifiedExchangeRate or a caller of Country has changed anything.
 * SaveCountryData writes the table back only if the header date on disk is not newer than the
 * loaded one. It writes the backup first and the file second, then resets fSaved. The
 * browse-selection tests reach the states and counties through Owner. SetOwner must be called
 * before a save that can fail, because its error paths report through Owner.
 */
#include "areas/countries.h"

#include "areas/areaoptions.h"
#include "areas/counties.h"
#include "areas/datafiles.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "base/errors.h"
#include "base/fileutil.h"
#include "base/messages.h"
#include "base/textutil.h"

#include <QFile>

namespace {
// Every damage check raises this one message, so the user cannot tell which check failed.
const QString kDamaged = QStringLiteral("Country data in the KVOMV.CRY file is damaged");

// Length bytes no writer of the file produces.
bool LengthsFit(const char *p)
{
    // Each pair gives the offset of a short string's length byte and its capacity, matching the
    // text fields of countryFields. A length above capacity counts as damage even though decoding
    // would quietly clamp it.
    const struct { int offset, capacity; } fields[] = {{0, 24}, {25, 23}, {49, 23}, {73, 10}, {90, 10}};
    for (const auto &f : fields)
        if (static_cast<std::uint8_t>(p[f.offset]) > f.capacity)
            return false;
    return true;
}

// A rate the data builder writes lies far inside this; zero stands for none.
bool RateFits(const Real48 &r, bool zeroAllowed)
{
    // Negative values, and values outside the open range from 1e-9 to 1e12, fail. Zero passes only
    // when zeroAllowed.
    const long double v = r.toLongDouble();
    if (v == 0)
        return zeroAllowed;
    return v > 1.0e-9L && v < 1.0e12L;
}
} // namespace

TCountries::TCountries(const QString &dir)
    : TArea(AreaCountries), FDir(dir)
{
    // Any error raised while reading leaves the constructor by exception.
    ReadCountryFile(DataFilePath(dir, QLatin1String(DataFile::Countries)), FDataFileDate, fData);
    FAreaCount = int(fData.size());
    // This snapshot is what Modified compares against until the next successful save.
    fSaved = fData;
    SetShowCountries(ALL_AREAS);
}

void TCountries::ReadCountryFile(const QString &path, QString &dataDate, std::vector<TCountryRec> &data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Error opening file: ") + path);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Error reading from the file: ") + path);
    // The first byte is the length of the date string. A value above HeaderSize - 1 would run past
    // the header.
    if (bytes.size() < TCountryFileRec::HeaderSize
        || static_cast<std::uint8_t>(bytes.at(0)) > TCountryFileRec::HeaderSize - 1)
        throw EMyException(kDamaged);
    dataDate = TCountryFileRec::decodeHeader(bytes.constData());
    if (!ParseMonthDayYear(dataDate).isValid())
        throw EMyException(kDamaged);
    // Only whole records after the header are read, so a partial record at the end is dropped.
    const int count = int((bytes.size() - TCountryFileRec::HeaderSize) / TCountryFileRec::Size);
    data.clear();
    data.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char *p = bytes.constData() + TCountryFileRec::HeaderSize + qsizetype(i) * TCountryFileRec::Size;
        TCountryRec c;
        c.f = TCountryFileRec::decode(p);
        // Empty trailing records are padding; a named one must be sound.
        if (!c.f.name.isEmpty()
            && (!LengthsFit(p) || !RateFits(c.f.rate1, true) || !RateFits(c.f.rate2, true)
                || !RateFits(c.f.baseRate, true)))
            throw EMyException(kDamaged);
        // A date that does not parse becomes 0 through DateToDays. SaveCountryData then writes
        // that string back unchanged.
        c.rate1Date = DateToDays(ParseMonthDayYear(c.f.rate1Date));
        c.rate2Date = DateToDays(ParseMonthDayYear(c.f.rate2Date));
        data.push_back(c);
    }
    // Only unnamed records at the end are dropped. Unnamed records in the middle stay, so the
    // indices of the records after them do not move.
    while (!data.empty() && data.back().f.name.isEmpty())
        data.pop_back();
    auto nameAt = [&](int i) { return i >= 1 && i <= int(data.size()) ? data[i - 1].f.name : QString(); };
    // This checks the file's order as well as its content: the fixed indices UsCountryIdx and
    // CanadaCountryIdx must hold exactly these names.
    if (nameAt(UsCountryIdx) != QLatin1String("United States") || nameAt(CanadaCountryIdx) != QLatin1String("Canada"))
        throw EMyException(kDamaged);
}

bool TCountries::FileIsSound(const QString &path)
{
    // Only EMovaraError and the types derived from it are caught. Any other exception still
    // propagates.
    try {
        QString date;
        std::vector<TCountryRec> data;
        ReadCountryFile(path, date, data);
        return true;
    } catch (const EMovaraError &) {
        return false;
    }
}

QString TCountries::BackupPath(const QString &dir)
{
    return DataFilePath(dir, QLatin1String(DataFile::CountriesBackup));
}

void TCountries::RestoreBackup(const QString &dir)
{
    // A missing backup raises EInOutError from ReadDataFile. A failed write raises EWriteError
    // carrying the error text from SaveFileAtomically.
    const QByteArray bytes = ReadDataFile(BackupPath(dir));
    QString error;
    if (!SaveFileAtomically(DataFilePath(dir, QLatin1String(DataFile::Countries)), bytes, &error))
        throw EWriteError(error);
}

QString TCountries::GetName(int i) const
{
    const TCountryRec *c = Country(i);
    return c ? c->f.name : QString();
}

QString TCountries::FullAreaNameStr(int i) const
{
    return GetName(i).left(AreaStringLen);
}

bool TCountries::OkToShowCountry(int i) const
{
    return AreaShownFor(FShowCountries, i == UsCountryIdx, i == CanadaCountryIdx);
}

void TCountries::SetShowCountries(TAreaDataOptions opt)
{
    FShowCountries = opt;
    FShowCountryAmt = 0;
    for (int i = 1; i <= FAreaCount; ++i)
        if (OkToShowCountry(i))
            ++FShowCountryAmt;
}

int TCountries::DefFamSize(int cIdx) const
{
    const TCountryRec *c = Country(cIdx);
    // An index out of range gives a family size of 4.
    return c ? c->f.famSize : 4;
}

int TCountries::CountryCode(int cIdx) const
{
    const TCountryRec *c = Country(cIdx);
    return c ? c->f.countryCode : 0;
}

void TCountries::SetModifiedExchangeRate(const QString &currency, const Real48 &rate, const QDate &date)
{
    // Every country with that currency name changes. rate2 is left as it was, and since fSaved is
    // not touched, Modified turns true once a value differs.
    for (TCountryRec &c : fData) {
        if (c.f.currency == currency) {
            c.f.rate1 = rate;
            c.rate1Date = DateToDays(date);
        }
    }
}

QDate TCountries::DataDate() const
{
    return ParseMonthDayYear(FDataFileDate);
}

bool TCountries::SaveCountryData()
{
    const QString path = DataFilePath(FDir, QLatin1String(DataFile::Countries));
    const QString backup = DataFilePath(FDir, QLatin1String(DataFile::CountriesBackup));
    // Gives the owner read and write access, and others read access, so that a read-only installed
    // file or backup can be replaced below.
    const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(path, writable);
    if (QFile::exists(backup))
        QFile::setPermissions(backup, writable);

    // A newer installed file wins over what this run holds.
    QString onDisk;
    {
        QFile cur(path);
        if (!cur.open(QIODevice::ReadOnly))
            return false;
        // Only the header is read, to compare dates.
        const QByteArray head = cur.read(TCountryFileRec::HeaderSize);
        if (head.size() < TCountryFileRec::HeaderSize)
            return false;
        onDisk = TCountryFileRec::decodeHeader(head.constData());
    }
    if (onDisk.mid(2, 1) != QLatin1String("/") && onDisk.mid(5, 1) != QLatin1String("/"))
        onDisk = QStringLiteral("01/01/2000");
    const QDate loaded = DataDate(), installed = ParseMonthDayYear(onDisk);
    // The save is refused if either date is invalid or the loaded date is older than the installed
    // one. Equal dates proceed.
    if (!loaded.isValid() || !installed.isValid() || loaded < installed)
        return false;

    const QString failed = QStringLiteral("Error creating country data backup file.  Country data modifications cannot be saved.");
    // The backup is a copy of the previous file, written as safely as the
    // file itself; the file is then replaced by a new one in one rename, so
    // at every moment a whole KVOMV.CRY exists.
    QByteArray previous;
    try {
        // The backup is taken from the bytes now on disk, not from fSaved.
        previous = ReadDataFile(path);
    } catch (const EMovaraError &) {
        ShowError(Owner->Messages(), failed);
        return false;
    }
    // The file itself is not touched until the backup has been written.
    if (!SaveFileAtomically(backup, previous)) {
        ShowError(Owner->Messages(), failed);
        return false;
    }

    QByteArray out;
    // The header keeps the date as loaded, so a later load compares against the same date.
    TCountryFileRec::encodeHeader(out, FDataFileDate);
    for (const TCountryRec &c : fData) {
        TCountryFileRec r = c.f;
        // A date that never converted is written back as it was read.
        if (c.rate1Date != 0)
            r.rate1Date = DaysToDate(c.rate1Date).toString(QStringLiteral("MM/dd/yyyy"));
        if (c.rate2Date != 0)
            r.rate2Date = DaysToDate(c.rate2Date).toString(QStringLiteral("MM/dd/yyyy"));
        r.encode(out);
    }
    if (!SaveFileAtomically(path, out)) {
        ShowError(Owner->Messages(), failed);
        return false;
    }
    // After a successful write, Modified answers false until the next change.
    fSaved = fData;
    return true;
}

// The sender and fullStr are ignored, and every country up to the count is listed, with ok
// following only the show option.
bool TCountries::BrowseGetStrObj(const TArea *, int i, QString &str, int &obj, bool, bool &ok)
{
    if (i > FAreaCount)
        return false;
    ok = OkToShowCountry(i);
    str = GetName(i);
    obj = i;
    return true;
}

bool TCountries::IsStateInBrowseSelection(int idx) const
{
    // With no owner, or a state index the states table does not resolve, the answer is false.
    const TStateFileRec *s = Owner ? Owner->States().State(idx) : nullptr;
    if (!s)
        return false;
    for (const TBrowseEntry &e : FBrowseSelection)
        if (CountryCode(e.obj) == s->countryCode)
            return true;
    return false;
}

bool TCountries::IsCountyInBrowseSelection(int idx) const
{
    // A county is found through its state index, and the state through its country code.
    return Owner && IsStateInBrowseSelection(Owner->Counties().StateIdx(idx));
}

bool TCountries::IsCityInBrowseSelection(const TCityRecord &city) const
{
    // Areas of the user-defined state never count as part of a country selection.
    if (city.stateIdx == UserDefStateIdx)
        return false;
    for (const TBrowseEntry &e : FBrowseSelection)
        if (e.obj == city.cntryIdx)
            return true;
    return false;
}

QString TCountries::BrowserCaption() const
{
    // While FBrowseReturn is set, this caption takes priority over the selection.
    if (FBrowseReturn)
        return QStringLiteral("In Database");
    if (FBrowseSelection.size() == 1)
        return QStringLiteral("In The Country Of ") + FBrowseSelection.first().text;
    return QStringLiteral("In Selected Countries");
}
