/*
 * Prices comparisons on throwaway calculators, so that the callers' objects stay as they were.
 * Price and PriceAfterInput each build a scratch TCalcContext from the input. They load the
 * destination, the housing settings and the user-typed cost arrays, run InitBase and then
 * CalcDestCityCol, and move the results out. TLevelPricer keeps one scratch engine for its whole
 * lifetime and reuses it for every area and level. On each call it rewrites the household fields
 * and its own copy of the area.
 */
#include "engine/pricing.h"

#include "areas/areadatabase.h"
#include "engine/calccontext.h"
#include "engine/numbers.h"
#include "engine/taxes.h"

#include <memory>

using eng::L;
using eng::St;

TPricingOptions TPricingOptions::FromSettings(const TEngineSettings &settings, bool totalCostEqualsEarnings)
{
    TPricingOptions o;
    o.taxEqualization = settings.taxEqualization;
    o.totalCostEqualsEarnings = totalCostEqualsEarnings;
    o.taxResidency = settings.taxResidency;
    return o;
}

void TPricingOptions::ApplyTo(TEngineSettings &settings) const
{
    settings.taxEqualization = taxEqualization;
    settings.taxResidency = taxResidency;
}

namespace {
// A calculator of its own for one price: the arithmetic of TCalcCosts on
// copies, so that pricing leaves every other object as it was. Its two
// countries stay at the calculator's defaults unless the caller sets them.
struct TScratchEngine
{
    TScratchEngine(TRaData &db, const TCityDataRecord &base, const TPricingOptions &options, const TInpDataRec &user,
                   const TInpDataRec &defaults, Real48 earnUS, Real48 earnings)
        : ctx(db)
    {
        // The base area and tax options go into the scratch context before the inputs and
        // calculator are built. The calculator comes after the inputs because it keeps a reference
        // to them.
        ctx.baseCity = base;
        options.ApplyTo(ctx);
        ctx.inputs = std::make_unique<TUserInputs>(ctx, user, defaults, earnUS, earnings, base.currency);
        ctx.calc = std::make_unique<TCalcCosts>(ctx, *ctx.inputs);
    }

    TCalcContext ctx;
};
} // namespace

namespace {
TPricingResult PriceOn(TScratchEngine &e, const TPricingInput &in)
{
    TCalcContext &ctx = e.ctx;
    ctx.destCity = in.dest;
    ctx.houseDefaults = in.houseDefaults;
    ctx.savedBase = in.savedBase;
    ctx.savedDest = in.savedDest;
    TCalcCosts &calc = *ctx.calc;
    calc.fBaseCost = in.baseCosts;
    calc.fDestCost = in.destCosts;
    // The two countries are taken from the areas, replacing the calculator's defaults of the US
    // and Canada.
    calc.baseCityCntryIdx = in.base.cntryIdx;
    calc.toCityCntryIdx = in.dest.cntryIdx;
    calc.InitBase(ctx.baseCity, in.options.totalCostEqualsEarnings, ctx.destCity.cntryIdx);
    calc.CalcDestCityCol(ctx.baseCity, ctx.destCity);

    TPricingResult r;
    // The scratch engine ends with this call, so its area records are moved out rather than
    // copied.
    r.base = std::move(ctx.baseCity);
    r.dest = std::move(ctx.destCity);
    r.national = std::move(calc.fNatCity);
    r.baseCost = calc.fBaseCost;
    r.destCost = calc.fDestCost;
    r.natCost = calc.fNatCost;
    r.diffCost = calc.fDiffCost;
    r.miscAdj = calc.fMiscAdj;
    r.natEarn = calc.fNatEarn;
    r.segment = calc.fStruc;
    r.taxEqualized = calc.TaxEqualize;
    r.houseDefaults = ctx.houseDefaults;
    return r;
}
} // namespace

TPricingResult Price(TRaData &db, const TPricingInput &in)
{
    TScratchEngine e(db, in.base, in.options, in.household, in.defaults, in.earnUS, in.earnings);
    return PriceOn(e, in);
}

TPricingResult PriceAfterInput(TRaData &db, TPricingInput &in, int field)
{
    TScratchEngine e(db, in.base, in.options, in.household, in.defaults, in.earnUS, in.earnings);
    TUserInputs &inp = *e.ctx.inputs;
    e.ctx.calc->baseCityCntryIdx = in.base.cntryIdx;
    e.ctx.calc->toCityCntryIdx = in.dest.cntryIdx;
    inp.SetDefault(field, field, false, true);
    inp.SetAllDefaults(false);
    inp.SetDefault(1, InpCount, false, true);
    // The recomputed household, defaults and earnings are written back into in. The caller keeps
    // them for its next step, and the comparison below is priced with them.
    in.household = inp.fUserInp;
    in.defaults = inp.fDefaults;
    in.earnings = inp.fEarnings;
    return PriceOn(e, in);
}

