/*
 * Runs the built movara program for find, area and compare against two fixture folders built in
 * initTestCase: dir holds the standard fixture, and wider adds a British Cambridge and three
 * postal codes. Run returns the exit code and captures standard output and, on request, standard
 * error. The rows expect 0 on success, 1 when nothing is found and 2 when a bare name matches
 * several areas. averagesIntact also loads the database in-process to store user-defined averages,
 * then checks that neither loading it nor running the program, including on a read-only disk,
 * changes the stored file. damagedRecordRefused overwrites the start of KVOMV.DAT and expects a
 * refusal that names the file.
 */
#include "common/areafixture.h"

#include "areas/cities.h"
#include "areas/datafiles.h"
#include "areas/areadatabase.h"
#include "areas/userave.h"
#include "common/tinytmpfs.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// `movara find` and `movara area` run for real on a small database.
class TestAreas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void find_data();
    void find();
    void areaJson();
    void compareExpandsStateAbbrev_data();
    void compareExpandsStateAbbrev();
    void bareNameOfSeveralAreas_data();
    void bareNameOfSeveralAreas();
    void findExpandsStateAbbrev();
    void findZip_data();
    void findZip();
    void dataFromMovaraHome();
    void averagesIntact();
    void damagedRecordRefused();

private:
    int Run(const QStringList &args, QByteArray &out, const QString &home = QString(), QByteArray *err = nullptr);
    QTemporaryDir dir;
    // The fixture with a second Cambridge (England) and three postal codes.
    QTemporaryDir wider;
};

void TestAreas::initTestCase()
{
    QVERIFY(dir.isValid());
    TFixture::Standard().Write(dir.path());

    QVERIFY(wider.isValid());
    TFixture f = TFixture::Standard();
    // The source tree holds the fixture CSV from which the Massachusetts Cambridge row is copied.
    QFile records(qEnvironmentVariable("MOVARA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/areas/area_records.csv"));
    QVERIFY(records.open(QIODevice::ReadOnly));
    QString cambridge;
    // The new row takes over the Massachusetts Cambridge data under country GB with an empty
    // state; if several lines match, the last one wins.
    for (const QByteArray &line : records.readAll().split('\n')) {
        if (line.startsWith("Cambridge,US,MA,"))
            cambridge = QString::fromUtf8(line).replace(QStringLiteral("Cambridge,US,MA,"), QStringLiteral("Cambridge,GB,,"));
    }
    // Fails here if the source row was not found, instead of giving confusing results later.
    QVERIFY(!cambridge.isEmpty());
    // This city row names the same Cambridge, GB that the record appended next describes.
    f.AppendRow(QStringLiteral("cities.csv"), QStringLiteral("Cambridge,GB,,,52.2053,0.1218,0,302"));
    f.AppendRow(QStringLiteral("area_records.csv"), cambridge);
    // Only these three postal codes exist in wider, and findZip depends on them.
    f.AppendRow(QStringLiteral("zipcodes.csv"), QStringLiteral("02108,Boston,MA,42.3576,-71.0684"));
    f.AppendRow(QStringLiteral("zipcodes.csv"), QStringLiteral("02139,Cambridge,MA,42.3647,-71.1042"));
    // Downtown Toronto: the district lies in Toronto, not in the larger
    // Mississauga-Toronto area whose name holds the city's.
    f.AppendRow(QStringLiteral("zipcodes.csv"), QStringLiteral("M5V,Downtown Toronto,ON,43.6404,-79.3995"));
    // Written only after all rows have been appended.
    f.Write(wider.path());
}

int TestAreas::Run(const QStringList &args, QByteArray &out, const QString &home, QByteArray *err)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!home.isEmpty())
        env.insert(QStringLiteral("MOVARA_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"), args);
    p.waitForFinished(-1);
    out = p.readAllStandardOutput();
    // Standard error is read only when the caller asks for it.
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

void TestAreas::find_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::newRow("prefix run") << QStringList{"find", "san"} << 0
                                << "6\tSan Diego, Missouri\n7\tSan Jose, Missouri\n8\tSanta Fe, Missouri\n";
    QTest::newRow("exact") << QStringList{"find", "San Jose, Missouri", "--exact"} << 0 << "7\tSan Jose, Missouri\n";
    QTest::newRow("rewritten") << QStringList{"find", "Saint Paul"} << 0 << "10\tSt. Paul, Minnesota\n";
    QTest::newRow("US only hides London") << QStringList{"find", "London", "--option", "us"} << 1 << "";
    QTest::newRow("international") << QStringList{"find", "L", "--option", "intl"} << 0
                                   << "2\tLondon, United Kingdom\n";
    QTest::newRow("bad option") << QStringList{"find", "x", "--option", "mars"} << 2 << "";
}

void TestAreas::find()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, output);
    QByteArray out;
    QCOMPARE(Run(args + QStringList{"--data", dir.path()}, out), code);
    QCOMPARE(QString::fromUtf8(out), output);
}

