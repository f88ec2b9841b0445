/*
 * Runs the two-city comparison without a window. Each user action edits the areas, the form or the
 * household and then runs CalculateCOL. That method copies the form into the household, builds a
 * TPricingInput from the cycle's state and prices it. It then writes the returned inputs, areas
 * and house defaults back and refreshes the form from the household. Earnings are held in US
 * dollars and converted into the base area's currency on every store and show, so changing a
 * display currency leaves earnUS as it was. The Enter methods check a value's range first and
 * recalculate only when it passes; the Default and Set methods clear or set the user-set flags
 * that the next pricing reads.
 */
#include "engine/twocitycycle.h"

#include "areas/areadatabase.h"
#include "areas/states.h"
#include "base/textutil.h"
#include "engine/calccontext.h"
#include "engine/calccosts.h"
#include "engine/currency.h"
#include "engine/numbers.h"
#include "engine/taxes.h"
#include "engine/userinputs.h"

using eng::Round;

namespace {
// Formats a limit with no decimals for the range messages.
QString Whole(long double v)
{
    return FormatNumber(v, 0, 0, true);
}

// Inclusive at both ends: with {1, 8}, both 1 and 8 pass, while 9 fails with "Family Size must be
// between 1 and 8.". A null error still returns false, just without a message.
bool InRange(long double v, const TTwoCityCycle::TRange &r, const QString &field, QString *error)
{
    if (v >= r.min && v <= r.max)
        return true;
    if (error)
        *error = field + QStringLiteral(" must be between ") + Whole(r.min) + QStringLiteral(" and ") + Whole(r.max)
                 + QStringLiteral(".");
    return false;
}

// A household at its defaults for a base area: earnings 80,000 US dollars,
// every input at its default, before any destination is known.
void NewHousehold(const TEngineContext &settings, const TCityDataRecord &base, TTwoCityCycle::THousehold &h)
{
    // A temporary calculation context seeded with the base area lets TUserInputs work out the
    // inputs and their defaults; only the inputs, defaults and earnings are kept.
    TCalcContext c(settings);
    c.baseCity = base;
    const TUserInputs inp(c);
    h.user = inp.fUserInp;
    h.defaults = inp.fDefaults;
    h.earnUS = inp.fEarnUS;
    h.earnings = inp.fEarnings;
}

} // namespace

TTwoCityCycle::TTwoCityCycle(TEngineContext &ctx, TInform inform)
    : ctx_(ctx), inform_(std::move(inform))
{
}

int TTwoCityCycle::BaseCurrency() const
{
    return base_.currency;
}

void TTwoCityCycle::Inform(const QString &text) const
{
    if (inform_)
        inform_(text);
}

long double TTwoCityCycle::EarnUS() const
{
    return hasHousehold_ ? eng::L(household_.earnUS) : 80000.0L;
}

bool TTwoCityCycle::InputUserSet(int tag) const
{
    // A tag outside 1..InpCount gives false instead of indexing the flags.
    return tag >= 1 && tag <= InpCount && household_.user.fUser[std::size_t(tag)];
}

// Neither this nor SetBaseArea changes the tax residency or runs a cycle.
void TTwoCityCycle::SetAreas(const TCityDataRecord &base, const TCityDataRecord &dest)
{
    base_ = base;
    dest_ = dest;
}

void TTwoCityCycle::SetBaseArea(const TCityDataRecord &base)
{
    base_ = base;
}

void TTwoCityCycle::Start(const TCityDataRecord &base, const TCityDataRecord &dest)
{
    // Every Start goes back to total cost equals earnings and clears the user-currency mark. The
    // household is made only once, so later Starts keep the user's inputs.
    adjMisc_ = true;
    userCurrency_ = false;
    base_ = base;
    SetTaxResidencyFromArea(ctx_, base_);
    // A new screen shows the destination in the base area's currency.
    dest_ = dest;
    dest_.currency = base_.currency;
    if (!hasHousehold_) {
        NewHousehold(ctx_, base_, household_);
        hasHousehold_ = true;
    }
    // The form is filled from the household before the cycle, because CalculateCOL starts by
    // copying the form into the household; stale fields from an earlier screen would otherwise
    // overwrite it.
    ShowHouseholdInForm();
    CalculateCOL(0);
}

