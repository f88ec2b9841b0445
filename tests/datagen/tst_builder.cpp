// The data builder: the sample database and the fixture read back with the
// program's own readers, and refused sources.

#include "areas/cities.h"
#include "areas/citytax.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/records.h"
#include "areas/states.h"
#include "base/progdir.h"
#include "base/textutil.h"
#include "countyrents.h"
#include "databuilder.h"
#include "datadump.h"
#include "sourcetable.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// Builds the sample and mini sets once and checks them through the program's readers; it also
// drives the movara-data tool to check refused sources, postal names, county rents, validation
// output, and that a failed or killed rebuild leaves the previous set in place.
class TestBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void database_data();
    void database();
    void dumpShowsEveryFile();
    void refusedSource_data();
    void refusedSource();
    void postalNames_data();
    void postalNames();
    void sampleNamesReachedEitherWay_data();
    void sampleNamesReachedEitherWay();
    void sampleCountriesHaveTheirOwnRecords();
    void validateCompares_data();
    void validateCompares();
    void validateByCategory();
    void countyRents_data();
    void countyRents();
    void sampleRentsAreCountyRents();
    void rebuildKeepsOtherFiles();
    void killedBuildLeavesOldSet();
    void fullDiskLeavesOldSet();

private:
    static QString sourceDir(const QString &which);
    QTemporaryDir tmp_;
};

QString TestBuilder::sourceDir(const QString &which)
{
    // MOVARA_SOURCE_DIR overrides the compiled-in source root; "sample" is data/source and
    // anything else a folder under tests/fixtures.
    const QString root = qEnvironmentVariable("MOVARA_SOURCE_DIR", QStringLiteral(MOVARA_TEST_SOURCE_DIR));
    return which == QLatin1String("sample") ? root + QStringLiteral("/data/source")
                                            : root + QStringLiteral("/tests/fixtures/") + which;
}

void TestBuilder::initTestCase()
{
    // Both sets go into tmp_, which lives as long as the test object, so every later test reads
    // the same built files.
    QVERIFY(tmp_.isValid());
    for (const QString &which : {QStringLiteral("sample"), QStringLiteral("mini")}) {
        TDataBuilder builder(sourceDir(which));
        TDataBuilder::Write(builder.Build(), tmp_.path() + QLatin1Char('/') + which);
    }
}

void TestBuilder::database_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("minAreas");
    QTest::addColumn<int>("nycTax");
    // canadaBelow is an exclusive upper bound on each column sum of the Canada national record.
    QTest::addColumn<long>("canadaBelow");
    // The sample keeps New York City's effective share of earnings; the
    // fixture its top rate. The fixture's Canada is dearer (price level 88
    // over the sample's 84) and still spends less than the United States.
    QTest::newRow("sample") << QStringLiteral("sample") << 8000 << 290 << 950000L;
    QTest::newRow("fixture") << QStringLiteral("mini") << 10 << 388 << 1000000L;
}

