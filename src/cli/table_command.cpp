#include "cli/table_command.h"

#include "cli/clidata.h"
#include "cli/cliengine.h"

#include "areas/cities.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/errors.h"
#include "base/textutil.h"
#include "engine/context.h"
#include "engine/numbers.h"
#include "screens/table/citytable.h"
#include "screens/table/citytablefile.h"
#include "screens/table/citytablereport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QCommandLineOption Opt(const char *name, const char *help, const char *value = nullptr)
{
    return value ? QCommandLineOption(QLatin1String(name), QLatin1String(help), QLatin1String(value))
                 : QCommandLineOption(QLatin1String(name), QLatin1String(help));
}

int FindCountry(const TCountries &countries, const QString &name)
{
    if (const int i = FindCountryIndex(countries, name))
        return i;
    throw EMovaraError(QStringLiteral("No Country Begins With These Letters: ") + name);
}

TValueType ValueTypeOf(const QString &text)
{
    if (text == QLatin1String("costs"))
        return vtCOSTS;
    if (text == QLatin1String("percent"))
        return vtPCT;
    if (text == QLatin1String("percent-diff"))
        return vtPCTDIFF;
    throw EMovaraError(QStringLiteral("--values: expected costs, percent or percent-diff"));
}

QString ValueTypeName(TValueType t)
{
    return t == vtPCT ? QStringLiteral("percent") : t == vtPCTDIFF ? QStringLiteral("percent-diff")
                                                                    : QStringLiteral("costs");
}

void PrintTable(TCityTable &t, QTextStream &out)
{
    const bool perDiem = t.TableType() == PDIEM;
    out << "Base City:  " << t.BaseCityName() << '\n';
    if (perDiem) {
        out << PadRight(QStringLiteral("#"), 4) << PadRight(QStringLiteral("Comparison Cities"), 36)
            << PadRight(t.CurrencyName(), 24) << "KVO Shortfall Analysis\n";
        out << QString(40, QLatin1Char(' '));
        for (int k = 0; k < 2; ++k)
            out << QStringLiteral("Lodging").rightJustified(12) << QStringLiteral("Food/Other").rightJustified(12);
        out << '\n';
    } else {
        out << PadRight(QStringLiteral("#"), 4) << PadRight(QStringLiteral("Comparison Cities"), 36)
            << "Base City Income Levels in " << t.CurrencyName()
            << (t.Is_M_Used() ? QStringLiteral("   (M = 1,000s)") : QString()) << '\n';
        out << QString(40, QLatin1Char(' '));
        for (int i = 1; i <= TCityTable::Levels; ++i) {
            const Real48 v = t.Earn(i).v;
            out << (v.isZero() ? QString() : TCityTable::CurrencyValueStr(v.toDouble(), 0)).rightJustified(12);
        }
        out << QStringLiteral("Average").rightJustified(12) << '\n';
    }
    const int columns = perDiem ? 4 : TCityTable::CellCount;
    for (int r = 1; r <= t.GetLastRow(); ++r) {
        out << PadRight(QString::number(r), 4) << PadRight(t.AreaName(r, 35), 36);
        for (int i = 1; i <= columns; ++i)
            out << t.CellText(r, i).rightJustified(12);
        out << '\n';
    }
    const QString note = TCityTableReport(t).CurrencyNote();
    if (!note.isEmpty())
        out << '\n' << note << '\n';
}