void TTwoCityCycle::CalculateCOL(int fieldTag)
{
    // A renter's size above the cap for the two countries is cut to the cap and its user-set flag
    // cleared. For example, with a cap of 2000, an entry of 2500 becomes 2000.
    if (!form_.own && form_.sqft > MaxRenterSqFt()) {
        form_.sqft = MaxRenterSqFt();
        household_.user.fUser[InpSqFt] = false;
    }
    StoreFormInHousehold();
    TPricingInput in = PricingInput();
    // fieldTag names the field just left: 0 for none and -1 for earnings, as EnterEarnings passes.
    result_ = PriceAfterInput(ctx_.db, in, fieldTag);
    // Pricing can change the inputs and both areas, so its copies replace the cycle's own before
    // the form is shown again.
    household_.user = in.household;
    household_.defaults = in.defaults;
    household_.earnings = in.earnings;
    base_ = result_.base;
    dest_ = result_.dest;
    ctx_.houseDefaults = result_.houseDefaults;
    ShowHouseholdInForm();
}

TPricingInput TTwoCityCycle::PricingInput() const
{
    TPricingInput in;
    in.base = base_;
    in.dest = dest_;
    in.earnUS = household_.earnUS;
    in.earnings = household_.earnings;
    in.household = household_.user;
    in.defaults = household_.defaults;
    in.options = TPricingOptions::FromSettings(ctx_, adjMisc_);
    in.houseDefaults = ctx_.houseDefaults;
    in.savedBase = ctx_.savedBase;
    in.savedDest = ctx_.savedDest;
    // The previous cycle's costs go in, so amounts the user typed over (usr) carry into the next
    // price.
    in.baseCosts = result_.baseCost;
    in.destCosts = result_.destCost;
    return in;
}

void TTwoCityCycle::StoreFormInHousehold()
{
    // An owner profile is kept only when both areas are North American; otherwise the form is
    // switched to renter and an information box is sent.
    if (form_.own && (!IsNorthAmerican(base_.cntryIdx) || !IsNorthAmerican(dest_.cntryIdx))) {
        Inform(QStringLiteral("International data collected only for renter's cost profiles."));
        form_.own = false;
    }
    TInpDataRec &u = household_.user;
    const TCountries &countries = ctx_.db.Countries();
    // Display earnings are always recomputed from the US-dollar master, so they follow the base
    // column's current currency.
    household_.earnings = FromUSDollars(countries, BaseCurrency(), household_.earnUS);
    u.fSqFt = form_.sqft;
    u.fFamSize = std::uint8_t(form_.famSize);
    u.fAutos = std::uint8_t(form_.autos);
    u.fAutoMpy = form_.miles;
    // The auto value comes from the stored US amount rather than form_.autoValue; EnterAutoValue
    // has already converted the typed value into fAutoValUS.
    u.fAutoVal = FromUSDollars(countries, BaseCurrency(), u.fAutoValUS);
    u.fOwn = form_.own;
}

void TTwoCityCycle::ShowHouseholdInForm()
{
    const TInpDataRec &u = household_.user;
    form_.earnings = FromUSDollars(ctx_.db.Countries(), BaseCurrency(), household_.earnUS);
    form_.own = u.fOwn;
    form_.sqft = u.fSqFt;
    form_.famSize = u.fFamSize;
    form_.autos = u.fAutos;
    form_.miles = u.fAutoMpy;
    form_.autoValue = u.fAutoVal;
}

int TTwoCityCycle::MaxRenterSqFt() const
{
    return MaxRenterSquareFeet(ctx_.db.Countries(), base_.cntryIdx, dest_.cntryIdx);
}

TTwoCityCycle::TRange TTwoCityCycle::EarningsRange() const
{
    const TCountries &countries = ctx_.db.Countries();
    const TCityDataRecord &b = base_;
    // The minimum wage is converted out of the base country's own currency into US dollars, then
    // into the display currency. The upper limit is 999,999 US dollars shown in that currency,
    // rounded.
    const long double wage = ctx_.db.States().MinimumWage(b.stateIdx, b.cntryIdx);
    const Real48 wageUS = ToUSDollars(countries, b.cntryIdx, wage);
    return {Round(FromUSDollars(countries, BaseCurrency(), wageUS)),
            Round(FromUSDollars(countries, BaseCurrency(), 999999.0L))};
}

TTwoCityCycle::TRange TTwoCityCycle::AutoValueRange() const
{
    return {0.0L, Round(FromUSDollars(ctx_.db.Countries(), BaseCurrency(), 999999.0L))};
}