void TestBuilder::database()
{
    QFETCH(QString, which);
    QFETCH(int, minAreas);
    QFETCH(int, nycTax);
    QFETCH(long, canadaBelow);
    const QString dir = tmp_.path() + QLatin1Char('/') + which;
    // Each row loads its own set directly; the expected figures below hold for both rows unless
    // they are fetched from the table.
    std::unique_ptr<TRaData> db = TRaData::Load(dir);
    QVERIFY(db->LoadedCompletely());

    TCountries &countries = db->Countries();
    QCOMPARE(countries.GetName(33), QStringLiteral("Canada"));
    QCOMPARE(countries.GetName(195), QStringLiteral("United States"));
    // Positions and country codes differ: 195 holds code 193, and 33 holds code 30.
    QCOMPARE(countries.CountryCode(195), 193);
    QCOMPARE(countries.CountryCode(33), 30);
    // A strictly rising sort key both checks the order and rules out duplicates.
    for (int i = 2; i <= countries.AreaCount(); ++i)
        QVERIFY2(TDataBuilder::SortKey(countries.GetName(i - 1)) < TDataBuilder::SortKey(countries.GetName(i)),
                 qPrintable(countries.GetName(i)));

    TStates &states = db->States();
    QCOMPARE(states.AreaCount(), 250);
    QCOMPARE(states.CanadaNationalIdx(), 39);
    QCOMPARE(states.USAverageIdx(), 222);
    for (int i = 2; i <= 250; ++i)
        QVERIFY(TDataBuilder::SortKey(states.GetName(i - 1, false)) < TDataBuilder::SortKey(states.GetName(i, false)));
    int found = 0;
    QVERIFY(states.BinFindArea(QStringLiteral("New York"), found, true, 0));
    QCOMPARE(states.GetName(found, false), QStringLiteral("New York"));

    TCounties &counties = db->Counties();
    // The county count must stay within what the county record format allows.
    QVERIFY(counties.AreaCount() >= 1 && counties.AreaCount() <= TCountyFileRec::MaxCount);
    for (int i = 2; i <= counties.AreaCount(); ++i)
        QVERIFY(TDataBuilder::SortKey(counties.FullAreaNameStr(i - 1)) < TDataBuilder::SortKey(counties.FullAreaNameStr(i)));

    // Every index entry has a readable data record and a unique area number.
    TCities &cities = db->Cities();
    const int n = cities.GetAreaCount();
    // The lower bound comes from the row; 15000 caps both rows.
    QVERIFY(n >= minAreas && n <= 15000);
    QSet<int> codes;
    for (int i = 1; i <= n; ++i) {
        const TCityDataRecord r = cities.AreaRecFromIndex(i, false);
        QVERIFY(r.city.size() >= 2 && r.city.size() <= CityStringLen);
        QVERIFY2(r.data.aveHouse > 0 && r.data.rent[0] < r.data.rent[1] && r.data.rent[2] < r.data.rent[3],
                 qPrintable(r.city));
        // Area numbers must be unique across the whole index.
        QVERIFY(!codes.contains(r.cityCode));
        codes.insert(r.cityCode);
    }

    // The United States record spends exactly the level; every record is
    // priced against it, so cheaper Canada spends less and a dearer area more.
    for (int j = 0; j < 4; ++j) {
        long us = 0, ca = 0;
        for (int r = 0; r < 6; ++r) {
            us += db->USNatCity().data.pcts[r][j];
            ca += db->CanNatCity().data.pcts[r][j];
        }
        // The United States column sums must be exactly 1,000,000 in both sets; Canada's must stay
        // below the row's bound, for example below 950,000 for the sample.
        QCOMPARE(us, 1000000L);
        QVERIFY2(ca < canadaBelow, qPrintable(QString::number(ca)));
    }
    int idx = 0;
    QVERIFY(db->FindCity(QStringLiteral("Los Angeles, California"), idx, false, true));
    const TCityDataRecord la = db->CityRecFromIndex(idx, false);
    long laSum = 0;
    for (int r = 0; r < 6; ++r)
        laSum += la.data.pcts[r][3];
    // Los Angeles must spend above the national level in column 3.
    QVERIFY(laSum > 1000000);
    for (const QString &name : {QStringLiteral("United Kingdom Average"), QStringLiteral("France Average"),
                               QStringLiteral("Canada Average")})
        QVERIFY2(db->FindCity(name, idx, false, false), qPrintable(name));

    // Local taxes: the city's own rate, or its county's.
    TCityCountyTax &tax = db->CityCountyTax();
    QVERIFY(db->FindCity(QStringLiteral("New York City, New York"), idx, false, true));
    // The sample expects 290 for New York City and the fixture 388.
    QCOMPARE(tax.Tax(db->CityRecFromIndex(idx, false)), nycTax);

    // Every ZIP code points to an existing area of its state.
    QFile zf(dir + QStringLiteral("/Lumora/lm/zipdata.dat"));
    QVERIFY(zf.open(QIODevice::ReadOnly));
    const QByteArray zb = zf.readAll();
    QVERIFY(zb.size() > 0 && zb.size() % TZipCodeFileRec::Size == 0);
    QString last;
    for (qsizetype at = 0; at < zb.size(); at += TZipCodeFileRec::Size) {
        const TZipCodeFileRec z = TZipCodeFileRec::decode(zb.constData() + at);
        // ZIP codes must rise strictly by their Latin-1 bytes.
        QVERIFY(z.zip.toLatin1() > last.toLatin1());
        last = z.zip;
        const int k = cities.FindKvoNum(z.kvoCityCode);
        QVERIFY2(k > 0, qPrintable(z.zip));
        // Each ZIP's area must exist and lie in the state that the ZIP names.
        QCOMPARE(states.GetName(cities.IndexEntry(k)->stateIdx, true), z.poState);
    }
    QVERIFY(QFile::exists(dir + QStringLiteral("/Lumora/lm/lmdate.txt")));
}

