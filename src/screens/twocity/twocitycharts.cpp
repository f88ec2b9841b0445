/*
 * Builds the plain data the two-city COL graph and pie charts are drawn from, with no painting.
 * BuildColGraph converts fixed US-dollar anchors and each spending level into the base area's
 * currency, and gets its points from SegmentSpending and GraphLevelEarnings. NextAxisLabel and
 * AxisLabels step the axes from those converted anchors. LayoutLegend and LegendHit share one
 * legend geometry, so a click maps to the entry drawn there. BuildPie turns one column of the
 * pricing result into slices, and PieChartsBlocked decides whether the pies may be shown at all.
 */
#include "screens/twocity/twocitycharts.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "engine/numbers.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"
#include "screens/twocity/twocitymodel.h"

using eng::Round;
using eng::St;

const QString kNegativeMiscMessage = QStringLiteral(
    "Pie Charts cannot be created when there are negative miscellaneous costs.\r\rSee the \"Miscellaneous\" row in "
    "the Table or \"Total Costs = Earnings\" in the \"Edit\" menu.");

long double SegmentSpending(const TEngineContext &ctx, const TCityDataRecord &city, int s, long double e)
{
    // The city's own spending at data levels s and s+1 fixes the line for segment s. Evaluating it
    // at e interpolates, or extrapolates when e lies outside the segment. St stores the amount
    // before USdolCost converts it from the city's country.
    const long double y1 = LevelSpending(city.data, s);
    const long double y2 = LevelSpending(city.data, s + 1);
    long double slope = 0, intercept = 0;
    LineThrough(s, y1, y2, slope, intercept);
    const long double x = St(slope * e + intercept);
    return USdolCost(ctx.db.Countries(), x, city.cntryIdx);
}

int GraphLevelEarnings(const TEngineContext &ctx, int i, int country)
{
    // Outside Canada the earnings are the level itself. For Canada the level is read as a spending
    // amount, and the line through Canada's national levels j and j+1 is inverted as x = (y -
    // intercept) / slope. Because j is capped at 3, level 5 is found by extending the segment
    // between levels 3 and 4.
    if (country != CanadaCountryIdx)
        return int(DataLevel(i));
    const int j = std::min(i, 3);
    const TcolDataType &d = ctx.db.CanNatCity().data;
    long double slope = 0, intercept = 0;
    LineThrough(j, LevelSpending(d, j), LevelSpending(d, j + 1), slope, intercept);
    return int(eng::RoundInt(St((DataLevel(i) - intercept) / slope)));
}

namespace {
QString PluralOf(const TEngineContext &ctx, int country)
{
    const TCountryRec *r = ctx.db.Countries().Country(country);
    return r ? r->f.currencyPlural : QString();
}
} // namespace

TColGraphData BuildColGraph(const TTwoCityModel &model)
{
    return BuildColGraph(model.Cycle());
}

TColGraphData BuildColGraph(const TTwoCityCycle &cycle)
{
    const TEngineContext &ctx = cycle.Context();
    const TCityDataRecord &base = cycle.Base(), &dest = cycle.Dest();
    const TCountries &countries = ctx.db.Countries();
    const int cur = base.currency;
    // F turns a US-dollar amount into the base area's currency, and every x and y on the graph
    // passes through it.
    auto F = [&](long double x) { return static_cast<long double>(FromUSDollars(countries, cur, x)); };

    TColGraphData g;
    g.northAmerica = IsNorthAmerican(base.cntryIdx) || IsNorthAmerican(dest.cntryIdx);
    g.f15080 = double(F(15080)), g.f24000 = double(F(24000)), g.f48000 = double(F(48000));
    g.f72000 = double(F(72000)), g.f108000 = double(F(108000));
    g.f55000 = double(F(55000)), g.f60000 = double(F(60000));
    if (g.northAmerica)
        g.nationalLine = {QPointF(g.f15080, g.f15080), QPointF(g.f108000, g.f108000)};
    // Starting at F(108000) keeps the vertical axis at least as tall as the national line's end,
    // even when both areas spend less.
    long double maxY = F(108000);
    for (int i = 1; i <= 5; ++i) {
        const double x = double(F(DataLevel(i)));
        // The second level is left out when its converted amount passes 999999, which leaves that
        // graph with four points per series instead of five.
        if (i == 2 && x > 999999.0)
            continue;
        if (g.northAmerica)
            g.nationalBars << QPointF(x, x);
        long double natE = 0;
        const int s = NationalEquivalentEarnings(ctx.db.USNatCity().data, DataLevel(i), natE);
        const long double e = GraphLevelEarnings(ctx, i, base.cntryIdx);
        const long double yb = F(Round(SegmentSpending(ctx, base, s, e)));
        const long double yd = F(Round(SegmentSpending(ctx, dest, s, e)));
        maxY = std::max({maxY, yb, yd});
        g.base << QPointF(x, double(yb));
        g.dest << QPointF(x, double(yd));
    }
    g.maxY = double(maxY);
    if (g.northAmerica) {
        g.foot << (base.cntryIdx == CanadaCountryIdx ? QStringLiteral("Canadian National Average Expenditure Levels")
                                                              : QStringLiteral("U.S. National Average Expenditure Levels"))
               << QStringLiteral("(This graph profiles a North American spending pattern.)");
    }
    g.leftMax = g.f24000 + g.maxY;
    g.bottomMax = double(F(118000));
    // The spending pattern is the same for both; the title names the
    // household the screen describes.
    g.title1 = cycle.Form().own ? QStringLiteral("Overall Homeowner's Cost-Of-Living Comparison")
                                : QStringLiteral("Overall Renter's Cost-Of-Living Comparison");
    g.title2 = QStringLiteral("in ") + PluralOf(ctx, base.currency);
    g.nationalText = base.cntryIdx == CanadaCountryIdx ? QStringLiteral("Canadian National Average")
                                                                : QStringLiteral("U.S. National Average");
    g.baseText = ctx.db.CityName(base, false, 0);
    g.destText = ctx.db.CityName(dest, false, 0);
    return g;
}

