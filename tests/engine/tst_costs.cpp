/*
 * Checks the cost-of-living engine. The rounding and power helpers and the 48-bit stored-real
 * conversions are tested on their own. Currency, profile, housing, transport and tax rules are
 * tested through an engine fixture built afresh in each test, so changes to the countries or
 * inputs don't leak between tests. Most tests pick a base and destination with Start, change one
 * input through the two-city cycle and compare the result with a value worked out in the test,
 * rounding intermediates through St so they match stored values exactly. The _data functions list
 * boundary cases, such as values exactly on a bracket or range limit.
 */
#include "common/enginefixture.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "engine/housing.h"
#include "engine/numbers.h"
#include "engine/calccontext.h"
#include "engine/taxes.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"

#include <QTest>

#include <cmath>

using eng::Round;
using eng::St;

namespace {
// Gives the Real48's long double value, so results can be compared with long double expectations.
long double L(const Real48 &r)
{
    return r.toLongDouble();
}
} // namespace

class TestCosts : public QObject
{
    Q_OBJECT

private slots:
    void roundAndPowers();
    void storedStepMatchesReal48();
    void currencies();
    void sharedCurrencyAndPersistence();
    void newObjectDefaults();
    void profileBrackets_data();
    void profileBrackets();
    void internationalInterpolation();
    void cheapCarsMeanNoCars();
    void squareFeetBounds_data();
    void squareFeetBounds();
    void flatSegment();
    void segmentBetweenLevels();
    void setDefaultClearsEqualFlag();
    void canadianMileage();
    void totalCostEqualsEarnings();
    void taxEqualization_data();
    void taxEqualization();
    void levelFourRule();
    void differentialsAcrossCurrencies();
    void sameAreaBothSides();
    void ownerHouseValue();
    void renterRents_data();
    void renterRents();
    void utilitiesFamilyAdjustment();
    void houseDefaults();
    void mortgage_data();
    void mortgage();
    void bracketTax_data();
    void bracketTax();
    void userDefinedAverageTax();
    void nationalTaxMethod();
    void payrollFloor();
    void deductionThreshold_data();
    void deductionThreshold();
    void transportDivisorZero();
};

void TestCosts::roundAndPowers()
{
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    QCOMPARE(Round(2.5L), 2.0L);
    QCOMPARE(Round(3.5L), 4.0L);
    QCOMPARE(Round(-2.5L), -2.0L);
    QCOMPARE(eng::IntPower(2.0L, 10), 1024.0L);
    const long double x = 1.0034916666666667L;
    // From the lowest bit up: x^5 = x * (x^2)^2.
    QCOMPARE(eng::IntPower(x, 5), x * ((x * x) * (x * x)));
    QCOMPARE(eng::IntPower(x, -2), 1.0L / (x * x));
    // With a whole-number exponent, Power must give exactly what IntPower gives.
    QCOMPARE(eng::Power(x, 360.0L), eng::IntPower(x, 360));
}

void TestCosts::storedStepMatchesReal48()
{
    // Random values, exact ties at the 40th bit, both signs, range ends.
    std::uint64_t seed = 12345;
    // A fixed seed makes the 20,000 values the same on every run.
    auto next = [&seed] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
    QList<long double> values = {0.0L, 1.0L, -1.0L, 0.1L, 1e-38L, 1e38L, 2.9e-39L, 1.7e38L};
    for (int i = 0; i < 20000; ++i) {
        // The top 63 bits divided by 2^63 give m in [0, 1), so 1 + m is a mantissa in [1, 2).
        const long double m = static_cast<long double>(next() >> 1) / 9223372036854775808.0L;
        // Exponents from -100 to 99.
        const int e = int(next() % 200) - 100;
        long double x = std::ldexp(1.0L + m, e);
        if (i % 3 == 0)   // a tie: only the 41st significant bit set below the kept ones
            x = std::ldexp(std::floor(std::ldexp(1.0L + m, 39)) + 0.5L, e - 39);
        values << ((next() & 1) ? -x : x);
    }
    for (long double x : values) {
        // Each value must store the same through St and Real48::store, convert back identically,
        // and round like nearbyint in the default to-nearest-even mode.
        QCOMPARE(St(x), Real48::store(x));
        QVERIFY(eng::R48(x) == Real48(x));
        QCOMPARE(eng::L(Real48(x)), Real48(x).toLongDouble());
        const long double half = std::floor(x) + 0.5L;
        QCOMPARE(Round(half), std::nearbyint(half));
        QCOMPARE(Round(x * 1000.0L), std::nearbyint(x * 1000.0L));
    }
}

