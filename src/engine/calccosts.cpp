/*
 * Prices one calculation's household budget for a base area, a national reference area and a
 * destination area. InitBase must run first: it picks the national area by the base country, fixes
 * the data level (fStruc) and national equivalent earnings, and prices the national area before
 * the base, because base pricing reads fNatCity's default utilities and fNatCost's transport.
 * CalcDestCityCol then prices the destination, reusing those members. Each category keeps a local
 * default (defv), a US-dollar amount (usv) and a shown-currency amount (v); a set usr flag keeps a
 * user's usv through conversions until DefaultAllCosts clears it.
 */
#include "engine/calccosts.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "engine/calccontext.h"
#include "engine/currency.h"
#include "engine/housing.h"
#include "engine/numbers.h"
#include "engine/taxes.h"
#include "engine/userinputs.h"

using eng::Dbl;
using eng::Round;
using eng::L;
using eng::St;

namespace {
// Canadian per-kilometre rates (hundredths of a cent) of the eight province
// groups, for the first 6,500 km, the next tier and the rest.
struct TKmRates
{
    // a applies to the first 6,500 km, b from 6,500 to 12,900 km, and c beyond that.
    long double a, b, c;
};
// Indexed by ProvinceGroup; entry 0 is the all-zero row for state codes outside every group.
constexpr TKmRates kKmRates[9] = {
    {0, 0, 0},
    {746.0L, 560.8L, 473.7L}, {703.3L, 594.0L, 495.8L}, {682.7L, 582.9L, 495.8L}, {714.3L, 616.2L, 516.3L},
    {568.9L, 485.8L, 413.2L}, {736.6L, 627.2L, 527.5L}, {803.1L, 660.6L, 549.7L}, {612.4L, 502.8L, 422.6L},
};

// Maps a state code to its row in kKmRates; any code not listed gives 0, which makes MileageRate
// return 0.
int ProvinceGroup(int stateCode)
{
    switch (stateCode) {
    case 57: case 59: case 66: return 1;
    case 58: case 63: return 2;
    case 60: case 64: return 3;
    case 61: return 4;
    case 62: return 5;
    case 65: return 6;
    case 67: case 68: case 76: return 7;
    case 69: case 0: return 8;
    default: return 0;
    }
}

// Scales the national allowance by how the city's category cost at data level 2 and 24,000
// earnings compares with the national one, then subtracts the city's own allowance. For example, a
// city cost 1.2 times the national one with a national allowance of 100 and a city allowance of
// 110 leaves a shortfall of 10 before currency conversion. A negative result counts as no
// shortfall.
long double PerDiemShortfall(TEngineContext &ctx, const TCityDataRecord &city, int currency, int row,
                             long double cityAllowance, long double natAllowance)
{
    const TCityDataRecord &nat = ctx.db.USNatCity();
    const long double natCost = CategoryCost(nat.data, row, 2, 24000.0L);
    // A national cost of 0 would make the ratio undefined, so there is no shortfall.
    if (natCost == 0.0L)
        return 0.0L;
    long double x = St(CategoryCost(city.data, row, 2, 24000.0L) * natAllowance / natCost - cityAllowance);
    x = CtryCurrencyCost(ctx.db.Countries(), x, city.cntryIdx, currency);
    return x < 0.0L ? 0.0L : x;
}
} // namespace

// Reads the category's shares (millionths) at data levels s and s+1, turns them into amounts with
// DataLevel, fits a line through the two points and evaluates it at earnings e. s must be at least
// 1, since it indexes pcts[row - 1][s - 1].
long double CategoryCost(const TcolDataType &data, int row, int s, long double e)
{
    const long double y1 = St(data.pcts[row - 1][s - 1] * 0.000001L * DataLevel(s));
    const long double y2 = St(data.pcts[row - 1][s] * 0.000001L * DataLevel(s + 1));
    long double slope = 0, intercept = 0;
    LineThrough(s, y1, y2, slope, intercept);
    return St(slope * e + intercept);
}

long double PerDiemLodgingShortfall(TEngineContext &ctx, const TCityDataRecord &city, int currency)
{
    // Lodging is data row 1 and is compared with the with-housing allowance.
    return PerDiemShortfall(ctx, city, currency, 1, city.data.allwnc_wh, ctx.db.USNatCity().data.allwnc_wh);
}