struct TLevelPricer::TScratch
{
    // The engine starts with empty inputs and zero earnings, and Price fills in what each level
    // needs. Whether taxes follow the base area is decided once, from the option and the base
    // area's country.
    TScratch(TRaData &db, const TCityDataRecord &base, const TPricingOptions &options)
        : engine(db, base, options, TInpDataRec(), TInpDataRec(), Real48(), Real48()),
          equalize(TaxEqualizes(options.taxEqualization, base.cntryIdx))
    {
        // Pricing the national average only ever rewrites its default utilities.
        engine.ctx.calc->fNatCity = base.cntryIdx == CanadaCountryIdx ? db.CanNatCity() : db.USNatCity();
    }

    TScratchEngine engine;
    const bool equalize;
    TCityDataRecord area;
};

TLevelPricer::TLevelPricer(TRaData &db, const TCityDataRecord &base, const TPricingOptions &options)
    : s_(std::make_unique<TScratch>(db, base, options))
{
}

TLevelPricer::~TLevelPricer() = default;

TLevelPrice TLevelPricer::Price(const TCityDataRecord &area, const TLevelPricingInput &in)
{
    TLevelPrice price;
    const long double e = in.earnUS;
    // A zero or negative level gives an all-zero price.
    if (e <= 0.0L)
        return price;
    TCalcContext &ctx = s_->engine.ctx;
    const TCityDataRecord &base = ctx.baseCity;
    TUserInputs &inp = *ctx.inputs;
    TCalcCosts &calc = *ctx.calc;

    // The household of the level: the default renter of its profile, at the
    // profile's family size as the user would see it offered.
    inp.fEarnUS = Real48(e);
    // The profile supplies two family sizes: the displayed one goes into the inputs and the other
    // into the defaults. Square feet come from the level's national-equivalent earnings in the
    // base area.
    const TInpDataRec p = DefaultProfile(ctx, e);
    inp.fUserInp.fOwn = false;
    inp.fUserInp.fFamSize = p.fFamSizeDisp;
    inp.fDefaults.fFamSize = p.fFamSize;
    long double natE = 0;
    NationalEquivalentEarnings(base.data, e, natE);
    inp.fUserInp.fSqFt = DefaultSquareFeet(ctx, false, natE);

    // The household is taxed as a comparison taxes it: at its own family size.
    const TCityDataRecord &taxCity = in.national || s_->equalize ? base : area;
    price.tax = IncomeTax(ctx, taxCity, e, inp.fUserInp.fFamSize);
    const long double payroll = St(PayrollTax(area.cntryIdx == UsCountryIdx, double(e)));
    if (payroll > price.tax)
        price.tax = payroll;
    long double total = price.tax;

    TCostArray scratch;
    // Both passes write into the same scratch array. The housing default read afterwards is the
    // one left by the area's pass.
    calc.CalcHouseVal(calc.fNatCity, scratch, true);
    TCityDataRecord &a = s_->area;
    a = area;
    calc.CalcHouseVal(a, scratch, false);
    price.housing = L(scratch[CatHousing].defv);
    total += price.housing;

    // Each amount is added to the total in turn: the sum's rounding follows.
    const int seg = in.segment >= 1 && in.segment <= 3 ? in.segment : 1;
    const long double ne = in.natEarn;
    // Above the base area's top spending, the base area's costs are scaled by the area's fourth
    // pcts column over the base's, or by 1 when the base has 0. For example, 100 and 120 turn
    // 5,000 into 6,000. Transportation first grows 2% per member of the default family size, so 4
    // members add 8%.
    if (e > in.baseTopSpending) {
        for (int j = CatConsumables; j <= CatHealth; ++j) {
            long double c = CategoryCost(base.data, j, seg, ne);
            if (j == CatTransport)
                c = St(c * (1.0L + p.fFamSize * 0.02L));
            const std::int32_t basePct = base.data.pcts[j - 1][3];
            const long double ratio =
                basePct == 0 ? 1.0L : static_cast<long double>(area.data.pcts[j - 1][3]) / basePct;
            const long double amount = St(c * ratio);
            price.spending += amount;
            total += amount;
        }
    } else {
        // At or below that level, the area's own costs are used, and miscellaneous is included.
        // Consumables and health go through the calculator's adjustments, and transportation grows
        // 2% per member of the displayed family size.
        for (int j = CatConsumables; j <= CatMisc; ++j) {
            TCostValue c;
            c.defv = Real48(CategoryCost(area.data, j, seg, ne));
            if (j == CatConsumables)
                calc.Consumables(c, area);
            else if (j == CatTransport)
                c.defv = Real48(L(c.defv) * (1.0L + p.fFamSizeDisp * 0.02L));
            else if (j == CatHealth)
                calc.Services(c, area);
            price.spending += L(c.defv);
            total += L(c.defv);
        }
    }
    // Outside the national row, the base area's excess over the level is taken off. For example,
    // an area costing 90,000, where the base area costs 85,000 at a level of 80,000, ends at
    // 85,000.
    if (!in.national)
        total -= in.equalizeVal;
    price.total = total;
    return price;
}
