/*
 * Produces the Table page's clipboard text as a list of lines. It gives the household inputs in
 * three columns, then the area names and currencies, then one line per table row with base,
 * destination and difference, and finally the paired lists of areas considered. The caller's fs
 * decides whether a cell ends in a tab or is padded to a width. When tabs is set, area names are
 * also no longer cut to 35 characters.
 */
#include "screens/twocity/twocityclipboard.h"

#include "areas/areadatabase.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "screens/twocity/twocitymodel.h"

namespace {
const QString kTab = QStringLiteral("\t");

QString Amount(long double v)
{
    return FormatNumber(v, 15, 0, true);
}

QString Percent(long double v)
{
    return FormatNumber(v, 15, 1, true) + QStringLiteral(" %");
}
} // namespace

void TwoCityTableClipboard(const TTwoCityModel &model, const TClipField &fs, bool tabs, QStringList &ts)
{
    TEngineContext &ctx = model.Context();
    const TPricingResult &r = model.Cycle().Result();
    const TTwoCityCycle::TForm &f = model.Form();
    const int L = tabs ? 0 : 35;
    auto cut = [L](const QString &s) { return L ? s.left(L) : s; };

    ts << fs(QStringLiteral("Prepared For"), 25) + kTab + fs(QStringLiteral("Housing"), 25) + kTab
              + QStringLiteral("Automobiles");
    ts << fs(QStringLiteral("Name: ") + kTab + model.Name(), 25)
              + fs(QStringLiteral("Own/Rent: ") + kTab + (f.own ? QStringLiteral("Own") : QStringLiteral("Rent")), 25)
              + QStringLiteral("Autos: ") + kTab + QString::number(f.autos);
    ts << fs(QStringLiteral("Earnings: ") + kTab + FormatNumber(f.earnings, 0, 0, true), 25)
              + fs(QStringLiteral("Area: ") + kTab + FormatNumber(f.sqft, 0, 0, true), 25) + QStringLiteral("Value: ")
              + kTab + FormatNumber(f.autoValue, 0, 0, true);
    ts << fs(QString(), 25) + kTab + fs(QStringLiteral("Family Size: ") + kTab + QString::number(f.famSize), 25)
              + QStringLiteral("Miles: ") + kTab + FormatNumber(f.miles, 0, 0, true);
    ts << QString();
    ts << fs(QStringLiteral("Cost Categories"), 27) + fs(cut(model.AreaName(0)), 35) + fs(cut(model.AreaName(1)), 35)
              + QStringLiteral("Difference");
    ts << fs(QString(), 27) + fs(model.CurrencyStr(0, false, true), 35) + fs(model.CurrencyStr(1, false, true), 35)
              + model.CurrencyStr(0, false, true);

    auto cell = [&](int row, int col) -> QString {
        const int cat = TTwoCityModel::RowCategory(row);
        // Rows whose category is 0 carry only their label.
        if (cat == 0)
            return QString();
        // Row 9 is left blank in the difference column and in any area column whose miscellaneous
        // amount is negative.
        if (row == 9 && (col == 3 || model.NegativeMisc(col)))
            return QString();
        const TCostArray &a = col == 1 ? r.baseCost : col == 2 ? r.destCost : r.diffCost;
        // Rows 8 and 9 are percentages with one decimal; every other row is a whole amount.
        return row == 8 || row == 9 ? Percent(a[cat].v) : Amount(a[cat].v);
    };
    for (int row = 0; row < TTwoCityModel::TableRows; ++row)
        ts << fs(model.RowLabel(row), 27) + fs(cell(row, 1), 30) + fs(cell(row, 2), 35) + cell(row, 3);
    ts << QString();

    auto areaText = [&](const QString &name) {
        int idx = 0;
        // A name the database finds is replaced by the spelling stored at its index; otherwise the
        // given text is used.
        if (ctx.db.FindCity(name, idx, false, true))
            return cut(ctx.db.CityNameFromIndex(idx));
        return cut(name);
    };
    const QStringList &baseList = model.IncludedAreas(1);
    const QStringList &destList = model.IncludedAreas(2);
    // Pairs base and destination areas line by line, up to 99. When one list is longer, the other
    // column of its extra lines is blank, and a missing base still pads 35 characters.
    for (int i = 1; i <= 99; ++i) {
        const bool hasBase = i <= baseList.size(), hasDest = i <= destList.size();
        if (!hasBase && !hasDest)
            break;
        QString text;
        if (hasBase || hasDest)
            text = fs(hasBase ? areaText(baseList.at(i - 1)) : QString(), 35);
        if (hasDest)
            text += areaText(destList.at(i - 1));
        ts << fs(QStringLiteral("#") + QString::number(i) + QStringLiteral(" Area Considered:"), 27) + text;
    }
}