void TestCosts::currencies()
{
    TEngineFixture fx;
    TCountries &c = fx.db->Countries();
    // A zero rate leaves amounts unchanged in both directions, as a rate of 1 would.
    c.Country(5)->f.rate1 = Real48(0.0L);
    QCOMPARE(L(FromUSDollars(c, 5, 100.0L)), 100.0L);
    QCOMPARE(USdolCost(c, 100.0L, 5), 100.0L);
    // The stored 0.00001 is compared with the extended constant.
    c.Country(6)->f.rate1 = Real48(0.00001L);
    const long double tiny = Real48::store(0.00001L);
    // A stored rate below 0.00001 gives 1. Whether the stored 0.00001 falls below depends on how
    // it rounds, so the expectation follows the stored value.
    QCOMPARE(EstExchgRate(c, 6), tiny < 0.00001L ? 1.0L : tiny);
    c.Country(6)->f.rate1 = Real48(0.0000100001L);
    // Just above the limit, the stored rate itself is returned.
    QCOMPARE(EstExchgRate(c, 6), Real48::store(0.0000100001L));
    QCOMPARE(EstExchgRate(c, 999), 1.0L);

    QCOMPARE(USdolCost(c, 1.0L, 33), 1.0L);
    c.Country(33)->f.rate1 = Real48(2.5L);
    // Not a plain division by rate1, which would give 0.4.
    QCOMPARE(USdolCost(c, 1.0L, 33), 0.5L);
    // The same amount in the country's own currency.
    QCOMPARE(CtryCurrencyCost(c, 1000.0L, 33, 33), 1250.0L);
}

void TestCosts::sharedCurrencyAndPersistence()
{
    TEngineFixture fx;
    TCountries &c = fx.db->Countries();
    const QDate date(2024, 5, 6);
    // Setting the rate by currency name changes both 60 and 222, while 194 keeps its 0.8.
    c.SetModifiedExchangeRate(QStringLiteral("Euro"), Real48(1.8L), date);
    QCOMPARE(EstExchgRate(c, 60), Real48::store(1.8L));
    QCOMPARE(EstExchgRate(c, 222), Real48::store(1.8L));
    QCOMPARE(EstExchgRate(c, 194), Real48::store(0.8L));
    // After saving, a fresh TCountries read from the fixture folder sees the modified rate, while
    // the base rate of 222 stays 0.9.
    QVERIFY(c.SaveCountryData());
    TCountries reread(fx.dir.path());
    QCOMPARE(EstExchgRate(reread, 222), Real48::store(1.8L));
    QCOMPARE(BaseExchgRate(reread, 222), Real48::store(0.9L));
}

void TestCosts::newObjectDefaults()
{
    TEngineFixture fx;
    fx.ctx->baseCity = fx.Area(QStringLiteral("United States Average"), true);
    fx.ctx->CreateEngine();
    const TInpDataRec &u = fx.ctx->inputs->fUserInp;
    QCOMPARE(u.fOwn, false);
    QCOMPARE(int(u.fFamSize), 4);
    QCOMPARE(int(u.fAutos), 2);
    QCOMPARE(u.fAutoMpy, 30000);
    QCOMPARE(L(u.fAutoValUS), 26667.0L);
    QCOMPARE(u.fSqFt, 2220);
    QCOMPARE(L(fx.ctx->inputs->fEarnings), 80000.0L);
}

void TestCosts::profileBrackets_data()
{
    QTest::addColumn<double>("earnings");
    QTest::addColumn<int>("bracket");
    // Earnings exactly on a limit stay in the higher-numbered bracket; one cent above 60,000 moves
    // to bracket 1.
    QTest::newRow("15,600") << 15600.0 << 4;
    QTest::newRow("36,000") << 36000.0 << 3;
    QTest::newRow("60,000") << 60000.0 << 2;
    QTest::newRow("60,000.01") << 60000.01 << 1;
}

void TestCosts::profileBrackets()
{
    QFETCH(double, earnings);
    QFETCH(int, bracket);
    QCOMPARE(ProfileBracket(Real48::store(earnings)), bracket);
}

