/*
 * Tests two start-up decisions of the updater: whether an update check is due, judged from stored
 * settings against a fixed date, and how the installed updater is found and copied into a private
 * temporary folder before it runs. initTestCase must run first. It points the XDG config and cache
 * variables at temporary folders, so the QSettings and PrivateTempFolder calls in the later tests
 * use those folders.
 */
#include "base/progdir.h"
#include "base/tempfolder.h"
#include "updater/launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestLaunch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checkDue_data();
    void checkDue();
    void locatesLibraryUpdater();

private:
    QTemporaryDir config_;
    QTemporaryDir cache_;
};

void TestLaunch::initTestCase()
{
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    QVERIFY(cache_.isValid());
    qputenv("XDG_CACHE_HOME", cache_.path().toLocal8Bit());
}

void TestLaunch::checkDue_data()
{
    QTest::addColumn<QString>("self");     // "SelfUpdate"
    QTest::addColumn<QString>("disable");  // "-" leaves the value out
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("due");
    QTest::newRow("never checked") << "true" << "-" << "" << true;
    QTest::newRow("never checked, enabled") << "true" << "false" << "" << true;
    QTest::newRow("disabled wins") << "true" << "true" << "01/01/2000" << false;
    // Dates are stored as MM/dd/yyyy. Here 04/30/2017 is the day before the fixed 2017-05-01, so a
    // check is due; the next row's 05/01/2017 is the same day, so it is not.
    QTest::newRow("yesterday") << "true" << "false" << "04/30/2017" << true;
    QTest::newRow("today") << "true" << "false" << "05/01/2017" << false;
    // A last-check date that cannot be parsed counts as not due, unlike a date that is absent.
    QTest::newRow("unreadable date") << "true" << "false" << "soon" << false;
    // A packaged copy is updated by the package manager.
    QTest::newRow("own updater off") << "FALSE" << "-" << "" << false;
}

void TestLaunch::checkDue()
{
    QFETCH(QString, self);
    QFETCH(QString, disable);
    QFETCH(QString, last);
    QSettings s(QStringLiteral("KVO"), QStringLiteral("Platform"));
    // Drops the keys left by earlier rows, so a value that is left out here is really absent.
    s.clear();
    s.setValue(QStringLiteral("SelfUpdate"), self);
    if (disable != QLatin1String("-"))
        s.setValue(QStringLiteral("DisableUpdates"), disable);
    if (!last.isEmpty())
        s.setValue(QStringLiteral("VentrixUpdate"), last);
    // Flushes the values to the settings file before UpdateCheckDue reads them.
    s.sync();
    // The date is passed in, so the result does not depend on the day the test runs.
    QTEST(UpdateCheckDue(QDate(2017, 5, 1)), "due");
}

void TestLaunch::locatesLibraryUpdater()
{
    QTemporaryDir library;
    QTemporaryDir program;
    QVERIFY(QDir(library.path()).mkpath(QStringLiteral("LM")));
    QFile updater(library.filePath(QStringLiteral("LM/KVOUpdate")));
    QVERIFY(updater.open(QIODevice::WriteOnly));
    updater.write("#!/bin/sh\n# KVOFILEVERSION=1.0.0.1\n");
    updater.close();
    // The updater is looked up as LM/KVOUpdate beneath this Location, which is given a trailing
    // slash.
    QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).setValue(QStringLiteral("Location"), library.path() + "/");
    QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).setValue(QStringLiteral("SelfUpdate"), "true");
    // Where the copy used to go: whatever lies there is neither used nor touched.
    const QString oldCopy = QDir::temp().filePath(QStringLiteral("KVOUpdate"));
    // A file is planted only if none exists there, so an existing one is neither overwritten nor
    // removed at the end.
    const bool plant = !QFile::exists(oldCopy);
    if (plant) {
        QFile planted(oldCopy);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("planted");
    }

    const QString copy = LocateUpdater(program.path());
    QVERIFY(!copy.isEmpty());
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("KVOUpdate"));
    const QString folder = QFileInfo(copy).absolutePath();
    // The copy must sit in its own folder, directly under PrivateTempFolder. That folder's name is
    // kUpdaterCopyPrefix followed by at least one more character.
    QCOMPARE(QFileInfo(folder).absolutePath(), PrivateTempFolder());
    QVERIFY(QFileInfo(folder).fileName().startsWith(QLatin1String(kUpdaterCopyPrefix)));
    QVERIFY(QFileInfo(folder).fileName().size() > int(qstrlen(kUpdaterCopyPrefix)));
    QVERIFY(FolderIsPrivate(folder));
    QFile copied(copy);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("#!/bin/sh\n# KVOFILEVERSION=1.0.0.1\n"));

    // A second start makes a new copy under another name and drops the first.
    const QString again = LocateUpdater(program.path());
    // The second call gives a different path and removes the whole folder of the first copy.
    QVERIFY(!again.isEmpty() && again != copy);
    QVERIFY(!QFileInfo::exists(folder));
    if (plant) {
        QFile planted(oldCopy);
        QVERIFY(planted.open(QIODevice::ReadOnly));
        QCOMPARE(planted.readAll(), QByteArray("planted"));
        planted.remove();
    }
    QDir(QFileInfo(again).absolutePath()).removeRecursively();

    // Turned off, the program has no updater of its own to start.
    QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).setValue(QStringLiteral("SelfUpdate"), "false");
    // With SelfUpdate false, no updater path is returned.
    QVERIFY(InstalledUpdater(program.path()).isEmpty());
}

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