long double PerDiemFoodShortfall(TEngineContext &ctx, const TCityDataRecord &city, int currency)
{
    // Food is data row 3 and is compared with the without-housing allowance.
    return PerDiemShortfall(ctx, city, currency, 3, city.data.allwnc_woh, ctx.db.USNatCity().data.allwnc_woh);
}

// Outside Canada this is one flat rate; within Canada it is the average rate of the tiered
// per-kilometre table for the yearly distance per vehicle.
long double MileageRate(const TCalcContext &ctx, int cntryIdx, int stateCode)
{
    if (cntryIdx != CanadaCountryIdx)
        return 0.396L;
    const int g = ProvinceGroup(stateCode);
    if (g == 0)
        return 0.0L;
    const TInpDataRec &u = ctx.inputs->fUserInp;
    // The distance the tiers apply to is fAutoMpy divided by 0.62137 and by the vehicle count.
    // With no vehicles, or a distance of 0, 1 km is used so that cost / km stays defined.
    long double km = u.fAutos == 0 ? 1.0L : u.fAutoMpy / 0.62137L / u.fAutos;
    if (km == 0.0L)
        km = 1.0L;
    const TKmRates &t = kKmRates[g];
    long double cost;
    // For example, 10,000 km in group 1 costs 6,500 × 746.0 + 3,500 × 560.8 = 6,811,800, an
    // average of 681.18 per km.
    if (km <= 6500.0L)
        cost = km * t.a;
    else if (km <= 12900.0L)
        cost = 6500.0L * t.a + (km - 6500.0L) * t.b;
    else
        cost = 6500.0L * t.a + 6500.0L * t.b + (km - 12900.0L) * t.c;
    long double rate = St(cost / km);
    // The average is scaled by 0.001 and divided by 0.62137, then converted from Canadian to US
    // dollars.
    if (rate != 0.0L)
        rate = L(ToUSDollars(ctx.db.Countries(), CanadaCountryIdx, rate * 0.001L / 0.62137L));
    return rate;
}

TCalcCosts::TCalcCosts(TCalcContext &ctx, TUserInputs &usrInp)
    : fUserInfo(usrInp), ctx_(ctx)
{
}

// Sets up every member that CalcDestCityCol relies on. Pricing the national area first is needed
// because base pricing reads fNatCity.houseUser.utilDef and fNatCost's transport.
void TCalcCosts::InitBase(TCityDataRecord &baseCity, bool miscAdj, std::uint8_t pToCityCtryIdx)
{
    TaxEqualize = TaxEqualizes(ctx_.taxEqualization, baseCity.cntryIdx);
    fBaseCity = baseCity;
    toCityCntryIdx = pToCityCtryIdx;
    fNatCity = baseCity.cntryIdx == CanadaCountryIdx ? ctx_.db.CanNatCity() : ctx_.db.USNatCity();
    const long double e = L(fUserInfo.fEarnUS);
    SetHouseDefaults(ctx_, fNatCity, false, true, e, true);
    SetHouseDefaults(ctx_, baseCity, false, true, e, true);
    baseCityCntryIdx = baseCity.cntryIdx;
    long double natE = 0;
    // fStruc is the data level for CategoryCost, and fNatEarn is the earnings at which every
    // area's categories are evaluated.
    fStruc = std::uint8_t(NationalEquivalentEarnings(baseCity.data, e, natE));
    fNatEarn = eng::R48(natE);

    Calculate(fNatCity, fNatCost, 3);
    Calculate(baseCity, fBaseCost, 1);

    ConvertCosts(baseCity, fBaseCost, 1, 6);
    long double sum = 0;
    for (int i = 1; i <= 6; ++i)
        sum += L(fBaseCost[i].usv);
    const long double s = Dbl(sum);
    // fMiscAdj is how far categories 1 to 6 in US dollars exceed the earnings. For example, a sum
    // of 52,000 against earnings of 50,000 gives 2,000, which AddUpTotals then takes off the
    // miscellaneous amount.
    fMiscAdj = miscAdj ? eng::R48(s - e) : Real48();

    // Runs after fMiscAdj is set, so the national miscellaneous amount is reduced by it as well.
    AddUpTotals(fNatCity, fNatCost, true);
    // Only the miscellaneous amount changes from here: the categories
    // before it stay as converted above.
    AddUpTotals(baseCity, fBaseCost, false, CatMisc);
    // With the adjustment, the base total shown is the user's earnings themselves.
    if (miscAdj)
        fBaseCost[CatTotal].v = fUserInfo.fEarnings;
}

