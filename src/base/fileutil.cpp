#include "base/fileutil.h"

#include "base/durablefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cerrno>

namespace {
const QByteArray kVersionMarker = QByteArrayLiteral("KVOFILEVERSION=");

// Parses "a.b.c.d" at the start of text; false unless four 16-bit parts.
// Unless the text is known to end at end, the last number must be followed
// by something else, or it might go on in the next chunk.
bool parseVersion(const char *p, const char *end, bool endIsFinal, TFileVersion &out)
{
    std::array<quint32, 4> parts{};
    for (int i = 0; i < 4; ++i) {
        if (p == end || *p < '0' || *p > '9')
            return false;
        quint32 v = 0;
        while (p != end && *p >= '0' && *p <= '9') {
            v = v * 10 + quint32(*p++ - '0');
            if (v > 0xFFFF)
                return false;
        }
        parts[size_t(i)] = v;
        if (i == 3 && p == end && !endIsFinal)
            return false;
        if (i < 3) {
            if (p == end || *p != '.')
                return false;
            ++p;
        }
    }
    out = {quint16(parts[0]), quint16(parts[1]), quint16(parts[2]), quint16(parts[3])};
    return true;
}
}  // namespace

QString UniqueFileName(const QString &name, const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists(name))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QString::number(n) + ext;
        if (!dir.exists(candidate))
            return candidate;
    }
}

QString BackupFolder(const QString &productCode)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/KVO Tessalia/backup/") + productCode + QLatin1Char('/');
}

bool BackupCopy(const QString &file, const QString &productCode)
{
    return BackupCopyTo(file, BackupFolder(productCode));
}

QString DataBackupFolder(const QString &dataDir, const QString &productCode)
{
    const QFileInfo info(dataDir);
    QString key = info.canonicalFilePath();
    if (key.isEmpty())
        key = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return BackupFolder(productCode) + QStringLiteral("data-") + QString::fromLatin1(hash) + QLatin1Char('/');
}

bool BackupCopyTo(const QString &file, const QString &folder)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    if (!QDir().mkpath(folder))
        return false;
    return SaveFileAtomically(QDir(folder).filePath(QFileInfo(file).fileName()), data);
}

QString ProductCode(const QString &executable)
{
    QString path = executable;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString name = QFileInfo(path).fileName().toLower();
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    static const struct { const char *exe; const char *code; } table[] = {
        {"kvotswin", "TS"}, {"kvomvwin", "MV"}, {"kvopbwin", "PB"}, {"kvoclwin", "CL"},
        {"kvofy", "FY"},    {"kvojv", "JV"},    {"kvo", "LM"}};
    for (const auto &row : table) {
        if (name == QLatin1String(row.exe))
            return QString::fromLatin1(row.code);
    }
    return QString();
}

QString TFileVersion::toString(bool hex) const
{
    const int base = hex ? 16 : 10;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(QString::number(major, base).toUpper(), QString::number(minor, base).toUpper(),
             QString::number(release, base).toUpper(), QString::number(build, base).toUpper());
}

TFileVersion ReadFileVersion(const QString &file, bool productVersion)
{
    Q_UNUSED(productVersion);
    QFile f(file);
    TFileVersion version;
    if (!f.open(QIODevice::ReadOnly))
        return version;
    // Read in chunks that overlap by more than a marker and its number, so a
    // version text split across two chunks is still seen. The marker also
    // appears bare (this code's own constant), so only a complete version
    // counts.
    constexpr qint64 kChunk = 1 << 20;
    const qint64 overlap = kVersionMarker.size() + 32;
    QByteArray window;
    while (true) {
        const QByteArray chunk = f.read(kChunk);
        if (chunk.isEmpty())
            break;
        window += chunk;
        qsizetype at = 0;
        while ((at = window.indexOf(kVersionMarker, at)) >= 0) {
            const char *p = window.constData() + at + kVersionMarker.size();
            if (parseVersion(p, window.constData() + window.size(), f.atEnd(), version))
                return version;
            ++at;
        }
        if (window.size() > overlap)
            window = window.right(overlap);
    }
    return TFileVersion{};
}

QString FileVersionText(const QString &file, bool productVersion, bool hex)
{
    return ReadFileVersion(file, productVersion).toString(hex);
}

qint64 FileSizeOf(const QString &pattern)
{
    const QString path = QDir::fromNativeSeparators(pattern);
    const QFileInfo info(path);
    if (!path.contains(QLatin1Char('*')) && !path.contains(QLatin1Char('?')))
        return info.isFile() ? info.size() : 0;
    const QDir dir = info.dir();
    const QFileInfoList matches =
        dir.entryInfoList({info.fileName()}, QDir::Files | QDir::Hidden, QDir::Name);
    return matches.isEmpty() ? 0 : matches.first().size();
}

bool FolderWritable(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("_test_.@@@")));
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return probe.remove();
}

bool SaveFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    // Written beside the file (through a link: beside its target), synced
    // once with the result checked, then renamed over it. (QSaveFile would
    // sync a second time while committing, and not look at that result.)
    QFileInfo existing(path);
    for (int depth = 0; depth < 128 && existing.isSymLink(); ++depth)
        existing.setFile(existing.symLinkTarget());
    const QString target = existing.isSymLink() ? path : existing.filePath();
    // A new file is an ordinary one; a replaced one keeps its permissions.
    const QFileDevice::Permissions permissions =
        existing.exists() ? existing.permissions()
                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    TDurableFile out(target, QString());
    if (out.open() && out.write(data, false) && out.commit(permissions))
        return true;
    if (error)
        *error = QStringLiteral("Error writing to the file: %1 (%2)").arg(path, out.errorString());
    return false;
}