double NextAxisLabel(double v, const TColGraphData &g)
{
    // Labels run 0, f15080, f24000, and then add f24000 at each step (2·f24000, 3·f24000, ...). A
    // value exactly equal to f72000 jumps to f108000, and the step after f15080 is doubled once
    // f24000 passes 999999.
    if (v < 0)
        return 0;
    if (v < g.f15080)
        return g.f15080;
    if (v == g.f15080)
        return g.f24000 > 999999.0 ? 2 * g.f24000 : g.f24000;
    if (v == g.f72000)
        return g.f108000;
    return v + g.f24000;
}

QList<double> AxisLabels(double max, const TColGraphData &g)
{
    QList<double> out{0};
    double v = 0;
    // Guard against a rate so small that the steps never move.
    while (out.size() < 200) {
        const double next = NextAxisLabel(v, g);
        // The loop stops on a step that does not move forward or that would pass max; max itself
        // is kept when a step lands on it.
        if (next <= v || next > max)
            break;
        out << next;
        v = next;
    }
    return out;
}

TLegendLayout LayoutLegend(bool barGraph, bool northAmerica, const QRectF &plotArea, double xAt55000,
                           double xAt60000, double yAtZero)
{
    TLegendLayout l;
    double t = 0, right = 0;
    if (barGraph) {
        t = plotArea.top() + 50;
        l.left = plotArea.left() + 10;
        right = xAt55000;
    } else {
        t = yAtZero - 5;
        l.left = xAt60000;
        right = plotArea.right() - 10;
    }
    // With t = 300 in North America, the hit area starts at 260 and the entries sit at 260, 272
    // and 284. Elsewhere o = 10 drops the national entry, so the hit area starts at 270 and the
    // two entries sit at 272 and 284.
    const double o = northAmerica ? 0 : 10;
    l.box = QRectF(QPointF(l.left, t + o - 42), QPointF(right, t));
    l.hitRect = QRectF(QPointF(l.left, t + o - 40), QPointF(right, t));
    const double top = l.hitRect.top();
    if (northAmerica)
        l.entryY << top;
    l.entryY << top + 12 - o << top + 24 - o;
    return l;
}

int LegendHit(const QRectF &hitRect, const QPointF &p)
{
    if (!hitRect.contains(p))
        return -1;
    // The split is fixed at 23 pixels below the top. With the top at 270, a click at y 280 picks
    // the base area and one at y 295 picks the destination.
    return p.y() >= hitRect.top() + 23 ? 1 : 0;
}

TPieData BuildPie(const TTwoCityModel &model, int col)
{
    return BuildPie(model.Cycle(), model.Own(), col);
}

TPieData BuildPie(const TTwoCityCycle &cycle, bool own, int col)
{
    const TEngineContext &ctx = cycle.Context();
    const TCityDataRecord &area = col == 1 ? cycle.Base() : cycle.Dest();
    const TCostArray &a = col == 1 ? cycle.Result().baseCost : cycle.Result().destCost;
    TPieData p;
    for (int row = 0; row <= 5; ++row) {
        const long double v = a[TTwoCityModel::RowCategory(row)].v;
        // Zero and negative rows are left out. Each slice keeps its grid row, so its colour
        // follows the category and not its position.
        if (v > 0)
            p.slices.append({PieRowLabel(row, own), double(v), row});
    }
    p.title1 = ctx.db.CityName(area, false, 0);
    p.title2 = QStringLiteral("Total Cost-of-Living is ") + FormatNumber(a[CatTotal].v, 0, 0, true)
               + QStringLiteral(" in ") + PluralOf(ctx, area.currency);
    return p;
}

QString PieRowLabel(int row, bool own)
{
    return row >= 0 && row <= 4 ? TwoCityRowLabel(row, own, false) : QStringLiteral("Miscellaneous");
}

bool PieChartsBlocked(const TTwoCityModel &model)
{
    const TPricingResult &r = model.Cycle().Result();
    return static_cast<long double>(r.baseCost[CatMisc].v) < 0 || static_cast<long double>(r.destCost[CatMisc].v) < 0;
}