void TestCosts::internationalInterpolation()
{
    TEngineFixture fx;
    fx.ctx->baseCity = fx.Area(QStringLiteral("London"), true);
    // Country 194: home 1,000, family 3, 1 car, 20,000 dollars, 8,000 miles.
    const TInpDataRec at = DefaultProfile(*fx.ctx, 36000.0L);
    QCOMPARE(at.fSqFt, 1000);
    QCOMPARE(int(at.fFamSizeDisp), 3);
    QCOMPARE(int(at.fAutos), 1);
    QCOMPARE(at.fAutoMpy, 8000);
    QCOMPARE(L(at.fAutoValUS), 20000.0L);
    // The stored family size is 4 while the displayed one is 3.
    QCOMPARE(int(at.fFamSize), 4);
    // One cent above 36,000, home, mileage and car value are scaled by the ratios in the comments,
    // and the family stays at 4.
    const TInpDataRec above = DefaultProfile(*fx.ctx, Real48::store(36000.01L));
    QCOMPARE(above.fSqFt, 709);          // 1,000 x 1,560 / 2,200
    QCOMPARE(above.fAutoMpy, 5333);      // 8,000 x 20,000 / 30,000
    QCOMPARE(L(above.fAutoValUS), 10734.0L);   // 20,000 x 14,312 / 26,667
    QCOMPARE(int(above.fFamSize), 4);
    QCOMPARE(DefaultProfile(*fx.ctx, 100000.0L).fSqFt, 1000);
}

void TestCosts::cheapCarsMeanNoCars()
{
    TEngineFixture fx;
    fx.ctx->baseCity = fx.Area(QStringLiteral("London"), true);
    fx.db->Countries().Country(194)->f.autoValue = 1200;
    // A car value below 1,000 dollars after scaling removes the cars and the miles altogether.
    const TInpDataRec r = DefaultProfile(*fx.ctx, 40000.0L);   // 1,200 x ~14,900 / 26,667 < 1,000
    QCOMPARE(L(r.fAutoValUS), 0.0L);
    QCOMPARE(int(r.fAutos), 0);
    QCOMPARE(r.fAutoMpy, 0);
}

void TestCosts::squareFeetBounds_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<double>("earnings");
    QTest::addColumn<int>("sqft");
    // The rows pin the floors (750 owner, 200 renter), the ceilings (9,999 owner, 6,000 renter)
    // and the step from 900 to 920 just above 24,000 renter earnings.
    QTest::newRow("owner floor") << true << 1000.0 << 750;
    QTest::newRow("owner 30,000") << true << 30000.0 << 1080;
    QTest::newRow("renter floor") << false << 1000.0 << 200;
    QTest::newRow("renter 24,000") << false << 24000.0 << 900;
    QTest::newRow("renter 24,000.01") << false << 24000.01 << 920;
    QTest::newRow("renter ceiling") << false << 5000000.0 << 6000;
    QTest::newRow("owner ceiling") << true << 5000000.0 << 9999;
}

void TestCosts::squareFeetBounds()
{
    QFETCH(bool, own);
    QFETCH(double, earnings);
    QFETCH(int, sqft);
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Calgary"));
    QCOMPARE(DefaultSquareFeet(*fx.ctx, own, Real48::store(earnings)), sqft);
}

void TestCosts::flatSegment()
{
    long double slope = 0, intercept = 0;
    LineThrough(2, 5000.0L, 5000.0L, slope, intercept);
    // A flat segment gets slope 0.0000001 instead of zero, so inverting the line later doesn't
    // divide by zero; the intercept is taken at 24,000, the lower earnings of segment 2.
    QCOMPARE(slope, Real48::store(0.0000001L));
    QCOMPARE(intercept, Real48::store(5000.0L - slope * 24000.0L));
    // Equal spending at levels 1 and 2: the inverse is very large but finite.
    // Spending of 18,096 at both levels 1 and 2.
    TcolDataType d;
    // Spending at a level is its earnings times pcts / 1,000,000: 15,080 × 1.2 and 24,000 × 0.754
    // both give 18,096.
    d.pcts[0][0] = 1200000;
    d.pcts[0][1] = 754000;
    d.pcts[0][2] = 1000000;
    d.pcts[0][3] = 1000000;
    long double natE = 0;
    // 17,000 falls in segment 1, whose inverse is huge because the segment is flat.
    QCOMPARE(NationalEquivalentEarnings(d, 17000.0L, natE), 1);
    QVERIFY(std::fabs(natE) > 1e9L && std::isfinite(natE));
}

