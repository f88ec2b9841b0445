// The main window with its online parts: a value changed on the two-city
// screen reaches the configured service when the user changes tabs, and the
// fourth tab hosts the resources screen.
#include "base/settings.h"
#include "common/recordingmessages.h"
#include "common/widgettest.h"
#include "online/activityrecorder.h"
#include "common/localhttp.h"
#include "online/ui/resourcesform.h"
#include "shell/core/appcontext.h"
#include "shell/mainform.h"
#include "shell/startup.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

private slots:
    void tabChangeSendsAndHostsResources()
    {
        QApplication::setApplicationName(QStringLiteral("Movara"));
        QTemporaryDir programDir;
        QCOMPARE(QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/movara-data"),
                                   {QStringLiteral("build"),
                                    qEnvironmentVariable("MOVARA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/mini"),
                                    programDir.path()}),
                 0);
        TLocalHttp http;
        http.pages.insert("/start", "<html><head><title>Start</title></head><body><h2>Country reference</h2><p>Start page of the first tab.</p></body></html>");
        ProgramSettings()->setValue(QLatin1String(keys::ActivityServer), http.base());
        ProgramSettings()->setValue(QLatin1String(keys::ResourcesPage1), http.base() + QStringLiteral("/start"));

        auto messages = std::make_shared<TRecordingMessages>();
        TAppContext ctx(*messages);
        ctx.programDir = programDir.path() + QLatin1Char('/');
        InitializeUnits(ctx);
        TMainForm main(ctx);
        main.setResourcesScreen([&ctx](TMainWindowApi *m, QWidget *parent) {
            return CreateResourcesScreen(m, *ctx.report, parent);
        });
        main.Initialize();
        QVERIFY(ctx.activityRecorder->Activated());
        main.show();
        QTRY_VERIFY(main.child() != nullptr);

        auto *ownRent = main.child()->findChild<QComboBox *>(QStringLiteral("OwnRentField"));
        QVERIFY(ownRent);
        ownRent->setCurrentIndex(1);
        emit ownRent->activated(1);
        QCOMPARE(ctx.activityRecorder->Buffered(), QStringList{"RentOwn=Own"});
        QVERIFY(http.requests.isEmpty());

        // Where the X server draws (see CMakeLists.txt), the web view's GL
        // must not make Qt re-create the main window: that shows as the
        // whole window going black.
        const WId mainWindowId = main.winId();
        main.tabControl()->setCurrentIndex(3);
        // The resources screen asks the same server for its start page.
        auto posts = [&http] {
            QList<QByteArray> bodies;
            for (const TLocalHttp::Request &r : http.requests)
                if (r.method == "POST")
                    bodies << r.body;
            return bodies;
        };
        QTRY_COMPARE(posts().size(), 1);
        const QByteArray body = posts().first();
        QVERIFY(body.contains("<string>RentOwn=Own</string>"));
        QVERIFY(body.contains("<ScreenName>Two City Comparison</ScreenName>"));

        auto *resources = qobject_cast<TResourcesForm *>(main.child());
        QVERIFY(resources);
        QCOMPARE(resources->helpFileId, 10035);
        QVERIFY(!main.menuItem(QStringLiteral("&Print"))->isEnabled());
        QTRY_COMPARE(resources->ResourcesWebBrowser->title(), QStringLiteral("Start"));
        QTest::qWait(1000);  // only for the picture: let the page paint
        QCOMPARE(main.winId(), mainWindowId);
        SaveScreenshot(&main, QStringLiteral("online"), QStringLiteral("main-window-resources"));
        main.tabControl()->setCurrentIndex(0);
        QVERIFY(main.menuItem(QStringLiteral("&Print"))->isEnabled());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_online.moc"