// Needs InitBase to have run first: it reads fBaseCost, fNatEarn, fStruc and TaxEqualize. It fills
// fDestCost, the differences in fDiffCost, and the percentages of the base total.
void TCalcCosts::CalcDestCityCol(const TCityDataRecord &baseCity, TCityDataRecord &destCity)
{
    const TCountries &countries = ctx_.db.Countries();
    SetHouseDefaults(ctx_, destCity, false, true, L(fUserInfo.fEarnUS), false);
    Calculate(destCity, fDestCost, 2);
    // With tax equalization the destination is charged the base area's taxes.
    if (TaxEqualize)
        fDestCost[CatTaxes].defv = fBaseCost[CatTaxes].defv;

    // Above the base area's top data level the destination follows the base
    // area's amounts, scaled by the level-4 shares.
    if (L(fUserInfo.fEarnUS) > LevelSpending(baseCity.data, 4)) {
        for (int cat = CatConsumables; cat <= CatHealth; ++cat) {
            const std::int32_t basePct = baseCity.data.pcts[cat - 1][3];
            const long double ratio =
                basePct == 0 ? 1.0L : static_cast<long double>(destCity.data.pcts[cat - 1][3]) / basePct;
            // For example, a base amount of 3,000 with level-4 shares of 120,000 (destination) and
            // 100,000 (base) gives 3,600. A base share of 0 leaves the ratio at 1.
            fDestCost[cat].defv = eng::R48(L(fBaseCost[cat].defv) * ratio);
        }
    }

    for (int i = 1; i <= CatPerDiemFood; ++i)
        if (L(fDestCost[i].usv) < 0.0L)
            fDestCost[i].usv = Real48();
    AddUpTotals(destCity, fDestCost, false);

    const bool sameCurrency = destCity.currency == baseCity.currency;
    for (int i = 1; i <= CatPerDiemFood; ++i) {
        if (i == CatPctNational)
            continue;
        // In the same currency the shown amounts are subtracted directly. Otherwise the US-dollar
        // difference is converted into the base currency, so each difference reads in the base
        // area's currency.
        fDiffCost[i].v = sameCurrency
                             ? eng::R48(L(fDestCost[i].v) - L(fBaseCost[i].v))
                             : FromUSDollars(countries, baseCity.currency, L(fDestCost[i].usv) - L(fBaseCost[i].usv));
    }

    fBaseCost[CatPctBase].v = eng::R48(100.0L);
    const long double baseTotal = L(fBaseCost[CatTotal].usv);
    // For example, totals of 55,000 and 50,000 give 110 and a difference of 10. A zero base total
    // leaves the destination percentage at 0.
    fDestCost[CatPctBase].v = baseTotal != 0.0L ? eng::R48(100.0L * L(fDestCost[CatTotal].usv) / baseTotal) : Real48();
    fDiffCost[CatPctBase].v = eng::R48(L(fDestCost[CatPctBase].v) - 100.0L);
}

// cityIdx 3 is the national area and 1 is the base. The steps run in order: the home value is
// converted before TaxMod reads its usv, and TaxMod adjusts the income tax computed just above it.
void TCalcCosts::Calculate(TCityDataRecord &city, TCostArray &costs, int cityIdx)
{
    const bool national = cityIdx == 3;
    CalcHouseVal(city, costs, national);
    ConvertCosts(city, costs, CatHomeValue, CatHomeValue);
    const long double natEarn = L(fNatEarn);
    for (int cat = CatConsumables; cat <= CatMisc; ++cat)
        costs[cat].defv = eng::R48(CategoryCost(city.data, cat, fStruc, natEarn));
    // For the base area the tax is worked out on the stored fBaseCity rather than the argument.
    costs[CatTaxes].defv = eng::R48(IncomeTax(ctx_, cityIdx == 1 ? fBaseCity : city, L(fUserInfo.fEarnUS),
                                            fUserInfo.fUserInp.fFamSize));
    TransMod(costs[CatTransport], city, national);
    TaxMod(costs, city);
    Consumables(costs[CatConsumables], city);
    Services(costs[CatHealth], city);
    costs[CatPerDiemLodging].defv = eng::R48(city.data.allwnc_wh);
    costs[CatPerDiemFood].defv = eng::R48(city.data.allwnc_woh);
}

