/*
 * Tests TCityTable, a table of destination areas priced at five earnings levels plus an average
 * column, in costs, percent, percent-differential and per diem modes. Each test builds a
 * TTableFixture, which supplies the database, engine context, recording messages and the table.
 * Tests place areas with PutDestCity and then check cells, cell texts, sorting, row editing and
 * report variables. Other tests cover the export access word and RunBatchExport. Export writes the
 * target through a temporary or ".partial" file, and a cancelled or failed run leaves an existing
 * target byte for byte as it was.
 */
#include "tablefixture.h"

#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/userave.h"
#include "base/fileutil.h"
#include "base/real48.h"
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
#include "screens/table/citytablereport.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>

using eng::L;

namespace {
// Progress returns true while fewer than n areas are done and false from n on; RunBatchExport
// reports Cancelled once it gets false.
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
    // No GUI is needed, but test mode keeps standard paths away from the user's real locations.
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
    void showCounty();
    void userDefinedAveragesReloaded();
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
    // A new table's five levels run 20,000 to 100,000 in steps of 20,000. The local value and the
    // US value are equal because the currency starts as US.
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(double(t.Earn(i).v), 20000.0 * i);
        QCOMPARE(double(t.Earn(i).usv), 20000.0 * i);
    }
    QCOMPARE(t.BaseCity().city, f.db->USNatCity().city);
    QCOMPARE(t.CurrencyId(), int(UsCountryIdx));
    QCOMPARE(t.ValueType(), vtCOSTS);
    QCOMPARE(t.TableType(), COL);
    // LastRow 0 means no row is filled.
    QCOMPARE(t.LastRow(), 0);
    QVERIFY(!t.Modified());
    QVERIFY(!t.HasRows());
}

void TestCityTable::destinationIsBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("valueType");
    // (none; the column comment already explains it)
    QTest::addColumn<bool>("level");   // the level itself, else `value`
    QTest::addColumn<double>("value");
    // Each base is paired with three value types. In costs the destination costs the level itself,
    // in percent 100, and in percent-differential 0.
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
    // The same area is placed as the destination in row 1, so each cell compares the base with
    // itself.
    t.PutDestCity(f.Area(base, false), 1);
    // For dollar areas the level itself, but for the base area's stored cost
    // at the level (a 6-byte real), which may leave the last place of the
    // cell's own 6-byte real; elsewhere the exchange-rate round trip of the
    // stored levels leaves a trace far below what is shown.
    const bool exact = b.cntryIdx == UsCountryIdx;
    for (int i = 1; i <= 6; ++i) {
        // Column 6 is the average of the five levels: (20,000+40,000+60,000+80,000+100,000)/5 =
        // 60,000, which equals Earn(3).
        const double want = level ? double(t.Earn(i == 6 ? 3 : i).v) : value;
        if (exact)
            QVERIFY2(qAbs(double(t.Cell(1, i)) - want) <= qMax(qAbs(want), 100.0) * 0x1p-38,
                     qPrintable(QString::number(double(t.Cell(1, i)), 'g', 17)));
        // Costs print without decimals and the two percent types with one.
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
    // The earnings are taken in US dollars, the unit EnterEarnings receives.
    const long double e = L(t.Earn(level).usv);
    // This precondition keeps each row below the base area's fourth data level, where the
    // comparison is meant to hold.
    QVERIFY(e <= L(t.BaseAreaCost(4)));
    // A row's value is the local cost plus the level's equalisation amount.
    const long double row = L(t.LocalCalcCol(d, level, false)) + L(t.EqualizeVal(level));

    TTwoCityCycle cycle(*f.ctx);
    cycle.Start(f.Area(base, true), d);
    cycle.SetTotalCostEqualsEarnings(false);
    QString error;
    QVERIFY(cycle.EnterEarnings(e, &error));
    // The two values are compared in whole cents, after rounding each times 100.
    QCOMPARE(qRound64(double(row) * 100.0), qRound64(double(cycle.Result().destCost[CatTotal].defv) * 100.0));
}

