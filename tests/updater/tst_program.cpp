/*
 * Drives the updater against a local HTTP server from TUpdateServerFixture: command-line parsing,
 * version comparison, manifest reading, the selection window, downloads, integrity checks and the
 * runs of the installer. initTestCase sets the XDG folders, makes Ed25519 keys with the openssl
 * tool and starts the server. init then gives each test empty settings, a cleared server, fresh
 * folders and a new message recorder. Most tests build a TUpdaterContext, either through prepare,
 * which runs PrepareUpdate on a served manifest, or through contextFor, which reads the manifest
 * directly. They then open a TUpdateDownloadForm, wait for workDone, and check the panel texts,
 * the server requests and the log the installer writes.
 */
#include "online/proxysettings.h"
#include "base/tempfolder.h"
#include "common/recordingmessages.h"
#include "updater/ui/downloadform.h"
#include "updater/installstatus.h"
#include "updater/integrity.h"
#include "updater/ui/mainform.h"
#include "updater/manifest.h"
#include "updater/selection.h"
#include "updater/ui/waitform.h"
#include "updateserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QCheckBox>
#include <QCryptographicHash>

namespace {
// A fixed US English locale, so manifest dates are read the same way on every machine.
const QLocale kLocale(QLocale::English, QLocale::UnitedStates);

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, so a missing file never equals any
    // expected non-empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // On failure, QVERIFY returns only from this helper. The failure is still recorded, but the
    // calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Runs the openssl command-line tool; false when it fails.
bool openssl(const QStringList &args, QByteArray *out = nullptr)
{
    return RunOpenssl(args, out);
}
}  // namespace

// Each test starts from init(). The private helpers share updaterDir_, productsDir_, messages_ and
// proxy_, and these are replaced per test.
class TestProgram : public QObject, private TUpdateServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void compareVersions_data();
    void compareVersions();
    void closesOnlyTheProductsOwnCopy();
    void commandLine_data();
    void commandLine();
    void statusMessages();
    void manifestDates_data();
    void manifestDates();
    void manifestLength_data();
    void manifestLength();
    void installedVersion_data();
    void installedVersion();
    void deletedProgramIsOffered();
    void forcedCodeOffersMovara();
    void selectionWindow();
    void unsafeAddressesRefused();
    void lumoraWithMovara();
    void installerOnDiskNotDownloadedAgain();
    void oneByteShort();
    void stallingServer();
    void quitDuringDownload();
    void installerStatus_data();
    void installerStatus();
    void integrityDecidesInstall_data();
    void integrityDecidesInstall();
    void signatureCheck();
    void stagingFolderIsPrivate();
    void plantedInstallerNotUsed();
    void retryOneProduct_data();
    void retryOneProduct();
    void restartAfterCancel();
    void retryAllUnsuccessful_data();
    void retryAllUnsuccessful();
    void bringToFront_data();
    void bringToFront();
    void waitWindow_data();
    void waitWindow();
    void win2StartsDownloading_data();
    void win2StartsDownloading();
    void programChecksSilently();

private:
    void installProgram(int number, const QString &version);
    TStartOutcome prepare(TUpdaterContext &context, const QStringList &args, const QByteArray &text);
    TUpdaterContext contextFor(const QList<int> &numbers, const QString &route = QStringLiteral("files"),
                               const QString &status = QStringLiteral("1Installed successfully"));
    void runDownloads(TUpdaterContext &context, TUpdateDownloadForm *&form);

    QTemporaryDir config_;
    QTemporaryDir cache_;       // the private temporary folder goes here
    QTemporaryDir keys_;        // release.pem (the key the updater trusts), other.pem
    QByteArray releaseKey_;     // raw public key of release.pem
    // Recreated in init(), so every test gets empty folders; the old ones are removed when the
    // unique_ptr drops them.
    std::unique_ptr<QTemporaryDir> updaterDir_;
    std::unique_ptr<QTemporaryDir> productsDir_;
    // Passed to the code under test through context.messages. It records the texts shown and the
    // questions asked, and it hands back the queued answers.
    std::shared_ptr<TRecordingMessages> messages_;
    TProxyConfig proxy_;
};

void TestProgram::initTestCase()
{
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    QVERIFY(cache_.isValid());
    qputenv("XDG_CACHE_HOME", cache_.path().toLocal8Bit());
    // A test key pair made now: the built-in release key's secret half is not ours.
    for (const char *name : {"release.pem", "other.pem"})
        QVERIFY(openssl({"genpkey", "-algorithm", "ed25519", "-out", keys_.filePath(QString::fromLatin1(name))}));
    QByteArray der;
    QVERIFY(openssl({"pkey", "-in", keys_.filePath("release.pem"), "-pubout", "-outform", "DER"}, &der));
    // An Ed25519 public key in DER form ends with the 32 raw key bytes, so the last 32 bytes are
    // the key given to the updater.
    releaseKey_ = der.right(32);
    QCOMPARE(releaseKey_.size(), 32);
    // The fixture signs the installers it serves with this key, so by default they pass the
    // updater's check against releaseKey_.
    signingKey = keys_.filePath(QStringLiteral("release.pem"));
    QVERIFY(startServer());
}

void TestProgram::cleanupTestCase()
{
    stopServer();
}

void TestProgram::init()
{
    // Removes every value a previous test wrote, including installed-product folders, the
    // last-check date and DisableUpdates.
    QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).clear();
    clearServer();
    updaterDir_ = std::make_unique<QTemporaryDir>();
    productsDir_ = std::make_unique<QTemporaryDir>();
    messages_ = std::make_shared<TRecordingMessages>();
    proxy_.setMessages(*messages_);
    // Resets to default proxy settings, so a proxy from an earlier test does not carry over.
    proxy_.settings() = TProxySettings();
}

void TestProgram::installProgram(int number, const QString &version)
{
    const QString folder = productsDir_->filePath(Product(number).feature);
    QDir().mkpath(folder);
    QString name = Product(number).appName;
    name.chop(4);  // the Linux program has no ".exe"
    // The file holds the version after the KVOFILEVERSION= marker and ends with a zero byte; the
    // tests expect the updater to read the installed version from there.
    writeFile(folder + QLatin1Char('/') + name, "\x7f" "ELF...KVOFILEVERSION=" + version.toLatin1() + '\0');
    // The product's folder is recorded under its dirValue key. The tests treat a product with no
    // such value as not installed.
    QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).setValue(Product(number).dirValue, folder);
}

