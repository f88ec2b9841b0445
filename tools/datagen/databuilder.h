#pragma once

#include "areamodel.h"
#include "icplevels.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class TSourceRow;

// One file of the built database, its path relative to the output folder.
struct TBuiltFile
{
    QString path;
    QByteArray bytes;
};

// A national record beside its country's ICP levels (see validation.h).
struct TNationalCheck
{
    QString country;
    bool icp = false;             // the levels come from the ICP files
    TCategoryLevels icpLevels;    // rolled to the price year
    TCategoryLevels program;      // the record's rows over the United States'
    double budget = 1;            // the budget constraint's scale at the highest data level
};

// Compiles the source tables of a folder into the program's data files.
// Everything is built and checked in memory first, so a refused source
// leaves the output folder untouched.
class TDataBuilder
{
public:
    explicit TDataBuilder(const QString &sourceDir) : dir_(sourceDir) {}

    // Raises EBuildError ("file:line: field: problem") for a bad source.
    QList<TBuiltFile> Build();
    // Writes the whole set into a new folder beside outDir and swaps it in,
    // keeping files of the old folder that the build does not make.
    static void Write(const QList<TBuiltFile> &files, const QString &outDir);
    // After Build: every national record of the model beside its country's levels.
    const QList<TNationalCheck> &NationalChecks() const { return national_; }

    // Accent-folded, upper-cased Latin-1 bytes: the order of every sorted file.
    static QByteArray SortKey(const QString &text);
    // A US or Canadian place name in its postal form: "St." for Saint,
    // "Ste." for Sainte.
    static QString PostalName(const QString &name);
    // The share of consumables a record may hold, over what its price
    // level implies (the budget constraint of the low data levels moves it).
    static constexpr std::array<double, 2> ConsumablesRange{0.5, 1.5};

private:
    struct Region
    {
        TEconomics econ;
        int famSize = 4, homeSqft = 2200, autos = 2, autoValue = 26667, miles = 30000, maxRent = 7500;
        TNationalTax tax;
        int minWage = 0;
    };
    struct Country : Region
    {
        QString iso, iso3, name, currency, currencyName, currencyPlural;
        TCategoryLevels levels;   // over the United States, price year
        bool icp = false;         // levels from the ICP files, else typed
        double rate = 1, baseRate = 1;
        int code = 0;
        bool filler = false;
        int econLine = 0;   // its line of country_economics.csv
        double lat = 0, lon = 0, topPopulation = -1;
        std::optional<TCountryFileRec> record;   // exact layout: stored as given
    };
    struct State
    {
        QString name, abbrev, countryIso, kind;
        int code = 0, countryIdx = 0, minWage = 0, hours = 400;
        bool hasEcon = false;
        bool blank = false;   // an unused position of the exact layout
        TEconomics econ;
        TTaxRow taxes{};
        double lat = 0, lon = 0, topPopulation = -1;
    };
    struct County
    {
        QString name;
        int stateIdx = 0;
        int fips = 0;
    };
    struct Metro
    {
        QString name, region;
        TEconomics econ;
        int line = 0;
        int area = -1;
    };
    struct LocalTax
    {
        bool area = false;
        QString name, state;
        int rate = 0, line = 0;
    };
    enum AreaKind { NationalAverage, Statewide, City };
    struct Area
    {
        QString name;
        AreaKind kind = City;
        int countryIdx = 0, stateIdx = 0, countyIdx = 0;
        double lat = 0, lon = 0, population = 0;
        int code = 0, localRate = 0, metro = -1;
        int line = 0, givenCode = 0;
        bool exact = false;   // data given by area_records.csv
        QByteArray key;
        TcolDataType data;
    };

    void readRelease();
    void readRegionsAndCurrencies();
    void readCountries();
    void placeCountries();
    void checkCountryPositions() const;
    void readCountryRecords();
    void readStateKind(const TSourceRow &row, State &s, QHash<QString, int> &abbrevs, const QString &countryFile) const;
    void readStates();
    void readStateRecords();
    void padStates();
    void readCounties();
    void readMetros();
    void readCities();
    void makeAverages();
    void sortAreas();
    void readLocalTaxes();
    void readAreaRecords();
    void readShares();
    void priceCategories();
    void checkRecord(const Area &a, const TShares &priced) const;
    void readFamilyTax();
    void computeAreaData();

    QByteArray countryFile() const;
    QByteArray stateFile() const;
    QByteArray countyFile() const;
    void cityFiles(QByteArray &idx, QByteArray &dat) const;
    QByteArray taxFile() const;
    QByteArray zipFile() const;
    QByteArray areaNameUpdates() const;

    void readEconomics(const TSourceRow &row, Region &r) const;
    QString displayName(const Area &a) const;
    // National rows answer only where withNational: in the exact layout an
    // area may sit on one.
    int stateByAbbrev(const QString &countryIso, const QString &abbrev, bool withNational = false) const;

    QString dir_;
    bool exact_ = false;   // release.csv "layout,exact": the tables give the records
    QHash<QString, QString> release_;
    QHash<QString, Region> regions_;
    QString firstRegion_;
    QHash<QString, std::pair<double, double>> currencies_;   // rate, base rate
    QList<Country> countries_;                               // index order
    QHash<QString, int> countryByIso_;                       // 1-based
    QList<State> states_;
    QList<County> counties_;
    QHash<QString, int> countyByFips_;                       // "NY:36061" -> 1-based
    QList<Metro> metros_;
    QList<Area> areas_;
    QHash<int, int> countyRate_;                             // county index -> rate
    std::array<TShares, 2> shares_{};                        // 0 US, 1 Canada
    std::array<TTaxRow, 8> famUS_{}, famCA_{};
    QList<TNationalCheck> national_;
};
