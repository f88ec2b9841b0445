/*
 * Locates and checks the shared Lumora data folder: lists the files it must hold, reads its date
 * marker, and builds the questions asked about it. TLocator tries candidate folders in a fixed
 * order, each through FolderTest, which needs every listed data file and a marker no older than
 * the required date. Folders are kept with '/' separators and a trailing '/', the form
 * StoreLocation writes and locate answers.
 */
#include "shell/core/lumora.h"

#include "base/progdir.h"
#include "shell/core/platformkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace lumora {

QStringList FullFileList()
{
    return {QString::fromLatin1(ProgramFile), QStringLiteral("lm\\pboesdata.dat"), QStringLiteral("lm\\pboesareas.dat"),
            QStringLiteral("lm\\pboesdes.idx"), QStringLiteral("lm\\pboesdes.dat")};
}

QStringList ShortFileList()
{
    return {QString::fromLatin1(ProgramFile), QStringLiteral("lm\\pboesdata.dat"), QStringLiteral("lm\\pboesareas.dat")};
}

QDate RequiredDate()
{
    return QDate(2017, 4, 1);
}

QString WithTrailingSeparator(const QString &folder)
{
    // An empty folder becomes "/", since it gains the separator too.
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

namespace {
// dir/relative with any case on disk; empty when it does not exist.
QString findCaseInsensitive(const QString &dir, const QString &relative)
{
    const QString path = FindPathCaseInsensitive(dir, relative);
    return QFileInfo::exists(path) ? path : QString();
}

QString fileNamePart(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example "lm\\pboesdata.dat" becomes "pboesdata.dat", the name looked for in the sub
    // subfolder.
    return n.section(QLatin1Char('/'), -1);
}
}  // namespace

QDate ReadDateMarker(const QString &folder)
{
    // The lm marker is tried first; a missing, unreadable or invalid one there falls through to
    // sub.
    for (const char *sub : {"lm", "sub"}) {
        const QString marker = findCaseInsensitive(folder, QString::fromLatin1(sub) + QStringLiteral("/lmdate.txt"));
        if (marker.isEmpty())
            continue;
        QFile f(marker);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(f.read(64)).trimmed();
        // Only the first ten characters count, and only two-digit months and days parse, so a
        // marker with a one-digit month or day reads as invalid.
        const QDate d = QDate::fromString(text.left(10), QStringLiteral("MM/dd/yyyy"));
        if (d.isValid())
            return d;
    }
    return {};
}

bool FolderTest(const QString &folder, const QStringList &names, const QDate &required)
{
    const QString dir = WithTrailingSeparator(folder);
    if (!QFileInfo(dir).isDir())
        return false;
    // Starts at 1 to skip the library program; blank names are skipped too.
    for (int i = 1; i < names.size(); ++i) {
        const QString name = names.at(i).trimmed();
        if (name.isEmpty())
            continue;
        // Each file may sit at its listed path or directly under sub, e.g. dir/lm/pboesdata.dat or
        // dir/sub/pboesdata.dat.
        if (findCaseInsensitive(dir, name).isEmpty()
            && findCaseInsensitive(dir, QStringLiteral("sub/") + fileNamePart(name)).isEmpty())
            return false;
    }
    const QDate marker = ReadDateMarker(dir);
    return marker.isValid() && marker >= required;
}

QString FolderToStore(const QString &chosen)
{
    QString f = QDir::fromNativeSeparators(chosen);
    // Trailing separators are dropped, but a bare "/" stays so the root is kept.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    // For example "/media/dvd/SUB/" becomes "/media/dvd" and is stored as "/media/dvd/"; the
    // comparison ignores case.
    if (f.section(QLatin1Char('/'), -1).toUpper() == QLatin1String("SUB"))
        f = f.section(QLatin1Char('/'), 0, -2);
    return WithTrailingSeparator(f);
}

QString NotFoundQuestion(const QDate &required)
{
    const QString name = QStringLiteral("\"") + QString::fromLatin1(LibraryName) + QStringLiteral("\"");
    // The English locale keeps the month name in English whatever the system language.
    const QString date = QLocale(QLocale::English).toString(required, QStringLiteral("MMMM, yyyy"));
    return QStringLiteral("Cannot find ") + name + QStringLiteral(" DVD dated ") + date + QStringLiteral(" or later.")
           + QStringLiteral("\n\n") + QStringLiteral("Would you like to download or search manually for ") + name
           + QStringLiteral(" DVD data?");
}

QString ChangeLocationQuestion(const QString &folder)
{
    return QStringLiteral("KVO's Lumora is located at ") + QDir::toNativeSeparators(folder) + QStringLiteral("\n\n")
           + QStringLiteral("Would you like to change this location?");
}

QStringList TLocator::volumeRoots() const
{
    // Roots set by a test replace the mounted volumes entirely.
    if (rootsSet_)
        return roots_;
    QStringList roots;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QByteArray fs = v.fileSystemType();
        // Pseudo file systems stand for no drive.
        if (fs == "proc" || fs == "sysfs" || fs == "devtmpfs" || fs == "cgroup" || fs == "cgroup2"
            || fs == "tmpfs" || fs == "devpts" || fs == "mqueue")
            continue;
        roots << v.rootPath();
    }
    return roots;
}

QString TLocator::locate(const QString &known, const QStringList &names, const QDate &required) const
{
    // The first folder that passes wins; an empty known value goes straight to the stored
    // location.
    if (!known.isEmpty() && FolderTest(known, names, required))
        return WithTrailingSeparator(known);
    const QString stored = StoredLocation();
    if (!stored.isEmpty() && FolderTest(stored, names, required))
        return WithTrailingSeparator(stored);
    for (const QString &root : volumeRoots()) {
        for (const QString &candidate : {QDir(root).filePath(QStringLiteral("KVO/Platform")),
                                         QDir(root).filePath(QStringLiteral("Program Files/KVO/Platform")), root}) {
            if (FolderTest(candidate, names, required))
                return WithTrailingSeparator(candidate);
        }
    }
    // The path is cleaned, so the ".." resolves to the folder above the program folder.
    const QString parent = QDir::cleanPath(QDir(programDir_).filePath(QStringLiteral("..")));
    if (FolderTest(parent, names, required))
        return WithTrailingSeparator(parent);
    // The sample database carries its library inside the program folder.
    const QString inside = FindPathCaseInsensitive(programDir_, QStringLiteral("Lumora"));
    if (FolderTest(inside, names, required))
        return WithTrailingSeparator(inside);
    return {};
}

void StoreLocation(const QString &folder)
{
    // Stored with the trailing separator, matching what locate answers.
    settings::Location.set(WithTrailingSeparator(folder));
}

QString StoredLocation()
{
    return settings::Location.get();
}

}  // namespace lumora
