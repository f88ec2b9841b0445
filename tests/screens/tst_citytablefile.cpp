// The table file: its layout, what the reader refuses, atomic saves, the
// save question and the file commands.
#include "tablefixture.h"

#include "areas/countries.h"
#include "areas/records.h"
#include "base/fileutil.h"
#include "base/real48.h"
#include "base/settings.h"
#include "common/tinytmpfs.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A table file by hand: header, base name and levels as the table writes
// them, then the given names in records of nameBytes.
QByteArray TableFile(const TCityTable &t, const QByteArray &id, int nameBytes, const QString &base,
                     const QStringList &names)
{
    QByteArray out = id;
    QByteArray name(nameBytes, '\0');
    rec::putShortString(name.data(), nameBytes - 1, base);
    out += name;
    QByteArray levels(TEarnRec::Size * 5, '\0');
    for (int i = 1; i <= 5; ++i)
        t.Earn(i).write(levels.data() + (i - 1) * TEarnRec::Size);
    out += levels;
    for (const QString &n : names) {
        name.fill('\0');
        rec::putShortString(name.data(), nameBytes - 1, n);
        out += name;
    }
    return out;
}

const QByteArray kCurrentId("\x0aKVO KVOMVX", 11);
const QByteArray kOlderId("\x0aKVO KVOMVW", 11);

// The window's side: file names and a currency as if the user chose them.
struct TFakeHost : ICityTableHost
{
    QString SaveTableFileName(const QString &) override { return saveName; }
    QString LoadTableFileName(const QString &) override { return loadName; }
    int ChooseCurrency(int) override { return currency; }
    void ShowTableFileName(const QString &text) override { status = text; }
    QString saveName, loadName, status;
    int currency = 0;
};
} // namespace

class TestCityTableFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void saveLoadKeepsEmptyRows();
    void olderLayoutMarksModified();
    void oldNationalNamesRenamed();
    void unknownAreasDropped();
    void badFileLeavesTable_data();
    void badFileLeavesTable();
    void failedSaveKeepsOldFileAndModified();
    void checkModified();
    void userFileCommandsAndSettingsHooks();
};

// Saves a table with a gap at row 2, checks the bytes and the backup copy, then loads the file
// into a second table and saves it again.
void TestCityTableFile::saveLoadKeepsEmptyRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Trip.mvt"));
    TTableFixture f;
    TCityTable &t = *f.table;
    t.SetBaseCity(f.Area("Atlanta", true));
    t.PutDestCity(f.Area("Boston", false), 1);
    t.PutDestCity(f.Area("Tokyo", false), 3);
    t.SetLevel(2, 45000);
    t.SetEarnRec();
    t.CalcAllCities();
    QVERIFY(f.file->SaveToDisk(path));
    QVERIFY(!t.Modified());
    // 11 header bytes + 61 base-name bytes + 100 level bytes + 3 rows × 61 = 355. Row 2 is empty
    // and is still written; rows after the last filled one are not.
    QCOMPARE(FileBytes(path).size(), 11 + 61 + 100 + 3 * 61);
    QCOMPARE(f.file->CTFileName(), QStringLiteral("Trip.mvt"));
    // Each save also leaves a copy of the same bytes in the backup folder, under the same file
    // name.
    QCOMPARE(FileBytes(BackupFolder(QStringLiteral("MV")) + QStringLiteral("Trip.mvt")), FileBytes(path));

    TTableFixture g;
    TCityTable &u = *g.table;
    // Denver at row 5 only shows that a load replaces the rows: afterwards LastRow is 3, not 5.
    u.PutDestCity(g.Area("Denver", false), 5);
    QVERIFY(g.file->LoadFromDisk(path, true));
    QVERIFY(!u.Modified());
    QCOMPARE(u.BaseCityName(), t.BaseCityName());
    QCOMPARE(u.LastRow(), 3);
    QVERIFY(u.IsRowEmpty(2));
    for (int r : {1, 3}) {
        QCOMPARE(u.AreaName(r), t.AreaName(r));
        QCOMPARE(u.Cells(r), t.Cells(r));
    }
    QCOMPARE(u.Earn(2).usv, t.Earn(2).usv);
    // The same table saves to the same bytes.
    const QString again = dir.filePath(QStringLiteral("again.mvt"));
    QVERIFY(g.file->SaveToDisk(again));
    QCOMPARE(FileBytes(again), FileBytes(path));
}

