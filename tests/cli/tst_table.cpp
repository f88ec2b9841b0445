/*
 * Runs movara's table and export-all commands as child processes on the sample database. It checks
 * text and JSON tables, the Real48 values given as hex, table files that are saved and loaded
 * again, and input the program refuses. The last test builds the same export through the screen
 * classes, TCityTable and RunBatchExport on a TScreenFixture, and requires its CSV to equal the
 * program's byte for byte. Files that refusedInput_data makes are kept in files, so they still
 * exist when refusedInput runs each row.
 */
#include "common/screenfixture.h"

#include "areas/areadatabase.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "screens/table/batchexport.h"
#include "screens/table/citytable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// `movara table` and `movara export-all` run for real on the sample database.
class TestTable : public QObject
{
    Q_OBJECT

private slots:
    void textTable();
    void jsonTable();
    void taxAtTheHouseholdsFamilySize();
    void refusedInput_data();
    void refusedInput();
    void saveThenLoadAppends();
    void exportAllMatchesScreen_data();
    void exportAllMatchesScreen();

private:
    static int Run(QStringList args, QByteArray &out, QByteArray *err = nullptr);

    // Holds files made by refusedInput_data for the life of the test object, so they are still
    // there when the rows run.
    QTemporaryDir files;
};

// Takes args by value, so the --data pair is appended without touching the caller's list.
// waitForFinished(-1) has no time limit, so a program that hangs also hangs the test. out is
// always filled; err only when a pointer is given.
int TestTable::Run(QStringList args, QByteArray &out, QByteArray *err)
{
    args << QStringLiteral("--data") << TScreenFixture::SampleDir();
    QProcess p;
    p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"), args);
    p.waitForFinished(-1);
    out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

void TestTable::textTable()
{
    QByteArray out;
    // The same area is both the base and the first destination, so with percent values its row is
    // expected to show 100.0 six times. The prefixes resolve to full names, as the next checks
    // show.
    QCOMPARE(Run({"table", "--base", "United States Av", "--dest", "United States Av", "--dest", "Boston, MA",
                  "--values", "percent"},
                 out),
             0);
    // The first three output lines are headings; the rows follow, numbered from 1 in the order the
    // destinations were given.
    const QList<QByteArray> lines = out.split('\n');
    QCOMPARE(lines.at(0), QByteArray("Base City:  United States Average, United States"));
    QVERIFY(lines.at(1).contains("Base City Income Levels in US Dollars"));
    QVERIFY(lines.at(2).contains("20,000") && lines.at(2).contains("Average"));
    QVERIFY(lines.at(3).startsWith("1   United States Average"));
    QCOMPARE(lines.at(3).count("100.0"), 6);
    QVERIFY(lines.at(4).startsWith("2   Boston, Massachusetts"));
}

void TestTable::jsonTable()
{
    QByteArray out;
    // Levels are given in the chosen currency. The second level is 0, which the run accepts, while
    // a low level such as 15079 is refused in refusedInput_data.
    QCOMPARE(Run({"table", "--base", "Atlanta", "--dest", "Toronto", "--dest", "Boston, MA", "--currency", "Canada",
                  "--levels", "30000,0,60000,90000,120000", "--sort", "1", "--json"},
                 out),
             0);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o["base"]["name"].toString(), QStringLiteral("Atlanta, Georgia"));
    QCOMPARE(o["currency"].toInt(), 33);
    QCOMPARE(o["valueType"].toString(), QStringLiteral("costs"));
    QCOMPARE(o["tableType"].toString(), QStringLiteral("col"));
    const QJsonArray levels = o["levels"].toArray();
    QCOMPARE(levels.size(), 5);
    QCOMPARE(levels[0]["v"].toDouble(), 30000.0);
    QCOMPARE(levels[1]["v48"].toString(), QStringLiteral("000000000000"));
    QCOMPARE(o["baseAreaCosts48"].toArray().size(), 4);
    // equalizeVals48 has one entry per level, five here.
    QCOMPARE(o["equalizeVals48"].toArray().size(), 5);
    const QJsonArray rows = o["rows"].toArray();
    QCOMPARE(rows.size(), 2);
    // Sorted by the first level, ascending; the level of 0 stays empty.
    QVERIFY(rows[0]["cells"][0].toDouble() <= rows[1]["cells"][0].toDouble());
    for (const QJsonValue r : rows) {
        QCOMPARE(r["cells"][1].toDouble(), 0.0);
        const QJsonArray hex = r["cells48"].toArray();
        // Each row has six hex cells, one more than the five levels.
        QCOMPARE(hex.size(), 6);
        for (const QJsonValue h : hex)
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(h.toString()).hasMatch());
        // The hex is the value: bytes in file order.
        const QByteArray bytes = QByteArray::fromHex(hex[0].toString().toLatin1());
        // Decoding the hex must give exactly the double in cells, so the JSON's two forms of each
        // value agree.
        QCOMPARE(Real48::fromBytes(bytes.constData()).toDouble(), r["cells"][0].toDouble());
    }
}

