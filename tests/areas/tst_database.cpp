/*
 * Exercises the area database against a fixture written fresh for every test. init writes
 * TFixture::Standard into a new temporary folder and loads it; cleanup drops the database, so its
 * closing writes happen while the folder still exists. The tests cover lookups, display options,
 * rejection of damaged files and records, user-defined averages and their file, and when loading
 * or closing may write. Tests that damage files reset db first, so nothing holds the files open,
 * and many end by comparing the folder's bytes or file times to prove what was or was not written.
 */
#include "common/areafixture.h"

#include "areas/citytax.h"
#include "areas/counties.h"
#include "areas/datafiles.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/records.h"
#include "areas/states.h"
#include "areas/userave.h"
#include "base/errors.h"
#include "common/recordingmessages.h"
#include "common/tinytmpfs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The area database on a small fixture written through the record layouts.
class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode points standard locations at test folders, keeping the user's own folders out
    // of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    // The database closes here, before the next init replaces the temporary folder.
    void cleanup() { db.reset(); }

    void findArea_data();
    void findArea();
    void prefixAnswersFirstOfRun();
    void suburbFound();
    void expandAbbrev_data();
    void expandAbbrev();
    void showOptions_data();
    void showOptions();
    void usOnlyKeepsAveragesAndCanada();
    void sixthRowFromNationalRecord();
    void damagedFiles_data();
    void damagedFiles();
    void indexPastDataFile();
    void countrySave();
    void countySearchAndLetters();
    void cityNameShortening_data();
    void cityNameShortening();
    void defaultDestination();
    void localTax_data();
    void localTax();

    void averageCountsCityOnce();
    void averageTwoStates();
    void averageAcrossCountriesRefused();
    void hiddenAreasDoNotContribute();
    void deleteThenRestore();
    void dataDateChangeRecomputes();
    void damagedUserFileLoadsWhatIsSound();
    void damagedUserFileAsked_data();
    void damagedUserFileAsked();

    void loadingNeverWrites();
    void closeWritesOnlyAChange_data();
    void closeWritesOnlyAChange();
    void readOnlyLoadRecomputesInMemory();
    void damagedRecord_data();
    void damagedRecord();
    void crashStates_data();
    void crashStates();
    void countrySaveOnFullDisk();
    void userSaveOnFullDisk();

private:
    TCityDataRecord Load(const QString &name);
    QStringList Cities(std::initializer_list<const char *> names);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TRaData> db;
};

void TestDatabase::init()
{
    dir = std::make_unique<QTemporaryDir>();
    TFixture::Standard().Write(dir->path());
    db = TRaData::Load(dir->path());
}

// Uses the same exact lookup as the findArea rows and returns an empty record when nothing
// matches, so callers compare fields instead of following a null pointer.
TCityDataRecord TestDatabase::Load(const QString &name)
{
    TCityPtr p = nullptr;
    if (!db->Cities().FindArea(name, p, false, true))
        return TCityDataRecord();
    return db->Cities().LoadCityColData(*p, false);
}

void TestDatabase::findArea_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ST LOUIS rewrites to St.") << "ST LOUIS, MISSOURI" << true << "St. Louis, Missouri";
    QTest::newRow("SAINT PAUL rewrites to St.") << "SAINT PAUL, MINNESOTA" << true << "St. Paul, Minnesota";
    QTest::newRow("mixed case and accents") << "Bóston, massachusetts" << true << "Boston, Massachusetts";
    // Prefix lookups answer the first name in key order: "S" reaches San Diego, whose fixture
    // state 5 is Missouri, and "t" reaches Toronto.
    QTest::newRow("one letter") << "S" << false << "San Diego, Missouri";
    QTest::newRow("one letter T") << "t" << false << "Toronto, Ontario";
    // Old Town is found through AreaNameUpdates.txt and answers Boston.
    QTest::newRow("renamed area") << "OLD TOWN, MASSACHUSETTS" << true << "Boston, Massachusetts";
    QTest::newRow("exact SAN finds nothing") << "SAN" << true << "";
    QTest::newRow("control character") << "\x01X" << false << "";
    QTest::newRow("unknown") << "ZZZ" << false << "";
}

void TestDatabase::findArea()
{
    QFETCH(QString, key);
    QFETCH(bool, exact);
    QFETCH(QString, expected);
    TCityPtr p = nullptr;
    const bool found = db->Cities().FindArea(key, p, false, exact);
    QCOMPARE(found, !expected.isEmpty());
    if (found)
        QCOMPARE(db->Cities().AreaString(*p, 60, false), expected);

    // The halving search over the shown index answers the same area.
    int idx = 0;
    // The halving search is checked only for keys longer than one character, and only when it
    // finds something.
    if (key.size() > 1 && db->Cities().BinFindArea(key, idx, exact, 0))
        QCOMPARE(db->Cities().AreaNameFromIndex(idx), expected);
}

void TestDatabase::prefixAnswersFirstOfRun()
{
    int idx = 0;
    // SAN begins a run of San Diego, San Jose and Santa Fe in key order; both the halving search
    // and the non-exact FindArea must answer the first of that run.
    QVERIFY(db->Cities().BinFindArea(QStringLiteral("SAN"), idx, false, 0));
    QCOMPARE(db->Cities().AreaNameFromIndex(idx), QStringLiteral("San Diego, Missouri"));
    TCityPtr p = nullptr;
    QVERIFY(db->Cities().FindArea(QStringLiteral("SAN"), p, true, false));
    QCOMPARE(p->city, QStringLiteral("San Diego"));
}

void TestDatabase::suburbFound()
{
    int i = -1;
    // The lowercase key resolves to the Mississauga-Toronto entry in the suburb list.
    QVERIFY(db->Cities().FindSuburb(QStringLiteral("toronto"), i, false));
    QCOMPARE(db->Cities().Suburbs().at(i).city->city, QStringLiteral("Mississauga-Toronto"));
}

void TestDatabase::expandAbbrev_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The abbreviation is matched without regard to case; an unknown one is left as written, and a
    // bare one is replaced by the full state name.
    QTest::newRow("city, abbreviation") << "Boston, ma" << "Boston, Massachusetts";
    QTest::newRow("unknown abbreviation") << "Boston, XX" << "Boston, XX";
    QTest::newRow("abbreviation alone") << "MO" << "Missouri";
}

