#pragma once

#include "areas/records.h"
#include "engine/calccosts.h"
#include "engine/userinputs.h"

#include <cstdint>
#include <memory>

class TRaData;
struct TEngineSettings;

// The program-wide choices a price depends on.
struct TPricingOptions
{
    int taxEqualization = 0;
    bool totalCostEqualsEarnings = true;
    // The country whose income-tax method applies.
    TCountryFileRec taxResidency;

    // The tax choices of the program-wide settings; whether total cost
    // equals earnings is the comparison's own.
    static TPricingOptions FromSettings(const TEngineSettings &settings, bool totalCostEqualsEarnings = true);
    // Puts the tax choices into the settings a calculator prices with.
    void ApplyTo(TEngineSettings &settings) const;
};

// Everything one comparison of a base area and a destination depends on.
struct TPricingInput
{
    // The two areas; currency is each column's display currency.
    TCityDataRecord base;
    TCityDataRecord dest;
    // The household: earnings in US dollars and in the base display currency,
    // the inputs in force and their defaults.
    Real48 earnUS;
    Real48 earnings;
    TInpDataRec household;
    TInpDataRec defaults;
    TPricingOptions options;
    // Housing assumptions: the area default rates and the user's saved ones.
    THouseUserRecord houseDefaults = THouseUserRecord::defaults();
    THouseUserRecord savedBase = THouseUserRecord::defaults();
    THouseUserRecord savedDest = THouseUserRecord::defaults();
    // The amounts the user typed over the defaults (usr and usv); the rest of
    // the arrays is recomputed.
    TCostArray baseCosts;
    TCostArray destCosts;
};

// The priced comparison: both cost columns, the national reference, the
// differentials and what the report block needs beside them.
struct TPricingResult
{
    // The areas as priced (their housing assumptions filled in).
    TCityDataRecord base;
    TCityDataRecord dest;
    TCityDataRecord national;
    TCostArray baseCost;
    TCostArray destCost;
    TCostArray natCost;
    TCostArray diffCost;
    Real48 miscAdj;
    Real48 natEarn;
    std::uint8_t segment = 1;
    bool taxEqualized = false;
    // The area default rates of the destination, for the housing dialog.
    THouseUserRecord houseDefaults;
};

// Prices one comparison. Nothing outside the result changes.
TPricingResult Price(TRaData &db, const TPricingInput &in);
// The two-city screen's step after the user changed input field (0 none,
// -1 earnings): the household's defaults are recomputed for its earnings and
// areas (an input set back to its default stops counting as set; inputs not
// set follow the defaults) and written into in, then the comparison is priced.
TPricingResult PriceAfterInput(TRaData &db, TPricingInput &in, int field);

// One earnings level of the cost-of-living table: what the table derives
// from the level and its base area.
struct TLevelPricingInput
{
    // The base area priced against itself (its own taxes, nothing subtracted).
    bool national = false;
    long double earnUS = 0;     // the level in US dollars
    long double natEarn = 0;    // its national-equivalent earnings for the base area
    int segment = 1;            // and their data segment 1..3
    // The base area's spending at data level 4: above it the area follows the
    // base area's amounts.
    long double baseTopSpending = 0;
    // The base area's own cost at this level less the level, taken off the
    // area's cost unless national.
    long double equalizeVal = 0;
};

struct TLevelPrice
{
    long double tax = 0;        // income tax, at least the payroll tax
    long double housing = 0;
    long double spending = 0;   // consumables, transportation, health (and miscellaneous)
    long double total = 0;      // in US dollars
};

// Prices areas at the table's levels against one base area: the area's cost
// of keeping the base area's standard of living at a level, for the default
// renter household of the level. One pricer serves any number of areas and
// levels; it changes nothing outside itself.
class TLevelPricer
{
public:
    TLevelPricer(TRaData &db, const TCityDataRecord &base, const TPricingOptions &options);
    ~TLevelPricer();
    TLevelPricer(const TLevelPricer &) = delete;
    TLevelPricer &operator=(const TLevelPricer &) = delete;

    TLevelPrice Price(const TCityDataRecord &area, const TLevelPricingInput &level);

private:
    struct TScratch;
    std::unique_ptr<TScratch> s_;
};
