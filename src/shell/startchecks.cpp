/*
 * Start-up checks and the texts they show: a write probe of the program folder, plus the messages
 * for a folder without write access and for a small screen.
 */
#include "shell/startchecks.h"

#include <QDir>
#include <QFile>

bool ProgramFolderPermissionTest(const QString &programDir, TUserMessages *tellUser)
{
    // A folder that does not exist is not tested and passes; only an existing folder can fail the
    // test.
    if (!QDir(programDir).exists())
        return true;
    QFile f(QDir(programDir).filePath(QStringLiteral("_test_.@@@")));
    // Passes only if the probe file opens for reading and writing and is then removed; the comma
    // operator closes it first, and the result of remove decides.
    const bool ok = f.open(QIODevice::ReadWrite) && (f.close(), f.remove());
    if (!ok && tellUser)
        ShowError(*tellUser, FolderPermissionMessage(programDir));
    return ok;
}

QString FolderPermissionMessage(const QString &programDir)
{
    return QStringLiteral("Movara needs write access to its data folder %1, where it keeps your settings, averages "
                          "and reports.\n\nAsk your administrator to let your user write to that folder, or start "
                          "Movara with a data folder of your own (the MOVARA_HOME environment variable). Movara "
                          "will now close.")
        .arg(QDir::toNativeSeparators(programDir));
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
