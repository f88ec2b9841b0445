/*
 * Tests the engine's pricing functions on the engine's test database. Price, given the two-city
 * cycle's own input, must reproduce the cycle's result exactly and leave the cycle unchanged. A
 * few single cells are pinned to known data values, the level pricer's tax is rebuilt by hand from
 * bracket rates, and a table level must agree with a comparison of the same default household.
 * Each test builds a fresh TEngineFixture and starts it on two areas before pricing. The helpers
 * build either the cycle's pricing input or a level input made by hand.
 */
#include "common/enginefixture.h"

#include "areas/areadatabase.h"
#include "engine/calccontext.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/numbers.h"
#include "engine/pricing.h"
#include "engine/taxes.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"

#include <QTest>

using eng::St;

namespace {
// Converts to long double so that expected values can be compared with QCOMPARE at full precision.
long double L(const Real48 &r)
{
    return r.toLongDouble();
}

// What the two-city cycle last priced, as a pricing input.
TPricingInput InputOf(const TTwoCityCycle &cycle, bool totalCostEqualsEarnings)
{
    TPricingInput in = cycle.PricingInput();
    // The flag comes from the caller, not from the cycle's input, so a test can price the same
    // household with the option on or off; sameAsTheCycle passes the cycle's own setting.
    in.options.totalCostEqualsEarnings = totalCostEqualsEarnings;
    return in;
}

// Compares all four fields of each category from 1 through CatCount with ==, with no tolerance, so
// any difference in the last bit fails; index 0 is not looked at.
bool SameArray(const TCostArray &a, const TCostArray &b)
{
    for (int i = 1; i <= CatCount; ++i)
        if (!(a[i].v == b[i].v && a[i].usv == b[i].usv && a[i].defv == b[i].defv && a[i].usr == b[i].usr))
            return false;
    return true;
}

// The table's input for a level against a base area, as the table derives
// it from the level.
TLevelPricingInput LevelInput(const TCityDataRecord &base, long double e)
{
    TLevelPricingInput in;
    in.earnUS = e;
    long double natE = 0;
    // The segment is the return value, and the national equivalent earnings come back through
    // natE.
    in.segment = NationalEquivalentEarnings(base.data, e, natE);
    // Passing natE through Real48 rounds it to what a Real48 can hold, so the input matches a
    // value stored at that precision.
    in.natEarn = L(Real48(natE));
    in.baseTopSpending = L(Real48(LevelSpending(base.data, 4)));
    return in;
}

// Only the two tax settings are copied from the context; every other option keeps its default.
TPricingOptions OptionsOf(const TEngineContext &ctx)
{
    TPricingOptions o;
    o.taxEqualization = ctx.taxEqualization;
    o.taxResidency = ctx.taxResidency;
    return o;
}
} // namespace

// The pricing functions on the engine's test database.
class TestPricing : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheCycle_data();
    void sameAsTheCycle();
    void pinned_data();
    void pinned();
    void levelTaxAtTheHouseholdsFamilySize_data();
    void levelTaxAtTheHouseholdsFamilySize();
    void tableLevelMatchesComparison_data();
    void tableLevelMatchesComparison();
    void taxEqualizationRule_data();
    void taxEqualizationRule();
};

void TestPricing::sameAsTheCycle_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("dest");
    // Uses TaxEqualizes' codes, as the taxEqualizationRule rows show: 0 default, 1 always, 2
    // never.
    QTest::addColumn<int>("equalization");
    QTest::addColumn<bool>("own");
    QTest::newRow("Boston, Springfield") << "Boston" << "Springfield" << 0 << false;
    QTest::newRow("Boston, Springfield, owner") << "Boston" << "Springfield" << 0 << true;
    QTest::newRow("Boston, Calgary") << "Boston" << "Calgary" << 0 << false;
    QTest::newRow("Paris, London") << "Paris" << "London" << 0 << false;
    QTest::newRow("Berlin, Calgary, never") << "Berlin" << "Calgary" << 2 << false;
    QTest::newRow("average, Flatville, owner") << "United States Average" << "Flatville" << 1 << true;
}

