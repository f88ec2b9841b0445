#include "common/screenfixture.h"

#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/userave.h"
#include "base/fileutil.h"
#include "base/real48.h"
#include "base/settings.h"
#include "common/tinytmpfs.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "engine/numbers.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"
#include "report/rpttypes.h"
#include "screens/table/batchexport.h"
#include "screens/table/citytable.h"
#include "screens/table/citytablefile.h"
#include "screens/table/citytablereport.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>

using eng::L;

namespace {
// The table on the sample database with the United States average as the
// program's base area, as at start.
struct TTableFixture : TScreenFixture
{
    TTableFixture()
    {
        cycle->SetBaseArea(db->USNatCity());
        table = std::make_unique<TCityTable>(*ctx);
        table->SetComparison(cycle.get());
        file = std::make_unique<TCityTableFile>(*table);
    }
    ~TTableFixture()
    {
        file.reset();
        table.reset();
    }
    std::unique_ptr<TCityTable> table;
    std::unique_ptr<TCityTableFile> file;
};

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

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

class TCancelAfter : public IBatchProgress
{
public:
    explicit TCancelAfter(int n) : n_(n) {}
    bool Progress(int done, int) override { return done < n_; }

private:
    int n_;
};
} // namespace

class TestCityTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void newTableDefaults();
    void destinationIsBase_data();
    void destinationIsBase();
    void rowMatchesTwoCityComparison_data();
    void rowMatchesTwoCityComparison();
    void zeroLevelLeftOutOfAverage();
    void negativeRowIsEmpty();
    void perDiemRows();
    void mRule_data();
    void mRule();
    void mNoteInReport();
    void reportVariables();
    void exchangeNote();
    void sortKeepsFirstOfEqualsAndMovesEmptyRows();
    void sortByNameDescending();
    void insertDeleteAndDuplicates();
    void saveLoadKeepsEmptyRows();
    void olderLayoutMarksModified();
    void oldNationalNamesRenamed();
    void unknownAreasDropped();
    void badFileLeavesTable_data();
    void badFileLeavesTable();
    void failedSaveKeepsOldFileAndModified();
    void checkModified();
    void showCounty();
    void userDefinedAveragesReloaded();
    void userFileCommandsAndSettingsHooks();
    void accessWord_data();
    void accessWord();
    void batchExportHeaderAndLines();
    void batchExportCancelKeepsFile();
    void batchExportFullDisk();
    void batchExportRemovesStaleTemporaryFiles();
};

void TestCityTable::newTableDefaults()
{
    TTableFixture f;
    const TCityTable &t = *f.table;
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(double(t.Earn(i).v), 20000.0 * i);
        QCOMPARE(double(t.Earn(i).usv), 20000.0 * i);
    }
    QCOMPARE(t.BaseCity().city, f.db->USNatCity().city);
    QCOMPARE(t.CurrencyId(), int(UsCountryIdx));
    QCOMPARE(t.ValueType(), vtCOSTS);
    QCOMPARE(t.TableType(), COL);
    QCOMPARE(t.LastRow(), 0);
    QVERIFY(!t.Modified());
    QVERIFY(!t.HasRows());
}

void TestCityTable::destinationIsBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("valueType");
    QTest::addColumn<bool>("level");   // the level itself, else `value`
    QTest::addColumn<double>("value");
    for (const char *base : {"United States Av", "Atlanta", "Toronto"}) {
        QTest::addRow("%s costs", base) << base << int(vtCOSTS) << true << 0.0;
        QTest::addRow("%s percent", base) << base << int(vtPCT) << false << 100.0;
        QTest::addRow("%s percent-diff", base) << base << int(vtPCTDIFF) << false << 0.0;
    }
}

