// The printer path run for real: QPrinter writing a PDF file, read back with
// Qt PDF and poppler. Page ranges, the preview's "Print Page", cancelling in
// the "Printing Status" window, a job kept open and the screen snapshot.
#include "base/messages.h"
#include "common/recordingmessages.h"
#include "common/testscreen.h"
#include "report/reportcontext.h"
#include "report/templatefile.h"
#include "report/ui/baseform.h"
#include "report/ui/printerproc.h"
#include "report/ui/rpcprev.h"
#include "base/ui/mainwindowapi.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPdfDocument>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A main window in which every hook does nothing. Only ScreenName returns a value, and
// screenSnapshot expects it back in the PDF title with "/" written as " or ".
class TMainWindowStub : public TMainWindowApi
{
public:
    void InsInMainMenu(QMenu *, QMenu *, int) override {}
    void AddToMainMenu(QMenu *, QMenu *) override {}
    void TableEditMenusVisible(bool) override {}
    void InvalidateChild() override {}
    void ClipboardMessage() override {}
    void SetCaption() override {}
    QString ScreenName() const override { return QStringLiteral("COL/Per Diem Table"); }
    void EnableAllMenuItems() override {}
    QMenu *topMenu(const QString &) const override { return nullptr; }
    void setStatusText(int, const QString &) override {}
    void EmailFiles(const QStringList &, TEmailForm, bool, bool) override {}
};

// Builds a template of count pages, each reading "<name> page k text", with a footer showing the
// name and PAGENUM/TOTPAGES. NEWPAGE goes before every page except the first, so there is no
// trailing empty page. For example, Pages("Alpha", 3) gives three pages with footers 1/3, 2/3 and
// 3/3.
QByteArray Pages(const QByteArray &name, int count)
{
    QByteArray t = "{FOOTER}{YPOS(3100)}" + name + " footer {PAGENUM}/{TOTPAGES}\r\n{ENDFOOTER}";
    for (int k = 1; k <= count; ++k) {
        if (k > 1)
            t += "{NEWPAGE(0)}\r\n";
        t += name + " page " + QByteArray::number(k) + " text\r\n";
    }
    return t;
}

QString Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// Using "-f n -l n" limits extraction to exactly page n, so text from neighbouring pages cannot
// satisfy a check.
QString PageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

// Returns the print status window only while it is visible, and null otherwise. Tests use the null
// result to prove the window closed when printing ended.
TPrintStatusForm *StatusWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TPrintStatusForm *>(w); s && s->isVisible())
            return s;
    return nullptr;
}

} // namespace

class TestPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void multiPage();
    void pageRange_data();
    void pageRange();
    void previewPrintPage();
    void cancelInStatusWindow_data();
    void cancelInStatusWindow();
    void cancelPassesToCaller();
    void missingTemplate();
    void noPrinterInstalled();
    void jobKeptOpen();
    void screenSnapshot();
    void pdfDocument();

private:
    // Points the processor's printer at a fresh PDF file on US Letter.
    QString ToPdf(TPrinterReportProcessor &proc, const QString &name);
    // Replaces the template that the next print reads from stream.
    void Load(const QByteArray &text);

    QTemporaryDir dir;
    QBuffer stream;
    // A shared message recorder that answers No to every question. Tests attach it to each
    // processor and assert that shown stays empty when no message is expected.
    std::shared_ptr<TRecordingMessages> messages = TRecordingMessages::Answering(TUserMessages::Answer::No);
};

void TestPrinter::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestPrinter::init()
{
    // Clears shown so that messages recorded by an earlier test do not count against this one.
    messages->shown.clear();
    Load(Pages("Alpha", 3));
}

void TestPrinter::Load(const QByteArray &text)
{
    // The buffer is closed first because QBuffer::setData does nothing while the buffer is open.
    stream.close();
    stream.setData(text);
    stream.open(QIODevice::ReadOnly);
}

QString TestPrinter::ToPdf(TPrinterReportProcessor &proc, const QString &name)
{
    const QString fn = dir.filePath(name);
    // Deletes any earlier file at this path. This way, the "file does not exist" checks after a
    // cancel or an error reflect only the current run.
    QFile::remove(fn);
    QPrinter &printer = proc.Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fn);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // An unprintable border, so positions must still count from the sheet's corner.
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    return fn;
}