// The function gives the comparison's numbers to the last bit, and prices
// without touching the engine it was given.
void TestPricing::sameAsTheCycle()
{
    QFETCH(QString, base);
    QFETCH(QString, dest);
    QFETCH(int, equalization);
    QFETCH(bool, own);
    TEngineFixture fx;
    fx.ctx->taxEqualization = equalization;
    fx.Start(base, dest);
    if (own)
        fx.cycle->EnterOwn(true);
    const TTwoCityCycle &cycle = *fx.cycle;
    const TPricingResult &calc = cycle.Result();

    // Taken before Price runs, so the checks at the end can show that pricing left the cycle's
    // result and base housing as they were; calc is a reference into the cycle, so a change would
    // show up in it.
    const TCostArray baseBefore = calc.baseCost, destBefore = calc.destCost;
    const THouseUserRecord houseBefore = cycle.Base().houseUser;
    // The comparison uses exact equality throughout, because Price must give the comparison's
    // numbers to the last bit.
    const TPricingResult r = Price(*fx.db, InputOf(cycle, fx.cycle->TotalCostEqualsEarnings()));

    QVERIFY(SameArray(r.baseCost, calc.baseCost));
    QVERIFY(SameArray(r.destCost, calc.destCost));
    QVERIFY(SameArray(r.natCost, calc.natCost));
    QVERIFY(SameArray(r.diffCost, calc.diffCost));
    QCOMPARE(r.miscAdj, calc.miscAdj);
    QCOMPARE(r.natEarn, calc.natEarn);
    QCOMPARE(r.segment, calc.segment);
    QCOMPARE(r.taxEqualized, calc.taxEqualized);
    QCOMPARE(r.base.houseUser.utilDef, cycle.Base().houseUser.utilDef);
    QCOMPARE(r.dest.houseUser.utilDef, cycle.Dest().houseUser.utilDef);

    QVERIFY(SameArray(calc.baseCost, baseBefore));
    QVERIFY(SameArray(calc.destCost, destBefore));
    QVERIFY(cycle.Base().houseUser.utilDef == houseBefore.utilDef);
}

void TestPricing::pinned_data()
{
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("sqft");
    QTest::addColumn<int>("column");   // 1 base, 2 destination
    QTest::addColumn<int>("category");
    QTest::addColumn<double>("defv");
    // Boston's rents at the data sizes.
    QTest::newRow("renter 401") << "Springfield" << false << 401 << 1 << int(CatHomeValue) << 900.0;
    QTest::newRow("renter 900") << "Springfield" << false << 900 << 1 << int(CatHomeValue) << 1400.0;
    QTest::newRow("renter 1,560") << "Springfield" << false << 1560 << 1 << int(CatHomeValue) << 2000.0;
    QTest::newRow("renter 2,200") << "Springfield" << false << 2200 << 1 << int(CatHomeValue) << 2600.0;
    // Boston's average house; Flatville has no square-foot factor.
    QTest::newRow("owner 2,200") << "Flatville" << true << 2200 << 1 << int(CatHomeValue) << 500000.0;
    QTest::newRow("owner, no factor") << "Flatville" << true << 2200 << 2 << int(CatHomeValue) << 0.0;
    QTest::newRow("same area") << "Boston" << false << 2200 << 2 << int(CatPctBase) << 100.0;
}

void TestPricing::pinned()
{
    QFETCH(QString, dest);
    QFETCH(bool, own);
    QFETCH(int, sqft);
    QFETCH(int, column);
    QFETCH(int, category);
    QFETCH(double, defv);
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), dest);
    // The row's tenure and size replace the cycle's household, so each row prices its own
    // household whatever the cycle held.
    TPricingInput in = InputOf(*fx.cycle, true);
    in.household.fOwn = own;
    in.household.fSqFt = sqft;
    const TPricingResult r = Price(*fx.db, in);
    const TCostValue &c = (column == 1 ? r.baseCost : r.destCost)[category];
    // For CatPctBase the row checks v, which is 100 when both areas are Boston; every other row
    // checks the category's default value defv.
    QCOMPARE(L(category == CatPctBase ? c.v : c.defv), static_cast<long double>(defv));
}

void TestPricing::levelTaxAtTheHouseholdsFamilySize_data()
{
    QTest::addColumn<double>("earnings");
    QTest::addColumn<int>("k");          // tax bracket
    QTest::addColumn<int>("family");     // the default household's size
    QTest::addColumn<double>("tax");     // by hand, to the cent
    // Massachusetts rates 300 + 10 (k-1); family rows 340 + 25 (k-1) for
    // three, 310 + 25 (k-1) for four; Middlesex county adds 150.
    // 40,000: k = 4, lo 320 + 390, hi 330 + 415, rate 721.67 + 150.
    QTest::newRow("40,000: three people") << 40000.0 << 4 << 3 << 3486.67;
    // 80,000: k = 7, lo 350 + 435, hi 360 + 460, rate 808.33 + 150.
    QTest::newRow("80,000: four people") << 80000.0 << 7 << 4 << 7666.67;
}