QJsonObject TableJson(TCityTable &t)
{
    QJsonArray levels;
    for (int i = 1; i <= TCityTable::Levels; ++i) {
        const TEarnRec &e = t.Earn(i);
        levels.append(QJsonObject{{QStringLiteral("v"), e.v.toDouble()},
                                  {QStringLiteral("v48"), Real48Hex(e.v)},
                                  {QStringLiteral("usv48"), Real48Hex(e.usv)},
                                  {QStringLiteral("natUsv48"), Real48Hex(e.natUsv)},
                                  {QStringLiteral("struct"), int(e.struct_)}});
    }
    QJsonArray baseCosts, equalize, rows;
    for (int j = 1; j <= 4; ++j)
        baseCosts.append(Real48Hex(t.BaseAreaCost(j)));
    for (int k = 1; k <= TCityTable::Levels; ++k)
        equalize.append(Real48Hex(t.EqualizeVal(k)));
    for (int r = 1; r <= t.GetLastRow(); ++r) {
        QJsonArray cells48, cells;
        for (int i = 1; i <= TCityTable::CellCount; ++i) {
            cells48.append(Real48Hex(t.Cell(r, i)));
            cells.append(t.Cell(r, i).toDouble());
        }
        rows.append(QJsonObject{{QStringLiteral("row"), r},
                                {QStringLiteral("name"), t.AreaName(r)},
                                {QStringLiteral("cells48"), cells48},
                                {QStringLiteral("cells"), cells}});
    }
    return {{QStringLiteral("base"), QJsonObject{{QStringLiteral("name"), t.BaseCityName()},
                                                 {QStringLiteral("cntryIdx"), int(t.BaseCity().cntryIdx)}}},
            {QStringLiteral("currency"), t.CurrencyId()},
            {QStringLiteral("valueType"), ValueTypeName(t.ValueType())},
            {QStringLiteral("tableType"), t.TableType() == PDIEM ? QStringLiteral("per-diem") : QStringLiteral("col")},
            {QStringLiteral("levels"), levels},
            {QStringLiteral("baseAreaCosts48"), baseCosts},
            {QStringLiteral("equalizeVals48"), equalize},
            {QStringLiteral("rows"), rows}};
}
} // namespace

TCityDataRecord FindTableArea(TRaData &db, const QString &name, bool isBase)
{
    int idx = 0;
    if (!FindAreaIndex(db, name, idx))
        throw EMovaraError(QStringLiteral("No City Begins With These Letters: ") + name);
    return db.CityRecFromIndex(idx, isBase);
}

QList<QCommandLineOption> TableSetupOptions()
{
    return {Opt("base", "Base area (a prefix of its name).", "name"),
            Opt("levels", "The five income levels in the table currency (0 leaves a level out).", "n,n,n,n,n"),
            Opt("values", "costs (default), percent or percent-diff.", "type"),
            Opt("per-diem", "The per-diem table instead of the cost-of-living table."),
            Opt("currency", "Table currency: the country whose currency it is.", "country"),
            Opt("tax-equalization", "default, always or never.", "option"),
            DataOption()};
}

void ApplyTableSetup(const QCommandLineParser &p, TRaData &db, TCityTable &table)
{
    if (p.isSet(QStringLiteral("tax-equalization"))) {
        const QString t = p.value(QStringLiteral("tax-equalization"));
        const QStringList names = {QStringLiteral("default"), QStringLiteral("always"), QStringLiteral("never")};
        if (!names.contains(t))
            throw EMovaraError(QStringLiteral("--tax-equalization: expected default, always or never"));
        table.Context().SetTaxEqualization(int(names.indexOf(t)));
    }
    if (p.isSet(QStringLiteral("base")))
        table.SetBaseCity(FindTableArea(db, p.value(QStringLiteral("base")), true));
    else
        table.SetBaseCity(table.BaseCity());
    if (p.isSet(QStringLiteral("currency")))
        table.SetCurrency(FindCountry(db.Countries(), p.value(QStringLiteral("currency"))));
    if (p.isSet(QStringLiteral("levels"))) {
        const QStringList parts = p.value(QStringLiteral("levels")).split(QLatin1Char(','));
        if (parts.size() != TCityTable::Levels)
            throw EMovaraError(QStringLiteral("--levels: expected five numbers separated by commas"));
        // As the income-level dialog checks them: whole numbers, 0 or within
        // the limits converted into the table currency.
        const long double lo = eng::Round(table.MinLevel()), hi = eng::Round(table.MaxLevel());
        for (int i = 1; i <= TCityTable::Levels; ++i) {
            bool ok = false;
            const double v = parts.at(i - 1).trimmed().toDouble(&ok);
            if (!ok)
                throw EMovaraError(QStringLiteral("--levels: not a number: ") + parts.at(i - 1));
            if (v != 0.0 && (v < lo || v > hi))
                throw EMovaraError(
                    QStringLiteral("--levels: %1 is outside the limits %2 to %3 %4%5")
                        .arg(parts.at(i - 1).trimmed(), FormatNumber(lo, 0, 0, true), FormatNumber(hi, 0, 0, true),
                             table.CurrencyName(),
                             table.CurrencyId() == UsCountryIdx
                                 ? QString()
                                 : QStringLiteral(" (15,080 to 999,999 US dollars)")));
            table.SetLevel(i, v);
        }
        table.SetEarnRec();
        table.CalcAllCities();
    }
    if (p.isSet(QStringLiteral("values")))
        table.SetValueType(ValueTypeOf(p.value(QStringLiteral("values"))));
    if (p.isSet(QStringLiteral("per-diem")))
        table.SetTableType(PDIEM);
}