void TestTable::taxAtTheHouseholdsFamilySize()
{
    // At 20,000 US dollars the default household is two people: the base
    // area's own cost, taxes included, is that of a family of two. The
    // figure is the sample database's (its second edition gave 7,071.51,
    // and 6,653.79 when the tax was taken for a family of four); the hand
    // check of the same rule is in the engine's table tests.
    QByteArray out;
    QCOMPARE(Run({"table", "--base", "United States Average", "--dest", "Calexico, California", "--json"}, out), 0);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    const QByteArray hex = QByteArray::fromHex(o["equalizeVals48"][0].toString().toLatin1());
    QCOMPARE(hex.size(), 6);
    // Compared as whole cents after rounding, so a difference in the last bits of the double
    // cannot fail the test.
    QCOMPARE(qRound64(Real48::fromBytes(hex.constData()).toDouble() * 100.0), Q_INT64_C(695532));
}

// Each row is a full command line and text that standard error must contain. The rows cover both
// table and export-all.
void TestTable::refusedInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown destination") << QStringList{"table", "--base", "Atlanta", "--dest", "Qqqzz"}
                                         << "No City Begins With These Letters: Qqqzz";
    // 15079 is one below the 15,080 floor stated in US dollars.
    QTest::newRow("level too low") << QStringList{"table", "--base", "Atlanta", "--levels", "15079,40000,60000,80000,100000"}
                                   << "15079 is outside the limits 15,080 to 999,999 US Dollars";
    // Levels in yen are checked against the US-dollar limits, which the message quotes in
    // parentheses.
    QTest::newRow("level too high in yen")
        << QStringList{"table", "--base", "Atlanta", "--currency", "Japan", "--levels", "3000000,4000000,6000000,8000000,999999999"}
        << "(15,080 to 999,999 US dollars)";
    QTest::newRow("four levels") << QStringList{"table", "--base", "Atlanta", "--levels", "1,2,3,4"}
                                 << "--levels: expected five numbers";
    QTest::newRow("bad sort") << QStringList{"table", "--base", "Atlanta", "--sort", "7"} << "--sort";
    // The test executable itself serves as a file that is surely not a table file.
    QTest::newRow("not a table file") << QStringList{"table", "--load", QCoreApplication::applicationFilePath()}
                                      << "The file you are attempting to read is not an KVOMV table file.";
    QTest::newRow("export without out") << QStringList{"export-all", "--base", "Atlanta"} << "--out";
    // A table file cut inside its first row (header, base name, levels, 6 bytes).
    const QString cut = files.filePath(QStringLiteral("cut.mvt"));
    QFile f(cut);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Only the length matters for the expected message, which reports a size that does not fit the
    // layout and names the file.
    f.write(QByteArray("\x0aKVO KVOMVX", 11) + QByteArray(61 + 100 + 6, '\0'));
    f.close();
    QTest::newRow("table file cut") << QStringList{"table", "--load", cut}
                                    << QStringLiteral("The table file %1 is damaged: its size does not match its layout.").arg(cut);
    // The folder does not exist, so the save must fail; the message only has to contain the path.
    const QString nowhere = files.filePath(QStringLiteral("no such folder/t.mvt"));
    QTest::newRow("save fails") << QStringList{"table", "--base", "Atlanta", "--dest", "Boston, MA", "--save", nowhere}
                                << nowhere;
}