void TestCosts::segmentBetweenLevels()
{
    TcolDataType d;
    // The level earnings 15,080, 24,000, 48,000 and 72,000 times these shares over 1,000,000 give
    // the spending in the comment below.
    const std::int32_t share[4] = {1200000, 1100000, 1000000, 900000};
    for (int j = 0; j < 4; ++j)
        d.pcts[0][j] = share[j];
    // Spending 18,096 / 26,400 / 48,000 / 64,800 at the four levels.
    struct Case { long double e; int seg; long double lo, hi, spendLo, spendHi; };
    // Below level 1 and above level 4 the end segments are extended, and spending of exactly
    // 26,400 already belongs to segment 2. For 30,000: slope (48,000 − 26,400) / 24,000 = 0.9,
    // intercept 4,800, so natE = (30,000 − 4,800) / 0.9 = 28,000.
    const Case cases[] = {{10000, 1, 15080, 24000, 18096, 26400},
                          {26400, 2, 24000, 48000, 26400, 48000},
                          {30000, 2, 24000, 48000, 26400, 48000},
                          {50000, 3, 48000, 72000, 48000, 64800},
                          {90000, 3, 48000, 72000, 48000, 64800}};
    for (const Case &c : cases) {
        long double natE = 0;
        QCOMPARE(NationalEquivalentEarnings(d, c.e, natE), c.seg);
        const long double slope = St((c.spendHi - c.spendLo) / (c.hi - c.lo));
        const long double intercept = St(c.spendLo - slope * c.lo);
        QCOMPARE(natE, St((c.e - intercept) / slope));
    }
}

void TestCosts::setDefaultClearsEqualFlag()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    QString error;
    QVERIFY(fx.cycle->EnterFamSize(2, &error));
    // A value other than the default sets the user flag; entering the default 4 clears it again.
    QVERIFY(fx.cycle->Household().user.fUser[InpFamSize]);
    QVERIFY(fx.cycle->EnterFamSize(4, &error));
    QVERIFY(!fx.cycle->Household().user.fUser[InpFamSize]);
    // Values outside 1 to 8 are refused with the range message.
    QVERIFY(!fx.cycle->EnterFamSize(9, &error));
    QCOMPARE(error, QStringLiteral("Family Size must be between 1 and 8."));
}

void TestCosts::canadianMileage()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Calgary"));
    QString error;
    QVERIFY(fx.cycle->EnterAutos(1, &error));
    QVERIFY(fx.cycle->EnterMiles(12000, &error));
    // The expected rate for 12,000 miles is worked out in kilometres from the fixture's figures,
    // stored per kilometre, then converted to US dollars per mile through country 33.
    const long double km = 12000.0L / 0.62137L;
    const long double cost = 6500.0L * 746.0L + 6500.0L * 560.8L + (km - 12900.0L) * 473.7L;
    const long double rate = St(cost / km);
    const long double expected = L(ToUSDollars(fx.db->Countries(), 33, rate * 0.001L / 0.62137L));
    fx.Mirror();
    QCOMPARE(MileageRate(*fx.ctx, 33, 57), expected);
    QCOMPARE(MileageRate(*fx.ctx, 33, 70), 0.0L);
    QCOMPARE(MileageRate(*fx.ctx, 195, 22), 0.396L);

    // Ottawa's province code 70 is in no group: miles change nothing there.
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Ottawa"));
    // Ottawa's destination transport default is compared before and after two mileage changes.
    const Real48 before = fx.cycle->Result().destCost[CatTransport].defv;
    QVERIFY(fx.cycle->EnterMiles(25000, &error));
    const Real48 lower = fx.cycle->Result().destCost[CatTransport].defv;
    QVERIFY(fx.cycle->EnterMiles(35000, &error));
    QCOMPARE(fx.cycle->Result().destCost[CatTransport].defv, before);
    QCOMPARE(lower, before);
}

void TestCosts::totalCostEqualsEarnings()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    const TPricingResult &calc = fx.cycle->Result();
    // While the setting is on, the base total equals the earnings.
    QCOMPARE(calc.baseCost[CatTotal].v, fx.cycle->Household().earnings);
    const TCostArray on = calc.diffCost;
    const Real48 natOn = calc.natCost[CatTotal].usv;
    // Switching it off clears miscAdj and leaves each category difference unchanged except
    // CatPctNational, while the national total changes.
    fx.cycle->SetTotalCostEqualsEarnings(false);
    QCOMPARE(L(calc.miscAdj), 0.0L);
    for (int i = 1; i <= CatPerDiemFood; ++i)
        if (i != CatPctNational)
            QCOMPARE(L(calc.diffCost[i].v), L(on[i].v));
    QVERIFY(!(calc.natCost[CatTotal].usv == natOn));
}