// A file in the older layout, with 51-byte name fields, still loads, but the table comes out
// marked modified. A file in the current layout with 61-byte names does not.
void TestCityTableFile::olderLayoutMarksModified()
{
    QTemporaryDir dir;
    TTableFixture f;
    TCityTable &t = *f.table;
    const QString boston = f.db->CityName(f.Area("Boston", false), false, 0);
    const QString older = dir.filePath(QStringLiteral("old.mvt"));
    // 11 + 51 + 100 + 3 × 51 bytes: the empty middle row must survive the older layout too.
    QVERIFY(WriteBytes(older, TableFile(t, kOlderId, 51, t.BaseCityName(), {boston, QString(), boston})));
    QVERIFY(f.file->LoadFromDisk(older, true));
    QVERIFY(t.Modified());
    QCOMPARE(t.LastRow(), 3);
    QVERIFY(t.IsRowEmpty(2));
    const QString current = dir.filePath(QStringLiteral("new.mvt"));
    QVERIFY(WriteBytes(current, TableFile(t, kCurrentId, 61, t.BaseCityName(), {boston})));
    QVERIFY(f.file->LoadFromDisk(current, true));
    QVERIFY(!t.Modified());
    QCOMPARE(t.LastRow(), 1);
}

// Files can name the national averages with the older spellings, in either case. The loader maps
// the base and both rows onto the database's US and Canadian national areas.
void TestCityTableFile::oldNationalNamesRenamed()
{
    QTemporaryDir dir;
    TTableFixture f;
    TCityTable &t = *f.table;
    t.SetBaseCity(f.Area("Atlanta", true));
    const QString path = dir.filePath(QStringLiteral("nat.mvt"));
    QVERIFY(WriteBytes(path, TableFile(t, kCurrentId, 61, QStringLiteral("NATIONAL AVERAGE"),
                                       {QStringLiteral("National Average"), QStringLiteral("Canadian National Average")})));
    QVERIFY(f.file->LoadFromDisk(path, true));
    QCOMPARE(t.BaseCity().city, f.db->USNatCity().city);
    QCOMPARE(t.LastRow(), 2);
    QCOMPARE(t.Row(1).city, f.db->USNatCity().city);
    QCOMPARE(t.Row(2).city, f.db->CanNatCity().city);
}

// Names the database does not know are dropped without a message. An unknown base leaves the
// current base in place, and an unknown row is skipped, so Boston moves up from row 2 to row 1.
void TestCityTableFile::unknownAreasDropped()
{
    QTemporaryDir dir;
    TTableFixture f;
    TCityTable &t = *f.table;
    const TCityDataRecord atlanta = f.Area("Atlanta", true);
    t.SetBaseCity(atlanta);
    const QString boston = f.db->CityName(f.Area("Boston", false), false, 0);
    const QString path = dir.filePath(QStringLiteral("gone.mvt"));
    QVERIFY(WriteBytes(path, TableFile(t, kCurrentId, 61, QStringLiteral("Atlantis, Nowhere"),
                                       {QStringLiteral("Atlantis, Nowhere"), boston})));
    QVERIFY(f.file->LoadFromDisk(path, true));
    QCOMPARE(t.BaseCity().city, atlanta.city);   // not found: the base stays
    QCOMPARE(t.LastRow(), 1);
    QCOMPARE(t.AreaName(1), boston);
    QVERIFY(f.messages->shown.isEmpty());
}

