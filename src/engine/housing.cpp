/*
 * Fills an area's housing assumptions and computes mortgage figures from them. SetHouseDefaults
 * first rewrites the context's house defaults from the area's data, so those defaults reflect the
 * last area passed in. The two mortgage functions take the percentages and term from a
 * THouseUserRecord and a house value.
 */
#include "engine/housing.h"

#include "engine/context.h"
#include "engine/numbers.h"

using eng::Dbl;
using eng::Power;
using eng::Round;
using eng::St;

void SetHouseDefaults(TEngineContext &ctx, TCityDataRecord &city, bool reset, bool saved, long double e,
                      bool isBase)
{
    THouseUserRecord &hd = ctx.houseDefaults;
    THouseUserRecord &h = city.houseUser;
    const TcolDataType &d = city.data;

    hd.pTax = eng::R48(d.pTax_4 * 0.01L);
    // Earnings of 400,000 or more raise maintenance and insurance by a tenth. Maintenance becomes
    // main_4 / 10 and insurance ins_4 / 100, each rounded to three decimals; e.g. 150 gives 15 and
    // 1.5.
    const long double k = e >= 400000.0L ? 1.1L : 1.0L;
    const long double m = St(d.main_4 * k);
    hd.main = eng::R48(Round(m * 1000.0L / 10.0L) / 1000.0L);
    const long double n = St(d.ins_4 * k);
    hd.ins = eng::R48(Round(n * 1000.0L / 100.0L) / 1000.0L);

    if (reset) {
        h.user.fill(false);
        h.term = hd.term;
        h.intr = hd.intr;
        h.mort = hd.mort;
        h.pTax = hd.pTax;
        h.main = hd.main;
        h.ins = hd.ins;
        h.util = hd.util;
    }
    // The saved record replaces the whole record, user flags included, so the reset copy above
    // survives only when saved is false.
    if (saved)
        h = isBase ? ctx.savedBase : ctx.savedDest;
    // A term the user did not set becomes 25 years in Canada and 30 elsewhere, and is written back
    // into the house defaults as well.
    if (!h.user[THouseUserRecord::UserTerm]) {
        h.term = eng::R48(city.cntryIdx == CanadaCountryIdx ? 25.0L : 30.0L);
        hd.term = h.term;
    }
    if (!h.user[THouseUserRecord::UserPTax])
        h.pTax = hd.pTax;
    if (!h.user[THouseUserRecord::UserMain])
        h.main = hd.main;
    if (!h.user[THouseUserRecord::UserIns])
        h.ins = hd.ins;
}

long double MonthlyMortgagePayment(const THouseUserRecord &house, double value)
{
    if (house.intr.isZero() || house.term.isZero() || house.mort.isZero())
        return 0.0L;
    // The standard annuity factor r / (1 - (1 + r)^-n) is used, with n = term * 12. For example,
    // 6% over 30 years gives r = 0.005 and a factor of about 0.0059955, so an 80% loan on 100,000
    // pays 480 a month.
    const long double r = Dbl(eng::L(house.intr) * 0.01L / 12.0L);
    const long double f = r / (1.0L - 1.0L / Power(1.0L + r, eng::L(house.term) * 12.0L));
    const long double p = St(eng::L(house.mort) * (0.01L * value) * f);
    return St(Round(p));
}

long double FirstYearPrincipal(const THouseUserRecord &house, double value)
{
    if (house.term.isZero() || house.intr.isZero())
        return 0.0L;
    const long double r = Dbl(eng::L(house.intr) / 12.0L * 0.01L);
    const long double p = Dbl(Power(1.0L + r, eng::L(house.term) * 12.0L));
    const long double loan = Dbl(eng::L(house.mort) * 0.01L * value);
    const long double q = Power(1.0L + r, 12.0L);
    // The balance after twelve payments is loan * (p - q) / (p - 1), with p = (1 + r)^n and q = (1
    // + r)^12. The principal repaid is the loan less that balance.
    const long double balance = Dbl((p - q) * loan / (p - 1.0L));
    return St(Round(loan - balance));
}