void TestCosts::taxEqualization_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("equalized");
    // Option 0 leaves the United States base unequalized and equalizes the Paris and Berlin bases;
    // 1 equalizes always, 2 never.
    QTest::newRow("default, United States") << 0 << "Boston" << false;
    QTest::newRow("default, country 60") << 0 << "Paris" << true;
    QTest::newRow("default, country 222") << 0 << "Berlin" << true;
    QTest::newRow("always") << 1 << "Boston" << true;
    QTest::newRow("never") << 2 << "Paris" << false;
}

void TestCosts::taxEqualization()
{
    QFETCH(int, option);
    QFETCH(QString, base);
    QFETCH(bool, equalized);
    TEngineFixture fx;
    fx.ctx->taxEqualization = option;
    fx.Start(base, QStringLiteral("Calgary"));
    const TPricingResult &calc = fx.cycle->Result();
    QCOMPARE(calc.taxEqualized, equalized);
    // Equalized means the destination taxes equal the base taxes.
    QCOMPARE(calc.destCost[CatTaxes].defv == calc.baseCost[CatTaxes].defv, equalized);
}

void TestCosts::levelFourRule()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    QString error;
    // Above level 4 each category's destination cost is the base cost times the ratio of the two
    // areas' level-4 shares.
    QVERIFY(fx.cycle->EnterEarnings(200000.0L, &error));   // Boston spends 86,400 at level 4
    const TPricingResult &calc = fx.cycle->Result();
    for (int cat = CatConsumables; cat <= CatHealth; ++cat) {
        // Categories count from 1 while pcts rows count from 0; column 3 is level 4.
        const long double ratio = static_cast<long double>(fx.cycle->Dest().data.pcts[cat - 1][3])
                                  / fx.cycle->Base().data.pcts[cat - 1][3];
        QCOMPARE(L(calc.destCost[cat].defv), St(L(calc.baseCost[cat].defv) * ratio));
    }
}

void TestCosts::differentialsAcrossCurrencies()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Calgary"));
    fx.cycle->SetCurrencies(0, 33);
    fx.db->Countries().Country(33)->f.rate1 = Real48(1.4L);
    // Recalculated so the new currency choice and rate take effect.
    fx.cycle->CalculateCOL(0);
    const TPricingResult &calc = fx.cycle->Result();
    for (int i = 1; i <= CatPerDiemFood; ++i) {
        if (i == CatPctNational)
            continue;
        // Differences are the dollar difference converted with country 195's rate, while the
        // destination amount uses country 33's.
        QCOMPARE(calc.diffCost[i].v, FromUSDollars(fx.db->Countries(), 195,
                                                    L(calc.destCost[i].usv) - L(calc.baseCost[i].usv)));
    }
    QCOMPARE(calc.destCost[CatConsumables].v,
             FromUSDollars(fx.db->Countries(), 33, L(calc.destCost[CatConsumables].usv)));
}

void TestCosts::sameAreaBothSides()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Boston"));
    const TPricingResult &calc = fx.cycle->Result();
    QCOMPARE(L(calc.destCost[CatPctBase].v), 100.0L);
    // CatTotal is skipped because the base total shows the earnings rather than a computed sum.
    for (int i = 1; i <= CatPctBase; ++i)
        if (i != CatPctNational && i != CatTotal)
            QCOMPARE(L(calc.diffCost[i].v), 0.0L);
    // The base total shows the earnings, the destination its computed sum.
    QCOMPARE(calc.destCost[CatTotal].usv, calc.baseCost[CatTotal].usv);
}

