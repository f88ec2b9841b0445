/*
 * Tests the updater's download-and-install sequence with no window, against the local server of
 * TUpdateServerFixture. Each test builds its context with contextFor, which has the fixture serve
 * installers for the given product numbers on a route with a scripted install status, reads the
 * manifest into context.infos and marks the selection. A TUpdateDownloader is then started, its
 * signals are watched through QSignalSpy, and its results are read back through product(n),
 * overall() and the fixture's request log and installer record. initTestCase makes the signing key
 * and starts the server once, and init resets settings, server, staging folder and message sink
 * before every test, so no test sees another's files.
 */
#include "common/recordingmessages.h"
#include "updater/downloader.h"
#include "updater/integrity.h"
#include "updater/manifest.h"
#include "updater/selection.h"
#include "updateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Expected overall call button after any failed product, in wrongChecksumRefused and
// retryAfterFailure.
const QString kRetryAll = QStringLiteral("Retry All Unsuccessful Updates");
// Expected overall outcome once every selected product has installed.
const QString kAllUpdated = QStringLiteral("All programs have been updated successfully.");
}  // namespace

// The download-and-install sequence on its own, without a window, against
// the local download server.
class TestDownloader : public QObject, private TUpdateServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void downloadsAndInstalls();
    void wrongChecksumRefused();
    void cancelThenRestart_data();
    void cancelThenRestart();
    void retryAfterFailure_data();
    void retryAfterFailure();
    void redirectsKeepTheAddressRule_data();
    void redirectsKeepTheAddressRule();
    void noReleaseKeyInstallsNothing();

private:
    // Builds a ready-to-start context; its messages pointer refers to messages_, which init
    // replaces for each test.
    TUpdaterContext contextFor(const QList<int> &numbers, const QString &route, const QString &status);

    // Holds XDG_CONFIG_HOME, so every QSettings write of these tests lands in a temporary folder.
    QTemporaryDir config_;
    // Holds release.pem, the private half of the tests' own key pair.
    QTemporaryDir keys_;
    // The key handed to each context's options; initTestCase requires it to be 32 bytes.
    QByteArray releaseKey_;
    // Recreated in init, so files downloaded by one test are deleted before the next starts.
    std::unique_ptr<QTemporaryDir> staging_;
    std::shared_ptr<TRecordingMessages> messages_;
};

void TestDownloader::initTestCase()
{
    QVERIFY(config_.isValid());
    // Set before any QSettings is opened, so the clear in init touches only this temporary
    // configuration.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    // A key pair of the tests' own signs what the server offers.
    signingKey = keys_.filePath(QStringLiteral("release.pem"));
    releaseKey_ = MakeSigningKey(signingKey);
    QCOMPARE(releaseKey_.size(), 32);
    QVERIFY(startServer());
}

void TestDownloader::cleanupTestCase()
{
    stopServer();
}

void TestDownloader::init()
{
    // Clears the settings under these names, so nothing an earlier test wrote there carries over.
    QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).clear();
    clearServer();
    // Assigning the new folder destroys the previous QTemporaryDir and, with it, the previous
    // test's staged files.
    staging_ = std::make_unique<QTemporaryDir>();
    messages_ = std::make_shared<TRecordingMessages>();
}

TUpdaterContext TestDownloader::contextFor(const QList<int> &numbers, const QString &route, const QString &status)
{
    TUpdaterContext context;
    context.messages = messages_.get();
    // Served before the folder is set; the returned blocks are what the manifest is built from.
    const auto blocks = serveInstallers(numbers, route, status);
    context.folder = staging_->path() + QLatin1Char('/');
    context.options.server = QUrl(QStringLiteral("http://127.0.0.1:%1/files/").arg(port_));
    // Short waits keep the failing routes quick; cancelThenRestart raises readTimeoutMs because
    // there the user, not the timeout, ends the stall.
    context.options.statusWaitSeconds = 1;
    context.options.readTimeoutMs = 300;
    context.options.releaseKey = releaseKey_;
    // QVERIFY returns from its function on failure, which cannot compile in a function returning
    // TUpdaterContext, so it runs inside an immediately called void lambda.
    [&] {
        QVERIFY(ReadManifest(manifest(blocks), context.folder, QLocale(QLocale::English, QLocale::UnitedStates),
                             context.infos));
    }();
    // Only the numbers passed in are selected; downloadsAndInstalls checks that products 1 to 3
    // and 5 to 7 stay hidden.
    MarkSelection(context, numbers);
    return context;
}

