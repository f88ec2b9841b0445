#pragma once

#include "areas/area.h"
#include "base/errors.h"

#include <QFile>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Raised by the user-defined average store; callers show it as an error box.
class EUserAveError : public EMovaraError
{
public:
    using EMovaraError::EMovaraError;
};

// Where AddCitiesToTable puts areas: the city table model implements it.
class ICityTableTarget
{
public:
    virtual ~ICityTableTarget() = default;
    // Adds the index entry at listIdx; false when the table is full.
    virtual bool AddCityByIndex(int listIdx) = 0;
    virtual int MaxCities() const { return 99; }
};

// Measures a display name for CityName: characters, or pixels on a canvas.
using TTextWidth = std::function<int(const QString &)>;

// Every priced area: cities, averages and the user-defined averages, kept in
// 59 x 59 lists by the first two characters of the folded name, with an index
// of the areas the display option shows.
class TCities : public TArea
{
public:
    static constexpr int ListChars = 59;   // blank .. 'Z'
    static constexpr int MaxIndexed = 15000;

    struct TSuburb
    {
        QString text;   // from after the "-" of the display name
        QString key;    // folded, upper-cased
        TCityPtr city = nullptr;
    };

    // Reads dir/KVOMVDAT.IDX (scrambled) and opens dir/KVOMV.DAT.
    TCities(TRaData *owner, const QString &dir);
    ~TCities() override;

    void SetShowCities(TAreaDataOptions opt);
    TAreaDataOptions ShowCities() const { return FShowCities; }
    // Raises "Maximum area amount exceeded." past MaxIndexed; the index then
    // holds the first MaxIndexed shown areas.
    void FillIndex();
    bool OkToShowCity(const TCityRecord &city) const;
    void IgnoreAverages(bool trueOrFalse);
    int GetAreaCount() const override { return FIndexedAreaCount; }
    int NodeCount() const { return FAreaCount; }

    QString AreaString(const QString &name, int cntryIdx, int stateIdx, int maxLen, bool abrevState) const;
    QString AreaString(const TCityRecord &city, int maxLen, bool abrevState) const;
    QString AreaNameFromIndex(int idx) const;
    QString FullAreaNameStr(int i) const override;
    // nullptr outside 1..GetAreaCount().
    TCityPtr IndexEntry(int idx) const;
    TCityDataRecord AreaRecFromIndex(int idx, bool isBaseCity);

    bool _FindArea(const QString &str, TCityPtr &areaFound, bool checkListIdx, bool exactMatch) const;
    bool FindArea(const QString &str, TCityPtr &areaFound, bool checkListIdx, bool exactMatch);
    bool FindSuburb(const QString &name, int &areaFound, bool exactMatch) const;
    const std::vector<TSuburb> &Suburbs() const { return FSuburbData; }
    int FindKvoNum(int number) const;

    TCityDataRecord LoadCityColData(const TCityRecord &area, bool isBaseCity);
    int AddCityToLinkedList(const QString &name, int rn, int cntryIdx);
    void DeleteCityFromLinkedList(const QString &name);
    // False when the table refused an area (after telling the user).
    bool AddCitiesToTable(const TBrowseSelection &selection, int areaId, ICityTableTarget &table);
    bool CountyHasCities(int county) const;
    TCityDataRecord GetDefaultDestCity(int cntryIdx, const TCityDataRecord &baseCity);

    // The average of up to 100 area strings (kind character + full name).
    TcolDataType AverageAreas(const QString &aveName, const QStringList &areaStrs, int count,
                              bool &allFound, bool &delAve, bool &delAll,
                              int &usrStateIdx, int &cntryIdx, const TcolDataType &start = {});

    bool IsWithinRadius(const TCityRecord &city) const;

    bool BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok) override;
    bool BrowseFullString(const TArea *sender) const override;
    QString BrowserCaption() const override;

    // Radius selection.
    int Radius = 25;
    TCityPtr RadiusArea = nullptr;
    bool UseAreaRadius = false;

private:
    static int ListPos(QChar c);
    TCityPtr &Head(int first, int second) { return FData[first * ListChars + second]; }
    TCityPtr HeadOf(int first, int second) const { return FData[first * ListChars + second]; }
    bool NodeMatches(const TCityRecord &node, const QString &key, bool checkListIdx, bool exactMatch) const;
    void RebuildIndex();

    TRaData *Owner;
    QString FDataPath;
    mutable QFile FDataFile;
    std::vector<TCityPtr> FData;            // list heads
    std::deque<TCityRecord> FNodes;          // the index file's areas
    std::vector<std::unique_ptr<TCityRecord>> FUserNodes;   // user-defined averages
    std::vector<TCityPtr> FIndex;            // shown areas, 1-based through IndexEntry
    int FIndexedAreaCount = 0;
    std::vector<TSuburb> FSuburbData;
    TAreaDataOptions FShowCities = ALL_AREAS;
    bool FIgnoreAverages = false;
    int FBrowseCount = 0;
};