TTwoCityCycle::TRange TTwoCityCycle::SqFtRange() const
{
    // The minimum depends on owning. Owners may go up to 9999 square feet, while renters are held
    // to the two countries' renter cap.
    return {static_cast<long double>(MinSquareFeet(form_.own)),
            static_cast<long double>(form_.own ? 9999 : MaxRenterSqFt())};
}

void TTwoCityCycle::ChooseArea(int cityTag, const TCityDataRecord &city, bool userCurrency)
{
    // The area itself, whatever currency it is shown in and whatever housing
    // assumptions the last calculation left in it.
    auto identity = [](TCityDataRecord c) {
        c.currency = 0;
        c.houseUser = THouseUserRecord();
        QByteArray out;
        c.encode(out);
        return out;
    };
    // A base choice releases a fixed residency first, so SetTaxResidencyFromArea below follows the
    // new base.
    if (cityTag == 0)
        ReleaseTaxResidency(ctx_);
    const bool changed = identity(cityTag == 0 ? base_ : dest_) != identity(city);
    TCityDataRecord c = city;
    if (cityTag == 0) {
        // With userCurrency, the new base keeps the column's current currency. Otherwise the
        // destination is shown in the new base's currency, as Start does.
        if (userCurrency)
            c.currency = base_.currency;
        else
            dest_.currency = c.currency;
        base_ = c;
        SetTaxResidencyFromArea(ctx_, base_);
    } else {
        // A destination keeps the column's currency once one is set (nonzero).
        if (dest_.currency != 0)
            c.currency = dest_.currency;
        dest_ = c;
    }
    // Only a different area drops that column's typed amounts; the other column keeps its own.
    if (changed)
        for (TCostValue &v : (cityTag == 0 ? result_.baseCost : result_.destCost).c)
            v.usr = false;
    CalculateCOL(0);
}

void TTwoCityCycle::ReloadArea(int cityTag, const TCityDataRecord &fresh)
{
    TCityDataRecord &side = cityTag == 0 ? base_ : dest_;
    // The column keeps its display currency. No cycle runs, so the caller decides when to reprice.
    const std::uint8_t currency = side.currency;
    side = fresh;
    side.currency = currency;
}

void TTwoCityCycle::SetTotalCostEqualsEarnings(bool on)
{
    adjMisc_ = on;
    CalculateCOL(0);
}

void TTwoCityCycle::SetTaxEqualization(int option)
{
    ctx_.taxEqualization = option;
    CalculateCOL(0);
}

void TTwoCityCycle::SetTaxResidency(int cntryIdx)
{
    FixTaxResidency(ctx_, cntryIdx);
    CalculateCOL(0);
}

void TTwoCityCycle::SetCurrencies(int baseCurrency, int destCurrency)
{
    // When both arguments are 0 nothing happens: there is no mark and no cycle.
    if (baseCurrency == 0 && destCurrency == 0)
        return;
    userCurrency_ = true;
    if (baseCurrency != 0)
        base_.currency = std::uint8_t(baseCurrency);
    if (destCurrency != 0)
        dest_.currency = std::uint8_t(destCurrency);
    CalculateCOL(0);
}

void TTwoCityCycle::RestoreDefaultCurrency()
{
    // Each column's country index serves as its currency, the same code that SetCurrencies takes.
    base_.currency = base_.cntryIdx;
    dest_.currency = dest_.cntryIdx;
    CalculateCOL(0);
}

bool TTwoCityCycle::EnterEarnings(long double value, QString *error)
{
    if (!InRange(value, EarningsRange(), QStringLiteral("Annual Earnings"), error))
        return false;
    form_.earnings = value;
    // Only the US-dollar master is stored; the next StoreFormInHousehold derives the display
    // earnings from it.
    household_.earnUS = ToUSDollars(ctx_.db.Countries(), BaseCurrency(), value);
    CalculateCOL(-1);
    return true;
}

void TTwoCityCycle::EnterOwn(bool own)
{
    // A typed home value in either column is dropped before owning or renting changes.
    result_.baseCost[CatHomeValue].usr = false;
    result_.destCost[CatHomeValue].usr = false;
    form_.own = own;
    CalculateCOL(InpOwn);
}