void TestPrinter::multiPage()
{
    TPrinterReportProcessor proc;
    proc.messages = messages.get();
    const QString fn = ToPdf(proc, QStringLiteral("multi.pdf"));
    QString shownTitle;
    // OnNewPage runs during the job. The status window is read here because it is already closed
    // by the time PrintInitStream returns.
    proc.OnNewPage = [&](TReportProcessor &) {
        if (TPrintStatusForm *s = StatusWindow())
            shownTitle = s->windowTitle() + QLatin1Char('|') + s->TitleLabel->text();
    };
    // The third argument set to true ends the job when the report ends, as Printing() then
    // confirms. jobKeptOpen passes false to keep the job open instead.
    proc.PrintInitStream(QStringLiteral("Alpha Report"), &stream, true, true);
    QVERIFY(!proc.Printing());
    QCOMPARE(shownTitle, QStringLiteral("Printing Status|Alpha Report"));
    QVERIFY(!StatusWindow());

    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 3);
    for (int k = 0; k < 3; ++k) {
        // toSize rounds the point size, so small fractions from the PDF writer do not break the
        // comparison.
        QCOMPARE(doc.pagePointSize(k).toSize(), QSize(612, 792));
        const QString text = PageText(fn, k + 1);
        QVERIFY2(text.contains(QStringLiteral("Alpha page %1 text").arg(k + 1)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Alpha footer %1/3").arg(k + 1)), qPrintable(text));  // counting pass
    }
    const QString info = Run(QStringLiteral("pdfinfo"), {fn});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Alpha Report"))), qPrintable(info));
    QVERIFY(info.contains(QLatin1String("612 x 792 pts")));

    // The same place on the sheet as the PDF output, whatever the printer's border.
    const QString ref = dir.filePath(QStringLiteral("ref.pdf"));
    TReportProcessor plain;
    // The stream was read to the end by the previous print, so it is rewound before the next one.
    stream.seek(0);
    plain.InitProperties(QStringLiteral("Alpha Report"), QString(), true, false, &stream);
    plain.PrintToPDF(ref, QString(), QString());
    QPdfDocument refDoc;
    QCOMPARE(refDoc.load(ref), QPdfDocument::Error::None);
    const QRectF got = doc.getAllText(0).boundingRectangle();
    const QRectF want = refDoc.getAllText(0).boundingRectangle();
    QVERIFY2(qAbs(got.left() - want.left()) < 2 && qAbs(got.top() - want.top()) < 2,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(got.left()).arg(got.top()).arg(want.left()).arg(want.top())));

    // Landscape turns the sheet.
    ToPdf(proc, QStringLiteral("multi.pdf"));
    proc.Orientation = QPageLayout::Landscape;
    stream.seek(0);
    // Prints again from the rewound stream. The 792 x 612 pages show that Orientation is applied
    // to the printer for this run.
    proc.PrintReport();
    QPdfDocument land;
    QCOMPARE(land.load(fn), QPdfDocument::Error::None);
    QCOMPARE(land.pageCount(), 3);
    QCOMPARE(land.pagePointSize(0).toSize(), QSize(792, 612));
    QCOMPARE(proc.Printer().pageLayout().orientation(), QPageLayout::Portrait);  // put back
}

void TestPrinter::pageRange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("second only") << 2 << 2 << QList<int>{2};
    QTest::newRow("second to fourth") << 2 << 4 << QList<int>{2, 3, 4};
    QTest::newRow("last") << 5 << 5 << QList<int>{5};
    // MaxPage as the upper bound means "to the last page": from page 3 through page 5.
    QTest::newRow("from the third on") << 3 << int(TPrintRange::MaxPage) << QList<int>{3, 4, 5};
}

