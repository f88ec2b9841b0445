#include "base/errors.h"
#include "cli/areacommands.h"
#include "cli/average_command.h"
#include "cli/batch_command.h"
#include "cli/compare_command.h"
#include "cli/exportall_command.h"
#include "cli/report_command.h"
#include "cli/table_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt notes on standard error that it falls back to a runtime folder of its
// own when XDG_RUNTIME_DIR is unset (a login without a session: ssh, cron,
// containers). That is not the command's business: its output stays clean.
void QuietMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler)
        qtHandler(type, context, text);
}

} // namespace

int main(int argc, char *argv[])
{
    qtHandler = qInstallMessageHandler(QuietMessages);
    if (IsReportCommand(argc, argv))
        return RunReportCommand(argc, argv);
    // Report files draw text: the GUI application, without a display.
    const bool gui = WantsCompareReports(argc, argv) || WantsBatchReports(argc, argv);
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QGuiApplication> guiApp;
    if (gui)
        guiApp = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QCoreApplication> coreApp;
    if (!gui)
        coreApp = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *QCoreApplication::instance();
    QCoreApplication::setApplicationName(QStringLiteral("movara"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOVARA_VERSION_TEXT));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList all = app.arguments();
    // Commands parse their own options; the first word picks the command.
    if (all.size() > 1) {
        try {
            if (all.at(1) == QLatin1String("find"))
                return RunFind(all, out, err);
            if (all.at(1) == QLatin1String("area"))
                return RunArea(all, out, err);
            if (all.at(1) == QLatin1String("average"))
                return RunAverage(all, out, err);
            if (all.at(1) == QLatin1String("compare"))
                return RunCompare(all.mid(1), out, err);
            if (all.at(1) == QLatin1String("batch"))
                return RunBatch(all.mid(1), out, err);
            if (all.at(1) == QLatin1String("table"))
                return RunTable(all.mid(1), out, err);
            if (all.at(1) == QLatin1String("export-all"))
                return RunExportAll(all.mid(1), out, err);
            if (all.at(1) == QLatin1String("tables"))
                return RunTables(all.mid(1), out, err);
        } catch (const EMovaraError &e) {
            err << "movara: " << e.message() << '\n';
            return 1;
        }
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Movara cost-of-living engine on the command line.\n"
        "Commands:\n"
        "  find TEXT [--exact] [--option us|uscan|intl|all] [--data DIR]\n"
        "  area NAME --json [--data DIR]\n"
        "  compare --base NAME --dest NAME [--earnings N] [--own] [--sqft N] [--family N] [--autos N]\n"
        "          [--miles N] [--auto-value N] [--total-cost-equals-earnings on|off]\n"
        "          [--tax-equalization default|always|never] [--tax-residency COUNTRY]\n"
        "          [--base-currency COUNTRY] [--dest-currency COUNTRY] [--json] [--data DIR]\n"
        "          [--pdf FILE] [--export DIR] [--personalize FILE.PRF]\n"
        "  batch --in MOVES.csv --out RESULTS.csv [--json] [--pdf-dir DIR] [--data DIR]\n"
        "        (movara batch --help for the columns)\n"
        "  tables --json [--data DIR]\n"
        "  average list [--deleted] [--json] | show NAME [--json] | create NAME --area A [--area B ...]\n"
        "          | add NAME --area A ... | remove NAME --area A ... | delete NAME\n"
        "          | restore DELETED --as NAME   [--data DIR]\n"

        "  table --base NAME --dest NAME [--dest NAME ...] [--levels N,N,N,N,N]\n"
        "        [--values costs|percent|percent-diff] [--per-diem] [--currency COUNTRY]\n"
        "        [--tax-equalization default|always|never] [--sort name|1..6] [--descending]\n"
        "        [--save FILE.mvt] [--load FILE.mvt] [--json] [--data DIR]\n"
        "  export-all --base NAME [--levels N,N,N,N,N] [--values costs|percent|percent-diff] [--per-diem]\n"
        "        [--currency COUNTRY] [--option us|uscan|intl|all] --out FILE.csv [--data DIR]"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        parser.showHelp(0);
    }
    QTextStream(stderr) << "movara: unknown command \"" << args.first() << "\"\n";
    return 2;
}