TStartOutcome TestProgram::prepare(TUpdaterContext &context, const QStringList &args, const QByteArray &text)
{
    // Each call overwrites the manifest the server returns under kManifestName.
    writeFile(serverRoot_->filePath(QString::fromLatin1(kManifestName)), text);
    context.commandLine = ParseCommandLine(args);
    context.options.server = QUrl(QStringLiteral("http://127.0.0.1:%1/files/").arg(port_));
    context.folder = updaterDir_->path() + QLatin1Char('/');
    context.proxy = &proxy_;
    context.options.releaseKey = releaseKey_;
    // The manager is destroyed when this call returns, so PrepareUpdate has to finish its requests
    // before it returns.
    QNetworkAccessManager manager;
    // Makes the manager use the current proxy settings, as the real program would.
    proxy_.Apply(manager);
    return PrepareUpdate(context, manager, kLocale);
}

void TestProgram::closesOnlyTheProductsOwnCopy()
{
    // Two copies of one program, one in the product's folder and one elsewhere.
    QTemporaryDir dir;
    QProcess copies[2];
    const QString folders[2] = {dir.filePath(QStringLiteral("product")), dir.filePath(QStringLiteral("elsewhere"))};
    for (int i = 0; i < 2; ++i) {
        QVERIFY(QDir().mkpath(folders[i]));
        const QString exe = folders[i] + QStringLiteral("/kvotestprog");
        // sleep is copied under a new name so that each process runs from its own folder; with the
        // argument 60 it outlives the test.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), exe));
        copies[i].start(exe, {QStringLiteral("60")});
        QVERIFY(copies[i].waitForStarted());
    }
    // Without a product folder (or with the root) no copy can be told apart:
    // none is asked to close.
    QCOMPARE(CloseRunningProgram(QStringLiteral("KVOTESTPROG.EXE"), QString()), 0);
    QCOMPARE(CloseRunningProgram(QStringLiteral("KVOTESTPROG.EXE"), QStringLiteral("/")), 0);
    // After 300 ms with no exit, neither call above has closed the product's copy.
    QVERIFY(!copies[0].waitForFinished(300));
    // The result is the number of copies asked to close: here 1, the copy under folders[0] only.
    QCOMPARE(CloseRunningProgram(QStringLiteral("KVOTESTPROG.EXE"), folders[0]), 1);
    QVERIFY(copies[0].waitForFinished(5000));
    QVERIFY(!copies[1].waitForFinished(300));
    // The other copy is killed, so no process outlives the test.
    copies[1].kill();
    copies[1].waitForFinished();
}

void TestProgram::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    // The parts are compared as numbers: 10 > 9 in the last part, although the text "10" sorts
    // before "9".
    QTest::newRow("numbers not text") << "3.1.0.10" << "3.1.0.9" << 1;
    QTest::newRow("lower") << "3.1.0.9" << "3.1.0.10" << -1;
    QTest::newRow("equal") << "3.1.0.10" << "3.1.0.10" << 0;
    QTest::newRow("missing part is 0") << "3.1" << "3.1.0.0" << 0;
    QTest::newRow("non-numeric part is 0") << "3.x.1" << "3.0.1" << 0;
    QTest::newRow("first part decides") << "4.0" << "3.9.9.9" << 1;
}

void TestProgram::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    QCOMPARE(CompareVersions(a, b), result);
}

void TestProgram::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("win2");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("menu") << QStringList{"/v"} << true << false << false << QStringList{};
    QTest::newRow("automatic") << QStringList{} << false << false << false << QStringList{};
    QTest::newRow("all") << QStringList{"/a"} << false << true << false << QStringList{};
    // Codes are returned in capitals and in order, and /v among them still sets verbose.
    QTest::newRow("codes") << QStringList{"mv", "/v", "kvojv"} << true << false << false << QStringList{"MV", "KVOJV"};
    // The numbers after win2 are not returned as forced codes, so the list stays empty.
    QTest::newRow("win2") << QStringList{"win2", "4", "7"} << true << false << true << QStringList{};
}

void TestProgram::commandLine()
{
    QFETCH(QStringList, args);
    const TCommandLine cl = ParseCommandLine(args);
    QTEST(cl.verbose, "verbose");
    QTEST(cl.all, "all");
    QTEST(cl.win2, "win2");
    QTEST(cl.forcedCodes, "codes");
}

void TestProgram::statusMessages()
{
    QByteArray wire = EncodeInstallerStatus(QStringLiteral("1Installed"));
    QByteArray other = wire;
    // With a different first byte, this copy is not a status report, and it is dropped without a
    // result.
    other[0] = 9;  // not a status report
    // The buffer holds a foreign message, one complete report, and then the first 5 bytes of a
    // second report.
    QByteArray buffer = other + wire + EncodeInstallerStatus(QStringLiteral("0Failed")).left(5);
    const QList<TInstallerStatus> got = TakeInstallerStatuses(buffer);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].digit, QLatin1Char('1'));
    QCOMPARE(got[0].text, QStringLiteral("Installed"));
    // The consumed bytes are removed from the front of the buffer, and the 5-byte partial report
    // stays for the next read.
    QCOMPARE(buffer.size(), 5);  // the incomplete report waits for the rest
}

void TestProgram::manifestDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime pm(QDate(2017, 4, 1), QTime(22, 20, 5));
    QTest::newRow("us") << "en_US" << "4/1/2017 10:20:05 PM" << pm;
    // en_GB reads 01/04/2017 as 1 April, the same instant as the US text.
    QTest::newRow("british") << "en_GB" << "01/04/2017 10:20:05 PM" << pm;
    // The US form is still accepted when the locale is German.
    QTest::newRow("us text elsewhere") << "de_DE" << "4/1/2017 10:20:05 PM" << pm;
    QTest::newRow("not a date") << "en_US" << "soon PM" << QDateTime();
}

void TestProgram::manifestDates()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QTEST(ParseManifestDateTime(text, QLocale(locale)), "expected");
}