void TestPrinter::pageRange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, pages);
    Load(Pages("Range", 5));
    TPrinterReportProcessor proc;
    proc.messages = messages.get();
    // Turning showStatus off keeps the status window away in tests that do not inspect it.
    proc.showStatus = false;
    const QString fn = ToPdf(proc, QStringLiteral("range.pdf"));
    proc.printRange = {from, to};
    proc.PrintInitStream(QStringLiteral("Range"), &stream, true, true);
    // The run must leave printRange as it was set, not reset it.
    QCOMPARE(proc.printRange.from, from);
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), int(pages.size()));
    for (int k = 0; k < pages.size(); ++k) {
        const QString text = PageText(fn, k + 1);
        QVERIFY2(text.contains(QStringLiteral("Range page %1 text").arg(pages[k])), qPrintable(text));
        // The footer still shows a total of 5. This shows that pages outside the range still count
        // toward page numbers and the total, but are not emitted.
        QVERIFY2(text.contains(QStringLiteral("Range footer %1/5").arg(pages[k])), qPrintable(text));
        // Each printed sheet contains the word "page" exactly once, so no text from a skipped page
        // is drawn onto a printed one.
        QCOMPARE(text.count(QLatin1String("page")), 1);
    }
}

void TestPrinter::previewPrintPage()
{
    TPrinterReportProcessor proc;
    proc.messages = messages.get();
    proc.showStatus = false;
    const QString fn = ToPdf(proc, QStringLiteral("preview.pdf"));
    proc.InitProperties(QStringLiteral("Alpha"), QString(), true, false, &stream);
    {
        // The form lives in its own block so that it is destroyed, as a closed preview would be,
        // before the PDF is loaded.
        TRpcprevForm form(QStringLiteral("Alpha"), proc, nullptr, messages.get());
        // The preview's page field selects page 2. The button click prints only that page, as the
        // checks below show.
        form.PageField->setValue(2);
        form.oxButton1->click();
        QVERIFY(messages->shown.isEmpty());
    }
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 1);
    const QString text = PageText(fn, 1);
    QVERIFY2(text.contains(QLatin1String("Alpha page 2 text")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("page 1")) && !text.contains(QLatin1String("page 3")));
    QCOMPARE(proc.printRange.from, 1);  // the range in effect before the window
    QCOMPARE(proc.printRange.to, int(TPrintRange::MaxPage));
}

void TestPrinter::cancelInStatusWindow_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
}

void TestPrinter::cancelInStatusWindow()
{
    QFETCH(bool, escape);
    TPrinterReportProcessor proc;
    proc.messages = messages.get();
    const QString fn = ToPdf(proc, QStringLiteral("cancel.pdf"));
    int newPages = 0;
    int variablesAfterCancel = 0;
    bool cancelled = false;
    // Cancel at the first page break, as a user would press the button.
    proc.OnNewPage = [&](TReportProcessor &) {
        // Fires on the second call. newPages staying at 2 after the run shows that no further page
        // was started once the cancel was pressed.
        if (++newPages == 2) {
            TPrintStatusForm *s = StatusWindow();
            QVERIFY(s);
            if (escape)
                QTest::keyClick(s, Qt::Key_Escape);
            else
                QTest::mouseClick(s->CancelButton, Qt::LeftButton);
            cancelled = true;
        }
    };
    // Counts variables resolved after the cancel. The expected zero shows that printing stops
    // right away instead of finishing the current page.
    proc.OnVariable = [&](TReportProcessor &, TVariable &, QByteArray &) {
        if (cancelled)
            ++variablesAfterCancel;
        return QStringLiteral("v");
    };
    Load("Page one <10>\r\n{NEWPAGE(0)}\r\nPage two <10>\r\n{NEWPAGE(0)}\r\nPage three <10>\r\n");
    // The cancel surfaces to the caller as EPrintAborted thrown out of PrintInitStream.
    QVERIFY_THROWS_EXCEPTION(EPrintAborted, proc.PrintInitStream(QStringLiteral("Cancelled"), &stream, true, false));
    QCOMPARE(newPages, 2);
    QCOMPARE(variablesAfterCancel, 0);
    QVERIFY(!proc.Printing());
    QVERIFY(!StatusWindow());
    // An aborted job leaves no printout behind that looks complete.
    QVERIFY2(!QFile::exists(fn), "the cancelled job was printed");
    // The printer is usable again afterwards.
    proc.OnNewPage = {};
    proc.OnVariable = {};
    Load(Pages("After", 1));
    proc.PrintInitStream(QStringLiteral("After"), &stream, true, false);
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(PageText(fn, 1).contains(QLatin1String("After page 1 text")));
}