void TestBuilder::dumpShowsEveryFile()
{
    // The mini set stands for all files here; every one must dump to tables whose last table has
    // rows.
    const QString dir = tmp_.path() + QStringLiteral("/mini/");
    for (const QString &file : {QStringLiteral("KVOMV.CRY"), QStringLiteral("KVOMV.STS"), QStringLiteral("KVOMV.CTY"),
                               QStringLiteral("KVOMVDAT.IDX"), QStringLiteral("KVOMV.DAT"), QStringLiteral("KVOMV.TAX"),
                               QStringLiteral("Lumora/lm/zipdata.dat")}) {
        const QList<TDumpTable> t = TDataDump::Read(dir + file);
        QVERIFY2(!t.isEmpty() && !t.last().rows.isEmpty(), qPrintable(file));
    }
    const QString idx = TDataDump::ToCsv(TDataDump::Read(dir + QStringLiteral("KVOMVDAT.IDX")));
    // The index dump must show New York City followed by 195.
    QVERIFY(idx.contains(QStringLiteral(",New York City,195,")));
    QVERIFY(TDataDump::ToJson(TDataDump::Read(dir + QStringLiteral("KVOMV.CRY"))).contains(QStringLiteral("\"United States\"")));
}

void TestBuilder::refusedSource_data()
{
    // source picks the fixture folder to copy, mini or engine; message holds the start of the
    // expected error.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("name too long") << "mini" << "cities.csv" << "Long Beach," << QString(41, QLatin1Char('L')) + ","
                                   << "cities.csv:4: name: ";
    QTest::newRow("state order") << "mini" << "states.csv" << "New York,NY" << "Albany,NY" << "states.csv:4: name: ";
    QTest::newRow("county order") << "mini" << "counties.csv" << "Kings County" << "Zz County" << "counties.csv:3: name: ";
    QTest::newRow("out of range") << "mini" << "cities.csv" << "40.6501" << "140.6501" << "cities.csv:2: latitude: ";
    QTest::newRow("unknown county") << "mini" << "cities.csv" << ",36047," << ",36999," << "cities.csv:2: county_fips: ";
    QTest::newRow("canada index") << "mini" << "countries.csv" << "FR,FRA,France" << "FR,FRA,Bermuda" << "countries.csv:";
    // Every country its own figures, never a region's.
    QTest::newRow("country without figures") << "mini" << "country_economics.csv" << "\nFR,,110," << "\nZZ,,110,"
                                             << "countries.csv:3: iso2: ";
    // The program takes miscellaneous as what rows 1 to 5 leave of 1,000,000.
    QTest::newRow("national rows above 1,000,000") << "mini" << "country_economics.csv" << ",0,15,43,60000,8,"
                                                   << ",90,90,90,60000,8," << "country_economics.csv:4: price_level: ";
    // Every priced category above zero, consumables where their price
    // level puts them; the message names the area and the data level.
    QTest::newRow("zero housing share") << "mini" << "country_economics.csv" << "\nFR,,110,550000,1350,950,"
                                        << "\nFR,,110,0,0,0,"
                                        << "country_economics.csv:5: price_level: \"France Average\" at data level 1 "
                                           "(15080 US dollars): the housing share is 0";
    QTest::newRow("squeezed consumables") << "mini" << "country_economics.csv" << ",0,15,43,60000,8,"
                                          << ",60,60,60,60000,10,"
                                          << "country_economics.csv:4: price_level: \"United Kingdom Average\" at data "
                                             "level 1 (15080 US dollars): the consumables share ";
    // Every US place with a county takes its county's rent.
    QTest::newRow("county missing from the rent table") << "mini" << "FY25_FMRs_revised.csv" << ",3604799999,"
                                                        << ",3604899999," << "cities.csv:2: county_fips: ";
    // A misspelled area in the local taxes file must be refused at its name field.
    QTest::newRow("unknown local tax area") << "mini" << "local_taxes.csv" << "area,New York City," << "area,New Yrok City,"
                                            << "local_taxes.csv:2: name: ";
    // The exact layout of the test databases.
    QTest::newRow("record gap") << "engine" << "country_records.csv" << "\n61,,M061" << "\n62,,M061"
                                << "country_records.csv:62: index: ";
    // Month 13 is not a valid date.
    QTest::newRow("record date") << "engine" << "country_records.csv" << "France,Euro,Euros,01/02/2024"
                                 << "France,Euro,Euros,13/02/2024" << "country_records.csv:61: rate1_date: ";
    // Canada National must stay at position 39, where the state reader expects it.
    QTest::newRow("state position") << "engine" << "state_records.csv" << "39,Canada National" << "2,Canada National"
                                    << "state_records.csv:5: index: ";
    // A non-numeric average house value must be refused.
    QTest::newRow("area field") << "engine" << "area_records.csv" << "Flatville,US,MA,200000," << "Flatville,US,MA,x,"
                                << "area_records.csv:6: aveHouse: ";
    // An area whose name has no record must be refused.
    QTest::newRow("area without record") << "engine" << "area_records.csv" << "Paris,FR," << "Parys,FR,"
                                         << "area_records.csv:9: name: ";
    // Changing area code 102 to 100 makes it collide with another area's code.
    QTest::newRow("area code twice") << "engine" << "cities.csv" << ",0,102\n" << ",0,100\n" << "cities.csv:6: code: ";
}

