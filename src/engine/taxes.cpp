/*
 * Income and payroll taxes, and the choice of which country's tax method applies. The context's
 * tax residency follows the base area unless FixTaxResidency pins it, until ReleaseTaxResidency
 * frees it. IncomeTax reads the residency to choose between two methods. One is a two-segment rate
 * curve from the country record; the other is the state and family bracket tables plus city or
 * county tax. TaxEqualizes decides from the option and the base country whether taxes follow the
 * base area.
 */
#include "engine/taxes.h"

#include "areas/citytax.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "engine/context.h"
#include "engine/numbers.h"
#include "engine/userinputs.h"

#include <algorithm>
#include <array>

using eng::Dbl;
using eng::St;

namespace {
// Earnings limits of the brackets. Rate k of the tables applies at kLimits[k], with the rate
// linear in between.
constexpr long double kLimits[19] = {0,        10000,    24000,    36000,    48000,    60000,    72000,
                                     84000,    96000,    100000,   200000,   300000,   400000,   500000,
                                     600000,   700000,   800000,   900000,   999999};
} // namespace

long double TaxBracketLimit(int k)
{
    return kLimits[k];
}

bool TaxEqualizes(int option, int baseCntryIdx)
{
    switch (option) {
    case 1: return true;
    case 2: return false;
    default: return baseCntryIdx == 222 || baseCntryIdx == 60;
    }
}

void SetTaxResidencyFromArea(TEngineContext &ctx, const TCityDataRecord &city)
{
    if (ctx.taxResidencyFixed)
        return;
    const TCountries &countries = ctx.db.Countries();
    const TCountryRec *c = countries.Country(city.cntryIdx);
    // Index 0, or an index without a record, falls back to the US record, and to an empty record
    // if that is missing too.
    if (city.cntryIdx == 0 || !c)
        c = countries.Country(UsCountryIdx);
    ctx.taxResidency = c ? c->f : TCountryFileRec();
}

void FixTaxResidency(TEngineContext &ctx, int cntryIdx)
{
    const TCountryRec *c = ctx.db.Countries().Country(cntryIdx);
    ctx.taxResidency = c ? c->f : TCountryFileRec();
    ctx.taxResidencyFixed = true;
}

void ReleaseTaxResidency(TEngineContext &ctx)
{
    ctx.taxResidencyFixed = false;
}

bool UsesBracketTaxMethod(const TEngineContext &ctx)
{
    // A zero code, which includes the all-zero residency before any base area is taken, also
    // selects the bracket tables.
    const int code = ctx.taxResidency.countryCode;
    return code == 0 || code == 30 || code == 193;
}

long double IncomeTax(TEngineContext &ctx, const TCityDataRecord &taxCity, long double e, int f)
{
    if (!UsesBracketTaxMethod(ctx)) {
        const TCountryFileRec &t = ctx.taxResidency;
        long double x0, y0, x1, y1;
        // The percentage rate runs linearly from (15,080, low rate) to (threshold, threshold
        // rate), then on to (1,000,000, high rate). For example, with a threshold of 50,000 and
        // rates of 10 and 20, earnings of 32,540 get 15%, a tax of 4,881. The socialRate percent
        // of earnings up to the ceiling is then added.
        if (e <= t.taxThreshold) {
            x0 = 15080.0L;
            y0 = t.taxRateLow;
            x1 = t.taxThreshold;
            y1 = t.taxRateThreshold;
        } else {
            x0 = t.taxThreshold;
            y0 = t.taxRateThreshold;
            x1 = 1000000.0L;
            y1 = t.taxRateHigh;
        }
        // Equal ends give a flat rate of y0 rather than a division by zero.
        const long double slope = x1 == x0 ? 0.0L : Dbl((y1 - y0) / (x1 - x0));
        const long double intercept = Dbl(y0 - x0 * slope);
        const long double tax = St(e * ((e * slope + intercept) * 0.01L));
        return St(tax + t.socialRate * 0.01L * std::min(e, static_cast<long double>(t.socialCeiling)));
    }

    const TStates &states = ctx.db.States();
    // A user-defined state uses its own index. Areas outside North America, or without a usable
    // state, take the default Canadian or US tax state.
    int stateIdx = taxCity.stateIdx == UserDefStateIdx ? taxCity.usrStateIdx : taxCity.stateIdx;
    const bool canada = taxCity.cntryIdx == CanadaCountryIdx;
    if (!IsNorthAmerican(taxCity.cntryIdx) || stateIdx == 0 || stateIdx == UserDefStateIdx)
        stateIdx = canada ? DefaultCanadaTaxState : DefaultUSTaxState;
    const TStateFileRec *state = states.State(stateIdx);
    static const std::array<std::int16_t, TStateFileRec::TaxRates> kNoRates{};
    const auto &stateRates = state ? state->taxRates : kNoRates;
    // The family tables hold sizes 1..8, the range the inputs accept.
    const int row = std::clamp(f, 1, 8) - 1;
    const TFamTaxTable &fam = canada ? states.FFamTaxCanada : states.FFamStateTaxData;
    auto rate = [&](int k) -> long double { return stateRates[k - 1] + fam[row * TStateFileRec::TaxRates + k - 1]; };

    // k becomes the first bracket whose limit reaches e, and stays 18 beyond 999,999. It is raised
    // to at least 2, so that k - 1 names a lower limit. For example, 30,000 gives k = 3, which
    // interpolates between the 24,000 and 36,000 rates.
    int k = 18;
    for (int i = 1; i <= 18; ++i) {
        if (kLimits[i] >= e) {
            k = i;
            break;
        }
    }
    k = std::max(k, 2);
    const long double lo = rate(k - 1);
    const long double hi = rate(k);
    const long double slope = St((hi - lo) / (kLimits[k] - kLimits[k - 1]));
    const long double intercept = St(lo - slope * kLimits[k - 1]);
    // Rates are in hundredths of a percent, and the city or county amount is added to the rate.
    // For example, a rate of 500 on earnings of 40,000 gives 2,000.
    long double r = St(slope * e + intercept);
    r = St(r + ctx.db.CityCountyTax().Tax(taxCity));
    return St(r * 0.0001L * e);
}

long double PayrollTax(bool inUS, double e)
{
    if (!inUS)
        return 0.0L;
    // The tax is 6.2% of earnings up to 112,000; above that it is the 6,944 this gives at 112,000.
    // Outside the US it is 0.
    if (e > 112000.0)
        return 6944.0L;
    return Dbl(e * 0.062L);
}