void TestProgram::manifestLength_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("outcome");
    // Only a manifest of exactly 49 lines is used. At 48 and at 50 lines the result is NoUpdates,
    // even though product 4 is installed at the older 3.1.0.9.
    QTest::newRow("48 lines") << 48 << int(TStartOutcome::NoUpdates);
    QTest::newRow("49 lines") << 49 << int(TStartOutcome::ShowWindow);
    QTest::newRow("50 lines") << 50 << int(TStartOutcome::NoUpdates);
}

void TestProgram::manifestLength()
{
    QFETCH(int, lines);
    QFETCH(int, outcome);
    installProgram(4, QStringLiteral("3.1.0.9"));
    TUpdaterContext context;
    context.messages = messages_.get();
    // /v makes the updater show its result, which is checked for the rejected lengths.
    QCOMPARE(int(prepare(context, {"/v"}, manifest(defaultBlocks(), lines))), outcome);
    if (outcome == int(TStartOutcome::NoUpdates))
        QCOMPARE(messages_->shown, QStringList{QStringLiteral("No updates were found. All Ventrixs are current.")});
    // The last-check date is written as MM/dd/yyyy on every outcome, including a rejected
    // manifest.
    QCOMPARE(QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).value("VentrixUpdate").toString(),
             QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
}

void TestProgram::installedVersion_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("updateable");
    QTest::newRow("newer installed") << "3.1.0.10" << "3.1.0.9" << false;
    QTest::newRow("older installed") << "3.1.0.9" << "3.1.0.10" << true;
    QTest::newRow("same") << "3.1.0.10" << "3.1.0.10" << false;
}

void TestProgram::installedVersion()
{
    QFETCH(QString, installed);
    QFETCH(QString, offered);
    QFETCH(bool, updateable);
    installProgram(4, installed);
    auto blocks = defaultBlocks();
    // blocks and infos are zero-based: index 3 is product 4.
    blocks[3].appVer = offered;
    TUpdaterContext context;
    context.messages = messages_.get();
    prepare(context, {}, manifest(blocks));
    QCOMPARE(context.infos[3].Updateable, updateable);
    // Products with no folder recorded in settings are not offered.
    for (int n : {1, 2, 3, 5, 6, 7})
        QVERIFY(!context.infos[n - 1].Updateable);
    QVERIFY(messages_->shown.isEmpty());  // silent without /v
}

void TestProgram::deletedProgramIsOffered()
{
    installProgram(4, QStringLiteral("3.1.0.10"));
    // The folder is emptied but kept, so it is still recorded while the program file in it is
    // gone.
    QDir(productsDir_->filePath(QStringLiteral("MV"))).removeRecursively();
    QDir().mkpath(productsDir_->filePath(QStringLiteral("MV")));
    auto blocks = defaultBlocks();
    blocks[3].appVer = QStringLiteral("1.0.0.0");
    TUpdaterContext context;
    context.messages = messages_.get();
    QCOMPARE(prepare(context, {}, manifest(blocks)), TStartOutcome::ShowWindow);
    QVERIFY(context.infos[3].Updateable);
}

void TestProgram::forcedCodeOffersMovara()
{
    installProgram(4, QStringLiteral("3.1.0.10"));
    TUpdaterContext context;
    context.messages = messages_.get();
    // The same context is reused. The installed version is current, so /v finds nothing, but
    // naming the MV code offers product 4 anyway.
    QCOMPARE(prepare(context, {"/v"}, manifest(defaultBlocks())), TStartOutcome::NoUpdates);
    QCOMPARE(prepare(context, {"MV"}, manifest(defaultBlocks())), TStartOutcome::ShowWindow);
    QVERIFY(context.infos[3].Updateable);
}