// Any non-zero exit counts as refused. Standard output must stay empty, so a refused run prints no
// partial table before it fails.
void TestTable::refusedInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QByteArray out, err;
    QVERIFY(Run(args, out, &err) != 0);
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    // Every error names the command it comes from.
    QVERIFY2(err.startsWith("movara " + args.first().toUtf8() + ": "), err.constData());
    QVERIFY(out.isEmpty());
}

// Saves a table, then loads it with one more destination. The loaded base and first two rows must
// equal the saved run's JSON exactly, and the new destination is appended as the third row.
void TestTable::saveThenLoadAppends()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.mvt"));
    QByteArray first, second;
    QCOMPARE(Run({"table", "--base", "Denver", "--dest", "Boston, MA", "--dest", "Tokyo", "--save", file, "--json"}, first),
             0);
    // No --base is given: the loaded file supplies the base and the earlier rows.
    QCOMPARE(Run({"table", "--load", file, "--dest", "Atlanta", "--json"}, second), 0);
    const QJsonObject a = QJsonDocument::fromJson(first).object();
    const QJsonObject b = QJsonDocument::fromJson(second).object();
    QCOMPARE(b["base"], a["base"]);
    const QJsonArray rows = b["rows"].toArray();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], a["rows"].toArray()[0]);
    QCOMPARE(rows[1], a["rows"].toArray()[1]);
    QCOMPARE(rows[2]["name"].toString(), QStringLiteral("Atlanta, Georgia"));
}

// Each row pairs export-all options with the settings the screen is given for the same run: value
// type, per-diem table type and which areas are shown.
void TestTable::exportAllMatchesScreen_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("valueType");
    QTest::addColumn<bool>("perDiem");
    QTest::addColumn<int>("option");
    QTest::newRow("percent, US only") << QStringList{"--values", "percent", "--option", "us"} << int(vtPCT) << false
                                      << int(US_ONLY);
    QTest::newRow("per diem, all") << QStringList{"--per-diem"} << int(vtCOSTS) << true << int(ALL_AREAS);
}

void TestTable::exportAllMatchesScreen()
{
    QFETCH(QStringList, args);
    QFETCH(int, valueType);
    QFETCH(bool, perDiem);
    QFETCH(int, option);
    QTemporaryDir dir;
    const QString cliFile = dir.filePath(QStringLiteral("cli.csv"));
    QByteArray out, err;
    QCOMPARE(Run(QStringList{"export-all", "--base", "Boston, MA", "--out", cliFile} + args, out, &err), 0);
    QVERIFY(err.isEmpty());   // no bar when standard error is not a terminal

    // The screen's run: the table set up as the screens set it.
    TScreenFixture f;
    f.cycle->SetBaseArea(f.db->USNatCity());
    TCityTable table(*f.ctx);
    table.SetComparison(f.cycle.get());
    table.SetBaseCityByUser(f.Area("Boston", true));
    table.SetValueType(TValueType(valueType));
    if (perDiem)
        table.SetTableType(PDIEM);
    // The area option is a setting of the database, not of the table.
    f.db->SetShowAreaOption(TAreaDataOptions(option));
    const QString screenFile = dir.filePath(QStringLiteral("screen.csv"));
    QVERIFY(RunBatchExport(table, screenFile).ok());

    QFile a(cliFile), b(screenFile);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray cli = a.readAll();
    // More than 1000 bytes keeps two empty or near-empty files from passing as equal.
    QVERIFY(cli.size() > 1000);
    QVERIFY(cli == b.readAll());
}

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
