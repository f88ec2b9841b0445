/*
 * Model-level tests of the two-city screen that create no widgets. TScreenFixture opens a base and
 * a destination area, and TTwoCityModel is then driven through its Enter*, SetCostCell,
 * AreaChosen, ChangeCurrency and default calls. Results are read back from the fixture's cycle
 * (household and cost results), its context, its shared currency state and its recorded messages
 * and answers. TTwoCityGridModel, BuildColGraph, BuildPie, LayoutLegend, LegendHit and
 * TwoCityTableClipboard are checked as views computed from the same model. Several tests run once
 * per row of their _data function.
 */
#include "common/screenfixture.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "engine/currency.h"
#include "engine/numbers.h"
#include "engine/userinputs.h"
#include "screens/activity.h"
#include "screens/twocity/twocitycharts.h"
#include "screens/twocity/twocityclipboard.h"
#include "screens/twocity/twocitygrid.h"
#include "screens/twocity/twocitymodel.h"

#include <QTest>

namespace {
// This is the message expected when owning is chosen for a destination outside North America.
const QString kIntlOwn = QStringLiteral("International data collected only for renter's cost profiles.");

// Records each activity post as "name=value", with "!" appended when the post asks for a flush.
// The first argument is ignored.
struct TSink : TActivitySink
{
    void PostActivity(const QString &, const QString &name, const QString &value, bool flush) override
    {
        posts << name + QLatin1Char('=') + value + (flush ? QStringLiteral("!") : QString());
    }
    QStringList posts;
};
} // namespace

class TestTwoCityModel : public QObject
{
    Q_OBJECT

private slots:
    void ownNeedsNorthAmerica_data();
    void ownNeedsNorthAmerica();
    void earningsInForeignCurrency();
    void renterAreaLoweredToSmallerMaximum();
    void costCellParsing_data();
    void costCellParsing();
    void defaultAllFields();
    void defaultCellAsksForHousing();
    void negativeDestination();
    void sameBaseKeepsOverrides();
    void currencyChangesAndRestore();
    void areaChoicePostsUsage();
    void graphOutsideNorthAmerica();
    void graphLevelTwoMissingForWeakCurrency();
    void graphAxisEndsInDollars();
    void pieHasNoSliceForZero();
    void legendClickHalves_data();
    void legendClickHalves();
    void clipboardText_data();
    void clipboardText();
};

void TestTwoCityModel::ownNeedsNorthAmerica_data()
{
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("accepted");
    // A Canadian destination accepts owning. An Indian destination refuses it, shows kIntlOwn, and
    // leaves the housing row labelled for a renter.
    QTest::newRow("canada") << "Canada Average" << true;
    QTest::newRow("india") << "India Average" << false;
}

void TestTwoCityModel::ownNeedsNorthAmerica()
{
    QFETCH(QString, dest);
    QFETCH(bool, accepted);
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), dest);
    f.model->EnterOwn(true);
    QCOMPARE(f.model->Own(), accepted);
    QCOMPARE(f.messages->shown.contains(kIntlOwn), !accepted);
    TTwoCityGridModel grid(*f.model);
    QCOMPARE(grid.CellText(3, 0), accepted ? QStringLiteral("Housing/Util/Prop Tax") : QStringLiteral("Rent/Utilities/Insurance"));
}

void TestTwoCityModel::earningsInForeignCurrency()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    const int uk = CountryIndex(*f.db, QStringLiteral("United Kingdom"));
    QVERIFY(uk > 0);
    // CurrencyAll with the United Kingdom makes pounds the currency for entry and display.
    f.model->ChangeCurrency(TTwoCityModel::CurrencyAll, uk);
    // The typed amount is taken as pounds and stored in earnUS after conversion through
    // ToUSDollars. The form keeps the pounds figure, which shows as 50,000 with no decimals.
    QVERIFY(f.model->EnterEarnings(50000.4L));
    const Real48 expected = ToUSDollars(f.db->Countries(), uk, 50000.4L);
    QCOMPARE(f.cycle->Household().earnUS.toDouble(), expected.toDouble());
    QVERIFY(f.cycle->Household().earnUS.toDouble() != 50000.4);
    QCOMPARE(FormatNumber(f.model->Form().earnings, 0, 0, true), QStringLiteral("50,000"));
    QCOMPARE(f.model->CurrencyStr(0, false, true), QStringLiteral("British Pounds"));
}

