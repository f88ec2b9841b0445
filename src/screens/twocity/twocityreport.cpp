/*
 * Turns one priced two-city comparison into the text of the two-city report's variables. A
 * TTwoCityReportInput snapshot is built from the screen model or from a cycle, and TTwoCityReport
 * keeps it. Prepare fills a data block of column sums, row percentages, the exchange-rate pair and
 * two housing blocks. Install runs Prepare and then Attach, which routes the processor's variable
 * requests to Variable. Variable answers by id from the snapshot and the block, and passes unknown
 * ids to the common report variables. Some answers also set the note flags that later variables
 * print.
 */
#include "screens/twocity/twocityreport.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "engine/housing.h"
#include "engine/numbers.h"
#include "engine/userinputs.h"
#include "report/reportproc.h"
#include "screens/twocity/twocitymodel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Report conditions test for the text "T" or "F", so flags are printed this way.
QString TF(bool b)
{
    return b ? QStringLiteral("T") : QStringLiteral("F");
}

QString N(long double v, int decimals)
{
    return FormatNumber(v, 0, decimals, true);
}

// Intermediate results go through Real48::store, so sums built from them match what the Real48
// fields of the block hold.
long double Stored(long double v)
{
    return Real48::store(v);
}

// Column 1 is the base area and column 2 the destination. Any other value, in practice 3, gives
// the differentials.
const TCostArray &Column(const TPricingResult &r, int col)
{
    return col == 1 ? r.baseCost : col == 2 ? r.destCost : r.diffCost;
}

// An unknown country index gives an empty name rather than failing.
QString PluralCurrency(const TEngineContext &ctx, int country)
{
    const TCountryRec *r = ctx.db.Countries().Country(country);
    return r ? r->f.currencyPlural : QString();
}
} // namespace

TTwoCityReportInput TTwoCityReportInput::FromModel(const TTwoCityModel &model)
{
    // Uses the included-area lists the screen already shows, in place of the database lookup that
    // FromCycle does.
    TTwoCityReportInput in = FromCycle(model.Cycle());
    in.baseList = model.IncludedAreas(1);
    in.destList = model.IncludedAreas(2);
    return in;
}

TTwoCityReportInput TTwoCityReportInput::FromCycle(const TTwoCityCycle &cycle)
{
    TTwoCityReportInput in;
    TEngineContext &ctx = cycle.Context();
    in.ctx = &ctx;
    in.base = cycle.Base();
    in.dest = cycle.Dest();
    in.result = cycle.Result();
    in.name = cycle.Household().name;
    in.form = cycle.Form();
    for (const TBrowseEntry &e : ctx.db.GetCityNameList(in.base))
        in.baseList << e.text;
    for (const TBrowseEntry &e : ctx.db.GetCityNameList(in.dest))
        in.destList << e.text;
    in.totalCostEqualsEarnings = cycle.TotalCostEqualsEarnings();
    return in;
}

