/*
 * Tests the helpers that make and check the user's private temporary folder, its uniquely named
 * subfolders and files, and a probe that tests whether a folder accepts new files. Before every
 * test and every data row, init renews the cache home, so root() starts out absent. privateFolder
 * builds one state at root() for each row and then expects PrivateTempFolder either to return
 * root() or to refuse with a message. After a refusal, the subfolder and file builders must fail
 * as well. Rows that need root privileges skip when they lack them.
 */
#include "base/tempfolder.h"
#include "common/cachehome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The user's private temporary folder: made private, and refused when
// someone else could reach into it.
class TestTempFolder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void privateFolder_data();
    void privateFolder();
    void unpredictableNames();
    void writeProbe();

private:
    // Holds the cache home the helpers work in; root() is the exact path PrivateTempFolder is
    // expected to return.
    TTempCacheHome cache_;
    QString root() const { return cache_.PrivateTemp(); }
};

void TestTempFolder::init()
{
    // Every row's mkdir of root() has to succeed, so the renewed home must not yet hold that
    // folder.
    QVERIFY(cache_.Renew());
}

void TestTempFolder::privateFolder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal");  // empty: accepted
    QTest::newRow("missing: made") << "none" << "";
    QTest::newRow("already private") << "0700" << "";
    QTest::newRow("open to others") << "0755" << "open to other users";
    // Only group search permission is granted here, and even that much is refused.
    QTest::newRow("group may enter") << "0710" << "open to other users";
    // The link points at a 0700 folder that this user owns, so only the link itself is at fault.
    QTest::newRow("a link to a private folder") << "link" << "is a link";
    QTest::newRow("another user's") << "other" << "belongs to another user";
    QTest::newRow("a file") << "file" << "is not a folder";
}

void TestTempFolder::privateFolder()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    const QByteArray path = QFile::encodeName(root());
    if (setup == QLatin1String("0700") || setup == QLatin1String("0755") || setup == QLatin1String("0710")
        || setup == QLatin1String("other")) {
        // mkdir's mode is reduced by the umask, so chmod on the next line sets the exact bits the
        // row asks for.
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
        // Parses the row's text as octal, so "0755" becomes 493 (rwxr-xr-x); the "other" row stays
        // 0700, so only its owner differs.
        QCOMPARE(::chmod(path.constData(), setup == QLatin1String("other") ? 0700 : setup.toUInt(nullptr, 8)), 0);
        // Without privilege, chown fails and the row is skipped rather than failed.
        if (setup == QLatin1String("other") && ::chown(path.constData(), 65534, 65534) != 0)
            QSKIP("changing a folder's owner needs root");
    } else if (setup == QLatin1String("link")) {
        const QString target = cache_.FilePath(QStringLiteral("elsewhere"));
        QCOMPARE(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
        QVERIFY(QFile::link(target, root()));
    } else if (setup == QLatin1String("file")) {
        QFile f(root());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString error;
    const QString folder = PrivateTempFolder(&error);
    if (refusal.isEmpty()) {
        QCOMPARE(folder, root());
        QVERIFY(error.isEmpty());
        struct stat st;
        // lstat does not follow links, so this checks the folder itself; in the "none" row it
        // proves the folder was created with these bits.
        QCOMPARE(::lstat(path.constData(), &st), 0);
        // The 07777 mask drops the file-type bits but keeps setuid, setgid and sticky, so any of
        // those would also fail the check.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QCOMPARE(st.st_uid, ::geteuid());
    } else {
        QVERIFY(folder.isEmpty());
        QVERIFY2(error.contains(refusal), qPrintable(error));
        // Once the folder is refused, neither builder may create anything inside it.
        QVERIFY(MakePrivateSubfolder(QStringLiteral("x-")).isEmpty());
        QVERIFY(!MakePrivateTempFile(QStringLiteral("x-")));
    }
}

void TestTempFolder::unpredictableNames()
{
    const QString a = MakePrivateSubfolder(QStringLiteral("staging-"));
    const QString b = MakePrivateSubfolder(QStringLiteral("staging-"));
    QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
    for (const QString &folder : {a, b}) {
        QCOMPARE(QFileInfo(folder).absolutePath(), root());
        // "staging-" is 8 characters long, so a longer name proves that something was added after
        // the prefix.
        QVERIFY(QFileInfo(folder).fileName().size() > 8);
        QVERIFY(FolderIsPrivate(folder));
    }
    const auto file = MakePrivateTempFile(QStringLiteral("probe-"));
    QVERIFY(file);
    QCOMPARE(QFileInfo(file->fileName()).absolutePath(), root());
    // Qt reports the current user's bits as ReadUser/WriteUser; once those are masked off, exactly
    // owner read and write must remain, with no group, other or execute bits.
    QCOMPARE(file->permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
}

// The write probe leaves nothing behind and needs no known file name.
void TestTempFolder::writeProbe()
{
    QTemporaryDir dir;
    QVERIFY(CanCreateFilesIn(dir.path()));
    // The probe succeeded and left the folder empty.
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(!CanCreateFilesIn(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!CanCreateFilesIn(QString()));

    // A read-only file system: root may write anywhere else.
    const QString ro = dir.filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(ro));
    // Root ignores permission bits, so a read-only mount is the only way to make the probe fail
    // for root.
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", ro}) != 0)
        QSKIP("mounting a read-only file system needs root");
    // The guard unmounts even when the check below returns early, so the temporary folder can
    // still be removed afterwards.
    const auto unmount = qScopeGuard([&ro] { QProcess::execute(QStringLiteral("umount"), {ro}); });
    QVERIFY(!CanCreateFilesIn(ro));
}

QTEST_GUILESS_MAIN(TestTempFolder)
#include "tst_tempfolder.moc"
