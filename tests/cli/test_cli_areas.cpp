/*
 * Runs the built movara program as a child process against a small fixture database. initTestCase
 * writes the fixture once into a temporary folder, and Run starts the program found under
 * MOVARA_BINARY_DIR, collects its standard output and returns its exit code. find checks the code
 * and the exact output of each row, areaJson parses the JSON that area prints, and
 * dataFromMovaraHome passes the folder through MOVARA_HOME instead of --data.
 */
#include "areas/fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// `movara find` and `movara area` run for real on a small database.
class TestCliAreas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void find_data();
    void find();
    void areaJson();
    void dataFromMovaraHome();

private:
    int Run(const QStringList &args, QByteArray &out, const QString &home = QString());
    QTemporaryDir dir;
};

void TestCliAreas::initTestCase()
{
    QVERIFY(dir.isValid());
    // Written once and shared by every test function; none of them change it.
    TFixture::Standard().Write(dir.path());
}

int TestCliAreas::Run(const QStringList &args, QByteArray &out, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // When no home is given, the child simply inherits the test's own environment.
    if (!home.isEmpty())
        env.insert(QStringLiteral("MOVARA_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"), args);
    // -1 waits without any time limit.
    p.waitForFinished(-1);
    out = p.readAllStandardOutput();
    return p.exitCode();
}

void TestCliAreas::find_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::newRow("prefix run") << QStringList{"find", "san"} << 0
                                << "6\tSan Diego, Missouri\n7\tSan Jose, Missouri\n8\tSanta Fe, Missouri\n";
    QTest::newRow("exact") << QStringList{"find", "San Jose, Missouri", "--exact"} << 0 << "7\tSan Jose, Missouri\n";
    QTest::newRow("rewritten") << QStringList{"find", "Saint Paul"} << 0 << "10\tSt. Paul, Minnesota\n";
    // With the "us" option London is hidden, so find exits 1 and prints nothing.
    QTest::newRow("US only hides London") << QStringList{"find", "London", "--option", "us"} << 1 << "";
    QTest::newRow("international") << QStringList{"find", "L", "--option", "intl"} << 0
                                   << "2\tLondon, United Kingdom\n";
    // An unknown option value exits with 2.
    QTest::newRow("bad option") << QStringList{"find", "x", "--option", "mars"} << 2 << "";
}

void TestCliAreas::find()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, output);
    QByteArray out;
    // --data is appended after the row's own arguments.
    QCOMPARE(Run(args + QStringList{"--data", dir.path()}, out), code);
    QCOMPARE(QString::fromUtf8(out), output);
}

void TestCliAreas::areaJson()
{
    QByteArray out;
    QCOMPARE(Run({"area", "Boston, MA", "--json", "--data", dir.path()}, out), 0);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value("city").toString(), QStringLiteral("Boston"));
    // Per-area figures are nested under "data"; the other objects sit at the top level.
    QCOMPARE(o.value("data").toObject().value("aveHouse").toInt(), 500000);
    QCOMPARE(o.value("data").toObject().value("pcts").toArray().size(), 6);
    QCOMPARE(o.value("houseUser").toObject().value("term").toDouble(), 30.0);
    QCOMPARE(o.value("country").toObject().value("name").toString(), QStringLiteral("United States"));
    QCOMPARE(o.value("state").toObject().value("taxRates").toArray().size(), 18);
    QCOMPARE(o.value("localTax").toInt(), 150);
    QCOMPARE(o.value("currency").toInt(), 195);
}

void TestCliAreas::dataFromMovaraHome()
{
    QByteArray out;
    // No --data flag is given here, so the folder can only come from MOVARA_HOME.
    QCOMPARE(Run({"find", "Toronto"}, out, dir.path()), 0);
    QCOMPARE(QString::fromUtf8(out), QStringLiteral("11\tToronto, Ontario\n"));
}

QTEST_GUILESS_MAIN(TestCliAreas)
#include "test_cli_areas.moc"
