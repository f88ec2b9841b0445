#include "base/settings.h"
#include "common/recordingmessages.h"
#include "common/tinytmpfs.h"
#include "common/widgettest.h"
#include "diagnostics/infoarchive.h"
#include "diagnostics/installinfo.h"
#include "diagnostics/sysfacts.h"
#include "diagnostics/ui/installinfoform.h"
#include "online/proxysettings.h"
#include "online/ui/proxysetupform.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

#include <unistd.h>

namespace {
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}

QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A keychain that keeps the password in memory.
class MemoryStore : public TSecretStore
{
public:
    std::optional<QString> read(const QString &key) override { return values.value(key); }
    bool write(const QString &key, const QString &secret) override
    {
        values[key] = secret;
        return true;
    }
    bool remove(const QString &key) override
    {
        values.remove(key);
        return true;
    }
    QHash<QString, QString> values;
};

struct TRun
{
    int exitCode = -1;
    QString output;
};
TRun run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}
}  // namespace

class TestInstallInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void memorySize_data();
    void memorySize();
    void mediaType_data();
    void mediaType();
    void fakeRootFacts();
    void noneFoundWithoutProducts();
    void productsLogsAndShortcuts();
    void packagedProgramAndLibrary();
    void zipListsFilesWithoutPaths();
    void zipFailureKeepsOldFile_data();
    void zipFailureKeepsOldFile();
    void zipWithoutModule();
    void noPasswordInLog();
    void windowLinksAndEmail();
    void collectedInBackground();
    void thisComputer();

private:
    // A product folder with its data, program and installer log, plus a
    // Lumora library, registered in the settings as the installers do.
    void installProducts();
    TInstallInfoSource source() const;

    QTemporaryDir home_;
    QTemporaryDir fakeRoot_;
    QString programDir_;
};

void TestInstallInfo::initTestCase()
{
    QVERIFY(home_.isValid() && fakeRoot_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache")).toLocal8Bit());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    // What the fake system says about itself.
    const QString r = fakeRoot_.path() + QLatin1Char('/');
    writeFile(r + "etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n"
                                    "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    writeFile(r + "proc/sys/kernel/ostype", "Linux\n");
    writeFile(r + "proc/sys/kernel/osrelease", "6.1.0-test-amd64\n");
    writeFile(r + "proc/sys/kernel/arch", "x86_64\n");
    writeFile(r + "proc/meminfo", "MemTotal:       8388608 kB\nMemFree:  100 kB\nMemAvailable:   3145728 kB\n");
    writeFile(r + "proc/self/mountinfo",
              "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              "40 22 0:50 / /srv/share rw,relatime shared:20 - nfs4 fileserver:/export rw,vers=4.2\n"
              "41 22 8:17 / /media/ann/USB\\040STICK rw - vfat /dev/sdb1 rw\n");
    writeFile(r + "sys/class/block/sdb/removable", "1\n");
    writeFile(r + "proc/self/status", "Name:\tkvomvwin\nUid:\t1000\t1000\t1000\t1000\nGid:\t1000\t1000\t1000\t1000\n"
                                      "Groups:\t24 27 1000\n");
    writeFile(r + "etc/group", "root:x:0:\ncdrom:x:24:ann\nsudo:x:27:ann\nann:x:1000:\n");
    writeFile(r + "sys/class/dmi/id/bios_version", "1.17.0\n");
    writeFile(r + "sys/class/dmi/id/bios_date", "04/01/2014\n");
    writeFile(r + ".dockerenv", "");
    programDir_ = home_.filePath(QStringLiteral("program/"));
    QDir().mkpath(programDir_);
}

void TestInstallInfo::init()
{
    PlatformSettings()->clear();
    ProgramSettings()->clear();
    for (const QString &f : QDir(programDir_).entryList(QDir::Files))
        QFile::remove(programDir_ + f);
}

TInstallInfoSource TestInstallInfo::source() const
{
    TInstallInfoSource s;
    s.system.root = fakeRoot_.path();
    s.system.programDir = programDir_;
    s.shortcutFolders = QStringList{home_.filePath(QStringLiteral("applications"))};
    return s;
}

void TestInstallInfo::installProducts()
{
    const QString kvo = home_.filePath(QStringLiteral("KVO/"));
    writeFile(kvo + "Movara/KVOMV.CRY", QByteArray("\x0a" "03/15/2024", 11) + QByteArray(40, '\0'));
    writeFile(kvo + "Movara/kvomvwin", "\x7f" "ELF...KVOFILEVERSION=1.2.3.4" + QByteArray(1, '\0') + "...");
    QFile::setPermissions(kvo + "Movara/kvomvwin", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(kvo + "Movara/.hidden", "x");
    writeFile(kvo + "lm/setup log MV.txt", "Movara installed\n");
    writeFile(kvo + "Platform/kvo.exe", "KVOFILEVERSION=5.0.0.7" + QByteArray(1, '\0'));
    writeFile(kvo + "Platform/lm/KVOUpdate", "KVOFILEVERSION=5.0.0.8" + QByteArray(1, '\0'));
    writeFile(kvo + "Platform/lm/setup.DVD.log", "Lumora installed\n");
    writeFile(kvo + "Platform/lm/lmdate.txt", "04/01/2024");
    auto platform = PlatformSettings();
    platform->setValue(keys::KvomvWinDir, kvo + "Movara");
    platform->setValue(keys::Location, kvo + "Platform/");
    platform->sync();
    writeFile(home_.filePath("applications/movara.desktop"),
              "[Desktop Entry]\nType=Application\nName=Movara\nExec=\"" + kvo.toUtf8() + "Movara/kvomvwin\" %f\n");
    writeFile(home_.filePath("applications/editor.desktop"), "[Desktop Entry]\nName=Editor\nExec=gedit %U\n");
}

void TestInstallInfo::memorySize_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("8 GiB") << Q_UINT64_C(8589934592) << "8 GB";
    QTest::newRow("1,024 stays") << Q_UINT64_C(1024) << "1,024 bytes";
    QTest::newRow("1,025 divides") << Q_UINT64_C(1025) << "1 KB";
    QTest::newRow("1 MiB is 1,024 KB") << Q_UINT64_C(1048576) << "1,024 KB";
    QTest::newRow("half rounds to even") << Q_UINT64_C(2560) << "2 KB";
    QTest::newRow("half rounds up to even") << Q_UINT64_C(1536) << "2 KB";
    QTest::newRow("meminfo total") << Q_UINT64_C(16318128) * 1024 << "16 GB";
    QTest::newRow("few bytes") << Q_UINT64_C(5) << "5 bytes";
    QTest::newRow("beyond TB stays TB") << Q_UINT64_C(2251799813685248) << "2,048 TB";
}

void TestInstallInfo::memorySize()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FormatMemorySize(bytes), text);
}