void TestCityTable::zeroLevelLeftOutOfAverage()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    t.PutDestCity(f.Area("Boston", false), 1);
    // The levels are set first, then the earnings record is rebuilt, then every row is
    // recalculated. Skipping a step leaves cells priced at the old level.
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
    // The average takes only the four nonzero levels, so it divides by 4, not 5.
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
    // The record is emptied except sqftFac, so Atlanta's costs vanish while the area stays the
    // same.
    free.data = TcolDataType();
    free.data.sqftFac = 1;
    // A precondition: the lowest-level cost is 0 or below.
    QVERIFY(double(t.LocalCalcCol(free, 1, false)) <= 0.0);
    for (TValueType vt : {vtCOSTS, vtPCT, vtPCTDIFF}) {
        t.SetValueType(vt);
        t.PutDestCity(free, 1);
        // A row that would be negative is stored as all zero, in every value type.
        for (int i = 1; i <= 6; ++i)
            QVERIFY(t.Cell(1, i).isZero());
        // Only costs and percent are checked for blank texts.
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
    // In per diem mode, columns 1 and 2 hold Tokyo's allwnc_wh and allwnc_woh, converted from its
    // own currency to US.
    QCOMPARE(double(t.Cell(1, 1)), double(CtryCurrencyCost(c, tokyo.data.allwnc_wh, tokyo.cntryIdx, UsCountryIdx)));
    QCOMPARE(double(t.Cell(1, 2)), double(CtryCurrencyCost(c, tokyo.data.allwnc_woh, tokyo.cntryIdx, UsCountryIdx)));
    for (int r : {1, 2}) {
        const TCityDataRecord &a = t.Row(r);
        // Columns 3 and 4 are the lodging and food shortfalls for the row's area, and 5 and 6 stay
        // zero.
        QCOMPARE(t.Cell(r, 3), Real48(PerDiemLodgingShortfall(*f.ctx, a, UsCountryIdx)));
        QCOMPARE(t.Cell(r, 4), Real48(PerDiemFoodShortfall(*f.ctx, a, UsCountryIdx)));
        QVERIFY(t.Cell(r, 5).isZero() && t.Cell(r, 6).isZero());
    }
    // The national pattern falls short of itself by nothing.
    QVERIFY(t.Cell(3, 3).isZero() && t.Cell(3, 4).isZero());
    QVERIFY(t.Cell(3, 1).toDouble() > 0);
    // In another currency the per diems are converted, the shortfalls too.
    const int japan = tokyo.cntryIdx;
    // After the currency changes, the same cells are converted into Tokyo's currency, and so are
    // the shortfalls.
    t.SetCurrency(japan);
    QCOMPARE(double(t.Cell(1, 1)), double(CtryCurrencyCost(c, tokyo.data.allwnc_wh, japan, japan)));
    QCOMPARE(t.Cell(2, 3), Real48(PerDiemLodgingShortfall(*f.ctx, small, japan)));
}

