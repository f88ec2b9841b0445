/*
 * Runs movara export-all. It parses the table setup options together with --option and --out,
 * opens the engine and applies the setup to a city table. It then limits the areas shown and runs
 * the batch export into the CSV file. A progress bar is drawn on standard error only when standard
 * error is a terminal. Usage errors and ambiguous areas exit with 2, failed exports and other
 * EMovaraError cases with 1, and success with 0.
 */
#include "cli/exportall_command.h"

#include "cli/clidata.h"
#include "cli/cliengine.h"
#include "cli/table_command.h"

#include "areas/areadatabase.h"
#include "base/errors.h"
#include "engine/context.h"
#include "cli/terminalbar.h"
#include "screens/table/batchexport.h"
#include "screens/table/citytable.h"

#include <cstdio>

namespace {
// A bar on standard error, redrawn when the whole percentage changes.
class TStderrBar : public IBatchProgress
{
public:
    explicit TStderrBar(QTextStream &err) : bar_(err) {}
    // The product is computed in qint64 so done * 100 cannot overflow int. For example, 3 of 7
    // gives 42, and a total of 0 gives 100. The method returns true on every call.
    bool Progress(int done, int total) override
    {
        const int pct = total > 0 ? int(qint64(done) * 100 / total) : 100;
        if (pct != last_) {
            last_ = pct;
            bar_.Draw(pct, QString::number(done) + QLatin1Char('/') + QString::number(total));
        }
        return true;
    }

private:
    TTerminalBar bar_;
    // Starts at -1, which no percentage equals, so the first call always draws.
    int last_ = -1;
};

} // namespace

int RunExportAll(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Q_UNUSED(out);
    QCommandLineParser p;
    p.addOptions(TableSetupOptions());
    p.addOptions({QCommandLineOption(QStringLiteral("option"), QStringLiteral("Areas exported: us, uscan, intl or all."),
                                     QStringLiteral("us|uscan|intl|all")),
                  QCommandLineOption(QStringLiteral("out"), QStringLiteral("The CSV file to write."),
                                     QStringLiteral("file.csv"))});
    if (!p.parse(args)) {
        err << "movara export-all: " << p.errorText() << '\n';
        return 2;
    }
    // The parser does not enforce required options, so both are checked here before anything is
    // opened.
    if (!p.isSet(QStringLiteral("base")) || !p.isSet(QStringLiteral("out"))) {
        err << "movara export-all: --base and --out are required\n";
        return 2;
    }
    TAreaDataOptions option = ALL_AREAS;
    if (p.isSet(QStringLiteral("option")) && !ParseAreaOption(p.value(QStringLiteral("option")), option)) {
        err << "movara export-all: --option: expected us, uscan, intl or all\n";
        return 2;
    }
    try {
        const TCliEngine engine = OpenEngine(p);
        TRaData *db = engine.db.get();
        TCityTable table(*engine.ctx);
        // The base area is found among all areas; the option limits only
        // what is exported.
        ApplyTableSetup(p, *db, table);
        db->SetShowAreaOption(option);
        TStderrBar bar(err);
        const bool terminal = TTerminalBar::StderrIsTerminal();
        const TBatchExportResult r = RunBatchExport(table, p.value(QStringLiteral("out")), terminal ? &bar : nullptr);
        if (!r.ok()) {
            // Line ends in the message may be CR; they are turned into LF before printing.
            err << "movara export-all: " << QString(r.Message()).replace(QLatin1Char('\r'), QLatin1Char('\n')) << '\n';
            return 1;
        }
        return 0;
    } catch (const EAmbiguousArea &e) {
        err << "movara export-all: " << e.message() << '\n';
        return 2;
    } catch (const EMovaraError &e) {
        err << "movara export-all: " << e.message() << '\n';
        return 1;
    }
}
