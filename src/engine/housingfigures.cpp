/*
 * Backs one side of the housing dialog. The constructor copies the area and its housing
 * assumptions, and LoadEntries fills the seven entries from that copy. EntryChanged records an
 * edit and marks it user-set, and Update writes the entries back into the copy and computes the
 * panel figures. Each line is figured on the house value divided by the display currency's rate,
 * then multiplied by Factor.
 */
#include "engine/housingfigures.h"

#include "engine/currency.h"
#include "engine/housing.h"
#include "engine/numbers.h"

using eng::Round;
using eng::St;

THousePay::THousePay(const TCountries &countries, const TCityDataRecord &city, long double houseValue)
    : cityData(city), houseTemp(city.houseUser), houseVal(houseValue), countries_(countries)
{
}

long double THousePay::Factor() const
{
    return CtryCurrencyCost(countries_, 1.0L, cityData.cntryIdx, cityData.currency);
}

long double THousePay::MaxUtilities() const
{
    return 999999.0L * EstExchgRate(countries_, cityData.currency);
}

void THousePay::LoadEntries()
{
    entries_[EntMort] = houseTemp.mort;
    entries_[EntIntr] = houseTemp.intr;
    entries_[EntPTax] = houseTemp.pTax;
    entries_[EntMain] = houseTemp.main;
    entries_[EntIns] = houseTemp.ins;
    entries_[EntTerm] = houseTemp.term;
    // A utilities amount the user did not set takes the area default. It is then rounded and
    // converted into the display currency for showing.
    if (!houseTemp.user[THouseUserRecord::UserUtil])
        houseTemp.util = houseTemp.utilDef;
    entries_[EntUtil] = CtryCurrencyCost(countries_, Round(houseTemp.util), cityData.cntryIdx, cityData.currency);
}

void THousePay::EntryChanged(int tag, long double value)
{
    if (tag < 1 || tag > EntCount)
        return;
    entries_[std::size_t(tag)] = value;
    // Entry tags 1..7 map to user flags 0..6. An out-of-range tag changes nothing.
    houseTemp.user[std::size_t(tag - 1)] = true;
}

THousePanelFigures THousePay::Update()
{
    // The entries show percentages; the formulas take fractions.
    auto frac = [this](int tag) { return entries_[std::size_t(tag)] * 0.01L; };
    const long double f = Factor();
    // v is the value the mortgage and percentage lines are figured on. Each of those results is
    // multiplied back by f.
    const long double v = eng::Dbl(houseVal / EstExchgRate(countries_, cityData.currency));
    THousePanelFigures out;
    out.housePrice = houseVal;
    houseTemp.mort = entries_[EntMort];
    out.loan = St(houseVal * frac(EntMort));
    houseTemp.term = entries_[EntTerm];
    houseTemp.intr = entries_[EntIntr];
    out.principal = St(FirstYearPrincipal(houseTemp, double(v)) * f);
    out.payments = St(Round(MonthlyMortgagePayment(houseTemp, double(v)) * 12.0L) * f);
    // Interest is whatever remains of the year's payments after the first-year principal.
    out.interest = out.payments - out.principal;
    houseTemp.pTax = entries_[EntPTax];
    out.pTax = Round(frac(EntPTax) * v) * f;
    houseTemp.main = entries_[EntMain];
    out.main = Round(frac(EntMain) * v) * f;
    houseTemp.ins = entries_[EntIns];
    out.ins = Round(frac(EntIns) * v) * f;
    // Utilities are kept in the assumptions divided by the factor, which undoes the conversion
    // applied in LoadEntries.
    houseTemp.util = entries_[EntUtil] / f;
    out.util = Round(entries_[EntUtil]);
    // The total is the sum of the lines as the window shows them (whole
    // amounts), so that the column adds up; the report adds its lines so too.
    out.total = Round(out.payments) + Round(out.pTax) + Round(out.main) + Round(out.ins) + out.util;
    return out;
}