void TestDatabase::expandAbbrev()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(db->States().ExpandAbbrev(text), expected);
}

void TestDatabase::showOptions_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("countries");
    QTest::addColumn<int>("states");
    // The counts follow the fixture: four states carry country 193 (MA, MN, MO, US), all seven
    // belong to 193 or 30, and 198 is 200 countries less the two for the US and Canada.
    QTest::newRow("US_ONLY") << int(US_ONLY) << 1 << 4;
    QTest::newRow("US_CAN") << int(US_CAN) << 2 << 7;
    QTest::newRow("INT_ONLY leaves US and Canada uncounted") << int(INT_ONLY) << 198 << 0;
    QTest::newRow("ALL_AREAS") << int(ALL_AREAS) << 200 << 7;
}

void TestDatabase::showOptions()
{
    QFETCH(int, option);
    QFETCH(int, countries);
    QFETCH(int, states);
    db->SetShowAreaOption(TAreaDataOptions(option));
    QCOMPARE(db->Countries().NumberOfAreas(), countries);
    QCOMPARE(db->States().NumberOfAreas(), states);
    if (option == INT_ONLY) {
        QVERIFY(!db->Countries().OkToShowCountry(195));
        QVERIFY(!db->Countries().OkToShowCountry(33));
    }
}

void TestDatabase::usOnlyKeepsAveragesAndCanada()
{
    // A user average built only from Toronto still shows under US_ONLY, as does Canada Average,
    // while Toronto itself and London are hidden.
    db->UserAve().Update(QStringLiteral("Toronto Area"), {}, {}, {}, Cities({"Toronto, Ontario"}), -1);
    db->SetShowAreaOption(US_ONLY);
    TCityPtr p = nullptr;
    QVERIFY(db->Cities().FindArea(QStringLiteral("Canada Average"), p, true, false));
    QVERIFY(db->Cities().FindArea(QStringLiteral("Toronto Area, User-Defined"), p, true, true));
    QVERIFY(!db->Cities().FindArea(QStringLiteral("Toronto, Ontario"), p, true, true));
    QVERIFY(!db->Cities().FindArea(QStringLiteral("London"), p, true, false));
}

void TestDatabase::sixthRowFromNationalRecord()
{
    const TCityDataRecord &us = db->USNatCity();
    std::int64_t sum = 0;
    for (int r = 0; r < 5; ++r)
        sum += us.data.pcts[r][2];
    // Row five is 1000000 minus the sum of rows zero to four. For US Average (code 999),
    // pcts[r][2] is 101001 + 1000·r, which sums to 515005, so the expected value is 484995.
    QCOMPARE(us.data.pcts[5][2], std::int32_t(1000000 - sum));
    for (int c = 0; c < 4; ++c) {
        // Canadian areas take the sixth row from Canada National, and other countries take it from
        // the US national record.
        QCOMPARE(db->CanNatCity().data.pcts[5][c], us.data.pcts[5][c]);
        QCOMPARE(Load(QStringLiteral("Toronto, Ontario")).data.pcts[5][c], db->CanNatCity().data.pcts[5][c]);
        QCOMPARE(Load(QStringLiteral("London, United Kingdom")).data.pcts[5][c], us.data.pcts[5][c]);
    }
    const TCityDataRecord boston = Load(QStringLiteral("Boston, Massachusetts"));
    QCOMPARE(boston.data.aveHouse, 500000);
    // currency carries the city's country index, 195 for Boston.
    QCOMPARE(boston.currency, quint8(195));
    QVERIFY(boston.houseUser == THouseUserRecord::defaults());
}

namespace {
// The city index unscrambled, entry by entry: the name's bytes and the 14
// bytes after it (country, state, county, code, latitude, longitude).
struct TIndexEntryBytes
{
    QByteArray name, fields;
};

// Applying the scramble again restores the plain bytes; each entry is a length byte, the name, and
// 14 field bytes (country 1, state 1, county 2, code 2, latitude 4, longitude 4), hence the step
// of 15 + n.
QList<TIndexEntryBytes> ReadIndex(const QString &path)
{
    QByteArray plain = ReadDataFile(path);
    ScrambleCityIndex(plain);
    QList<TIndexEntryBytes> entries;
    for (qsizetype at = 0; at < plain.size();) {
        const int n = quint8(plain.at(at));
        entries.append({plain.mid(at + 1, n), plain.mid(at + 1 + n, 14)});
        at += 15 + n;
    }
    return entries;
}

// The tail is added before scrambling, so extra bytes land where the reader expects the next
// entry.
void WriteIndex(const QString &path, const QList<TIndexEntryBytes> &entries, const QByteArray &tail = {})
{
    QByteArray plain;
    for (const TIndexEntryBytes &e : entries)
        plain += char(e.name.size()) + e.name + e.fields;
    plain += tail;
    ScrambleCityIndex(plain);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(plain), plain.size());
}

// -1 when no entry has that exact name.
qsizetype EntryNamed(const QList<TIndexEntryBytes> &entries, const char *name)
{
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).name == name)
            return i;
    return -1;
}

// Every file of the folder by name, to show that nothing was written.
QMap<QString, QByteArray> Snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, ReadDataFile(QDir(dir).filePath(name)));
    return files;
}
} // namespace