void TestProgram::selectionWindow()
{
    installProgram(1, QStringLiteral("3.1.0.9"));
    installProgram(4, QStringLiteral("3.1.0.9"));
    auto blocks = defaultBlocks();
    blocks[0].size = 3 * 1048576 + 524288;  // 3.5 MB rounds to 4
    blocks[3].size = 2 * 1048576 + 524288;  // 2.5 MB rounds to 2
    TUpdaterContext context;
    context.messages = messages_.get();
    QCOMPARE(prepare(context, {}, manifest(blocks)), TStartOutcome::ShowWindow);
    TMainForm form(context);
    QList<int> opened;
    form.OpenDownloads = [&opened](TUpdaterContext &ctx) {
        for (int n = 1; n <= kProductCount; ++n)
            if (ctx.infos[n - 1].Checked)
                opened.append(n);
    };
    form.show();
    // Only the two installed products with older versions are listed.
    QCOMPARE(form.clbVentrixs->count(), 2);
    // Each size is rounded on its own: 4 + 2 = 6 MB.
    QCOMPARE(form.lblTotalMBs->text(), QStringLiteral("6 MBs Selected of 6 MBs Total"));
    QVERIFY(form.cbAll->isChecked());
    // Button1 stays disabled until cbYes is ticked.
    QVERIFY(!form.Button1->isEnabled());

    // Unchecking Terrasol asks first; No keeps it.
    messages_->answers = {TUserMessages::Answer::No};
    // Changing the check state runs the handler that asks the question, and the answer No puts the
    // check back.
    form.clbVentrixs->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(messages_->asked.size(), 1);
    QCOMPARE(form.clbVentrixs->item(0)->checkState(), Qt::Checked);
    messages_->answers = {TUserMessages::Answer::Yes};
    form.clbVentrixs->item(0)->setCheckState(Qt::Unchecked);
    // Only product 4's 2 MB remain selected.
    QCOMPARE(form.lblTotalMBs->text(), QStringLiteral("2 MBs Selected of 6 MBs Total"));
    // A partial selection clears both the all and the none boxes.
    QVERIFY(!form.cbAll->isChecked() && !form.cbNone->isChecked());

    // The click is placed near the left edge so that it lands on the box itself.
    QTest::mouseClick(form.cbYes, Qt::LeftButton, {}, QPoint(8, form.cbYes->height() / 2));
    QVERIFY(form.Button1->isEnabled());
    // Ticking cbAutoCheckUpdates writes DisableUpdates=true at once, before Button1 is pressed.
    QTest::mouseClick(form.cbAutoCheckUpdates, Qt::LeftButton);
    QCOMPARE(QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).value("DisableUpdates").toString(),
             QStringLiteral("true"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // OpenDownloads receives the context with only product 4 still checked.
    QCOMPARE(opened, QList<int>{4});
}

void TestProgram::unsafeAddressesRefused()
{
    QVERIFY(UrlAllowed(QUrl(QStringLiteral("https://download.kvo.example/x")), false));
    QVERIFY(UrlAllowed(QUrl(QStringLiteral("http://127.0.0.1:8080/x")), false));
    QVERIFY(!UrlAllowed(QUrl(QStringLiteral("http://download.kvo.example/x")), false));
    QVERIFY(UrlAllowed(QUrl(QStringLiteral("http://download.kvo.example/x")), true));
    QVERIFY(!UrlAllowed(QUrl(QStringLiteral("file:///etc/passwd")), true));

    // An installer name that is a path makes the manifest unusable.
    auto blocks = defaultBlocks();
    blocks[3].downloadName = QStringLiteral("../../evil.sh");
    TUpdaterContext context;
    context.messages = messages_.get();
    // A bad installer name gives NoConnection, with the same message as an unreachable server.
    QCOMPARE(prepare(context, {"/v"}, manifest(blocks)), TStartOutcome::NoConnection);
    QCOMPARE(messages_->shown.value(0),
             QStringLiteral("A connection to KVO's server could not be established. Please try again later."));
}

// Builds a context as if the selection window had been confirmed. The fixture serves installers
// for the given products on the given route, each reporting the given status, and the manifest is
// read straight into context.infos, bypassing PrepareUpdate.
TUpdaterContext TestProgram::contextFor(const QList<int> &numbers, const QString &route, const QString &status)
{
    TUpdaterContext context;
    context.messages = messages_.get();
    context.proxy = &proxy_;
    const auto blocks = serveInstallers(numbers, route, status);
    context.folder = updaterDir_->path() + QLatin1Char('/');
    context.options.server = QUrl(QStringLiteral("http://127.0.0.1:%1/files/").arg(port_));
    // Waits only 1 s for an installer status, so the cases without a status end quickly.
    context.options.statusWaitSeconds = 1;
    context.options.releaseKey = releaseKey_;
    // QVERIFY returns from its enclosing function. The void lambda takes that return, so this
    // function can still return the context.
    [&] { QVERIFY(ReadManifest(manifest(blocks), context.folder, kLocale, context.infos)); }();
    // Checks the given products in context.infos as the selection window would.
    MarkSelection(context, numbers);
    return context;
}

void TestProgram::runDownloads(TUpdaterContext &context, TUpdateDownloadForm *&form)
{
    // The form is handed back through the reference before anything can fail, so the caller can
    // take ownership even after a failed wait.
    form = new TUpdateDownloadForm(context);
    // The spy is created before show(), so a workDone emitted early is not missed.
    QSignalSpy done(form, &TUpdateDownloadForm::workDone);
    form->show();
    // Waits up to 60 s for the first workDone.
    QVERIFY(done.wait(60000));
}

void TestProgram::lumoraWithMovara()
{
    TUpdaterContext context = contextFor({4, 7});
    context.messages = messages_.get();
    // The feature codes are joined in product order: MV,LM.
    QCOMPARE(context.featureList, QStringLiteral("MV,LM"));
    // Product 4 is not checked on its own: its feature goes into product 7's install. So only the
    // LM installer is fetched, and it runs once with ADDLOCAL=MV,LM.
    QVERIFY(!context.infos[3].Checked);
    QVERIFY(context.infos[6].Checked);
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    const QStringList got = requests();
    QVERIFY(got.contains(QStringLiteral("/files/KVO_LM_Install.exe")));
    QVERIFY(!got.contains(QStringLiteral("/files/KVO_MV_Install.exe")));
    QCOMPARE(readAll(installerRan()), QByteArray("/v\"ADDLOCAL=MV,LM\"\n"));
    // Product 4's panel is hidden, since it has no download of its own.
    QVERIFY(form->panels[3].cp->isHidden());
    QCOMPARE(form->lblAllSuccess->text(), QStringLiteral("All programs have been updated successfully."));
    QCOMPARE(form->btnCancelAll->text(), QStringLiteral("Done"));
}

void TestProgram::installerOnDiskNotDownloadedAgain()
{
    TUpdaterContext context = contextFor({4});
    context.messages = messages_.get();
    // An identical installer is already in the updater folder, so it is used without a request.
    QVERIFY(QFile::copy(serverRoot_->filePath(QStringLiteral("KVO_MV_Install.exe")),
                        updaterDir_->filePath(QStringLiteral("KVO_MV_Install.exe"))));
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    QVERIFY(!requests().contains(QStringLiteral("/files/KVO_MV_Install.exe")));
    QCOMPARE(readAll(installerRan()), QByteArray("/v\"ADDLOCAL=MV\"\n"));
    QCOMPARE(form->downloader().SuccessfulInstalls, 1);
}

void TestProgram::oneByteShort()
{
    TUpdaterContext context = contextFor({4});
    context.messages = messages_.get();
    // The expected size is one byte more than the served file, so the check after the download
    // fails.
    context.infos[3].UpdSize += 1;
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    QCOMPARE(form->panels[3].lblNote->text(), QStringLiteral("Download failed due to incorrect size or date."));
    QCOMPARE(form->panels[3].btn->text(), QStringLiteral("Restart"));
    QCOMPARE(form->btnDownloadCall->text(), QStringLiteral("Retry All Unsuccessful Updates"));
    QVERIFY(QFile::exists(context.infos[3].UpdName));  // keeps its temporary name
    QVERIFY(!QFile::exists(installerRan()));
}

void TestProgram::stallingServer()
{
    TUpdaterContext context = contextFor({4}, QStringLiteral("stall"));
    context.messages = messages_.get();
    // The stall route stops sending, so this 300 ms read time-out is what ends the download.
    context.options.readTimeoutMs = 300;
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    QCOMPARE(form->panels[3].lblNote->text(), QStringLiteral("Your download timed out. Please try again."));
    // PanelExpanded takes the product number, 4, not the index.
    QVERIFY(form->PanelExpanded(4));
    QVERIFY(!QFile::exists(installerRan()));
}

void TestProgram::quitDuringDownload()
{
    TUpdaterContext context = contextFor({4}, QStringLiteral("stall"));
    context.messages = messages_.get();
    auto form = std::make_unique<TUpdateDownloadForm>(context);
    form->show();
    // Waits until data has arrived, so Cancel All hits a download that is still running.
    QTRY_VERIFY_WITH_TIMEOUT(form->panels[3].lblNote->text().contains(QLatin1String("MB Downloaded")), 30000);
    QTest::mouseClick(form->btnCancelAll, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(!form->busy());
    // Runs the queued events before checking that no installer ran and that no partial file stayed
    // in the updater folder.
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(installerRan()));
    QVERIFY(!QFile::exists(updaterDir_->filePath(QStringLiteral("KVO_MV_Install.exe"))));
}

void TestProgram::installerStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("installed");
    QTest::addColumn<bool>("reboot");
    QTest::addColumn<QString>("outcome");
    // The first character is the result digit: 1 for success, 0 for failure. The rest is the note
    // shown on the panel.
    QTest::newRow("installed") << "1Movara was installed." << "Movara was installed." << 1 << false
                               << "All programs have been updated successfully.";
    // A success text that asks for a restart of the computer sets RebootNeeded and changes the
    // final message.
    QTest::newRow("asks restart") << "1Please Restart your computer." << "Please Restart your computer." << 1 << true
                                  << "Please restart the computer to complete installation";
    QTest::newRow("failed") << "0Installation failed." << "Installation failed." << 0 << false
                            << "All programs have not been updated.";
    // With an empty status the installer reports nothing, and after statusWaitSeconds the install
    // times out.
    QTest::newRow("no status") << "" << "The install timed out. Click Retry to try again." << 0 << false
                               << "All programs have not been updated.";
}