// Each row gives the file's bytes and the one message a shown load must produce. The foreign-file
// message has no %1, and the damaged-file message names the path.
void TestCityTableFile::badFileLeavesTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");   // %1: the file
    TTableFixture f;
    const QByteArray good = TableFile(*f.table, kCurrentId, 61, f.table->BaseCityName(), {});
    const QString foreign = QStringLiteral("The file you are attempting to read is not an KVOMV table file.");
    const QString damaged = QStringLiteral("The table file %1 is damaged: its size does not match its layout.");
    // Bytes that do not start with the table id are refused as foreign, not as damaged.
    QTest::newRow("foreign") << QByteArray("PK\x03\x04 not a table file at all, no, not at all........") << foreign;
    // An empty file counts as foreign, because it has no id to match.
    QTest::newRow("empty") << QByteArray() << foreign;
    // The right id with nothing after it is damaged: the size cannot fit the layout.
    QTest::newRow("header only") << kCurrentId << damaged;
    QTest::newRow("levels cut") << good.left(good.size() - 1) << damaged;
    // A file cut anywhere in its rows, or run on past its last one.
    const QString boston = f.db->CityName(f.Area("Boston", false), false, 0);
    const QString denver = f.db->CityName(f.Area("Denver", false), false, 0);
    const QByteArray rows = TableFile(*f.table, kCurrentId, 61, f.table->BaseCityName(), {boston, denver});
    // 11 + 61 + 100 = 172 bytes before the rows, so 178 ends six bytes into the first row.
    QTest::newRow("cut in the first row") << rows.left(178) << damaged;
    QTest::newRow("cut in the last row") << rows.left(rows.size() - 20) << damaged;
    // A size must match exactly: a single trailing byte past the last row is refused too.
    QTest::newRow("one byte more") << rows + '\0' << damaged;
    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred << boston;
    // 100 rows is one more than the table holds, so the size is refused even though it is a whole
    // number of rows.
    QTest::newRow("100 rows") << TableFile(*f.table, kCurrentId, 61, f.table->BaseCityName(), hundred) << damaged;
    // The older layout is checked against its own 51-byte rows.
    QTest::newRow("older layout cut") << TableFile(*f.table, kOlderId, 51, f.table->BaseCityName(), {boston}).chopped(1)
                                      << damaged;
    QByteArray longName = good;
    // Byte 11 is the first byte of the base-name field. 200 is more than the 60 characters a
    // 61-byte field leaves room for.
    longName[11] = char(200);
    QTest::newRow("name longer than its field") << longName << foreign;
    QByteArray hugeLevel = good;
    // The offset 11 + 61 + 6 falls six bytes into the first level record. A value this large is
    // refused as foreign, not damaged.
    Real48(1e30L).toBytes(hugeLevel.data() + 11 + 61 + 6);
    QTest::newRow("level beyond reason") << hugeLevel << foreign;
    QByteArray negativeLevel = good;
    Real48(-20000.0L).toBytes(negativeLevel.data() + 11 + 61 + 6);
    QTest::newRow("negative level") << negativeLevel << foreign;
}

// Every bad file must leave the table, its modified flag and the file on disk just as they were.
void TestCityTableFile::badFileLeavesTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    // Cleared so that the later check proves a failed load does not set the flag.
    t.SetModified(false);
    const QString path = dir.filePath(QStringLiteral("bad.mvt"));
    QVERIFY(WriteBytes(path, bytes));
    QVERIFY(!f.file->LoadFromDisk(path, true));
    QCOMPARE(f.messages->shown, QStringList{message.contains(QLatin1String("%1")) ? message.arg(path) : message});
    // With false the load fails in the same way but adds no message: the count stays at one.
    QVERIFY(!f.file->LoadFromDisk(path, false));   // quietly at start
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(t.LastRow(), 1);
    QVERIFY(t.AreaName(1).startsWith("Boston"));
    QVERIFY(!t.Modified());
    // A missing file fails without a message as well.
    QVERIFY(!f.file->LoadFromDisk(dir.filePath(QStringLiteral("missing.mvt")), true));
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(FileBytes(path), bytes);
}

// Fills a small tmpfs so that a larger save cannot be written, then checks that the earlier file
// survives whole.
void TestCityTableFile::failedSaveKeepsOldFileAndModified()
{
    // The mount needs root; elsewhere the test is skipped, not failed.
    TTinyTmpfs fs(64);
    if (!fs.isMounted())
        QSKIP("needs root to mount a tmpfs");
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    const QString path = fs.filePath(QStringLiteral("t.mvt"));
    QVERIFY(f.file->SaveToDisk(path));
    const QByteArray before = FileBytes(path);
    // 98 more rows make the file 11 + 61 + 100 + 99 × 61 = 6211 bytes.
    for (int r = 2; r <= 99; ++r)
        t.PutDestCity(f.Area("Denver", false), r);
    QVERIFY(fs.fill(1000));
    // The save fails, and the table stays modified, so the user is still asked before closing.
    QVERIFY(!f.file->SaveToDisk(path));
    QVERIFY(t.Modified());
    // The old file is untouched: the new bytes never replace it when the write fails.
    QCOMPARE(FileBytes(path), before);
    QVERIFY(f.messages->shown.last().contains(path));
}

