/*
 * Reads, merges and writes the e-mail account store, a file of fixed-size scrambled records, each
 * holding length-prefixed Latin-1 text slots and two flag bytes. FindAccountStore picks the file
 * to read: first the current name in several folders, then two older names. TAccountStore::Load
 * parses that file and notes any damaged records. Save always writes to the save folder under a
 * lock file; it re-reads that store and merges this window's changes into what other programs
 * saved. ForgetMovedPasswords then removes the file that was read elsewhere, or blanks its
 * passwords, according to passwordsMoved.
 */
#include "email/accountstore.h"

#include "base/errors.h"
#include "base/fileutil.h"
#include "base/progdir.h"
#include "base/scramble.h"
#include "base/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <cerrno>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace accountstore {
namespace {

// Slot offsets in a decoded record: each text slot is a length byte followed by its characters,
// and the text slots start 101 bytes apart; the password slot is followed by the default and auth
// flag bytes.
constexpr int OffName = 0;
constexpr int OffEmail = 101;
constexpr int OffServer = 202;
constexpr int OffUser = 303;
constexpr int OffPassword = 404;
constexpr int OffDefault = 455;
constexpr int OffAuth = 456;

QString readText(const QByteArray &rec, int offset, int capacity)
{
    // A length byte larger than the slot's capacity marks damage; the slot then reads as empty
    // instead of running into the next field.
    const int len = static_cast<unsigned char>(rec[offset]);
    if (len > capacity)
        return QString();
    return QString::fromLatin1(rec.constData() + offset + 1, len);
}

void writeText(QByteArray &rec, int offset, int capacity, const QString &text)
{
    // Text longer than the capacity is cut; the bytes after the written text keep what the record
    // already held, which EncodeRecord starts as zeros.
    const QByteArray bytes = text.left(capacity).toLatin1();
    rec[offset] = char(bytes.size());
    for (int i = 0; i < bytes.size(); ++i)
        rec[offset + 1 + i] = bytes[i];
}

bool readFlag(const QByteArray &rec, int offset)
{
    // Any byte other than 1 reads as false, and so does an offset beyond the end of the record.
    return offset < rec.size() && rec[offset] == 1;
}

}  // namespace

TEmailAccount DecodeRecord(const QByteArray &plain)
{
    TEmailAccount a;
    // A record shorter than the old size yields an empty account.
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
    // Without withPassword the password slot stays zero, which reads back as an empty password.
    if (withPassword)
        writeText(rec, OffPassword, PasswordCapacity, a.password);
    rec[OffDefault] = a.isDefault ? 1 : 0;
    rec[OffAuth] = a.authRequired ? 1 : 0;
    return rec;
}

void ScrambleRecord(QByteArray &record)
{
    // The same call both scrambles and unscrambles: ParseStore applies it to decode what
    // SerializeStore encoded with it.
    TScrambler(TScrambler::SeedAccountStore).apply(record.data(), std::size_t(record.size()));
}

QList<TEmailAccount> ParseStore(const QByteArray &bytes, int recordSize, QList<int> *damaged)
{
    QList<TEmailAccount> out;
    // Only the two known record sizes are accepted; any other size gives no accounts and reports
    // no damage.
    if (recordSize != RecordSize && recordSize != OldRecordSize)
        return out;
    qsizetype at = 0;
    // Whole records only: for 1000 bytes of 456-byte records, records start at 0 and 456, the loop
    // stops at 912, and the 88 bytes left over put the 1-based number 3 into damaged as a cut
    // record.
    for (; at + recordSize <= bytes.size(); at += recordSize) {
        QByteArray rec = bytes.mid(at, recordSize);
        ScrambleRecord(rec);
        // One zero byte pads an old record so that the auth flag slot exists and reads as false.
        if (recordSize == OldRecordSize)
            rec.append('\0');
        out.append(DecodeRecord(rec));
        // Damaged numbers are 1-based, because out.size() is taken after the append.
        if (damaged) {
            const auto len = [&rec](int offset) { return static_cast<unsigned char>(rec[offset]); };
            if (len(OffName) > TextCapacity || len(OffEmail) > TextCapacity || len(OffServer) > TextCapacity
                || len(OffUser) > TextCapacity || len(OffPassword) > PasswordCapacity)
                damaged->append(int(out.size()));
        }
    }
    if (damaged && at < bytes.size())
        damaged->append(int(out.size()) + 1);
    return out;
}