void TestTwoCityModel::renterAreaLoweredToSmallerMaximum()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // The test starts at the top of the allowed square-footage range so that any smaller maximum
    // must cut it.
    const int big = int(f.model->SqFtRange().max);
    QVERIFY(f.model->EnterSqFt(big));
    QVERIFY(f.model->IsInputUserSet(InpSqFt));
    // Choosing India as the destination lowers the area to the smaller renter maximum of the two
    // countries. The input also stops counting as user-set, because the value is no longer the one
    // typed.
    f.model->AreaChosen(1, f.Area(QStringLiteral("India Average"), false));
    const int smaller = MaxRenterSquareFeet(f.db->Countries(), f.cycle->Base().cntryIdx, f.cycle->Dest().cntryIdx);
    QVERIFY2(smaller < big, "India's renter maximum must be the smaller one");
    QCOMPARE(f.model->Form().sqft, smaller);
    QVERIFY(!f.model->IsInputUserSet(InpSqFt));
}

void TestTwoCityModel::costCellParsing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");   // -1: refused, the cell keeps its default
    QTest::newRow("thousands") << "12,500" << 12500.0;
    // The point is removed and the digits are joined, so "12.5" parses as 125 and not as 12.5.
    QTest::newRow("decimal point dropped") << "12.5" << 125.0;
    QTest::newRow("text") << "abc" << -1.0;
    QTest::newRow("digits and letters") << "12a" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
}

void TestTwoCityModel::costCellParsing()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    // ParseCostCell is static, so parsing is checked first without a model. The same text is then
    // pushed through the grid.
    const std::optional<long double> parsed = TTwoCityModel::ParseCostCell(typed);
    QCOMPARE(parsed.has_value(), stored >= 0);
    if (parsed)
        QCOMPARE(double(*parsed), stored);
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    TTwoCityGridModel grid(*f.model);
    const double before = f.cycle->Result().destCost[CatConsumables].v.toDouble();
    // Row 0, column 2 is the destination consumables cell. A refused entry makes setData return
    // false and leaves the usr flag clear and the value as it was.
    QCOMPARE(grid.setData(grid.index(0, 2), typed), stored >= 0);
    const TCostValue &c = f.cycle->Result().destCost[CatConsumables];
    QCOMPARE(c.usr, stored >= 0);
    QCOMPARE(c.v.toDouble(), stored >= 0 ? stored : before);
    QCOMPARE(grid.data(grid.index(0, 2), TTwoCityGridModel::UserSetRole).toBool(), stored >= 0);
    // The total row is computed, so its cells are never editable.
    QVERIFY(!(grid.flags(grid.index(6, 1)) & Qt::ItemIsEditable));
}

