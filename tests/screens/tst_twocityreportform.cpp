/*
 * Tests the two-city form's report actions through a TFormFixture: e-mailing the exported set, the
 * pie chart colours, a cancelled print dialog and printing the bar graph page to PDF. Tests that
 * write files copy the sample templates into a temporary folder and point the fixture's program
 * folder at it, with a trailing slash. After printing or cancelling, the form's printed chart
 * style must be back at a default TChartStyle.
 */
#include "formfixture.h"

#include "common/widgettest.h"
#include "report/ui/printdlgs.h"
#include "screens/twocity/twocityexport.h"
#include "screens/ui/twocitycharts_ui.h"
#include "screens/ui/twocityform.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A program folder holding the report templates of the sample data.
void CopyTemplates(const QString &to)
{
    // Copies only .prt files; QFile::copy leaves an existing file alone and failures are ignored.
    const QDir from(TScreenFixture::SampleDir());
    for (const QString &n : from.entryList({QStringLiteral("*.prt")}, QDir::Files))
        QFile::copy(from.filePath(n), QDir(to).filePath(n));
}
} // namespace

class TestTwoCityReportForm : public QObject
{
    Q_OBJECT

private slots:
    void exportHandsTheSetToTheMainWindow();
    void piesTakeOneColourPerCategory();
    void cancelledPrintDialogPrintsNothing();
    void barGraphPageToPdf();
};

void TestTwoCityReportForm::exportHandsTheSetToTheMainWindow()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    QTemporaryDir dir;
    CopyTemplates(dir.path());
    f.report.programDir = dir.path() + QLatin1Char('/');
    f.form->SendEmail(true);
    QCOMPARE(f.main.emailed.size(), 1);
    const TFakeMainWindow::EmailCall &call = f.main.emailed.first();
    QCOMPARE(call.files, TwoCitySetNames());
    QVERIFY(call.form == TEmailForm::TwoCity);
    QVERIFY(call.exportOnly);
    QVERIFY(!call.fullPaths);
    // A renter without user-defined averages: no housing file, no list.
    for (int k = 0; k < SlotMethod; ++k)
        QCOMPARE(QFileInfo::exists(dir.filePath(call.files.at(k))), k < SlotHousing);
}

void TestTwoCityReportForm::piesTakeOneColourPerCategory()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.form->resize(633, 553);
    f.form->show();
    f.form->PageControl1->setCurrentWidget(f.form->PieSheet);
    // Lets the tab switch and layout happen so the pie slices have their colours before they are
    // read.
    QCoreApplication::processEvents();
    QSet<QRgb> colours;
    for (QPieSlice *s : f.form->BaseChart->Series()->slices())
        colours.insert(s->color().rgb());
    // A set as large as the slice count means no two slices share a colour.
    QCOMPARE(colours.size(), f.form->BaseChart->Series()->count());
    QVERIFY(colours.size() >= 5);
    SaveScreenshot(f.form, QStringLiteral("twocityreport"), QStringLiteral("pies"));
}

void TestTwoCityReportForm::cancelledPrintDialogPrintsNothing()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.form->PageControl1->setCurrentWidget(f.form->GraphSheet);
    bool seen = false;
    // Registered before PrintScreen because the modal dialog blocks; the handler rejects it as a
    // user cancel would.
    WhenModalUp("TGenPrintDlg", [&seen](QWidget *w) {
        seen = true;
        static_cast<QDialog *>(w)->reject();
    });
    f.form->PrintScreen();
    QVERIFY(seen);
    QVERIFY(f.form->PrintedCharts().style == TChartStyle());
    QVERIFY(f.messages->shown.isEmpty());
}

void TestTwoCityReportForm::barGraphPageToPdf()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    QTemporaryDir dir;
    CopyTemplates(dir.path());
    f.report.programDir = dir.path() + QLatin1Char('/');
    f.form->PageControl1->setCurrentWidget(f.form->GraphSheet);
    f.form->GraphType->button(1)->click();
    const QString pdf = ArtifactDir(QStringLiteral("twocityreport")) + QStringLiteral("/bargraph.pdf");
    // Removes any earlier output so the size check sees only this run's file.
    QFile::remove(pdf);
    f.form->PrintCharts(false, pdf);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QVERIFY(f.form->PrintedCharts().barGraph);
    QVERIFY(f.form->PrintedCharts().style == TChartStyle());
}

QTEST_MAIN(TestTwoCityReportForm)
#include "tst_twocityreportform.moc"