// firstStale is the first category whose usv and v are converted again; the per-diem categories
// are always converted again. The share of the national total is 100 for the national area itself,
// or when national totals are zero.
void TCalcCosts::AddUpTotals(const TCityDataRecord &city, TCostArray &costs, bool national, int firstStale)
{
    const TCountries &countries = ctx_.db.Countries();
    // A miscellaneous amount set by the user is kept. Otherwise fMiscAdj is taken off in US
    // dollars and the result is turned back into local money, by dividing by what one local unit
    // is worth.
    if (!costs[CatMisc].usr) {
        const long double f = USdolCost(countries, 1.0L, city.cntryIdx);
        const long double cur = USdolCost(countries, L(costs[CatMisc].defv), city.cntryIdx);
        costs[CatMisc].defv = eng::R48(St(cur - L(fMiscAdj)) / f);
    }
    ConvertCosts(city, costs, firstStale, CatHomeValue);
    ConvertCosts(city, costs, CatPerDiemLodging, CatPerDiemFood);

    long double v = 0, usv = 0, defv = 0;
    for (int i = CatHousing; i <= CatMisc; ++i) {
        v = St(v + L(costs[i].v));
        usv = St(usv + L(costs[i].usv));
        defv = St(defv + L(costs[i].defv));
    }
    costs[CatTotal].v = eng::R48(v);
    costs[CatTotal].usv = eng::R48(usv);
    costs[CatTotal].defv = eng::R48(defv);

    const long double natTotal = L(fNatCost[CatTotal].usv);
    if (!fNatCost[CatTotal].v.isZero() && natTotal != 0.0L && !national)
        costs[CatPctNational].v = eng::R48(100.0L * usv / natTotal);
    else
        costs[CatPctNational].v = eng::R48(100.0L);
}

// Rebuilds usv from defv, except for user-set entries, and v from usv in the city's shown
// currency. A negative amount is raised to 0, except miscellaneous, which fMiscAdj can push below
// zero.
void TCalcCosts::ConvertCosts(const TCityDataRecord &city, TCostArray &costs, int first, int last) const
{
    // USdolCost and FromUSDollars with their rates read once.
    const TCountries &countries = ctx_.db.Countries();
    const long double base = BaseExchgRate(countries, city.cntryIdx);
    const long double est = EstExchgRate(countries, city.cntryIdx);
    const long double shown = EstExchgRate(countries, city.currency);
    for (int i = first; i <= last; ++i) {
        TCostValue &c = costs[i];
        if (!c.usr)
            c.usv = eng::R48(Round(USdolCostAt(L(c.defv), base, est)));
        long double usv = L(c.usv);
        if (i != CatMisc && usv < 0.0L) {
            c.usv = Real48();
            usv = 0.0L;
        }
        c.v = FromUSDollarsAt(usv, shown);
    }
}

// Scales by share for each person over or under the country's default household size. For example,
// 1,000 with share 0.25, 4 people and a default of 2 gives 1,000 + 1,000 × 0.25 × 2 / 2 = 1,250.
void TCalcCosts::FamilyAdjust(TCostValue &cRec, const TCityDataRecord &city, long double share) const
{
    const int d = ctx_.db.Countries().DefFamSize(city.cntryIdx);
    // A country without a default household size has nothing to scale by.
    if (d == 0)
        return;
    const int f = fUserInfo.fUserInp.fFamSize;
    const long double x = L(cRec.defv);
    cRec.defv = eng::R48(x + x * share * (f - d) / d);
}

void TCalcCosts::Consumables(TCostValue &cRec, const TCityDataRecord &city) const
{
    FamilyAdjust(cRec, city, 0.25L);
}

void TCalcCosts::Services(TCostValue &cRec, const TCityDataRecord &city) const
{
    FamilyAdjust(cRec, city, 0.2L);
}