void TestDatabase::damagedFiles_data()
{
    QTest::addColumn<QString>("file");
    // An empty edit writes bytes at the offset, and -1 rewrites the whole file with them.
    QTest::addColumn<QString>("edit");   // empty: write bytes at offset (the whole file when -1)
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString country = QStringLiteral("Country data in the KVOMV.CRY file is damaged");
    const QString state = QStringLiteral("State file \"Kvomv.Sts\" is damaged.");
    const QString index = QStringLiteral("City index file \"KVOMVDAT.IDX\" is damaged.");
    const QString data = QStringLiteral("City data file \"KVOMV.DAT\" is damaged.");
    const QString tax = QStringLiteral("Local tax file \"Kvomv.Tax\" is damaged.");
    // With an 11-byte header and 146-byte records, 11 + 194 × 146 is where the 195th country
    // record starts; its name is overwritten.
    QTest::newRow("country 195 renamed") << "KVOMV.CRY" << "" << 11 + 194 * 146 << QByteArray("\x0dUnited Stat3s") << country;
    // 11 + 100 × 146 bytes is a header plus exactly 100 country records, half of what the loader
    // reads.
    QTest::newRow("country file cut") << "KVOMV.CRY" << "" << -1 << QByteArray(11 + 100 * 146, 'x') << country;
    // With 78-byte state records, offset 79 falls inside the second record, the fixture's Canada
    // National, whose name is changed.
    QTest::newRow("no Canada National") << "KVOMV.STS" << "" << 78 + 1 << QByteArray("Canada Nationax") << state;
    QTest::newRow("state file cut") << "KVOMV.STS" << "" << -1 << QByteArray(1000, '\0') << state;

    // "cut" shortens the file by the offset, "run on" leaves one stray byte after the last entry,
    // and the other edits rewrite the unscrambled entries.
    QTest::newRow("index cut by a byte") << "KVOMVDAT.IDX" << "cut" << 1 << QByteArray() << index;
    QTest::newRow("index runs on") << "KVOMVDAT.IDX" << "run on" << 0 << QByteArray() << index;
    QTest::newRow("index entry missing") << "KVOMVDAT.IDX" << "drop last" << 0 << QByteArray() << index;
    QTest::newRow("index out of order") << "KVOMVDAT.IDX" << "last first" << 0 << QByteArray() << index;
    QTest::newRow("index name too short") << "KVOMVDAT.IDX" << "name" << 0 << QByteArray("B") << index;
    QTest::newRow("index name too long") << "KVOMVDAT.IDX" << "name" << 0 << QByteArray("Boston") + QByteArray(40, 'x') << index;
    QTest::newRow("index name control") << "KVOMVDAT.IDX" << "name" << 0 << QByteArray("Bos\x01ton") << index;
    // Field byte 0 is the country, byte 1 the state, bytes 2–3 the county and bytes 4–5 the code.
    // Setting Boston's country to 33 keeps a state that belongs to country 195; a state of 251
    // lies past the state table.
    QTest::newRow("index unknown country") << "KVOMVDAT.IDX" << "field" << 0 << QByteArray(1, '\0') << index;
    QTest::newRow("index state of another country") << "KVOMVDAT.IDX" << "field" << 0 << QByteArray(1, char(33)) << index;
    QTest::newRow("index unknown state") << "KVOMVDAT.IDX" << "field" << 1 << QByteArray(1, char(251)) << index;
    QTest::newRow("index county of another state") << "KVOMVDAT.IDX" << "other county" << 0 << QByteArray() << index;
    QTest::newRow("index code twice") << "KVOMVDAT.IDX" << "same code" << 0 << QByteArray() << index;
    QTest::newRow("data cut by a byte") << "KVOMV.DAT" << "cut" << 1 << QByteArray() << data;
    // 116 bytes is one data record, so one index entry points past the end of the file.
    QTest::newRow("data cut by a record") << "KVOMV.DAT" << "cut" << 116 << QByteArray() << data;

    QTest::newRow("tax empty") << "KVOMV.TAX" << "" << -1 << QByteArray() << tax;
    QTest::newRow("tax cut by a byte") << "KVOMV.TAX" << "cut" << 1 << QByteArray() << tax;
    // The first two 16-byte tax records are exchanged, breaking their order.
    QTest::newRow("tax out of order") << "KVOMV.TAX" << "swap" << 16 << QByteArray() << tax;
}

void TestDatabase::damagedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, edit);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    db.reset();
    const QString path = dir->filePath(file);
    if (edit.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(offset < 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite));
        if (offset >= 0)
            f.seek(offset);
        f.write(bytes);
    } else if (edit == QLatin1String("cut")) {
        QVERIFY(QFile::resize(path, QFileInfo(path).size() - offset));
    } else if (edit == QLatin1String("swap")) {
        QByteArray b = ReadDataFile(path);
        // Swaps the first two blocks of offset bytes in place.
        QVERIFY(b.size() >= 2 * offset);
        const QByteArray first = b.left(offset);
        b.replace(0, offset, b.mid(offset, offset));
        b.replace(offset, offset, first);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    } else {
        QList<TIndexEntryBytes> entries = ReadIndex(path);
        QVERIFY(entries.size() > 2);
        const qsizetype boston = EntryNamed(entries, "Boston");
        QVERIFY(boston >= 0);
        QByteArray tail;
        if (edit == QLatin1String("run on")) {
            tail = QByteArray(1, '\x05');
        } else if (edit == QLatin1String("drop last")) {
            entries.removeLast();
        } else if (edit == QLatin1String("last first")) {
            entries.prepend(entries.takeLast());
        } else if (edit == QLatin1String("name")) {
            entries[boston].name = bytes;
        } else if (edit == QLatin1String("field")) {
            entries[boston].fields.replace(offset, bytes.size(), bytes);
        } else if (edit == QLatin1String("other county")) {
            // The county of an area in another state.
            const auto other = std::find_if(entries.cbegin(), entries.cend(), [&](const TIndexEntryBytes &e) {
                // Picks an entry whose state differs from Boston's and whose county is nonzero (in
                // the fixture, St. Louis), then gives Boston that county.
                return e.fields.at(1) != entries[boston].fields.at(1) && e.fields.mid(2, 2) != QByteArray(2, '\0');
            });
            QVERIFY(other != entries.cend());
            entries[boston].fields.replace(2, 2, other->fields.mid(2, 2));
        } else if (edit == QLatin1String("same code")) {
            // Boston takes the city code of entry 0, or of entry 1 when Boston is entry 0 itself.
            entries[boston].fields.replace(4, 2, entries[boston == 0 ? 1 : 0].fields.mid(4, 2));
        }
        WriteIndex(path, entries, tail);
    }
    // A failed load must leave every file in the folder byte-for-byte as it was.
    const QMap<QString, QByteArray> before = Snapshot(dir->path());
    try {
        TRaData::Load(dir->path());
        QFAIL("loaded a damaged file");
    } catch (const EMovaraError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(Snapshot(dir->path()), before);
}

void TestDatabase::indexPastDataFile()
{
    db.reset();
    QFile f(dir->filePath(QStringLiteral("KVOMV.DAT")));
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Three 116-byte records remain while the index still lists 13 cities, so later record numbers
    // point past the file's end.
    f.resize(116 * 3);
    f.close();
    try {
        TRaData::Load(dir->path());
        QFAIL("read past the data file");
    } catch (const EMovaraError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("KVOMV.DAT")), qPrintable(e.message()));
    }
}