void TestInstallInfo::mediaType_data()
{
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("media");
    QTest::newRow("nfs") << "nfs4" << "server:/export" << media::Network;
    QTest::newRow("cifs") << "cifs" << "//server/share" << media::Network;
    QTest::newRow("sshfs") << "fuse.sshfs" << "ann@host:" << media::Network;
    QTest::newRow("usb partition") << "vfat" << "/dev/sdb1" << media::Removable;
    QTest::newRow("dvd") << "iso9660" << "/dev/sr0" << media::Optical;
    QTest::newRow("fixed disk") << "ext4" << "/dev/sda1" << media::Fixed;
    QTest::newRow("nvme") << "ext4" << "/dev/nvme0n1p2" << media::Fixed;
}

void TestInstallInfo::mediaType()
{
    QFETCH(QString, fsType);
    QFETCH(QString, device);
    QFETCH(QString, media);
    QCOMPARE(MediaTypeOf(fakeRoot_.path(), fsType, device), media);
}

void TestInstallInfo::fakeRootFacts()
{
    TSystemSource s;
    s.root = fakeRoot_.path();
    s.programDir = QStringLiteral("/srv/share/apps/movara");
    const TSystemFacts f = CollectSystemFacts(s);
    QCOMPARE(f.os, QStringLiteral("Debian GNU/Linux 12 (bookworm), Linux 6.1.0-test-amd64, Container"));
    QCOMPARE(f.systemType, QStringLiteral("64-bit Operating System"));
    QCOMPARE(f.ram, QStringLiteral("Total: 8 GB,  Available: 3 GB"));
    QCOMPARE(f.locationType, QString::fromLatin1(media::Network));
    QCOMPARE(f.fileSystem, QStringLiteral("nfs4"));
    QVERIFY(f.adminAccount);
    QVERIFY(!f.runningAsAdmin);
    QCOMPARE(f.bios, QStringLiteral("1.17.0, 04/01/2014"));

    // An escaped blank in a mount point, and the removable stick under it.
    s.programDir = QStringLiteral("/media/ann/USB STICK/movara");
    QCOMPARE(CollectSystemFacts(s).locationType, QString::fromLatin1(media::Removable));
    // A real folder: its real file system's size.
    s.programDir = programDir_;
    QVERIFY(QRegularExpression(QStringLiteral("^Total: [0-9,]+ MB, Available: [0-9,]+ MB$"))
                .match(CollectSystemFacts(s).diskSpace).hasMatch());
}

