#pragma once

#include "areas/cities.h"

#include <QList>
#include <functional>
#include <memory>

class TCountries;
class TStates;
class TCounties;
class TUserAve;
class TCityCountyTax;
class TUserMessages;

// Puts the housing assumptions into a freshly loaded area record (the engine
// installs its own; until then the area gets the default assumptions).
using THouseDefaultsHook = std::function<void(TCityDataRecord &city, bool isBaseCity)>;

// Asked at start when the country file is missing or damaged and its backup
// is sound: answers whether to restore the backup (the program asks the user).
using TRestoreQuestion = std::function<bool(const QString &question)>;

struct TDatabaseLoadOptions
{
    THouseDefaultsHook houseDefaults;
    // Nothing is written, not even what the program brings up to date (the
    // averages after a data update are recomputed in memory), and the
    // country table is not saved on close. The command line loads so.
    bool readOnly = false;
    // None: a damaged country file is not restored.
    TRestoreQuestion askRestore;
    // Where the database reports what it could not do; none: standard error.
    TUserMessages *messages = nullptr;
};

// The area database: every collection, the national records and the local
// tax table, loaded from one data folder.
class TRaData
{
public:
    // Creates countries, states, counties and cities from dir.
    // Without a presenter the database reports to standard error.
    explicit TRaData(const QString &dir, TUserMessages *messages = nullptr);
    // Saves the country table when the whole database had been loaded and
    // the table was changed.
    ~TRaData();
    TRaData(const TRaData &) = delete;
    TRaData &operator=(const TRaData &) = delete;

    // The start-up load order: creation, area-name updates, national records,
    // user-defined averages, tax table. Raises with the message for the user.
    static std::unique_ptr<TRaData> Load(const QString &dir, THouseDefaultsHook hook = {});
    // The same with a choice of read-only access and of restoring a damaged
    // country file from its backup. Read-only, the error of a damaged country
    // file tells of a sound backup.
    static std::unique_ptr<TRaData> Load(const QString &dir, const TDatabaseLoadOptions &options);
    void LoadRest(bool writeBack = true);
    bool LoadedCompletely() const { return FLoadedCompletely; }
    // Whether destruction writes the country table back (the program does;
    // read-only users such as the command line do not).
    void SetSaveOnClose(bool save) { FSaveOnClose = save; }
    const QString &Dir() const { return FDir; }
    // The presenter the database and its collections talk to the user through.
    TUserMessages &Messages() const { return *FMessages; }

    TCountries &Countries() { return *FCountries; }
    const TCountries &Countries() const { return *FCountries; }
    TStates &States() { return *FStates; }
    const TStates &States() const { return *FStates; }
    TCounties &Counties() { return *FCounties; }
    const TCounties &Counties() const { return *FCounties; }
    TCities &Cities() { return *FCities; }
    const TCities &Cities() const { return *FCities; }
    TUserAve &UserAve() { return *FUserAve; }
    TCityCountyTax &CityCountyTax() { return *FTax; }
    const TCityCountyTax &CityCountyTax() const { return *FTax; }

    const TCityDataRecord &CanNatCity() const { return fCanNatCity; }
    const TCityDataRecord &USNatCity() const { return fUSNatCity; }
    const TCityDataRecord &UKNatCity() const { return fUKNatCity; }

    void SetHouseDefaultsHook(THouseDefaultsHook hook) { FHouseDefaults = std::move(hook); }
    // The call point of the housing defaults (SetHouseDefaults of the engine).
    void SetHouseDefaults(TCityDataRecord &city, bool isBaseCity) const;

    QString CityNameFromIndex(int idx) const;
    TCityDataRecord CityRecFromIndex(int idx, bool isBaseCity);
    bool FindCity(const QString &str, int &idx, bool checkListIdx, bool exactMatch);
    QString CityName(const TCityDataRecord &city, bool caps, int maxLen, const TTextWidth &width = {}) const;
    // Members of a user-defined average (object = kind), else the area itself.
    TBrowseSelection GetCityNameList(const TCityDataRecord &cityInfo);
    void AutoReadCity(const QString &natStr, TCityDataRecord &natCity);
    void SetShowAreaOption(TAreaDataOptions opt);
    bool IsCanada(int idx) const;

private:
    QString FDir;
    std::unique_ptr<TUserMessages> FOwnMessages;
    TUserMessages *FMessages;
    std::unique_ptr<TCountries> FCountries;
    std::unique_ptr<TStates> FStates;
    std::unique_ptr<TCounties> FCounties;
    std::unique_ptr<TCities> FCities;
    std::unique_ptr<TUserAve> FUserAve;
    std::unique_ptr<TCityCountyTax> FTax;
    TCityDataRecord fCanNatCity, fUSNatCity, fUKNatCity;
    THouseDefaultsHook FHouseDefaults;
    bool FLoadedCompletely = false;
    bool FSaveOnClose = true;
};
