/*
 * Tests the two-city comparison report: the variables it prints, the set of PDF files it writes
 * and the charts it prints. Tests open a TScreenFixture on two areas and change its model. Most
 * then build a TReportSetup, which prepares a TTwoCityReport from the model as it stands and reads
 * variables by an id and two indexes. File tests install hooks in a TReportProcessor, write into a
 * temporary folder and check the files, or the text pdftotext pulls from a PDF.
 */
#include "common/screenfixture.h"

#include "common/tinytmpfs.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/errors.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/housingfigures.h"
#include "engine/twocitycycle.h"
#include "engine/currency.h"
#include "report/reportproc.h"
#include "screens/twocity/twocityexport.h"
#include "screens/twocity/twocitygrid.h"
#include "screens/twocity/twocitymodel.h"
#include "screens/twocity/twocityreport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Builds the key the report looks variables up by: the id plus two indexes stored in slots 1 and 2
// of i, cut to qint16, so an index must fit in 16 bits.
TVariable Var(int id, int i1 = 0, int i2 = 0)
{
    TVariable v;
    v.id = id;
    v.i[1] = qint16(i1);
    v.i[2] = qint16(i2);
    return v;
}

// The report's view of the fixture's comparison, templates from the sample data.
struct TReportSetup
{
    // Prepare runs here, before any lookup, so the report reflects the fixture's model at the
    // moment the setup is made; templates come from the sample data folder, given with a trailing
    // slash.
    explicit TReportSetup(TScreenFixture &f)
        : common(*f.cycle, TScreenFixture::SampleDir() + QLatin1Char('/')),
          report(TTwoCityReportInput::FromModel(*f.model), common)
    {
        report.Prepare();
    }
    // Looks up with a null processor, outside any print; r(16, 1, 2) returns variable 16 at
    // indexes 1 and 2 as printed text.
    QString operator()(int id, int i1 = 0, int i2 = 0) { return report.Variable(nullptr, Var(id, i1, i2)); }

    // Declared before report because members are built in declaration order and report's
    // initializer takes common.
    TEngineReportContext common;
    TTwoCityReport report;
};

// Runs pdftotext with -layout to standard output so table rows stay on their lines; waits up to 20
// seconds and returns what was read, which is empty if the tool is absent or fails.
QString PdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A processor printing on a printer without colour.
class TGrayProcessor : public TReportProcessor
{
public:
    // Answering no for every destination sends the chart hooks into their monochrome style while a
    // print runs.
    bool IsColorPrinter(TPrintDestination) const override { return false; }
};

// The data date fails: the footer of a chart page throws mid-run.
class TFailingContext : public TEngineReportContext
{
public:
    using TEngineReportContext::TEngineReportContext;
    QDate DataDate() const override { throw EMyException(QStringLiteral("no date")); }
};
} // namespace

class TestTwoCityReport : public QObject
{
    Q_OBJECT

private slots:
    void userSetAmountsAndNote();
    void exchangeRateNote_data();
    void exchangeRateNote();
    void ownerHousingBlock();
    void negativeDestinationLeavesCellsEmpty();
    void setFiles_data();
    void setFiles();
    void reportTextHoldsGridAmounts();
    void monochromePrintKeepsColours();
    void missingTemplateWritesNoFile();
    void fullDiskLeavesNoPartialSet();
    void longListsRunOverPages();
    void reportKeepsItsSnapshot();
};

