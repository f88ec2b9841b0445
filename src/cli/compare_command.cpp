/*
 * Implements the compare and tables commands. RunCompare turns options into a TComparisonRequest,
 * prices it with TComparison, and prints either the comparison's JSON or a fixed-width table. With
 * --pdf or --export it writes reports instead, which needs a QGuiApplication, and
 * WantsCompareReports looks for those options in the raw argv. Usage errors and ambiguous area
 * names exit with 2; refusals and other program errors exit with 1. RunTables prints the state tax
 * tables of the database as one JSON object.
 */
#include "cli/compare_command.h"

#include "cli/clidata.h"
#include "cli/comparison.h"

#include "areas/cities.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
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
#include "screens/twocity/twocityexport.h"
#include "screens/twocity/twocityreport.h"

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
// With a value name the option takes an argument. Without one it is a plain flag.
QCommandLineOption Opt(const char *name, const char *help, const char *value = nullptr)
{
    return value ? QCommandLineOption(QLatin1String(name), QLatin1String(help), QLatin1String(value))
                 : QCommandLineOption(QLatin1String(name), QLatin1String(help));
}

// Prints the comparison in the screen's row order. Labels change with the household's own flag and
// with whether the base is in Canada, and the null-label row draws a rule between the costs and
// the percentages.
void PrintTable(const TTwoCityCycle &cycle, QTextStream &out)
{
    const TEngineContext &ctx = cycle.Context();
    const TPricingResult &calc = cycle.Result();
    const TCityDataRecord &base = cycle.Base(), &dest = cycle.Dest();
    const bool own = cycle.Household().user.fOwn;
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
        {base.cntryIdx == CanadaCountryIdx ? "COL % of Canada Average" : "COL % of U.S. Average",
         CatPctNational},
        {own ? "Estimated Home Value" : "Monthly Rent", CatHomeValue},
        {"Per Diem Lodging", CatPerDiemLodging},
        {"Per Diem Food/Other", CatPerDiemFood},
    };
    auto cur = [&](int c) {
        const TCountryRec *r = ctx.db.Countries().Country(c);
        return r ? r->f.currencyPlural : QString();
    };
    // Three heading lines: column titles, city names cut to 22 characters, and currency names. The
    // differentials are in U.S. dollars for a U.S. base, else in the base currency.
    out << PadRight(QString(), 26) << PadRight(QStringLiteral("Base City:"), 24)
        << PadRight(QStringLiteral("Destination City:"), 24) << "Differentials\n";
    out << PadRight(QString(), 26) << PadRight(ctx.db.CityName(base, false, 22), 24)
        << PadRight(ctx.db.CityName(dest, false, 22), 24) << '\n';
    out << PadRight(QString(), 26) << PadRight(cur(base.currency), 24)
        << PadRight(cur(dest.currency), 24)
        << (base.currency == UsCountryIdx ? QStringLiteral("U.S. Dollar") : cur(base.currency))
        << '\n';
    for (const Row &row : rows) {
        if (!row.label) {
            // The rule is 26 + 48 + 14 = 88 characters, the full width of a row.
            out << QString(26 + 24 * 2 + 14, QLatin1Char('-')) << '\n';
            continue;
        }
        // The two percentage rows show one decimal and " %". Every other row shows whole amounts
        // with separators.
        const bool pct = row.cat == CatPctBase || row.cat == CatPctNational;
        auto cell = [&](const TCostArray &a, int width) {
            // The national-average row has no differential, so that cell is blank.
            if (row.cat == CatPctNational && &a == &calc.diffCost)
                return QString(width, QLatin1Char(' '));
            const QString text = pct ? FormatNumber(a[row.cat].v, 0, 1, true) + QStringLiteral(" %")
                                     : FormatNumber(a[row.cat].v, 0, 0, true);
            return text.rightJustified(width);
        };
        // Label 26, two 20-wide cells each followed by 4 spaces, then a 14-wide differential: 88
        // characters, matching the rule.
        out << PadRight(QLatin1String(row.label), 26) << cell(calc.baseCost, 20) << "    "
            << cell(calc.destCost, 20) << "    " << cell(calc.diffCost, 14) << '\n';
    }
}

