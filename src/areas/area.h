#pragma once

#include "areas/records.h"

#include <QList>
#include <QString>
#include <QStringList>

class TStates;
class TRaData;

// A city in memory: its index entry, its position in the shown index
// (listIdx, 0 when not shown) and its record number in the data file.
struct TCityRecord
{
    QString city;
    std::uint8_t cntryIdx = 0;
    std::uint8_t stateIdx = 0;
    std::uint16_t countyIdx = 0;
    std::uint16_t cityCode = 0;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    int listIdx = 0;
    int recNum = 0;
    TCityRecord *n = nullptr;
};
using TCityPtr = TCityRecord *;

// One entry of a browse selection list: the text shown and its object (an
// area index or an index position).
struct TBrowseEntry
{
    QString text;
    int obj = 0;
};
using TBrowseSelection = QList<TBrowseEntry>;

// Kinds of collection, also the kind character of user-defined area strings.
enum TAreaId : int { AreaCountries = 0, AreaStates = 1, AreaCounties = 2, AreaCities = 3, AreaUserAve = 4 };

// Folded and upper-cased, the form in which area names are compared.
QString AreaKey(const QString &text);

// The abbreviation rewrites tried on a failed city search, in order: each pair
// first as listed, then reversed; "FT"/"FORT" and "MT"/"MOUNT" come last. Answers the rewritten key or a null string
// when the rule does not apply.
QString RewriteAbbreviation(const QString &key, const QString &from, const QString &to);
QStringList AbbreviationRewrites(const QString &key);

// Base of every area collection: counting, the halving name search with its
// retries, the area-name updates and the browse state.
class TArea
{
public:
    explicit TArea(int areaId) : FAreaId(areaId) {}
    virtual ~TArea() = default;
    TArea(const TArea &) = delete;
    TArea &operator=(const TArea &) = delete;

    int AreaId() const { return FAreaId; }
    int AreaCount() const { return FAreaCount; }
    int NumberOfAreas() const { return GetAreaCount(); }

    virtual int GetAreaCount() const { return FAreaCount; }
    virtual QString FullAreaNameStr(int i) const = 0;

    // Halving search over areas 1..n (see the .cpp); areaFound gets the last
    // probe whether or not found.
    bool _BinFindArea(const QString &str, int &areaFound, bool exactMatch, int maxAreas) const;
    bool BinFindArea(const QString &str, int &areaFound, bool exactMatch, int maxAreas);

    // Builds the sorted rename list from the lines of AreaNameUpdates.txt:
    // section "" is the first one (cities), otherwise the line naming it.
    void LoadAreaNameUpdates(const QStringList &lines, const QString &section, const TStates &states);
    bool FindAreaNameUpdate(const QString &str, int &areaFound);
    // The new name for an area string's name, or a null string.
    QString AreaNameUpdateFor(const QString &name) const;
    const QStringList &AreaNameUpdates() const { return FAreaNameUpdates; }

    // Browse data (the window only draws them).
    virtual bool BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok);
    virtual bool BrowseFullString(const TArea *sender) const;
    virtual bool IsStateInBrowseSelection(int idx) const;
    virtual bool IsCountyInBrowseSelection(int idx) const;
    virtual bool IsCityInBrowseSelection(const TCityRecord &city) const;
    virtual QString BrowserCaption() const;
    // Fills the grid contents: every area BrowseGetStrObj accepts.
    TBrowseSelection BrowseList(const TArea *sender);

    // Browse state; FBrowseOpen stands for an open browse window.
    bool FBrowseOpen = false;
    TBrowseSelection FBrowseSelection;
    bool FBrowseBack = false;
    bool FBrowseReturn = false;
    int FBrowseResult = 0;
    QString FBrowseTitle;
    int FBrowseFontSize = 10;

protected:
    int FAreaId;
    int FAreaCount = 0;

private:
    QStringList FAreaNameUpdates;
    bool InFindAreaNameUpdate = false;
};