void TestPrinter::cancelPassesToCaller()
{
    // A screen's print command sees the cancel, whether printed directly or
    // from the preview (which ends quietly, as the user asked).
    TReportContext ctx(*messages);
    // The screen looks up "two.prt" relative to programDir, which is why the template is written
    // into the temporary directory.
    ctx.programDir = dir.path();
    TTestScreen screen(nullptr, ctx);
    const QString fn = ToPdf(screen.ReportProc, QStringLiteral("screen.pdf"));
    QFile t(dir.filePath(QStringLiteral("two.prt")));
    QVERIFY(t.open(QIODevice::WriteOnly));
    // The template is written scrambled because the screen's print path reads templates in that
    // form.
    t.write(ScrambleTemplateBytes("One\r\n{NEWPAGE(0)}\r\nTwo\r\n"));
    t.close();
    // Clicks Cancel at every new page while the status window is showing.
    screen.ReportProc.OnNewPage = [](TReportProcessor &) {
        if (TPrintStatusForm *s = StatusWindow())
            s->CancelButton->click();
    };
    // The cancel must reach whoever called the screen's print command, not be swallowed inside it.
    QVERIFY_THROWS_EXCEPTION(EPrintAborted,
                             screen.CallPrintInit(QStringLiteral("Two"), QStringLiteral("two.prt"), true, false, false, QString()));
    QVERIFY(!screen.ReportProc.Printing());
    QVERIFY(!QFile::exists(fn));
    {
        // Printing from the preview with the same cancelling hook ends quietly. No exception
        // escapes the click, no message is shown and no file is written.
        TRpcprevForm form(QStringLiteral("Two"), screen.ReportProc, nullptr, messages.get());
        form.oxButton1->click();
    }
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(!QFile::exists(fn));
}

void TestPrinter::missingTemplate()
{
    TPrinterReportProcessor proc;
    proc.messages = messages.get();
    proc.showStatus = false;
    const QString fn = ToPdf(proc, QStringLiteral("missing.pdf"));
    const QString none = dir.filePath(QStringLiteral("none.prt"));
    // The missing template fails before any page is started, so no PDF file is created.
    QVERIFY_THROWS_EXCEPTION(EMovaraError, proc.PrintInit(QStringLiteral("Missing"), none, true, false));
    QVERIFY(!proc.Printing());
    QVERIFY2(!QFile::exists(fn), "an empty sheet was printed");
    // After a report left open, the error ends the job with that report's pages only.
    proc.PrintInitStream(QStringLiteral("Alpha"), &stream, false, false);
    QVERIFY_THROWS_EXCEPTION(EMovaraError, proc.PrintInit(QStringLiteral("Missing"), none, true, false));
    QVERIFY(!proc.Printing());
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    // The failed second report adds nothing, so the file holds Alpha's three pages only.
    QCOMPARE(doc.pageCount(), 3);
}

void TestPrinter::noPrinterInstalled()
{
    // Runs only on machines with no printers installed, because otherwise a real job could go to a
    // printer.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer");
    TPrinterReportProcessor proc;
    proc.messages = messages.get();
    proc.showStatus = false;
    // A try/catch is used here instead of QVERIFY_THROWS_EXCEPTION so that the text of the message
    // can be compared.
    try {
        proc.PrintInitStream(QStringLiteral("Alpha"), &stream, true, true);
        QFAIL("printing without a printer went through");
    } catch (const EMovaraError &e) {
        QCOMPARE(e.message(), QStringLiteral("No printer is installed. Use Export to PDF, or add a printer in the "
                                             "system settings."));
    }
    QVERIFY(!proc.Printing());
}

void TestPrinter::jobKeptOpen()
{
    const QString fn = dir.filePath(QStringLiteral("job.pdf"));
    {
        TPrinterReportProcessor proc;
        proc.messages = messages.get();
        proc.showStatus = false;
        ToPdf(proc, QStringLiteral("job.pdf"));
        // Alpha is left open and Beta then ends the job, so one file holds 3 + 2 = 5 pages. Each
        // report's footer counts its own total, 3/3 and 2/2.
        proc.PrintInitStream(QStringLiteral("Alpha"), &stream, false, true);
        QVERIFY(proc.Printing());
        Load(Pages("Beta", 2));
        proc.PrintInitStream(QStringLiteral("Beta"), &stream, true, true);
        QVERIFY(!proc.Printing());
        QPdfDocument doc;
        QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 5);
        QVERIFY(PageText(fn, 3).contains(QLatin1String("Alpha footer 3/3")));
        QVERIFY(PageText(fn, 4).contains(QLatin1String("Beta page 1 text")));
        QVERIFY(PageText(fn, 5).contains(QLatin1String("Beta footer 2/2")));

        // A job still open when the processor goes is ended, not lost.
        ToPdf(proc, QStringLiteral("job.pdf"));
        stream.seek(0);
        // Beta is printed into a fresh file and left open. The processor's destruction at the
        // closing brace must end the job, leaving 2 pages.
        proc.PrintInitStream(QStringLiteral("Beta"), &stream, false, false);
        QVERIFY(proc.Printing());
    }
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 2);
}