void TestCityTable::mRule_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("acc");
    QTest::addColumn<QString>("text");
    // Values of 1,000,000,000 and more are shown in thousands with an M suffix, so 1,000,000,000
    // becomes "1,000,000M" and 1,234,567,890 at one decimal becomes "1,234,567.9M".
    QTest::newRow("below") << 999999999.0 << 0 << "999,999,999";
    QTest::newRow("at") << 1000000000.0 << 0 << "1,000,000M";
    QTest::newRow("above") << 1234567890.0 << 1 << "1,234,567.9M";
    QTest::newRow("small") << 12345.678 << 1 << "12,345.7";
    QTest::newRow("zero") << 0.0 << 1 << "0.0";
    // -1234.5 at no decimals rounds away from zero, to -1,235.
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
    // Variable 11 gives the M note, empty until some level reaches the M range.
    v.id = 11;
    QVERIFY(!t.Is_M_Used());
    QCOMPARE(*TCityTableReport(t).Variable(v), QString());
    // A level of 2,000,000,000 turns the note on. Variable 3, with i[1] set to level 1, then shows
    // the level as "2,000,000M".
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
    // Each call sets the variable's id, loop index and two arguments, then asks a fresh report for
    // it.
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
    // Variable 6 gives the cell at the loop's row and column i[1], printed with i[2] decimals.
    QCOMPARE(*ask(6, 1, 2, 2), TCityTable::CurrencyValueStr(t.Cell(1, 2).toDouble(), 2));
    QCOMPARE(*ask(6, 2, 2, 2), QString());   // an empty row
    QCOMPARE(*ask(7), QStringLiteral("(no file)"));
    QCOMPARE(*ask(10, 1), QStringLiteral("T"));
    QCOMPARE(*ask(10, 2), QStringLiteral("F"));
    // An unknown id gives an empty string.
    QCOMPARE(*ask(999), QString());
    // Variable 12, by contrast, gives no value at all, which is different from an empty string.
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
    // With only US rows, there is no exchange note.
    QCOMPARE(TCityTableReport(t).CurrencyNote(), QString());
    const TCityDataRecord toronto = f.Area("Toronto", false);
    t.PutDestCity(toronto, 2);
    const TCountries &c = f.db->Countries();
    const QString rate = QString::number(double(EstExchgRate(c, CanadaCountryIdx)), 'f', 5);
    // The note reads "1 <US currency> = <rate to 5 decimals> <Canadian currency plural>".
    const QString canada = QStringLiteral("1 ") + c.Country(UsCountryIdx)->f.currency + QStringLiteral(" = ") + rate
                           + QLatin1Char(' ') + c.Country(CanadaCountryIdx)->f.currencyPlural;
    QCOMPARE(TCityTableReport(t).CurrencyNote(), canada);
    // Rows of several currencies: a rate for each, once.
    t.PutDestCity(f.Area("Tokyo", false), 3);
    t.PutDestCity(f.Area("Vancouver", false), 4);
    const QString note = TCityTableReport(t).CurrencyNote();
    // Vancouver is Canadian too, so Canada's rate appears once, followed by Tokyo's. A single "; "
    // separator shows there are exactly two rates.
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
    // The areas fill rows 1, 3, 4 and 6, leaving rows 2 and 5 empty for the sort to squeeze out.
    t.PutDestCity(f.Area(names[0], false), 1);
    t.PutDestCity(f.Area(names[1], false), 3);
    t.PutDestCity(f.Area(names[2], false), 4);
    t.PutDestCity(f.Area(names[3], false), 6);
    // With level 2 at 0 every row has the value 0 there: equal values.
    t.SetLevel(2, 0);
    t.SetEarnRec();
    t.CalcAllCities();
    // Cleared first, so the later Modified check shows that sorting itself sets the flag.
    t.SetModified(false);
    // Every row is 0 at level 2, so the sort keeps the placement order, and the empty rows are
    // removed, leaving LastRow 4.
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
    // Column 0 sorts by area name; false sorts descending.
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
    // The queued No declines the second copy of Boston. The question names the row already holding
    // it.
    f.messages->answers = {TUserMessages::Answer::No};
    QVERIFY(!t.InsertDestCity(f.Area("Boston", false), 2));
    QCOMPARE(f.messages->asked.last(),
             t.AreaName(1) + QStringLiteral(" has already been entered at row 1. Enter another copy?"));
    QCOMPARE(t.LastRow(), 2);
    // Inserting at row 2 pushes Denver to row 3 with its cells unchanged.
    QVERIFY(t.InsertDestCity(f.Area("Atlanta", false), 2));   // pushes Denver down
    QVERIFY(t.AreaName(3).startsWith("Denver"));
    QCOMPARE(t.Cells(3), denver);
    // Deleting row 1 shifts the rows up, so Atlanta moves to row 1 and LastRow becomes 2.
    t.DeleteDestCity(1);
    QVERIFY(t.AreaName(1).startsWith("Atlanta"));
    QCOMPARE(t.LastRow(), 2);
    // A full table drops row 99 on insertion and refuses to append.
    for (int r = 1; r <= 99; ++r)
        t.PutDestCity(f.Area(r % 2 ? "Boston" : "Denver", false), r);
    bool init = true;
    QVERIFY(!t.AddFromBrowser(f.db->Cities().IndexEntry(1), init));
    // Inserting a blank row 1 drops the old row 99, Boston, so the old row 98, Denver, becomes row
    // 99.
    t.InsertBlankRow(1);
    QVERIFY(t.IsRowEmpty(1));
    QCOMPARE(t.LastRow(), 99);
    QVERIFY(t.AreaName(99).startsWith("Denver"));   // row 98 moved down
    f.messages->answers = {TUserMessages::Answer::No};
    QCOMPARE(t.Clear(false), TUserMessages::Answer::No);
    QCOMPARE(f.messages->asked.last(), QStringLiteral("Delete Entire Table?"));
    QVERIFY(t.HasRows());
    // With the queued No used up, the next answer is Yes, and the table is cleared and left
    // unmodified.
    QCOMPARE(t.Clear(false), TUserMessages::Answer::Yes);
    QVERIFY(!t.HasRows() && !t.Modified());
    QVERIFY(t.Empty());
    QCOMPARE(f.messages->shown.last(), QStringLiteral("Table is empty."));
}

void TestCityTable::userDefinedAveragesReloaded()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    const TCityDataRecord boston = f.Area("Boston", false);
    // The average is created in memory with Boston's data, so its row must first equal a Boston
    // row.
    f.db->UserAve().AddToMemory(QStringLiteral("Zz Trip Average"), boston.data, boston.stateIdx, boston.cntryIdx);
    TCityPtr node = nullptr;
    QVERIFY(f.db->Cities()._FindArea(QStringLiteral("Zz Trip Average, User-Defined"), node, false, true));
    const TCityDataRecord average = f.db->Cities().LoadCityColData(*node, false);
    QVERIFY(average.isUserDefined());
    t.PutDestCity(f.Area("Denver", false), 1);
    t.PutDestCity(average, 2);
    const TCityTable::TCells before = t.Cells(2);
    // The lambda puts Boston in row 3 and returns those cells, for comparison with the average's
    // row.
    QCOMPARE(before, [&] { t.PutDestCity(boston, 3); return t.Cells(3); }());
    // The editor changes the average's data to Denver's.
    f.db->UserAve().UpdateMemory(QStringLiteral("Zz Trip Average"), t.Row(1).data, t.Row(1).stateIdx, boston.cntryIdx);
    // Reloading refreshes only the rows holding user-defined averages.
    t.ReloadUserDefinedAreas();
    QCOMPARE(t.Cells(2), t.Cells(1));
    QCOMPARE(t.Cells(3), before);   // an ordinary area is left alone
}