void TestCityTable::destinationIsBase()
{
    QFETCH(QString, base);
    QFETCH(int, valueType);
    QFETCH(bool, level);
    QFETCH(double, value);
    TTableFixture f;
    TCityTable &t = *f.table;
    const TCityDataRecord b = f.Area(base, true);
    t.SetBaseCity(b);
    t.SetCurrency(b.cntryIdx);
    t.SetValueType(TValueType(valueType));
    t.PutDestCity(f.Area(base, false), 1);
    // For dollar areas the level itself, but for the base area's stored cost
    // at the level (a 6-byte real), which may leave the last place of the
    // cell's own 6-byte real; elsewhere the exchange-rate round trip of the
    // stored levels leaves a trace far below what is shown.
    const bool exact = b.cntryIdx == UsCountryIdx;
    for (int i = 1; i <= 6; ++i) {
        const double want = level ? double(t.Earn(i == 6 ? 3 : i).v) : value;
        if (exact)
            QVERIFY2(qAbs(double(t.Cell(1, i)) - want) <= qMax(qAbs(want), 100.0) * 0x1p-38,
                     qPrintable(QString::number(double(t.Cell(1, i)), 'g', 17)));
        QCOMPARE(t.CellText(1, i), TCityTable::CurrencyValueStr(want, valueType == vtCOSTS ? 0 : 1));
    }
    QVERIFY(t.Modified());
}

void TestCityTable::rowMatchesTwoCityComparison_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<int>("level");
    QTest::newRow("average, Boston, 20,000") << "United States Av" << "Boston" << 1;
    QTest::newRow("average, Calexico, 40,000") << "United States Av" << "Calexico" << 2;
    QTest::newRow("Atlanta, Denver, 60,000") << "Atlanta" << "Denver" << 3;
}

// A row at a level and the two-city screen at those earnings with every
// input at its default and "Total Cost = Earnings" off: the destination costs
// the same in both, below the base area's top data level.
void TestCityTable::rowMatchesTwoCityComparison()
{
    QFETCH(QString, base);
    QFETCH(QString, dest);
    QFETCH(int, level);
    TTableFixture f;
    TCityTable &t = *f.table;
    t.SetBaseCity(f.Area(base, true));
    const TCityDataRecord d = f.Area(dest, false);
    const long double e = L(t.Earn(level).usv);
    QVERIFY(e <= L(t.BaseAreaCost(4)));
    const long double row = L(t.LocalCalcCol(d, level, false)) + L(t.EqualizeVal(level));

    TTwoCityCycle cycle(*f.ctx);
    cycle.Start(f.Area(base, true), d);
    cycle.SetTotalCostEqualsEarnings(false);
    QString error;
    QVERIFY(cycle.EnterEarnings(e, &error));
    QCOMPARE(qRound64(double(row) * 100.0), qRound64(double(cycle.Result().destCost[CatTotal].defv) * 100.0));
}

void TestCityTable::zeroLevelLeftOutOfAverage()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    t.SetLevel(3, 0);
    t.SetEarnRec();
    t.CalcAllCities();
    QVERIFY(t.Cell(1, 3).isZero());
    QCOMPARE(t.CellText(1, 3), QString());
    long double sum = 0;
    for (int i : {1, 2, 4, 5}) {
        QVERIFY(double(t.Cell(1, i)) > 0);
        sum += t.Cell(1, i).toLongDouble();
    }
    QCOMPARE(t.Cell(1, 6), Real48(sum / 4));
}

void TestCityTable::negativeRowIsEmpty()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    t.SetBaseCity(f.Area("New York", true));
    // An area that costs nothing at all: at the lowest level the earnings
    // that keep New York's standard fall to 0 or below.
    TCityDataRecord free = f.Area("Atlanta", false);
    free.data = TcolDataType();
    free.data.sqftFac = 1;
    QVERIFY(double(t.LocalCalcCol(free, 1, false)) <= 0.0);
    for (TValueType vt : {vtCOSTS, vtPCT, vtPCTDIFF}) {
        t.SetValueType(vt);
        t.PutDestCity(free, 1);
        for (int i = 1; i <= 6; ++i)
            QVERIFY(t.Cell(1, i).isZero());
        if (vt != vtPCTDIFF)
            for (int i = 1; i <= 6; ++i)
                QCOMPARE(t.CellText(1, i), QString());
    }
}

