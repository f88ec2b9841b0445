/*
 * Keeps temporary files in one per-user folder that is checked before every use. PrivateTempFolder
 * picks a location, creates the folder with mode 0700 when it is missing and verifies it with
 * FolderIsPrivate. MakePrivateSubfolder and MakePrivateTempFile call it on each request, so the
 * checks run again every time, and then create randomly named entries inside. Failures come back
 * as text through an optional error pointer, with an empty or null result.
 */
#include "base/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Where the private folder goes: the cache folder is on disk (installers can
// be large); the runtime folder and the system temporary folder are fallbacks
// for a user without a home.
QString privateFolderPath()
{
    // The cache location is not checked here; makePrivateFolder verifies whichever path is
    // returned.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        return QDir::cleanPath(cache + QStringLiteral("/kvo-temp"));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder itself must pass FolderIsPrivate before it is used; a relative or shared
    // value falls through to the next choice.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && FolderIsPrivate(runtime))
        return QDir::cleanPath(runtime + QStringLiteral("/kvo-temp"));
#ifdef Q_OS_UNIX
    // The effective user id in the name keeps users of one system temporary folder apart, e.g.
    // kvo-temp-1000 for user 1000.
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/kvo-temp-%1").arg(geteuid()));
#else
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/kvo-temp"));
#endif
}

// Makes the folder itself with mode 0700 from the start, so there is no
// moment in which it is open to others.
bool makePrivateFolder(const QString &path, QString *error)
{
    // The parent folders are made with ordinary permissions; only the last folder must be private.
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) {
        setError(error, QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(parent)));
        return false;
    }
#ifdef Q_OS_UNIX
    // An existing folder (EEXIST) is accepted here even if someone else made it, so the final
    // FolderIsPrivate check decides; a folder open to others is refused, not repaired.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
#else
    if (!QFileInfo(path).isDir() && !QDir().mkdir(path)) {
        setError(error, QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
#endif
    return FolderIsPrivate(path, error);
}
}  // namespace

bool FolderIsPrivate(const QString &path, QString *error)
{
    // No trailing slash: lstat would follow a link to a folder.
    const QString clean = QDir::cleanPath(path);
    const QString shown = QDir::toNativeSeparators(clean);
#ifdef Q_OS_UNIX
    struct stat st;
    // lstat describes the entry itself, so even a link to a private folder of this user is refused
    // below.
    if (::lstat(QFile::encodeName(clean).constData(), &st) != 0) {
        setError(error, QStringLiteral("The folder %1 does not exist.").arg(shown));
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        setError(error, QStringLiteral("%1 is a link, not a private folder; it is not used.").arg(shown));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("%1 is not a folder; it is not used.").arg(shown));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        setError(error, QStringLiteral("The folder %1 belongs to another user; it is not used.").arg(shown));
        return false;
    }
    // Any group or other bit fails: mode 0700 passes, while 0750 and 0701 do not.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        setError(error, QStringLiteral("The folder %1 is open to other users; it is not used. "
                                       "Remove it or allow only its owner in (mode 700).")
                            .arg(shown));
        return false;
    }
    return true;
#else
    const QFileInfo info(clean);
    if (info.isSymLink() || !info.isDir()) {
        setError(error, QStringLiteral("%1 is not a private folder; it is not used.").arg(shown));
        return false;
    }
    return true;
#endif
}

QString PrivateTempFolder(QString *error)
{
    const QString path = privateFolderPath();
    if (!makePrivateFolder(path, error))
        return {};
    return path;
}

QString MakePrivateSubfolder(const QString &prefix, QString *error)
{
    const QString root = PrivateTempFolder(error);
    if (root.isEmpty())
        return {};
    // QTemporaryDir replaces the trailing XXXXXX with random characters when it creates the
    // folder.
    QTemporaryDir dir(root + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    if (!dir.isValid()) {
        setError(error, QStringLiteral("No new folder could be made in %1: %2")
                            .arg(QDir::toNativeSeparators(root), dir.errorString()));
        return {};
    }
    // Without this, the folder would be deleted when dir goes out of scope at the return.
    dir.setAutoRemove(false);
    // Permissions are set to owner-only and then read back by FolderIsPrivate; a folder that fails
    // is removed again, so nothing half-checked stays behind.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!FolderIsPrivate(dir.path(), error)) {
        dir.remove();
        return {};
    }
    return dir.path();
}

std::unique_ptr<QTemporaryFile> MakePrivateTempFile(const QString &prefix, QString *error)
{
    const QString root = PrivateTempFolder(error);
    if (root.isEmpty())
        return nullptr;
    auto file = std::make_unique<QTemporaryFile>(root + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    if (!file->open()) {
        setError(error, QStringLiteral("No new file could be made in %1: %2")
                            .arg(QDir::toNativeSeparators(root), file->errorString()));
        return nullptr;
    }
    return file;
}

bool CanCreateFilesIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX")));
    // The probe file is removed when it goes out of scope, so the folder is left as it was.
    return probe.open();
}
