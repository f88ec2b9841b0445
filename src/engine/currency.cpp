/*
 * Out-of-line forms of the currency conversions. The Real48 overloads convert in place by
 * widening, converting and storing again. A display-currency cost is the current-dollar amount
 * times the display currency's current rate, stored.
 */
#include "engine/currency.h"

#include "areas/countries.h"
#include "engine/numbers.h"

using eng::St;

void USdolCost(const TCountries &countries, Real48 &x, int country)
{
    x = eng::R48(USdolCost(countries, eng::L(x), country));
}

long double CtryCurrencyCost(const TCountries &countries, long double x, int country, int currency)
{
    return St(EstExchgRate(countries, currency) * USdolCost(countries, x, country));
}

void CtryCurrencyCost(const TCountries &countries, Real48 &x, int country, int currency)
{
    x = eng::R48(CtryCurrencyCost(countries, eng::L(x), country, currency));
}

Real48 ToUSDollars(const TCountries &countries, int currency, long double x)
{
    return eng::R48(x / EstExchgRate(countries, currency));
}