void TestTwoCityReport::userSetAmountsAndNote()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.model->EnterOwn(true);
    // Model row 0, column 1 becomes variable 16 at indexes 1, 1, printed with a thousands
    // separator: 5000 reads back as 5,000.
    f.model->SetCostCell(0, 1, QStringLiteral("5000"));
    f.EditArea(1, [](TCityDataRecord &c) { c.houseUser.user[THouseUserRecord::UserIntr] = true; });
    TReportSetup r(f);
    // Variable 30 reads F here and T after the 5,000 cell has been read below, so the user-set
    // note depends on which cells were looked up before it.
    QCOMPARE(r(30), QStringLiteral("F"));
    QCOMPARE(r(16, 1, 1), QStringLiteral("5,000"));
    QCOMPARE(r(17, 1, 2), QString());
    QCOMPARE(r(30), QStringLiteral("T"));
    QCOMPARE(r(17, 1, 1), QStringLiteral("*"));
    // The housing row of an owner carries the mark of a user-set assumption.
    QCOMPARE(r(17, 4, 2), QStringLiteral("*"));
    QCOMPARE(r(17, 4, 1), QString());
    const TCostArray &b = f.cycle->Result().baseCost;
    // The expected share is rebuilt from the engine's base costs: 100 times consumables over the
    // total, passed through Real48::store and FormatNumber, then a percent sign.
    QCOMPARE(r(15, 1), FormatNumber(Real48::store(100.0L * b[CatConsumables].v / b[CatTotal].v), 0, 1, true)
                           + QStringLiteral("%"));
    QCOMPARE(r(18, 1), FormatNumber(Real48::store(static_cast<long double>(b[CatConsumables].v) + b[CatTransport].v
                                                  + b[CatHealth].v), 0, 0, true));
    QCOMPARE(r(18, 4), QStringLiteral("0"));
    QCOMPARE(r(3), QStringLiteral("Own"));
    QCOMPARE(r(19), QStringLiteral("Housing/Util/Prop Tax"));
}

// Each row gives the two areas, whether the destination is shown in Canadian dollars, and the
// expected value of variable 100.
void TestTwoCityReport::exchangeRateNote_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("canadianDollars");
    QTest::addColumn<QString>("note");
    QTest::newRow("one currency, one country") << "United States Average" << "New York" << false << "F";
    QTest::newRow("Canadian destination in dollars of Canada") << "United States Average" << "Canada Average" << true << "T";
}

void TestTwoCityReport::exchangeRateNote()
{
    QFETCH(QString, base);
    QFETCH(QString, dest);
    QFETCH(bool, canadianDollars);
    QFETCH(QString, note);
    TScreenFixture f;
    f.Open(base, dest);
    if (canadianDollars)
        f.model->ChangeCurrency(TTwoCityModel::CurrencyDestOnly, CanadaCountryIdx);
    TReportSetup r(f);
    QCOMPARE(r(100), note);
    QCOMPARE(r(101), QStringLiteral("1.00"));
    if (!canadianDollars)
        return;
    const TCountries &c = f.db->Countries();
    // The rate is Canada's estimated exchange rate over that of the United States; variables 105
    // and 106 then give the plural currency names of the two sides.
    QCOMPARE(r(102), FormatNumber(EstExchgRate(c, CanadaCountryIdx) / EstExchgRate(c, UsCountryIdx), 0, 5, true));
    QCOMPARE(r(105), c.Country(UsCountryIdx)->f.currencyPlural);
    QCOMPARE(r(106), c.Country(CanadaCountryIdx)->f.currencyPlural);
}

