#include "cli/compare_command.h"

#include "cli/clidata.h"

#include "areas/cities.h"
#include "areas/countries.h"
#include "areas/radata.h"
#include "areas/states.h"
#include "base/fileutil.h"
#include "base/messages.h"
#include "base/progdir.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/numbers.h"
#include "engine/taxes.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"
#include "report/reportproc.h"
#include "screens/twocityexport.h"
#include "screens/twocityreport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace {
QCommandLineOption Opt(const char *name, const char *help, const char *value = nullptr)
{
    return value ? QCommandLineOption(QLatin1String(name), QLatin1String(help), QLatin1String(value))
                 : QCommandLineOption(QLatin1String(name), QLatin1String(help));
}

// Thrown for a refused option: the message and a non-zero exit.
struct TUsageError
{
    QString message;
};

long double Number(const QCommandLineParser &p, const QString &name)
{
    bool ok = false;
    const double v = p.value(name).toDouble(&ok);
    if (!ok)
        throw TUsageError{QStringLiteral("--") + name + QStringLiteral(": not a number: ") + p.value(name)};
    return v;
}

int Whole(const QCommandLineParser &p, const QString &name)
{
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok)
        throw TUsageError{QStringLiteral("--") + name + QStringLiteral(": not a whole number: ") + p.value(name)};
    return v;
}

// The area as the area input dialog finds it: a prefix of a display name,
// else a suburb's city.
TCityDataRecord FindArea(TRaData &db, const QString &name, bool isBase)
{
    int idx = 0;
    if (!FindAreaIndex(db, name, idx))
        throw TUsageError{QStringLiteral("No City Begins With These Letters: ") + name};
    return db.CityRecFromIndex(idx, isBase);
}

int FindCountry(const TCountries &countries, const QString &name)
{
    if (const int i = FindCountryIndex(countries, name))
        return i;
    throw TUsageError{QStringLiteral("No Country Begins With These Letters: ") + name};
}

QJsonObject Cell(const TCostValue &c)
{
    return {{QStringLiteral("v"), c.v.toDouble()},       {QStringLiteral("usv"), c.usv.toDouble()},
            {QStringLiteral("defv"), c.defv.toDouble()}, {QStringLiteral("usr"), c.usr},
            {QStringLiteral("v48"), Real48Hex(c.v)},           {QStringLiteral("usv48"), Real48Hex(c.usv)},
            {QStringLiteral("defv48"), Real48Hex(c.defv)}};
}

QJsonArray Cells(const TCostArray &a)
{
    QJsonArray out;
    for (const TCostValue &c : a.c)
        out.append(Cell(c));
    return out;
}

