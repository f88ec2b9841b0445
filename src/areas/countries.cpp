#include "areas/countries.h"

#include "areas/counties.h"
#include "areas/datafiles.h"
#include "areas/radata.h"
#include "areas/states.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/textutil.h"

#include <QFile>

namespace {
const QString kDamaged = QStringLiteral("Country data in the KVOMV.CRY file is damaged");
}

TCountries::TCountries(const QString &dir)
    : TArea(AreaCountries), FDir(dir)
{
    const QString path = DataFilePath(dir, QLatin1String(DataFile::Countries));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Error opening file: ") + path);
    const QByteArray bytes = f.readAll();
    if (bytes.size() < TCountryFileRec::HeaderSize)
        throw EMyException(kDamaged);
    FDataFileDate = TCountryFileRec::decodeHeader(bytes.constData());
    int count = int((bytes.size() - TCountryFileRec::HeaderSize) / TCountryFileRec::Size);
    fData.reserve(count);
    for (int i = 0; i < count; ++i) {
        TCountryRec c;
        c.f = TCountryFileRec::decode(bytes.constData() + TCountryFileRec::HeaderSize + qsizetype(i) * TCountryFileRec::Size);
        c.rate1Date = DateToDays(ParseMonthDayYear(c.f.rate1Date));
        c.rate2Date = DateToDays(ParseMonthDayYear(c.f.rate2Date));
        fData.push_back(c);
    }
    while (!fData.empty() && fData.back().f.name.isEmpty())
        fData.pop_back();
    FAreaCount = int(fData.size());
    if (GetName(UsCountryIdx) != QLatin1String("United States") || GetName(CanadaCountryIdx) != QLatin1String("Canada"))
        throw EMyException(kDamaged);
    SetShowCountries(ALL_AREAS);
}

const TCountryRec *TCountries::Country(int i) const
{
    return i >= 1 && i <= FAreaCount ? &fData[i - 1] : nullptr;
}

TCountryRec *TCountries::Country(int i)
{
    return i >= 1 && i <= FAreaCount ? &fData[i - 1] : nullptr;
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
    const bool us = i == UsCountryIdx, can = i == CanadaCountryIdx;
    switch (FShowCountries) {
    case US_ONLY: return us;
    case US_CAN: return us || can;
    case INT_ONLY: return !us && !can;
    case ALL_AREAS: break;
    }
    return true;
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
    return c ? c->f.famSize : 4;
}

int TCountries::CountryCode(int cIdx) const
{
    const TCountryRec *c = Country(cIdx);
    return c ? c->f.countryCode : 0;
}

void TCountries::SetModifiedExchangeRate(const QString &currency, const Real48 &rate, const QDate &date)
{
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

bool TCountries::SaveCountryData() const
{
    const QString path = DataFilePath(FDir, QLatin1String(DataFile::Countries));
    const QString backup = DataFilePath(FDir, QLatin1String(DataFile::CountriesBackup));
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
        const QByteArray head = cur.read(TCountryFileRec::HeaderSize);
        if (head.size() < TCountryFileRec::HeaderSize)
            return false;
        onDisk = TCountryFileRec::decodeHeader(head.constData());
    }
    if (onDisk.mid(2, 1) != QLatin1String("/") && onDisk.mid(5, 1) != QLatin1String("/"))
        onDisk = QStringLiteral("01/01/2000");
    const QDate loaded = DataDate(), installed = ParseMonthDayYear(onDisk);
    if (!loaded.isValid() || !installed.isValid() || loaded < installed)
        return false;

    const QString failed = QStringLiteral("Error creating country data backup file.  Country data modifications cannot be saved.");
    QFile::remove(backup);
    if (!QFile::rename(path, backup)) {
        ShowError(failed);
        return false;
    }

    QByteArray out;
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
    QFile f(path);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    ok = ok && f.write(out) == out.size();
    ok = ok && f.flush();
    f.close();
    ok = ok && f.error() == QFileDevice::NoError;
    if (!ok) {
        QFile::remove(path);
        QFile::rename(backup, path);
        ShowError(failed);
        return false;
    }
    return true;
}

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
    return Owner && IsStateInBrowseSelection(Owner->Counties().StateIdx(idx));
}

bool TCountries::IsCityInBrowseSelection(const TCityRecord &city) const
{
    if (city.stateIdx == UserDefStateIdx)
        return false;
    for (const TBrowseEntry &e : FBrowseSelection)
        if (e.obj == city.cntryIdx)
            return true;
    return false;
}

QString TCountries::BrowserCaption() const
{
    if (FBrowseReturn)
        return QStringLiteral("In Database");
    if (FBrowseSelection.size() == 1)
        return QStringLiteral("In The Country Of ") + FBrowseSelection.first().text;
    return QStringLiteral("In Selected Countries");
}