QByteArray BlankPasswords(const QByteArray &bytes, int recordSize, const QList<int> &records)
{
    QByteArray out = bytes;
    if (recordSize != RecordSize && recordSize != OldRecordSize)
        return out;
    for (int r : records) {
        // Record numbers here are 0-based; negative ones and ones past the last whole record are
        // skipped.
        const qsizetype at = qsizetype(r) * recordSize;
        if (r < 0 || at + recordSize > out.size())
            continue;
        QByteArray rec = out.mid(at, recordSize);
        // Unscramble, zero the password's length byte and characters, then scramble back, so every
        // other byte of the record is unchanged.
        ScrambleRecord(rec);
        for (int i = OffPassword; i < OffPassword + 1 + PasswordCapacity; ++i)
            rec[i] = '\0';
        ScrambleRecord(rec);
        out.replace(at, recordSize, rec);
    }
    return out;
}

bool SameAccount(const TEmailAccount &a, const TEmailAccount &b)
{
    // Passwords and the default flag do not count, so an account that only changed its default
    // mark or password is still the same account.
    return a.displayName == b.displayName && a.email == b.email && a.server == b.server && a.userName == b.userName
        && a.authRequired == b.authRequired;
}

QList<TEmailAccount> MergeAccounts(const QList<TEmailAccount> &current, const QList<TEmailAccount> &loaded,
                                   const QList<TEmailAccount> &mine)
{
    const auto indexOf = [](const QList<TEmailAccount> &list, const TEmailAccount &a) -> qsizetype {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (SameAccount(list[i], a))
                return i;
        return -1;
    };
    // When no other program has changed the store since this window read it, this window's list is
    // taken as it stands.
    if (current == loaded)
        return mine;
    // Accounts this window removed (or edited: the old form goes, the new
    // one comes), then the ones it added.
    QList<TEmailAccount> result = current;
    QList<TEmailAccount> mineLeft = mine;
    QList<TEmailAccount> added;
    // Example: loaded is [A, B], mine is [A, B2] after editing B, and current is [A, B, C] after
    // another program added C. A is found in mineLeft and stays; B is not, so it leaves result,
    // giving [A, C]; B2 is left in mineLeft and is appended, giving [A, C, B2].
    for (const TEmailAccount &a : loaded) {
        const qsizetype kept = indexOf(mineLeft, a);
        if (kept >= 0) {
            mineLeft.removeAt(kept);
            continue;
        }
        const qsizetype there = indexOf(result, a);
        if (there >= 0)
            result.removeAt(there);
    }
    for (const TEmailAccount &a : mineLeft) {
        // Accounts already present, for instance ones added on both sides, are not doubled.
        if (indexOf(result, a) < 0)
            result.append(a);
    }
    // The default is this window's when it chose one, else the other's.
    const auto defaultOf = [](const QList<TEmailAccount> &list) -> const TEmailAccount * {
        for (const TEmailAccount &a : list)
            if (a.isDefault)
                return &a;
        return nullptr;
    };
    const TEmailAccount *mineDefault = defaultOf(mine);
    const TEmailAccount *loadedDefault = defaultOf(loaded);
    // A default counts as chosen only when it differs from the one loaded; otherwise the default
    // flags in current are left as they are.
    const bool chosen = mineDefault && !(loadedDefault && SameAccount(*mineDefault, *loadedDefault));
    if (chosen) {
        bool set = false;
        // Only the first matching account becomes the default and every other account loses the
        // flag; if none matches, result ends up with no default.
        for (TEmailAccount &a : result) {
            a.isDefault = !set && SameAccount(a, *mineDefault);
            set = set || a.isDefault;
        }
    }
    for (TEmailAccount &a : result)
        a.password.clear();
    return result;
}

