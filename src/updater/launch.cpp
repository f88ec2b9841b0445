#include "updater/launch.h"

#include "base/fileutil.h"
#include "base/progdir.h"
#include "base/tempfolder.h"
#include "base/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace {
QString updaterIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !CanCreateFilesIn(folder))
        return {};
    for (const QString &name : {QStringLiteral("lm/KVOUpdate"), QStringLiteral("lm/KVOUpdate.exe")}) {
        const QString path = FindPathCaseInsensitive(folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString location(QSettings::Scope scope)
{
    QString value = QSettings(scope, QStringLiteral("KVO"), QStringLiteral("Platform"))
                        .value(QStringLiteral("Location")).toString().trimmed();
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return value;
}
}  // namespace

bool UpdateCheckDue(const QDate &today)
{
    const QSettings s(QStringLiteral("KVO"), QStringLiteral("Platform"));
    const QString disabled = s.value(QStringLiteral("DisableUpdates"), QStringLiteral("false")).toString();
    const QString last = s.value(QStringLiteral("VentrixUpdate")).toString().trimmed();
    if (disabled.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    if (last.isEmpty())
        return disabled.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    // The updater writes mm/dd/yyyy; older values may be in the user's format.
    QDate date = ParseMonthDayYear(last);
    if (!date.isValid())
        date = ParseShortDate(last);
    return date.isValid() && today > date;
}

QString InstalledUpdater()
{
    QString found = updaterIn(location(QSettings::UserScope));
    if (found.isEmpty() && location(QSettings::UserScope).isEmpty())
        found = updaterIn(location(QSettings::SystemScope));
    if (found.isEmpty())
        found = updaterIn(QDir::cleanPath(ProgramDir() + QStringLiteral("..")));
    if (found.isEmpty()) {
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
        QDir(folder).removeRecursively();
        return {};
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

QString LocateUpdater()
{
    const QString found = InstalledUpdater();
    if (found.isEmpty())
        return {};
    return CopyUpdaterToPrivateFolder(found);
}

bool StartUpdater(bool verbose)
{
    const QString updater = LocateUpdater();
    if (updater.isEmpty())
        return false;
    return QProcess::startDetached(updater, verbose ? QStringList{QStringLiteral("/v")} : QStringList{});
}