void TestDownloader::downloadsAndInstalls()
{
    TUpdaterContext context = contextFor({4}, QStringLiteral("files"), QStringLiteral("1Installed."));
    context.messages = messages_.get();
    TUpdateDownloader downloader(context);
    QSignalSpy done(&downloader, &TUpdateDownloader::workDone);
    QSignalSpy current(&downloader, &TUpdateDownloader::current);
    QSignalSpy onTop(&downloader, &TUpdateDownloader::stayOnTop);
    QSignalSpy wait(&downloader, &TUpdateDownloader::waitRequested);
    QSignalSpy waitEnded(&downloader, &TUpdateDownloader::waitEnded);
    QList<int> changed;
    connect(&downloader, &TUpdateDownloader::changed, this, [&changed](int n) { changed.append(n); });
    downloader.Start();
    // A single run must finish within 60 seconds, and workDone must come exactly once.
    QVERIFY(done.wait(60000));
    QCOMPARE(done.count(), 1);
    QVERIFY(!downloader.busy());

    const TProductState &mv = downloader.product(4);
    QVERIFY(mv.shown && mv.expanded);
    QCOMPARE(mv.note, QStringLiteral("Installed."));
    QVERIFY(!mv.noteRed);
    QCOMPARE(mv.progress, 100);
    QCOMPARE(mv.image, TStatusImage::Success);
    QVERIFY(mv.imageVisible);
    QCOMPARE(mv.button, QStringLiteral("Modify"));
    QVERIFY(!mv.buttonVisible && mv.buttonEnabled);
    QCOMPARE(mv.result, TProductResult::Installed);
    for (int n : {1, 2, 3, 5, 6, 7})
        QVERIFY(!downloader.product(n).shown);
    // Both the product's own number and 0 must have been signalled through changed.
    QVERIFY(changed.contains(4) && changed.contains(0));

    const TOverallState &all = downloader.overall();
    QCOMPARE(all.progress, 100);
    QCOMPARE(all.outcome, kAllUpdated);
    QVERIFY(all.outcomeVisible && !all.outcomeRed);
    QCOMPARE(all.outcomeImage, TStatusImage::Success);
    QCOMPARE(all.quitButton, QStringLiteral("Done"));
    QVERIFY(!all.callVisible);
    QCOMPARE(downloader.SuccessfulInstalls, 1);

    // Each installer run adds one line to this record; retryAfterFailure counts these lines to
    // know how often the installer ran.
    QCOMPARE(ReadAllOf(installerRan()), QByteArray("/v\"ADDLOCAL=MV\"\n"));
    QVERIFY(requests().contains(QStringLiteral("/files/KVO_MV_Install.exe.sha256")));
    QVERIFY(current.contains(QVariantList{4}));
    // The window gives way to the installer and takes the front back after.
    QCOMPARE(onTop.count(), 2);
    QCOMPARE(onTop.at(0).at(0).toBool(), false);
    QCOMPARE(onTop.at(1).at(0).toBool(), true);
    QCOMPARE(wait.count(), 1);
    QCOMPARE(wait.at(0).at(0).toString(), QStringLiteral("Please wait while the current installation completes..."));
    QCOMPARE(wait.at(0).at(1).toInt(), 1);
    QVERIFY(!waitEnded.isEmpty());
}

void TestDownloader::wrongChecksumRefused()
{
    TUpdaterContext context = contextFor({4}, QStringLiteral("files"), QStringLiteral("1Installed."));
    context.messages = messages_.get();
    // Replaces the published checksum with 64 'a' characters, so the downloaded file can never
    // match it and must be refused before any install.
    QVERIFY(WriteFileOf(serverRoot_->filePath(QStringLiteral("KVO_MV_Install.exe.sha256")),
                        QByteArray(64, 'a') + "  KVO_MV_Install.exe\n"));
    TUpdateDownloader downloader(context);
    QSignalSpy done(&downloader, &TUpdateDownloader::workDone);
    QSignalSpy onTop(&downloader, &TUpdateDownloader::stayOnTop);
    downloader.Start();
    QVERIFY(done.wait(60000));

    const TProductState &mv = downloader.product(4);
    QCOMPARE(mv.note, QStringLiteral("Download failed due to incorrect size or date."));
    QVERIFY(mv.noteRed && mv.expanded);
    QCOMPARE(mv.button, QStringLiteral("Restart"));
    QVERIFY(mv.buttonVisible && mv.buttonEnabled);
    QCOMPARE(mv.image, TStatusImage::Error);
    QVERIFY(mv.imageVisible);
    QCOMPARE(mv.result, TProductResult::Failed);
    QCOMPARE(downloader.overall().callButton, kRetryAll);
    QVERIFY(downloader.overall().callVisible && downloader.overall().callEnabled);
    QCOMPARE(downloader.SuccessfulInstalls, 0);
    QVERIFY(!QFile::exists(installerRan()));
    // The refused download must also be removed from the staging folder.
    QVERIFY(!QFile::exists(staging_->filePath(QStringLiteral("KVO_MV_Install.exe"))));
    QVERIFY(onTop.isEmpty());  // nothing was started
}

