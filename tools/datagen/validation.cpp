#include "validation.h"

#include "areas/cities.h"
#include "areas/radata.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "sourcetable.h"

namespace {

constexpr int kUsIdx = 195;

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
    auto db = TRaData::Load(dataDir, options);
    QList<TValidationPair> out;
    for (const TSourceRow &row : t.rows()) {
        TValidationPair p;
        p.base = row.text(QStringLiteral("base"));
        p.dest = row.text(QStringLiteral("dest"));
        p.low = row.number(QStringLiteral("low"), 0.01, 100);
        p.high = row.number(QStringLiteral("high"), p.low, 100);
        p.source = row.text(QStringLiteral("source"));
        TEngineContext ctx(*db);
        ctx.InstallHouseDefaultsHook();
        const TCityDataRecord base = findArea(*db, p.base, true, row, QStringLiteral("base"));
        const TCityDataRecord dest = findArea(*db, p.dest, false, row, QStringLiteral("dest"));
        TTwoCityCycle cycle(ctx);
        ctx.baseCity = base;
        ctx.CreateEngine();
        cycle.Start(base, dest);
        cycle.SetTotalCostEqualsEarnings(false);
        cycle.SetTaxEqualization(2);
        cycle.SetCurrencies(kUsIdx, kUsIdx);
        QString error;
        if (!cycle.EnterEarnings(80000, &error) || !cycle.EnterFamSize(4, &error))
            row.fail(QStringLiteral("base"), error);
        const long double b = spending(ctx.calc->fBaseCost);
        p.ratio = b > 0 ? double(spending(ctx.calc->fDestCost) / b) : 0;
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
