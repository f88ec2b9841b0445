// KVOUpdate: finds newer releases of the family's products and installs them.
#include "base/progdir.h"
#include "online/proxysettings.h"
#include "updater/boxmessages.h"
#include "updater/mainform.h"
#include "updater/selection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QProcess>

#include <unistd.h>

namespace {
const QString kTitle = QStringLiteral("KVO's Update Program");

// The user id in the name gives each user on the machine its own lock and socket.
QString perUser(const QString &name)
{
    return QStringLiteral("%1-%2").arg(name).arg(getuid());
}

// Hands the running copy the request to come to the front.
void activateRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(perUser(QStringLiteral("KVOUpdate-Mutex1")));
    if (socket.waitForConnected(2000)) {
        // The content is never read: any connection counts as the request.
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
// it carries on as a copy in the temporary folder.
bool runAsTemporaryCopy()
{
    const QString self = QCoreApplication::applicationFilePath();
    // Compared in upper case so that any case of the path matches.
    if (!self.toUpper().contains(QLatin1String("LM/KVOUPDATE")))
        return false;
    const QString copy = QDir::temp().filePath(QStringLiteral("KVOUpdate"));
    // An older copy is removed first, since QFile::copy does not overwrite an existing file.
    QFile::remove(copy);
    if (!QFile::copy(self, copy))
        return false;
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner);
    return QProcess::startDetached(copy, {});
}
}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KVOUpdate"));
    QApplication::setApplicationDisplayName(kTitle);
    TUserMessages::install(std::make_shared<TBoxMessages>());

    // tryLock(0) fails at once when another copy of this user holds the lock; that copy is then
    // asked to come forward and this one exits.
    QLockFile lock(QDir::temp().filePath(perUser(QStringLiteral("KVOUpdate-Mutex1")) + QStringLiteral(".lock")));
    if (!lock.tryLock(0)) {
        activateRunningCopy();
        return 0;
    }
    QLocalServer activation;
    activation.setSocketOptions(QLocalServer::UserAccessOption);
    // A name left over by a crashed copy is cleared before listening.
    QLocalServer::removeServer(perUser(QStringLiteral("KVOUpdate-Mutex1")));
    activation.listen(perUser(QStringLiteral("KVOUpdate-Mutex1")));
    QObject::connect(&activation, &QLocalServer::newConnection, &activation, [&activation] {
        while (QLocalSocket *s = activation.nextPendingConnection())
            s->deleteLater();
        raiseTopWindow();
    });

    if (QCoreApplication::applicationFilePath().toUpper().contains(QLatin1String("LM/KVOUPDATE"))) {
        // The lock and the server are released first so the copy about to start can take them; if
        // it cannot be started, this process takes the lock back and runs on from the library.
        lock.unlock();
        activation.close();
        if (runAsTemporaryCopy())
            return 0;
        lock.tryLock(0);
    }

    TUpdaterContext context;
    // The first argument is the program's own path, so it is skipped.
    context.commandLine = ParseCommandLine(QCoreApplication::arguments().mid(1));
    context.options = PlatformSettings::Options();
    context.folder = IncludeTrailingSlash(QCoreApplication::applicationDirPath());

    LoadProxySettings();
    QNetworkAccessManager manager;
    ApplyProxySettings(manager);
    // Any outcome other than ShowWindow ends the run without a window.
    if (PrepareUpdate(context, manager) != TStartOutcome::ShowWindow)
        return 0;

    TMainForm form(context);
    form.show();
    // The form runs modally, and the exit code is 0 whatever it returns.
    form.exec();
    return 0;
}
