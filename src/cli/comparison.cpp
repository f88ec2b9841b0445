/*
 * Turns a request of option texts into a priced two-city comparison. The constructor finds the
 * base and destination areas, either directly or through a TAreaCache shared by many comparisons,
 * and starts the cycle on them. It then applies the settings and enters the household fields in a
 * fixed order, converting each text with Number or Whole and raising TComparisonRefused for any
 * refused value. Json and WritePdf both read the finished cycle: the first copies its household
 * and pricing result into the JSON object, and the second builds the two-city report from it and
 * hands that to WriteComparisonPdf.
 */
#include "cli/comparison.h"

#include "cli/clidata.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "engine/calccosts.h"
#include "engine/numbers.h"
#include "engine/userinputs.h"
#include "report/reportproc.h"
#include "screens/twocity/twocityexport.h"
#include "screens/twocity/twocityreport.h"

#include <QJsonArray>

namespace {
long double Number(const QString &name, const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw TComparisonRefused{QStringLiteral("--") + name + QStringLiteral(": not a number: ") + text};
    return v;
}

// Uses QString::toInt, so fractional text such as "2.5" and text beyond the int range are both
// refused.
int Whole(const QString &name, const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw TComparisonRefused{QStringLiteral("--") + name + QStringLiteral(": not a whole number: ") + text};
    return v;
}

// Maps the option text to the codes 0, 1 and 2 that SetTaxEqualization takes. The match is exact
// and case-sensitive, so "Always" is refused.
int EqualizationOption(const QString &text)
{
    if (text == QLatin1String("default"))
        return 0;
    if (text == QLatin1String("always"))
        return 1;
    if (text == QLatin1String("never"))
        return 2;
    throw TComparisonRefused{QStringLiteral("--tax-equalization: expected default, always or never")};
}

// The match is exact and case-sensitive: only "on" and "off" are taken.
bool OnOff(const QString &text)
{
    if (text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("off"))
        return false;
    throw TComparisonRefused{QStringLiteral("--total-cost-equals-earnings: expected on or off")};
}

// Writes each value both as a double and through Real48Hex; usr is copied as it stands.
QJsonObject Cell(const TCostValue &c)
{
    return {{QStringLiteral("v"), c.v.toDouble()},       {QStringLiteral("usv"), c.usv.toDouble()},
            {QStringLiteral("defv"), c.defv.toDouble()}, {QStringLiteral("usr"), c.usr},
            {QStringLiteral("v48"), Real48Hex(c.v)},     {QStringLiteral("usv48"), Real48Hex(c.usv)},
            {QStringLiteral("defv48"), Real48Hex(c.defv)}};
}

QJsonArray Cells(const TCostArray &a)
{
    QJsonArray out;
    for (const TCostValue &c : a.c)
        out.append(Cell(c));
    return out;
}

// Earnings always come from the household h, whichever record r is given. defaults selects
// fFamSizeDisp rather than fFamSize for the family size.
QJsonObject Profile(const TInpDataRec &r, const TTwoCityCycle::THousehold &h, bool defaults)
{
    return {{QStringLiteral("earnings"), h.earnings.toDouble()},
            {QStringLiteral("earnUS"), h.earnUS.toDouble()},
            {QStringLiteral("own"), r.fOwn},
            {QStringLiteral("sqft"), r.fSqFt},
            {QStringLiteral("family"), int(defaults ? r.fFamSizeDisp : r.fFamSize)},
            {QStringLiteral("autos"), int(r.fAutos)},
            {QStringLiteral("miles"), r.fAutoMpy},
            {QStringLiteral("autoValue"), r.fAutoVal.toDouble()},
            {QStringLiteral("autoValueUS"), r.fAutoValUS.toDouble()}};
}

QJsonObject AreaJson(TRaData &db, const TCityDataRecord &c)
{
    return {{QStringLiteral("name"), db.CityName(c, false, 0)},
            {QStringLiteral("cntryIdx"), int(c.cntryIdx)},
            {QStringLiteral("currency"), int(c.currency)}};
}
} // namespace

// The index found is turned into a record for the column given by isBase, so the same name can
// yield a different record for the base than for the destination.
TCityDataRecord FindComparisonArea(TRaData &db, const QString &name, bool isBase)
{
    int idx = 0;
    if (!FindAreaIndex(db, name, idx))
        throw TComparisonRefused{QStringLiteral("No City Begins With These Letters: ") + name};
    return db.CityRecFromIndex(idx, isBase);
}

// FindCountryIndex gives 0 when no country matches, and 0 is refused here, so this function never
// returns 0.
int FindComparisonCountry(TRaData &db, const QString &name)
{
    if (const int i = FindCountryIndex(db.Countries(), name))
        return i;
    throw TComparisonRefused{QStringLiteral("No Country Begins With These Letters: ") + name};
}

// names_[0] serves the base column and names_[1] the destination, because the record depends on
// isBase. A miss clears the whole table once it holds MaxNames names, then stores the lookup. Any
// exception from the lookup is stored as an exception_ptr and rethrown on every later hit, so a
// bad name is searched only once.
TCityDataRecord TAreaCache::Find(TRaData &db, const QString &name, bool isBase)
{
    QHash<QString, TEntry> &names = names_[isBase ? 0 : 1];
    auto it = names.constFind(name);
    if (it == names.constEnd()) {
        if (names.size() >= MaxNames)
            names.clear();
        TEntry e;
        try {
            e.record = FindComparisonArea(db, name, isBase);
        } catch (...) {
            e.error = std::current_exception();
        }
        it = names.insert(name, e);
    }
    if (it->error)
        std::rethrow_exception(it->error);
    return it->record;
}