void TestTwoCityModel::defaultAllFields()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    const TInpDataRec before = f.cycle->Household().user;
    const double consumables = f.cycle->Result().baseCost[CatConsumables].v.toDouble();
    f.model->EnterOwn(true);
    QVERIFY(f.model->EnterSqFt(3000));
    QVERIFY(f.model->EnterFamSize(7));
    QVERIFY(f.model->EnterAutos(3));
    QVERIFY(f.model->EnterMiles(1234));
    f.model->SetCostCell(0, 1, QStringLiteral("1"));
    // A saved housing assumption is set too, so the test can see that resetting all fields also
    // clears the saved-base flags and the interest rate.
    f.ctx->savedBase.user[THouseUserRecord::UserIntr] = true;
    f.ctx->savedBase.intr = 9.0L;

    // The queued No declines the reset, so the typed inputs survive the first call. Once that
    // answer is used up, the second call goes ahead.
    f.messages->answers = {TUserMessages::Answer::No};
    f.model->DefaultAllFields();
    QVERIFY(f.model->IsInputUserSet(InpFamSize));

    f.model->DefaultAllFields();
    QCOMPARE(f.messages->asked.last(),
             QStringLiteral("Reset all inputted values to defaults (including house payment assumptions)?"));
    // Input indices run from 1 to InpCount inclusive.
    for (int i = 1; i <= InpCount; ++i)
        QVERIFY(!f.model->IsInputUserSet(i));
    QCOMPARE(f.cycle->Household().user, before);
    QVERIFY(!f.cycle->Result().baseCost[CatConsumables].usr);
    QCOMPARE(f.cycle->Result().baseCost[CatConsumables].v.toDouble(), consumables);
    for (bool b : f.ctx->savedBase.user)
        QVERIFY(!b);
    QCOMPARE(f.ctx->savedBase.intr.toDouble(), THouseUserRecord::defaults().intr.toDouble());
}

void TestTwoCityModel::defaultCellAsksForHousing()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.model->EnterOwn(true);
    f.model->SetCostCell(3, 1, QStringLiteral("20000"));
    f.ctx->savedBase.user[THouseUserRecord::UserIntr] = true;
    // Marks a housing assumption on the base area's record as well as in savedBase. This sets up
    // the extra question that defaulting the housing cell asks.
    f.EditArea(0, [](TCityDataRecord &c) { c.houseUser.user[THouseUserRecord::UserIntr] = true; });
    f.messages->answers = {TUserMessages::Answer::No};
    // Row 3, column 1 is the base housing cell. Declining the question keeps the override, and the
    // second call clears both the override and the saved assumption.
    f.model->DefaultCell(3, 1);
    QCOMPARE(f.messages->asked.last(), QStringLiteral("This will also default housing assumptions.  Proceed?"));
    QVERIFY(f.cycle->Result().baseCost[CatHousing].usr);
    f.model->DefaultCell(3, 1);
    QVERIFY(!f.cycle->Result().baseCost[CatHousing].usr);
    QVERIFY(!f.ctx->savedBase.user[THouseUserRecord::UserIntr]);

    // Defaulting one input leaves the others as typed.
    QVERIFY(f.model->EnterFamSize(7));
    QVERIFY(f.model->EnterMiles(1234));
    // Only family size is defaulted. The miles value typed just before stays at 1234.
    f.model->SetFieldToDefault(InpFamSize, false);
    QVERIFY(!f.model->IsInputUserSet(InpFamSize));
    QCOMPARE(f.model->Form().miles, 1234);
}

void TestTwoCityModel::negativeDestination()
{
    TScreenFixture f;
    // With a Hong Kong base and an Indian destination, 31000 in earnings and Total Cost = Earnings
    // on, the destination's cost comes out negative.
    f.Open(QStringLiteral("Hong Kong Average"), QStringLiteral("India Average"));
    QVERIFY(f.model->EnterEarnings(31000));
    QVERIFY(f.model->TotalCostEqualsEarnings());
    QVERIFY(f.model->NegDestCost());
    TTwoCityGridModel grid(*f.model);
    // Rows 5, 6 and 8 in the destination columns 2 and 3 are blanked, while the base total in
    // column 1 is still shown. The destination total carries an explanatory note.
    for (int row : {5, 6, 8})
        for (int col : {2, 3}) {
            QVERIFY(grid.CellText(row, col).isEmpty());
            QCOMPARE(grid.data(grid.index(row, col), TTwoCityGridModel::KindRole).toInt(), int(TTwoCityGridModel::KindBlank));
        }
    QVERIFY(!grid.CellText(6, 1).isEmpty());
    QCOMPARE(grid.data(grid.index(6, 2), TTwoCityGridModel::NoteRole).toString(),
             QStringLiteral("Increase earnings, decrease living area\nor turn off \"Total Cost = Earnings\"."));
    // Turning Total Cost = Earnings off removes the negative destination cost. The total row's
    // label note then offers to turn the option back on.
    f.model->SetTotalCostEqualsEarnings(false);
    QVERIFY(!f.model->NegDestCost());
    QCOMPARE(grid.data(grid.index(6, 0), TTwoCityGridModel::NoteRole).toString(),
             QStringLiteral("(click to apply total cost = earnings)"));
}

