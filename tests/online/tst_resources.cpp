// "Other Resources" on pages of a local server: start pages, Home, tab
// switching, the external-browser link, the offline notice, printing, and
// the engine's numbers after the browser has been used.
#include "common/recordingmessages.h"
#include "common/widgettest.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "common/localhttp.h"
#include "online/ui/resourcesform.h"
#include "report/reportcontext.h"
#include "common/screenfixture.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPdfDocument>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <cfenv>
#include <cstring>

namespace {
// Stands in for the desktop's browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

QByteArray Page(const char *title)
{
    return QByteArray("<html><head><title>") + title + "</title></head><body><h1>" + title
           + "</h1><p>Reference text for the printed page.</p></body></html>";
}

QString Title(TResourcesForm &form)
{
    return form.ResourcesWebBrowser->title();
}

// The page of the browser the web browser module made (its view may sit in
// a window of its own, outside the form's widgets).
QWebEnginePage *WebPage(TResourcesForm &form)
{
    if (!form.ResourcesWebBrowser)
        return nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *view = qobject_cast<QWebEngineView *>(w))
            return view->page();
    return nullptr;
}

// The engine's result arrays as bytes, and the floating-point environment.
QByteArray Costs(TTwoCityCycle &cycle)
{
    cycle.CalculateCOL(0);
    const TPricingResult &r = cycle.Result();
    QByteArray bytes;
    for (const TCostArray *a : {&r.baseCost, &r.destCost, &r.diffCost})
        for (const TCostValue &v : a->c)
            for (const Real48 *r : {&v.v, &v.usv, &v.defv})
                bytes += QByteArray(reinterpret_cast<const char *>(r), sizeof(Real48));
    return bytes;
}

QByteArray FpState()
{
    unsigned short x87 = 0;
    unsigned int sse = 0;
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("fnstcw %0" : "=m"(x87));
    __asm__ volatile("stmxcsr %0" : "=m"(sse));
#endif
    return QByteArray::number(x87, 16) + '/' + QByteArray::number(sse, 16) + '/'
           + QByteArray::number(std::fegetround());
}
}  // namespace

class TestResources : public QObject
{
    Q_OBJECT

    std::shared_ptr<TRecordingMessages> messages_ = std::make_shared<TRecordingMessages>();
    std::unique_ptr<TReportContext> report_;
    TLocalHttp http_;
    UrlRecorder browser_;

    QString At(const char *path) const { return http_.base() + QLatin1String(path); }

