// The data builder: the sample database and the fixture read back with the
// program's own readers, and refused sources.

#include "areas/cities.h"
#include "areas/citytax.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/radata.h"
#include "areas/records.h"
#include "areas/states.h"
#include "base/progdir.h"
#include "base/textutil.h"
#include "databuilder.h"
#include "datadump.h"
#include "sourcetable.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// Builds the sample and mini sources once into a temporary folder, then checks the written files
// through the program's readers and that edited sources are refused with the right message.
class TestDatagen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void database_data();
    void database();
    void dumpShowsEveryFile();
    void refusedSource_data();
    void refusedSource();

private:
    static QString sourceDir(const QString &which);
    QTemporaryDir tmp_;
};

QString TestDatagen::sourceDir(const QString &which)
{
    // MOVARA_SOURCE_DIR, when set, overrides the source root compiled in; "sample" maps to
    // data/source and any other name to a fixture folder.
    const QString root = qEnvironmentVariable("MOVARA_SOURCE_DIR", QStringLiteral(MOVARA_TEST_SOURCE_DIR));
    return which == QLatin1String("sample") ? root + QStringLiteral("/data/source")
                                            : root + QStringLiteral("/tests/fixtures/") + which;
}

// The two sets are built once here and shared by every row of the tests below.
void TestDatagen::initTestCase()
{
    QVERIFY(tmp_.isValid());
    for (const QString &which : {QStringLiteral("sample"), QStringLiteral("mini")}) {
        TDataBuilder builder(sourceDir(which));
        TDataBuilder::Write(builder.Build(), tmp_.path() + QLatin1Char('/') + which);
    }
}

void TestDatagen::database_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("minAreas");
    // minAreas is only a lower bound on the number of areas; the upper bound of 15000 is the same
    // for both rows.
    QTest::newRow("sample") << QStringLiteral("sample") << 8000;
    QTest::newRow("fixture") << QStringLiteral("mini") << 10;
}

void TestDatagen::database()
{
    QFETCH(QString, which);
    QFETCH(int, minAreas);
    const QString dir = tmp_.path() + QLatin1Char('/') + which;
    // The program directory is pointed at the built set before the set is loaded.
    SetProgramDir(dir);
    std::unique_ptr<TRaData> db = TRaData::Load(dir);
    QVERIFY(db->LoadedCompletely());

    TCountries &countries = db->Countries();
    // Index and country code differ: the United States sits at 195 with code 193, Canada at 33
    // with code 30.
    QCOMPARE(countries.GetName(33), QStringLiteral("Canada"));
    QCOMPARE(countries.GetName(195), QStringLiteral("United States"));
    QCOMPARE(countries.CountryCode(195), 193);
    QCOMPARE(countries.CountryCode(33), 30);
    // A strict order of sort keys also rules out two names with the same key.
    for (int i = 2; i <= countries.AreaCount(); ++i)
        QVERIFY2(TDataBuilder::SortKey(countries.GetName(i - 1)) < TDataBuilder::SortKey(countries.GetName(i)),
                 qPrintable(countries.GetName(i)));

    TStates &states = db->States();
    // Both rows expect the same 250 states, with Canada National at 39 and the US average at 222.
    QCOMPARE(states.AreaCount(), 250);
    QCOMPARE(states.CanadaNationalIdx(), 39);
    QCOMPARE(states.USAverageIdx(), 222);
    for (int i = 2; i <= 250; ++i)
        QVERIFY(TDataBuilder::SortKey(states.GetName(i - 1, false)) < TDataBuilder::SortKey(states.GetName(i, false)));
    int found = 0;
    QVERIFY(states.BinFindArea(QStringLiteral("New York"), found, true, 0));
    QCOMPARE(states.GetName(found, false), QStringLiteral("New York"));

    TCounties &counties = db->Counties();
    QVERIFY(counties.AreaCount() >= 1 && counties.AreaCount() <= TCountyFileRec::MaxCount);
    for (int i = 2; i <= counties.AreaCount(); ++i)
        QVERIFY(TDataBuilder::SortKey(counties.FullAreaNameStr(i - 1)) < TDataBuilder::SortKey(counties.FullAreaNameStr(i)));

    // Every index entry has a readable data record and a unique area number.
    TCities &cities = db->Cities();
    const int n = cities.GetAreaCount();
    QVERIFY(n >= minAreas && n <= 15000);
    QSet<int> codes;
    for (int i = 1; i <= n; ++i) {
        const TCityDataRecord r = cities.AreaRecFromIndex(i, false);
        QVERIFY(r.city.size() >= 2 && r.city.size() <= CityStringLen);
        // Rents must rise within each pair: element 0 below element 1, and element 2 below element
        // 3.
        QVERIFY2(r.data.aveHouse > 0 && r.data.rent[0] < r.data.rent[1] && r.data.rent[2] < r.data.rent[3],
                 qPrintable(r.city));
        QVERIFY(!codes.contains(r.cityCode));
        codes.insert(r.cityCode);
    }

    // The national records spend exactly the level; a dearer area spends more.
    for (const TCityDataRecord *nat : {&db->USNatCity(), &db->CanNatCity()}) {
        for (int j = 0; j < 4; ++j) {
            long sum = 0;
            for (int r = 0; r < 6; ++r)
                sum += nat->data.pcts[r][j];
            QCOMPARE(sum, 1000000L);
        }
    }
    int idx = 0;
    QVERIFY(db->FindCity(QStringLiteral("Los Angeles, California"), idx, false, true));
    const TCityDataRecord la = db->CityRecFromIndex(idx, false);
    long laSum = 0;
    for (int r = 0; r < 6; ++r)
        laSum += la.data.pcts[r][3];
    // Column 3 for Los Angeles must add up to more than the national 1,000,000.
    QVERIFY(laSum > 1000000);
    for (const QString &name : {QStringLiteral("United Kingdom Average"), QStringLiteral("France Average"),
                               QStringLiteral("Canada Average")})
        QVERIFY2(db->FindCity(name, idx, false, false), qPrintable(name));

    // Local taxes: the city's own rate, or its county's.
    TCityCountyTax &tax = db->CityCountyTax();
    QVERIFY(db->FindCity(QStringLiteral("New York City, New York"), idx, false, true));
    // The same rate, 388, is expected for both built sets.
    QCOMPARE(tax.Tax(db->CityRecFromIndex(idx, false)), 388);

    // Every ZIP code points to an existing area of its state.
    QFile zf(dir + QStringLiteral("/Lumora/lm/zipdata.dat"));
    QVERIFY(zf.open(QIODevice::ReadOnly));
    const QByteArray zb = zf.readAll();
    // The file must hold whole records only, and at least one of them.
    QVERIFY(zb.size() > 0 && zb.size() % TZipCodeFileRec::Size == 0);
    QString last;
    for (qsizetype at = 0; at < zb.size(); at += TZipCodeFileRec::Size) {
        const TZipCodeFileRec z = TZipCodeFileRec::decode(zb.constData() + at);
        // ZIP codes must rise strictly when compared as Latin-1 bytes.
        QVERIFY(z.zip.toLatin1() > last.toLatin1());
        last = z.zip;
        // The ZIP's area number must resolve to an index entry whose state, in the form named with
        // true, matches the ZIP's state.
        const int k = cities.FindKvoNum(z.kvoCityCode);
        QVERIFY2(k > 0, qPrintable(z.zip));
        QCOMPARE(states.GetName(cities.IndexEntry(k)->stateIdx, true), z.poState);
    }
    // The data date file must exist too.
    QVERIFY(QFile::exists(dir + QStringLiteral("/Lumora/lm/lmdate.txt")));
}