void TestCityTable::perDiemRows()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    const TCityDataRecord tokyo = f.Area("Tokyo", false);
    const TCityDataRecord small = f.Area("Abilene", false);
    t.PutDestCity(tokyo, 1);
    t.PutDestCity(small, 2);
    t.PutDestCity(f.db->USNatCity(), 3);
    t.SetTableType(PDIEM);
    const TCountries &c = f.db->Countries();
    QCOMPARE(double(t.Cell(1, 1)), double(CtryCurrencyCost(c, tokyo.data.allwnc_wh, tokyo.cntryIdx, UsCountryIdx)));
    QCOMPARE(double(t.Cell(1, 2)), double(CtryCurrencyCost(c, tokyo.data.allwnc_woh, tokyo.cntryIdx, UsCountryIdx)));
    for (int r : {1, 2}) {
        const TCityDataRecord &a = t.Row(r);
        QCOMPARE(t.Cell(r, 3), Real48(PerDiemLodgingShortfall(*f.ctx, a, UsCountryIdx)));
        QCOMPARE(t.Cell(r, 4), Real48(PerDiemFoodShortfall(*f.ctx, a, UsCountryIdx)));
        QVERIFY(t.Cell(r, 5).isZero() && t.Cell(r, 6).isZero());
    }
    // The national pattern falls short of itself by nothing.
    QVERIFY(t.Cell(3, 3).isZero() && t.Cell(3, 4).isZero());
    QVERIFY(t.Cell(3, 1).toDouble() > 0);
    // In another currency the per diems are converted, the shortfalls too.
    const int japan = tokyo.cntryIdx;
    t.SetCurrency(japan);
    QCOMPARE(double(t.Cell(1, 1)), double(CtryCurrencyCost(c, tokyo.data.allwnc_wh, japan, japan)));
    QCOMPARE(t.Cell(2, 3), Real48(PerDiemLodgingShortfall(*f.ctx, small, japan)));
}

void TestCityTable::mRule_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("acc");
    QTest::addColumn<QString>("text");
    QTest::newRow("below") << 999999999.0 << 0 << "999,999,999";
    QTest::newRow("at") << 1000000000.0 << 0 << "1,000,000M";
    QTest::newRow("above") << 1234567890.0 << 1 << "1,234,567.9M";
    QTest::newRow("small") << 12345.678 << 1 << "12,345.7";
    QTest::newRow("zero") << 0.0 << 1 << "0.0";
    QTest::newRow("negative") << -1234.5 << 0 << "-1,235";
}

void TestCityTable::mRule()
{
    QFETCH(double, value);
    QFETCH(int, acc);
    QFETCH(QString, text);
    QCOMPARE(TCityTable::CurrencyValueStr(value, acc), text);
}

void TestCityTable::mNoteInReport()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    TVariable v;
    v.id = 11;
    QVERIFY(!t.Is_M_Used());
    QCOMPARE(*TCityTableReport(t).Variable(v), QString());
    t.SetLevel(1, 2000000000.0L);
    QVERIFY(t.Is_M_Used());
    QCOMPARE(*TCityTableReport(t).Variable(v), QStringLiteral("(M = 1,000s)"));
    v.id = 3;
    v.i[1] = 1;
    QCOMPARE(*TCityTableReport(t).Variable(v), QStringLiteral("2,000,000M"));
}