void TestInstallInfo::noneFoundWithoutProducts()
{
    TInstallInfoSession session(source());
    const TInstallInfo &info = session.info();
    QVERIFY(info.products.isEmpty());
    QCOMPARE(info.logFiles.keys(), QStringList{QString::fromLatin1(FileRegLogName)});
    const QString html = session.html();
    QCOMPARE(html.count(QStringLiteral("(none found)")), 2);  // products and installed versions
    QVERIFY(html.contains(QStringLiteral("(LM not found)")));
    QVERIFY(html.contains(QStringLiteral("(KVOUpdate not found)")));
}

void TestInstallInfo::productsLogsAndShortcuts()
{
    installProducts();
    writeFile(fakeRoot_.filePath("var/lib/dpkg/status"),
              "Package: movara\nStatus: install ok installed\nVersion: 1.2.3-1\n\n"
              "Package: lumora\nStatus: deinstall ok config-files\nVersion: 5.0\n\n"
              "Package: gedit\nStatus: install ok installed\nVersion: 43\n");
    QString logPath;
    {
        TInstallInfoSession session(source());
        const TInstallInfo &info = session.info();
        QCOMPARE(info.products.size(), 1);
        QCOMPARE(info.products[0].name, QStringLiteral("Movara"));
        QCOMPARE(info.products[0].dataDate, QStringLiteral("03/15/2024"));
        QCOMPARE(info.products[0].version, QStringLiteral("1.2.3.4"));
        QCOMPARE(info.logFiles.keys(), (QStringList{"DVD Installation Log File", "File and Registry Log",
                                                    "MV Internet Installation Log File"}));
        QCOMPARE(info.installedPackages, QStringList{"movara\t1.2.3-1"});
        QCOMPARE(info.lumoraVersion, QStringLiteral("5.0.0.7"));
        QCOMPARE(info.updaterVersion, QStringLiteral("5.0.0.8"));
        QVERIFY(!session.html().contains(QStringLiteral("(none found)")));

        logPath = session.fileRegLogFileName();
        QCOMPARE(QFileInfo(logPath).fileName(), QStringLiteral("FileRegLog.txt"));
        QCOMPARE(QFileInfo(logPath).absolutePath() + QLatin1Char('/'), programDir_);
        const QString log = QString::fromUtf8(fileText(logPath));
        const QStringList sections = {"*** Shortcuts ***", "*** Installed Ventrix Files ***", "*** Lumora Files ***",
                                      "*** Registry ***", "*** End Log ***"};
        int at = 0;
        for (const QString &s : sections) {
            const int next = log.indexOf(s, at);
            QVERIFY2(next >= at, qPrintable(s));
            at = next;
        }
        QVERIFY(log.contains(QStringLiteral("movara.desktop\t")));
        QVERIFY(!log.contains(QStringLiteral("editor.desktop")));
        const qint64 size = QFileInfo(home_.filePath(QStringLiteral("KVO/Movara/kvomvwin"))).size();
        QVERIFY2(QRegularExpression(QStringLiteral("Movara\tkvomvwin\t\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d [ap]m\t%1\t\t1\\.2\\.3\\.4\n").arg(size))
                     .match(log).hasMatch(), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("\t.hidden\t")) && log.contains(QStringLiteral("\t1\tH\n")));
        QVERIFY(log.contains(QStringLiteral("lmdate.txt")));
        QVERIFY(log.contains(QStringLiteral("KvomvWinDir = ")));

        // A second report at the same time keeps its own log.
        TInstallInfoSession second(source());
        QCOMPARE(QFileInfo(second.fileRegLogFileName()).fileName(), QStringLiteral("FileRegLog2.txt"));
    }
    QVERIFY(!QFile::exists(logPath));
    QFile::remove(fakeRoot_.filePath("var/lib/dpkg/status"));
}