void TestTwoCityReport::ownerHousingBlock()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.model->EnterOwn(true);
    THouseUserRecord h;
    // Sets the base area's interest to 6.5, flags it as user-set and keeps a copy of the edited
    // housing record in h.
    f.EditArea(0, [&h](TCityDataRecord &c) {
        c.houseUser.intr = 6.5L;
        c.houseUser.user[THouseUserRecord::UserIntr] = true;
        h = c.houseUser;
    });
    // The copy becomes the context's saved base record, and CalculateCOL(0) reprices, before the
    // report takes its snapshot.
    f.ctx->savedBase = h;
    f.model->CalculateCOL(0);
    TReportSetup r(f);
    // As with variable 30, this note reads F until the marked interest cell has been read, then T.
    QCOMPARE(r(303), QStringLiteral("F"));
    QCOMPARE(r(300, 1, 2), QStringLiteral("6.500"));
    QCOMPARE(r(302, 1, 2), QStringLiteral("*"));
    QCOMPARE(r(302, 1, 1), QString());
    QCOMPARE(r(302, 2, 2), QString());
    QCOMPARE(r(303), QStringLiteral("T"));
    QCOMPARE(r(300, 1, 1), QStringLiteral("80.0"));
    QCOMPARE(r(300, 2, 2), QStringLiteral("30"));
    // Interest and principal make up the payments; the total adds the
    // three percentage costs and the utilities to them, as printed.
    const THouseReportBlock &b = r.report.baseHouse;
    QCOMPARE(double(b.a[3] + b.a[4]), double(b.a[5]));
    // For the base block (300) and destination block (301), items 5 to 9 are read back as printed,
    // commas removed and summed; item 10 must print that sum, e.g. 1,200 and 300 give 1,500.
    for (int id : {300, 301}) {
        long double t = 0;
        for (int j : {5, 6, 7, 8, 9})
            t += r(id, 2, j).remove(QLatin1Char(',')).toDouble();
        QCOMPARE(r(id, 2, 10), FormatNumber(t, 0, 0, true));
    }
    QVERIFY(double(b.a[1]) > 0);
    // The printed total is the housing window's, in either currency.
    const TPricingResult &res = f.cycle->Result();
    // A second computation: THousePay from each side's area and home value, loaded before Update,
    // gives the totals the report must match.
    THousePay base(f.db->Countries(), f.cycle->Base(), res.baseCost[CatHomeValue].v);
    THousePay dest(f.db->Countries(), f.cycle->Dest(), res.destCost[CatHomeValue].v);
    base.LoadEntries();
    dest.LoadEntries();
    QCOMPARE(r(300, 2, 10), FormatNumber(base.Update().total, 0, 0, true));
    QCOMPARE(r(301, 2, 10), FormatNumber(dest.Update().total, 0, 0, true));
}

void TestTwoCityReport::negativeDestinationLeavesCellsEmpty()
{
    TScreenFixture f;
    f.Open(QStringLiteral("Hong Kong Average"), QStringLiteral("India Average"));
    // At 31,000 of earnings the destination's cost goes negative, as NegDestCost confirms before
    // the report is built.
    QVERIFY(f.model->EnterEarnings(31000));
    QVERIFY(f.model->NegDestCost());
    TReportSetup r(f);
    // Rows 6, 7 and 9 keep their base amount in column 1 but leave columns 2 and 3 empty; row 5
    // still prints a destination value.
    for (int row : {6, 7, 9}) {
        QVERIFY(!r(16, row, 1).isEmpty());
        QCOMPARE(r(16, row, 2), QString());
        QCOMPARE(r(16, row, 3), QString());
    }
    QVERIFY(!r(16, 5, 2).isEmpty());
    QCOMPARE(r(404), QStringLiteral("F"));
}

// Three files are expected in every row; owning adds the housing-assumptions file and a
// user-defined destination adds the user-defined cities file.
void TestTwoCityReport::setFiles_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("average");
    QTest::addColumn<QStringList>("written");
    const QStringList always = {"MVCOLReport.pdf", "MVColGraph.pdf", "MVPieChart.pdf"};
    QTest::newRow("renter") << false << false << always;
    QTest::newRow("owner") << true << false << always + QStringList{"MVHousingAssumptions.pdf"};
    QTest::newRow("renter, average") << false << true << always + QStringList{"MVUserDefinedCities.pdf"};
    QTest::newRow("owner, average") << true << true
                                    << always + QStringList{"MVHousingAssumptions.pdf", "MVUserDefinedCities.pdf"};
}