// The raw index is cached even when it is 0. For 0, FindComparisonCountry is called again only to
// raise the refusal with its message.
int TAreaCache::FindCountry(TRaData &db, const QString &name)
{
    auto it = countries_.constFind(name);
    if (it == countries_.constEnd()) {
        if (countries_.size() >= MaxNames)
            countries_.clear();
        it = countries_.insert(name, FindCountryIndex(db.Countries(), name));
    }
    if (*it == 0)
        return FindComparisonCountry(db, name);   // raises its message
    return *it;
}

TComparison::TComparison(TRaData &db, const TComparisonRequest &r, TTwoCityCycle::TInform inform, TAreaCache *areas)
    : ctx_(db), cycle_(ctx_, std::move(inform))
{
    // The hook reads cycle_ through this, and copying is deleted so that captured pointer stays
    // the object's own. It is installed before any area lookup, so house defaults follow the
    // cycle's EarnUS.
    ctx_.InstallHouseDefaultsHook([this] { return cycle_.EarnUS(); });
    // The cache fills here, with the hook of a context just made, as the
    // lookup without it would run.
    const TCityDataRecord base = areas ? areas->Find(db, r.base, true) : FindComparisonArea(db, r.base, true);
    const TCityDataRecord dest = areas ? areas->Find(db, r.dest, false) : FindComparisonArea(db, r.dest, false);
    // The areas are set before any of the settings and household entries that follow.
    cycle_.Start(base, dest);

    if (r.taxEqualization)
        cycle_.SetTaxEqualization(EqualizationOption(*r.taxEqualization));
    if (r.totalCostEqualsEarnings)
        cycle_.SetTotalCostEqualsEarnings(OnOff(*r.totalCostEqualsEarnings));
    // Country names go through the cache when one is given and through a direct search otherwise.
    auto country = [&db, areas](const QString &name) {
        return areas ? areas->FindCountry(db, name) : FindComparisonCountry(db, name);
    };
    if (r.taxResidency)
        cycle_.SetTaxResidency(country(*r.taxResidency));
    // An absent currency passes 0, a value the country lookups never return for a country they
    // find.
    const int baseCur = r.baseCurrency ? country(*r.baseCurrency) : 0;
    const int destCur = r.destCurrency ? country(*r.destCurrency) : 0;
    cycle_.SetCurrencies(baseCur, destCur);

    // The screen's field order, whatever order the inputs came in.
    QString error;
    // Each Enter call writes its reason into error when it refuses a value, and check raises that
    // message.
    auto check = [&error](bool ok) {
        if (!ok)
            throw TComparisonRefused{error};
    };
    // The parsed value is rounded with eng::Round before it is entered.
    if (r.earnings)
        check(cycle_.EnterEarnings(eng::Round(Number(QStringLiteral("earnings"), *r.earnings)), &error));
    // own carries no text. Only true is ever entered, so leaving it unset keeps the cycle's own
    // value.
    if (r.own)
        cycle_.EnterOwn(true);
    if (r.sqft)
        check(cycle_.EnterSqFt(Whole(QStringLiteral("sqft"), *r.sqft), &error));
    if (r.family)
        check(cycle_.EnterFamSize(Whole(QStringLiteral("family"), *r.family), &error));
    if (r.autos)
        check(cycle_.EnterAutos(Whole(QStringLiteral("autos"), *r.autos), &error));
    if (r.autoValue)
        check(cycle_.EnterAutoValue(eng::Round(Number(QStringLiteral("auto-value"), *r.autoValue)), &error));
    if (r.miles)
        check(cycle_.EnterMiles(Whole(QStringLiteral("miles"), *r.miles), &error));
}

QJsonObject TComparison::Json()
{
    const TTwoCityCycle::THousehold &inp = cycle_.Household();
    const TPricingResult &calc = cycle_.Result();
    QJsonObject inputs = Profile(inp.user, inp, false);
    QJsonArray user;
    // fUser is read from index 1 through InpCount, so index 0 is not included in the output.
    for (int i = 1; i <= InpCount; ++i)
        user.append(inp.user.fUser[std::size_t(i)]);
    inputs.insert(QStringLiteral("user"), user);
    inputs.insert(QStringLiteral("defaults"), Profile(inp.defaults, inp, true));
    return {{QStringLiteral("inputs"), inputs},
            {QStringLiteral("base"), AreaJson(ctx_.db, cycle_.Base())},
            {QStringLiteral("dest"), AreaJson(ctx_.db, cycle_.Dest())},
            {QStringLiteral("taxEqualize"), calc.taxEqualized},
            {QStringLiteral("miscAdj"), calc.miscAdj.toDouble()},
            {QStringLiteral("natEarn"), calc.natEarn.toDouble()},
            {QStringLiteral("struc"), int(calc.segment)},
            {QStringLiteral("national"), Cells(calc.natCost)},
            {QStringLiteral("baseCost"), Cells(calc.baseCost)},
            {QStringLiteral("destCost"), Cells(calc.destCost)},
            {QStringLiteral("diffCost"), Cells(calc.diffCost)}};
}

void TComparison::WritePdf(const QString &dataDir, const QString &file)
{
    TEngineReportContext common(cycle_, dataDir);
    TTwoCityReport report(TTwoCityReportInput::FromCycle(cycle_), common);
    TReportProcessor proc;
    // Encrypted is set before the report is installed and written.
    proc.Encrypted = true;
    WriteComparisonPdf(report, proc, dataDir, file);
}

void WriteComparisonPdf(TTwoCityReport &report, TReportProcessor &proc, const QString &dataDir, const QString &file)
{
    // The report must be installed into proc before WriteReportPdf runs it.
    report.Install(proc);
    WriteReportPdf(proc, dataDir, QStringLiteral("Relocation Analysis Report"), QStringLiteral("twocity.prt"), file,
                   QStringLiteral("Movara"));
}