// An installed package: the data folder without the program, which runs
// from elsewhere; a library folder with data only; the updater the program
// itself would start.
void TestInstallInfo::packagedProgramAndLibrary()
{
    installProducts();
    const QString kvo = home_.filePath(QStringLiteral("KVO/"));
    QVERIFY(QFile::remove(kvo + "Movara/kvomvwin"));
    QVERIFY(QFile::remove(kvo + "Platform/kvo.exe"));
    QVERIFY(QFile::remove(kvo + "Platform/lm/KVOUpdate"));
    writeFile(kvo + "bin/kvomvwin", "\x7f" "ELF...KVOFILEVERSION=1.0.0.1" + QByteArray(1, '\0'));
    writeFile(kvo + "bin/KVOUpdate", "\x7f" "ELF...KVOFILEVERSION=1.0.0.2" + QByteArray(1, '\0'));
    TInstallInfoSource s = source();
    s.runningProgram = kvo + "bin/kvomvwin";
    s.updaterProgram = kvo + "bin/KVOUpdate";
    TInstallInfoSession session(s);
    QCOMPARE(session.info().products.size(), 1);
    QCOMPARE(session.info().products[0].version, QStringLiteral("1.0.0.1"));
    QCOMPARE(session.info().updaterVersion, QStringLiteral("1.0.0.2"));
    const QString html = session.html();
    QVERIFY(!html.contains(QStringLiteral("(LM not found)")));
    QVERIFY(html.contains(QStringLiteral("(data only)")));
    QVERIFY(!html.contains(QStringLiteral("not found)")));
}

void TestInstallInfo::zipListsFilesWithoutPaths()
{
    installProducts();
    TRecordingMessages messages;
    TInstallInfoForm form(source(), messages);
    const QString zip = home_.filePath(QStringLiteral("support.zip"));
    form.setZipNameQuestion([&zip](QWidget *) { return zip; });
    form.SaveAction->trigger();
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.join('\n')));

    const TRun list = run(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
    QCOMPARE(list.exitCode, 0);
    // Entries are listed as "length date time name".
    QStringList names;
    static const QRegularExpression entry(QStringLiteral("^\\s*\\d+\\s+\\S+\\s+\\d\\d:\\d\\d\\s+(.+)$"),
                                          QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(list.output); it.hasNext();)
        names << it.next().captured(1);
    names.sort();
    QCOMPARE(names, (QStringList{"FileRegLog.txt", "InstallationInfo.pdf", "setup log MV.txt", "setup.DVD.log"}));
    QCOMPARE(run(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}).exitCode, 0);
    // The report PDF was only made for the ZIP.
    QVERIFY(!QFile::exists(programDir_ + QStringLiteral("InstallationInfo.pdf")));
}

void TestInstallInfo::zipFailureKeepsOldFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("log vanished") << false;
    QTest::newRow("disk full") << true;
}

void TestInstallInfo::zipFailureKeepsOldFile()
{
    QFETCH(bool, fullDisk);
    installProducts();
    TTinyTmpfs disk(64);
    if (fullDisk && !disk.isMounted())
        QSKIP("needs root to mount a small file system");
    const QString zip = fullDisk ? disk.filePath(QStringLiteral("support.zip")) : home_.filePath(QStringLiteral("old.zip"));
    writeFile(zip, "the user's earlier file");
    if (fullDisk)
        QVERIFY(disk.fill(0));

    TRecordingMessages messages;
    TInstallInfoForm form(source(), messages);
    const QString setupLog = home_.filePath(QStringLiteral("KVO/lm/setup log MV.txt"));
    if (!fullDisk)
        QVERIFY(QFile::rename(setupLog, setupLog + QStringLiteral(".gone")));
    const bool saved = form.SaveZip(zip);
    if (!fullDisk)
        QFile::rename(setupLog + QStringLiteral(".gone"), setupLog);
    QVERIFY(!saved);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].startsWith(QStringLiteral("Error creating zip file.\n\n")));
    if (!fullDisk)  // libzip's own words
        QVERIFY2(messages.shown[0].contains(QStringLiteral("No such file")), qPrintable(messages.shown[0]));
    QCOMPARE(fileText(zip), QByteArray("the user's earlier file"));
    const QStringList left = QDir(QFileInfo(zip).absolutePath()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QVERIFY2(left.filter(QStringLiteral("support")).size() <= 1 && left.filter(QStringLiteral("old")).size() <= 1,
             qPrintable(left.join(' ')));
    QVERIFY(!QFile::exists(programDir_ + QStringLiteral("InstallationInfo.pdf")));
}