// "Cancel" on the product, or "Cancel All Downloads", stops the download;
// the product's "Restart" then fetches it again and installs it.
void TestDownloader::cancelThenRestart_data()
{
    // A cancel on the product alone leaves the overall text at "Downloading All Product(s)", while
    // "Cancel All Downloads" changes it to "Download Cancelled".
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("progressText");
    QTest::newRow("product") << false << "Downloading All Product(s)";
    QTest::newRow("all") << true << "Download Cancelled";
}

void TestDownloader::cancelThenRestart()
{
    QFETCH(bool, all);
    // The stallonce route holds its first request open; the two requests counted at the end show
    // that the restart fetched the file afresh.
    TUpdaterContext context = contextFor({4}, QStringLiteral("stallonce"), QStringLiteral("1Installed."));
    context.messages = messages_.get();
    context.options.readTimeoutMs = 60000;  // the stall is ended by the user here
    TUpdateDownloader downloader(context);
    QSignalSpy done(&downloader, &TUpdateDownloader::workDone);
    downloader.Start();
    QCOMPARE(downloader.overall().callButton, QStringLiteral("Cancel All Downloads"));
    // Waits until the note reports megabytes received, so the cancel comes in the middle of a
    // transfer.
    QTRY_VERIFY_WITH_TIMEOUT(downloader.product(4).note.contains(QLatin1String("MB Downloaded")), 30000);
    QCOMPARE(downloader.product(4).button, QStringLiteral("Cancel"));
    if (all)
        downloader.DownloadAll();
    else
        downloader.ProductButton(4);
    // After this, done is cleared so that the later done.wait waits for the restart's own
    // workDone.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
    QVERIFY(!downloader.busy());
    done.clear();
    const TProductState &mv = downloader.product(4);
    QCOMPARE(mv.note, QStringLiteral("Download stopped"));
    QCOMPARE(mv.button, QStringLiteral("Restart"));
    QVERIFY(mv.buttonVisible);
    QTEST(downloader.overall().progressText, "progressText");
    QVERIFY(!QFile::exists(installerRan()));

    downloader.ProductButton(4);
    QVERIFY(done.wait(60000));
    QCOMPARE(requests().count(QStringLiteral("/stallonce/KVO_MV_Install.exe")), 2);
    QCOMPARE(ReadAllOf(installerRan()), QByteArray("/v\"ADDLOCAL=MV\"\n"));
    // mv is a reference into the downloader, so it now shows the state after the restart.
    QCOMPARE(mv.result, TProductResult::Installed);
    QCOMPARE(downloader.overall().outcome, kAllUpdated);
}

// A failed download offers "Restart", a failed install "Retry"; the
// product's button or "Retry All Unsuccessful Updates" brings it through.
void TestDownloader::retryAfterFailure_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("retryAll");
    QTest::addColumn<int>("runs");
    // failonce makes the server fail the first request, so the download fails once and the
    // installer runs only after the retry: one run. The status "0Installation failed.|1Installed."
    // scripts two installs, the first failing and the second succeeding: two runs.
    QTest::newRow("server error, product") << "failonce" << "1Installed." << "An error occurred. Please try again."
                                           << "Restart" << false << 1;
    QTest::newRow("server error, all") << "failonce" << "1Installed." << "An error occurred. Please try again."
                                       << "Restart" << true << 1;
    QTest::newRow("install failed, product") << "files" << "0Installation failed.|1Installed."
                                             << "Installation failed." << "Retry" << false << 2;
    QTest::newRow("install failed, all") << "files" << "0Installation failed.|1Installed."
                                         << "Installation failed." << "Retry" << true << 2;
}