void TestProgram::installerStatus()
{
    QFETCH(QString, status);
    TUpdaterContext context = contextFor({4}, QStringLiteral("files"), status);
    context.messages = messages_.get();
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    QVERIFY(QFile::exists(installerRan()));
    QTEST(form->panels[3].lblNote->text(), "note");
    QTEST(form->downloader().SuccessfulInstalls, "installed");
    QTEST(form->downloader().RebootNeeded, "reboot");
    QTEST(form->lblAllSuccess->text(), "outcome");
}

// An installer runs only with a matching SHA-256 published beside it and a
// valid signature by the release key: a missing one (404 or 410) refuses it.
void TestProgram::integrityDecidesInstall_data()
{
    QTest::addColumn<QString>("sidecar");    // "-" removes it
    QTest::addColumn<QString>("signedBy");   // key file, "" as served, "-" none, "gone" 410, "garbage"
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("runs");
    const QString wrong = QStringLiteral("Download failed due to incorrect size or date.");
    const QString badSignature = QStringLiteral("This download's signature is not valid. It was not installed.");
    QTest::newRow("checksum matches") << "" << "" << "Installed." << true;
    QTest::newRow("no checksum published")
        << "-" << ""
        << "This download cannot be checked: the server offers no checksum for it. It was not installed." << false;
    // The line has the sha256sum layout and 64 hex digits, but it is not the installer's digest.
    QTest::newRow("wrong checksum") << QString(64, QLatin1Char('a')) + "  KVO_MV_Install.exe\n" << "" << wrong << false;
    QTest::newRow("unreadable checksum") << "not a checksum\n" << "" << wrong << false;
    QTest::newRow("good checksum, signed by the release key") << "" << "release.pem" << "Installed." << true;
    QTest::newRow("good checksum, signed by another key") << "" << "other.pem" << badSignature << false;
    QTest::newRow("good checksum, unreadable signature") << "" << "garbage" << badSignature << false;
    const QString unsigned_ = QStringLiteral("This download is not signed, so it cannot be checked. It was not installed.");
    QTest::newRow("good checksum, no signature") << "" << "-" << unsigned_ << false;
    // A signature answered with 410 counts as no signature at all.
    QTest::newRow("good checksum, signature gone") << "" << "gone" << unsigned_ << false;
    // A good signature does not make up for a missing checksum.
    QTest::newRow("no checksum, good signature")
        << "-" << "release.pem"
        << "This download cannot be checked: the server offers no checksum for it. It was not installed." << false;
}

void TestProgram::integrityDecidesInstall()
{
    QFETCH(QString, sidecar);
    QFETCH(QString, signedBy);
    QFETCH(bool, runs);
    TUpdaterContext context = contextFor({4}, QStringLiteral("files"), QStringLiteral("1Installed."));
    context.messages = messages_.get();
    const QString installer = serverRoot_->filePath(QStringLiteral("KVO_MV_Install.exe"));
    // An empty sidecar value keeps the checksum the fixture serves; any other value replaces it.
    if (sidecar == QLatin1String("-"))
        QVERIFY(QFile::remove(installer + QStringLiteral(".sha256")));
    else if (!sidecar.isEmpty())
        writeFile(installer + QStringLiteral(".sha256"), sidecar.toUtf8());
    // A .sig.gone marker makes the fixture answer 410 for the signature. A named key signs the
    // installer itself and replaces the served signature.
    if (signedBy == QLatin1String("-"))
        QVERIFY(QFile::remove(installer + QStringLiteral(".sig")));
    else if (signedBy == QLatin1String("gone"))
        writeFile(installer + QStringLiteral(".sig.gone"), {});
    else if (signedBy == QLatin1String("garbage"))
        writeFile(installer + QStringLiteral(".sig"), QByteArray(64, 'x'));
    else if (!signedBy.isEmpty())
        QVERIFY(openssl({"pkeyutl", "-sign", "-rawin", "-inkey", keys_.filePath(signedBy), "-in", installer, "-out",
                         installer + QStringLiteral(".sig")}));
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    // The checksum is requested in every row, even where the server then has none.
    QVERIFY(requests().contains(QStringLiteral("/files/KVO_MV_Install.exe.sha256")));
    QTEST(form->panels[3].lblNote->text(), "note");
    QCOMPARE(QFile::exists(installerRan()), runs);
    QCOMPARE(form->downloader().SuccessfulInstalls, runs ? 1 : 0);
    if (!runs) {
        // Refused: removed from disk, offered again with "Restart".
        QCOMPARE(form->panels[3].btn->text(), QStringLiteral("Restart"));
        // The refused installer is deleted, so a later Restart downloads it again.
        QVERIFY(!QFile::exists(updaterDir_->filePath(QStringLiteral("KVO_MV_Install.exe"))));
    }
}