void TestPrinter::screenSnapshot()
{
    TReportContext ctx(*messages);
    ctx.programDir = dir.path();
    TMainWindowStub mainWindow;
    TTestScreen screen(&mainWindow, ctx);
    screen.resize(400, 300);
    // The client panel is painted solid red so that its area can be found in the rendered page.
    screen.ClientPanel->setAutoFillBackground(true);
    QPalette pal = screen.ClientPanel->palette();
    pal.setColor(QPalette::Window, Qt::red);
    screen.ClientPanel->setPalette(pal);
    screen.show();
    // Waits until the window is shown and painted, so the snapshot captures real content.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const QString fn = ToPdf(screen.ReportProc, QStringLiteral("snapshot.pdf"));
    screen.PrintScreenSnapshot();
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(!screen.ReportProc.Printing());

    const QString info = Run(QStringLiteral("pdfinfo"), {fn});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+COL or Per Diem Table"))), qPrintable(info));
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pagePointSize(0).toSize(), QSize(612, 792));
    // Scaled to the printable width (7.5 of 8.5 inches) with its proportions kept.
    const QImage page = doc.render(0, QSize(612, 792));
    QRect red;
    // Grows a rectangle over every strongly red pixel to measure where the panel lands on the
    // sheet.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    QVERIFY(!red.isEmpty());
    // 36 points is the half-inch margin that ToPdf set, measured from the sheet's corner.
    QVERIFY2(qAbs(red.left() - 36) <= 2 && qAbs(red.top() - 36) <= 2, qPrintable(QStringLiteral("%1,%2").arg(red.left()).arg(red.top())));
    // 540 points is 7.5 inches at 72 points per inch. 405 is 540 x 300 / 400, which keeps the 400
    // x 300 window's proportions.
    QVERIFY2(qAbs(red.width() - 540) <= 3, qPrintable(QString::number(red.width())));
    QVERIFY2(qAbs(red.height() - 405) <= 3, qPrintable(QString::number(red.height())));
}

void TestPrinter::pdfDocument()
{
    // A PDF document printed page by page, each filling the printable area.
    const QString source = dir.filePath(QStringLiteral("source.pdf"));
    // The source document is the three-page Alpha report, made with the plain PDF export.
    TReportProcessor plain;
    plain.InitProperties(QStringLiteral("Alpha"), QString(), true, false, &stream);
    plain.PrintToPDF(source, QString(), QString());
    TReportContext ctx(*messages);
    ctx.programDir = dir.path();
    TTestScreen screen(nullptr, ctx);
    const QString fn = ToPdf(screen.ReportProc, QStringLiteral("document.pdf"));
    screen.PrintBaseViewPDF(source);
    QVERIFY(messages->shown.isEmpty());
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 3);
    const QImage page = doc.render(2, QSize(612, 792));
    bool ink = false;
    // Searches the third page inside the half-inch margins (36 to 576 across, 36 to 756 down) for
    // a dark pixel.
    for (int y = 36; y < 756 && !ink; ++y)
        for (int x = 36; x < 576 && !ink; ++x)
            ink = qGray(page.pixel(x, y)) < 128;
    QVERIFY(ink);
    // Pictures of at most 300 dpi over the 7.5 inches printable, whatever the printer's resolution.
    const QStringList images = Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), fn}).split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString &line : images.mid(2)) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        if (cols.size() > 4)
            widest = qMax(widest, cols[3].toInt());
    }
    // 2250 is 7.5 inches x 300 dpi, the upper limit. The lower bound of 1000 rules out pages
    // rendered at too coarse a resolution.
    QVERIFY2(widest > 1000 && widest <= 2250, qPrintable(images.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPrinter)
#include "tst_printer.moc"