bool TTwoCityCycle::EnterSqFt(int value, QString *error)
{
    const TRange r = SqFtRange();
    // The limits come from SqFtRange for the current own setting, with a message of their own
    // instead of InRange's.
    if (value < r.min || value > r.max) {
        if (error)
            *error = QStringLiteral("The inputted value is outside of the country-specific range and will be reset.  "
                                    "Please select a value between ")
                     + Whole(r.min) + QStringLiteral(" and ") + Whole(r.max) + QStringLiteral(" square feet.");
        return false;
    }
    form_.sqft = value;
    CalculateCOL(InpSqFt);
    return true;
}

bool TTwoCityCycle::EnterFamSize(int value, QString *error)
{
    if (!InRange(value, {1, 8}, QStringLiteral("Family Size"), error))
        return false;
    form_.famSize = value;
    CalculateCOL(InpFamSize);
    return true;
}

bool TTwoCityCycle::EnterAutos(int value, QString *error)
{
    if (!InRange(value, {0, 99}, QStringLiteral("Number Owned"), error))
        return false;
    form_.autos = value;
    // Zero autos also zeroes the stored auto value and marks it user-set.
    if (value == 0) {
        household_.user.fAutoValUS = Real48();
        household_.user.fUser[InpAutoVal] = true;
    }
    CalculateCOL(InpAutos);
    return true;
}

bool TTwoCityCycle::EnterAutoValue(long double value, QString *error)
{
    if (!InRange(value, AutoValueRange(), QStringLiteral("Total Value"), error))
        return false;
    // A nonzero value with zero autos is stored as 0 after an information box; the call still
    // returns true.
    if (value != 0.0L && form_.autos == 0) {
        value = 0.0L;
        Inform(QStringLiteral("Zero autos means zero auto value"));
    }
    form_.autoValue = value;
    household_.user.fAutoValUS = ToUSDollars(ctx_.db.Countries(), BaseCurrency(), value);
    CalculateCOL(InpAutoVal);
    return true;
}

bool TTwoCityCycle::EnterMiles(int value, QString *error)
{
    if (!InRange(value, {0, 999999}, QStringLiteral("Miles/Year"), error))
        return false;
    form_.miles = value;
    CalculateCOL(InpAutoMpy);
    return true;
}

void TTwoCityCycle::SetName(const QString &name)
{
    // The name is cut to 25 characters; no cycle runs.
    household_.name = name.left(25);
}

void TTwoCityCycle::DefaultInputs(int tag, bool all)
{
    // Clearing the user-set flag lets the next cycle put the fresh default
    // into the field and the household alike.
    TInpDataRec &u = household_.user;
    if (all) {
        for (int i = 1; i <= InpCount; ++i)
            u.fUser[std::size_t(i)] = false;
    } else if (tag >= 1 && tag <= InpCount) {
        u.fUser[std::size_t(tag)] = false;
    }
}

void TTwoCityCycle::SetCost(int col, int cat, long double value)
{
    // Column 1 is the base; any other value selects the destination. The US amount is converted
    // from that column's display currency.
    const TCityDataRecord &city = col == 1 ? base_ : dest_;
    TCostValue &c = (col == 1 ? result_.baseCost : result_.destCost)[cat];
    c.v = value;
    c.usv = ToUSDollars(ctx_.db.Countries(), city.currency, value);
    c.usr = true;
    CalculateCOL(0);
}

void TTwoCityCycle::DefaultCost(int col, int cat, bool withHousing)
{
    if (withHousing) {
        // A copy of the house defaults with every user flag cleared replaces both the context's
        // saved record and the column area's assumptions.
        THouseUserRecord h = ctx_.houseDefaults;
        h.user.fill(false);
        (col == 1 ? ctx_.savedBase : ctx_.savedDest) = h;
        (col == 1 ? base_ : dest_).houseUser = h;
    }
    (col == 1 ? result_.baseCost : result_.destCost)[cat].usr = false;
    CalculateCOL(0);
}

void TTwoCityCycle::DefaultCostsAndHousing()
{
    // Covers every category from CatHousing through CatPctNational inclusive, in both columns.
    for (int i = CatHousing; i <= CatPctNational; ++i) {
        result_.baseCost[i].usr = false;
        result_.destCost[i].usr = false;
    }
    THouseUserRecord h = ctx_.houseDefaults;
    h.user.fill(false);
    ctx_.savedBase = h;
    ctx_.savedDest = h;
    base_.houseUser = h;
    dest_.houseUser = h;
}

void TTwoCityCycle::SetHousing(const THouseUserRecord &base, const THouseUserRecord &dest)
{
    // No cycle runs; the caller reprices.
    base_.houseUser = base;
    dest_.houseUser = dest;
}
