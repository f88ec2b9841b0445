#pragma once

#include "base/real48.h"

class TCountries;

// Amounts move between data dollars (US dollars at the base rate of an
// area's country), current US dollars and a display currency (the index of a
// country whose currency it is) only through these conversions.

// The usable current and base rates: a rate below 0.00001 (zero, negative or
// a country outside the table) counts as 1.
long double EstExchgRate(const TCountries &countries, int index);
long double BaseExchgRate(const TCountries &countries, int index);

// A data amount of an area in `country` in current US dollars (stored).
long double USdolCost(const TCountries &countries, long double x, int country);
void USdolCost(const TCountries &countries, Real48 &x, int country);
// A data amount of an area in `country` in the display currency (stored).
long double CtryCurrencyCost(const TCountries &countries, long double x, int country, int currency);
void CtryCurrencyCost(const TCountries &countries, Real48 &x, int country, int currency);

Real48 ToUSDollars(const TCountries &countries, int currency, long double x);
Real48 FromUSDollars(const TCountries &countries, int currency, long double x);