THouseReportBlock MakeHouseReportBlock(const TEngineContext &ctx, const TCityDataRecord &city, long double V)
{
    const TCountries &countries = ctx.db.Countries();
    const THouseUserRecord &h = city.houseUser;
    THouseReportBlock b;
    const long double usd = USdolCost(countries, 1.0L, city.cntryIdx);
    // Converts the area's display currency to the unit the housing formulas use. f is the
    // display-currency rate divided by the US-dollar cost of one unit in the area's country, and
    // it is 0 when that cost is 0. v is the house value in that unit. For example, with f = 2 and
    // V = 200000, v is 100000.
    const long double f = Stored(usd == 0 ? 0 : EstExchgRate(countries, city.currency) / usd);
    const double v = f == 0 ? 0.0 : double(V / f);
    long double T = 0;
    // Stores rate q as r[i] and the amount q percent of v, rounded and converted back, as a[j].
    // With q = 20, v = 100000 and f = 2: round(2000000) * 2 / 100 = 40000, which is 20% of V.
    auto percentLine = [&](long double q, int i, int j) {
        b.r[std::size_t(i)] = q;
        b.a[std::size_t(j)] = Stored(eng::Round(q * v) * f / 100.0L);
        T = Stored(T + b.a[std::size_t(j)]);
    };
    percentLine(h.mort, 1, 1);
    b.a[2] = h.term;
    b.r[2] = h.intr;
    b.a[4] = Stored(FirstYearPrincipal(h, v) * f);
    b.a[5] = Stored(eng::Round(MonthlyMortgagePayment(h, v) * 12.0L) * f);
    // The remainder of the annual payment after the first year's principal.
    b.a[3] = Stored(b.a[5] - b.a[4]);
    T = b.a[5];
    percentLine(h.pTax, 3, 6);
    percentLine(h.main, 4, 7);
    percentLine(h.ins, 5, 8);
    const long double util = h.user[THouseUserRecord::UserUtil] ? static_cast<long double>(h.util) : static_cast<long double>(h.utilDef);
    // Utilities as the housing window shows them (whole amounts before and
    // after the conversion), so that the printed total is the window's.
    b.a[9] = eng::Round(CtryCurrencyCost(countries, eng::Round(util), city.cntryIdx, city.currency));
    // The total is the sum of the lines as printed (whole amounts), as the
    // housing window adds its own: a reader who adds the column gets it.
    long double printed = 0;
    // Each line is rounded before it is added. For example, 1200.4 and 300.6 add up to 1200 + 301
    // = 1501, which matches the printed column.
    for (int j : {5, 6, 7, 8, 9})
        printed += eng::Round(b.a[std::size_t(j)]);
    b.a[10] = Stored(printed);
    return b;
}

TTwoCityReport::TTwoCityReport(TTwoCityReportInput input, TReportContext &common)
    : in_(std::move(input)), common_(common)
{
}

bool TTwoCityReport::HasUserDefined() const
{
    return in_.base.isUserDefined() || in_.dest.isUserDefined();
}

void TTwoCityReport::Prepare()
{
    const TEngineContext &ctx = *in_.ctx;
    const TPricingResult &r = in_.result;
    // The block is cleared first so a second Prepare on the same report starts from zero.
    sums = {};
    rowPct = {};
    for (int col = 1; col <= 3; ++col) {
        const TCostArray &a = Column(r, col);
        // Adds consumables, transport and health for each column: base, destination and
        // differentials.
        sums[std::size_t(col)] = Stored(static_cast<long double>(a[CatConsumables].v) + a[CatTransport].v + a[CatHealth].v);
    }
    const TCostArray &base = r.baseCost;
    const long double total = base[CatTotal].v;
    // Each share is of the base total; a zero total gives 0 rather than a division. A row of 10000
    // against a total of 50000 gives 20.
    auto pct = [total](long double x) { return Stored(total == 0 ? 0.0L : 100.0L * x / total); };
    for (int row = 0; row <= 5; ++row)
        rowPct[std::size_t(row)] = pct(base[TTwoCityModel::RowCategory(row)].v);
    rowPct[6] = pct(sums[1]);
    userNote = houseNote = false;

    const TCityDataRecord &b = in_.base, &d = in_.dest;
    exX = exY = 0;
    // Picks the one rate the report prints. A currency pair is chosen if the currencies differ. If
    // not, a country pair is chosen if the countries differ. If not, the base country and its
    // display currency are used. When all of these match, exX stays 0 and variable 100 reads "F".
    if (b.currency != d.currency) {
        exX = b.currency;
        exY = d.currency;
    } else if (b.cntryIdx != d.cntryIdx) {
        exX = b.cntryIdx;
        exY = d.cntryIdx;
    } else if (b.cntryIdx != b.currency) {
        exX = b.cntryIdx;
        exY = b.currency;
    }
    baseHouse = MakeHouseReportBlock(ctx, b, r.baseCost[CatHomeValue].v);
    destHouse = MakeHouseReportBlock(ctx, d, r.destCost[CatHomeValue].v);
}

