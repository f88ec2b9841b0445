/*
 * Runs the built movara program as a child process on a database written from the engine fixture,
 * and checks its JSON output, its messages on standard error and its exit codes. initTestCase
 * writes the fixture files once into a temporary folder that lives as long as the test object. Run
 * appends --data with that folder to every argument list, so every test function relies on
 * initTestCase having run first. The program is found through the MOVARA_BINARY_DIR environment
 * variable.
 */
#include "common/enginefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The movara command on the tiny database.
class TestCompareCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jsonShape();
    void optionsInScreenOrder();
    void refusedValues_data();
    void refusedValues();
    void tables();

private:
    int Run(const QStringList &args, QByteArray *out, QByteArray *err = nullptr);
    // Holds the fixture's database for every run; it is removed with the test object.
    QTemporaryDir dir_;
};

// Starts movara with args followed by --data and the fixture folder, waits up to 60 seconds and
// returns the exit code. A run still going after that returns -1 without reading any output, so
// out and err keep what they held before. Either may be null when a test does not need that
// stream.
int TestCompareCli::Run(const QStringList &args, QByteArray *out, QByteArray *err)
{
    QProcess p;
    p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"),
            args + QStringList{QStringLiteral("--data"), dir_.path()});
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

void TestCompareCli::initTestCase()
{
    // A folder that could not be made would leave every later run without data, so a failure here
    // stops the test functions from running at all.
    QVERIFY(dir_.isValid());
    TEngineFixture::WriteFiles(dir_.path());
}

void TestCompareCli::jsonShape()
{
    QByteArray out;
    // The base is given as a lowercase prefix and must still resolve, or the run would not exit 0.
    QCOMPARE(Run({QStringLiteral("compare"), QStringLiteral("--base"), QStringLiteral("united s"), QStringLiteral("--dest"),
                  QStringLiteral("United States"), QStringLiteral("--json")},
                 &out),
             0);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value(QStringLiteral("base")).toObject().value(QStringLiteral("cntryIdx")).toInt(), 195);
    QCOMPARE(o.value(QStringLiteral("inputs")).toObject().value(QStringLiteral("sqft")).toInt(), 2220);
    QCOMPARE(o.value(QStringLiteral("inputs")).toObject().value(QStringLiteral("user")).toArray().size(), 6);
    const QJsonArray dest = o.value(QStringLiteral("destCost")).toArray();
    QCOMPARE(dest.size(), 12);
    // Each cost entry carries its value twice: as a double in v and as a twelve-hex-digit Real48
    // string in v48.
    const QJsonObject pct = dest.at(11).toObject();
    QCOMPARE(pct.value(QStringLiteral("v")).toDouble(), 100.0);
    QCOMPARE(pct.value(QStringLiteral("v48")).toString(), QStringLiteral("870000000048"));   // 100 as Real48
    QCOMPARE(o.value(QStringLiteral("diffCost")).toArray().at(0).toObject().value(QStringLiteral("v")).toDouble(), 0.0);
}

void TestCompareCli::optionsInScreenOrder()
{
    QByteArray out, err;
    // Miles before autos on the command line; autos 0 still zeroes the value first.
    QCOMPARE(Run({QStringLiteral("compare"), QStringLiteral("--json"), QStringLiteral("--miles"), QStringLiteral("100"),
                  QStringLiteral("--auto-value"), QStringLiteral("5000"), QStringLiteral("--autos"), QStringLiteral("0"),
                  QStringLiteral("--own"), QStringLiteral("--base"), QStringLiteral("Boston"), QStringLiteral("--dest"),
                  QStringLiteral("Lon")},
                 &out, &err),
             0);
    // The warning goes to standard error while the run still exits 0; the stored own below is
    // false although --own was given.
    QVERIFY(err.contains("International data collected only for renter's cost profiles."));
    // --auto-value 5000 came before --autos 0, yet the program reports that it zeroed the auto
    // value.
    QVERIFY(err.contains("Zero autos means zero auto value"));
    const QJsonObject in = QJsonDocument::fromJson(out).object().value(QStringLiteral("inputs")).toObject();
    QCOMPARE(in.value(QStringLiteral("own")).toBool(), false);
    QCOMPARE(in.value(QStringLiteral("autos")).toInt(), 0);
    // Reads 0, not 5000: the value given earlier on the command line is dropped once autos is 0.
    QCOMPARE(in.value(QStringLiteral("autoValueUS")).toDouble(), 0.0);
    QCOMPARE(in.value(QStringLiteral("miles")).toInt(), 100);
    QCOMPARE(in.value(QStringLiteral("user")).toArray().at(0).toBool(), false);
    QCOMPARE(in.value(QStringLiteral("user")).toArray().at(4).toBool(), true);
}

// Each row adds arguments after compare --base Boston and gives text that standard error must
// contain. The family and sqft rows name a valid destination, so only the out-of-range value is
// refused: family 0 is one below the lower limit in its message and sqft 6001 is one above the
// upper.
void TestCompareCli::refusedValues_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("area") << QStringList{QStringLiteral("--dest"), QStringLiteral("Xyz")}
                          << QStringLiteral("No City Begins With These Letters: Xyz");
    QTest::newRow("family") << QStringList{QStringLiteral("--dest"), QStringLiteral("Calgary"), QStringLiteral("--family"),
                                           QStringLiteral("0")}
                            << QStringLiteral("Family Size must be between 1 and 8.");
    QTest::newRow("renter area") << QStringList{QStringLiteral("--dest"), QStringLiteral("Calgary"),
                                                QStringLiteral("--sqft"), QStringLiteral("6001")}
                                 << QStringLiteral("Please select a value between 200 and 6,000 square feet.");
}

// Expects exit code 1 exactly, not just any failure. When the message is missing, the whole of
// standard error is printed as the failure text.
void TestCompareCli::refusedValues()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QByteArray out, err;
    QCOMPARE(Run(QStringList{QStringLiteral("compare"), QStringLiteral("--base"), QStringLiteral("Boston")} + args, &out,
                 &err),
             1);
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
}

// The tables command takes no base or destination; the checks read the row count of familyUS and
// fixed entries of the default state tables, as the fixture defines them.
void TestCompareCli::tables()
{
    QByteArray out;
    QCOMPARE(Run({QStringLiteral("tables"), QStringLiteral("--json")}, &out), 0);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value(QStringLiteral("familyUS")).toArray().size(), 8);
    QCOMPARE(o.value(QStringLiteral("familyUS")).toArray().at(1).toArray().at(0).toInt(), 370);
    QCOMPARE(o.value(QStringLiteral("defaultStateCanada")).toObject().value(QStringLiteral("index")).toInt(), 39);
    QCOMPARE(o.value(QStringLiteral("defaultStateUS")).toObject().value(QStringLiteral("rates")).toArray().at(2).toInt(),
             220);
}

// Runs under a QCoreApplication with no GUI. The moc include supplies the meta-object code the
// private slots need, because the class is declared in this source file.
QTEST_GUILESS_MAIN(TestCompareCli)
#include "tst_compare.moc"