void TestDatabase::countrySave()
{
    const QString cry = dir->filePath(QStringLiteral("KVOMV.CRY"));
    // An installed newer file is kept.
    TFixture newer = TFixture::Standard();
    newer.dataDate = QStringLiteral("12/31/2030");
    QTemporaryDir other;
    newer.Write(other.path());
    QFile::remove(cry);
    QVERIFY(QFile::copy(other.filePath(QStringLiteral("KVOMV.CRY")), cry));
    db->Countries().Country(5)->f.famSize = 9;
    QVERIFY(!db->Countries().SaveCountryData());
    db.reset();
    QCOMPARE(TCountries(dir->path()).DataFileDate(), QStringLiteral("12/31/2030"));
    QCOMPARE(TCountries(dir->path()).DefFamSize(5), 3);

    // Same date: saved, with the previous file as backup.
    db = TRaData::Load(dir->path());
    db->Countries().Country(5)->f.famSize = 9;
    db.reset();
    QCOMPARE(TCountries(dir->path()).DefFamSize(5), 9);
    QCOMPARE(TCountries(dir->path()).DefFamSize(500), 4);
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("KVOMVCRY.BAK"))));
    QCOMPARE(TCountries(dir->path()).Country(5)->f.rate1Date, QStringLiteral("01/02/2024"));
}

void TestDatabase::countySearchAndLetters()
{
    int idx = 0;
    // County indices are 1-based over the sorted names MIDDLESEX, SAINT LOUIS and SUFFOLK, so
    // SUFFOLK is 3; FirstOfLetter answers 0 when no name starts with the letter.
    QVERIFY(db->Counties().BinFindArea(QStringLiteral("SUFFOLK COUNTY, MASSACHUSETTS"), idx, true, 0));
    QCOMPARE(idx, 3);
    // OLD COUNTY is found through the renames file and answers SUFFOLK.
    QVERIFY(db->Counties().BinFindArea(QStringLiteral("OLD COUNTY, MASSACHUSETTS"), idx, true, 0));
    QCOMPARE(idx, 3);
    QCOMPARE(db->Counties().FirstOfLetter(QLatin1Char('S')), 2);
    QCOMPARE(db->Counties().FirstOfLetter(QLatin1Char('M')), 1);
    QCOMPARE(db->Counties().FirstOfLetter(QLatin1Char('A')), 0);
    QCOMPARE(CountyMessage(Load(QStringLiteral("Boston, Massachusetts")), Load(QStringLiteral("St. Louis, Missouri")),
                           db->Counties(), db->Countries()),
             QStringLiteral("Boston is in the county of SUFFOLK.\n\nSt. Louis is in the county of SAINT LOUIS."));
    QCOMPARE(CountyMessage(Load(QStringLiteral("London, United Kingdom")), Load(QStringLiteral("St. Paul, Minnesota")),
                           db->Counties(), db->Countries()),
             QStringLiteral("County information not available for the selected areas."));
    // The fixture's 725 and 400 lead to 15080, which equals 7.25 × 40 × 52.
    QCOMPARE(db->States().MinimumWage(3, 195), 15080.0);
    // County 2, SAINT LOUIS, holds the fixture's St. Louis.
    QVERIFY(db->Cities().CountyHasCities(2));
}

void TestDatabase::cityNameShortening_data()
{
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("expected");
    // Each step gives up more of the name to fit maxLen: first the state becomes its abbreviation
    // ("Mississauga-Toronto, ON" is 23 characters), then the city is cut and ends in "...".
    // "Mississauga-T..., ON" is exactly 20 characters and "Missi..., ON" exactly 12.
    QTest::newRow("fits") << 60 << "Mississauga-Toronto, Ontario";
    QTest::newRow("abbreviated state") << 25 << "Mississauga-Toronto, ON";
    QTest::newRow("dots") << 20 << "Mississauga-T..., ON";
    QTest::newRow("dots shortened") << 12 << "Missi..., ON";
}

void TestDatabase::cityNameShortening()
{
    QFETCH(int, maxLen);
    QFETCH(QString, expected);
    QCOMPARE(db->CityName(Load(QStringLiteral("Mississauga-Toronto, Ontario")), false, maxLen), expected);
}

void TestDatabase::defaultDestination()
{
    // For country 33 the default destination is Canada Average; for any other country passed here
    // (7 in the last line) it is United States Average.
    QCOMPARE(db->Cities().GetDefaultDestCity(33, Load(QStringLiteral("Toronto, Ontario"))).city,
             QStringLiteral("Canada Average"));
    QCOMPARE(db->Cities().GetDefaultDestCity(33, db->CanNatCity()).city, QStringLiteral("Canada Average"));
    QCOMPARE(db->Cities().GetDefaultDestCity(7, db->CanNatCity()).city, QStringLiteral("United States Average"));
}

void TestDatabase::localTax_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("rate");
    // Boston's city record (150) wins over SUFFOLK's rate, Cambridge gets MIDDLESEX's 300, and St.
    // Paul, with county 0, gets nothing.
    QTest::newRow("own rate wins over county") << "Boston, Massachusetts" << 150;
    QTest::newRow("county rate") << "Cambridge, Massachusetts" << 300;
    QTest::newRow("no county") << "St. Paul, Minnesota" << 0;
    QTest::newRow("user-defined average") << "Cambridge Area, User-Defined" << 0;
}

void TestDatabase::localTax()
{
    QFETCH(QString, area);
    QFETCH(int, rate);
    db->UserAve().Update(QStringLiteral("Cambridge Area"), {}, {}, {}, Cities({"Cambridge, Massachusetts"}), -1);
    TCityDataRecord r = Load(area);
    QVERIFY(!r.isEmpty());
    if (r.isUserDefined())
        r.countyIdx = 1;   // a county index must not bring its county's rate
    QCOMPARE(db->CityCountyTax().Tax(r), rate);
}

QStringList TestDatabase::Cities(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromUtf8(n);
    return out;
}