void TestCityTable::reportVariables()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    TVariable v;
    auto ask = [&](int id, int loop = 0, int i1 = 0, int i2 = 0) {
        v.id = id;
        v.loopIdx[1] = loop;
        v.i[1] = qint16(i1);
        v.i[2] = qint16(i2);
        return TCityTableReport(t).Variable(v);
    };
    QCOMPARE(*ask(0), QStringLiteral("Annual Costs"));
    QCOMPARE(*ask(1), t.BaseCityName());
    QCOMPARE(*ask(2), t.CurrencyName());
    QCOMPARE(*ask(4, 7), QStringLiteral("7"));
    QCOMPARE(*ask(5, 1), t.AreaName(1));
    QCOMPARE(*ask(6, 1, 2, 2), TCityTable::CurrencyValueStr(t.Cell(1, 2).toDouble(), 2));
    QCOMPARE(*ask(6, 2, 2, 2), QString());   // an empty row
    QCOMPARE(*ask(7), QStringLiteral("(no file)"));
    QCOMPARE(*ask(10, 1), QStringLiteral("T"));
    QCOMPARE(*ask(10, 2), QStringLiteral("F"));
    QCOMPARE(*ask(999), QString());
    QVERIFY(!ask(12).has_value());
    t.SetValueType(vtPCTDIFF);
    QCOMPARE(*ask(0), QStringLiteral("Cost-of-Living Percent Differentials"));
    // Percentages print one decimal whatever the template asks.
    QCOMPARE(*ask(6, 1, 2, 3), TCityTable::CurrencyValueStr(t.Cell(1, 2).toDouble(), 1));
}

void TestCityTable::exchangeNote()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    QCOMPARE(TCityTableReport(t).CurrencyNote(), QString());
    const TCityDataRecord toronto = f.Area("Toronto", false);
    t.PutDestCity(toronto, 2);
    const TCountries &c = f.db->Countries();
    const QString rate = QString::number(double(EstExchgRate(c, CanadaCountryIdx)), 'f', 5);
    const QString canada = QStringLiteral("1 ") + c.Country(UsCountryIdx)->f.currency + QStringLiteral(" = ") + rate
                           + QLatin1Char(' ') + c.Country(CanadaCountryIdx)->f.currencyPlural;
    QCOMPARE(TCityTableReport(t).CurrencyNote(), canada);
    // Rows of several currencies: a rate for each, once.
    t.PutDestCity(f.Area("Tokyo", false), 3);
    t.PutDestCity(f.Area("Vancouver", false), 4);
    const QString note = TCityTableReport(t).CurrencyNote();
    QVERIFY2(note.startsWith(canada + QStringLiteral("; 1 ") + c.Country(UsCountryIdx)->f.currency + QStringLiteral(" = ")),
             qPrintable(note));
    QCOMPARE(note.count(QStringLiteral("; ")), 1);
    QVERIFY2(note.endsWith(c.Country(f.Area("Tokyo", false).cntryIdx)->f.currencyPlural), qPrintable(note));
}

void TestCityTable::sortKeepsFirstOfEqualsAndMovesEmptyRows()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    const QStringList names = {"Denver", "Boston", "Atlanta", "Chicago"};
    t.PutDestCity(f.Area(names[0], false), 1);
    t.PutDestCity(f.Area(names[1], false), 3);
    t.PutDestCity(f.Area(names[2], false), 4);
    t.PutDestCity(f.Area(names[3], false), 6);
    // With level 2 at 0 every row has the value 0 there: equal values.
    t.SetLevel(2, 0);
    t.SetEarnRec();
    t.CalcAllCities();
    t.SetModified(false);
    t.SetSort(2, true);
    t.SortCityTable();
    for (int r = 1; r <= 4; ++r)
        QVERIFY2(t.AreaName(r).startsWith(names[r - 1]), qPrintable(t.AreaName(r)));
    QCOMPARE(t.LastRow(), 4);
    QVERIFY(t.Modified());
    // By a value: Atlanta is the cheapest of them at the first level.
    t.SetSort(1, true);
    t.SortCityTable();
    for (int r = 2; r <= 4; ++r)
        QVERIFY(t.Cell(r - 1, 1).toDouble() <= t.Cell(r, 1).toDouble());
    t.SetSort(6, false);
    t.SortCityTable();
    for (int r = 2; r <= 4; ++r)
        QVERIFY(t.Cell(r - 1, 6).toDouble() >= t.Cell(r, 6).toDouble());
}

void TestCityTable::sortByNameDescending()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    for (const char *n : {"Boston", "Denver", "Atlanta"})
        t.PutDestCity(f.Area(n, false), t.GetLastRow() + 1);
    t.SetSort(0, false);
    t.SortCityTable();
    QVERIFY(t.AreaName(1).startsWith("Denver"));
    QVERIFY(t.AreaName(2).startsWith("Boston"));
    QVERIFY(t.AreaName(3).startsWith("Atlanta"));
    t.SetSort(0, true);
    t.SortCityTable();
    QVERIFY(t.AreaName(1).startsWith("Atlanta"));
}

