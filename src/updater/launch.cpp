/*
 * Lets the main program decide whether to run its own updater, find it and start it. SelfUpdateOn
 * and UpdateCheckDue read the settings. InstalledUpdater searches the candidate folders through
 * updaterIn, and CopyUpdaterToPrivateFolder places the file found in a fresh private folder.
 * LocateUpdater chains these two, and StartUpdater launches the copy detached, so the installed
 * file itself is not the one that runs.
 */
#include "updater/launch.h"

#include "base/fileutil.h"
#include "base/progdir.h"
#include "base/settings.h"
#include "base/tempfolder.h"
#include "base/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
QString updaterIn(const QString &folder)
{
    // A folder is considered only when it exists and files can be created in it.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !CanCreateFilesIn(folder))
        return {};
    // The lookup ignores case, and the name without ".exe" is tried first.
    for (const QString &name : {QStringLiteral("lm/KVOUpdate"), QStringLiteral("lm/KVOUpdate.exe")}) {
        const QString path = FindPathCaseInsensitive(folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
}  // namespace

bool SelfUpdateOn()
{
    const QString stored = settings::SelfUpdate.get();
    // Any case of "true" or "false" counts; any other stored value, an empty one included, falls
    // back to the build setting.
    if (stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (stored.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return MOVARA_SELF_UPDATE != 0;
}

bool UpdateCheckDue(const QDate &today)
{
    if (!SelfUpdateOn() || !settings::AutoCheckOn())
        return false;
    const QString last = settings::VentrixUpdate.get();
    // A check that never ran is due at once.
    if (last.isEmpty())
        return true;
    const QDate date = settings::ParseLastCheck(last);
    // A stored value that does not parse is never due; otherwise a check made on day 3 is due from
    // day 4.
    return date.isValid() && today > date;
}

QString InstalledUpdater(const QString &programDir)
{
    if (!SelfUpdateOn())
        return {};
    // The user's "Location", else the machine's.
    QString found = updaterIn(settings::LocationFolder());
    if (found.isEmpty())
        found = updaterIn(QDir::cleanPath(IncludeTrailingSlash(programDir) + QStringLiteral("..")));
    if (found.isEmpty()) {
        // The last resort is the file beside this module, and there the folder need not be
        // writable.
        const QString beside = QDir(ModuleFolder()).filePath(QStringLiteral("KVOUpdate"));
        if (QFileInfo(beside).isFile())
            found = beside;
    }
    return found;
}

QString CopyUpdaterToPrivateFolder(const QString &updater)
{
    const QString root = PrivateTempFolder();
    if (root.isEmpty() || !QFileInfo(updater).isFile())
        return {};
    // Earlier copies are done with: a copy still running keeps its open file.
    const QStringList earlier = QDir(root).entryList({QString::fromLatin1(kUpdaterCopyPrefix) + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : earlier)
        QDir(QDir(root).filePath(name)).removeRecursively();
    const QString folder = MakePrivateSubfolder(QString::fromLatin1(kUpdaterCopyPrefix));
    if (folder.isEmpty())
        return {};
    const QString copy = QDir(folder).filePath(QStringLiteral("KVOUpdate"));
    if (!QFile::copy(updater, copy)) {
        // A failed copy leaves no empty folder behind.
        QDir(folder).removeRecursively();
        return {};
    }
    // The copy gets owner-only read, write and execute permissions.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

QString LocateUpdater(const QString &programDir)
{
    const QString found = InstalledUpdater(programDir);
    if (found.isEmpty())
        return {};
    return CopyUpdaterToPrivateFolder(found);
}

bool StartUpdater(const QString &programDir, bool verbose)
{
    const QString updater = LocateUpdater(programDir);
    if (updater.isEmpty())
        return false;
    // Detached, so the updater carries on after the program exits.
    return QProcess::startDetached(updater, verbose ? QStringList{QStringLiteral("/v")} : QStringList{});
}