void TestDatabase::averageCountsCityOnce()
{
    // Missouri holds San Diego, San Jose, Santa Fe and St. Louis; naming St. Louis again must not
    // count it twice, so 1460000 / 4 = 365000.
    QVERIFY(db->UserAve().Update(QStringLiteral("Missouri Mix"), {}, {QStringLiteral("Missouri")}, {},
                                 Cities({"St. Louis, Missouri"}), -1));
    const TCityDataRecord r = Load(QStringLiteral("Missouri Mix, User-Defined"));
    // San Diego, San Jose, Santa Fe, St. Louis: 410000 + 420000 + 430000 + 200000
    QCOMPARE(r.data.aveHouse, 365000);
    QCOMPARE(r.usrStateIdx, quint8(5));
    QCOMPARE(r.cntryIdx, quint8(195));
    QVERIFY(db->UserAve().AllAreasExist(r));
    const TBrowseSelection members = db->GetCityNameList(r);
    // The member list shows the state first and then the group of single cities.
    QCOMPARE(members.size(), 2);
    QCOMPARE(members.at(0).text, QStringLiteral("Missouri"));
    QCOMPARE(members.at(1).obj, int(AreaCities));
}

void TestDatabase::averageTwoStates()
{
    db->UserAve().Update(QStringLiteral("Two States"), {}, {}, {},
                         Cities({"Boston, Massachusetts", "St. Paul, Minnesota"}), -1);
    const TCityDataRecord r = Load(QStringLiteral("Two States, User-Defined"));
    // Members from different states give usrStateIdx 255; the house value is (500000 + 250000) /
    // 2, and rent[0] is the mean of codes 100 and 401, truncated to 250.
    QCOMPARE(r.usrStateIdx, quint8(255));
    QCOMPARE(r.data.aveHouse, 375000);
    QCOMPARE(r.data.rent[0], quint16((100 + 401) / 2));
}

void TestDatabase::averageAcrossCountriesRefused()
{
    try {
        db->UserAve().Update(QStringLiteral("Mixed"), {}, {}, {}, Cities({"Boston, Massachusetts", "Toronto, Ontario"}), -1);
        QFAIL("averaged across countries");
    } catch (const EUserAveError &e) {
        QCOMPARE(e.message(), QStringLiteral("Averaging areas in more than one country is not allowed."));
    }
    // The refused update leaves no user file behind.
    QVERIFY(!QFile::exists(db->UserAve().FilePath()));
}

void TestDatabase::hiddenAreasDoNotContribute()
{
    // Boston is hidden under INT_ONLY when the average is built, so only London's 700000 counts,
    // even after every area is shown again.
    db->SetShowAreaOption(INT_ONLY);
    db->UserAve().Update(QStringLiteral("Hidden"), {}, {}, {}, Cities({"Boston, Massachusetts", "London, United Kingdom"}), -1);
    db->SetShowAreaOption(ALL_AREAS);
    QCOMPARE(Load(QStringLiteral("Hidden, User-Defined")).data.aveHouse, 700000);
}

void TestDatabase::deleteThenRestore()
{
    auto &ua = db->UserAve();
    ua.Update(QStringLiteral("First"), {}, {}, {}, Cities({"Boston, Massachusetts"}), -1);
    ua.Update(QStringLiteral("Second"), {}, {}, {}, Cities({"Cambridge, Massachusetts"}), -1);
    ua.Update(QStringLiteral("Third"), {}, {}, {}, Cities({"St. Paul, Minnesota"}), -1);
    ua.Delete(QStringLiteral("First"));
    QCOMPARE(ua.Deleted().size(), size_t(1));
    // A deleted average keeps its areas under a numbered placeholder name and can no longer be
    // looked up.
    QCOMPARE(ua.Deleted().front().name, QStringLiteral("(DELETED AVERAGE #001)"));
    TCityPtr p = nullptr;
    QVERIFY(!db->Cities().FindArea(QStringLiteral("First, User-Defined"), p, false, true));

    QStringList areas;
    for (const QString &a : ua.Deleted().front().areas)
        areas << a.mid(1);   // the editor lists names without their kind
    // The last argument 0 puts First back at position 0, which FindUserDefList then reports.
    ua.Update(QStringLiteral("First"), {}, {}, {}, areas, 0);
    QVERIFY(ua.Deleted().empty());
    QStringList list;
    int count = 0, del = -1;
    QCOMPARE(ua.FindUserDefList(QStringLiteral("First"), list, count, del), 0);
    // An 8-byte header plus three 6277-byte records gives 18839 bytes.
    QCOMPARE(QFileInfo(ua.FilePath()).size(), qint64(8 + 3 * 6277));

    // Loading again finds all three where they were.
    db.reset();
    db = TRaData::Load(dir->path());
    QCOMPARE(db->UserAve().Data().size(), size_t(3));
    QCOMPARE(Load(QStringLiteral("First, User-Defined")).data.aveHouse, 500000);
}

void TestDatabase::dataDateChangeRecomputes()
{
    db->UserAve().Update(QStringLiteral("Boston Only"), {}, {}, {}, Cities({"Boston, Massachusetts"}), -1);
    db.reset();
    // New data: Boston's value changes and so does the data date.
    TFixture f = TFixture::Standard();
    f.dataDate = QStringLiteral("04/01/2024");
    // Newer data with a changed date must recompute the stored average and write it back.
    f.SetAreaField(QStringLiteral("Boston"), QStringLiteral("aveHouse"), 510000);
    f.Write(dir->path());
    db = TRaData::Load(dir->path());
    QCOMPARE(Load(QStringLiteral("Boston Only, User-Defined")).data.aveHouse, 510000);
    QFile usr(db->UserAve().FilePath());
    QVERIFY(usr.open(QIODevice::ReadOnly));
    // The first 8 bytes of the user file hold the data date as a double day count.
    QCOMPARE(rec::getDouble(usr.read(8).constData()), DateToDays(QDate(2024, 4, 1)));
    TUserAveFileRec r = TUserAveFileRec::decode(usr.read(6277).constData());
    QCOMPARE(r.data.aveHouse, 510000);
}

