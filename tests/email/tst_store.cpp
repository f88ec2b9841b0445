// The SMTP account store: its record layout, the older layouts, where it is
// found, and passwords leaving the file for the keychain.

#include "fakevault.h"

#include "base/errors.h"
#include "base/scramble.h"
#include "common/tinytmpfs.h"
#include "common/recordingmessages.h"
#include "email/accountstore.h"
#include "email/smtpmail.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <thread>

namespace {

TEmailAccount account(const QString &name, bool def = false, bool auth = true)
{
    TEmailAccount a;
    a.displayName = name;
    a.email = name.toLower() + QStringLiteral("@example.org");
    a.server = QStringLiteral("smtp.example.org");
    a.userName = name.toLower();
    a.isDefault = def;
    a.authRequired = auth;
    return a;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are made first, so a test can drop a store into any search folder
    // that init has not created.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty bytes, so comparing it with expected contents
    // fails unless those are empty too.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A record in an older program's form: with the password in it.
QByteArray legacyStore(const QList<TEmailAccount> &accounts, int recordSize)
{
    QByteArray out;
    for (const TEmailAccount &a : accounts) {
        // The second argument keeps the password in the record, as older programs wrote it.
        // Cutting to 456 bytes gives the older layout, which lacks the record's last byte.
        QByteArray rec = accountstore::EncodeRecord(a, true).left(recordSize);
        // Each record is scrambled on its own with the store's seed, so equal accounts give equal
        // bytes, as recordLayout expects of the store.
        TScrambler(TScrambler::SeedAccountStore).apply(rec.data(), std::size_t(rec.size()));
        out += rec;
    }
    return out;
}

// Answers nothing: the tests give the transport a store with accounts.
class TNoPrompts : public TSmtpPrompts
{
public:
    // Returning -1 and false declines both account editing and the password request, so no test
    // gets accounts or passwords from the user.
    int EditAccounts(QList<TEmailAccount> &, int, int &) override { return -1; }
    bool AskPassword(bool, QString &, QString &) override { return false; }
    void ShowConnectionError(const QString &) override {}
    // Keeps the sender list the transport offers, so olderLayouts can check how the first account
    // is shown.
    void SetFromItems(const QStringList &items, int) override { from = items; }
    int FromIndex() const override { return 0; }
    QStringList from;
};

}  // namespace

class TestStore : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;

    // Points every search place into the temporary folder: the save folder, the program folder,
    // the library and two keyed product folders. searchOrder and the other tests reach the product
    // folders as productFolders[0] and [1].
    TStoreSearch search() const
    {
        TStoreSearch s;
        s.saveFolder = tmp_.filePath(QStringLiteral("backup/LM/"));
        s.programDir = tmp_.filePath(QStringLiteral("prog/"));
        s.exeBaseName = QStringLiteral("kvomvwin");
        s.libraryFolder = tmp_.filePath(QStringLiteral("lumora/"));
        s.productFolders = {{QStringLiteral("KvojvDir"), tmp_.filePath(QStringLiteral("jv/"))},
                            {QStringLiteral("KvomvWinDir"), tmp_.filePath(QStringLiteral("mv/"))}};
        return s;
    }

private slots:
    void init()
    {
        QVERIFY(tmp_.isValid());
        // Every test starts from an empty temporary folder, so a store left by an earlier test
        // cannot be found by the search.
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
    }

    void recordLayout()
    {
        TEmailAccount a = account(QStringLiteral("Jane"), true, true);
        a.password = QStringLiteral("secret");
        const QByteArray plain = accountstore::EncodeRecord(a);
        // The checks below show the 457-byte layout. Byte 0 holds the display name's length, with
        // the name from byte 1. Byte 101 holds the address length, the server text starts at 203,
        // and byte 404 holds the password length. Byte 455 is the default flag, as damagedRecord
        // shows.
        QCOMPARE(plain.size(), 457);
        QCOMPARE(int(plain[0]), 4);
        QCOMPARE(plain.mid(1, 4), QByteArray("Jane"));
        QCOMPARE(int(plain[101]), a.email.size());
        QCOMPARE(plain.mid(203, 16), QByteArray("smtp.example.org"));
        QCOMPARE(int(plain[404]), 0);  // never a password in the file
        QCOMPARE(int(plain[455]), 1);
        QCOMPARE(int(plain[456]), 1);
        // Scrambled per record: two equal accounts give equal bytes.
        const QByteArray two = accountstore::SerializeStore({a, a});
        QCOMPARE(two.left(457), two.mid(457));
        // SerializeStore scrambles each record, and ScrambleRecord applied to a stored record
        // gives the plain bytes back. damagedStoreReported relies on the same call working both
        // ways.
        QVERIFY(two.left(457) != plain);
        QByteArray back = two.left(457);
        accountstore::ScrambleRecord(back);
        QCOMPARE(back, plain);
    }