void TestAreas::areaJson()
{
    QByteArray out;
    // "MN" must be expanded for St. Paul to be found at all.
    QCOMPARE(Run({"area", "St. Paul, MN", "--json", "--data", dir.path()}, out), 0);   // the abbreviation expanded
    QCOMPARE(QJsonDocument::fromJson(out).object().value("city").toString(), QStringLiteral("St. Paul"));
    QCOMPARE(Run({"area", "Boston, MA", "--json", "--data", dir.path()}, out), 0);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value("city").toString(), QStringLiteral("Boston"));
    QCOMPARE(o.value("data").toObject().value("aveHouse").toInt(), 500000);
    QCOMPARE(o.value("data").toObject().value("pcts").toArray().size(), 6);
    QCOMPARE(o.value("houseUser").toObject().value("term").toDouble(), 30.0);
    QCOMPARE(o.value("country").toObject().value("name").toString(), QStringLiteral("United States"));
    QCOMPARE(o.value("state").toObject().value("taxRates").toArray().size(), 18);
    QCOMPARE(o.value("localTax").toInt(), 150);
    QCOMPARE(o.value("currency").toInt(), 195);
}

void TestAreas::compareExpandsStateAbbrev_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("code");
    // "MN" is no prefix of "Minnesota": only the expanded name finds it.
    QTest::newRow("abbreviation") << "St. Paul, MN" << 0;
    QTest::newRow("lower case") << "st. paul, mn" << 0;
    // An unknown state gives exit 1, and the message echoes the base as typed.
    QTest::newRow("no such state") << "St. Paul, XX" << 1;
}

void TestAreas::compareExpandsStateAbbrev()
{
    QFETCH(QString, base);
    QFETCH(int, code);
    QByteArray out, err;
    // The empty home leaves MOVARA_HOME unset.
    QCOMPARE(Run({"compare", "--base", base, "--dest", "Boston", "--json", "--data", dir.path()}, out, {}, &err), code);
    if (code == 0)
        QVERIFY2(out.contains("St. Paul"), out.constData());
    else
        QVERIFY2(err.contains("No City Begins With These Letters: " + base.toUtf8()), err.constData());
}

void TestAreas::bareNameOfSeveralAreas_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    const QStringList json{"--json"};
    // In wider, a bare "Cambridge" names two areas and exits 2; adding the state or the country
    // narrows it to one.
    QTest::newRow("compare, two Cambridges") << QStringList{"compare", "--base", "Boston", "--dest", "Cambridge"} + json << 2;
    QTest::newRow("compare, with the state") << QStringList{"compare", "--base", "Boston", "--dest", "Cambridge, MA"} + json << 0;
    QTest::newRow("compare, with the country")
        << QStringList{"compare", "--base", "Boston", "--dest", "Cambridge, United Kingdom"} + json << 0;
    QTest::newRow("compare, one match") << QStringList{"compare", "--base", "Boston", "--dest", "London"} + json << 0;
    QTest::newRow("area, two Cambridges") << QStringList{"area", "Cambridge", "--json"} << 2;
}

void TestAreas::bareNameOfSeveralAreas()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QByteArray out, err;
    QCOMPARE(Run(args + QStringList{"--data", wider.path()}, out, {}, &err), code);
    if (code == 2) {
        // Never a silent first choice: the matches, and nothing computed.
        QVERIFY(out.isEmpty());
        QVERIFY2(err.contains("\"Cambridge\" names 2 areas") && err.contains("Cambridge, Massachusetts")
                     && err.contains("Cambridge, United Kingdom"),
                 err.constData());
    } else {
        QVERIFY2(err.isEmpty(), err.constData());
    }
}

void TestAreas::findExpandsStateAbbrev()
{
    QByteArray out;
    // Both the upper case and the abbreviated state still find the area.
    QCOMPARE(Run({"find", "ST. LOUIS, MO", "--data", dir.path()}, out), 0);
    QCOMPARE(QString::fromUtf8(out), QStringLiteral("9\tSt. Louis, Missouri\n"));
}

void TestAreas::findZip_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("message");
    QTest::newRow("US") << "02139" << 0 << "Cambridge, Massachusetts\tCambridge" << "";
    // The "-1234" suffix is dropped, and 02108 is looked up.
    QTest::newRow("US, ZIP+4") << "02108-1234" << 0 << "Boston, Massachusetts\tBoston" << "";
    // Only the table row "M5V" exists, so the full code "M5V 2T6" is matched on that row.
    QTest::newRow("Canadian") << "M5V 2T6" << 0 << "Toronto, Ontario\tDowntown Toronto" << "";
    // Nunavut's X: no code of that region in the table. (A US ZIP the table
    // lacks takes its neighbour, as in the dialog.)
    QTest::newRow("unknown") << "X0A 0H0" << 1 << "" << "ZIP Code not found.\n";
    QTest::newRow("UK postcode") << "SW1A 1AA" << 1 << "" << "ZIP Code not found.\n";
    QTest::newRow("no postal code") << "Boston" << 1 << "" << "ZIP Code not found.\n";
}