void TestCityTable::insertDeleteAndDuplicates()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    t.PutDestCity(f.Area("Denver", false), 2);
    const TCityTable::TCells denver = t.Cells(2);
    f.messages->answers = {TUserMessages::Answer::No};
    QVERIFY(!t.InsertDestCity(f.Area("Boston", false), 2));
    QCOMPARE(f.messages->asked.last(),
             t.AreaName(1) + QStringLiteral(" has already been entered at row 1. Enter another copy?"));
    QCOMPARE(t.LastRow(), 2);
    QVERIFY(t.InsertDestCity(f.Area("Atlanta", false), 2));   // pushes Denver down
    QVERIFY(t.AreaName(3).startsWith("Denver"));
    QCOMPARE(t.Cells(3), denver);
    t.DeleteDestCity(1);
    QVERIFY(t.AreaName(1).startsWith("Atlanta"));
    QCOMPARE(t.LastRow(), 2);
    // A full table drops row 99 on insertion and refuses to append.
    for (int r = 1; r <= 99; ++r)
        t.PutDestCity(f.Area(r % 2 ? "Boston" : "Denver", false), r);
    bool init = true;
    QVERIFY(!t.AddFromBrowser(f.db->Cities().IndexEntry(1), init));
    t.InsertBlankRow(1);
    QVERIFY(t.IsRowEmpty(1));
    QCOMPARE(t.LastRow(), 99);
    QVERIFY(t.AreaName(99).startsWith("Denver"));   // row 98 moved down
    f.messages->answers = {TUserMessages::Answer::No};
    QCOMPARE(t.Clear(false), TUserMessages::Answer::No);
    QCOMPARE(f.messages->asked.last(), QStringLiteral("Delete Entire Table?"));
    QVERIFY(t.HasRows());
    QCOMPARE(t.Clear(false), TUserMessages::Answer::Yes);
    QVERIFY(!t.HasRows() && !t.Modified());
    QVERIFY(t.Empty());
    QCOMPARE(f.messages->shown.last(), QStringLiteral("Table is empty."));
}

void TestCityTable::saveLoadKeepsEmptyRows()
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
    QCOMPARE(FileBytes(path).size(), 11 + 61 + 100 + 3 * 61);
    QCOMPARE(f.file->CTFileName(), QStringLiteral("Trip.mvt"));
    QCOMPARE(FileBytes(BackupFolder(QStringLiteral("MV")) + QStringLiteral("Trip.mvt")), FileBytes(path));

    TTableFixture g;
    TCityTable &u = *g.table;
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

