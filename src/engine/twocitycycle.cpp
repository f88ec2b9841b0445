#include "engine/twocitycycle.h"

#include "areas/areadatabase.h"
#include "areas/states.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "engine/numbers.h"
#include "engine/taxes.h"
#include "engine/userinputs.h"

using eng::Round;

namespace {
QString Whole(long double v)
{
    return FormatNumber(v, 0, 0, true);
}

bool InRange(long double v, const TTwoCityCycle::TRange &r, const QString &field, QString *error)
{
    if (v >= r.min && v <= r.max)
        return true;
    if (error)
        *error = field + QStringLiteral(" must be between ") + Whole(r.min) + QStringLiteral(" and ") + Whole(r.max)
                 + QStringLiteral(".");
    return false;
}
} // namespace

TTwoCityCycle::TTwoCityCycle(TEngineContext &ctx, TInform inform)
    : ctx_(ctx), inform_(std::move(inform))
{
}

int TTwoCityCycle::BaseCurrency() const
{
    return ctx_.baseCity.currency;
}

void TTwoCityCycle::Inform(const QString &text) const
{
    if (inform_)
        inform_(text);
}

void TTwoCityCycle::Start(const TCityDataRecord &base, const TCityDataRecord &dest)
{
    const std::uint8_t oldBaseCurrency = ctx_.baseCity.currency;
    ctx_.baseCity = base;
    if (userCurrency_ && oldBaseCurrency != 0)
        ctx_.baseCity.currency = oldBaseCurrency;
    SetTaxResidencyFromArea(ctx_, ctx_.baseCity);
    // A new screen shows the destination in the base area's currency.
    ctx_.destCity = dest;
    ctx_.destCity.currency = ctx_.baseCity.currency;
    StoreUsrInpInForm();
    CalculateCOL(0);
}

void TTwoCityCycle::CalculateCOL(int fieldTag)
{
    TCalcCosts &calc = *ctx_.calc;
    TUserInputs &inp = *ctx_.inputs;
    calc.baseCityCntryIdx = ctx_.baseCity.cntryIdx;
    calc.toCityCntryIdx = ctx_.destCity.cntryIdx;
    if (!form_.own && form_.sqft > MaxSquareFeet(ctx_, false)) {
        form_.sqft = MaxSquareFeet(ctx_, false);
        inp.fUserInp.fUser[InpSqFt] = false;
    }
    StoreFormInUsrInp();
    inp.SetDefault(fieldTag, fieldTag, false, true);
    inp.SetAllDefaults(false);
    inp.SetDefault(1, InpCount, false, true);
    calc.InitBase(ctx_.baseCity, adjMisc_, ctx_.destCity.cntryIdx);
    calc.CalcDestCityCol(ctx_.baseCity, ctx_.destCity);
    StoreUsrInpInForm();
}

void TTwoCityCycle::StoreFormInUsrInp()
{
    if (form_.own && (!IsNorthAmerican(ctx_.baseCity.cntryIdx) || !IsNorthAmerican(ctx_.destCity.cntryIdx))) {
        Inform(QStringLiteral("International data collected only for renter's cost profiles."));
        form_.own = false;
    }
    TUserInputs &inp = *ctx_.inputs;
    const TCountries &countries = ctx_.db.Countries();
    inp.fEarnings = FromUSDollars(countries, BaseCurrency(), inp.fEarnUS);
    inp.fUserInp.fSqFt = form_.sqft;
    inp.fUserInp.fFamSize = std::uint8_t(form_.famSize);
    inp.fUserInp.fAutos = std::uint8_t(form_.autos);
    inp.fUserInp.fAutoMpy = form_.miles;
    inp.fUserInp.fAutoVal = FromUSDollars(countries, BaseCurrency(), inp.fUserInp.fAutoValUS);
    inp.fUserInp.fOwn = form_.own;
    inp.fCurrency = std::uint8_t(BaseCurrency());
}

void TTwoCityCycle::StoreUsrInpInForm()
{
    const TUserInputs &inp = *ctx_.inputs;
    form_.earnings = FromUSDollars(ctx_.db.Countries(), BaseCurrency(), inp.fEarnUS);
    form_.own = inp.fUserInp.fOwn;
    form_.sqft = inp.fUserInp.fSqFt;
    form_.famSize = inp.fUserInp.fFamSize;
    form_.autos = inp.fUserInp.fAutos;
    form_.miles = inp.fUserInp.fAutoMpy;
    form_.autoValue = inp.fUserInp.fAutoVal;
}

TTwoCityCycle::TRange TTwoCityCycle::EarningsRange() const
{
    const TCountries &countries = ctx_.db.Countries();
    const TCityDataRecord &b = ctx_.baseCity;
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
    return {static_cast<long double>(MinSquareFeet(form_.own)), static_cast<long double>(MaxSquareFeet(ctx_, form_.own))};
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
    if (baseCurrency == 0 && destCurrency == 0)
        return;
    userCurrency_ = true;
    if (baseCurrency != 0)
        ctx_.baseCity.currency = std::uint8_t(baseCurrency);
    if (destCurrency != 0)
        ctx_.destCity.currency = std::uint8_t(destCurrency);
    CalculateCOL(0);
}

bool TTwoCityCycle::EnterEarnings(long double value, QString *error)
{
    if (!InRange(value, EarningsRange(), QStringLiteral("Annual Earnings"), error))
        return false;
    form_.earnings = value;
    ctx_.inputs->fEarnUS = ToUSDollars(ctx_.db.Countries(), BaseCurrency(), value);
    CalculateCOL(-1);
    return true;
}

void TTwoCityCycle::EnterOwn(bool own)
{
    ctx_.calc->fBaseCost[CatHomeValue].usr = false;
    ctx_.calc->fDestCost[CatHomeValue].usr = false;
    form_.own = own;
    CalculateCOL(InpOwn);
}

bool TTwoCityCycle::EnterSqFt(int value, QString *error)
{
    const TRange r = SqFtRange();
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
    if (value == 0) {
        ctx_.inputs->fUserInp.fAutoValUS = Real48();
        ctx_.inputs->fUserInp.fUser[InpAutoVal] = true;
    }
    CalculateCOL(InpAutos);
    return true;
}

bool TTwoCityCycle::EnterAutoValue(long double value, QString *error)
{
    if (!InRange(value, AutoValueRange(), QStringLiteral("Total Value"), error))
        return false;
    if (value != 0.0L && form_.autos == 0) {
        value = 0.0L;
        Inform(QStringLiteral("Zero autos means zero auto value"));
    }
    form_.autoValue = value;
    ctx_.inputs->fUserInp.fAutoValUS = ToUSDollars(ctx_.db.Countries(), BaseCurrency(), value);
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
