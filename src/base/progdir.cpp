#include "base/progdir.h"

#include "base/errors.h"

#include <QCoreApplication>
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

// Copies the tree below from into to; files already there are the user's and
// are left alone.
void copyTreeKeepingExisting(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(info.filePath());
        if (info.isDir())
            QDir().mkpath(target);
        else if (!QFileInfo::exists(target))
            QFile::copy(info.filePath(), target);
    }
}
}  // namespace

QString IncludeTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString ResolveProgramDir(const QString &exeDir, const QString &installedData)
{
    const QString home = qEnvironmentVariable("MOVARA_HOME");
    if (!home.isEmpty())
        return IncludeTrailingSlash(QDir::fromNativeSeparators(home));

    const QString exe = IncludeTrailingSlash(QDir::fromNativeSeparators(exeDir));
    if (!exe.isEmpty() && holdsFileCaseInsensitive(exe, QStringLiteral("KVOMV.CRY")))
        return exe;

    const QString user = IncludeTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString data = installedData.isEmpty()
        ? QDir::cleanPath(exe + QStringLiteral("../share/movara"))
        : installedData;
    QDir().mkpath(user);
    if (!holdsFileCaseInsensitive(user, QStringLiteral("KVOMV.CRY")) && QFileInfo(data).isDir())
        copyTreeKeepingExisting(data, user);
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