QByteArray SerializeStore(const QList<TEmailAccount> &accounts)
{
    QByteArray out;
    // Records follow one another with no header, so the file size is the record count times
    // RecordSize.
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
    // Library and product folders are searched only when the platform settings could be read.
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
        // Names are matched without regard to case, and only regular files count.
        if (folder.isEmpty())
            return QString();
        const QString path = FindPathCaseInsensitive(folder, name);
        return QFileInfo(path).isFile() ? path : QString();
    };
    const QString store = QStringLiteral("info.ema");
    const auto productStem = [](const QString &valueName) {
        QString stem = valueName;
        // A value name such as "XDir" gives the stem "X", used for the older file names.
        if (stem.endsWith(QLatin1String("Dir"), Qt::CaseInsensitive))
            stem.chop(3);
        return stem;
    };

    QStringList candidates;
    // Order of precedence for the current name: the save folder, the program folder, then the
    // library's LM folder and each product folder; the first file that exists wins, with
    // current-size records.
    candidates << existing(s.saveFolder, store) << existing(s.programDir, store);
    if (s.platformKeyReadable) {
        if (!s.libraryFolder.isEmpty())
            candidates << existing(IncludeTrailingSlash(s.libraryFolder) + QStringLiteral("LM/"), store);
        for (const auto &[name, folder] : s.productFolders)
            candidates << existing(folder, store);
    }
    for (const QString &c : candidates) {
        if (!c.isEmpty())
            return TFoundStore{c, accountstore::RecordSize, false, false};
    }

    // The two older names: "<exe>1.ema" (same records) and "<exe>.ema" (456-byte records).
    for (const QString &suffix : {QStringLiteral("1.ema"), QStringLiteral(".ema")}) {
        // For each older name the program's own folder is tried first, where a hit marks the file
        // as this program's own; then the product folders, by stem. Only the plain ".ema" name has
        // old-size records and is marked as the oldest.
        const bool oldest = suffix == QLatin1String(".ema");
        QString found = existing(s.programDir, s.exeBaseName + suffix);
        const bool own = !found.isEmpty();
        if (found.isEmpty() && s.platformKeyReadable) {
            for (const auto &[name, folder] : s.productFolders) {
                found = existing(folder, productStem(name) + suffix);
                if (!found.isEmpty())
                    break;
            }
        }
        if (!found.isEmpty())
            return TFoundStore{found, oldest ? accountstore::OldRecordSize : accountstore::RecordSize, oldest, own};
    }
    // Nothing found gives an empty path, which Load treats as having no accounts.
    return TFoundStore{};
}

