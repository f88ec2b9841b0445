/*
 * Builds the area database from a data folder in two stages. The constructor creates the country,
 * state, county, city and user-average collections in dependency order. LoadRest then adds the
 * area-name updates, the national average records, the user-defined averages and the tax table,
 * and sets FLoadedCompletely last. Load joins the two stages and can restore a damaged country
 * file from its backup and construct again. The remaining methods are lookups over the city
 * collection and the shortening of names for display.
 */
#include "areas/areadatabase.h"

#include "areas/citytax.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/datafiles.h"
#include "areas/states.h"
#include "areas/userave.h"
#include "base/messages.h"

#include <QFile>

// FOwnMessages is declared before FMessages, so it already exists when FMessages takes its
// address.
TRaData::TRaData(const QString &dir, TUserMessages *messages)
    : FDir(dir),
      FOwnMessages(messages ? nullptr : std::make_unique<TStderrMessages>()),
      FMessages(messages ? messages : FOwnMessages.get())
{
    FCountries = std::make_unique<TCountries>(dir);
    FCountries->SetOwner(this);
    FStates = std::make_unique<TStates>(dir, FCountries.get());
    FStates->SetOwner(this);
    FCounties = std::make_unique<TCounties>(dir, FStates.get());
    // The city data file is checked before TCities is built, so its absence gives this message.
    if (!QFile::exists(DataFilePath(dir, QLatin1String(DataFile::CityData))))
        throw EMyException(QStringLiteral("Error finding Kvomv.dat file."));
    FCities = std::make_unique<TCities>(this, dir);
    FUserAve = std::make_unique<TUserAve>(this, dir);
}

TRaData::~TRaData()
{
    // Reading never writes: only a changed table goes back to the disk.
    if (FLoadedCompletely && FSaveOnClose && FCountries && FCountries->Modified())
        FCountries->SaveCountryData();
}

std::unique_ptr<TRaData> TRaData::Load(const QString &dir, THouseDefaultsHook hook)
{
    TDatabaseLoadOptions options;
    options.houseDefaults = std::move(hook);
    return Load(dir, options);
}

std::unique_ptr<TRaData> TRaData::Load(const QString &dir, const TDatabaseLoadOptions &options)
{
    std::unique_ptr<TRaData> db;
    try {
        // Only EMovaraError is caught; any other exception leaves Load unchanged.
        db = std::make_unique<TRaData>(dir, options.messages);
    } catch (const EMovaraError &e) {
        const QString cry = DataFilePath(dir, QLatin1String(DataFile::Countries));
        const QString bak = TCountries::BackupPath(dir);
        // Only a failing country file with a sound backup can be helped.
        if (TCountries::FileIsSound(cry) || !TCountries::FileIsSound(bak))
            throw;
        // Read-only loading never restores; the error instead names the sound backup.
        if (options.readOnly)
            throw EMyException(e.message() + QStringLiteral("\nThe backup copy %1 is sound; the program offers to "
                                                            "restore it when it starts.").arg(bak));
        // With no question set, or when the answer is no, the original error is rethrown.
        if (!options.askRestore)
            throw;
        const QString question = e.message() + QStringLiteral("\n\nThe backup copy %1 of the country data is "
                                                              "sound. Restore the country data from it?").arg(bak);
        if (!options.askRestore(question))
            throw;
        TCountries::RestoreBackup(dir);
        // A second failure after the restore is not caught here.
        db = std::make_unique<TRaData>(dir, options.messages);
    }
    // The hook and the save flag are set before LoadRest, so they already hold for everything
    // LoadRest loads.
    db->SetHouseDefaultsHook(options.houseDefaults);
    db->SetSaveOnClose(!options.readOnly);
    db->LoadRest(!options.readOnly);
    return db;
}

void TRaData::LoadRest(bool writeBack)
{
    const QString updatesPath = DataFilePath(FDir, QLatin1String(DataFile::NameUpdates));
    if (QFile::exists(updatesPath)) {
        const QStringList lines = QString::fromLatin1(ReadDataFile(updatesPath)).split(QLatin1Char('\n'));
        // Cities read from the file's first line up to the "(counties)" header, and counties read
        // the section after it.
        FCities->LoadAreaNameUpdates(lines, QString(), *FStates);
        FCounties->LoadAreaNameUpdates(lines, QStringLiteral("(counties)"), *FStates);
    }
    FCounties->SetShowCounties(ALL_AREAS);
    AutoReadCity(QStringLiteral("Canada Average"), fCanNatCity);
    AutoReadCity(QStringLiteral("United States Average"), fUSNatCity);
    AutoReadCity(QStringLiteral("United Kingdom Average"), fUKNatCity);
    for (int c = 0; c < TcolDataType::PctCols; ++c)
        fCanNatCity.data.pcts[5][c] = fUSNatCity.data.pcts[5][c];
    FUserAve->LoadUserDefs(writeBack);
    FTax = std::make_unique<TCityCountyTax>(FDir, FCounties.get(), FStates.get());
    FLoadedCompletely = true;
}

