#include "base/progdir.h"

#include "base/errors.h"
#include "base/fileutil.h"
#include "base/tempfolder.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace {
bool holdsFileCaseInsensitive(const QString &dir, const QString &name)
{
    return QFileInfo(FindPathCaseInsensitive(dir, name)).isFile();
}

// The files the program writes back into its folder: they must be the
// user's own copies, never links into the read-only installed data (a save
// would go through the link). The recent-files record and the
// personalization are written there too, should a data set carry them.
bool writtenBack(const QString &relative)
{
    static const char *const names[] = {"KVOMV.CRY", "KVOMVCRY.BAK", "KVOMV.USR", "KVOMVW.LRF", "KVOMV.PRF"};
    for (const char *name : names)
        if (relative.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The release date at the start of a country file; invalid when unreadable.
QDate countryFileDate(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(11);
    if (head.size() < 11)
        return {};
    const QString text = QString::fromLatin1(head.mid(1, qMin<int>(static_cast<unsigned char>(head.at(0)), 10)));
    QDate d = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    return d.isValid() ? d : QDate::fromString(text, QStringLiteral("M/d/yyyy"));
}

bool copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Installed files are read-only; the user's copy must not be.
    return SaveFileAtomically(to, in.readAll());
}
}  // namespace

QString IncludeTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString UserDataFolder()
{
    // AppDataLocation is <data home>/<organisation>/<application>; the
    // programs set no organisation, and the folder is the desktop program's.
    return IncludeTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                + QStringLiteral("/Movara"));
}

QString InstalledDataFolder(const QString &exeDir)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(exeDir) + QStringLiteral("/../share/movara"));
}

QString ModulesFolder(const QString &exeDir)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(exeDir) + QStringLiteral("/../lib/movara"));
}

bool FillUserDataFolder(const QString &user, const QString &installed)
{
    if (!QDir().mkpath(user))
        return false;
    const QDir source(installed);
    const QDir target(user);
    bool ok = true;

    // A newer release installed over an older copy: the country file of the
    // new release, or its records would not match the linked files.
    const QString ownCountries = FindPathCaseInsensitive(user, QStringLiteral("KVOMV.CRY"));
    const QString newCountries = FindPathCaseInsensitive(installed, QStringLiteral("KVOMV.CRY"));
    const QFileInfo own(ownCountries);
    if (own.isFile() && !own.isSymLink()) {
        const QDate mine = countryFileDate(ownCountries);
        const QDate theirs = countryFileDate(newCountries);
        // A copy whose date cannot be read is left to the program's own
        // restore from the backup, which must not be overwritten here.
        if (mine.isValid() && theirs.isValid() && theirs > mine) {
            ok = copyFile(ownCountries, target.filePath(QStringLiteral("KVOMVCRY.BAK"))) && ok;
            ok = copyFile(newCountries, ownCountries) && ok;
        }
    }

    QDirIterator it(installed, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = source.relativeFilePath(info.filePath());
        const QString path = FindPathCaseInsensitive(user, relative);
        if (info.isDir()) {
            ok = QDir().mkpath(path) && ok;
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QFileInfo there(path);
        if (writtenBack(relative)) {
            if (there.isSymLink())
                QFile::remove(path);
            if (!there.exists() || there.isSymLink())
                ok = copyFile(info.filePath(), path) && ok;
            continue;
        }
        // A plain file is the user's or an update's; a link is refreshed when
        // the installed tree moved or the link no longer leads anywhere.
        const QString link = info.absoluteFilePath();
        if (there.isSymLink()) {
            if (there.symLinkTarget() == link)
                continue;
            QFile::remove(path);
        } else if (there.exists()) {
            continue;
        }
        ok = QFile::link(link, path) && ok;
    }
    return ok;
}

QString ResolveProgramDir(const QString &exeDir, const QString &installedData)
{
    const QString home = qEnvironmentVariable("MOVARA_HOME");
    if (!home.isEmpty())
        return IncludeTrailingSlash(QDir::fromNativeSeparators(home));

    const QString exe = IncludeTrailingSlash(QDir::fromNativeSeparators(exeDir));
    const bool dataBeside = !exe.isEmpty() && holdsFileCaseInsensitive(exe, QStringLiteral("KVOMV.CRY"));
    if (dataBeside && CanCreateFilesIn(exe))
        return exe;

    QString data = installedData;
    if (data.isEmpty())
        data = dataBeside ? exe : InstalledDataFolder(exe);
    const QString user = UserDataFolder();
    if (QFileInfo(data).isDir())
        FillUserDataFolder(user, data);
    else
        QDir().mkpath(user);
    return user;
}

QString ModuleFolder()
{
    QString path;
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) {
        const QFileInfo self(QStringLiteral("/proc/self/exe"));
        path = self.symLinkTarget();
        if (path.isEmpty())
            throw EMovaraError(QString::fromLocal8Bit(std::strerror(errno ? errno : ENOENT))
                               + QStringLiteral(": Could not get module filename"));
    }
    return IncludeTrailingSlash(QFileInfo(path).absolutePath());
}

QString FindPathCaseInsensitive(const QString &dir, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = QDir::fromNativeSeparators(dir);
    if (rel.startsWith(QLatin1Char('/')))
        current = QStringLiteral("/");
    const bool trailing = rel.endsWith(QLatin1Char('/'));
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    bool onDisk = true;  // once a part is missing the rest cannot exist either
    for (const QString &part : parts) {
        QString chosen = part;
        const QString base = IncludeTrailingSlash(current);
        if (onDisk && part != QLatin1String(".") && part != QLatin1String("..")
            && !QFileInfo::exists(base + part)) {
            const QDir d(current.isEmpty() ? QStringLiteral(".") : current);
            const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot);
            onDisk = false;
            for (const QString &e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    chosen = e;
                    onDisk = true;
                    break;
                }
            }
        }
        current = base + chosen;
    }
    if (trailing || parts.isEmpty())
        current = IncludeTrailingSlash(current);
    return current;
}

QString ProgramPath(const QString &programDir, const QString &name, bool removeTrailingDelim)
{
    QString path = FindPathCaseInsensitive(IncludeTrailingSlash(QDir::fromNativeSeparators(programDir)), name);
    if (removeTrailingDelim && path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    return path;
}