void TestDatabase::damagedUserFileLoadsWhatIsSound()
{
    db->UserAve().Update(QStringLiteral("Sound"), {}, {}, {}, Cities({"Boston, Massachusetts"}), -1);
    db.reset();
    QFile usr(dir->filePath(QStringLiteral("KVOMV.USR")));
    QVERIFY(usr.open(QIODevice::Append));
    TUserAveFileRec garbage;
    garbage.name = QStringLiteral("\x01\xff garbage");
    garbage.count = 60000;
    for (QString &s : garbage.areas)
        s = QStringLiteral("\x07\xfe\xfe");
    QByteArray bytes;
    garbage.encode(bytes);
    // Bytes 41 and 42 are overwritten after encoding, so the appended record fails the loader's
    // checks; a second record, cut to 3000 bytes, follows it.
    bytes[41] = char(0xff);
    bytes[42] = char(0xff);
    usr.write(bytes);
    TUserAveFileRec second = garbage;
    second.name = QStringLiteral("Cut Short");
    QByteArray cut;
    second.encode(cut);
    usr.write(cut.left(3000));
    usr.close();

    db = TRaData::Load(dir->path());
    // Only the sound first record survives loading.
    QCOMPARE(db->UserAve().Data().size(), size_t(1));
    QCOMPARE(Load(QStringLiteral("Sound, User-Defined")).data.aveHouse, 500000);
}

void TestDatabase::damagedUserFileAsked_data()
{
    QTest::addColumn<int>("answer");          // at start: Yes restores the backup, No keeps the whole records
    QTest::addColumn<int>("averages");        // loaded afterwards
    QTest::addColumn<bool>("repaired");
    QTest::newRow("backup restored") << int(TUserMessages::Answer::Yes) << 2 << true;
    QTest::newRow("whole records kept") << int(TUserMessages::Answer::No) << 1 << true;
    QTest::newRow("decided later") << int(TUserMessages::Answer::Cancel) << 1 << false;
}

void TestDatabase::damagedUserFileAsked()
{
    QFETCH(int, answer);
    QFETCH(int, averages);
    QFETCH(bool, repaired);
    db->UserAve().Update(QStringLiteral("First"), {}, {}, {}, Cities({"Boston, Massachusetts"}), -1);
    db->UserAve().Update(QStringLiteral("Second"), {}, {}, {}, Cities({"Cambridge, Massachusetts"}), -1);
    const QString usr = db->UserAve().FilePath();
    const QByteArray sound = ReadDataFile(usr);
    QCOMPARE(ReadDataFile(db->UserAve().BackupPath()), sound);
    db.reset();
    // Cutting one byte leaves the second 6277-byte record incomplete.
    QVERIFY(QFile::resize(usr, sound.size() - 1));
    const QByteArray damaged = ReadDataFile(usr);

    TRecordingMessages messages;
    // The recorder supplies the row's answer to the single damage question asked during loading.
    messages.answers = {TUserMessages::Answer(answer)};
    const auto dropDatabase = qScopeGuard([this] { db.reset(); });
    TDatabaseLoadOptions options;
    options.messages = &messages;
    db = TRaData::Load(dir->path(), options);
    QCOMPARE(messages.asked.size(), 1);
    QVERIFY2(messages.asked.first().contains(QStringLiteral("KVOMV.USR is damaged")), qPrintable(messages.asked.first()));
    QCOMPARE(int(db->UserAve().Data().size()), averages);
    QCOMPARE(db->UserAve().Damage().isEmpty(), repaired);
    // Yes restores the backup exactly, No keeps the header and the one whole record, and Cancel
    // leaves the damaged bytes untouched.
    if (answer == int(TUserMessages::Answer::Yes))
        QCOMPARE(ReadDataFile(usr), sound);
    else if (repaired)
        QCOMPARE(ReadDataFile(usr), sound.left(8 + 6277));
    else
        QCOMPARE(ReadDataFile(usr), damaged);

    // A change asks again, to keep the whole records; refused, nothing is written.
    messages.answers = {TUserMessages::Answer::No};
    // When the damage was left in place, the update asks again; answering No throws and leaves the
    // file as it was.
    const QByteArray before = ReadDataFile(usr);
    try {
        db->UserAve().Update(QStringLiteral("Third"), {}, {}, {}, Cities({"Boston, Massachusetts"}), -1);
        QVERIFY(repaired);
    } catch (const EUserAveError &e) {
        QVERIFY2(!repaired, qPrintable(e.message()));
        QCOMPARE(messages.asked.size(), 2);
        QCOMPARE(ReadDataFile(usr), before);
    }
}

void TestDatabase::loadingNeverWrites()
{
    db->UserAve().Update(QStringLiteral("Boston Only"), {}, {}, {}, Cities({"Boston, Massachusetts"}), -1);
    db.reset();
    const QString usr = dir->filePath(QStringLiteral("KVOMV.USR"));
    const QString cry = dir->filePath(QStringLiteral("KVOMV.CRY"));
    const QByteArray before = QFileInfo(usr).exists() ? ReadDataFile(usr) : QByteArray();
    const QDateTime usrTime = QFileInfo(usr).lastModified(), cryTime = QFileInfo(cry).lastModified();
    // One average makes the file an 8-byte header plus one 6277-byte record.
    QVERIFY(before.size() == 8 + 6277);

    // The program, with nothing changed since the last start, and the
    // command line: neither touches the store.
    TDatabaseLoadOptions readOnly;
    readOnly.readOnly = true;
    // Removing the backup means its reappearance would reveal a country-file save.
    QFile::remove(dir->filePath(QStringLiteral("KVOMVCRY.BAK")));
    // Both a read-only load and a normal load are checked; neither may change the user file's
    // bytes or its modification time.
    for (bool ro : {true, false}) {
        db = ro ? TRaData::Load(dir->path(), readOnly) : TRaData::Load(dir->path());
        QCOMPARE(Load(QStringLiteral("Boston Only, User-Defined")).data.aveHouse, 500000);
        db.reset();
        QCOMPARE(ReadDataFile(usr), before);
        QCOMPARE(QFileInfo(usr).lastModified(), usrTime);
        // The command line never writes its country table back (the
        // program does only when it was changed).
        if (ro) {
            QCOMPARE(QFileInfo(cry).lastModified(), cryTime);
            QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("KVOMVCRY.BAK"))));
        }
    }
}

void TestDatabase::closeWritesOnlyAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing") << "none" << false;
    QTest::newRow("a field set back to its value") << "undone" << false;
    QTest::newRow("an exchange rate") << "rate" << true;
}

