#include "base/progdir.h"
#include "online/proxysettings.h"
#include "online/ui/proxysetupform.h"
#include "online/ui/resourcesform.h"
#include "shell/core/appcontext.h"
#include "shell/exceptform.h"
#include "shell/mainform.h"
#include "shell/shellutils.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"

#include <QFont>

int main(int argc, char *argv[])
{
    // The embedded browser of "Other Resources" shares the window's GL
    // contexts; this must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TMovaraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Movara"));
    QApplication::setApplicationVersion(QStringLiteral(MOVARA_VERSION_TEXT));
    QApplication::setQuitOnLastWindowClosed(true);
    // The screens are laid out in pixels for an 8-point sans-serif face;
    // Liberation Sans has Arial's metrics, so texts fit the same everywhere.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    TMessageBoxPresenter messages;

    // A second copy brings the first forward and ends without a window.
    TSingleInstance instance(QApplication::applicationName() + QStringLiteral("Mutex1"));
    if (!instance.acquire()) {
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
        mainForm.Initialize();
        mainForm.show();
        return app.exec();
    } catch (const EStartupFailure &failure) {
        return failure.exitCode;
    } catch (const std::exception &e) {
        HandlerProc(e);
        return 1;
    }
}