void TestCityTable::olderLayoutMarksModified()
{
    QTemporaryDir dir;
    TTableFixture f;
    TCityTable &t = *f.table;
    const QString boston = f.db->CityName(f.Area("Boston", false), false, 0);
    const QString older = dir.filePath(QStringLiteral("old.mvt"));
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

void TestCityTable::oldNationalNamesRenamed()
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

void TestCityTable::unknownAreasDropped()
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

void TestCityTable::badFileLeavesTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");   // %1: the file
    TTableFixture f;
    const QByteArray good = TableFile(*f.table, kCurrentId, 61, f.table->BaseCityName(), {});
    const QString foreign = QStringLiteral("The file you are attempting to read is not an KVOMV table file.");
    const QString damaged = QStringLiteral("The table file %1 is damaged: its size does not match its layout.");
    QTest::newRow("foreign") << QByteArray("PK\x03\x04 not a table file at all, no, not at all........") << foreign;
    QTest::newRow("empty") << QByteArray() << foreign;
    QTest::newRow("header only") << kCurrentId << damaged;
    QTest::newRow("levels cut") << good.left(good.size() - 1) << damaged;
    // A file cut anywhere in its rows, or run on past its last one.
    const QString boston = f.db->CityName(f.Area("Boston", false), false, 0);
    const QString denver = f.db->CityName(f.Area("Denver", false), false, 0);
    const QByteArray rows = TableFile(*f.table, kCurrentId, 61, f.table->BaseCityName(), {boston, denver});
    QTest::newRow("cut in the first row") << rows.left(178) << damaged;
    QTest::newRow("cut in the last row") << rows.left(rows.size() - 20) << damaged;
    QTest::newRow("one byte more") << rows + '\0' << damaged;
    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred << boston;
    QTest::newRow("100 rows") << TableFile(*f.table, kCurrentId, 61, f.table->BaseCityName(), hundred) << damaged;
    QTest::newRow("older layout cut") << TableFile(*f.table, kOlderId, 51, f.table->BaseCityName(), {boston}).chopped(1)
                                      << damaged;
    QByteArray longName = good;
    longName[11] = char(200);
    QTest::newRow("name longer than its field") << longName << foreign;
    QByteArray hugeLevel = good;
    Real48(1e30L).toBytes(hugeLevel.data() + 11 + 61 + 6);
    QTest::newRow("level beyond reason") << hugeLevel << foreign;
    QByteArray negativeLevel = good;
    Real48(-20000.0L).toBytes(negativeLevel.data() + 11 + 61 + 6);
    QTest::newRow("negative level") << negativeLevel << foreign;
}

void TestCityTable::badFileLeavesTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    t.SetModified(false);
    const QString path = dir.filePath(QStringLiteral("bad.mvt"));
    QVERIFY(WriteBytes(path, bytes));
    QVERIFY(!f.file->LoadFromDisk(path, true));
    QCOMPARE(f.messages->shown, QStringList{message.contains(QLatin1String("%1")) ? message.arg(path) : message});
    QVERIFY(!f.file->LoadFromDisk(path, false));   // quietly at start
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(t.LastRow(), 1);
    QVERIFY(t.AreaName(1).startsWith("Boston"));
    QVERIFY(!t.Modified());
    QVERIFY(!f.file->LoadFromDisk(dir.filePath(QStringLiteral("missing.mvt")), true));
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(FileBytes(path), bytes);
}

void TestCityTable::failedSaveKeepsOldFileAndModified()
{
    TTinyTmpfs fs(64);
    if (!fs.isMounted())
        QSKIP("needs root to mount a tmpfs");
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    const QString path = fs.filePath(QStringLiteral("t.mvt"));
    QVERIFY(f.file->SaveToDisk(path));
    const QByteArray before = FileBytes(path);
    for (int r = 2; r <= 99; ++r)
        t.PutDestCity(f.Area("Denver", false), r);
    QVERIFY(fs.fill(1000));
    QVERIFY(!f.file->SaveToDisk(path));
    QVERIFY(t.Modified());
    QCOMPARE(FileBytes(path), before);
    QVERIFY(f.messages->shown.last().contains(path));
}

void TestCityTable::checkModified()
{
    TTableFixture f;
    TCityTable &t = *f.table;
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
    QCOMPARE(*f.file->CheckModified(), TUserMessages::Answer::Cancel);
}

void TestCityTable::userFileCommandsAndSettingsHooks()
{
    QTemporaryDir config, dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    TTableFixture f;
    TCityTable &t = *f.table;
    TFakeHost host;
    t.SetHost(&host);
    f.file->LoadSettings();   // no value yet: nothing happens
    QVERIFY(!t.HasRows() && f.file->FileDirName().isEmpty());

    QVERIFY(!f.file->UserSaveToDisk());
    QCOMPARE(f.messages->shown.last(), QStringLiteral("Table is empty."));
    t.PutDestCity(f.Area("Boston", false), 1);
    host.saveName = dir.filePath(QStringLiteral("My Trip.MVT"));
    f.messages->answers = {TUserMessages::Answer::Yes};
    QCOMPARE(*f.file->CheckModified(), TUserMessages::Answer::Yes);
    QVERIFY(QFile::exists(host.saveName));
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
    f.file->SetFileDirName(dir.filePath(QStringLiteral("other.mvt")));
    f.messages->answers = {TUserMessages::Answer::Cancel};
    QVERIFY(!f.file->SaveSettings());
    QCOMPARE(settings::TableFileName.get(), dir.filePath(QStringLiteral("other.mvt")));

    host.loadName = host.saveName;
    QVERIFY(f.file->UserLoadFromDisk());
    QCOMPARE(t.LastRow(), 1);
    host.currency = CanadaCountryIdx;
    QVERIFY(t.SetCurrencyPrompt());
    QCOMPARE(t.CurrencyId(), int(CanadaCountryIdx));
    host.currency = 0;
    QVERIFY(!t.SetCurrencyPrompt());
    QCOMPARE(t.CurrencyId(), int(CanadaCountryIdx));
}