void TestTwoCityModel::sameBaseKeepsOverrides()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.model->SetCostCell(0, 1, QStringLiteral("5000"));
    f.model->SetCostCell(0, 2, QStringLiteral("6000"));
    // Choosing the same base area again keeps the base consumables override at 5000. Choosing a
    // different base (Toronto) drops the base override, but the destination override is kept.
    f.model->AreaChosen(0, f.Area(QStringLiteral("United States Average"), true));
    QVERIFY(f.cycle->Result().baseCost[CatConsumables].usr);
    QCOMPARE(f.cycle->Result().baseCost[CatConsumables].v.toDouble(), 5000.0);
    f.model->AreaChosen(0, f.Area(QStringLiteral("Toronto, Ontario"), true));
    QVERIFY(!f.cycle->Result().baseCost[CatConsumables].usr);
    QVERIFY(f.cycle->Result().destCost[CatConsumables].usr);
}

void TestTwoCityModel::currencyChangesAndRestore()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // By default the difference currency is the US dollar and the destination's exchange rate
    // comes from Canada.
    QCOMPARE(f.model->DiffCurrencyText(), QStringLiteral("U.S. Dollar"));
    QCOMPARE(f.model->ExchangeRateCountry(1), int(CanadaCountryIdx));
    const int uk = CountryIndex(*f.db, QStringLiteral("United Kingdom"));
    // CurrencyDestOnly changes only the destination currency and sets the shared
    // destCurrencyChosen flag. From then on, the destination exchange rate follows the United
    // Kingdom.
    f.model->ChangeCurrency(TTwoCityModel::CurrencyDestOnly, uk);
    QCOMPARE(int(f.cycle->Base().currency), int(UsCountryIdx));
    QCOMPARE(int(f.cycle->Dest().currency), uk);
    QVERIFY(f.shared->destCurrencyChosen);
    QCOMPARE(f.model->ExchangeRateCountry(1), uk);

    // A new screen keeps the chosen destination currency.
    TTwoCityModel again(*f.cycle, *f.shared);
    again.Create();
    QCOMPARE(int(f.cycle->Dest().currency), uk);

    again.ChangeCurrency(TTwoCityModel::CurrencyBaseAndDiff, uk);
    QCOMPARE(again.DiffCurrencyText(), QStringLiteral("British Pounds"));
    // Restoring clears the shared flag and gives each side its country's own currency again.
    again.RestoreDefaultCurrency();
    QVERIFY(!f.shared->destCurrencyChosen);
    QCOMPARE(int(f.cycle->Base().currency), int(UsCountryIdx));
    QCOMPARE(int(f.cycle->Dest().currency), int(CanadaCountryIdx));
}

void TestTwoCityModel::areaChoicePostsUsage()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    TSink sink;
    // The sink receives posts tagged with the screen's name from the model.
    f.model->SetActivitySink(&sink, QStringLiteral("Two City Comparison"));
    // One base-area choice yields 5 posts. The first names the city with the state abbreviated to
    // CA, and the last posts the salary level with a flush.
    f.model->AreaChosen(0, f.Area(QStringLiteral("Beverly Hills, California"), true));
    QCOMPARE(sink.posts.size(), 5);
    QVERIFY(sink.posts.at(0).startsWith(QStringLiteral("BaseCity=Beverly Hills, CA")));
    QCOMPARE(sink.posts.last(), QStringLiteral("SalaryLevel=80,000!"));
}

