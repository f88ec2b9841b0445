#pragma once

#include "areas/countries.h"
#include "base/real48.h"

// Amounts move between data dollars (US dollars at the base rate of an
// area's country), current US dollars and a display currency (the index of a
// country whose currency it is) only through these conversions.

// The usable current and base rates: a rate below 0.00001 (zero, negative or
// a country outside the table) counts as 1.
// (Inline: the engine converts every category of every area.)
inline long double UsableExchgRate(long double rate)
{
    return rate < 0.00001L ? 1.0L : rate;
}
inline long double EstExchgRate(const TCountries &countries, int index)
{
    const TCountryRec *c = countries.Country(index);
    return UsableExchgRate(c ? c->f.rate1.toLongDouble() : 0.0L);
}
inline long double BaseExchgRate(const TCountries &countries, int index)
{
    const TCountryRec *c = countries.Country(index);
    return UsableExchgRate(c ? c->f.baseRate.toLongDouble() : 0.0L);
}

// The two steps below with their rates already read, for loops over the
// categories of one area.
inline long double USdolCostAt(long double x, long double baseRate, long double estRate)
{
    return Real48::store(x * baseRate / estRate);
}
inline Real48 FromUSDollarsAt(long double x, long double estRate)
{
    return Real48(x * estRate);
}

// A data amount of an area in `country` in current US dollars (stored).
inline long double USdolCost(const TCountries &countries, long double x, int country)
{
    return USdolCostAt(x, BaseExchgRate(countries, country), EstExchgRate(countries, country));
}
void USdolCost(const TCountries &countries, Real48 &x, int country);
// A data amount of an area in `country` in the display currency (stored).
long double CtryCurrencyCost(const TCountries &countries, long double x, int country, int currency);
void CtryCurrencyCost(const TCountries &countries, Real48 &x, int country, int currency);

Real48 ToUSDollars(const TCountries &countries, int currency, long double x);
inline Real48 FromUSDollars(const TCountries &countries, int currency, long double x)
{
    return FromUSDollarsAt(x, EstExchgRate(countries, currency));
}