    std::unique_ptr<TResourcesForm> MakeForm(const QStringList &pages)
    {
        auto form = std::make_unique<TResourcesForm>(nullptr, *report_, pages);
        form->browserAvailable = [] { return true; };   // the test's handler is the browser
        form->resize(640, 480);
        form->show();
        return form;
    }

private slots:
    void initTestCase()
    {
        report_ = std::make_unique<TReportContext>(*messages_);
        http_.pages.insert("/one", Page("Page One"));
        http_.pages.insert("/one/more", Page("Page One More"));
        http_.pages.insert("/two", Page("Page Two"));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser_, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void startPagesHomeAndTabs()
    {
        auto form = MakeForm({At("/one"), At("/two")});
        QCOMPARE(form->ResourcesTabControl->tabText(0), QStringLiteral("World Bank Doing Business"));
        QCOMPARE(form->ResourcesTabControl->tabText(1), QStringLiteral("CIA Fact Sheet"));
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One"));
        QCOMPARE(form->HomeURL, At("/one"));
        QTest::qWait(1500);  // only for the picture: let the page paint
        SaveScreenshot(form.get(), QStringLiteral("online"), QStringLiteral("resources"));

        // A link followed inside the page; Home goes back to the start page.
        WebPage(*form)->runJavaScript(QStringLiteral("location.href = '/one/more';"));
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One More"));
        form->HomeBrowserBtn->trigger();
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One"));
        form->BackBrowserBtn->trigger();
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One More"));

        // Each tab opens on its own start page, not on the page last seen.
        form->ResourcesTabControl->setCurrentIndex(1);
        QTRY_COMPARE(Title(*form), QStringLiteral("Page Two"));
        QCOMPARE(form->HomeURL, At("/two"));
        form->ResourcesTabControl->setCurrentIndex(0);
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One"));
    }

    // Without a browser to hand it to, the link says so instead of nothing.
    void externalLinkWithoutBrowser()
    {
        auto form = MakeForm({At("/one"), At("/two")});
        form->browserAvailable = [] { return false; };
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One"));
        browser_.opened.clear();
        messages_->shown.clear();
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QVERIFY(browser_.opened.isEmpty());
        QCOMPARE(messages_->shown, QStringList{QStringLiteral("Unable to execute your web browser.")});
    }

    // The link opens the page shown, after links were followed.
    void externalLinkOpensCurrentPage()
    {
        auto form = MakeForm({At("/one"), At("/two")});
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One"));
        WebPage(*form)->runJavaScript(QStringLiteral("location.href = '/one/more';"));
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One More"));
        browser_.opened.clear();
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QCOMPARE(browser_.opened, QList<QUrl>{QUrl(At("/one/more"))});
    }

    // No connection: a plain notice naming the address, which Refresh and
    // the external link still use.
    void offlineNotice()
    {
        const QString address = QStringLiteral("http://127.0.0.1:%1/one").arg(TLocalHttp::ClosedPort());
        auto form = MakeForm({address, At("/two")});
        QTRY_VERIFY(form->OfflinePageShown());
        auto text = std::make_shared<QString>();
        QTRY_VERIFY((WebPage(*form)->toPlainText([text](const QString &t) { *text = t; }),
                     text->contains(TResourcesForm::OfflineText(address))));
        SaveScreenshot(form.get(), QStringLiteral("online"), QStringLiteral("resources-offline"));
        QCOMPARE(form->CurrentLocation(), QUrl(address));
        browser_.opened.clear();
        form->Label1Click();
        QCOMPARE(browser_.opened, QList<QUrl>{QUrl(address)});
        form->ResourcesTabControl->setCurrentIndex(1);
        QTRY_COMPARE(Title(*form), QStringLiteral("Page Two"));
        QVERIFY(!form->OfflinePageShown());
    }

    void printMakesPdf()
    {
        auto form = MakeForm({At("/one"), At("/two")});
        // Before the page is there the command is not available.
        messages_->shown.clear();
        form->WebPrintBtn->trigger();
        QCOMPARE(messages_->shown, QStringList{"Function not available."});
        QTRY_COMPARE(Title(*form), QStringLiteral("Page One"));
        QTRY_VERIFY(form->PageReady());

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        int dialogs = 0;
        form->printDialog = [&](QWidget *, QPrinter &printer) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        QSignalSpy done(form.get(), &TResourcesForm::printFinished);
        form->WebPrintBtn->trigger();
        QVERIFY(done.wait(30000));
        QCOMPARE(dialogs, 1);
        QCOMPARE(done.first().first().toBool(), true);
        QFile::copy(pdf, ArtifactDir(QStringLiteral("online")) + QStringLiteral("/printed.pdf"));
        // The pages arrive as pictures: the first one shows the heading.
        QPdfDocument doc;
        QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
        QVERIFY(doc.pageCount() >= 1);
        const QImage page = doc.render(0, QSize(400, 560));
        int dark = 0;
        for (int y = 0; y < page.height() / 8; ++y)
            for (int x = 0; x < page.width() / 2; ++x)
                dark += qGray(page.pixel(x, y)) < 100;
        QVERIFY2(dark > 50, qPrintable(QString::number(dark)));
    }

    // Without its module the screen says what is missing and which file,
    // and its browser commands do nothing.
    void missingModule_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("web browser module is not installed");
        QTest::newRow("not a module") << QByteArray("not a library") << QStringLiteral("web browser module could not be loaded");
    }
    void missingModule()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, says);
        QTemporaryDir dir;
        if (!file.isNull()) {
            QFile f(dir.filePath(QStringLiteral("libmovara_webbrowser.so")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        TResourcesForm form(nullptr, *report_, {At("/one"), At("/two")}, nullptr, dir.path());
        form.browserAvailable = [] { return true; };
        form.resize(640, 480);
        form.show();
        QVERIFY(!form.ResourcesWebBrowser);
        QVERIFY(form.ModuleMessage);
        QVERIFY2(form.ModuleMessage->text().contains(says), qPrintable(form.ModuleMessage->text()));
        QVERIFY2(form.ModuleMessage->text().contains(QStringLiteral("libmovara_webbrowser.so")),
                 qPrintable(form.ModuleMessage->text()));
        if (file.isNull())
            SaveScreenshot(&form, QStringLiteral("online"), QStringLiteral("resources-no-module"));
        messages_->shown.clear();
        form.HomeBrowserBtnClick();
        form.BackBrowserBtnClick();
        form.ForwardBrowserBtnClick();
        form.RefreshBrowserBtnClick();
        form.ResourcesTabControl->setCurrentIndex(1);
        form.WebPrintBtnClick();
        QCOMPARE(messages_->shown, QStringList{"Function not available."});
        // The link still opens the tab's start page in the desktop's browser.
        browser_.opened.clear();
        form.Label1Click();
        QCOMPARE(browser_.opened, QList<QUrl>{QUrl(At("/two"))});
    }

    // A comparison after the browser has come and gone is bit for bit the one
    // before, in the same floating-point environment.
    void engineNumbersUnchanged()
    {
        TScreenFixture f;
        f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
        const QByteArray fpBefore = FpState();
        const QByteArray before = Costs(*f.cycle);
        {
            auto form = MakeForm({At("/one"), At("/two")});
            QTRY_COMPARE(Title(*form), QStringLiteral("Page One"));
            form->ResourcesTabControl->setCurrentIndex(1);
            QTRY_COMPARE(Title(*form), QStringLiteral("Page Two"));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(FpState(), fpBefore);
        QCOMPARE(Costs(*f.cycle), before);
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