// Runs through each answer to the save question.
void TestCityTableFile::checkModified()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    // An unmodified table asks nothing, and the empty optional tells the caller that no question
    // was put.
    QVERIFY(!f.file->CheckModified().has_value());
    t.PutDestCity(f.Area("Boston", false), 1);
    f.messages->answers = {TUserMessages::Answer::No};
    QCOMPARE(*f.file->CheckModified(), TUserMessages::Answer::No);
    QVERIFY(f.messages->asked.last().startsWith("The \"Cost-of-Living Table By Earnings\" and the"));
    f.messages->answers = {TUserMessages::Answer::Cancel};
    QCOMPARE(*f.file->CheckModified(), TUserMessages::Answer::Cancel);
    // Yes with no way to save (no window to ask for a name): the program
    // must not close over the unsaved table.
    f.messages->answers = {TUserMessages::Answer::Yes};
    // Yes needs a host to give a file name. Without one the save cannot happen, so the answer is
    // turned into Cancel.
    QCOMPARE(*f.file->CheckModified(), TUserMessages::Answer::Cancel);
}

// Covers the file commands through a host that supplies names, and the settings that remember the
// table file between runs.
void TestCityTableFile::userFileCommandsAndSettingsHooks()
{
    QTemporaryDir config, dir;
    // Both settings formats are pointed at a temporary folder, so the stored file name never
    // reaches the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    TTableFixture f;
    TCityTable &t = *f.table;
    TFakeHost host;
    t.SetHost(&host);
    f.file->LoadSettings();   // no value yet: nothing happens
    QVERIFY(!t.HasRows() && f.file->FileDirName().isEmpty());

    // An empty table is not saved, and the user is told why.
    QVERIFY(!f.file->UserSaveToDisk());
    QCOMPARE(f.messages->shown.last(), QStringLiteral("Table is empty."));
    t.PutDestCity(f.Area("Boston", false), 1);
    host.saveName = dir.filePath(QStringLiteral("My Trip.MVT"));
    f.messages->answers = {TUserMessages::Answer::Yes};
    // Yes saves under the host's name and returns Yes, so the program may close.
    QCOMPARE(*f.file->CheckModified(), TUserMessages::Answer::Yes);
    QVERIFY(QFile::exists(host.saveName));
    // The status text shows the bare file name in lower case.
    QCOMPARE(host.status, QStringLiteral("File: my trip.mvt"));
    QVERIFY(!t.Modified());
    QVERIFY(f.file->SaveSettings());
    QCOMPARE(settings::TableFileName.get(), host.saveName);

    // At the next start the table comes back from the named file.
    TTableFixture g;
    g.file->LoadSettings();
    QCOMPARE(g.table->LastRow(), 1);
    QCOMPARE(g.table->AreaName(1), t.AreaName(1));
    QCOMPARE(g.file->FileDirName(), host.saveName);

    // Cancel keeps the program open; the file name is written all the same.
    t.PutDestCity(f.Area("Denver", false), 2);
    // The remembered name is set directly, without a save, so the settings write below stores this
    // path.
    f.file->SetFileDirName(dir.filePath(QStringLiteral("other.mvt")));
    f.messages->answers = {TUserMessages::Answer::Cancel};
    // The unsaved Denver row leads to the question, and Cancel makes SaveSettings return false.
    // The name is stored before the question is asked.
    QVERIFY(!f.file->SaveSettings());
    QCOMPARE(settings::TableFileName.get(), dir.filePath(QStringLiteral("other.mvt")));

    // Loading the saved file drops the unsaved Denver row: LastRow falls back to 1.
    host.loadName = host.saveName;
    QVERIFY(f.file->UserLoadFromDisk());
    QCOMPARE(t.LastRow(), 1);
    host.currency = CanadaCountryIdx;
    QVERIFY(t.SetCurrencyPrompt());
    QCOMPARE(t.CurrencyId(), int(CanadaCountryIdx));
    host.currency = 0;
    // 0 from the host means the currency dialog was cancelled: the call returns false and the
    // currency stays Canadian.
    QVERIFY(!t.SetCurrencyPrompt());
    QCOMPARE(t.CurrencyId(), int(CanadaCountryIdx));
}

QTEST_GUILESS_MAIN(TestCityTableFile)
#include "tst_citytablefile.moc"