void TestDatagen::dumpShowsEveryFile()
{
    // Each listed file of the mini set must read back as tables whose last table has rows.
    const QString dir = tmp_.path() + QStringLiteral("/mini/");
    for (const QString &file : {QStringLiteral("KVOMV.CRY"), QStringLiteral("KVOMV.STS"), QStringLiteral("KVOMV.CTY"),
                               QStringLiteral("KVOMVDAT.IDX"), QStringLiteral("KVOMV.DAT"), QStringLiteral("KVOMV.TAX"),
                               QStringLiteral("Lumora/lm/zipdata.dat")}) {
        const QList<TDumpTable> t = TDataDump::Read(dir + file);
        QVERIFY2(!t.isEmpty() && !t.last().rows.isEmpty(), qPrintable(file));
    }
    const QString idx = TDataDump::ToCsv(TDataDump::Read(dir + QStringLiteral("KVOMVDAT.IDX")));
    // The CSV of the index must contain New York City's row followed by the field 195.
    QVERIFY(idx.contains(QStringLiteral(",New York City,195,")));
    QVERIFY(TDataDump::ToJson(TDataDump::Read(dir + QStringLiteral("KVOMV.CRY"))).contains(QStringLiteral("\"United States\"")));
}

void TestDatagen::refusedSource_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    // Each row names a source file, a text to replace in it, its replacement, and the start of the
    // expected error, which gives file, line and field.
    QTest::newRow("name too long") << "cities.csv" << "Long Beach," << QString(41, QLatin1Char('L')) + ","
                                   << "cities.csv:4: name: ";
    QTest::newRow("state order") << "states.csv" << "New York,NY" << "Albany,NY" << "states.csv:4: name: ";
    QTest::newRow("county order") << "counties.csv" << "Kings County" << "Zz County" << "counties.csv:3: name: ";
    QTest::newRow("out of range") << "cities.csv" << "40.6501" << "140.6501" << "cities.csv:2: latitude: ";
    QTest::newRow("unknown county") << "cities.csv" << ",36047," << ",36999," << "cities.csv:2: county_fips: ";
    // Renaming France to Bermuda checks only that the error points into countries.csv.
    QTest::newRow("canada index") << "countries.csv" << "FR,FRA,France" << "FR,FRA,Bermuda" << "countries.csv:";
}

void TestDatagen::refusedSource()
{
    QFETCH(QString, file);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QTemporaryDir src;
    // The mini fixture is copied into a fresh folder, so the edit never touches the fixture
    // itself.
    const QDir fixture(sourceDir(QStringLiteral("mini")));
    for (const QString &f : fixture.entryList(QDir::Files))
        QVERIFY(QFile::copy(fixture.filePath(f), src.filePath(f)));
    QFile f(src.filePath(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // Checks that the edit lands; otherwise the row would build the unchanged fixture and fail for
    // the wrong reason.
    QVERIFY(text.contains(from));
    // Every occurrence of from is replaced, not just the first.
    text.replace(from, to);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();

    QTemporaryDir out;
    try {
        TDataBuilder builder(src.path());
        TDataBuilder::Write(builder.Build(), out.path());
        // Reached only when neither Build nor Write threw.
        QFAIL("the source was accepted");
    } catch (const EBuildError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    // A refused source must leave the output folder empty.
    QVERIFY(QDir(out.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestDatagen)
#include "test_datagen.moc"