// The check itself, on the bytes: one changed byte breaks the signature.
void TestProgram::signatureCheck()
{
    const QString file = keys_.filePath(QStringLiteral("message.bin"));
    const QByteArray data = QByteArray("installer bytes ") + QByteArray(5000, '\x5a');
    writeFile(file, data);
    QVERIFY(openssl({"pkeyutl", "-sign", "-rawin", "-inkey", keys_.filePath("release.pem"), "-in", file, "-out",
                     file + QStringLiteral(".sig")}));
    const QByteArray signature = readAll(file + QStringLiteral(".sig"));
    // Both a raw signature and its base64 text with a newline parse to the same bytes.
    QCOMPARE(ParseSignatureSidecar(signature), signature);
    QCOMPARE(ParseSignatureSidecar(signature.toBase64() + "\n"), signature);
    QVERIFY(Ed25519Verify(releaseKey_, data, signature));
    QByteArray changed = data;
    changed[100] = 'y';
    QVERIFY(!Ed25519Verify(releaseKey_, changed, signature));
    // The built-in release key must not accept a signature made with the test key. The check is
    // skipped when no built-in key is set.
    if (!ReleaseKey().isEmpty())
        QVERIFY(!Ed25519Verify(ReleaseKey(), data, signature));
    // A 31-byte key is rejected rather than read as a key.
    QVERIFY(!Ed25519Verify(releaseKey_.left(31), data, signature));
}

// Each run stages its downloads in a new folder of the user's own.
void TestProgram::stagingFolderIsPrivate()
{
    const QString root = PrivateTempFolder();
    QVERIFY(!root.isEmpty());
    const QString first = MakeStagingFolder();
    const QString second = MakeStagingFolder();
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(first != second);
    for (const QString &folder : {first, second}) {
        QCOMPARE(QFileInfo(folder).absolutePath(), root);
        // Each name has something after the staging- prefix.
        QVERIFY(QFileInfo(folder).fileName() != QLatin1String("staging-"));
        QVERIFY(FolderIsPrivate(folder));
        // Once the user bits are masked out, only the owner's read, write and execute remain, with
        // nothing for group or others.
        QCOMPARE(QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir(folder).removeRecursively());
    }
}

// A copied updater used to run from the shared temporary folder and take
// whatever installer lay there under the expected name. Now the installer
// comes from the server into the private staging folder.
void TestProgram::plantedInstallerNotUsed()
{
    TUpdaterContext context = contextFor({4});
    context.messages = messages_.get();
    const QString staging = MakeStagingFolder();
    QVERIFY(!staging.isEmpty());
    // The staging folder takes the place of the updater folder, and the manifest is read again so
    // the installers' local paths point into it.
    context.folder = staging + QLatin1Char('/');
    QVERIFY(ReadManifest(readAll(serverRoot_->filePath(QString::fromLatin1(kManifestName))), context.folder, kLocale,
                         context.infos));
    MarkSelection(context, {4});
    // Same size and version as the real one: only the content differs.
    const QByteArray real = readAll(serverRoot_->filePath(QStringLiteral("KVO_MV_Install.exe")));
    // The planted script is padded or trimmed to the real installer's exact size, so size alone
    // cannot tell the two apart.
    QByteArray planted = installerScript(QStringLiteral("1Planted."));
    const qsizetype diff = real.size() - planted.size();
    if (diff > 0)
        planted.insert(planted.size() - 1, QByteArray(diff, 'x'));  // longer trailing comment
    else
        planted.remove(planted.size() - 1 + diff, -diff);
    QCOMPARE(planted.size(), real.size());
    // This is the installer's name in the shared temporary folder.
    const QString oldPath = QDir::temp().filePath(QStringLiteral("KVO_MV_Install.exe"));
    // A file is planted only if none exists, so an existing file there is not replaced or removed.
    const bool plantedHere = !QFile::exists(oldPath);
    if (plantedHere)
        writeFile(oldPath, planted);
    // The guard runs on every return, including a failed QVERIFY.
    const auto cleanup = qScopeGuard([&] {
        if (plantedHere)
            QFile::remove(oldPath);
        QDir(staging).removeRecursively();
    });
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    QVERIFY(requests().contains(QStringLiteral("/files/KVO_MV_Install.exe")));
    QCOMPARE(form->panels[3].lblNote->text(), QStringLiteral("Installed successfully"));
    QCOMPARE(readAll(installerRan()), QByteArray("/v\"ADDLOCAL=MV\"\n"));
    // The staged file holds the server's bytes, not the planted ones.
    QCOMPARE(readAll(QDir(staging).filePath(QStringLiteral("KVO_MV_Install.exe"))), real);
}

namespace {
const QString kRetryAll = QStringLiteral("Retry All Unsuccessful Updates");
const QString kAllUpdated = QStringLiteral("All programs have been updated successfully.");

int lineCount(const QByteArray &text)
{
    // The installer in these tests writes one line per run, so the newline count is the number of
    // runs.
    return int(text.count('\n'));
}
}  // namespace

// A failed download offers "Restart", a failed install "Retry"; either
// button alone brings the product through.
void TestProgram::retryOneProduct_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("runs");
    // failonce and stallonce make the first download fail; the second one succeeds.
    QTest::newRow("server error") << "failonce" << "1Installed." << "An error occurred. Please try again."
                                  << "Restart" << 1;
    QTest::newRow("read time-out") << "stallonce" << "1Installed." << "Your download timed out. Please try again."
                                   << "Restart" << 1;
    // Statuses separated by | go to successive runs: the first run fails and the retry succeeds.
    QTest::newRow("install failed") << "files" << "0Installation failed.|1Installed." << "Installation failed."
                                    << "Retry" << 2;
    // The first run reports nothing and the second reports success.
    QTest::newRow("no status") << "files" << "|1Installed." << "The install timed out. Click Retry to try again."
                               << "Retry" << 2;
}