// Without the ZIP module the archive is not made, the message says which
// file is missing, and the earlier file stays.
void TestInstallInfo::zipWithoutModule()
{
    QTemporaryDir empty;
    const QString zip = home_.filePath(QStringLiteral("kept.zip"));
    writeFile(zip, "the user's earlier file");
    const QString log = home_.filePath(QStringLiteral("some.log"));
    writeFile(log, "a line");
    QString error;
    QVERIFY(!ZipFilesFlat({log}, zip, error, empty.path()));
    QVERIFY2(error.contains(QStringLiteral("ZIP module is not installed")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("libmovara_zip.so")), qPrintable(error));
    QCOMPARE(fileText(zip), QByteArray("the user's earlier file"));
}

void TestInstallInfo::noPasswordInLog()
{
    TProxyConfig proxy(std::make_unique<MemoryStore>());
    {
        TProxySetupForm dialog(proxy);
        dialog.show();
        dialog.UseProxyCB->setChecked(true);
        dialog.AddrEdit->setText(QStringLiteral("proxy.lan"));
        dialog.PortEdit->setText(QStringLiteral("3128"));
        dialog.UserEdit->setText(QStringLiteral("ann"));
        dialog.PassEdit->setText(QStringLiteral("s3cret-pw"));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // What older releases or other programs of the family may have left.
    auto platform = PlatformSettings();
    platform->setValue(keys::ProxyPassword, QStringLiteral("old-clear-pw"));
    platform->setValue(QStringLiteral("Mail/SmtpToken"), QStringLiteral("tok-123"));
    platform->setValue(QStringLiteral("ExportAccessWord"), QStringLiteral("acc-word-9"));
    platform->setValue(keys::UpdateServer, QStringLiteral("https://upd-user:upd-pw@updates.example.org/kvo/"));
    platform->setValue(keys::ActivityServer, QStringLiteral("http://act:p@ss-act@log.example.org:8080/a?x=1"));
    platform->setValue(QStringLiteral("ProxyHost"), QStringLiteral("socks5://px-user:px-pw@proxy.lan:1080"));
    platform->sync();

    TInstallInfoSession session(source());
    const QByteArray log = fileText(session.fileRegLogFileName());
    QVERIFY(log.contains("ProxyUser = ann"));
    QVERIFY(log.contains("ProxyPassword = (not shown)"));
    QVERIFY(log.contains("Mail/SmtpToken = (not shown)"));
    QVERIFY(log.contains("ExportAccessWord = (not shown)"));
    // Addresses keep everything but their user name and password.
    QVERIFY(log.contains("UpdateServer = https://updates.example.org/kvo/"));
    QVERIFY(log.contains("ActivityServer = http://log.example.org:8080/a?x=1"));
    QVERIFY(log.contains("ProxyHost = socks5://proxy.lan:1080"));
    for (const char *secret : {"s3cret-pw", "old-clear-pw", "tok-123", "acc-word-9", "upd-user", "upd-pw", "ss-act",
                               "px-user", "px-pw"})
        QVERIFY2(!log.contains(secret), secret);
    QVERIFY(!session.html().contains(QStringLiteral("pw")));
}

// The program's window opens before the facts are there and shows the same
// report once the worker has them; until then nothing can be saved or sent.
void TestInstallInfo::collectedInBackground()
{
    installProducts();
    TRecordingMessages messages;
    // The same report but for the moment it was collected, and the free
    // space of the real disk the program folder is on, which other programs
    // change between the two readings.
    const auto withoutTime = [](QString text) {
        static const QRegularExpression time(QStringLiteral("\\d+:\\d\\d:\\d\\d [AP]M"));
        static const QRegularExpression space(QStringLiteral("Available: [\\d,.]+"));
        return text.remove(time).remove(space);
    };
    const QString expected = withoutTime(TInstallInfoForm(source(), messages).WPRichText1->toPlainText());
    TInstallInfoForm form(source(), messages, nullptr, TInstallInfoForm::TCollect::InBackground);
    form.setEmailHandler([](const QString &, const QStringList &) {});
    QVERIFY(!form.collected());
    QVERIFY(!form.SaveAction->isEnabled());
    QVERIFY(!form.sbEmail->isEnabled());
    QString error;
    QVERIFY(form.MakeReportPdf(error).isEmpty());
    QVERIFY(!error.isEmpty());
    QSignalSpy done(&form, &TInstallInfoForm::collectionFinished);
    QVERIFY(done.wait(20000));
    QVERIFY(form.collected());
    QVERIFY(form.SaveAction->isEnabled());
    QVERIFY(form.sbEmail->isEnabled());
    QCOMPARE(withoutTime(form.WPRichText1->toPlainText()), expected);
}

void TestInstallInfo::windowLinksAndEmail()
{
    installProducts();
    TRecordingMessages messages;
    auto form = std::make_unique<TInstallInfoForm>(source(), messages);
    QList<QUrl> opened;
    form->setUrlOpener([&opened](const QUrl &url) { opened << url; });
    QVERIFY(!form->sbEmail->isEnabled());
    QString mailedPdf;
    QStringList mailedLogs;
    bool pdfThere = false;
    form->setEmailHandler([&](const QString &pdf, const QStringList &logs) {
        mailedPdf = pdf;
        mailedLogs = logs;
        pdfThere = fileText(pdf).startsWith("%PDF-");
        // Kept for a look at the pages.
        const QString keep = ArtifactDir(QStringLiteral("diagnostics")) + QStringLiteral("/InstallationInfo.pdf");
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->windowTitle(), QStringLiteral("Ventrix Installation Information"));
    QVERIFY(form->WPRichText1->isReadOnly());
    QVERIFY(SaveScreenshot(form.get(), QStringLiteral("diagnostics"), QStringLiteral("installinfo")));

    // Click the log's link where it is drawn.
    const QString setupLog = home_.filePath(QStringLiteral("KVO/lm/setup log MV.txt"));
    QTextDocument *doc = form->WPRichText1->document();
    int linkAt = -1;
    for (QTextBlock b = doc->begin(); b.isValid() && linkAt < 0; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() == QUrl::fromLocalFile(setupLog).toString(QUrl::FullyEncoded)) {
                linkAt = it.fragment().position();
                break;
            }
        }
    }
    QVERIFY(linkAt >= 0);
    QTextCursor cursor(doc);
    cursor.setPosition(linkAt + 2);
    const QPoint point = form->WPRichText1->cursorRect(cursor).center();
    QTest::mouseClick(form->WPRichText1->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(setupLog)});

    // Copy with nothing selected takes the whole report; a table row pastes
    // as one line, its cells apart by tabs.
    QGuiApplication::clipboard()->clear();
    form->WPRichText1->setTextCursor(QTextCursor(doc));
    form->CopyAction->trigger();
    const QString all = QGuiApplication::clipboard()->text();
    QVERIFY2(all.startsWith(QStringLiteral("Ventrix Installation Information\n")), qPrintable(all.left(200)));
    QVERIFY2(all.contains(QStringLiteral("\nOperating System:\tDebian GNU/Linux 12 (bookworm)")), qPrintable(all.left(400)));
    QVERIFY(all.contains(QStringLiteral("Installation Log Files")));
    // A selection copies only itself.
    QTextCursor part(doc);
    part.setPosition(linkAt);
    part.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    form->WPRichText1->setTextCursor(part);
    form->CopyAction->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), part.selectedText() + QLatin1Char('\n'));

    QTest::mouseClick(form->sbEmail, Qt::LeftButton);
    QVERIFY(pdfThere);
    QCOMPARE(QFileInfo(mailedPdf).fileName(), QStringLiteral("InstallationInfo.pdf"));
    QCOMPARE(QFileInfo(mailedPdf).absolutePath() + QLatin1Char('/'), programDir_);
    QVERIFY(!QFile::exists(mailedPdf));
    QCOMPARE(mailedLogs.size(), 3);
    QVERIFY(mailedLogs.contains(setupLog));
    QVERIFY(messages.shown.isEmpty());

    const QString log = form->session().fileRegLogFileName();
    QVERIFY(QFile::exists(log));
    form.reset();
    QVERIFY(!QFile::exists(log));
}

// The running system's own facts, as a support case would show them.
void TestInstallInfo::thisComputer()
{
    TInstallInfoSource s;
    s.system.programDir = programDir_;
    s.shortcutFolders = QStringList();
    TRecordingMessages messages;
    TInstallInfoForm form(s, messages);
    const TSystemFacts &f = form.session().info().system;
    QVERIFY(!f.os.isEmpty());
    QVERIFY(f.ram.startsWith(QStringLiteral("Total: ")));
    QVERIFY(!f.locationType.isEmpty() && !f.fileSystem.isEmpty());
    QCOMPARE(f.runningAsAdmin, ::geteuid() == 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(SaveScreenshot(&form, QStringLiteral("diagnostics"), QStringLiteral("installinfo-this-computer")));
}

QTEST_MAIN(TestInstallInfo)
#include "tst_installinfo.moc"