void TestCosts::ownerHouseValue()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Flatville"));
    fx.cycle->EnterOwn(true);
    QString error;
    QVERIFY(fx.cycle->EnterSqFt(2200, &error));
    const TPricingResult &calc = fx.cycle->Result();
    // Boston's 2,200-square-foot house is valued at 500,000.
    QCOMPARE(L(calc.baseCost[CatHomeValue].defv), 500000.0L);
    // Flatville has no square-foot factor: no house, only utilities.
    QCOMPARE(L(calc.destCost[CatHomeValue].defv), 0.0L);
    // The destination housing is then only its default utilities, rounded.
    QCOMPARE(L(calc.destCost[CatHousing].defv), Round(L(fx.cycle->Dest().houseUser.utilDef)));
    // 700 lies below the owner floor of 750 and is refused with the range message.
    QVERIFY(!fx.cycle->EnterSqFt(700, &error));
    QCOMPARE(error, QStringLiteral("The inputted value is outside of the country-specific range and will be "
                                   "reset.  Please select a value between 750 and 9,999 square feet."));
    // Outside North America owning is refused.
    fx.Start(QStringLiteral("Boston"), QStringLiteral("London"));
    fx.cycle->EnterOwn(true);
    QVERIFY(!fx.cycle->Household().user.fOwn);
    QVERIFY(fx.messages.contains(QStringLiteral("International data collected only for renter's cost profiles.")));
}

void TestCosts::renterRents_data()
{
    QTest::addColumn<int>("sqft");
    QTest::addColumn<double>("rent");
    QTest::newRow("401") << 401 << 900.0;
    QTest::newRow("900") << 900 << 1400.0;
    QTest::newRow("1,560") << 1560 << 2000.0;
    QTest::newRow("2,200") << 2200 << 2600.0;
    // The rent in this row is unused: 899 lies on the line from (401, 900) to (900, 1,400), so the
    // expected value, about 1,399, is computed in the test.
    QTest::newRow("899: on the line from 401 to 900") << 899 << 0.0;
}

void TestCosts::renterRents()
{
    QFETCH(int, sqft);
    QFETCH(double, rent);
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    QString error;
    QVERIFY(fx.cycle->EnterSqFt(sqft, &error));
    long double expected = rent;
    if (sqft == 899) {
        const long double slope = St(500.0L / 499.0L);
        const long double intercept = St(900.0L - slope * 401.0L);
        expected = St(slope * 899.0L + intercept);
    }
    QCOMPARE(L(fx.cycle->Result().baseCost[CatHomeValue].defv), expected);
}

void TestCosts::utilitiesFamilyAdjustment()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("United States Average"), QStringLiteral("Springfield"));
    // With a family of four the base utilities match the national ones.
    const Real48 four = fx.cycle->Base().houseUser.utilDef;
    QCOMPARE(four, fx.cycle->Result().national.houseUser.utilDef);
    QString error;
    // A family of one lowers the default utilities by 900.
    QVERIFY(fx.cycle->EnterFamSize(1, &error));
    QCOMPARE(L(fx.cycle->Base().houseUser.utilDef), St(L(four) - 900.0L));

    // National data without default utilities: no adjustment.
    fx.Mirror();
    TCalcCosts &calc = *fx.ctx->calc;
    TCityDataRecord city = fx.ctx->destCity;
    // With utilFac zero in both the national and the destination record, no family adjustment
    // applies and the utilities stay 0.
    city.data.utilFac = 0;
    calc.fNatCity.data.utilFac = 0;
    TCostArray costs;
    calc.CalcHouseVal(calc.fNatCity, costs, true);
    QCOMPARE(L(calc.fNatCity.houseUser.utilDef), 0.0L);
    calc.CalcHouseVal(city, costs, false);
    QCOMPARE(L(city.houseUser.utilDef), 0.0L);
}

void TestCosts::houseDefaults()
{
    TEngineFixture fx;
    TCityDataRecord city = fx.Area(QStringLiteral("Boston"), true);
    // At 400,000 maintenance is 0.99 and one dollar less gives 0.9, so the higher rate starts at
    // 400,000 itself.
    SetHouseDefaults(*fx.ctx, city, true, false, 400000.0L, true);
    QCOMPARE(L(city.houseUser.pTax), St(1.2L));
    QCOMPARE(L(city.houseUser.main), St(0.99L));
    QCOMPARE(L(city.houseUser.ins), St(0.44L));
    QCOMPARE(L(city.houseUser.term), 30.0L);
    SetHouseDefaults(*fx.ctx, city, true, false, 399999.0L, true);
    QCOMPARE(L(city.houseUser.main), St(0.9L));
    TCityDataRecord canada = fx.Area(QStringLiteral("Calgary"), true);
    // A Canadian area defaults to a 25-year term.
    QCOMPARE(L(canada.houseUser.term), 25.0L);
    // A term marked as entered by the user overrides the country default.
    fx.ctx->savedBase.user[THouseUserRecord::UserTerm] = true;
    fx.ctx->savedBase.term = Real48(15.0L);
    SetHouseDefaults(*fx.ctx, canada, false, true, 80000.0L, true);
    QCOMPARE(L(canada.houseUser.term), 15.0L);
}