namespace {

// Account, server and user names are the user's own: the file is readable by
// the user only, from the moment it exists, and replaced atomically.
bool SavePrivately(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile out(path);
    // No direct-write fallback: if the temporary file cannot be used, the write fails instead of
    // overwriting the target in place.
    out.setDirectWriteFallback(false);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Permissions are set while the file is still the temporary one, before any data is in it.
    ok = ok && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ok = ok && out.write(data) == data.size();
    ok = ok && out.flush();
#ifndef Q_OS_WIN
    // The data reaches the disk before commit's rename replaces the old file.
    ok = ok && ::fsync(out.handle()) == 0;
#endif
    if (ok && out.commit()) {
#ifndef Q_OS_WIN
        // The rename itself survives a crash (best effort).
        QFile folder(QFileInfo(path).absolutePath());
        if (folder.open(QIODevice::ReadOnly))
            ::fsync(folder.handle());
#endif
        return true;
    }
    if (error) {
        // Uses QSaveFile's own error when it has one, otherwise the system's errno text.
        const QString why = out.error() != QFileDevice::NoError ? out.errorString() : qt_error_string(errno);
        *error = QStringLiteral("Error writing to the file: %1 (%2)").arg(QDir::toNativeSeparators(path), why);
    }
    out.cancelWriting();
    return false;
}

QByteArray readStore(const QString &path)
{
    QFile f(path);
    // Failures throw EInOutError with the OS error and the path; an empty file gives an empty
    // array.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("%1: %2").arg(f.errorString(), QDir::toNativeSeparators(path)));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("%1: %2").arg(f.errorString(), QDir::toNativeSeparators(path)));
    return bytes;
}

// "record 3" / "records 2 and 5" / "records 1, 2 and 4".
QString recordList(const QList<int> &numbers)
{
    QStringList n;
    for (int x : numbers)
        n << QString::number(x);
    // Expects at least one number; Load calls it only with a non-empty list.
    if (n.size() == 1)
        return QStringLiteral("record ") + n[0];
    const QString last = n.takeLast();
    return QStringLiteral("records ") + n.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

}  // namespace

QString TAccountStore::SavePath() const
{
    return IncludeTrailingSlash(search_.saveFolder) + QStringLiteral("info.ema");
}

void TAccountStore::Load()
{
    // Every field is reset first, so a Load that finds no file, or whose readStore throws, leaves
    // an empty account list.
    accounts.clear();
    loaded_.clear();
    asRead_.clear();
    damage.clear();
    passwordsMoved.clear();
    passwordRecords_ = 0;
    loadedOnce_ = true;
    found_ = FindAccountStore(search_);
    AcctDataFileName = found_.path;
    if (found_.path.isEmpty())
        return;
    const QByteArray bytes = readStore(found_.path);
    QList<int> damaged;
    accounts = accountstore::ParseStore(bytes, found_.recordSize, &damaged);
    for (const TEmailAccount &a : accounts)
        passwordRecords_ += a.password.isEmpty() ? 0 : 1;
    // loaded_ is the passwordless baseline that MergeAccounts compares against, and asRead_ keeps
    // the same list in file order so that passwordsMoved can be looked up by index.
    loaded_ = accounts;
    for (TEmailAccount &a : loaded_)
        a.password.clear();
    asRead_ = loaded_;
    if (!damaged.isEmpty()) {
        const int whole = int(accounts.size());
        // A last number one past the whole records is the cut tail added by ParseStore. For
        // example, damaged [2, 4] with 3 whole records means record 2 is bad and the file stops
        // inside record 4.
        const bool cut = damaged.last() == whole + 1;
        damage = QStringLiteral("The e-mail account file %1 is damaged: %2 of it could not be read completely")
                     .arg(QDir::toNativeSeparators(found_.path), recordList(damaged));
        damage += cut ? QStringLiteral(" (the file ends in the middle of record %1, which was left out).").arg(whole + 1)
                      : QStringLiteral(".");
        damage += QStringLiteral(" Please check the accounts in the account dialog.");
        // Only when the damaged file is the save path does Save keep a copy of it before writing
        // over it.
        if (QFileInfo(found_.path).absoluteFilePath() == QFileInfo(SavePath()).absoluteFilePath())
            damage += QStringLiteral(" The damaged file will be kept as %1.")
                          .arg(QDir::toNativeSeparators(DamagedCopyPath()));
    }
}

void TAccountStore::Save()
{
    const QString folder = search_.saveFolder;
    const bool existed = QFileInfo(folder).isDir();
    // A newly created save folder is made private to its owner; an existing one keeps its
    // permissions.
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    if (!existed)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Every family program writes this store: one at a time, each applying
    // its own changes to what the others saved.
    QLockFile lock(SavePath() + QStringLiteral(".lock"));
    // Waits up to lockWaitMs for other programs; a lock held too long and a lock file that cannot
    // be created give different messages.
    if (!lock.tryLock(lockWaitMs)) {
        if (lock.error() == QLockFile::LockFailedError)
            throw EInOutError(
                QStringLiteral("The e-mail accounts were not saved: another program has been saving them for too long "
                               "(%1). Please close the other programs' e-mail windows and try again.")
                    .arg(QDir::toNativeSeparators(SavePath() + QStringLiteral(".lock"))));
        throw EInOutError(QStringLiteral("The e-mail accounts were not saved: cannot create the lock file %1.")
                              .arg(QDir::toNativeSeparators(SavePath() + QStringLiteral(".lock"))));
    }

    // What this window started from, unless a save of another program has
    // been there since.
    QList<TEmailAccount> current = loaded_;
    QString error;
    // Re-reads the store under the lock, so that changes saved in the meantime are merged instead
    // of lost.
    if (loadedOnce_ && QFileInfo::exists(SavePath())) {
        const QByteArray bytes = readStore(SavePath());
        QList<int> damaged;
        current = accountstore::ParseStore(bytes, accountstore::RecordSize, &damaged);
        for (TEmailAccount &a : current)
            a.password.clear();
        // A damaged store is not written over before its bytes are kept.
        if (!damaged.isEmpty() && !SavePrivately(DamagedCopyPath(), bytes, &error))
            throw EInOutError(error);
    }
    // Merges this window's accounts, judged against loaded_, into current.
    const QList<TEmailAccount> merged = accountstore::MergeAccounts(current, loaded_, accounts);
    if (!SavePrivately(SavePath(), accountstore::SerializeStore(merged), &error))
        throw EInOutError(error);
    // After the write, the saved list becomes both the shown accounts and the baseline for the
    // next Save.
    accounts = merged;
    loaded_ = merged;
    ForgetMovedPasswords();
}

void TAccountStore::ForgetMovedPasswords()
{
    const QString read = found_.path;
    // Nothing to clean up when no file was read, or when the file read is the save path itself,
    // which Save has just rewritten.
    const bool readHere = QFileInfo(read).absoluteFilePath() == QFileInfo(SavePath()).absoluteFilePath();
    if (read.isEmpty() || readHere) {
        found_.deleteAfterSave = false;
        passwordsMoved.clear();
        return;
    }
    // The oldest layout is gone only once its accounts are safely in the new
    // store; so is an older store of this program's own name once every
    // password it held is in the keychain.
    const bool allMoved = passwordRecords_ > 0 && passwordsMoved.size() >= passwordRecords_;
    if (found_.deleteAfterSave || (found_.ownOlderName && allMoved)) {
        QFile::remove(read);
    } else if (!passwordsMoved.isEmpty()) {
        // Another program's store keeps its accounts, without the passwords
        // that now live in the keychain. Its bytes are read again (it may
        // have been saved since) and only the same accounts lose theirs.
        QList<TEmailAccount> moved;
        // passwordsMoved holds 0-based indexes into asRead_; indexes outside it are ignored.
        for (int r : passwordsMoved)
            if (r >= 0 && r < asRead_.size())
                moved << asRead_[r];
        QFile f(read);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            f.close();
            QList<int> records;
            // Matches by SameAccount against the file as it is now, so records reordered or added
            // by another program are handled, and records that already have no password are
            // skipped.
            const QList<TEmailAccount> there = accountstore::ParseStore(bytes, found_.recordSize);
            for (int i = 0; i < there.size(); ++i) {
                if (there[i].password.isEmpty())
                    continue;
                for (const TEmailAccount &m : moved)
                    if (accountstore::SameAccount(there[i], m))
                        records << i;
            }
            const QByteArray blank = accountstore::BlankPasswords(bytes, found_.recordSize, records);
            QString error;
            // The file is rewritten only when something changed; a failure only logs a warning,
            // since the new store has already been saved.
            if (blank != bytes && !SavePrivately(read, blank, &error))
                qWarning("%s", qPrintable(error));
        }
    }
    // Reset so that a second Save does not remove or blank anything again.
    found_.deleteAfterSave = false;
    found_.ownOlderName = false;
    passwordsMoved.clear();
    passwordRecords_ = 0;
}