void TestCityTable::userDefinedAveragesReloaded()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    const TCityDataRecord boston = f.Area("Boston", false);
    f.db->UserAve().AddToMemory(QStringLiteral("Zz Trip Average"), boston.data, boston.stateIdx, boston.cntryIdx);
    TCityPtr node = nullptr;
    QVERIFY(f.db->Cities()._FindArea(QStringLiteral("Zz Trip Average, User-Defined"), node, false, true));
    const TCityDataRecord average = f.db->Cities().LoadCityColData(*node, false);
    QVERIFY(average.isUserDefined());
    t.PutDestCity(f.Area("Denver", false), 1);
    t.PutDestCity(average, 2);
    const TCityTable::TCells before = t.Cells(2);
    QCOMPARE(before, [&] { t.PutDestCity(boston, 3); return t.Cells(3); }());
    // The editor changes the average's data to Denver's.
    f.db->UserAve().UpdateMemory(QStringLiteral("Zz Trip Average"), t.Row(1).data, t.Row(1).stateIdx, boston.cntryIdx);
    t.ReloadUserDefinedAreas();
    QCOMPARE(t.Cells(2), t.Cells(1));
    QCOMPARE(t.Cells(3), before);   // an ordinary area is left alone
}

void TestCityTable::showCounty()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    t.ShowCounty(1);
    QCOMPARE(f.messages->shown.last(), QStringLiteral("This row does not contain an entry."));
    t.PutDestCity(f.Area("Tokyo", false), 1);
    t.ShowCounty(1);
    QCOMPARE(f.messages->shown.last(), QStringLiteral("There are no counties in this area."));
    const TCityDataRecord atlanta = f.Area("Atlanta", false);
    QVERIFY(atlanta.countyIdx != 0);
    t.PutDestCity(atlanta, 2);
    t.ShowCounty(2);
    QCOMPARE(f.messages->shown.last(), QStringLiteral("County: ") + f.db->Counties().GetName(atlanta.countyIdx));
}

void TestCityTable::accessWord_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("ok");
    QTest::newRow("as built") << "quoll" << DefaultExportAccessWord << true;
    QTest::newRow("upper case") << "QUOLL" << DefaultExportAccessWord << true;
    QTest::newRow("mixed case") << "QuOlL" << DefaultExportAccessWord << true;
    QTest::newRow("short") << "quol" << DefaultExportAccessWord << false;
    QTest::newRow("blank") << "" << DefaultExportAccessWord << false;
    QTest::newRow("from the setting") << "Wombat" << "wombat" << true;
    QTest::newRow("no word") << "" << "" << false;
}

void TestCityTable::accessWord()
{
    QFETCH(QString, typed);
    QFETCH(QString, word);
    QFETCH(bool, ok);
    QCOMPARE(ExportAccessWordMatches(typed, word), ok);
}