void TTwoCityReport::Install(TReportProcessor &proc)
{
    // Prepare must run before the processor starts asking, or Variable reads an empty block.
    Prepare();
    Attach(proc);
}

void TTwoCityReport::Attach(TReportProcessor &proc)
{
    proc.OnVariable = [this](TReportProcessor &p, TVariable &v, QByteArray &) { return Variable(&p, v); };
    // The other hooks are cleared so no callback left by an earlier report (for example the chart
    // pages) runs during this one.
    proc.OnCustom = nullptr;
    proc.OnPrePrint = nullptr;
    proc.OnPostPrint = nullptr;
    proc.OnNewLine = nullptr;
    proc.OnNewPage = nullptr;
}

QString TTwoCityReport::RowLabel(int row) const
{
    return TwoCityRowLabel(row, Own(), in_.base.cntryIdx == CanadaCountryIdx);
}

QString TTwoCityReport::AmountText(int row, int col) const
{
    const int cat = TTwoCityModel::RowCategory(row);
    // Row 7 maps to category 0 and prints blank, as does any column outside 1 to 3.
    if (cat == 0 || col < 1 || col > 3)
        return QString();
    const bool negDest = static_cast<long double>(in_.result.destCost[CatTotal].defv) < 0;
    // When the destination's default total is negative, rows 5, 6 and 8 are left blank in the
    // destination and differential columns.
    if (negDest && (col == 2 || col == 3) && (row == 5 || row == 6 || row == 8))
        return QString();
    const long double v = Column(in_.result, col)[cat].v;
    // Rows 8 and 9 are percentages and get one decimal.
    if (row == 8 || row == 9)
        return N(v, 1) + QStringLiteral(" %");
    return N(v, 0);
}

bool TTwoCityReport::AmountUserSet(int row, int col) const
{
    const int cat = TTwoCityModel::RowCategory(row);
    return cat != 0 && (col == 1 || col == 2) && Column(in_.result, col)[cat].usr;
}

QString TTwoCityReport::Star(int row, int col)
{
    bool set = AmountUserSet(row, col);
    // In own mode, row 3 is also starred when any housing assumption or the home value was set by
    // the user.
    if (!set && Own() && row == 3 && (col == 1 || col == 2)) {
        const TCityDataRecord &c = col == 1 ? in_.base : in_.dest;
        for (bool f : c.houseUser.user)
            set = set || f;
        set = set || Column(in_.result, col)[CatHomeValue].usr;
    }
    if (!set)
        return QString();
    // Variable 30 reads "T" only if some star or amount in this run set this flag before it.
    userNote = true;
    return QStringLiteral("*");
}