void TestTwoCityModel::graphOutsideNorthAmerica()
{
    TScreenFixture f;
    f.Open(QStringLiteral("London, United Kingdom"), QStringLiteral("Paris"));
    // London and Paris are outside North America, so the graph has no national line, no national
    // bars and no footnote. The base series keeps 5 points.
    const TColGraphData g = BuildColGraph(*f.model);
    QVERIFY(!g.northAmerica);
    QVERIFY(g.nationalLine.isEmpty());
    QVERIFY(g.nationalBars.isEmpty());
    QVERIFY(g.foot.isEmpty());
    QCOMPARE(g.base.size(), 5);
    // With a plot rectangle spanning x 50 to 550, the expected legend box runs from x 220 to 540
    // and from y 233 (that is, 265 + 10 - 42) to 265, and it holds 2 entries.
    const TLegendLayout l = LayoutLegend(false, g.northAmerica, QRectF(50, 20, 500, 250), 200, 220, 270);
    QCOMPARE(l.entryY.size(), 2);
    QCOMPARE(l.box, QRectF(QPointF(220, 265 + 10 - 42), QPointF(540, 265)));
}

void TestTwoCityModel::graphLevelTwoMissingForWeakCurrency()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    const int japan = CountryIndex(*f.db, QStringLiteral("Japan"));
    // A rate above 41.67 puts 24000 dollars above 999,999 in the local currency, because 24000 ×
    // 41.67 = 1,000,080.
    QVERIFY(EstExchgRate(f.db->Countries(), japan) > 41.67L);
    f.model->ChangeCurrency(TTwoCityModel::CurrencyAll, japan);
    const TColGraphData g = BuildColGraph(*f.model);
    QVERIFY(g.f24000 > 999999.0);
    // When f24000 exceeds 999999, the point at that level is left out, so each series has 4 points
    // instead of 5. The axis labels then jump from f15080 straight to 2 × f24000.
    QCOMPARE(g.base.size(), 4);
    QCOMPARE(g.dest.size(), 4);
    QCOMPARE(g.nationalBars.size(), 4);
    QVERIFY(!g.base.contains(QPointF(g.f24000, g.base.at(1).y())));
    const QList<double> labels = AxisLabels(g.bottomMax, g);
    QCOMPARE(labels.mid(0, 3), (QList<double>{0, g.f15080, 2 * g.f24000}));
}

void TestTwoCityModel::graphAxisEndsInDollars()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    const TColGraphData g = BuildColGraph(*f.model);
    QVERIFY(g.northAmerica);
    // In US dollars the bottom axis ends at 118000, and its labels are 0, 15080, 24000, 48000,
    // 72000 and 108000. The left axis adds 24000 to maxY. The national line is the diagonal from
    // 15080 to 108000.
    QCOMPARE(g.bottomMax, 118000.0);
    QVERIFY(g.maxY >= 108000.0);
    QCOMPARE(g.leftMax, 24000.0 + g.maxY);
    QCOMPARE(AxisLabels(g.bottomMax, g), (QList<double>{0, 15080, 24000, 48000, 72000, 108000}));
    QCOMPARE(g.nationalLine, (QList<QPointF>{QPointF(15080, 15080), QPointF(108000, 108000)}));
    QCOMPARE(g.foot.first(), QStringLiteral("U.S. National Average Expenditure Levels"));
    QCOMPARE(g.title2, QStringLiteral("in US Dollars"));
    // The title names the household: a renter's, or an owner's.
    QCOMPARE(g.title1, QStringLiteral("Overall Renter's Cost-Of-Living Comparison"));
    f.model->EnterOwn(true);
    QCOMPARE(BuildColGraph(*f.model).title1, QStringLiteral("Overall Homeowner's Cost-Of-Living Comparison"));
}