void TestCityTable::batchExportHeaderAndLines()
{
    QTemporaryDir dir;
    TTableFixture f;
    TCityTable &t = *f.table;
    f.db->SetShowAreaOption(US_ONLY);
    t.SetValueType(vtPCT);
    t.PutDestCity(f.Area("Boston", false), 1);
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    const TBatchExportResult r = RunBatchExport(t, path);
    QVERIFY2(r.ok(), qPrintable(r.Message()));
    QCOMPARE(r.Message(), QStringLiteral("finished."));
    const QList<QByteArray> lines = FileBytes(path).split('\n');
    QCOMPARE(lines.first(), QByteArray("city,20000,40000,60000,80000,100000,average\r"));
    const int areas = f.db->Cities().GetAreaCount();
    QCOMPARE(r.lines, areas);
    QCOMPARE(lines.size(), areas + 2);   // header, the areas, the empty tail
    // Every line ends with a comma; "City, State" gives two name fields.
    int withState = 0;
    for (int i = 1; i <= areas; ++i) {
        QVERIFY(lines.at(i).endsWith(",\r"));
        withState += lines.at(i).count(',') == 8;
    }
    QVERIFY(withState > 0);
    // The table holds the last area, in row 1, computed as a table row.
    QCOMPARE(t.LastRow(), 1);
    QCOMPARE(BatchExportLine(t, 1).toLatin1() + '\r', lines.at(areas));
    QVERIFY(t.Modified());
    QVERIFY(!QFile::exists(path + QStringLiteral(".partial")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("all.csv")});
}

void TestCityTable::batchExportCancelKeepsFile()
{
    QTemporaryDir dir;
    TTableFixture f;
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    QVERIFY(WriteBytes(path, "the user's own file\n"));
    TCancelAfter cancel(100);
    const TBatchExportResult r = RunBatchExport(*f.table, path, &cancel);
    QCOMPARE(r.status, TBatchExportResult::Status::Cancelled);
    QCOMPARE(FileBytes(path), QByteArray("the user's own file\n"));
    QCOMPARE(r.partialFile, path + QStringLiteral(".partial"));
    const QList<QByteArray> partial = FileBytes(r.partialFile).split('\n');
    QVERIFY(r.lines >= 100);
    QCOMPARE(partial.size(), r.lines + 2);
    QVERIFY(partial.first().startsWith("city,"));
    QVERIFY(r.Message().contains(QStringLiteral("all.csv.partial")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestCityTable::batchExportFullDisk()
{
    TTinyTmpfs fs(64);
    if (!fs.isMounted())
        QSKIP("needs root to mount a tmpfs");
    TTableFixture f;
    const QString path = fs.filePath(QStringLiteral("all.csv"));
    QVERIFY(WriteBytes(path, "keep me\n"));
    const TBatchExportResult r = RunBatchExport(*f.table, path);
    QCOMPARE(r.status, TBatchExportResult::Status::Failed);
    QCOMPARE(FileBytes(path), QByteArray("keep me\n"));
    QVERIFY(r.error.contains(path));
    // The system's reason, not Qt's "Unknown error".
    QVERIFY2(r.error.contains(qt_error_string(ENOSPC)), qPrintable(r.error));
    QCOMPARE(r.partialFile, path + QStringLiteral(".partial"));
    QVERIFY(FileBytes(r.partialFile).startsWith("city,"));
}

void TestCityTable::batchExportRemovesStaleTemporaryFiles()
{
    QTemporaryDir dir;
    TTableFixture f;
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    // Left by killed runs into this file, and files that are not theirs.
    const QStringList stale{QStringLiteral("all.csv.AbC123.movara-tmp"), QStringLiteral("all.csv.zz9ZZ9.movara-tmp")};
    const QStringList kept{QStringLiteral("all.csv.backup"), QStringLiteral("all.csv.AbC123"),
                           QStringLiteral("other.csv.AbC123.movara-tmp"), QStringLiteral("all.csv.AbC1234.movara-tmp")};
    for (const QString &name : stale + kept)
        QVERIFY(WriteBytes(dir.filePath(name), "x"));
    // One named as an export names it.
    QTemporaryFile killed(path + QStringLiteral(".XXXXXX.movara-tmp"));
    killed.setAutoRemove(false);
    QVERIFY(killed.open());
    killed.close();
    QVERIFY(RunBatchExport(*f.table, path).ok());
    QStringList expected = kept;
    expected << QStringLiteral("all.csv");
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
}

QTEST_GUILESS_MAIN(TestCityTable)
#include "tst_citytable.moc"
