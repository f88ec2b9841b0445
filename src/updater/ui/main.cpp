// KVOUpdate: finds newer releases of the family's products and installs them.
#include "base/messages.h"
#include "base/progdir.h"
#include "base/tempfolder.h"
#include "online/proxysettings.h"
#include "online/ui/proxysetupform.h"
#include "updater/ui/boxmessages.h"
#include "updater/launch.h"
#include "updater/ui/mainform.h"
#include "updater/selection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>

namespace {
const QString kTitle = QStringLiteral("KVO's Update Program");

// The single-instance lock and its socket live in the user's private folder:
// under fixed names in the shared temporary folder another user could take
// them first.
QString instanceName(const QString &privateFolder)
{
    return QDir(privateFolder).filePath(QStringLiteral("KVOUpdate-Mutex1"));
}

// Hands the running copy the request to come to the front.
void activateRunningCopy(const QString &privateFolder)
{
    QLocalSocket socket;
    socket.connectToServer(instanceName(privateFolder));
    if (socket.waitForConnected(2000)) {
        socket.write("raise");
        socket.waitForBytesWritten(2000);
    }
}

void raiseTopWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            if (w->isMinimized())
                w->showNormal();
            w->raise();
            w->activateWindow();
        }
    }
}

// Run from inside the library, the updater would replace its own file:
// it carries on as a copy in the user's private temporary folder.
bool runAsTemporaryCopy()
{
    const QString self = QCoreApplication::applicationFilePath();
    if (!self.toUpper().contains(QLatin1String("LM/KVOUPDATE")))
        return false;
    const QString copy = CopyUpdaterToPrivateFolder(self);
    return !copy.isEmpty() && QProcess::startDetached(copy, {});
}
}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KVOUpdate"));
    QApplication::setApplicationDisplayName(kTitle);
    TBoxMessages messages;

    const TCommandLine commandLine = ParseCommandLine(QCoreApplication::arguments().mid(1));
    QString error;
    const QString privateFolder = PrivateTempFolder(&error);
    if (privateFolder.isEmpty()) {
        qWarning("%s", qPrintable(error));
        if (commandLine.verbose)
            ShowError(messages, QStringLiteral("KVO's Update Program cannot keep its downloads private, so it does not run.\n\n")
                      + error);
        return 0;
    }

    QLockFile lock(instanceName(privateFolder) + QStringLiteral(".lock"));
    if (!lock.tryLock(0)) {
        activateRunningCopy(privateFolder);
        return 0;
    }
    QLocalServer activation;
    activation.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(instanceName(privateFolder));
    activation.listen(instanceName(privateFolder));
    QObject::connect(&activation, &QLocalServer::newConnection, &activation, [&activation] {
        while (QLocalSocket *s = activation.nextPendingConnection())
            s->deleteLater();
        raiseTopWindow();
    });

    if (QCoreApplication::applicationFilePath().toUpper().contains(QLatin1String("LM/KVOUPDATE"))) {
        lock.unlock();
        activation.close();
        if (runAsTemporaryCopy())
            return 0;
        lock.tryLock(0);
    }

    TUpdaterContext context;
    context.messages = &messages;
    context.commandLine = commandLine;
    context.options = OptionsFromSettings();
    // Downloads are kept and run from a folder of this run's own; an empty
    // name fails the writable test below with the read-only message.
    const QString staging = MakeStagingFolder(&error);
    if (staging.isEmpty())
        qWarning("%s", qPrintable(error));
    else
        context.folder = IncludeTrailingSlash(staging);
    const auto removeStaging = qScopeGuard([&context, &staging] {
        if (!staging.isEmpty() && !context.installerLeftRunning)
            QDir(staging).removeRecursively();
    });

    TProxyConfig proxy;
    proxy.setMessages(messages);
    proxy.Load();
    InstallProxyPrompt(proxy);
    context.proxy = &proxy;
    QNetworkAccessManager manager;
    proxy.Apply(manager);
    if (PrepareUpdate(context, manager) != TStartOutcome::ShowWindow)
        return 0;

    TMainForm form(context);
    form.show();
    form.exec();
    return 0;
}
