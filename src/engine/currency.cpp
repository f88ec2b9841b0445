#include "engine/currency.h"

#include "areas/countries.h"
#include "engine/numbers.h"

using eng::St;

namespace {
long double Usable(long double rate)
{
    return rate < 0.00001L ? 1.0L : rate;
}
} // namespace

long double EstExchgRate(const TCountries &countries, int index)
{
    const TCountryRec *c = countries.Country(index);
    return Usable(c ? c->f.rate1.toLongDouble() : 0.0L);
}

long double BaseExchgRate(const TCountries &countries, int index)
{
    const TCountryRec *c = countries.Country(index);
    return Usable(c ? c->f.baseRate.toLongDouble() : 0.0L);
}

long double USdolCost(const TCountries &countries, long double x, int country)
{
    return St(x * BaseExchgRate(countries, country) / EstExchgRate(countries, country));
}

void USdolCost(const TCountries &countries, Real48 &x, int country)
{
    x = Real48(USdolCost(countries, x.toLongDouble(), country));
}

long double CtryCurrencyCost(const TCountries &countries, long double x, int country, int currency)
{
    return St(EstExchgRate(countries, currency) * USdolCost(countries, x, country));
}

void CtryCurrencyCost(const TCountries &countries, Real48 &x, int country, int currency)
{
    x = Real48(CtryCurrencyCost(countries, x.toLongDouble(), country, currency));
}

Real48 ToUSDollars(const TCountries &countries, int currency, long double x)
{
    return Real48(x / EstExchgRate(countries, currency));
}

Real48 FromUSDollars(const TCountries &countries, int currency, long double x)
{
    return Real48(x * EstExchgRate(countries, currency));
}