void TestTwoCityReport::setFiles()
{
    QFETCH(bool, own);
    QFETCH(bool, average);
    QFETCH(QStringList, written);
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("New York"));
    f.model->EnterOwn(own);
    if (average)
        f.EditArea(1, [](TCityDataRecord &c) { c.stateIdx = UserDefStateIdx; });
    QTemporaryDir out;
    TReportSetup r(f);
    TTwoCityCharts charts = TTwoCityCharts::From(*f.cycle, own);
    TReportProcessor proc;
    proc.Encrypted = true;
    QList<int> steps;
    const QStringList names = WriteTwoCitySet(proc, r.report, charts, r.common, out.path(), QStringLiteral("Movara"),
                                              [&steps](int p) { steps << p; });
    // The returned names equal the fixed TwoCitySetNames list in every row while the files on disk
    // vary, so a listed name does not mean its file was written.
    QCOMPARE(names, TwoCitySetNames());
    QStringList present = QDir(out.path()).entryList(QDir::Files);
    std::sort(present.begin(), present.end());
    std::sort(written.begin(), written.end());
    QCOMPARE(present, written);
    QCOMPARE(steps.first(), 20);
    QCOMPARE(steps.last(), 100);
    // A second set beside the first takes names of its own.
    const QStringList again = WriteTwoCitySet(proc, r.report, charts, r.common, out.path(), QStringLiteral("Movara"));
    QCOMPARE(again.first(), QStringLiteral("MVCOLReport2.pdf"));
    QCOMPARE(again.last(), QStringLiteral("MVMethod.pdf"));
}

void TestTwoCityReport::reportTextHoldsGridAmounts()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.model->SetCostCell(1, 2, QStringLiteral("12345"));
    TReportSetup r(f);
    QTemporaryDir out;
    TReportProcessor proc;
    proc.Encrypted = true;
    // Install connects the report's variables to the processor and must come before WriteReportPdf
    // prints the template.
    r.report.Install(proc);
    const QString pdf = out.filePath(QStringLiteral("r.pdf"));
    WriteReportPdf(proc, r.common.ProgramDir(), QStringLiteral("Relocation Analysis Report"),
                   QStringLiteral("twocity.prt"), pdf, QStringLiteral("Movara"));
    const QString text = PdfText(pdf);
    TTwoCityGridModel grid(*f.model);
    // Every non-empty grid cell in columns 1 to 3 must appear in the extracted text, so report and
    // grid format amounts alike.
    for (int row = 0; row < TTwoCityModel::TableRows; ++row)
        for (int col = 1; col <= 3; ++col) {
            const QString cell = grid.CellText(row, col);
            if (!cell.isEmpty())
                QVERIFY2(text.contains(cell), qPrintable(QStringLiteral("row %1 col %2: ").arg(row).arg(col) + cell));
        }
    // The extracted layout may or may not put a space between amount and mark, so both forms pass.
    QVERIFY(text.contains(QStringLiteral("12,345*")) || text.contains(QStringLiteral("12,345 *")));
    QVERIFY(text.contains(QStringLiteral("Set by the user")));
    QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
}

void TestTwoCityReport::monochromePrintKeepsColours()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    TEngineReportContext common(*f.cycle, TScreenFixture::SampleDir() + QLatin1Char('/'));
    TTwoCityCharts charts = TTwoCityCharts::From(*f.cycle, false);
    QTemporaryDir out;
    TGrayProcessor proc;
    proc.Encrypted = true;
    InstallChartHooks(proc, charts, common);
    bool grayWhileDrawing = false;
    // Wraps the installed custom-draw hook so the chart style is sampled just before each custom
    // item is drawn mid-print.
    const auto paint = proc.OnCustom;
    proc.OnCustom = [&](TReportProcessor &p, int id, const QRect &r, const QString &t, QPainter &c) {
        grayWhileDrawing = charts.style.monochrome && charts.style.destStyle == Qt::DashLine;
        paint(p, id, r, t, c);
    };
    proc.InitProperties(QStringLiteral("g"), TScreenFixture::SampleDir() + QStringLiteral("/MainGr1.prt"), true, true,
                        nullptr);
    proc.PrintToPDF(out.filePath(QStringLiteral("g.pdf")), QStringLiteral("a"), QStringLiteral("b"));
    QVERIFY(grayWhileDrawing);
    QVERIFY(charts.style == TChartStyle());

    // A print that fails after the switch still gives the colours back.
    TFailingContext failing(*f.cycle, TScreenFixture::SampleDir() + QLatin1Char('/'));
    // The failing context throws partway through the chart print; the style must still come back
    // to default and no PDF may remain.
    QVERIFY_THROWS_EXCEPTION(EMovaraError, WriteChartsPdf(proc, charts, failing, false,
                                                          out.filePath(QStringLiteral("p.pdf")), QStringLiteral("b")));
    QVERIFY(charts.style == TChartStyle());
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("p.pdf"))));
}