void TRaData::SetHouseDefaults(TCityDataRecord &city, bool isBaseCity) const
{
    if (FHouseDefaults)
        FHouseDefaults(city, isBaseCity);
    else
        city.houseUser = THouseUserRecord::defaults();
}

QString TRaData::CityNameFromIndex(int idx) const
{
    return FCities->AreaNameFromIndex(idx);
}

TCityDataRecord TRaData::CityRecFromIndex(int idx, bool isBaseCity)
{
    return FCities->AreaRecFromIndex(idx, isBaseCity);
}

bool TRaData::FindCity(const QString &str, int &idx, bool checkListIdx, bool exactMatch)
{
    TCityPtr p = nullptr;
    const bool found = FCities->FindArea(str, p, checkListIdx, exactMatch);
    // idx is taken from whatever entry FindArea left, found or not; no entry gives 0.
    idx = p ? p->listIdx : 0;
    return found;
}

QString TRaData::CityName(const TCityDataRecord &city, bool caps, int maxLen, const TTextWidth &width) const
{
    // Without a width function, length is counted in characters.
    auto measure = [&](const QString &s) { return width ? width(s) : int(s.size()); };
    auto display = [&](bool abrev) {
        const QString s = FCities->AreaString(city.city, city.cntryIdx, city.stateIdx, AreaStringLen, abrev);
        return caps ? s.toUpper() : s;
    };
    QString name = display(false);
    if (maxLen <= 0 || measure(name) <= maxLen)
        return name;
    name = display(true);
    if (measure(name) <= maxLen)
        return name;
    qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma < 0)
        comma = name.size();
    // A name part of three characters or fewer is answered as it is, even if still too long.
    if (comma <= 3)
        return name;
    // The part before the first comma loses its last three characters to "...", and characters
    // before the dots are then removed until the name fits or four remain. Example: "SPRINGFIELD,
    // IL" becomes "SPRINGFI..., IL" and at most "SPRI..., IL". The result can still exceed maxLen.
    name = name.left(comma - 3) + QStringLiteral("...") + name.mid(comma);
    qsizetype dots = comma - 3;
    while (measure(name) > maxLen && dots > 4) {
        name.remove(dots - 1, 1);
        --dots;
    }
    return name;
}

TBrowseSelection TRaData::GetCityNameList(const TCityDataRecord &cityInfo)
{
    TBrowseSelection out;
    // A user-defined average lists its members, where each stored string's first character is the
    // member kind and the rest is its name. An unknown average gives an empty list.
    if (cityInfo.stateIdx == UserDefStateIdx) {
        QStringList list;
        int count = 0, delIdx = -1;
        if (FUserAve->FindUserDefList(cityInfo.city, list, count, delIdx) >= 0)
            for (int i = 0; i < count && i < list.size(); ++i)
                if (!list.at(i).isEmpty())
                    out.append({list.at(i).mid(1), list.at(i).at(0).unicode()});
        return out;
    }
    // Any other area yields itself, at full length.
    out.append({CityName(cityInfo, false, 0), AreaCities});
    return out;
}

void TRaData::AutoReadCity(const QString &natStr, TCityDataRecord &natCity)
{
    TCityPtr p = nullptr;
    // A missing national record stops the load with this error.
    if (!FCities->FindArea(natStr, p, false, false))
        throw EMyException(natStr + QStringLiteral(" could not be found in database."));
    natCity = FCities->LoadCityColData(*p, true);
    for (int c = 0; c < TcolDataType::PctCols; ++c) {
        std::int64_t sum = 0;
        for (int r = 0; r < 5; ++r)
            sum += natCity.data.pcts[r][c];
        // Row 5 is what remains of 1,000,000 after rows 0–4, so each column of the six rows totals
        // 1,000,000. Example: rows summing to 950000 leave 50000.
        natCity.data.pcts[5][c] = std::int32_t(1000000 - sum);
    }
}

void TRaData::SetShowAreaOption(TAreaDataOptions opt)
{
    FCountries->SetShowCountries(opt);
    FStates->SetShowStates(opt);
    FCounties->SetShowCounties(opt);
    FCities->SetShowCities(opt);
}

bool TRaData::IsCanada(int idx) const
{
    const TCityPtr p = FCities->IndexEntry(idx);
    // An index with no entry counts as not Canada.
    return p && FStates->IsProvince(p->stateIdx);
}