void TestCosts::mortgage_data()
{
    QTest::addColumn<double>("intr");
    QTest::addColumn<double>("term");
    QTest::newRow("interest 0") << 0.0 << 30.0;
    QTest::newRow("25 years") << 4.19 << 25.0;
    QTest::newRow("30 years") << 4.19 << 30.0;
}

void TestCosts::mortgage()
{
    QFETCH(double, intr);
    QFETCH(double, term);
    THouseUserRecord h = THouseUserRecord::defaults();
    h.intr = Real48(static_cast<long double>(intr));
    h.term = Real48(static_cast<long double>(term));
    const double value = 300000;
    if (intr == 0) {
        QCOMPARE(MonthlyMortgagePayment(h, value), 0.0L);
        QCOMPARE(FirstYearPrincipal(h, value), 0.0L);
        return;
    }
    // The monthly rate is rounded to double first, then fed to the annuity factor r / (1 − (1 +
    // r)^−n) with n = term × 12.
    const long double r = double(L(h.intr) * 0.01L / 12.0L);
    const long double f = r / (1.0L - 1.0L / eng::IntPower(1.0L + r, std::int64_t(term * 12)));
    // 80 × 0.01 × value finances 80 percent of the price: 240,000 of 300,000.
    QCOMPARE(MonthlyMortgagePayment(h, value), Round(St(80.0L * (0.01L * value) * f)));
    const long double payment = term == 30 ? 1172.0L : 1292.0L;   // 240,000 at 4.19 %
    QCOMPARE(MonthlyMortgagePayment(h, value), payment);
    const long double principal = FirstYearPrincipal(h, value);
    // The principal paid in the first year lies between 3,000 and a full year's payments.
    QVERIFY(principal > 3000 && principal < 12 * payment);
}

void TestCosts::bracketTax_data()
{
    QTest::addColumn<double>("earnings");
    QTest::addColumn<int>("k");
    QTest::newRow("5,000 extends bracket 2") << 5000.0 << 2;
    QTest::newRow("10,000 uses bracket 2") << 10000.0 << 2;
    QTest::newRow("50,000") << 50000.0 << 5;
    QTest::newRow("1,500,000 extends bracket 18") << 1500000.0 << 18;
}

void TestCosts::bracketTax()
{
    QFETCH(double, earnings);
    QFETCH(int, k);
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    const TCityDataRecord city = fx.Area(QStringLiteral("Springfield"), false);
    // Massachusetts rates 300 + 10 (k-1); family of 3: 340 + 25 (k-1).
    auto rate = [](int b) -> long double { return 300 + 10 * (b - 1) + 340 + 25 * (b - 1); };
    const long double e = earnings;
    // The rate, in hundredths of a percent, is interpolated between the limits of brackets k-1 and
    // k and applied to the earnings through the 0.0001 factor.
    const long double slope = St((rate(k) - rate(k - 1)) / (TaxBracketLimit(k) - TaxBracketLimit(k - 1)));
    const long double intercept = St(rate(k - 1) - slope * TaxBracketLimit(k - 1));
    const long double expected = St(St(slope * e + intercept) * 0.0001L * e);
    QCOMPARE(IncomeTax(*fx.ctx, city, e, 3), expected);
    // Boston adds its county's 1.5 percent.
    const TCityDataRecord boston = fx.Area(QStringLiteral("Boston"), false);
    // 150 hundredths of a percent is the county's 1.5 percent, added to the rate before it is
    // applied.
    QCOMPARE(IncomeTax(*fx.ctx, boston, e, 3), St(St(St(slope * e + intercept) + 150.0L) * 0.0001L * e));
}

void TestCosts::userDefinedAverageTax()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    TCityDataRecord ave = fx.Area(QStringLiteral("Springfield"), false);
    const long double massachusetts = IncomeTax(*fx.ctx, ave, 50000.0L, 4);
    ave.stateIdx = UserDefStateIdx;
    // The user-defined state with index 2 gives the same tax as Massachusetts.
    ave.usrStateIdx = 2;
    QCOMPARE(IncomeTax(*fx.ctx, ave, 50000.0L, 4), massachusetts);
    ave.usrStateIdx = 0;   // no state: the United States default row
    QVERIFY(IncomeTax(*fx.ctx, ave, 50000.0L, 4) != massachusetts);
}