QJsonObject Profile(const TInpDataRec &r, const TUserInputs &inp, bool defaults)
{
    return {{QStringLiteral("earnings"), inp.fEarnings.toDouble()},
            {QStringLiteral("earnUS"), inp.fEarnUS.toDouble()},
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

QJsonObject CompareJson(TEngineContext &ctx)
{
    const TUserInputs &inp = *ctx.inputs;
    const TCalcCosts &calc = *ctx.calc;
    QJsonObject inputs = Profile(inp.fUserInp, inp, false);
    QJsonArray user;
    for (int i = 1; i <= InpCount; ++i)
        user.append(inp.fUserInp.fUser[std::size_t(i)]);
    inputs.insert(QStringLiteral("user"), user);
    inputs.insert(QStringLiteral("defaults"), Profile(inp.fDefaults, inp, true));
    return {{QStringLiteral("inputs"), inputs},
            {QStringLiteral("base"), AreaJson(ctx.db, ctx.baseCity)},
            {QStringLiteral("dest"), AreaJson(ctx.db, ctx.destCity)},
            {QStringLiteral("taxEqualize"), calc.TaxEqualize},
            {QStringLiteral("miscAdj"), calc.fMiscAdj.toDouble()},
            {QStringLiteral("natEarn"), calc.fNatEarn.toDouble()},
            {QStringLiteral("struc"), int(calc.fStruc)},
            {QStringLiteral("national"), Cells(calc.fNatCost)},
            {QStringLiteral("baseCost"), Cells(calc.fBaseCost)},
            {QStringLiteral("destCost"), Cells(calc.fDestCost)},
            {QStringLiteral("diffCost"), Cells(calc.fDiffCost)}};
}

void PrintTable(TEngineContext &ctx, QTextStream &out)
{
    const TCalcCosts &calc = *ctx.calc;
    const bool own = ctx.inputs->fUserInp.fOwn;
    struct Row { const char *label; int cat; };
    const Row rows[] = {
        {"Consumables", CatConsumables},
        {"Transportation", CatTransport},
        {"Health Services", CatHealth},
        {own ? "Housing/Util/Prop Tax" : "Rent/Utilities/Insurance", CatHousing},
        {"Income+Payroll Taxes", CatTaxes},
        {"Miscellaneous", CatMisc},
        {"Total Cost-of-Living", CatTotal},
        {nullptr, 0},
        {"COL % of Base City", CatPctBase},
        {ctx.baseCity.cntryIdx == CanadaCountryIdx ? "COL % of Canada Average" : "COL % of U.S. Average",
         CatPctNational},
        {own ? "Estimated Home Value" : "Monthly Rent", CatHomeValue},
        {"Per Diem Lodging", CatPerDiemLodging},
        {"Per Diem Food/Other", CatPerDiemFood},
    };
    auto cur = [&](int c) {
        const TCountryRec *r = ctx.db.Countries().Country(c);
        return r ? r->f.currencyPlural : QString();
    };
    out << PadRight(QString(), 26) << PadRight(QStringLiteral("Base City:"), 24)
        << PadRight(QStringLiteral("Destination City:"), 24) << "Differentials\n";
    out << PadRight(QString(), 26) << PadRight(ctx.db.CityName(ctx.baseCity, false, 22), 24)
        << PadRight(ctx.db.CityName(ctx.destCity, false, 22), 24) << '\n';
    out << PadRight(QString(), 26) << PadRight(cur(ctx.baseCity.currency), 24)
        << PadRight(cur(ctx.destCity.currency), 24)
        << (ctx.baseCity.currency == UsCountryIdx ? QStringLiteral("U.S. Dollar") : cur(ctx.baseCity.currency))
        << '\n';
    for (const Row &row : rows) {
        if (!row.label) {
            out << QString(26 + 24 * 2 + 14, QLatin1Char('-')) << '\n';
            continue;
        }
        const bool pct = row.cat == CatPctBase || row.cat == CatPctNational;
        auto cell = [&](const TCostArray &a, int width) {
            if (row.cat == CatPctNational && &a == &calc.fDiffCost)
                return QString(width, QLatin1Char(' '));
            const QString text = pct ? FormatNumber(a[row.cat].v, 0, 1, true) + QStringLiteral(" %")
                                     : FormatNumber(a[row.cat].v, 0, 0, true);
            return text.rightJustified(width);
        };
        out << PadRight(QLatin1String(row.label), 26) << cell(calc.fBaseCost, 20) << "    "
            << cell(calc.fDestCost, 20) << "    " << cell(calc.fDiffCost, 14) << '\n';
    }
}

int EqualizationOption(const QString &text)
{
    if (text == QLatin1String("default"))
        return 0;
    if (text == QLatin1String("always"))
        return 1;
    if (text == QLatin1String("never"))
        return 2;
    throw TUsageError{QStringLiteral("--tax-equalization: expected default, always or never")};
}

// --pdf and --export: the reports of the comparison, as the screen writes them.
int WriteReports(const QCommandLineParser &p, TEngineContext &ctx, const TTwoCityCycle &cycle, QTextStream &out,
                 QTextStream &err)
{
    const QString dataDir = DataDir(p);
    TStderrMessages messages;
    TEngineReportContext common(ctx, dataDir);
    if (p.isSet(QStringLiteral("personalize"))) {
        const QString prf = p.value(QStringLiteral("personalize"));
        if (!common.personalization.ReadFile(prf, messages))
            return 1;
        common.personalization.isDefault = TPersonalization::IsDefaultName(prf);
    }
    TTwoCityReport report(TTwoCityReportInput::FromCycle(ctx, cycle), common);
    TReportProcessor proc;
    proc.Encrypted = true;
    const QString producer = QStringLiteral("Movara");
    if (p.isSet(QStringLiteral("pdf"))) {
        const QString file = p.value(QStringLiteral("pdf"));
        report.Install(proc);
        WriteReportPdf(proc, dataDir, QStringLiteral("Relocation Analysis Report"), QStringLiteral("twocity.prt"), file,
                       producer);
        out << file << '\n';
    }
    if (p.isSet(QStringLiteral("export"))) {
        const QString dir = p.value(QStringLiteral("export"));
        const QFileInfo info(dir);
        if (!info.isDir() || !info.isWritable()) {
            err << "movara compare: cannot write into the export folder " << dir << '\n';
            return 1;
        }
        const QString folder = IncludeTrailingSlash(dir);
        const QString method = ProgramPath(dataDir, QString::fromLatin1(kMethodologyPdf));
        if (!QFileInfo::exists(method)) {
            err << "movara compare: the methodology document is missing: " << method << '\n';
            return 1;
        }
        TTwoCityCharts charts = TTwoCityCharts::From(ctx, cycle.Form().own);
        QStringList names = WriteTwoCitySet(proc, report, charts, common, folder, producer);
        // The shipped document goes beside the others under a name of its own.
        names[SlotMethod] = UniqueFileName(names.at(SlotMethod), folder);
        QStringList written;
        for (int k = 0; k < SlotMethod; ++k)
            if (QFileInfo::exists(folder + names.at(k)))
                written << folder + names.at(k);
        if (!QFile::copy(method, folder + names.at(SlotMethod))) {
            for (const QString &f : written)
                QFile::remove(f);
            err << "movara compare: cannot write into the export folder " << dir << '\n';
            return 1;
        }
        written << folder + names.at(SlotMethod);
        for (const QString &f : written)
            out << f << '\n';
    }
    return 0;
}

bool OnOff(const QString &text)
{
    if (text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("off"))
        return false;
    throw TUsageError{QStringLiteral("--total-cost-equals-earnings: expected on or off")};
}
} // namespace

int RunCompare(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser p;
    p.addOptions({Opt("base", "Base area (a prefix of its name).", "name"),
                  Opt("dest", "Destination area.", "name"),
                  Opt("earnings", "Annual earnings in the base display currency.", "n"),
                  Opt("own", "The household owns its home."),
                  Opt("sqft", "Living area in square feet.", "n"),
                  Opt("family", "Family size, 1 to 8.", "n"),
                  Opt("autos", "Number of automobiles, 0 to 99.", "n"),
                  Opt("miles", "Miles a year, 0 to 999,999.", "n"),
                  Opt("auto-value", "Total automobile value in the base display currency.", "n"),
                  Opt("total-cost-equals-earnings", "on (default) or off.", "on|off"),
                  Opt("tax-equalization", "default, always or never.", "option"),
                  Opt("tax-residency", "Country of tax residency.", "country"),
                  Opt("base-currency", "Display currency of the base area and differentials.", "country"),
                  Opt("dest-currency", "Display currency of the destination.", "country"),
                  Opt("json", "One JSON object instead of the table."),
                  Opt("pdf", "Write the cost-of-living report as a PDF file.", "file"),
                  Opt("export", "Write the set of report PDFs into a folder.", "dir"),
                  Opt("personalize", "Prepared-for lines from a personalization file.", "file.prf"),
                  DataOption()});
    if (!p.parse(args)) {
        err << "movara compare: " << p.errorText() << '\n';
        return 2;
    }
    if (!p.isSet(QStringLiteral("base")) || !p.isSet(QStringLiteral("dest"))) {
        err << "movara compare: --base and --dest are required\n";
        return 2;
    }
    try {
        auto db = OpenDatabase(p);
        TEngineContext ctx(*db);
        ctx.InstallHouseDefaultsHook();
        const TCityDataRecord base = FindArea(*db, p.value(QStringLiteral("base")), true);
        const TCityDataRecord dest = FindArea(*db, p.value(QStringLiteral("dest")), false);
        TTwoCityCycle cycle(ctx, [&err](const QString &m) { err << m << '\n'; });
        ctx.baseCity = base;
        ctx.CreateEngine();
        cycle.Start(base, dest);

        if (p.isSet(QStringLiteral("tax-equalization")))
            cycle.SetTaxEqualization(EqualizationOption(p.value(QStringLiteral("tax-equalization"))));
        if (p.isSet(QStringLiteral("total-cost-equals-earnings")))
            cycle.SetTotalCostEqualsEarnings(OnOff(p.value(QStringLiteral("total-cost-equals-earnings"))));
        if (p.isSet(QStringLiteral("tax-residency")))
            cycle.SetTaxResidency(FindCountry(db->Countries(), p.value(QStringLiteral("tax-residency"))));
        const int baseCur = p.isSet(QStringLiteral("base-currency"))
                                ? FindCountry(db->Countries(), p.value(QStringLiteral("base-currency"))) : 0;
        const int destCur = p.isSet(QStringLiteral("dest-currency"))
                                ? FindCountry(db->Countries(), p.value(QStringLiteral("dest-currency"))) : 0;
        cycle.SetCurrencies(baseCur, destCur);

        // The screen's field order, whatever the order on the command line.
        QString error;
        auto check = [&](bool ok) {
            if (!ok)
                throw TUsageError{error};
        };
        if (p.isSet(QStringLiteral("earnings")))
            check(cycle.EnterEarnings(eng::Round(Number(p, QStringLiteral("earnings"))), &error));
        if (p.isSet(QStringLiteral("own")))
            cycle.EnterOwn(true);
        if (p.isSet(QStringLiteral("sqft")))
            check(cycle.EnterSqFt(Whole(p, QStringLiteral("sqft")), &error));
        if (p.isSet(QStringLiteral("family")))
            check(cycle.EnterFamSize(Whole(p, QStringLiteral("family")), &error));
        if (p.isSet(QStringLiteral("autos")))
            check(cycle.EnterAutos(Whole(p, QStringLiteral("autos")), &error));
        if (p.isSet(QStringLiteral("auto-value")))
            check(cycle.EnterAutoValue(eng::Round(Number(p, QStringLiteral("auto-value"))), &error));
        if (p.isSet(QStringLiteral("miles")))
            check(cycle.EnterMiles(Whole(p, QStringLiteral("miles")), &error));

        const bool reports = p.isSet(QStringLiteral("pdf")) || p.isSet(QStringLiteral("export"));
        if (p.isSet(QStringLiteral("json")))
            out << QJsonDocument(CompareJson(ctx)).toJson(QJsonDocument::Compact) << '\n';
        else if (!reports)
            PrintTable(ctx, out);
        if (reports) {
            if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                err << "movara compare: reports need the graphical application\n";
                return 1;
            }
            return WriteReports(p, ctx, cycle, out, err);
        }
        return 0;
    } catch (const TUsageError &e) {
        err << e.message << '\n';
        return 1;
    } catch (const EAmbiguousArea &e) {
        err << "movara: " << e.message() << '\n';
        return 2;
    } catch (const EMovaraError &e) {
        err << "movara: " << e.message() << '\n';
        return 1;
    }
}