void TestProgram::retryOneProduct()
{
    QFETCH(QString, route);
    QFETCH(QString, status);
    QFETCH(QString, button);
    TUpdaterContext context = contextFor({4}, route, status);
    context.messages = messages_.get();
    // A 300 ms read time-out, so the stallonce row fails quickly.
    context.options.readTimeoutMs = 300;
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    TProductPanel &mv = form->panels[3];
    QTEST(mv.lblNote->text(), "note");
    QCOMPARE(mv.btn->text(), button);
    QVERIFY(mv.btn->isVisible() && mv.btn->isEnabled());
    // The panel's Image is shown to mark the product's error.
    QVERIFY(mv.Image->isVisible());
    QVERIFY(form->btnDownloadCall->isVisible());
    QCOMPARE(form->btnDownloadCall->text(), kRetryAll);
    QCOMPARE(form->downloader().SuccessfulInstalls, 0);

    // A new spy counts only the workDone that follows the retry.
    QSignalSpy done(form, &TUpdateDownloadForm::workDone);
    QTest::mouseClick(mv.btn, Qt::LeftButton);
    QVERIFY(done.wait(60000));
    QCOMPARE(mv.lblNote->text(), QStringLiteral("Installed."));
    QCOMPARE(form->downloader().SuccessfulInstalls, 1);
    QCOMPARE(form->lblAllSuccess->text(), kAllUpdated);
    QCOMPARE(form->btnCancelAll->text(), QStringLiteral("Done"));
    // 2 runs where the install was retried, 1 where only the download was.
    QTEST(lineCount(readAll(installerRan())), "runs");
}

// "Cancel" during a download stops it; "Restart" fetches it again.
void TestProgram::restartAfterCancel()
{
    TUpdaterContext context = contextFor({4}, QStringLiteral("stallonce"));
    context.messages = messages_.get();
    auto form = std::make_unique<TUpdateDownloadForm>(context);
    QSignalSpy done(form.get(), &TUpdateDownloadForm::workDone);
    form->show();
    TProductPanel &mv = form->panels[3];
    QTRY_VERIFY_WITH_TIMEOUT(mv.lblNote->text().contains(QLatin1String("MB Downloaded")), 30000);
    QCOMPARE(mv.btn->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(mv.btn, Qt::LeftButton);
    // Waits for the count to reach 1 instead of calling wait(), since the signal may already have
    // come.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
    QCOMPARE(mv.lblNote->text(), QStringLiteral("Download stopped"));
    QCOMPARE(mv.btn->text(), QStringLiteral("Restart"));
    // The progress bar is reset to 0 after the stop.
    QCOMPARE(mv.Progress->value(), 0);
    QVERIFY(!QFile::exists(installerRan()));

    QTest::mouseClick(mv.btn, Qt::LeftButton);
    QVERIFY(done.wait(60000));
    // Two requests: the cancelled one and the one started by Restart.
    QCOMPARE(requests().count(QStringLiteral("/stallonce/KVO_MV_Install.exe")), 2);
    QCOMPARE(readAll(installerRan()), QByteArray("/v\"ADDLOCAL=MV\"\n"));
    QCOMPARE(form->lblAllSuccess->text(), kAllUpdated);
}

// "Retry All Unsuccessful Updates" downloads what is missing and installs
// what has not been installed; a product already installed stays done.
void TestProgram::retryAllUnsuccessful_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("installedFirst");
    QTest::addColumn<QByteArray>("ran");
    // In this row product 2 installs, while product 4's download fails once.
    QTest::newRow("download failed")
        << QList<int>{2, 4} << "1Installed." << 1
        << QByteArray("/v\"ADDLOCAL=PB\"\n/v\"ADDLOCAL=MV\"\n");
    // In this row product 4 downloads, and its first install fails.
    QTest::newRow("install failed")
        << QList<int>{4} << "0Installation failed.|1Installed." << 0
        << QByteArray("/v\"ADDLOCAL=MV\"\n/v\"ADDLOCAL=MV\"\n");
}

void TestProgram::retryAllUnsuccessful()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QString, status);
    TUpdaterContext context = contextFor(numbers, QStringLiteral("files"), status);
    context.messages = messages_.get();
    // Movara's installer fails once on the server in the first row.
    context.infos[3].UpdURL.replace(QLatin1String("/files/"),
                                    numbers.size() > 1 ? QLatin1String("/failonce/") : QLatin1String("/files/"));
    TUpdateDownloadForm *form = nullptr;
    runDownloads(context, form);
    std::unique_ptr<TUpdateDownloadForm> owner(form);
    QTEST(form->downloader().SuccessfulInstalls, "installedFirst");
    // The panel's Image carries the error as a dynamic property.
    QVERIFY(form->panels[3].Image->property("error").toBool());
    QVERIFY(form->btnDownloadCall->isVisible() && form->btnDownloadCall->isEnabled());
    QCOMPARE(form->btnDownloadCall->text(), kRetryAll);

    QSignalSpy done(form, &TUpdateDownloadForm::workDone);
    QTest::mouseClick(form->btnDownloadCall, Qt::LeftButton);
    QVERIFY(done.wait(60000));
    // Retry All runs only what has not succeeded. In the first row that is product 4 alone, after
    // product 2's earlier run.
    QTEST(readAll(installerRan()), "ran");
    QCOMPARE(form->downloader().SuccessfulInstalls, int(numbers.size()));
    QCOMPARE(form->lblAllSuccess->text(), kAllUpdated);
    for (int n : numbers) {
        QVERIFY2(!form->panels[n - 1].btn->isVisible(), qPrintable(Product(n).name));
        QCOMPARE(form->panels[n - 1].lblNote->text(), QStringLiteral("Installed."));
    }
}

// Status "3" brings the window back and changes nothing else: the install
// is still waiting for its result.
void TestProgram::bringToFront_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("installed");
    // Statuses separated by ; are reports of a single run: 3 raises the window, then 1 gives the
    // result.
    QTest::newRow("front, then installed") << "3Setup is running.;1Installed." << false << "Installed." << 1;
    QTest::newRow("front only") << "3Setup is running." << false
                                << "The install timed out. Click Retry to try again." << 0;
    // Without a 3, the window stays minimized.
    QTest::newRow("installed only") << "1Installed." << true << "Installed." << 1;
}