void TestTwoCityReport::missingTemplateWritesNoFile()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    QTemporaryDir empty, out;
    // The template folder is empty, so the write throws and must leave the output folder empty.
    TEngineReportContext common(*f.cycle, empty.path() + QLatin1Char('/'));
    TTwoCityReport report(TTwoCityReportInput::FromModel(*f.model), common);
    TTwoCityCharts charts = TTwoCityCharts::From(*f.cycle, false);
    TReportProcessor proc;
    proc.Encrypted = true;
    QVERIFY_THROWS_EXCEPTION(EMovaraError, WriteTwoCitySet(proc, report, charts, common, out.path(), QStringLiteral("b")));
    QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

void TestTwoCityReport::fullDiskLeavesNoPartialSet()
{
    // Needs root to mount the small tmpfs; once filled, the set cannot fit, the write throws and
    // no file of the set may remain.
    TTinyTmpfs disk(64);
    if (!disk.isMounted())
        QSKIP("needs root to mount a small tmpfs");
    QVERIFY(disk.fill(50 * 1024));
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    TReportSetup r(f);
    TTwoCityCharts charts = TTwoCityCharts::From(*f.cycle, false);
    TReportProcessor proc;
    proc.Encrypted = true;
    QVERIFY_THROWS_EXCEPTION(EMovaraError,
                             WriteTwoCitySet(proc, r.report, charts, r.common, disk.path(), QStringLiteral("b")));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList());
}

void TestTwoCityReport::longListsRunOverPages()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    TEngineReportContext common(*f.cycle, TScreenFixture::SampleDir() + QLatin1Char('/'));
    TTwoCityReportInput in = TTwoCityReportInput::FromModel(*f.model);
    // Replaces the base list with 100 long names so the userdef.prt list must run onto further
    // pages.
    in.baseList.clear();
    for (int k = 1; k <= 100; ++k)
        in.baseList << QStringLiteral("Included Area Number %1, With A Rather Long Name For Its Column").arg(k);
    TTwoCityReport report(in, common);
    TReportProcessor proc;
    proc.Encrypted = true;
    report.Install(proc);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("u.pdf"));
    WriteReportPdf(proc, common.ProgramDir(), QStringLiteral("User-Defined City List Report"),
                   QStringLiteral("userdef.prt"), pdf, QStringLiteral("Movara"));
    const QString text = PdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("100.")));
    QVERIFY(text.contains(QStringLiteral("Page 3 of 3")) || text.contains(QStringLiteral("Page 2 of 2")));
    // If the environment variable names a folder, a copy of the PDF is kept there for viewing.
    if (!qEnvironmentVariableIsEmpty("MOVARA_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("MOVARA_KEEP_PDF") + QStringLiteral("/userdef100.pdf"));
}

// A report prints the comparison as it was when it started, whatever the
// screen prices meanwhile.
void TestTwoCityReport::reportKeepsItsSnapshot()
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    TReportSetup r(f);
    const QString earnings = r(8), total = r(16, 7, 2), taxes = r(16, 5, 1);
    QVERIFY(f.model->EnterEarnings(150000));
    // A setup built after the change sees a new total, so the change took effect; r, built before
    // it, still prints its first values.
    QVERIFY(TReportSetup(f)(16, 7, 2) != total);
    QCOMPARE(r(8), earnings);
    QCOMPARE(r(16, 7, 2), total);
    QCOMPARE(r(16, 5, 1), taxes);
}

QTEST_MAIN(TestTwoCityReport)
#include "tst_twocityreport.moc"
