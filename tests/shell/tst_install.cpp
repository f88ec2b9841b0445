// An installed copy: the programs in bin/, the data read-only in
// share/movara. The programs then keep the user's files in the per-user
// data folder, read the rest from the installed tree, and open table files
// handed to them by the desktop.

#include "areas/areadatabase.h"
#include "areas/countries.h"
#include "base/progdir.h"
#include "common/recordingmessages.h"
#include "shell/core/appcontext.h"
#include "shell/mainform.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString binaryDir()
{
    return QCoreApplication::applicationDirPath();
}

// Runs a program; its exit code, standard output in out.
int run(const QString &program, const QStringList &args, QByteArray *out = nullptr, const QString &workDir = QString())
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void makeReadOnly(const QString &dir)
{
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile::setPermissions(path, QFileInfo(path).isDir() ? QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                                                            : QFile::ReadOwner | QFile::ReadOther);
    }
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

QStringList filesBelow(const QString &dir)
{
    QStringList names;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    names.sort();
    return names;
}
}  // namespace

class TestInstall : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        // A fresh user: settings and per-user data of this test only.
        static QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qunsetenv("MOVARA_HOME");
    }

private:
    QTemporaryDir tree_;
    QString bin_, shared_, user_;
    QStringList installedFiles_;

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Movara"));
        bin_ = tree_.filePath(QStringLiteral("usr/bin"));
        shared_ = tree_.filePath(QStringLiteral("usr/share/movara"));
        QVERIFY(QDir().mkpath(bin_));
        QCOMPARE(run(binaryDir() + QStringLiteral("/movara-data"),
                     {QStringLiteral("build"), qEnvironmentVariable("MOVARA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/mini"),
                      shared_}),
                 0);
        QVERIFY(QFile::copy(binaryDir() + QStringLiteral("/movara"), bin_ + QStringLiteral("/movara")));
        QFile::setPermissions(bin_ + QStringLiteral("/movara"), QFile::ReadOwner | QFile::ExeOwner);
        makeReadOnly(shared_);
        installedFiles_ = filesBelow(shared_);
        user_ = UserDataFolder();
    }

    void cleanupTestCase()
    {
        QFile::setPermissions(shared_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDirIterator it(shared_, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The command-line tool of the installed tree fills the user's folder on
    // first start and saves an average there.
    void commandLineToolKeepsUserFilesApart()
    {
        const QString movara = bin_ + QStringLiteral("/movara");
        QByteArray out;
        QCOMPARE(run(movara, {QStringLiteral("average"), QStringLiteral("create"), QStringLiteral("Coast"),
                              QStringLiteral("--area"), QStringLiteral("Long Beach, California"), QStringLiteral("--area"),
                              QStringLiteral("Los Angeles, California")},
                     &out),
                 0);
        const QFileInfo averages(user_ + QStringLiteral("KVOMV.USR"));
        QVERIFY(averages.isFile() && !averages.isSymLink());
        const QFileInfo countries(user_ + QStringLiteral("KVOMV.CRY"));
        QVERIFY(countries.isFile() && !countries.isSymLink());
        QCOMPARE(QFileInfo(user_ + QStringLiteral("KVOMV.DAT")).symLinkTarget(), shared_ + QStringLiteral("/KVOMV.DAT"));
        QCOMPARE(filesBelow(shared_), installedFiles_);

        QCOMPARE(run(movara, {QStringLiteral("compare"), QStringLiteral("--base"), QStringLiteral("Coast, User-Defined"),
                              QStringLiteral("--dest"), QStringLiteral("Toronto")},
                     &out),
                 0);
        QVERIFY2(out.contains("Toronto"), out.constData());
    }

    // The desktop program on the same folder: a table file given to it opens
    // on the table screen, and at the end it saves its country file, changed
    // by a new exchange rate (with the backup of the previous copy), in the
    // user's folder.
    void desktopProgramOpensTableAndSavesIntoUserFolder()
    {
        const QString table = tree_.filePath(QStringLiteral("coast.mvt"));
        QCOMPARE(run(bin_ + QStringLiteral("/movara"),
                     {QStringLiteral("table"), QStringLiteral("--base"), QStringLiteral("Los Angeles"), QStringLiteral("--dest"),
                      QStringLiteral("Toronto"), QStringLiteral("--dest"), QStringLiteral("Paris"), QStringLiteral("--save"), table}),
                 0);
        QFile::remove(user_ + QStringLiteral("KVOMVCRY.BAK"));
        {
            auto messages = std::make_shared<TRecordingMessages>();
            TAppContext ctx(*messages);
            ctx.programDir = ResolveProgramDir(bin_);
            QCOMPARE(ctx.programDir, user_);
            InitializeUnits(ctx);
            TMainForm main(ctx);
            main.Initialize();
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QTRY_VERIFY(main.child() != nullptr);
            QCOMPARE(main.tabControl()->currentIndex(), 0);

            QVERIFY(main.OpenTableFile(table));
            QCOMPARE(main.tabControl()->currentIndex(), 1);
            QVERIFY2(main.statusPanel(2)->text().contains(QStringLiteral("coast.mvt")),
                     qPrintable(main.statusPanel(2)->text()));
            QVERIFY(!main.OpenTableFile(tree_.filePath(QStringLiteral("missing.mvt"))));
            TCountries &countries = ctx.raData->Countries();
            countries.SetModifiedExchangeRate(countries.Country(CanadaCountryIdx)->f.currency, Real48(1.2345L),
                                              QDate(2024, 6, 7));
            main.close();
        }
        const QFileInfo backup(user_ + QStringLiteral("KVOMVCRY.BAK"));
        QVERIFY(backup.isFile() && !backup.isSymLink());
        QCOMPARE(filesBelow(shared_), installedFiles_);
    }

    // Opening a .mvt file from the desktop while the program runs: the new
    // copy hands the file's full path to the running one and ends.
    void tableFileGoesToTheRunningCopy_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--table FILE") << QStringList{QStringLiteral("--table"), QStringLiteral("my table.mvt")};
        QTest::newRow("FILE") << QStringList{QStringLiteral("my table.mvt")};
    }
    void tableFileGoesToTheRunningCopy()
    {
        QFETCH(QStringList, args);
        TSingleInstance first(QStringLiteral("MovaraMutex1"));
        QVERIFY(first.acquire());
        QStringList asked;
        connect(&first, &TSingleInstance::openTableRequested, this, [&asked](const QString &path) { asked << path; });
        QProcess second;
        second.setWorkingDirectory(tree_.path());
        second.start(binaryDir() + QStringLiteral("/kvomvwin"), args);
        QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{tree_.filePath(QStringLiteral("my table.mvt"))}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