void TestDownloader::retryAfterFailure()
{
    QFETCH(QString, route);
    QFETCH(QString, status);
    QFETCH(bool, retryAll);
    TUpdaterContext context = contextFor({4}, route, status);
    context.messages = messages_.get();
    TUpdateDownloader downloader(context);
    QSignalSpy done(&downloader, &TUpdateDownloader::workDone);
    downloader.Start();
    QVERIFY(done.wait(60000));
    const TProductState &mv = downloader.product(4);
    QTEST(mv.note, "note");
    QTEST(mv.button, "button");
    QVERIFY(mv.noteRed && mv.buttonVisible && mv.buttonEnabled);
    QCOMPARE(mv.result, TProductResult::Failed);
    QCOMPARE(downloader.overall().callButton, kRetryAll);
    QVERIFY(downloader.overall().callVisible && downloader.overall().callEnabled);

    if (retryAll)
        downloader.DownloadAll();
    else
        downloader.ProductButton(4);
    QVERIFY(done.wait(60000));
    // mv still refers to product 4 inside the downloader and so shows the result of the retry.
    QCOMPARE(mv.note, QStringLiteral("Installed."));
    QVERIFY(!mv.noteRed);
    QCOMPARE(mv.result, TProductResult::Installed);
    QCOMPARE(downloader.SuccessfulInstalls, 1);
    QCOMPARE(downloader.overall().outcome, kAllUpdated);
    QCOMPARE(downloader.overall().quitButton, QStringLiteral("Done"));
    // Example: with "0Installation failed.|1Installed." the record has two lines, so runs is 2.
    QTEST(int(ReadAllOf(installerRan()).count('\n')), "runs");
}

// Every hop of a redirect obeys the rule of the first address: plain HTTP
// only to a loopback address, so a redirect to a host name is refused before
// it is asked for anything.
void TestDownloader::redirectsKeepTheAddressRule_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("followed");
    QTest::newRow("plain http to a loopback address") << "http://127.0.0.1:%1/files/file.txt" << true;
    QTest::newRow("plain http to a host name") << "http://localhost:%1/files/file.txt" << false;
    QTest::newRow("another scheme") << "ftp://127.0.0.1:%1/files/file.txt" << false;
}

void TestDownloader::redirectsKeepTheAddressRule()
{
    QFETCH(QString, target);
    QFETCH(bool, followed);
    QVERIFY(WriteFileOf(serverRoot_->filePath(QStringLiteral("file.txt")), "the file\n"));
    const QString to = target.arg(port_);
    // The first address is the server's /to/ route carrying the target; percent-encoding keeps the
    // target's ':' and '/' inside that single path segment.
    const QUrl first(QStringLiteral("http://127.0.0.1:%1/to/%2").arg(port_).arg(QString::fromLatin1(QUrl::toPercentEncoding(to))));
    QNetworkAccessManager manager;
    TUpdaterOptions options;
    QByteArray data;
    const TTransfer::Result result = TTransfer::fetch(manager, options, first, data);
    // Only the loopback target comes back Ok; the host name and the ftp scheme both end the fetch.
    QCOMPARE(result == TTransfer::Result::Ok, followed);
    QCOMPARE(data, followed ? QByteArray("the file\n") : QByteArray());
    // A refused hop is never requested, so the server's log has no entry for the file.
    QCOMPARE(requests().contains(QStringLiteral("/files/file.txt")), followed);
    // Checked directly as well: a redirect from an https host to plain http on a loopback address
    // is refused.
    QVERIFY(!RedirectAllowed(QUrl(QStringLiteral("https://updates.example.org/a")),
                             QUrl(QStringLiteral("http://127.0.0.1/a")), true));
}

// A build without a release key cannot check anything: it downloads and
// installs nothing and offers the download page.
void TestDownloader::noReleaseKeyInstallsNothing()
{
    // Runs only when the build's own release key is empty, since only then does a build reach this
    // path outside the test.
    if (!ReleaseKey().isEmpty())
        QSKIP("this build has a release key");
    TUpdaterContext context = contextFor({4}, QStringLiteral("files"), QStringLiteral("1Installed."));
    context.messages = messages_.get();
    // Removes the key contextFor set, so the downloader starts with nothing to verify against.
    context.options.releaseKey.clear();
    TUpdateDownloader downloader(context);
    QSignalSpy done(&downloader, &TUpdateDownloader::workDone);
    QSignalSpy offered(&downloader, &TUpdateDownloader::downloadPageOffered);
    downloader.Start();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(offered.count(), 1);
    QCOMPARE(offered.at(0).at(0).toUrl(), DownloadPage());
    QVERIFY(DownloadPage().isValid());
    const TProductState &mv = downloader.product(4);
    QCOMPARE(mv.note, CannotVerifyText());
    QVERIFY(mv.noteRed);
    QVERIFY(CannotVerifyText().contains(QStringLiteral("cannot verify updates")));
    QCOMPARE(downloader.overall().outcome, CannotVerifyText());
    QVERIFY(!downloader.overall().callVisible);
    // Not a single request reaches the server, so nothing is downloaded and no installer runs.
    QVERIFY(requests().isEmpty());
    QVERIFY(!QFile::exists(installerRan()));
}

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