int RunTable(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser p;
    p.addOptions(TableSetupOptions());
    p.addOptions({Opt("dest", "A destination area (repeat for more rows).", "name"),
                  Opt("sort", "Sort by name or by column 1 to 6.", "name|1..6"),
                  Opt("descending", "Sort in descending order."),
                  Opt("load", "Load a table file first.", "file.mvt"),
                  Opt("save", "Save the table to a table file.", "file.mvt"),
                  Opt("json", "One JSON object instead of the table.")});
    if (!p.parse(args)) {
        err << "movara table: " << p.errorText() << '\n';
        return 2;
    }
    if (!p.isSet(QStringLiteral("base")) && !p.isSet(QStringLiteral("load"))) {
        err << "movara table: --base (or --load) is required\n";
        return 2;
    }
    // The table reports load and save failures through the database's
    // presenter: they get the command's prefix like every other error.
    TCommandMessages messages(QStringLiteral("movara table: "));
    try {
        const TCliEngine engine = OpenEngine(p, &messages);
        TRaData *db = engine.db.get();
        TCityTable table(*engine.ctx);
        TCityTableFile tableFile(table);
        if (p.isSet(QStringLiteral("load"))) {
            const QString file = p.value(QStringLiteral("load"));
            if (!QFile::exists(file))
                throw EMovaraError(QStringLiteral("Cannot find the table file ") + file);
            if (!tableFile.LoadFromDisk(file, true))
                return 1;
        }
        // The destinations are looked up before anything is computed, so a
        // wrong name fails at once.
        QList<TCityDataRecord> dests;
        for (const QString &name : p.values(QStringLiteral("dest")))
            dests << FindTableArea(*db, name, false);
        ApplyTableSetup(p, *db, table);
        for (const TCityDataRecord &d : dests) {
            const int row = table.GetLastRow() + 1;
            if (row > TCityTable::MaxRows)
                throw EMovaraError(QStringLiteral("The table holds at most 99 rows."));
            table.PutDestCity(d, row);
        }
        if (p.isSet(QStringLiteral("sort")) || p.isSet(QStringLiteral("descending"))) {
            int index = 0;
            const QString s = p.value(QStringLiteral("sort"));
            if (!s.isEmpty() && s != QLatin1String("name")) {
                bool ok = false;
                index = s.toInt(&ok);
                if (!ok || index < 1 || index > TCityTable::CellCount)
                    throw EMovaraError(QStringLiteral("--sort: expected name or a column 1 to 6"));
            }
            table.SetSort(index, !p.isSet(QStringLiteral("descending")));
            table.SortCityTable();
        }
        if (p.isSet(QStringLiteral("save")) && !tableFile.SaveToDisk(p.value(QStringLiteral("save"))))
            return 1;
        if (p.isSet(QStringLiteral("json")))
            out << QJsonDocument(TableJson(table)).toJson(QJsonDocument::Compact) << '\n';
        else
            PrintTable(table, out);
        return 0;
    } catch (const EAmbiguousArea &e) {
        err << "movara table: " << e.message() << '\n';
        return 2;
    } catch (const EMovaraError &e) {
        err << "movara table: " << e.message() << '\n';
        return 1;
    }
}