bool WantsCompareReports(int argc, char *argv[])
{
    if (argc < 2 || std::strcmp(argv[1], "compare") != 0)
        return false;
    for (int k = 2; k < argc; ++k)
        if (std::strncmp(argv[k], "--pdf", 5) == 0 || std::strncmp(argv[k], "--export", 8) == 0)
            return true;
    return false;
}

int RunTables(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser p;
    p.addOptions({Opt("json", "Print JSON (the only form)."),
                  DataOption()});
    if (!p.parse(args)) {
        err << "movara tables: " << p.errorText() << '\n';
        return 2;
    }
    try {
        const auto db = OpenDatabase(p);
        const TStates &states = db->States();
        auto table = [](const TFamTaxTable &t) {
            QJsonArray rows;
            for (int f = 0; f < 8; ++f) {
                QJsonArray row;
                for (int k = 0; k < TStateFileRec::TaxRates; ++k)
                    row.append(t[std::size_t(f * TStateFileRec::TaxRates + k)]);
                rows.append(row);
            }
            return rows;
        };
        auto state = [&](int idx) {
            QJsonArray rates;
            const TStateFileRec *s = states.State(idx);
            if (s)
                for (std::int16_t r : s->taxRates)
                    rates.append(r);
            return QJsonObject{{QStringLiteral("index"), idx},
                               {QStringLiteral("name"), s ? s->name : QString()},
                               {QStringLiteral("rates"), rates}};
        };
        QJsonArray limits;
        for (int k = 1; k <= TStateFileRec::TaxRates; ++k)
            limits.append(double(TaxBracketLimit(k)));
        const QJsonObject o{{QStringLiteral("bracketLimits"), limits},
                            {QStringLiteral("familyUS"), table(states.FFamStateTaxData)},
                            {QStringLiteral("familyCanada"), table(states.FFamTaxCanada)},
                            {QStringLiteral("defaultStateUS"), state(DefaultUSTaxState)},
                            {QStringLiteral("defaultStateCanada"), state(DefaultCanadaTaxState)}};
        out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
        return 0;
    } catch (const EMovaraError &e) {
        err << "movara: " << e.message() << '\n';
        return 1;
    }
}