void TestProgram::bringToFront()
{
    QFETCH(QString, status);
    TUpdaterContext context = contextFor({4}, QStringLiteral("files"), status);
    context.messages = messages_.get();
    auto form = std::make_unique<TUpdateDownloadForm>(context);
    QSignalSpy done(form.get(), &TUpdateDownloadForm::workDone);
    form->showMinimized();
    QVERIFY(done.wait(60000));
    QVERIFY(QFile::exists(installerRan()));
    QTEST(form->isMinimized(), "minimized");
    QTEST(form->panels[3].lblNote->text(), "note");
    QTEST(form->downloader().SuccessfulInstalls, "installed");
    // The wait after a result has closed with the installer.
    QVERIFY(WaitFormPB() == nullptr || !WaitFormPB()->isVisible());
}

void TestProgram::waitWindow_data()
{
    QTest::addColumn<bool>("closable");
    QTest::newRow("closable") << true;
    QTest::newRow("not closable") << false;
}

void TestProgram::waitWindow()
{
    QFETCH(bool, closable);
    TWaitFormPB wait;
    int cancels = 0;
    wait.OnCancelPressed = [&cancels] { ++cancels; };
    const QString message =
        QStringLiteral("Please wait while the current installation completes, which may take several minutes...");
    // With 25 seconds, the bar starts at 0 and TotalSeconds keeps 25.
    wait.showWait(message, 25, closable);
    QVERIFY(wait.isVisible());
    QCOMPARE(wait.windowTitle(), QStringLiteral("Please Wait...."));
    QCOMPARE(wait.Label->text(), message);
    // The label is wide enough to show the whole message on one line.
    QVERIFY(wait.Label->width() >= wait.Label->fontMetrics().horizontalAdvance(message));
    QVERIFY(wait.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(bool(wait.windowFlags() & Qt::WindowCloseButtonHint), closable);
    QVERIFY(wait.Bar->isVisible());
    QCOMPARE(wait.Bar->value(), 0);
    QCOMPARE(wait.TotalSeconds, 25);

    // Only a closable window can be closed by the user, and that is a cancel.
    QTest::keyClick(&wait, Qt::Key_Escape);
    // Escape closes only the closable window, and that closing counts as one cancel.
    QCOMPARE(wait.isVisible(), !closable);
    QCOMPARE(wait.CancelPressed, closable);
    QCOMPARE(cancels, closable ? 1 : 0);

    // Without seconds there is no bar; the program's own close cancels nothing.
    wait.showWait(QStringLiteral("Please Wait..."), 0, closable);
    // showWait shows the window again and clears CancelPressed from the earlier Escape.
    QVERIFY(wait.isVisible());
    QVERIFY(!wait.Bar->isVisible());
    QVERIFY(!wait.CancelPressed);
    // completeAndHide closes the window without counting a cancel and sets CompleteAllowed.
    wait.completeAndHide();
    QVERIFY(!wait.isVisible());
    QVERIFY(wait.CompleteAllowed);
    QVERIFY(!wait.CancelPressed);
    QCOMPARE(cancels, closable ? 1 : 0);
}

// "win2": the products come as numbers, nothing is asked and the download
// starts at once, whatever is installed.
void TestProgram::win2StartsDownloading_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("ran");
    QTest::newRow("movara") << QStringList{"win2", "4"} << QByteArray("/v\"ADDLOCAL=MV\"\n");
    QTest::newRow("with the library") << QStringList{"win2", "4", "7"} << QByteArray("/v\"ADDLOCAL=MV,LM\"\n");
    // An argument that is not a number selects product 1.
    QTest::newRow("not a number is Terrasol") << QStringList{"win2", "x"} << QByteArray("/v\"ADDLOCAL=TS\"\n");
}

void TestProgram::win2StartsDownloading()
{
    QFETCH(QStringList, args);
    // Product 4 is current here, yet win2 4 still downloads it.
    installProgram(4, QStringLiteral("3.1.0.10"));  // current: not offered otherwise
    const auto blocks = serveInstallers({1, 4, 7}, QStringLiteral("files"), QStringLiteral("1Installed."));
    TUpdaterContext context;
    context.messages = messages_.get();
    QCOMPARE(prepare(context, args, manifest(blocks)), TStartOutcome::ShowWindow);
    QVERIFY(messages_->shown.isEmpty());
    TMainForm selection(context);
    std::unique_ptr<TUpdateDownloadForm> downloads;
    std::unique_ptr<QSignalSpy> done;
    selection.OpenDownloads = [&](TUpdaterContext &ctx) {
        downloads = std::make_unique<TUpdateDownloadForm>(ctx);
        done = std::make_unique<QSignalSpy>(downloads.get(), &TUpdateDownloadForm::workDone);
        downloads->show();
    };
    selection.show();
    // cbYes stays unticked, because win2 opens the downloads without the confirmation.
    QVERIFY(!selection.cbYes->isChecked());
    // No click is made: OpenDownloads is called on its own, and done exists only after it has run.
    QTRY_VERIFY_WITH_TIMEOUT(done && !done->isEmpty(), 60000);
    QTEST(readAll(installerRan()), "ran");
    QCOMPARE(downloads->lblAllSuccess->text(), kAllUpdated);
}

// The real program, without /v: nothing to offer ends it quietly after the
// check has been recorded.
void TestProgram::programChecksSilently()
{
    // The path of the built program comes from an environment variable that names the build
    // folder.
    const QString program = qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/KVOUpdate");
    QVERIFY(QFile::exists(program));
    // 48 lines is a length rejected above, so nothing is offered.
    writeFile(serverRoot_->filePath(QString::fromLatin1(kManifestName)), manifest(defaultBlocks(), 48));
    {
        QSettings s(QStringLiteral("KVO"), QStringLiteral("Platform"));
        // UpdateServer points the real program at the test server. sync() writes it before the
        // process starts.
        s.setValue(QStringLiteral("UpdateServer"), QStringLiteral("http://127.0.0.1:%1/files").arg(port_));
        s.sync();
    }
    QProcess run;
    // The program's output goes to the test's own output.
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(program, {});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(requests().contains(QStringLiteral("/files/") + QString::fromLatin1(kManifestName)));
    QSettings s(QStringLiteral("KVO"), QStringLiteral("Platform"));
    // sync() also reloads the values the other process wrote.
    s.sync();
    QCOMPARE(s.value("VentrixUpdate").toString(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    // The run's staging folder went with it.
    QVERIFY(QDir(PrivateTempFolder()).entryList({QStringLiteral("staging-*")}, QDir::Dirs).isEmpty());
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