void TestBuilder::refusedSource()
{
    QFETCH(QString, source);
    QFETCH(QString, file);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QTemporaryDir src;
    // The whole chosen fixture is copied, so the edit stays in a temporary folder.
    const QDir fixture(sourceDir(source));
    for (const QString &f : fixture.entryList(QDir::Files))
        QVERIFY(QFile::copy(fixture.filePath(f), src.filePath(f)));
    QFile f(src.filePath(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // If from were missing, the row would build the untouched fixture and fail for a reason other
    // than the one the row names.
    QVERIFY(text.contains(from));
    text.replace(from, to);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();

    QTemporaryDir out;
    try {
        TDataBuilder builder(src.path());
        TDataBuilder::Write(builder.Build(), out.path());
        QFAIL("the source was accepted");
    } catch (const EBuildError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    // The refused build must not have written anything into the output folder.
    QVERIFY(QDir(out.path()).isEmpty());
}

namespace {

// Every file below a folder with its bytes, by relative path.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keys are paths relative to dir in a sorted map, so two snapshots compare equal only when
    // they have the same files with the same bytes; files that cannot be opened are left out.
    QMap<QString, QByteArray> files;
    // Hidden is included so that dot files are compared too.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(dir).relativeFilePath(path), f.readAll());
    }
    return files;
}

QString dataTool()
{
    // The tests and the programs share one output folder.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/movara-data");
}

// The mini fixture with another data date, so a second build differs from the first.
QString changedFixture(const QTemporaryDir &into, const QString &fixtureDir)
{
    const QDir fixture(fixtureDir);
    for (const QString &f : fixture.entryList(QDir::Files))
        QFile::copy(fixture.filePath(f), into.filePath(f));
    // The data date in release.csv is replaced, so the rebuilt set carries a different date.
    QFile release(into.filePath(QStringLiteral("release.csv")));
    release.open(QIODevice::ReadOnly);
    QByteArray text = release.readAll().replace("01/15/2025", "02/20/2025");
    release.close();
    release.open(QIODevice::WriteOnly | QIODevice::Truncate);
    release.write(text);
    return into.path();
}

// Runs the build in its own process with the given environment, so a test can make it die or fail.
// It returns -2 when the process does not finish within 60 seconds, -1 on a crash, and otherwise
// its exit code; it fills errors with the standard error output when asked.
int runBuild(const QString &source, const QString &out, const QProcessEnvironment &env, QString *errors = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(dataTool(), {QStringLiteral("build"), source, out});
    if (!p.waitForFinished(60000))
        return -2;
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::CrashExit ? -1 : p.exitCode();
}

QStringList leftovers(const QString &parent)
{
    // Hidden folders named ".*.new-*" in parent are what an interrupted build leaves beside its
    // output.
    return QDir(parent).entryList({QStringLiteral(".*.new-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

void TestBuilder::postalNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("postal");
    // PostalName shortens a leading or inner Saint or Sainte to St. or Ste. and adds the period to
    // St; it leaves hyphenated names, other words that start with St, and Saint John unchanged.
    QTest::newRow("saint") << "Saint Paul" << "St. Paul";
    QTest::newRow("inside") << "Bay Saint Louis" << "Bay St. Louis";
    QTest::newRow("sainte") << "Sainte Catherine" << "Ste. Catherine";
    QTest::newRow("without period") << "St Johnsbury" << "St. Johnsbury";
    QTest::newRow("already postal") << "St. Louis" << "St. Louis";
    QTest::newRow("hyphenated") << "Saint-Jérôme" << "Saint-Jérôme";
    QTest::newRow("written out by the post") << "Saint John" << "Saint John";
    QTest::newRow("other word") << "Stamford" << "Stamford";
}

void TestBuilder::postalNames()
{
    QFETCH(QString, name);
    QFETCH(QString, postal);
    QCOMPARE(TDataBuilder::PostalName(name), postal);
}

void TestBuilder::sampleNamesReachedEitherWay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    // Names typed in upper case, with or without abbreviations, must find the sample's spelled-out
    // form.
    QTest::newRow("st without period") << "ST PAUL, MINNESOTA" << "St. Paul, Minnesota";
    QTest::newRow("saint written out") << "SAINT LOUIS, MISSOURI" << "St. Louis, Missouri";
    QTest::newRow("fort") << "FT LAUDERDALE" << "Fort Lauderdale, Florida";
    QTest::newRow("mount") << "MT VERNON, NEW YORK" << "Mount Vernon, New York";
}

void TestBuilder::sampleNamesReachedEitherWay()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    std::unique_ptr<TRaData> db = TRaData::Load(tmp_.path() + QStringLiteral("/sample/"));
    int idx = 0;
    QVERIFY(db->Cities().BinFindArea(typed, idx, false, 0));
    QCOMPARE(db->Cities().FullAreaNameStr(idx), found);
}

void TestBuilder::sampleCountriesHaveTheirOwnRecords()
{
    std::unique_ptr<TRaData> db = TRaData::Load(tmp_.path() + QStringLiteral("/sample/"));
    TCities &cities = db->Cities();
    QHash<QByteArray, QString> seen;
    int national = 0;
    for (int i = 1; i <= cities.GetAreaCount(); ++i) {
        const TCityDataRecord r = cities.AreaRecFromIndex(i, false);
        // National records are taken to be the areas with no state whose name ends in " Average".
        if (r.stateIdx != 0 || !r.city.endsWith(QLatin1String(" Average")))
            continue;
        ++national;
        // Rows 1 to 5: the sixth is the United States' everywhere.
        const QByteArray bytes(reinterpret_cast<const char *>(&r.data.pcts), 5 * 4 * sizeof(std::int32_t));
        QVERIFY2(!seen.contains(bytes), qPrintable(r.city + QStringLiteral(" = ") + seen.value(bytes)));
        seen.insert(bytes, r.city);
        for (int j = 0; j < 4; ++j) {
            long sum = 0;
            for (int row = 0; row < 5; ++row)
                sum += r.data.pcts[row][j];
            // Each column of rows 1 to 5 must stay below 1,000,000, so the remainder left for
            // miscellaneous is positive.
            QVERIFY2(sum < 1000000, qPrintable(r.city));
        }
    }
    // At least 200 such records are expected in the sample.
    QVERIFY(national >= 200);
}

void TestBuilder::validateCompares_data()
{
    QTest::addColumn<QString>("pair");
    QTest::addColumn<int>("status");
    // A small place away from its metro costs less than the metro.
    QTest::newRow("within") << "\"Albany, New York\",\"Plattsburgh, New York\",0.5,0.99,BEA" << 0;
    QTest::newRow("outside") << "\"Albany, New York\",\"Plattsburgh, New York\",1.0,2.0,BEA" << 1;
}

void TestBuilder::validateCompares()
{
    QFETCH(QString, pair);
    QFETCH(int, status);
    QTemporaryDir src;
    QFile f(src.filePath(QStringLiteral("validation_pairs.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("base,dest,low,high,source\n" + pair.toUtf8() + '\n');
    f.close();
    QProcess p;
    // Validation reads the pairs from src and checks them against the built sample set.
    p.start(dataTool(), {QStringLiteral("validate"), src.path(), tmp_.path() + QStringLiteral("/sample")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), status);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Either way, the pair's table row must be printed with a figure starting with 0.
    QVERIFY2(out.contains(QStringLiteral("| Albany, New York | Plattsburgh, New York | 0.")), qPrintable(out));
}

void TestBuilder::validateByCategory()
{
    // The sample's national records against the ICP levels, and its pairs.
    QProcess p;
    // Given only the sample source, the tool prints a table of the national records by category.
    p.start(dataTool(), {QStringLiteral("validate"), sourceDir(QStringLiteral("sample"))});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString header = QStringLiteral("| Country | Consumables | Transportation | Health | Housing | Budget | Within |");
    QVERIFY2(out.contains(header), qPrintable(out));
    // Only the text from the header on is searched, so earlier output cannot satisfy the checks.
    const QString categories = out.mid(out.indexOf(header));
    for (const QString &country : {QStringLiteral("Japan"), QStringLiteral("India"), QStringLiteral("Germany"),
                                   QStringLiteral("Canada"), QStringLiteral("Switzerland")})
        QVERIFY2(categories.contains(QStringLiteral("| ") + country + QStringLiteral(" | ")), qPrintable(country));
    QVERIFY2(!categories.contains(QStringLiteral("**no**")), qPrintable(categories));
    // At least 160 rows must be marked as within.
    QVERIFY(categories.count(QStringLiteral(" | yes |")) >= 160);
}

void TestBuilder::countyRents_data()
{
    QTest::addColumn<int>("county");
    QTest::addColumn<double>("rent");   // 0: none
    // The county row's rent is its fmr_2 figure, 2625 for Los Angeles County.
    QTest::newRow("county row") << 6037 << 2625.0;
    // Two towns: (3,000 x 600,000 + 2,000 x 200,000) / 800,000; the third,
    // without people, counts for nothing.
    QTest::newRow("New England county from its towns") << 25025 << 2750.0;
    // 36999 has no row, so Rent returns no value.
    QTest::newRow("county missing from the table") << 36999 << 0.0;
}

void TestBuilder::countyRents()
{
    QFETCH(int, county);
    QFETCH(double, rent);
    QTemporaryDir src;
    // The table is written under the file name TCountyRents reads, in a folder of its own.
    QFile f(src.filePath(QLatin1String(TCountyRents::FileName)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // HUD's header and layout: FIPS codes as text with their leading zero.
    f.write("stusps,state,hud_area_code,countyname,county_town_name,metro,hud_area_name,fips,pop2022,fmr_0,fmr_1,fmr_2,fmr_3,fmr_4\n"
            "CA,06,METRO31080MM4480,Los Angeles County,,1,\"Los Angeles-Long Beach-Glendale, CA HUD Metro FMR Area\","
            "0603799999,9936690,1856,2081,2625,3335,3698\n"
            "MA,25,METRO14460MM1120,Suffolk County,Boston city,1,\"Boston-Cambridge-Quincy, MA-NH HUD Metro FMR Area\","
            "2502507000,600000,2000,2500,3000,3600,3900\n"
            "MA,25,METRO14460MM1120,Suffolk County,Chelsea city,1,\"Boston-Cambridge-Quincy, MA-NH HUD Metro FMR Area\","
            "2502513205,200000,1500,1800,2000,2500,2800\n"
            "MA,25,METRO14460MM1120,Suffolk County,Empty town,1,\"Boston-Cambridge-Quincy, MA-NH HUD Metro FMR Area\","
            "2502599998,0,100,100,100,100,100");
    f.close();
    const TCountyRents rents(src.path());
    const std::optional<double> found = rents.Rent(county);
    // A row with rent 0 expects no value; otherwise the value must be present and equal.
    QCOMPARE(found.has_value(), rent > 0);
    if (found)
        QCOMPARE(*found, rent);
}

void TestBuilder::sampleRentsAreCountyRents()
{
    // Every US place of the sample with a county has its county's
    // two-bedroom Fair Market Rent (the record's third rent is 1.15 times it).
    const TCountyRents rents(sourceDir(QStringLiteral("sample")));
    std::unique_ptr<TRaData> db = TRaData::Load(tmp_.path() + QStringLiteral("/sample/"));
    TCities &cities = db->Cities();
    int places = 0;
    for (int i = 1; i <= cities.GetAreaCount(); ++i) {
        const TCityDataRecord r = cities.AreaRecFromIndex(i, false);
        // Only US places (country 195) that have a county are checked.
        if (r.cntryIdx != 195 || r.countyIdx == 0)
            continue;
        const std::optional<double> rent = rents.Rent(db->Counties().CountyCode(r.countyIdx));
        QVERIFY2(rent, qPrintable(r.city));
        // A difference of up to 0.5 allows for the record's rounding.
        QVERIFY2(std::abs(r.data.rent[2] - *rent * 1.15) <= 0.5, qPrintable(r.city));
        ++places;
    }
    // More than 5000 places must have been checked.
    QVERIFY(places > 5000);
    int idx = 0;
    QVERIFY(db->FindCity(QStringLiteral("Los Angeles, California"), idx, false, true));
    // 2,625 x 1.15 is 3,018.75; int() truncates, so the stored rent must lie from 3,019 up to, but
    // not including, 3,020.
    QCOMPARE(int(db->CityRecFromIndex(idx, false).data.rent[2]), 3019);   // 2,625 x 1.15
}

void TestBuilder::rebuildKeepsOtherFiles()
{
    QTemporaryDir parent;
    const QString out = parent.filePath(QStringLiteral("db"));
    // The first build writes the set, and then a user file that the builder does not produce is
    // added to it.
    TDataBuilder::Write(TDataBuilder(sourceDir(QStringLiteral("mini"))).Build(), out);
    QFile own(out + QStringLiteral("/KVOMV.USR"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("the user's averages");
    own.close();
    QTemporaryDir changed;
    // The second build, from the fixture with the changed date, writes into the same folder.
    TDataBuilder::Write(TDataBuilder(changedFixture(changed, sourceDir(QStringLiteral("mini")))).Build(), out);
    // The user's file survives the rebuild byte for byte.
    QCOMPARE(snapshot(out).value(QStringLiteral("KVOMV.USR")), QByteArray("the user's averages"));
    QVERIFY(snapshot(out).value(QStringLiteral("Lumora/lm/lmdate.txt")).startsWith("02/20/2025"));
    QVERIFY(leftovers(parent.path()).isEmpty());
    // Afterwards the parent holds only db and nothing beside it.
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("db")});
}

void TestBuilder::killedBuildLeavesOldSet()
{
    QTemporaryDir parent, changed;
    const QString out = parent.filePath(QStringLiteral("db"));
    TDataBuilder::Write(TDataBuilder(sourceDir(QStringLiteral("mini"))).Build(), out);
    // The set as built before any killed run, byte for byte.
    const QMap<QString, QByteArray> before = snapshot(out);
    const QString source = changedFixture(changed, sourceDir(QStringLiteral("mini")));

    // MOVARA_TEST_KILL_AFTER_FILES tells the tool to die after 0, 3 or 9 files; each run must end
    // in a crash and leave the set unchanged.
    for (int after : {0, 3, 9}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOVARA_TEST_KILL_AFTER_FILES"), QString::number(after));
        QCOMPARE(runBuild(source, out, env), -1);
        QVERIFY2(snapshot(out) == before, qPrintable(QStringLiteral("killed after %1 files").arg(after)));
    }
    // The next build clears what the killed ones left and puts the new set in place.
    QCOMPARE(runBuild(source, out, QProcessEnvironment::systemEnvironment()), 0);
    QVERIFY2(leftovers(parent.path()).isEmpty(), qPrintable(leftovers(parent.path()).join(u' ')));
    const QMap<QString, QByteArray> after = snapshot(out);
    // The file names are the same as before, but the country file must differ, which shows that
    // the new set replaced the old one.
    QCOMPARE(after.keys(), before.keys());
    QVERIFY(after.value(QStringLiteral("KVOMV.CRY")) != before.value(QStringLiteral("KVOMV.CRY")));
}

void TestBuilder::fullDiskLeavesOldSet()
{
#ifdef Q_OS_LINUX
    QTemporaryDir mountPoint, changed;
    const QString mp = mountPoint.path();
    // Room for one copy of the fixture database and not for a second.
    QTemporaryDir probe;
    TDataBuilder::Write(TDataBuilder(sourceDir(QStringLiteral("mini"))).Build(), probe.filePath(QStringLiteral("db")));
    qint64 bytes = 0;
    // Each file is rounded up to whole 4096-byte pages, so a 5000-byte file counts as 8192.
    for (const QByteArray &b : snapshot(probe.filePath(QStringLiteral("db"))))
        bytes += (b.size() + 4095) / 4096 * 4096;
    // This is half as much again as one copy: the old set fits, but a complete second copy beside
    // it does not.
    const QString options = QStringLiteral("size=%1").arg(bytes * 3 / 2);
    // Mounting needs root; without it the test is skipped.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                   options, QStringLiteral("tmpfs"), mp}) != 0)
        QSKIP("needs a small tmpfs (root)");
    // The scope guard unmounts on every exit, including a failed check that returns early.
    auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mp}); });

    const QString out = mp + QStringLiteral("/db");
    // The old set is written on the small file system first and then snapshotted.
    TDataBuilder::Write(TDataBuilder(sourceDir(QStringLiteral("mini"))).Build(), out);
    const QMap<QString, QByteArray> before = snapshot(out);
    QString errors;
    // The rebuild must fail with exit code 1 and report on standard error that the set cannot be
    // written.
    QCOMPARE(runBuild(changedFixture(changed, sourceDir(QStringLiteral("mini"))), out,
                      QProcessEnvironment::systemEnvironment(), &errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("cannot be written")), qPrintable(errors));
    // The old set must be untouched, and no staging folder may be left on the mount.
    QVERIFY(snapshot(out) == before);
    QVERIFY(leftovers(mp).isEmpty());
#else
    QSKIP("tmpfs is Linux only");
#endif
}

QTEST_GUILESS_MAIN(TestBuilder)
#include "tst_builder.moc"