QString TTwoCityReport::Variable(TReportProcessor *proc, const TVariable &v)
{
    TEngineContext &ctx = *in_.ctx;
    const TPricingResult &r = in_.result;
    const TTwoCityCycle::TForm &f = in_.form;
    // i1 and i2 are the variable's indices, usually a grid row (starting at 1) and a column.
    const int i1 = v.i[1], i2 = v.i[2];
    switch (v.id) {
    case -1: return TF(v.pageNum > 1);
    case 2: return in_.name;
    case 3: return f.own ? QStringLiteral("Own") : QStringLiteral("Rent");
    case 4: return N(f.autos, 0);
    case 5: return QStringLiteral("F");
    case 6: return N(f.sqft, 0);
    case 7: return N(f.autoValue, 0);
    case 8: return N(f.earnings, 0);
    case 9: return N(f.famSize, 0);
    case 10: return N(f.miles, 0);
    case 11:
    case 12: {
        QString name = ctx.db.CityName(v.id == 11 ? in_.base : in_.dest, false, 0);
        QPainter *canvas = proc ? proc->GetCanvas() : nullptr;
        // Only while a run is drawing: characters are removed from the end until the name fits 560
        // report units in the canvas font.
        if (canvas && proc->CurrentRun()) {
            const QFontMetrics fm(canvas->font(), canvas->device());
            const int limit = proc->Units2PX(560);
            while (!name.isEmpty() && fm.horizontalAdvance(name) > limit)
                name.chop(1);
        }
        return name;
    }
    case 13: return PluralCurrency(ctx, in_.base.currency);
    case 14: return PluralCurrency(ctx, in_.dest.currency);
    case 15:
        // Indices 1 to 7 select rowPct entries 0 to 6.
        if (i1 >= 1 && i1 <= 7)
            return N(rowPct[std::size_t(i1 - 1)], 1) + QStringLiteral("%");
        return QString();
    case 16: {
        const int row = i1 - 1;
        if (AmountUserSet(row, i2))
            userNote = true;
        return AmountText(row, i2);
    }
    case 17: return Star(i1 - 1, i2);
    case 18: {
        long double x = 0;
        // Indices 1 to 3 give the column sums, and 5 to 11 give rowPct entries 0 to 6. Any other
        // index prints 0.
        if (i1 >= 1 && i1 <= 3)
            x = sums[std::size_t(i1)];
        else if (i1 >= 5 && i1 <= 11)
            x = rowPct[std::size_t(i1 - 5)];
        return N(x, 0);
    }
    case 19: return RowLabel(3);
    case 20: return RowLabel(10);
    case 21: return RowLabel(9);
    case 22: return N(r.destCost[CatPerDiemLodging].v, 0);
    case 23: return N(r.destCost[CatPerDiemFood].v, 0);
    case 24: return N(PerDiemLodgingShortfall(ctx, in_.dest, in_.dest.currency), 0);
    case 25: return N(PerDiemFoodShortfall(ctx, in_.dest, in_.dest.currency), 0);
    case 30: return TF(userNote);
    case 100: return TF(exX != 0);
    case 101: return QStringLiteral("1.00");
    case 102: {
        const TCountries &c = ctx.db.Countries();
        const long double div = exX ? EstExchgRate(c, exX) : 0;
        // The rate of exY per one unit of exX to 5 decimals, matching the fixed "1.00" of variable
        // 101. It prints 0 when there is no pair.
        return N(div == 0 ? 0 : EstExchgRate(c, exY) / div, 5);
    }
    case 105: return PluralCurrency(ctx, exX);
    case 106: return PluralCurrency(ctx, exY);
    case 300:
    case 301: {
        const THouseReportBlock &b = v.id == 300 ? baseHouse : destHouse;
        if (i2 < 1 || i2 > 10)
            return QString();
        if (i1 == 1)
            return N(b.r[std::size_t(i2)], i2 >= 2 && i2 <= 5 ? 3 : 1);
        return N(b.a[std::size_t(i2)], 0);
    }
    case 302: {
        const TCityDataRecord &c = i1 == 1 ? in_.base : in_.dest;
        // i2 is the 1-based housing flag, and a star appears only for flags the user set.
        if (i2 < 1 || i2 > THouseUserRecord::FlagCount || !c.houseUser.user[std::size_t(i2 - 1)])
            return QString();
        houseNote = true;
        return QStringLiteral("*");
    }
    case 303: return TF(houseNote);
    case 360:
        return in_.totalCostEqualsEarnings ? QStringLiteral("(base city total cost set to equal earnings)") : QString();
    // The loop keeps going while its index is within the longer of the two area lists.
    case 400: return TF(v.loopIdx[1] <= std::max(in_.baseList.size(), in_.destList.size()));
    case 401: return QString::number(v.loopIdx[1]);
    case 402:
    case 403: {
        const QStringList &l = v.id == 402 ? in_.baseList : in_.destList;
        const int k = v.loopIdx[1] - 1;
        // The shorter list prints blanks once it runs out.
        return k >= 0 && k < l.size() ? l.at(k) : QString();
    }
    case 404:
        // "T" only when neither area's US-dollar miscellaneous amount is negative.
        return TF(static_cast<long double>(r.baseCost[CatMisc].usv) >= 0
                  && static_cast<long double>(r.destCost[CatMisc].usv) >= 0);
    // Ids not handled here fall through to the variables shared by all reports.
    default: return CommonReportVariable(v, common_);
    }
}