    void wholeRecordsOnly_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("records");
        // Only whole records count. 914 bytes is exactly two records, and 1000 is two records plus
        // 86 spare bytes. 456 is one byte short of a single record.
        QTest::newRow("914") << 914 << 2;
        QTest::newRow("1000") << 1000 << 2;
        QTest::newRow("456") << 456 << 0;
        QTest::newRow("0") << 0 << 0;
    }
    void wholeRecordsOnly()
    {
        QFETCH(int, size);
        QFETCH(int, records);
        const QByteArray bytes = (accountstore::SerializeStore({account(QStringLiteral("A")), account(QStringLiteral("B")),
                                                                account(QStringLiteral("C"))}))
                                     .left(size);
        // The record size is a parameter, so the same call also reads the 456-byte older layout.
        QCOMPARE(accountstore::ParseStore(bytes, 457).size(), records);
    }

    // A length byte beyond the field gives that field empty, never a read
    // past it; odd flag bytes read as 0.
    void damagedRecord()
    {
        QByteArray rec = accountstore::EncodeRecord(account(QStringLiteral("Jane")));
        // 200 is more than the name field can hold before the address length at 101. 51 is more
        // than the password field between 405 and 454 can hold. 7 is neither 0 nor 1 for the
        // default flag.
        rec[0] = char(200);
        rec[404] = char(51);
        rec[455] = char(7);
        // The edits were made to plain bytes, so the record is scrambled to look like one read
        // from a store.
        accountstore::ScrambleRecord(rec);
        const QList<TEmailAccount> got = accountstore::ParseStore(rec, 457);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].displayName, QString());
        QCOMPARE(got[0].password, QString());
        QCOMPARE(got[0].email, QStringLiteral("jane@example.org"));
        QVERIFY(!got[0].isDefault);
        QVERIFY(got[0].authRequired);
    }

    void roundTrip()
    {
        TAccountStore store(search());
        // A non-ASCII name and an account without authentication check that text and both flags
        // survive the round trip.
        store.accounts = {account(QStringLiteral("Jane"), true), account(QStringLiteral("Émile"), false, false)};
        store.Save();
        TAccountStore again(search());
        again.Load();
        QCOMPARE(again.accounts, store.accounts);
        // After Load, AcctDataFileName names the file that was read, here the one Save wrote.
        QCOMPARE(again.AcctDataFileName, store.SavePath());
    }

    // Found in order: the backup folder's LM first, then the program folder,
    // the library, the products; then the two older names.
    void searchOrder()
    {
        const TStoreSearch s = search();
        // Nothing has been written yet, so the search finds no path.
        QCOMPARE(FindAccountStore(s).path, QString());
        // One 456-byte record under the older name in the second product folder is found with the
        // older record size. It is marked for removal after a save.
        writeFile(s.productFolders[1].second + QStringLiteral("KvomvWin.ema"), QByteArray(456, 'x'));
        TFoundStore f = FindAccountStore(s);
        QCOMPARE(f.recordSize, 456);
        QVERIFY(f.deleteAfterSave);
        // An older-named store in the program folder outranks one in a product folder. It is found
        // here under an upper-case name and read as 457-byte records.
        writeFile(s.programDir + QStringLiteral("KVOMVWIN1.EMA"), QByteArray(457, 'x'));
        f = FindAccountStore(s);
        QVERIFY(f.path.endsWith(QStringLiteral("KVOMVWIN1.EMA")));
        QCOMPARE(f.recordSize, 457);
        // Each later write puts info.ema one place higher than the last, so the result moving
        // every time proves the order. The files are empty, so presence alone decides.
        writeFile(s.productFolders[0].second + QStringLiteral("info.ema"), {});
        QVERIFY(FindAccountStore(s).path.startsWith(s.productFolders[0].second));
        writeFile(s.libraryFolder + QStringLiteral("LM/info.ema"), {});
        QVERIFY(FindAccountStore(s).path.startsWith(s.libraryFolder));
        writeFile(s.programDir + QStringLiteral("info.ema"), {});
        QVERIFY(FindAccountStore(s).path.startsWith(s.programDir));
        writeFile(s.saveFolder + QStringLiteral("info.ema"), {});
        QVERIFY(FindAccountStore(s).path.startsWith(s.saveFolder));
    }

    // Both older layouts: the 456-byte store is converted and removed once
    // the new store is saved; every password moves to the keychain (or, with
    // none, to this run's memory) and is gone from the file.
    void olderLayouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("recordSize");
        QTest::addColumn<bool>("keychain");
        QTest::newRow("kvomvwin1.ema") << "kvomvwin1.ema" << 457 << true;
        QTest::newRow("kvomvwin.ema") << "kvomvwin.ema" << 456 << true;
        QTest::newRow("no keychain") << "kvomvwin1.ema" << 457 << false;
    }
    void olderLayouts()
    {
        QFETCH(QString, name);
        QFETCH(int, recordSize);
        QFETCH(bool, keychain);
        const TStoreSearch s = search();
        TEmailAccount jane = account(QStringLiteral("Jane"), true, true);
        jane.password = QStringLiteral("pa55");
        TEmailAccount bob = account(QStringLiteral("Bob"), false, true);
        // With no user name, Bob's keychain key is built from his address, as bobKey below shows.
        bob.userName.clear();  // logs in with the address
        bob.password = QStringLiteral("b0b");
        const QString old = s.programDir + name;
        writeFile(old, legacyStore({jane, bob}, recordSize));

        TRecordingMessages messages;
        TNoPrompts prompts;
        TFakeVault vault;
        vault.working = keychain;
        {
            TSMTPEmail smtp(messages, prompts, TAccountStore(s), &vault);
            QCOMPARE(smtp.Accounts().size(), 2);
            // Only the 457-byte layout keeps the record's last byte. Accounts read from the
            // 456-byte layout have authRequired false.
            QCOMPARE(smtp.Accounts()[0].authRequired, recordSize == 457);
            // Passwords read from the old file are not kept in the accounts. They go to the
            // keychain, or to the session store when there is none.
            QVERIFY(smtp.Accounts()[0].password.isEmpty());
            QVERIFY(messages.shown.isEmpty());
            smtp.SetEditsSMTP(nullptr);
            QCOMPARE(prompts.from.first(), QStringLiteral("Jane (jane@example.org)"));
            // The transport is destroyed at the end of this block, after saving and before the
            // checks below.
            smtp.SaveStore();
        }
        const QString janeKey = VaultKey(QStringLiteral("smtp.example.org"), QStringLiteral("jane"));
        const QString bobKey = VaultKey(QStringLiteral("smtp.example.org"), QStringLiteral("bob@example.org"));
        if (keychain) {
            QCOMPARE(vault.map.value(janeKey), QStringLiteral("pa55"));
            QCOMPARE(vault.map.value(bobKey), QStringLiteral("b0b"));
        } else {
            QVERIFY(vault.map.isEmpty());
            QCOMPARE(TSessionPasswords::get(janeKey).value_or(QString()), QStringLiteral("pa55"));
        }
        // Session passwords outlive the transport, so both are forgotten to keep them out of later
        // rows and tests.
        TSessionPasswords::forget(janeKey);
        TSessionPasswords::forget(bobKey);

        const QByteArray saved = readFile(s.saveFolder + QStringLiteral("info.ema"));
        // The new store is always written as 457-byte records, whichever layout was read.
        QCOMPARE(saved.size(), 2 * 457);
        QVERIFY(!saved.contains("pa55"));
        QVERIFY(!saved.contains("b0b"));
        for (const TEmailAccount &a : accountstore::ParseStore(saved, 457))
            QVERIFY(a.password.isEmpty());
        // This program's own older store is gone once its passwords are in
        // the keychain; without one it stays as it was.
        QCOMPARE(QFile::exists(old), !keychain);
        if (!keychain)
            QCOMPARE(readFile(old), legacyStore({jane, bob}, recordSize));
    }

    // Another program's store: after the move to the keychain its records
    // keep everything but the passwords moved (a partial last record too),
    // rewritten readable by the user only; the saved store and its folder
    // are the user's only as well.
    void otherProgramsStoreBlanked_data()
    {
        QTest::addColumn<bool>("keychain");
        QTest::newRow("keychain") << true;
        QTest::newRow("no keychain") << false;
    }
    void otherProgramsStoreBlanked()
    {
        QFETCH(bool, keychain);
        const TStoreSearch s = search();
        TEmailAccount jane = account(QStringLiteral("Jane"), true, true);
        jane.password = QStringLiteral("pa55");
        const TEmailAccount noPassword = account(QStringLiteral("Ann"));
        // These 20 bytes after two whole records make a partial third record.
        const QByteArray tail = QByteArray("partial record bytes");
        const QByteArray before = legacyStore({jane, noPassword}, 457) + tail;
        const QString other = s.productFolders[0].second + QStringLiteral("info.ema");
        writeFile(other, before);
        // Group and other read bits are set first, so finding them gone after the rewrite shows
        // the rewrite removed them.
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

        TRecordingMessages messages;
        TNoPrompts prompts;
        TFakeVault vault;
        vault.working = keychain;
        {
            TSMTPEmail smtp(messages, prompts, TAccountStore(s), &vault);
            QCOMPARE(smtp.Accounts().size(), 2);
            smtp.SaveStore();
        }
        TSessionPasswords::forget(VaultKey(QStringLiteral("smtp.example.org"), QStringLiteral("jane")));
        // The partial record is reported, never dropped from that file.
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.shown[0].contains(QStringLiteral("record 3")), qPrintable(messages.shown[0]));
        const QByteArray after = readFile(other);
        if (!keychain) {
            // Without a keychain the password has nowhere to go, so the other program's file stays
            // byte for byte.
            QCOMPARE(after, before);
        } else {
            QCOMPARE(after.size(), before.size());
            QVERIFY(after.endsWith(tail));
            // Ann's record holds no password, so its bytes are left unchanged.
            QCOMPARE(after.mid(457, 457), before.mid(457, 457));
            TEmailAccount blanked = jane;
            blanked.password.clear();
            QCOMPARE(accountstore::ParseStore(after, 457), (QList<TEmailAccount>{blanked, noPassword}));
            // The mask 0x7077 keeps Qt's owner, group and other bits and drops the current-user
            // bits. Only owner read and write may remain.
            QCOMPARE(QFile::permissions(other) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        }
        const QString saved = s.saveFolder + QStringLiteral("info.ema");
        QCOMPARE(QFile::permissions(saved) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        // The folder keeps the owner's execute bit as well, which is needed to enter it.
        QCOMPARE(QFile::permissions(s.saveFolder) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A damaged store says which records are damaged; the accounts of the
    // whole records stay, and the damaged bytes are kept before the store is
    // written over.
    void damagedStoreReported_data()
    {
        QTest::addColumn<int>("cut");        // bytes cut off the end
        QTest::addColumn<int>("badLength");  // record (1-based) with a length beyond its field, 0 none
        QTest::addColumn<QString>("records");
        QTest::addColumn<int>("accounts");
        // Cutting one byte leaves 1370 bytes with record 3 one byte short. Cutting 1271 bytes
        // leaves 100, so no record is whole. In "both", 1171 bytes leave 257 for record 3, and
        // record 1 also has a bad length, so records 1 and 2 become accounts.
        QTest::newRow("cut by one byte") << 1 << 0 << "record 3 of it" << 2;
        QTest::newRow("cut inside the first record") << 3 * 457 - 100 << 0 << "record 1 of it" << 0;
        QTest::newRow("a length beyond its field") << 0 << 2 << "record 2 of it" << 3;
        QTest::newRow("both") << 200 << 1 << "records 1 and 3 of it" << 2;
    }
    void damagedStoreReported()
    {
        QFETCH(int, cut);
        QFETCH(int, badLength);
        QFETCH(QString, records);
        QFETCH(int, accounts);
        const TStoreSearch s = search();
        QByteArray bytes = accountstore::SerializeStore(
            {account(QStringLiteral("A"), true), account(QStringLiteral("B")), account(QStringLiteral("C"))});
        if (badLength) {
            // The record is unscrambled, its address length set to 150 (more than its field
            // holds), and then scrambled again.
            QByteArray rec = bytes.mid((badLength - 1) * 457, 457);
            accountstore::ScrambleRecord(rec);
            rec[101] = char(150);
            accountstore::ScrambleRecord(rec);
            bytes.replace((badLength - 1) * 457, 457, rec);
        }
        bytes.chop(cut);
        const QString path = s.saveFolder + QStringLiteral("info.ema");
        writeFile(path, bytes);

        TRecordingMessages messages;
        TNoPrompts prompts;
        TFakeVault vault;
        std::optional<TSMTPEmail> smtp;
        try {
            smtp.emplace(messages, prompts, TAccountStore(s), &vault);
        } catch (const EMovaraError &) {
            // The check in this handler limits a thrown constructor to the row that leaves no
            // accounts.
            QCOMPARE(accounts, 0);  // nothing left: the first-use dialogue, declined
        }
        QVERIFY(!messages.shown.isEmpty());
        QVERIFY2(messages.shown[0].contains(records), qPrintable(messages.shown[0]));
        QCOMPARE(messages.kinds[0], TUserMessages::Kind::Warning);
        QCOMPARE(readFile(path), bytes);  // reading changed nothing
        if (!smtp)
            return;
        QCOMPARE(smtp->Accounts().size(), accounts);
        smtp->SaveStore();
        // Before the store is overwritten with the whole accounts only, the damaged bytes are kept
        // beside it under a .damaged suffix.
        QCOMPARE(readFile(path + QStringLiteral(".damaged")), bytes);
        QCOMPARE(readFile(path).size(), accounts * 457);
    }

    // Two windows saving the same store: each one's changes survive the
    // other's save, in a bounded run of both at once.
    void twoWriters()
    {
        const TStoreSearch s = search();
        TAccountStore first(s);
        first.accounts = {account(QStringLiteral("Start"), true)};
        first.Save();

        TAccountStore a(s), b(s);
        a.Load();
        b.Load();
        a.accounts.append(account(QStringLiteral("FromA")));
        b.accounts.append(account(QStringLiteral("FromB")));
        b.accounts[0].displayName = QStringLiteral("Start, edited");
        // Both stores loaded the same one-account file. The expected names show that b's later
        // save keeps a's added account, b's edit of Start and b's own addition.
        a.Save();
        b.Save();
        TAccountStore check(s);
        check.Load();
        QStringList names;
        for (const TEmailAccount &x : check.accounts)
            names << x.displayName;
        QCOMPARE(names, (QStringList{"FromA", "Start, edited", "FromB"}));

        constexpr int kRounds = 40;
        // Each round loads, appends one account and saves. A save that drops another thread's
        // account leaves fewer than 3 + 2 * kRounds.
        const auto writer = [&s](const QString &prefix) {
            for (int i = 0; i < kRounds; ++i) {
                TAccountStore store(s);
                store.Load();
                store.accounts.append(account(prefix + QString::number(i)));
                store.Save();
            }
        };
        std::thread other(writer, QStringLiteral("T"));
        writer(QStringLiteral("M"));
        other.join();
        // The expected count shows that Load replaces the accounts check already held rather than
        // adding to them.
        check.Load();
        QCOMPARE(check.accounts.size(), 3 + 2 * kRounds);
    }

    // A save that waits too long for another program's lock fails with a
    // clear message and leaves the store as it was.
    void lockHeldTooLong()
    {
        const TStoreSearch s = search();
        TAccountStore store(s);
        store.accounts = {account(QStringLiteral("Jane"), true)};
        store.Save();
        const QByteArray before = readFile(store.SavePath());
        // Holds the store's lock file as another program would, so Save has to wait for it.
        QLockFile other(store.SavePath() + QStringLiteral(".lock"));
        QVERIFY(other.lock());
        store.accounts.append(account(QStringLiteral("Bob")));
        // Shortens the wait, so the save gives up after 200 ms.
        store.lockWaitMs = 200;
        try {
            store.Save();
            QFAIL("saved under another program's lock");
        } catch (const EInOutError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("too long")), qPrintable(e.message()));
        }
        QCOMPARE(readFile(store.SavePath()), before);
    }

    // A full disk: the save fails loudly and the older store stays.
    void fullDiskKeepsOlderStore()
    {
        TTinyTmpfs disk(64);
        // The test is skipped where the small tmpfs cannot be mounted.
        if (!disk.isMounted())
            QSKIP("needs root to mount a tmpfs");
        TStoreSearch s = search();
        // Only the save folder is on the small disk. The older store sits in the program folder,
        // outside it.
        s.saveFolder = disk.filePath(QStringLiteral("LM/"));
        const QString old = s.programDir + QStringLiteral("kvomvwin.ema");
        writeFile(old, legacyStore({account(QStringLiteral("Jane"))}, 456));
        QVERIFY(QDir().mkpath(s.saveFolder));
        QVERIFY(disk.fill(0));
        TAccountStore store(s);
        store.Load();
        // Load falls back to the 456-byte older store in the program folder, since the save folder
        // holds none.
        QCOMPARE(store.accounts.size(), 1);
        QVERIFY_THROWS_EXCEPTION(EInOutError, store.Save());
        // A save would normally remove the older store. A failed save keeps it and leaves no
        // partial new store behind.
        QVERIFY(QFile::exists(old));
        QVERIFY(!QFile::exists(s.saveFolder + QStringLiteral("info.ema")));
    }
};

// Each private slot runs as a test, with init called before each one, and no GUI application is
// created.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
