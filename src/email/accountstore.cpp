#include "email/accountstore.h"

#include "base/errors.h"
#include "base/fileutil.h"
#include "base/progdir.h"
#include "base/scramble.h"
#include "base/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace accountstore {
namespace {

constexpr int OffName = 0;
constexpr int OffEmail = 101;
constexpr int OffServer = 202;
constexpr int OffUser = 303;
constexpr int OffPassword = 404;
constexpr int OffDefault = 455;
constexpr int OffAuth = 456;

QString readText(const QByteArray &rec, int offset, int capacity)
{
    const int len = static_cast<unsigned char>(rec[offset]);
    if (len > capacity)
        return QString();
    return QString::fromLatin1(rec.constData() + offset + 1, len);
}

void writeText(QByteArray &rec, int offset, int capacity, const QString &text)
{
    const QByteArray bytes = text.left(capacity).toLatin1();
    rec[offset] = char(bytes.size());
    for (int i = 0; i < bytes.size(); ++i)
        rec[offset + 1 + i] = bytes[i];
}

bool readFlag(const QByteArray &rec, int offset)
{
    return offset < rec.size() && rec[offset] == 1;
}

}  // namespace

TEmailAccount DecodeRecord(const QByteArray &plain)
{
    TEmailAccount a;
    if (plain.size() < OldRecordSize)
        return a;
    a.displayName = readText(plain, OffName, TextCapacity);
    a.email = readText(plain, OffEmail, TextCapacity);
    a.server = readText(plain, OffServer, TextCapacity);
    a.userName = readText(plain, OffUser, TextCapacity);
    a.password = readText(plain, OffPassword, PasswordCapacity);
    a.isDefault = readFlag(plain, OffDefault);
    a.authRequired = readFlag(plain, OffAuth);
    return a;
}

QByteArray EncodeRecord(const TEmailAccount &a, bool withPassword)
{
    QByteArray rec(RecordSize, '\0');
    writeText(rec, OffName, TextCapacity, a.displayName);
    writeText(rec, OffEmail, TextCapacity, a.email);
    writeText(rec, OffServer, TextCapacity, a.server);
    writeText(rec, OffUser, TextCapacity, a.userName);
    if (withPassword)
        writeText(rec, OffPassword, PasswordCapacity, a.password);
    rec[OffDefault] = a.isDefault ? 1 : 0;
    rec[OffAuth] = a.authRequired ? 1 : 0;
    return rec;
}

void ScrambleRecord(QByteArray &record)
{
    TScrambler(TScrambler::SeedAccountStore).apply(record.data(), std::size_t(record.size()));
}

QList<TEmailAccount> ParseStore(const QByteArray &bytes, int recordSize)
{
    QList<TEmailAccount> out;
    if (recordSize != RecordSize && recordSize != OldRecordSize)
        return out;
    for (qsizetype at = 0; at + recordSize <= bytes.size(); at += recordSize) {
        QByteArray rec = bytes.mid(at, recordSize);
        ScrambleRecord(rec);
        if (recordSize == OldRecordSize)
            rec.append('\0');
        out.append(DecodeRecord(rec));
    }
    return out;
}

QByteArray SerializeStore(const QList<TEmailAccount> &accounts)
{
    QByteArray out;
    out.reserve(accounts.size() * RecordSize);
    for (const TEmailAccount &a : accounts) {
        QByteArray rec = EncodeRecord(a);
        ScrambleRecord(rec);
        out += rec;
    }
    return out;
}

}  // namespace accountstore

TStoreSearch DefaultStoreSearch(const QString &programDir)
{
    TStoreSearch s;
    s.saveFolder = BackupFolder(QStringLiteral("LM"));
    s.programDir = programDir;
    s.exeBaseName = QStringLiteral("kvomvwin");
    auto platform = PlatformSettings();
    s.platformKeyReadable = platform->status() == QSettings::NoError;
    s.libraryFolder = settings::LocationFolder();
    for (const char *name : {keys::KvojvDir, keys::KvofyDir, keys::KvotsWinDir, keys::KvomvWinDir,
                             keys::KvopbWinDir, keys::KvoclWinDir})
        s.productFolders.append({QLatin1String(name), settings::ProductFolder(QLatin1String(name))});
    return s;
}

TFoundStore FindAccountStore(const TStoreSearch &s)
{
    const auto existing = [](const QString &folder, const QString &name) -> QString {
        if (folder.isEmpty())
            return QString();
        const QString path = FindPathCaseInsensitive(folder, name);
        return QFileInfo(path).isFile() ? path : QString();
    };
    const QString store = QStringLiteral("info.ema");
    const auto productStem = [](const QString &valueName) {
        QString stem = valueName;
        if (stem.endsWith(QLatin1String("Dir"), Qt::CaseInsensitive))
            stem.chop(3);
        return stem;
    };

    QStringList candidates;
    candidates << existing(s.saveFolder, store) << existing(s.programDir, store);
    if (s.platformKeyReadable) {
        if (!s.libraryFolder.isEmpty())
            candidates << existing(IncludeTrailingSlash(s.libraryFolder) + QStringLiteral("LM/"), store);
        for (const auto &[name, folder] : s.productFolders)
            candidates << existing(folder, store);
    }
    for (const QString &c : candidates) {
        if (!c.isEmpty())
            return TFoundStore{c, accountstore::RecordSize, false};
    }

    // The two older names: "<exe>1.ema" (same records) and "<exe>.ema" (456-byte records).
    for (const QString &suffix : {QStringLiteral("1.ema"), QStringLiteral(".ema")}) {
        const bool oldest = suffix == QLatin1String(".ema");
        QString found = existing(s.programDir, s.exeBaseName + suffix);
        if (found.isEmpty() && s.platformKeyReadable) {
            for (const auto &[name, folder] : s.productFolders) {
                found = existing(folder, productStem(name) + suffix);
                if (!found.isEmpty())
                    break;
            }
        }
        if (!found.isEmpty())
            return TFoundStore{found, oldest ? accountstore::OldRecordSize : accountstore::RecordSize, oldest};
    }
    return TFoundStore{};
}

QString TAccountStore::SavePath() const
{
    return IncludeTrailingSlash(search_.saveFolder) + QStringLiteral("info.ema");
}

void TAccountStore::Load()
{
    accounts.clear();
    found_ = FindAccountStore(search_);
    AcctDataFileName = found_.path;
    if (found_.path.isEmpty())
        return;
    QFile f(found_.path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("%1: %2").arg(f.errorString(), QDir::toNativeSeparators(found_.path)));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("%1: %2").arg(f.errorString(), QDir::toNativeSeparators(found_.path)));
    accounts = accountstore::ParseStore(bytes, found_.recordSize);
}

void TAccountStore::Save()
{
    if (!QDir().mkpath(search_.saveFolder))
        throw EInOutError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(search_.saveFolder)));
    QString error;
    if (!SaveFileAtomically(SavePath(), accountstore::SerializeStore(accounts), &error))
        throw EInOutError(error);
    // The oldest layout is gone only once its accounts are safely in the new store.
    if (found_.deleteAfterSave && QFileInfo(found_.path).absoluteFilePath() != QFileInfo(SavePath()).absoluteFilePath())
        QFile::remove(found_.path);
    found_.deleteAfterSave = false;
}
