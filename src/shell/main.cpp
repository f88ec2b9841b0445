#include "base/progdir.h"
#include "online/proxysettings.h"
#include "online/ui/proxysetupform.h"
#include "online/ui/resourcesform.h"
#include "shell/core/appcontext.h"
#include "shell/exceptform.h"
#include "shell/mainform.h"
#include "shell/messageboxes.h"
#include "shell/startchecks.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "shell/startupprobe.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QFont>

namespace {
// The table file to open: `--table FILE.mvt` (what the desktop's file type
// starts) or the file alone. Ends the process for --help and --version.
QString TableFileArgument(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Movara compares what it costs a household to live in one area against another.\n"
        "Only one copy runs at a time: started again, it brings the running copy forward\n"
        "and hands it the table file to open."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption table(QStringLiteral("table"),
                                   QStringLiteral("Open the table file on the \"COL Table By Earnings\" screen."),
                                   QStringLiteral("FILE.mvt"));
    parser.addOption(table);
    parser.addPositionalArgument(QStringLiteral("FILE.mvt"), QStringLiteral("The same as --table FILE.mvt."),
                                 QStringLiteral("[FILE.mvt]"));
    QStringList args = app.arguments();
    // Started from the menu, the desktop entry's "--table %f" has no file.
    if (args.size() > 1 && args.last() == QLatin1String("--table"))
        args.removeLast();
    parser.process(args);
    QString file = parser.value(table);
    if (file.isEmpty() && !parser.positionalArguments().isEmpty())
        file = parser.positionalArguments().constFirst();
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}
}  // namespace

int main(int argc, char *argv[])
{
    // The embedded browser of "Other Resources" shares GL contexts with the
    // application; its screen sets that up when first shown (the web browser
    // module), so start-up loads no GL driver.
    TMovaraApplication app(argc, argv);
    InstallStartupProbe();
    QApplication::setApplicationName(QStringLiteral("Movara"));
    QApplication::setApplicationVersion(QStringLiteral(MOVARA_VERSION_TEXT));
    QApplication::setQuitOnLastWindowClosed(true);
    QGuiApplication::setDesktopFileName(QStringLiteral("example.kvo.Movara"));
    const QString tableFile = TableFileArgument(app);
    // The program's modules (lib/movara beside bin/) are loaded by their
    // full path when first used (base/modules.h); Qt's own plugin search
    // stays as it is, so no plugin folder is scanned twice at start.
    // The screens are laid out in pixels for an 8-point sans-serif face;
    // Liberation Sans has Arial's metrics, so texts fit the same everywhere.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    TMessageBoxPresenter messages;

    // A second copy brings the first forward, hands it the table file and
    // ends without a window.
    TSingleInstance instance(QApplication::applicationName() + QStringLiteral("Mutex1"));
    if (!instance.acquire()) {
        if (!tableFile.isEmpty())
            TSingleInstance::send(instance.serverName(), TSingleInstance::OpenTable, tableFile);
        instance.activateRunning();
        return 0;
    }

    try {
        TAppContext ctx(messages);
        ctx.programDir = ResolveProgramDir(ModuleFolder());
        InitializeUnits(ctx);
        ctx.proxy = std::make_unique<TProxyConfig>();
        ctx.proxy->setMessages(messages);
        ctx.proxy->Load();
        InstallProxyPrompt(*ctx.proxy);
        TMainForm mainForm(ctx);
        TProxyConfig &proxy = *ctx.proxy;
        mainForm.setProxySetup([&proxy](QWidget *parent) { return ShowProxySetup(proxy, parent); });
        TReportContext &report = *ctx.report;
        mainForm.setResourcesScreen(
            [&report](TMainWindowApi *main, QWidget *parent) { return CreateResourcesScreen(main, report, parent); });
        QObject::connect(&instance, &TSingleInstance::activateRequested, &mainForm, &TMainForm::ActivateFromAnotherInstance);
        QObject::connect(&instance, &TSingleInstance::copyDataReceived, &mainForm, &TMainForm::HandleCopyData);
        QObject::connect(&instance, &TSingleInstance::openTableRequested, &mainForm, [&mainForm](const QString &path) {
            mainForm.ActivateFromAnotherInstance();
            mainForm.OpenTableFile(path);
        });
        // The window shows first; the area database and the first screen
        // follow its first frame. A start-up failure then ends the program
        // with its message, as one before the window would.
        mainForm.InitializeWindow();
        mainForm.show();
        mainForm.LoadAfterFirstPaint(
            [&mainForm, tableFile] {
                if (!tableFile.isEmpty())
                    mainForm.OpenTableFile(tableFile);
            },
            [](int exitCode) { QCoreApplication::exit(exitCode); });
        return app.exec();
    } catch (const EStartupFailure &failure) {
        return failure.exitCode;
    } catch (const std::exception &e) {
        HandlerProc(e);
        return 1;
    }
}