// --pdf and --export: the reports of the comparison, as the screen writes them.
int WriteReports(const QCommandLineParser &p, const TTwoCityCycle &cycle, QTextStream &out,
                 QTextStream &err)
{
    // Returns 1 at the first failure, with a message on err, and 0 when every requested report was
    // written.
    const QString dataDir = DataDir(p);
    TStderrMessages messages;
    TEngineReportContext common(cycle, dataDir);
    // If the personalization file cannot be read, the function returns 1 without writing any
    // report.
    if (p.isSet(QStringLiteral("personalize"))) {
        const QString prf = p.value(QStringLiteral("personalize"));
        if (!common.personalization.ReadFile(prf, messages))
            return 1;
        common.personalization.isDefault = TPersonalization::IsDefaultName(prf);
    }
    TTwoCityReport report(TTwoCityReportInput::FromCycle(cycle), common);
    TReportProcessor proc;
    proc.Encrypted = true;
    const QString producer = QStringLiteral("Movara");
    if (p.isSet(QStringLiteral("pdf"))) {
        const QString file = p.value(QStringLiteral("pdf"));
        // The PDF is written first, and its path is printed on out.
        WriteComparisonPdf(report, proc, dataDir, file);
        out << file << '\n';
    }
    if (p.isSet(QStringLiteral("export"))) {
        // The folder the user named: made when missing, files of the set's
        // names in it replaced.
        const QString dir = p.value(QStringLiteral("export"));
        if (!QDir().mkpath(dir)) {
            err << "movara compare: cannot create the export folder " << dir << '\n';
            return 1;
        }
        const QFileInfo info(dir);
        if (!info.isDir() || !info.isWritable()) {
            err << "movara compare: cannot write into the export folder " << dir << '\n';
            return 1;
        }
        const QString folder = IncludeTrailingSlash(dir);
        // The methodology document is read before the set is written, so a missing document fails
        // before the export folder changes.
        const QString method = ProgramPath(dataDir, QString::fromLatin1(kMethodologyPdf));
        QFile methodFile(method);
        if (!methodFile.open(QIODevice::ReadOnly)) {
            err << "movara compare: the methodology document is missing: " << method << '\n';
            return 1;
        }
        const QByteArray methodBytes = methodFile.readAll();
        TTwoCityCharts charts = TTwoCityCharts::From(cycle, cycle.Form().own);
        // Files in the folder with the set's names are replaced. The returned names are indexed by
        // slot.
        const QStringList names = WriteTwoCitySet(proc, report, charts, common, folder, producer, {},
                                                  TExistingFiles::Replace);
        QString error;
        // The methodology document is copied into the folder under its slot's name.
        if (!SaveFileAtomically(folder + names.at(SlotMethod), methodBytes, &error)) {
            err << "movara compare: " << error << '\n';
            return 1;
        }
        // Prints each slot up to SlotMethod whose file now exists, so slots that were not written
        // are skipped.
        for (int k = 0; k <= SlotMethod; ++k)
            if (QFileInfo::exists(folder + names.at(k)))
                out << folder + names.at(k) << '\n';
    }
    return 0;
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
                  Opt("export", "Write the set of report PDFs into a folder (created when missing; files of the same names in it are replaced).", "dir"),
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
    TComparisonRequest r;
    r.base = p.value(QStringLiteral("base"));
    r.dest = p.value(QStringLiteral("dest"));
    // An option that is not set stays nullopt, so the comparison applies its default.
    auto given = [&p](const char *name) -> std::optional<QString> {
        const QString n = QLatin1String(name);
        return p.isSet(n) ? std::optional<QString>(p.value(n)) : std::nullopt;
    };
    r.earnings = given("earnings");
    // A plain flag: without --own the request is for a renter.
    r.own = p.isSet(QStringLiteral("own"));
    r.sqft = given("sqft");
    r.family = given("family");
    r.autos = given("autos");
    r.miles = given("miles");
    r.autoValue = given("auto-value");
    r.totalCostEqualsEarnings = given("total-cost-equals-earnings");
    r.taxEqualization = given("tax-equalization");
    r.taxResidency = given("tax-residency");
    r.baseCurrency = given("base-currency");
    r.destCurrency = given("dest-currency");
    try {
        auto db = OpenDatabase(p);
        // Notes go to err as pricing produces them, before any output.
        TComparison comparison(*db, r, [&err](const QString &m) { err << m << '\n'; });
        const TTwoCityCycle &cycle = comparison.Cycle();

        const bool reports = p.isSet(QStringLiteral("pdf")) || p.isSet(QStringLiteral("export"));
        // --json prints the JSON even when reports are requested. The table is printed only when
        // neither --json nor a report option is given.
        if (p.isSet(QStringLiteral("json")))
            out << QJsonDocument(comparison.Json()).toJson(QJsonDocument::Compact) << '\n';
        else if (!reports)
            PrintTable(cycle, out);
        if (reports) {
            // The check comes after pricing, so a bad area or value is reported before the missing
            // graphical application.
            if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                err << "movara compare: reports need the graphical application\n";
                return 1;
            }
            return WriteReports(p, cycle, out, err);
        }
        return 0;
    } catch (const TComparisonRefused &e) {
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
    // A prefix match, so "--pdf=file" and "--export=dir" also count.
    for (int k = 2; k < argc; ++k)
        if (std::strncmp(argv[k], "--pdf", 5) == 0 || std::strncmp(argv[k], "--export", 8) == 0)
            return true;
    return false;
}

int RunTables(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser p;
    // --json is accepted, but the output is JSON whether or not it is given.
    p.addOptions({Opt("json", "Print JSON (the only form)."),
                  DataOption()});
    if (!p.parse(args)) {
        err << "movara tables: " << p.errorText() << '\n';
        return 2;
    }
    try {
        const auto db = OpenDatabase(p);
        const TStates &states = db->States();
        // Eight family sizes, each a row of TaxRates values, read from a flat table at f *
        // TaxRates + k; e.g. family size 2 (f = 1) starts at index TaxRates.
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
        // A state index with no record gives an empty name and an empty rates array.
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
        // One limit for each bracket from 1 to TaxRates, written as a double.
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
