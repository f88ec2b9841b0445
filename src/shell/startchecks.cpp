#include "shell/startchecks.h"

#include <QApplication>
#include <QDir>
#include <QFile>

bool ProgramFolderPermissionTest(const QString &programDir, TUserMessages *tellUser)
{
    if (!QDir(programDir).exists())
        return true;
    QFile f(QDir(programDir).filePath(QStringLiteral("_test_.@@@")));
    const bool ok = f.open(QIODevice::ReadWrite) && (f.close(), f.remove());
    if (!ok && tellUser)
        ShowError(*tellUser, FolderPermissionMessage(programDir));
    return ok;
}

QString FolderPermissionMessage(const QString &programDir)
{
    return QStringLiteral("The ") + QApplication::applicationName()
           + QStringLiteral(" does not have full control permission to the folder ") + QDir::toNativeSeparators(programDir)
           + QStringLiteral(".") + QStringLiteral("\n") + QStringLiteral("Full control permission is required to run this program.")
           + QStringLiteral("\n\n") + QStringLiteral("Please contact your system administrator for assistance.");
}

QString LowResolutionMessage()
{
    return QStringLiteral("The Movara was designed to run on computer monitors with resolutions of 800x600 or higher.  "
                          "At lower resolutions, certain screens may not be entirely visible.")
           + QStringLiteral("\n\n")
           + QStringLiteral("To change the resolution, right-click the desktop, choose Properties, then Settings, "
                            "and change the \"Screen Area\" box.")
           + QStringLiteral("\n\n") + QStringLiteral("The higher the resolution, the more data that can be displayed on a single screen.");
}