void TestPricing::levelTaxAtTheHouseholdsFamilySize()
{
    QFETCH(double, earnings);
    QFETCH(int, k);
    QFETCH(int, family);
    QFETCH(double, tax);
    TEngineFixture fx;
    fx.Start(QStringLiteral("United States Average"), QStringLiteral("Boston"));
    const long double e = earnings;
    const TCityDataRecord base = fx.Area(QStringLiteral("United States Average"), true);
    TLevelPricer pricer(*fx.db, base, OptionsOf(*fx.ctx));
    const TLevelPrice p = pricer.Price(fx.Area(QStringLiteral("Boston"), false), LevelInput(base, e));
    // Rate for bracket b: the state's 300 + 10(b-1) plus the family row's 340 or 310 + 25(b-1);
    // for k = 4 and three people that gives 330 + 415.
    auto rate = [family](int b) -> long double {
        return 300 + 10 * (b - 1) + (family == 3 ? 340 : 310) + 25 * (b - 1);
    };
    // Interpolates linearly between the rates at the limits of brackets k-1 and k, applying St at
    // the same steps as the pricer so that the exact comparison below holds.
    const long double slope = St((rate(k) - rate(k - 1)) / (TaxBracketLimit(k) - TaxBracketLimit(k - 1)));
    const long double intercept = St(rate(k - 1) - slope * TaxBracketLimit(k - 1));
    // The rate is per 10,000 of earnings: at 40,000 it is about 721.67 + 150 = 871.67, and 871.67
    // × 0.0001 × 40,000 ≈ 3486.67.
    QCOMPARE(p.tax, St(St(St(slope * e + intercept) + 150.0L) * 0.0001L * e));
    // Also checks the hand-worked figure from the data row, to the cent.
    QCOMPARE(qRound64(double(p.tax) * 100.0), qRound64(tax * 100.0));
}

void TestPricing::tableLevelMatchesComparison_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<double>("earnings");
    // At or below the base area's spending at data level 4, where both price
    // the destination on its own spending curve.
    QTest::newRow("average, Boston, 40,000") << "United States Average" << "Boston" << 40000.0;
    QTest::newRow("average, Springfield, 20,000") << "United States Average" << "Springfield" << 20000.0;
    QTest::newRow("Boston, Flatville, 60,000") << "Boston" << "Flatville" << 60000.0;
}

// A table level and a two-city comparison of the table's household (the
// default renter of the level, "Total Cost = Earnings" off) give the
// destination the same cost of living.
void TestPricing::tableLevelMatchesComparison()
{
    QFETCH(QString, base);
    QFETCH(QString, dest);
    QFETCH(double, earnings);
    TEngineFixture fx;
    fx.Start(base, dest);
    // Turned off so the comparison's household matches the table's, which prices with "Total Cost
    // = Earnings" off.
    fx.cycle->SetTotalCostEqualsEarnings(false);
    QString error;
    QVERIFY(fx.cycle->EnterEarnings(earnings, &error));
    const TInpDataRec &u = fx.cycle->Household().user;
    // Every user flag must be clear, so the household is the level's default and not one the user
    // has edited.
    for (int i = 1; i <= InpCount; ++i)
        QVERIFY(!u.fUser[std::size_t(i)]);
    const TPricingResult r = Price(*fx.db, InputOf(*fx.cycle, false));

    const TCityDataRecord baseArea = fx.Area(base, true);
    const TLevelPricingInput in = LevelInput(baseArea, earnings);
    // Checks the data rows' precondition that earnings lie at or below the base area's level-4
    // spending.
    QVERIFY(in.earnUS <= in.baseTopSpending);
    TLevelPricer pricer(*fx.db, baseArea, OptionsOf(*fx.ctx));
    const TLevelPrice level = pricer.Price(fx.Area(dest, false), in);
    // Tax and housing must match the comparison exactly once rounded to Real48; the total is
    // compared only to the cent.
    QCOMPARE(Real48(level.tax), r.destCost[CatTaxes].defv);
    QCOMPARE(Real48(level.housing), r.destCost[CatHousing].defv);
    // The comparison stores its running total at every category.
    QCOMPARE(qRound64(double(level.total) * 100.0), qRound64(double(r.destCost[CatTotal].defv) * 100.0));

    TLevelPricingInput own = in;
    // Pricing the base area itself with national set must give the comparison's base-column total.
    own.national = true;
    QCOMPARE(qRound64(double(pricer.Price(baseArea, own).total) * 100.0),
             qRound64(double(r.baseCost[CatTotal].defv) * 100.0));
}

void TestPricing::taxEqualizationRule_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("country");
    QTest::addColumn<bool>("equalized");
    // By these rows, the default option equalizes for countries 60 and 222 but not for 195, the
    // United States.
    QTest::newRow("default, United States") << 0 << 195 << false;
    QTest::newRow("default, country 60") << 0 << 60 << true;
    QTest::newRow("default, country 222") << 0 << 222 << true;
    QTest::newRow("always") << 1 << 195 << true;
    QTest::newRow("never") << 2 << 60 << false;
}

void TestPricing::taxEqualizationRule()
{
    QFETCH(int, option);
    QFETCH(int, country);
    QFETCH(bool, equalized);
    QCOMPARE(TaxEqualizes(option, country), equalized);
}

// Runs the tests without a GUI application, since no widgets are created.
QTEST_GUILESS_MAIN(TestPricing)
#include "tst_pricing.moc"