void TestCityTable::showCounty()
{
    TTableFixture f;
    TCityTable &t = *f.table;
    // Each case reports through a shown message: an empty row, an area without counties, and
    // Atlanta's county name.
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
    // Typed text matches the word case-insensitively. A shorter or blank entry fails, and an empty
    // word matches nothing, not even blank input.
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
    // US_ONLY limits which areas are exported. The area count below is compared with the number of
    // lines written.
    f.db->SetShowAreaOption(US_ONLY);
    t.SetValueType(vtPCT);
    t.PutDestCity(f.Area("Boston", false), 1);
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    const TBatchExportResult r = RunBatchExport(t, path);
    QVERIFY2(r.ok(), qPrintable(r.Message()));
    QCOMPARE(r.Message(), QStringLiteral("finished."));
    const QList<QByteArray> lines = FileBytes(path).split('\n');
    // The header lists the five levels and "average". Lines end in CRLF, so splitting on \n leaves
    // \r on each line.
    QCOMPARE(lines.first(), QByteArray("city,20000,40000,60000,80000,100000,average\r"));
    const int areas = f.db->Cities().GetAreaCount();
    QCOMPARE(r.lines, areas);
    // The count is the header, one line per area, and the empty piece after the last newline, for
    // example 3 areas give 5 pieces.
    QCOMPARE(lines.size(), areas + 2);   // header, the areas, the empty tail
    // Every line ends with a comma; "City, State" gives two name fields.
    int withState = 0;
    for (int i = 1; i <= areas; ++i) {
        QVERIFY(lines.at(i).endsWith(",\r"));
        // A line has its name, six values and a trailing comma, so 7 commas. A "City, State" name
        // adds one, making 8.
        withState += lines.at(i).count(',') == 8;
    }
    QVERIFY(withState > 0);
    // The table holds the last area, in row 1, computed as a table row.
    QCOMPARE(t.LastRow(), 1);
    // Export leaves the last area in row 1, and its line is rebuilt from that row to match the
    // file's last area line.
    QCOMPARE(BatchExportLine(t, 1).toLatin1() + '\r', lines.at(areas));
    QVERIFY(t.Modified());
    // A finished export leaves only the target, with no partial or temporary files.
    QVERIFY(!QFile::exists(path + QStringLiteral(".partial")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("all.csv")});
}

void TestCityTable::batchExportCancelKeepsFile()
{
    QTemporaryDir dir;
    TTableFixture f;
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    // The target already exists; a cancelled export must not touch it.
    QVERIFY(WriteBytes(path, "the user's own file\n"));
    // The run cancels once 100 areas are done, so at least 100 lines are written to the partial
    // file.
    TCancelAfter cancel(100);
    const TBatchExportResult r = RunBatchExport(*f.table, path, &cancel);
    QCOMPARE(r.status, TBatchExportResult::Status::Cancelled);
    QCOMPARE(FileBytes(path), QByteArray("the user's own file\n"));
    QCOMPARE(r.partialFile, path + QStringLiteral(".partial"));
    const QList<QByteArray> partial = FileBytes(r.partialFile).split('\n');
    QVERIFY(r.lines >= 100);
    // The partial file holds the header, r.lines area lines and the empty tail.
    QCOMPARE(partial.size(), r.lines + 2);
    QVERIFY(partial.first().startsWith("city,"));
    QVERIFY(r.Message().contains(QStringLiteral("all.csv.partial")));
    // Exactly two files remain: the untouched target and its ".partial".
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestCityTable::batchExportFullDisk()
{
    // The file system is far too small for a full export, so writing fails with ENOSPC.
    TTinyTmpfs fs(64);
    if (!fs.isMounted())
        QSKIP("needs root to mount a tmpfs");
    TTableFixture f;
    const QString path = fs.filePath(QStringLiteral("all.csv"));
    QVERIFY(WriteBytes(path, "keep me\n"));
    const TBatchExportResult r = RunBatchExport(*f.table, path);
    QCOMPARE(r.status, TBatchExportResult::Status::Failed);
    // A failed run keeps the old target and leaves a partial file beginning with the header.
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
    // After a successful export, the stale files are gone, including this one, and the kept files
    // plus all.csv are all that remain.
    QVERIFY(RunBatchExport(*f.table, path).ok());
    QStringList expected = kept;
    expected << QStringLiteral("all.csv");
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
}

// The GUI-less main builds no widget application, since these tests create no widgets.
QTEST_GUILESS_MAIN(TestCityTable)
#include "tst_citytable.moc"