void TestCosts::nationalTaxMethod()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("London"), QStringLiteral("Berlin"));
    // The London and Berlin pair uses the national method rather than brackets.
    QVERIFY(!UsesBracketTaxMethod(*fx.ctx));
    const TCityDataRecord &city = fx.ctx->destCity;
    // At the threshold of 60,000 the rate is the threshold's 20 percent.
    const long double slope = double((20.0L - 10.0L) / (60000.0L - 15080.0L));
    const long double intercept = double(10.0L - 15080.0L * slope);
    const long double tax = St(60000.0L * ((60000.0L * slope + intercept) * 0.01L));
    // A further 6,000 (12 × 0.01 × 50,000) is added to the income tax.
    QCOMPARE(IncomeTax(*fx.ctx, city, 60000.0L, 4), St(tax + 12 * 0.01L * 50000.0L));
    // The London base pays the same tax as Berlin at these earnings.
    QCOMPARE(IncomeTax(*fx.ctx, fx.ctx->baseCity, 60000.0L, 4), IncomeTax(*fx.ctx, city, 60000.0L, 4));
    // Moving the tax residency to country 195 switches to the bracket method.
    fx.cycle->SetTaxResidency(195);
    QVERIFY(UsesBracketTaxMethod(*fx.ctx));
}

void TestCosts::payrollFloor()
{
    // 6.2 percent up to 112,000: 112,000 × 0.062 = 6,944 is the most charged; false gives no
    // payroll tax.
    QCOMPARE(PayrollTax(true, 112000), 6944.0L);
    QCOMPARE(PayrollTax(true, 200000), 6944.0L);
    QCOMPARE(PayrollTax(false, 200000), 0.0L);
    QCOMPARE(PayrollTax(true, 50000), static_cast<long double>(double(50000 * 0.062L)));
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    QString error;
    QVERIFY(fx.cycle->EnterEarnings(200000.0L, &error));
    QVERIFY(L(fx.cycle->Result().baseCost[CatTaxes].defv) >= 6944.0L);
    // Earnings above 999,999 are refused with the range message.
    QVERIFY(!fx.cycle->EnterEarnings(1000000.0L, &error));
    QCOMPARE(error, QStringLiteral("Annual Earnings must be between 15,080 and 999,999."));
}

void TestCosts::deductionThreshold_data()
{
    QTest::addColumn<double>("pTax");
    QTest::addColumn<bool>("deducted");
    // 3 percent of 420,000 is exactly 12,600 and gives no deduction; 3.01 percent, 12,642, does.
    QTest::newRow("12,600 exactly") << 3.0 << false;
    QTest::newRow("above 12,600") << 3.01 << true;
}

void TestCosts::deductionThreshold()
{
    QFETCH(double, pTax);
    QFETCH(bool, deducted);
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    fx.ctx->inputs->fUserInp.fOwn = true;
    fx.ctx->inputs->fUserInp.fFamSize = 2;
    TCityDataRecord city = fx.ctx->destCity;
    // Interest is zeroed so only the property tax differs between rows.
    city.houseUser.intr = Real48();
    city.houseUser.pTax = Real48(static_cast<long double>(pTax));
    TCostArray costs;
    costs[CatTaxes].defv = Real48(20000.0L);
    costs[CatHomeValue].usv = Real48(420000.0L);
    fx.ctx->calc->TaxMod(costs, city);
    QCOMPARE(L(costs[CatTaxes].defv) < 20000.0L, deducted);
}

void TestCosts::transportDivisorZero()
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Springfield"));
    TCalcCosts &calc = *fx.ctx->calc;
    fx.ctx->inputs->fUserInp.fAutos = 3;   // one more than the default: d = 313
    calc.fNatCost[CatTransport].defv = Real48(313.0L);
    TCostValue c;
    c.defv = Real48(5000.0L);
    // The national transport cost equals the divisor here.
    calc.TransMod(c, fx.ctx->destCity, false);
    QVERIFY(L(c.defv) > 5000.0L);   // r counted as 1: the 313 added in full
}

QTEST_GUILESS_MAIN(TestCosts)
#include "tst_costs.moc"
