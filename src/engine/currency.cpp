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
    return Usable(c ? eng::L(c->f.rate1) : 0.0L);
}

long double BaseExchgRate(const TCountries &countries, int index)
{
    const TCountryRec *c = countries.Country(index);
    return Usable(c ? eng::L(c->f.baseRate) : 0.0L);
}

long double USdolCost(const TCountries &countries, long double x, int country)
{
    return St(x * BaseExchgRate(countries, country) / EstExchgRate(countries, country));
}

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

Real48 FromUSDollars(const TCountries &countries, int currency, long double x)
{
    return eng::R48(x * EstExchgRate(countries, currency));
}
