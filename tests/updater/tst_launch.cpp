#include "base/progdir.h"
#include "updater/launch.h"

#include <QDir>
#include <QFile>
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
};

void TestLaunch::initTestCase()
{
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

void TestLaunch::checkDue_data()
{
    QTest::addColumn<QString>("disable");  // "-" leaves the value out
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("due");
    QTest::newRow("never checked") << "-" << "" << true;
    QTest::newRow("never checked, enabled") << "false" << "" << true;
    QTest::newRow("disabled wins") << "true" << "01/01/2000" << false;
    QTest::newRow("yesterday") << "false" << "04/30/2017" << true;
    QTest::newRow("today") << "false" << "05/01/2017" << false;
    QTest::newRow("unreadable date") << "false" << "soon" << false;
}

void TestLaunch::checkDue()
{
    QFETCH(QString, disable);
    QFETCH(QString, last);
    QSettings s(QStringLiteral("KVO"), QStringLiteral("Platform"));
    s.clear();
    if (disable != QLatin1String("-"))
        s.setValue(QStringLiteral("DisableUpdates"), disable);
    if (!last.isEmpty())
        s.setValue(QStringLiteral("VentrixUpdate"), last);
    s.sync();
    QTEST(UpdateCheckDue(QDate(2017, 5, 1)), "due");
}

void TestLaunch::locatesLibraryUpdater()
{
    QTemporaryDir library;
    QTemporaryDir program;
    SetProgramDir(program.path());
    QVERIFY(QDir(library.path()).mkpath(QStringLiteral("LM")));
    QFile updater(library.filePath(QStringLiteral("LM/KVOUpdate")));
    QVERIFY(updater.open(QIODevice::WriteOnly));
    updater.write("#!/bin/sh\n# KVOFILEVERSION=1.0.0.1\n");
    updater.close();
    QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).setValue(QStringLiteral("Location"), library.path() + "/");
    const QString copy = LocateUpdater();
    QCOMPARE(copy, QDir::temp().filePath(QStringLiteral("KVOUpdate")));
    QFile copied(copy);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("#!/bin/sh\n# KVOFILEVERSION=1.0.0.1\n"));
    QFile::remove(copy);
}

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