// Adjusts the transport default for the user's distance, vehicle value and vehicle count against
// the defaults, then applies an earnings floor and household size.
void TCalcCosts::TransMod(TCostValue &cRec, const TCityDataRecord &city, bool national) const
{
    const TInpDataRec &u = fUserInfo.fUserInp;
    const TInpDataRec &d = fUserInfo.fDefaults;
    const long double m = IsNorthAmerican(city.cntryIdx)
                              ? MileageRate(ctx_, city.cntryIdx, ctx_.db.States().StateCode(city.stateIdx))
                              : 0.6336L;
    long double defv = L(cRec.defv);
    if (d.fAutoMpy > 0) {
        // When the user drives less than the default, the cut is limited to 20% fixed plus 80%
        // scaled by the distance ratio. For example, a default of 5,000 with 6,000 against 12,000
        // and rate 0.396 would drop to 2,624, but the floor keeps it at 3,000.
        const long double floor = St(defv * 0.2L + defv * (0.8L * u.fAutoMpy) / d.fAutoMpy);
        defv = St(defv + m * (u.fAutoMpy - d.fAutoMpy));
        if (u.fAutoMpy < d.fAutoMpy && defv < floor)
            defv = floor;
    }
    const long double defVal = L(d.fAutoValUS);
    if (defVal > 0.0L)
        defv = St(defv + defv * 0.05L * (L(u.fAutoValUS) - defVal) / defVal);

    // Each vehicle above or below the default moves the amount by 313, scaled for non-national
    // areas by r, the area's level relative to the national default.
    const int autoDiff = (int(u.fAutos) - int(d.fAutos)) * 313;
    long double r = 1.0L;
    if (!national) {
        // A national default equal to the automobile adjustment leaves nothing
        // to scale by; the adjustment then counts in full.
        const long double divisor = L(fNatCost[CatTransport].defv) - autoDiff;
        if (divisor != 0.0L)
            r = St(defv / divisor);
    }
    defv = St(defv + r * autoDiff);

    const long double minimum = L(fUserInfo.fEarnUS) * 0.0178L;
    if (defv < minimum)
        defv = St(minimum);
    // For example, 3 people multiply the amount by 1.06.
    cRec.defv = eng::R48(defv * (1.0L + u.fFamSize * 0.02L));
}

// Adds 300 per person of difference from the default household size, relative to the national
// default utilities. For example, 2,000 with 2 more people and a national default of 2,400 gives
// 2,500.
long double TCalcCosts::FamilyUtilities(long double util) const
{
    const long double natDef = L(fNatCity.houseUser.utilDef);
    // National data without default utilities give no family-size adjustment.
    if (natDef == 0.0L)
        return util;
    const int famDiff = int(fUserInfo.fUserInp.fFamSize) - int(fUserInfo.fDefaults.fFamSize);
    return St(util + util * (famDiff * 300.0L) / natDef);
}

long double TCalcCosts::Utilities(TCityDataRecord &city, bool national) const
{
    const long double earnUS = L(fUserInfo.fEarnUS);
    const long double u = St(city.data.utilFac * 0.001L);
    // Earnings above 72,000 are priced at 72,000 with the default floor area, and a share of that
    // amount that grows with earnings is then added.
    const long double e = St(earnUS > 72000.0L ? 72000.0L : earnUS);
    auto h = [u](long double sq, long double ee) {
        return St(ee * (u * (0.11155L - 0.00000078L * ee)) * (sq / 2200.0L));
    };
    long double util = h(fUserInfo.fUserInp.fSqFt, e);
    if (earnUS > 72000.0L) {
        long double x = h(DefaultSquareFeet(ctx_, fUserInfo.fUserInp.fOwn, 72000.0L), 72000.0L);
        x = St((x * earnUS / 936999.0L + x * 0.932764L) - x);
        util = St(util + x);
    }
    // The national default is stored before the household-size adjustment, because FamilyUtilities
    // divides by it; other areas store the adjusted value.
    if (national)
        city.houseUser.utilDef = eng::R48(util);
    util = FamilyUtilities(util);
    if (!national)
        city.houseUser.utilDef = eng::R48(util);
    return util;
}