void TestDatabase::closeWritesOnlyAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, written);
    db.reset();
    // Every file dated long ago, so any write shows in its time.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    const QDir folder(dir->path());
    QMap<QString, QDateTime> times;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        times.insert(name, old);
    }
    const QMap<QString, QByteArray> before = Snapshot(dir->path());
    const QString cry = folder.filePath(QStringLiteral("KVOMV.CRY"));

    db = TRaData::Load(dir->path());
    if (change == QLatin1String("undone")) {
        // Setting the family size to 9 and back to 3 must not count as a change.
        db->Countries().Country(5)->f.famSize = 9;
        db->Countries().Country(5)->f.famSize = 3;
    } else if (change == QLatin1String("rate")) {
        // A real rate change must be saved on close with the previous file kept as the backup.
        db->Countries().SetModifiedExchangeRate(db->Countries().Country(5)->f.currency, Real48(2.5L), QDate(2024, 6, 7));
    }
    db.reset();

    const QMap<QString, QByteArray> after = Snapshot(dir->path());
    if (!written) {
        QCOMPARE(after, before);
        for (auto t = times.cbegin(); t != times.cend(); ++t)
            QCOMPARE(QFileInfo(folder.filePath(t.key())).lastModified(), t.value());
        return;
    }
    // Saved whole, the previous file kept as the backup, no stray file left.
    QMap<QString, QByteArray> expected = before;
    expected.insert(QStringLiteral("KVOMVCRY.BAK"), before.value(QStringLiteral("KVOMV.CRY")));
    expected.insert(QStringLiteral("KVOMV.CRY"), after.value(QStringLiteral("KVOMV.CRY")));
    // Besides the new backup and the rewritten country file, the folder must match exactly, so no
    // temporary file may remain.
    QCOMPARE(after, expected);
    QVERIFY(after.value(QStringLiteral("KVOMV.CRY")) != before.value(QStringLiteral("KVOMV.CRY")));
    TCountries reread(dir->path());
    QCOMPARE(reread.Country(5)->f.rate1, Real48(2.5L));
    QCOMPARE(reread.Country(5)->f.rate1Date, QStringLiteral("06/07/2024"));
    QCOMPARE(reread.DefFamSize(5), 3);
    QVERIFY(QFileInfo(cry).lastModified() > old);
}

void TestDatabase::readOnlyLoadRecomputesInMemory()
{
    db->UserAve().Update(QStringLiteral("Boston Only"), {}, {}, {}, Cities({"Boston, Massachusetts"}), -1);
    db.reset();
    TFixture f = TFixture::Standard();
    f.dataDate = QStringLiteral("04/01/2024");
    f.SetAreaField(QStringLiteral("Boston"), QStringLiteral("aveHouse"), 510000);
    // Newer data means the stored average is out of date when loaded read-only.
    f.Write(dir->path());
    const QString usr = dir->filePath(QStringLiteral("KVOMV.USR"));
    const QByteArray before = ReadDataFile(usr);

    // On a read-only disk, when one can be mounted, else on the plain folder.
    TTinyTmpfs disk(512);
    QString data = dir->path();
    if (disk.isMounted()) {
        for (const QString &name : QDir(dir->path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(dir->filePath(name), disk.filePath(name)));
        QVERIFY(disk.setReadOnly(true));
        data = disk.path();
    }
    TDatabaseLoadOptions readOnly;
    readOnly.readOnly = true;
    db = TRaData::Load(data, readOnly);
    // The average is recomputed in memory (510000) while the user file stays byte-for-byte
    // unchanged, both in the loaded folder and in the original.
    QCOMPARE(Load(QStringLiteral("Boston Only, User-Defined")).data.aveHouse, 510000);
    db.reset();
    QCOMPARE(ReadDataFile(data + QStringLiteral("/KVOMV.USR")), before);
    QCOMPARE(ReadDataFile(usr), before);
}

void TestDatabase::damagedRecord_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("sound");
    // Legal extremes.
    QTest::newRow("no square-foot factor") << "sqftFac" << qint64(0) << true;
    QTest::newRow("whole share") << "pcts3" << qint64(1000000) << true;
    QTest::newRow("housing dearer than earnings") << "pcts0" << qint64(1123982) << true;
    QTest::newRow("rents level") << "rent1" << qint64(100) << true;
    // What a damaged byte makes of a record.
    QTest::newRow("share over the whole") << "pcts3" << qint64(1000001) << false;
    QTest::newRow("housing absurd") << "pcts0" << qint64(16777216 + 40409) << false;
    QTest::newRow("share negative") << "pcts3" << qint64(-75962835) << false;
    QTest::newRow("rent falls") << "rent1" << qint64(99) << false;
    QTest::newRow("no rent") << "rent0" << qint64(0) << false;
    QTest::newRow("home value negative") << "aveHouse" << qint64(-5) << false;
    QTest::newRow("home value absurd") << "aveHouse" << qint64(2000000000) << false;
    QTest::newRow("property tax rate") << "pTax_4" << qint64(65000) << false;
    QTest::newRow("per diem") << "allwnc_wh" << qint64(65535) << false;
}

void TestDatabase::damagedRecord()
{
    QFETCH(QString, field);
    QFETCH(qint64, value);
    QFETCH(bool, sound);
    TCityPtr p = nullptr;
    QVERIFY(db->Cities().FindArea(QStringLiteral("Boston, Massachusetts"), p, false, true));
    // Boston's record number from the index locates the only record rewritten.
    const std::uint32_t k = std::uint32_t(p->recNum);
    // Rewrites Boston's record from the fixture's values with one field changed.
    TcolDataType d = TFixture::Standard().DataFor(QStringLiteral("Boston"));
    if (field == QLatin1String("sqftFac")) d.sqftFac = quint16(value);
    else if (field == QLatin1String("pcts0")) d.pcts[0][0] = std::int32_t(value);
    else if (field == QLatin1String("pcts3")) d.pcts[3][2] = std::int32_t(value);
    else if (field == QLatin1String("rent0")) d.rent[0] = quint16(value);
    else if (field == QLatin1String("rent1")) d.rent[1] = quint16(value);
    else if (field == QLatin1String("aveHouse")) d.aveHouse = std::int32_t(value);
    else if (field == QLatin1String("pTax_4")) d.pTax_4 = quint16(value);
    else if (field == QLatin1String("allwnc_wh")) d.allwnc_wh = quint16(value);
    db.reset();
    const QString dat = dir->filePath(QStringLiteral("KVOMV.DAT"));
    QByteArray rec;
    TCityDataFileRec::encode(rec, d, k);
    QFile f(dat);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(TCityDataFileRec::offset(k)));
    QCOMPARE(f.write(rec), qint64(rec.size()));
    f.close();

    db = TRaData::Load(dir->path());
    // A sound record must load with the written value; a damaged one must throw a message naming
    // both the area and the data file.
    try {
        const TCityDataRecord r = Load(QStringLiteral("Boston, Massachusetts"));
        QVERIFY2(sound, "a damaged record was loaded");
        QCOMPARE(r.data.aveHouse, d.aveHouse);
    } catch (const EMovaraError &e) {
        QVERIFY2(!sound, qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("Data for Boston, Massachusetts in the file %1 is damaged.").arg(dat));
    }
}

