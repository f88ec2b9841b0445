/*
 * Checks a built database against published cost ranges and national records against ICP levels,
 * and renders both as Markdown tables. ValidateDatabase reads one area pair and range per CSV row.
 * It runs a two-city cycle on the read-only database with fixed earnings, family size and
 * currency, and stores the destination-over-base spending ratio. The category check keeps only
 * national checks with ICP data and tests each category's budget-adjusted level against fixed
 * bounds.
 */
#include "validation.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "sourcetable.h"

namespace {

constexpr int kUsIdx = 195;

// An area name the database lookup does not find refuses the row, naming the given field. isBase
// picks whether the record is taken as base or destination.
TCityDataRecord findArea(TRaData &db, const QString &name, bool isBase, const TSourceRow &row, const QString &field)
{
    int idx = 0;
    if (!db.Cities().BinFindArea(name, idx, true, 0))
        row.fail(field, QStringLiteral("\"%1\" is not an area of the database").arg(name));
    return db.CityRecFromIndex(idx, isBase);
}

// Annual spending without income taxes, in current US dollars.
long double spending(const TCostArray &a)
{
    return a[8].usv.toLongDouble() - a[2].usv.toLongDouble();
}

} // namespace

QList<TValidationPair> ValidateDatabase(const QString &sourceDir, const QString &dataDir)
{
    const TSourceTable t(sourceDir, QStringLiteral("validation_pairs.csv"),
                         {QStringLiteral("base"), QStringLiteral("dest"), QStringLiteral("low"), QStringLiteral("high"),
                          QStringLiteral("source")});
    TDatabaseLoadOptions options;
    options.readOnly = true;
    // The database is loaded once for all rows, while each row below builds its own context and
    // cycle.
    auto db = TRaData::Load(dataDir, options);
    QList<TValidationPair> out;
    for (const TSourceRow &row : t.rows()) {
        TValidationPair p;
        p.base = row.text(QStringLiteral("base"));
        p.dest = row.text(QStringLiteral("dest"));
        p.low = row.number(QStringLiteral("low"), 0.01, 100);
        // high's lower bound is low, so a row with a reversed range is refused.
        p.high = row.number(QStringLiteral("high"), p.low, 100);
        p.source = row.text(QStringLiteral("source"));
        TEngineContext ctx(*db);
        TTwoCityCycle cycle(ctx);
        // The hook holds the cycle by reference and is usable only while this iteration's cycle
        // exists.
        ctx.InstallHouseDefaultsHook([&cycle] { return cycle.EarnUS(); });
        const TCityDataRecord base = findArea(*db, p.base, true, row, QStringLiteral("base"));
        const TCityDataRecord dest = findArea(*db, p.dest, false, row, QStringLiteral("dest"));
        cycle.Start(base, dest);
        cycle.SetTotalCostEqualsEarnings(false);
        cycle.SetTaxEqualization(2);
        cycle.SetCurrencies(kUsIdx, kUsIdx);
        QString error;
        // A failed entry is reported against the base field, with whatever message the cycle wrote
        // into error.
        if (!cycle.EnterEarnings(80000, &error) || !cycle.EnterFamSize(4, &error))
            row.fail(QStringLiteral("base"), error);
        const long double b = spending(cycle.Result().baseCost);
        // Example: base spending 50,000 and destination spending 60,000 give 1.20. Base spending
        // of zero or below gives 0, which is under any allowed low (at least 0.01), so such a pair
        // always shows as not within.
        p.ratio = b > 0 ? double(spending(cycle.Result().destCost) / b) : 0;
        out.append(p);
    }
    return out;
}

QString ValidationTable(const QList<TValidationPair> &pairs)
{
    QString s = QStringLiteral("| Base | Destination | Program | Published range | Within | Source |\n"
                               "|---|---|---|---|---|---|\n");
    for (const TValidationPair &p : pairs) {
        s += QStringLiteral("| %1 | %2 | %3 | %4 - %5 | %6 | %7 |\n")
                 .arg(p.base, p.dest, QString::number(p.ratio, 'f', 2), QString::number(p.low, 'f', 2),
                      QString::number(p.high, 'f', 2), p.within() ? QStringLiteral("yes") : QStringLiteral("**no**"),
                      p.source);
    }
    return s;
}

std::array<double, 4> TCategoryValidation::quotient() const
{
    const TCategoryLevels &p = check.program, &i = check.icpLevels;
    const double b = check.budget;
    // Each program level is divided first by the budget scale, then by the ICP level. For example,
    // consumables 1.10 with budget 1.00 and ICP 1.05 give about 1.048, inside 0.95 to 1.05.
    return {p.consumables / b / i.consumables, p.transport / b / i.transport, p.health / b / i.health,
            p.housing / b / i.housing};
}

bool TCategoryValidation::within() const
{
    for (double q : quotient()) {
        // The negated range test makes a NaN quotient, which compares false both ways, count as
        // outside.
        if (!(q >= Low && q <= High))
            return false;
    }
    return true;
}

QList<TCategoryValidation> ValidateCategories(const QList<TNationalCheck> &national)
{
    QList<TCategoryValidation> out;
    for (const TNationalCheck &n : national) {
        // Checks without ICP data are dropped; the others keep their input order.
        if (n.icp)
            out.append({n});
    }
    return out;
}

QString CategoryTable(const QList<TCategoryValidation> &rows)
{
    QString s = QStringLiteral("Each category: the national record over the United States' / the ICP 2021 level rolled to "
                               "the price year (US = 1); the record's level (its ratio over the budget scale) must lie "
                               "within %1 - %2 of the ICP level.\n\n"
                               "| Country | Consumables | Transportation | Health | Housing | Budget | Within |\n"
                               "|---|---|---|---|---|---|---|\n")
                    .arg(TCategoryValidation::Low, 0, 'f', 2).arg(TCategoryValidation::High, 0, 'f', 2);
    auto pair = [](double program, double icp) {
        return QStringLiteral("%1 / %2").arg(program, 0, 'f', 2).arg(icp, 0, 'f', 2);
    };
    for (const TCategoryValidation &v : rows) {
        const TCategoryLevels &p = v.check.program, &i = v.check.icpLevels;
        // Cells show the raw record level, not the budget-divided one that within() tests. With
        // program 1.20, ICP 1.00 and budget 1.15, the cell reads 1.20 / 1.00, yet the quotient is
        // about 1.043 and the row reads yes.
        s += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                 .arg(v.check.country, pair(p.consumables, i.consumables), pair(p.transport, i.transport),
                      pair(p.health, i.health), pair(p.housing, i.housing), QString::number(v.check.budget, 'f', 2),
                      v.within() ? QStringLiteral("yes") : QStringLiteral("**no**"));
    }
    return s;
}