void TCalcCosts::CalcHouseVal(TCityDataRecord &city, TCostArray &costs, bool national)
{
    long double util = Utilities(city, national);
    const TInpDataRec &u = fUserInfo.fUserInp;
    const TcolDataType &d = city.data;
    TCostValue &house = costs[CatHousing];
    TCostValue &value = costs[CatHomeValue];

    // Owners: the value line passes through the average house price at 2,200 sq ft and through
    // aveHouse × 1000 / sqftFac at 1,240 sq ft. A sqftFac of 0 gives a value of 0.
    if (u.fOwn) {
        long double a = 0, b = 0;
        if (d.sqftFac != 0) {
            const long double ave = d.aveHouse;
            b = St((ave - ave / d.sqftFac * 1000.0L) / 960.0L);
            a = St(ave - b * 2200.0L);
        }
        value.defv = eng::R48(a + b * u.fSqFt);
        ConvertCosts(city, costs, CatHomeValue, CatHomeValue);
        const long double v = L(value.usv);
        const THouseUserRecord &h = city.houseUser;
        // Utilities the user entered replace the computed ones.
        if (h.user[THouseUserRecord::UserUtil])
            util = L(h.util);
        house.defv = eng::R48(MonthlyMortgagePayment(h, double(v)) * 12.0L + Round(util)
                            + Round(v * L(h.pTax) * 0.01L) + Round(v * L(h.main) * 0.01L)
                            + Round(v * L(h.ins) * 0.01L));
        return;
    }

    // Renters: rent is interpolated between the two table sizes around the floor area, and
    // extrapolated below 401 or above 2,200. For example, 1,200 sq ft uses rent[1] at 900 and
    // rent[2] at 1,560.
    static constexpr long double kSizes[5] = {0, 401.0L, 900.0L, 1560.0L, 2200.0L};
    const int b = u.fSqFt < 900 ? 1 : u.fSqFt < 1560 ? 2 : 3;
    const long double r1 = d.rent[std::size_t(b - 1)], r2 = d.rent[std::size_t(b)];
    const long double slope = St((r2 - r1) / (kSizes[b + 1] - kSizes[b]));
    const long double intercept = St(r1 - slope * kSizes[b]);
    value.defv = eng::R48(slope * u.fSqFt + intercept);
    // At 24,000 earnings or less, renters' utilities use a separate formula and replace the amount
    // Utilities gave.
    if (L(fUserInfo.fEarnUS) <= 24000.0L) {
        const long double e = St(L(fUserInfo.fEarnUS));
        const long double uf = St(d.utilFac * 0.001L);
        util = St((e * (0.0578L - 0.000000667L * e)) * uf * (u.fSqFt / 900.0L));
        if (national)
            city.houseUser.utilDef = eng::R48(util);
        util = FamilyUtilities(util);
    }
    house.defv = eng::R48(L(value.defv) * 12.0L + util);
    if (value.usr)
        house.defv = eng::R48(L(house.defv) + (L(value.usv) - L(value.defv)) * 12.0L);
}

// Taxes are never below the payroll tax. US owners whose first-year interest and property tax
// exceed the standard amount lose the average rate above payroll tax on both. For example,
// earnings of 100,000, tax 20,000, payroll 7,650 and 15,000 deducted give 20,000 − 0.1235 × 15,000
// = 18,147.5.
void TCalcCosts::TaxMod(TCostArray &costs, const TCityDataRecord &city) const
{
    const long double earnUS = L(fUserInfo.fEarnUS);
    long double d = L(costs[CatTaxes].defv);
    const long double p = St(PayrollTax(city.cntryIdx == UsCountryIdx, double(earnUS)));
    if (d < p)
        d = p;
    // Earnings never reach 0 through the inputs; no rate means no deduction.
    const long double rate = earnUS != 0.0L ? St((d - p) / earnUS) : 0.0L;
    if (fUserInfo.fUserInp.fOwn && city.cntryIdx == UsCountryIdx) {
        const long double v = L(costs[CatHomeValue].usv);
        const THouseUserRecord &h = city.houseUser;
        long double interest = St(MonthlyMortgagePayment(h, double(v)) * 12.0L - FirstYearPrincipal(h, double(v)));
        // Interest is capped at the mortgage rate applied to 1,100,000.
        const long double cap = St(L(h.intr) * 0.01L * 1100000.0L);
        if (interest > cap)
            interest = cap;
        const long double ptax = St(L(h.pTax) * 0.01L * v);
        const long double standard = fUserInfo.fUserInp.fFamSize == 1 ? 6300.0L : 12600.0L;
        if (interest + ptax > standard)
            d = St(d - rate * (interest + ptax));
    }
    costs[CatTaxes].defv = eng::R48(d);
}

// Index 0 clears the base costs and any other index the destination costs, so the next conversion
// recomputes every usv from its default.
void TCalcCosts::DefaultAllCosts(int i)
{
    TCostArray &costs = i == 0 ? fBaseCost : fDestCost;
    for (TCostValue &c : costs.c)
        c.usr = false;
}