void TestDatabase::crashStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("backup");
    // 1 and 2 answer the restore question; 3 loads read-only, where no question is expected.
    QTest::addColumn<int>("answer");   // 0 none asked for, 1 yes, 2 no, 3 read-only
    QTest::addColumn<bool>("loads");
    QTest::newRow("only the backup, restored") << "missing" << "sound" << 1 << true;
    QTest::newRow("cut short, restored") << "truncated" << "sound" << 1 << true;
    QTest::newRow("empty, restored") << "empty" << "sound" << 1 << true;
    QTest::newRow("cut short, declined") << "truncated" << "sound" << 2 << false;
    QTest::newRow("cut short, command line") << "truncated" << "sound" << 3 << false;
    QTest::newRow("cut short, no backup") << "truncated" << "none" << 1 << false;
    QTest::newRow("backup damaged too") << "truncated" << "damaged" << 1 << false;
}

void TestDatabase::crashStates()
{
    QFETCH(QString, state);
    QFETCH(QString, backup);
    QFETCH(int, answer);
    QFETCH(bool, loads);
    // A save that ran: the backup holds the previous file.
    db->Countries().Country(5)->f.famSize = 7;
    db.reset();
    const QString cry = dir->filePath(QStringLiteral("KVOMV.CRY"));
    const QString bak = dir->filePath(QStringLiteral("KVOMVCRY.BAK"));
    QVERIFY(QFile::exists(bak));
    if (backup == QLatin1String("damaged")) {
        QFile b(bak);
        QVERIFY(b.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The damaged backup holds only a date string.
        b.write("03/01/2024");
    }
    const QByteArray good = ReadDataFile(bak);
    if (backup == QLatin1String("none"))
        QVERIFY(QFile::remove(bak));
    if (state == QLatin1String("missing")) {
        QVERIFY(QFile::remove(cry));
    } else {
        // The file is either emptied or cut to a header plus 100 country records.
        QVERIFY(QFile::resize(cry, state == QLatin1String("empty") ? 0 : 11 + 100 * 146));
    }

    TDatabaseLoadOptions options;
    QStringList asked;
    options.readOnly = answer == 3;
    // Records each restore question and agrees only for answer 1.
    options.askRestore = [&](const QString &q) {
        asked << q;
        return answer == 1;
    };
    try {
        db = TRaData::Load(dir->path(), options);
        QVERIFY(loads);
        QCOMPARE(ReadDataFile(cry), good);
        QCOMPARE(db->Countries().DefFamSize(5), 3);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(bak), qPrintable(asked.first()));
    } catch (const EMovaraError &e) {
        QVERIFY2(!loads, qPrintable(e.message()));
        // Only the declined row is asked. The error names the backup only for the read-only load
        // with a sound backup, and the backup is never removed.
        QCOMPARE(asked.size(), answer == 2 ? 1 : 0);
        QCOMPARE(e.message().contains(bak), answer == 3 && backup == QLatin1String("sound"));
        QCOMPARE(QFile::exists(bak), backup != QLatin1String("none"));
    }
}

void TestDatabase::countrySaveOnFullDisk()
{
    db.reset();
    TTinyTmpfs disk(512);
    if (!disk.isMounted())
        QSKIP("needs root to mount a tmpfs");
    TFixture::Standard().Write(disk.path());
    const QString cry = disk.filePath(QStringLiteral("KVOMV.CRY"));
    const QByteArray previous = ReadDataFile(cry);
    TRecordingMessages messages;
    // The database reports to messages until it is gone, closing included.
    const auto dropDatabase = qScopeGuard([this] { db.reset(); });
    TDatabaseLoadOptions options;
    options.messages = &messages;
    db = TRaData::Load(disk.path(), options);
    db->Countries().Country(5)->f.famSize = 9;
    // With the disk filled, creating the backup fails; the save must report that once and leave
    // the previous country file whole and sound.
    QVERIFY(disk.fill(8192));
    const bool saved = db->Countries().SaveCountryData();
    QVERIFY(!saved);
    QCOMPARE(messages.shown,
             QStringList{QStringLiteral("Error creating country data backup file.  Country data modifications cannot be saved.")});
    QCOMPARE(ReadDataFile(cry), previous);
    QVERIFY(TCountries::FileIsSound(cry));
}

void TestDatabase::userSaveOnFullDisk()
{
    db.reset();
    TTinyTmpfs disk(512);
    if (!disk.isMounted())
        QSKIP("needs root to mount a tmpfs");
    TFixture::Standard().Write(disk.path());
    db = TRaData::Load(disk.path());
    db->UserAve().Update(QStringLiteral("First"), {}, {}, {}, Cities({"Boston, Massachusetts"}), -1);
    const QString usr = db->UserAve().FilePath();
    const QByteArray previous = ReadDataFile(usr);
    // With the disk filled, the second update must throw a message naming the user file and leave
    // the earlier file unchanged.
    QVERIFY(disk.fill(4096));
    try {
        db->UserAve().Update(QStringLiteral("Second"), {}, {}, {}, Cities({"Cambridge, Massachusetts"}), -1);
        QFAIL("saved on a full disk");
    } catch (const EMovaraError &e) {
        QVERIFY2(e.message().contains(usr), qPrintable(e.message()));
    }
    QCOMPARE(ReadDataFile(usr), previous);
}

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
