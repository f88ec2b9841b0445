/*
 * Adapts each kind of area collection to the input dialog's list: how many rows there are, their
 * texts, prefix search, choosing a row, and falling back to the browse windows. States, counties
 * and countries list only the indices their collection allows to be shown. BuildMap gathers these
 * once into fMap in each constructor, so dialog row r stands for area index fMap[r]. Cities skip
 * the map: row r is city index r + 1, and the chosen record goes into theCity instead of theArea.
 * Browsing raises the collection's FBrowseReturn flag and clears FBrowseResult, then takes
 * FBrowseResult as the chosen index when the browser answers MrOk.
 */
#include "areas/ui/areainputadapter.h"

#include "areas/cities.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "areas/ui/areadialogcontext.h"
#include "areas/ui/browser.h"
#include "base/search.h"

#include <QScopeGuard>

// The name is cut to eight characters; "Country", the longest one given here, fits whole.
TInpArea::TInpArea(const QString &areaName, TArea &area, TAreaDialogContext &ctx)
    : fName(areaName.left(8)), fArea(area), ctx_(ctx)
{
}

// Dereferences the context's database without a check, so the context must hold one before any
// adapter is built or queried.
TRaData &TInpArea::Db() const
{
    return *ctx_.raData;
}

// Refills the row-to-index map from 1 to last inclusive, keeping only indices OkToShow accepts;
// e.g. with last 4 and index 2 hidden, rows 0, 1 and 2 map to 1, 3 and 4.
void TInpArea::BuildMap(int last)
{
    fMap.clear();
    for (int i = 1; i <= last; ++i)
        if (OkToShow(i))
            fMap.push_back(i);
}

int TInpArea::Count() const
{
    return int(fMap.size());
}

QString TInpArea::ItemText(int row) const
{
    // Rows outside 0..Count()-1 give an empty string instead of reading past fMap.
    return row >= 0 && row < Count() ? fArea.FullAreaNameStr(fMap[size_t(row)]) : QString();
}

bool TInpArea::FindArea(const QString &str, int &row, bool exactMatch) const
{
    // Compares AreaKey of the search string with AreaKey of each listed row's text, over rows 0 to
    // Count()-1; a negative result counts as no match and leaves row unchanged.
    const int found = PrefixSearch(AreaKey(str), 0, Count() - 1, exactMatch,
                                   [this](int i) { return AreaKey(ItemText(i)); });
    if (found < 0)
        return false;
    row = found;
    return true;
}

void TInpArea::Choose(int row)
{
    // An out-of-range row leaves theArea as it was.
    if (row >= 0 && row < Count())
        theArea = fMap[size_t(row)];
}

// --- cities -------------------------------------------------------------------

TInpCity::TInpCity(TAreaDialogContext &ctx, bool isBaseCity)
    : TInpArea(QStringLiteral("City"), ctx.raData->Cities(), ctx), FBaseCity(isBaseCity)
{
}

int TInpCity::Count() const
{
    // Taken from the city index itself: fMap stays empty for cities, because this constructor
    // never calls BuildMap.
    return Db().Cities().GetAreaCount();
}

QString TInpCity::ItemText(int row) const
{
    // Row r shows city index r + 1, since the city index starts at 1.
    return Db().Cities().AreaNameFromIndex(row + 1);
}

bool TInpCity::FindArea(const QString &str, int &row, bool exactMatch) const
{
    TCities &cities = Db().Cities();
    int found = 0;
    // BinFindArea gives a 1-based index, hence found - 1 for the row; an empty string is never
    // searched.
    if (!str.isEmpty() && cities.BinFindArea(str, found, exactMatch, 0)) {
        row = found - 1;
        return true;
    }
    // A suburb's name leads to the city it belongs to.
    int suburb = -1;
    if (str.isEmpty() || !cities.FindSuburb(str, suburb, exactMatch))
        return false;
    const TCityPtr city = cities.Suburbs().at(size_t(suburb)).city;
    // The suburb's city is found again by its own area string, with exact match off, to get its
    // row.
    if (!city || !cities.BinFindArea(cities.AreaString(*city, AreaStringLen, false), found, false, 0))
        return false;
    row = found - 1;
    return true;
}