void TestAreas::findZip()
{
    QFETCH(QString, code);
    QFETCH(int, status);
    QFETCH(QString, area);
    QFETCH(QString, message);
    QByteArray out, err;
    QCOMPARE(Run({"find", "--zip", code, "--data", wider.path()}, out, {}, &err), status);
    if (status == 0)
        QVERIFY2(QString::fromUtf8(out).endsWith(QLatin1Char('\t') + area + QLatin1Char('\n')), out.constData());
    else
        QCOMPARE(QString::fromUtf8(err), message);
}

void TestAreas::dataFromMovaraHome()
{
    QByteArray out;
    QCOMPARE(Run({"find", "Toronto"}, out, dir.path()), 0);
    QCOMPARE(QString::fromUtf8(out), QStringLiteral("11\tToronto, Ontario\n"));
}

void TestAreas::averagesIntact()
{
    // Qt's test mode keeps the in-process loads from touching the user's real standard locations.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir data;
    TFixture::Standard().Write(data.path());
    const QStringList names{QStringLiteral("Boston Only"), QStringLiteral("Two Cities")};
    {
        auto db = TRaData::Load(data.path());
        db->UserAve().Update(names[0], {}, {}, {}, {QStringLiteral("Boston, Massachusetts")}, -1);
        db->UserAve().Update(names[1], {}, {}, {},
                             {QStringLiteral("Boston, Massachusetts"), QStringLiteral("Cambridge, Massachusetts")}, -1);
    }
    const QString usr = data.filePath(QStringLiteral("KVOMV.USR"));
    // A snapshot of the stored bytes, so that the later loads and runs can be shown to leave them
    // untouched.
    const QByteArray stored = ReadDataFile(usr);
    // The expected average house value for each entry of names, in the same order.
    const int houses[] = {500000, 550000};

    // The program's load path.
    {
        auto db = TRaData::Load(data.path());
        QCOMPARE(db->UserAve().Data().size(), size_t(2));
        for (int i = 0; i < 2; ++i) {
            TCityPtr p = nullptr;
            // User-defined areas are looked up under their name plus ", User-Defined".
            QVERIFY(db->Cities().FindArea(names[i] + QStringLiteral(", User-Defined"), p, false, true));
            QCOMPARE(db->Cities().LoadCityColData(*p, false).data.aveHouse, houses[i]);
        }
    }
    // Loading alone must not rewrite the user file.
    QCOMPARE(ReadDataFile(usr), stored);

    // The command line, on the folder and on a read-only disk when one can be
    // mounted.
    TTinyTmpfs disk(512);
    QStringList folders{data.path()};
    // If the mount fails, for instance without privileges, only the ordinary folder is checked.
    if (disk.isMounted()) {
        for (const QString &name : QDir(data.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(data.filePath(name), disk.filePath(name)));
        // Files are copied before the disk is made read-only, so every run on it can only read.
        QVERIFY(disk.setReadOnly(true));
        folders << disk.path();
    }
    for (const QString &folder : folders) {
        for (int i = 0; i < 2; ++i) {
            QByteArray out, err;
            QCOMPARE(Run({"area", names[i] + QStringLiteral(", User-Defined"), "--json", "--data", folder}, out, {}, &err), 0);
            QVERIFY2(err.isEmpty(), err.constData());
            const QJsonObject o = QJsonDocument::fromJson(out).object();
            QCOMPARE(o.value("city").toString(), names[i]);
            QCOMPARE(o.value("data").toObject().value("aveHouse").toInt(), houses[i]);
        }
        QByteArray out;
        QCOMPARE(Run({"find", "Two Cities", "--data", folder}, out), 0);
        QVERIFY2(out.contains("Two Cities, User-Defined"), out.constData());
    }
    // The runs, including those on the read-only copy, must leave the user file byte for byte as
    // it was.
    QCOMPARE(ReadDataFile(usr), stored);
}

void TestAreas::damagedRecordRefused()
{
    QTemporaryDir data;
    TFixture f = TFixture::Standard();
    f.Write(data.path());
    // Boston sorts first in the index: record 1. A damaged byte makes its
    // transport share absurd.
    TcolDataType d = f.DataFor(QStringLiteral("Boston"));
    d.pcts[3][0] = -75962835;
    QByteArray rec;
    TCityDataFileRec::encode(rec, d, 1);
    QFile dat(data.filePath(QStringLiteral("KVOMV.DAT")));
    // ReadWrite does not truncate the file, unlike WriteOnly, and the position starts at 0, so the
    // write replaces only the leading bytes.
    QVERIFY(dat.open(QIODevice::ReadWrite));
    QCOMPARE(dat.write(rec), qint64(rec.size()));
    dat.close();
    QByteArray out, err;
    // A damaged record gives exit 1 and no output at all, not partial figures.
    QCOMPARE(Run({"area", "Boston, MA", "--json", "--data", data.path()}, out, {}, &err), 1);
    QVERIFY(out.isEmpty());
    // The message must name both the area and the full path of the damaged file.
    const QString expected = QStringLiteral("Data for Boston, Massachusetts in the file %1 is damaged.")
                                 .arg(data.filePath(QStringLiteral("KVOMV.DAT")));
    QVERIFY2(QString::fromUtf8(err).contains(expected), err.constData());
}

QTEST_GUILESS_MAIN(TestAreas)
#include "tst_areas.moc"