void TestTwoCityModel::pieHasNoSliceForZero()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    QCOMPARE(BuildPie(*f.model, 1).slices.size(), 6);
    // Zeroing the base transportation cell (row 1, column 1) removes its slice, which leaves 5 of
    // the 6 slices.
    f.model->SetCostCell(1, 1, QStringLiteral("0"));
    const TPieData p = BuildPie(*f.model, 1);
    QCOMPARE(p.slices.size(), 5);
    for (const TPieSlice &s : p.slices)
        QVERIFY(s.label != QStringLiteral("Transportation"));
    QVERIFY(p.title2.startsWith(QStringLiteral("Total Cost-of-Living is ")));
    QVERIFY(p.title2.endsWith(QStringLiteral(" in US Dollars")));
    QVERIFY(!PieChartsBlocked(*f.model));
    // A huge base consumables value blocks the pie charts. The form test shows this as a refused
    // switch to the pie page.
    f.model->SetCostCell(0, 1, QStringLiteral("900000"));
    QVERIFY(PieChartsBlocked(*f.model));
}

void TestTwoCityModel::legendClickHalves_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("hit");
    // The legend rectangle spans y 100 to 140. Points down to y 122 hit entry 0, points from y 123
    // hit entry 1, and a point at x 10 lies outside the rectangle and returns -1.
    QTest::newRow("top half") << QPointF(110, 101) << 0;
    QTest::newRow("22 below top") << QPointF(110, 122) << 0;
    QTest::newRow("23 below top") << QPointF(110, 123) << 1;
    QTest::newRow("bottom") << QPointF(110, 139) << 1;
    QTest::newRow("outside") << QPointF(10, 120) << -1;
}

void TestTwoCityModel::legendClickHalves()
{
    QFETCH(QPointF, point);
    QFETCH(int, hit);
    QCOMPARE(LegendHit(QRectF(100, 100, 100, 40), point), hit);
}

void TestTwoCityModel::clipboardText_data()
{
    QTest::addColumn<bool>("tabs");
    QTest::newRow("tabs") << true;
    QTest::newRow("blanks") << false;
}

void TestTwoCityModel::clipboardText()
{
    QFETCH(bool, tabs);
    TScreenFixture f;
    // The base area's name is longer than 35 characters, which lets the test see the name being
    // cut in the blank-padded layout.
    f.Open(QStringLiteral("Bonadelle Ranchos-Madera Ranchos"), QStringLiteral("Canada Average"));
    const QString longName = f.model->AreaName(0);
    QVERIFY(longName.size() > 35);
    TClipField fs;
    // In tab mode each field is followed by a tab. In blank mode each field is padded on the right
    // to its column width.
    if (tabs)
        fs = [](const QString &t, int) { return t + QLatin1Char('\t'); };
    else
        fs = [](const QString &t, int w) { return PadRight(t, w); };
    QStringList ts;
    TwoCityTableClipboard(*f.model, fs, tabs, ts);
    QCOMPARE(ts.at(0), tabs ? QStringLiteral("Prepared For\t\tHousing\t\tAutomobiles")
                            : PadRight(QStringLiteral("Prepared For"), 25) + QLatin1Char('\t')
                                  + PadRight(QStringLiteral("Housing"), 25) + QStringLiteral("\tAutomobiles"));
    QCOMPARE(ts.at(4), QString());
    const QString heading = ts.at(5);
    QCOMPARE(heading.contains(longName), tabs);
    if (!tabs)
        QCOMPARE(heading.mid(27, 35), longName.left(35));
    const QString consumables = ts.at(7);
    const QString base = FormatNumber(f.cycle->Result().baseCost[CatConsumables].v, 15, 0, true);
    if (tabs)
        QCOMPARE(consumables.section(QLatin1Char('\t'), 1, 1), base);
    else
        QCOMPARE(consumables.mid(27, 30), PadRight(base, 30));
    QVERIFY(ts.at(16).section(QLatin1Char('\t'), 3).isEmpty() || !tabs);
    // The last line names area #1. Only the tab layout includes the full long name.
    QVERIFY(ts.last().startsWith(tabs ? QStringLiteral("#1 Area Considered:\t") : QStringLiteral("#1 Area Considered:")));
    QCOMPARE(ts.last().contains(longName), tabs);
}

// These tests create no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestTwoCityModel)
#include "tst_twocitymodel.moc"