int TInpCity::GetAreaFromBrowser(QWidget *parent)
{
    TAreaBrowser browser(ctx_, parent);
    // The browser writes the pick straight into theCity; its modal result is passed on unchanged.
    return browser.GetCityFromBrowser(theCity, FBaseCity);
}

void TInpCity::Choose(int row)
{
    ChooseIndex(row + 1);
}

void TInpCity::ChooseIndex(int idx)
{
    // Indices outside 1..Count() leave theCity as it was; FBaseCity is passed on to the record
    // lookup.
    if (idx >= 1 && idx <= Count())
        theCity = Db().Cities().AreaRecFromIndex(idx, FBaseCity);
}

// --- states, counties, countries ------------------------------------------------

TInpState::TInpState(TAreaDialogContext &ctx) : TInpArea(QStringLiteral("State"), ctx.raData->States(), ctx)
{
    // TStateFileRec::Count is the last state index that OkToShowState is asked about.
    BuildMap(TStateFileRec::Count);
}

bool TInpState::OkToShow(int i) const
{
    return Db().States().OkToShowState(i);
}

int TInpState::GetAreaFromBrowser(QWidget *parent)
{
    TStates &states = Db().States();
    TAreaBrowser browser(ctx_, parent);
    TPlainArea top;
    states.FBrowseReturn = true;
    // Cleared first, so a browser that closes without a pick leaves it below 1 and the call
    // answers MrCancel.
    states.FBrowseResult = 0;
    const int result = browser.BrowseAreas(states, top);
    // Lowered again whatever the browser answered.
    states.FBrowseReturn = false;
    if (result != MrOk || states.FBrowseResult < 1)
        return MrCancel;
    theArea = states.FBrowseResult;
    return MrOk;
}

TInpCounty::TInpCounty(TAreaDialogContext &ctx) : TInpArea(QStringLiteral("County"), ctx.raData->Counties(), ctx)
{
    BuildMap(Db().Counties().AreaCount());
}

bool TInpCounty::OkToShow(int i) const
{
    return Db().Counties().OkToShowCounty(i);
}

int TInpCounty::GetAreaFromBrowser(QWidget *parent)
{
    TCounties &counties = Db().Counties();
    TAreaBrowser browser(ctx_, parent);
    TCountyArea countyArea;
    counties.FBrowseReturn = true;
    counties.FBrowseResult = 0;
    int result = MrCancel;
    {
        // The guard lowers FBrowseReturn when the block is left, even by an exception thrown from
        // AreaBrowseMenu.
        const auto returnOff = qScopeGuard([&counties] { counties.FBrowseReturn = false; });
        result = browser.AreaBrowseMenu(countyArea);
    }
    if (result != MrOk || counties.FBrowseResult < 1)
        return MrCancel;
    theArea = counties.FBrowseResult;
    return MrOk;
}

TInpCountry::TInpCountry(TAreaDialogContext &ctx) : TInpArea(QStringLiteral("Country"), ctx.raData->Countries(), ctx)
{
    // At most the first 500 countries are considered, whatever AreaCount reports.
    BuildMap(std::min(500, Db().Countries().AreaCount()));
}

bool TInpCountry::OkToShow(int i) const
{
    return Db().Countries().OkToShowCountry(i);
}

int TInpCountry::GetAreaFromBrowser(QWidget *parent)
{
    TCountries &countries = Db().Countries();
    TAreaBrowser browser(ctx_, parent);
    TPlainArea top;
    countries.FBrowseReturn = true;
    countries.FBrowseResult = 0;
    const int result = browser.BrowseAreas(countries, top);
    countries.FBrowseReturn = false;
    if (result != MrOk || countries.FBrowseResult < 1)
        return MrCancel;
    theArea = countries.FBrowseResult;
    return MrOk;
}
