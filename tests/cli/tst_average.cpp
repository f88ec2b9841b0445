/*
 * Runs the movara binary's average subcommand as a child process against a throwaway database
 * folder, then checks the stored KVOMV.USR through other subcommands and through a TRaData loaded
 * in this process. Before every test, init builds a fresh data folder from the standard fixture
 * and creates Pair, a two-area average, so each test starts with exactly one live record. Start
 * points HOME and XDG_DATA_HOME at the fixture's own home, so backup copies land there, and Run
 * wraps Start to collect output and the exit code. AreaData starts its own process to read an
 * area's record as JSON. The tests cover the rounded mean, delete and restore, refusals that must
 * leave the file byte-identical, unwritable and damaged stores, concurrent writers and per-folder
 * backups.
 */
#include "common/areafixture.h"

#include "areas/cities.h"
#include "areas/datafiles.h"
#include "areas/areadatabase.h"
#include "areas/userave.h"
#include "base/fileutil.h"
#include "common/tinytmpfs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// `movara average` runs for real on a small database and its KVOMV.USR.
class TestAverage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and replaces the data folder, so no test sees another test's
    // averages.
    void init();
    void averageIsRoundedMean();
    void deleteAndRestoreInPlace();
    void refused_data();
    void refused();
    void unwritableStore_data();
    void unwritableStore();
    void twoWritersLoseNothing();
    void twoWritersOneName();
    void damagedStore_data();
    void damagedStore();
    void backupPerDataFolder();

private:
    // Starts movara average with the given arguments, followed by --data. An empty folder means
    // this fixture's own data folder.
    void Start(QProcess &p, const QStringList &args, const QString &folder = QString());
    // The backup copy of a data folder's KVOMV.USR as the command makes it.
    QString Backup(const QString &folder) const;
    // Blocks until the child ends, with no time limit, and returns its exit code. Standard error
    // is always drained, and it is handed back only when err is given.
    int Run(const QStringList &args, QByteArray &out, QByteArray *err = nullptr, const QString &folder = QString());
    // Reads an area's record through movara area --json. The result is an empty object when the
    // output is not JSON or has no data member.
    QJsonObject AreaData(const QString &name);
    QString Usr() const { return data->filePath(QStringLiteral("KVOMV.USR")); }

    // Held through a pointer so that init can put a fresh directory in its place. The old
    // directory is removed when the previous object is destroyed.
    std::unique_ptr<QTemporaryDir> data;
    // Created once for the whole test object, so backups written by earlier tests stay here, each
    // under its data folder's name.
    QTemporaryDir home;
};

void TestAverage::init()
{
    data = std::make_unique<QTemporaryDir>();
    // Writes the standard fixture's database files into the new folder.
    TFixture::Standard().Write(data->path());
    QByteArray out;
    // Pair, made of two Massachusetts areas, becomes the first record of KVOMV.USR. If this
    // command fails, the test stops here.
    QCOMPARE(Run({"create", "Pair", "--area", "Boston, Massachusetts", "--area", "Cambridge, Massachusetts"}, out), 0);
}

void TestAverage::Start(QProcess &p, const QStringList &args, const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The backup copy goes to the test's own home.
    env.insert(QStringLiteral("HOME"), home.path());
    // The command places backups under XDG_DATA_HOME, which is why Backup builds its path from
    // home/data.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    // The subcommand is always average, and --data is appended after the test's own arguments.
    p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"),
            QStringList{"average"} + args + QStringList{"--data", folder.isEmpty() ? data->path() : folder});
}

QString TestAverage::Backup(const QString &folder) const
{
    // The folder's own name under the home's backup folder.
    const QString own = QDir(DataBackupFolder(folder)).dirName();
    // Mirrors the layout the command writes: data/KVO Tessalia/backup/MV/, then the data folder's
    // name, then KVOMV.USR, all under the test home.
    return home.filePath(QStringLiteral("data/KVO Tessalia/backup/MV/%1/KVOMV.USR").arg(own));
}

int TestAverage::Run(const QStringList &args, QByteArray &out, QByteArray *err, const QString &folder)
{
    QProcess p;
    Start(p, args, folder);
    p.waitForFinished(-1);
    out = p.readAllStandardOutput();
    const QByteArray e = p.readAllStandardError();
    if (err)
        *err = e;
    return p.exitCode();
}

QJsonObject TestAverage::AreaData(const QString &name)
{
    QProcess p;
    p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"),
            {"area", name, "--json", "--data", data->path()});
    p.waitForFinished(-1);
    // A missing or malformed document gives an empty object, which is why averageIsRoundedMean
    // guards with isEmpty.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("data").toObject();
}

void TestAverage::averageIsRoundedMean()
{
    const QJsonObject a = AreaData("Boston, Massachusetts");
    const QJsonObject b = AreaData("Cambridge, Massachusetts");
    const QJsonObject ave = AreaData("Pair, User-Defined");
    // Without this guard, empty objects would read every field as zero, and the comparisons below
    // could pass with no data at all.
    QVERIFY(!a.isEmpty() && !ave.isEmpty());
    // Amounts and shares: nearest, halves to even; the 16-bit factors truncated.
    QCOMPARE(ave.value("aveHouse").toInt(), int(std::nearbyint((a.value("aveHouse").toDouble() + b.value("aveHouse").toDouble()) / 2)));
    const QJsonArray pa = a.value("pcts").toArray(), pb = b.value("pcts").toArray(), pv = ave.value("pcts").toArray();
    // Walks the average's pcts grid row by row. Each cell must be the rounded mean of the same
    // cell in both areas.
    for (qsizetype r = 0; r < pv.size(); ++r)
        for (qsizetype c = 0; c < pv.at(r).toArray().size(); ++c)
            QCOMPARE(pv.at(r).toArray().at(c).toInt(),
                     int(std::nearbyint((pa.at(r).toArray().at(c).toDouble() + pb.at(r).toArray().at(c).toDouble()) / 2)));
    // Integer division truncates instead: 7 and 8 give 7 here, where the amounts above would round
    // 7.5 to 8.
    for (const char *field : {"sqftFac", "rentFac", "utilFac", "opCost_7", "ins_4", "allwnc_wh"})
        QCOMPARE(ave.value(field).toInt(), (a.value(field).toInt() + b.value(field).toInt()) / 2);

    // show --json gives the members and the same record.
    QByteArray out;
    // The name is given in lower case, yet show reports the stored spelling Pair.
    QCOMPARE(Run({"show", "pair", "--json"}, out), 0);
    const QJsonObject shown = QJsonDocument::fromJson(out).object();
    QCOMPARE(shown.value("name").toString(), QStringLiteral("Pair"));
    QCOMPARE(shown.value("areas").toArray().size(), 2);
    // The record that show prints equals, field for field, what area --json reads for Pair,
    // User-Defined.
    QCOMPARE(shown.value("record").toObject().value("data").toObject(), ave);
    QCOMPARE(shown.value("record").toObject().value("stateIdx").toInt(), 255);
}

void TestAverage::deleteAndRestoreInPlace()
{
    QByteArray out;
    // Adding and then removing an area leaves Pair with its two areas before the file size is
    // taken.
    QCOMPARE(Run({"add", "Pair", "--area", "St. Louis, Missouri"}, out), 0);
    QCOMPARE(Run({"remove", "Pair", "--area", "St. Louis, Missouri"}, out), 0);
    // The store's size while Pair is live. The deleted record keeps its slot, so a delete does not
    // shrink the file.
    const qint64 size = QFileInfo(Usr()).size();
    QCOMPARE(Run({"delete", "Pair"}, out), 0);
    QCOMPARE(Run({"list", "--deleted"}, out), 0);
    // A deleted average is listed under a numbered placeholder, followed by its area count.
    QCOMPARE(out, QByteArray("(DELETED AVERAGE #001)\t2\n"));
    // A new average does not take the deleted one's record.
    QCOMPARE(Run({"create", "Solo", "--area", "Boston, Massachusetts"}, out), 0);
    // The file is now one record longer than before the delete. That record is Solo, which took a
    // new slot, so the restored average is back in Pair's old slot.
    QCOMPARE(Run({"restore", "#1", "--as", "Pair Again"}, out), 0);
    QCOMPARE(QFileInfo(Usr()).size(), size + TUserAveFileRec::Size);
    QCOMPARE(Run({"list"}, out), 0);
    QCOMPARE(out, QByteArray("Pair Again\t2\nSolo\t1\n"));
    QCOMPARE(AreaData("Pair Again, User-Defined").value("aveHouse").toInt(),
             int(std::nearbyint((AreaData("Boston, Massachusetts").value("aveHouse").toDouble()
                                 + AreaData("Cambridge, Massachusetts").value("aveHouse").toDouble()) / 2)));
    QStringList areas;
    int count = 0, del = -1;
    auto db = TRaData::Load(data->path());
    // The lookup returns 0 for the restored name, the first record, which Pair held before it was
    // deleted.
    QCOMPARE(db->UserAve().FindUserDefList(QStringLiteral("Pair Again"), areas, count, del), 0);   // its old record
}

void TestAverage::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QStringList two{"--area", "Boston, Massachusetts"};
    // Each message is the exact text the command prints after its "movara: " prefix.
    QTest::newRow("empty name") << QStringList{"create", ""} + two << "Name must be two or more characters in length.";
    QTest::newRow("41 characters") << QStringList{"create", QString(41, QLatin1Char('A'))} + two
                                   << "Name must be 40 characters or fewer.";
    // PAIR differs from Pair only in letter case, and it is still refused as a name in use.
    QTest::newRow("name used") << QStringList{"create", "PAIR"} + two << "This name is already being used.";
    QTest::newRow("comma") << QStringList{"create", "Big, Apple"} + two << "Commas are not allowed in User-Defined Average names.";
    // Toronto lies in another country than Pair's Massachusetts areas.
    QTest::newRow("two countries") << QStringList{"add", "Pair", "--area", "Toronto, Ontario"}
                                   << "Averaging areas in more than one country is not allowed.";
    // Full is the 100-area average that refused builds before each row runs.
    QTest::newRow("101st area") << QStringList{"add", "Full", "--area", "Cambridge, Massachusetts"}
                                << "A maximum of 100 areas has been reached.";
    QTest::newRow("unknown area") << QStringList{"add", "Pair", "--area", "Atlantis, Nowhere"}
                                  << "No area named \"Atlantis, Nowhere\".";
    QTest::newRow("average in average") << QStringList{"create", "Nest", "--area", "Pair, User-Defined"}
                                        << "User-defined averages cannot be used in other user-defined averages.";
    QTest::newRow("not a member") << QStringList{"remove", "Pair", "--area", "St. Paul, Minnesota"}
                                  << "\"St. Paul, Minnesota\" is not an area of \"Pair\".";
    // Removing both members would leave Pair with no areas.
    QTest::newRow("last area") << QStringList{"remove", "Pair", "--area", "Boston, Massachusetts", "--area", "Cambridge, Massachusetts"}
                               << "Please first add some areas to average";
    QTest::newRow("no such average") << QStringList{"delete", "Nope"} << "No user-defined average named \"Nope\".";
}

void TestAverage::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    {
        // An average of 100 areas, most of them gone from the database.
        auto db = TRaData::Load(data->path());
        // Each member is stored as its area-kind character followed by the area's name.
        QStringList areas{QChar(AreaCities) + QStringLiteral("Boston, Massachusetts")};
        // Boston plus 99 made-up towns makes 100 members, the limit that the 101st-area row runs
        // into.
        for (int i = 1; i < 100; ++i)
            areas << QChar(AreaCities) + QStringLiteral("Lost Town %1, Massachusetts").arg(i);
        // Borrows the data of city record 1 as the new average's values.
        const TcolDataType d = db->Cities().AreaRecFromIndex(1, false).data;
        // db goes out of scope at the closing brace, before the command under test runs.
        db->UserAve().AddToFile(QStringLiteral("Full"), areas, 100, -1, -1, d, 22, 195);
    }
    // The snapshot is taken after Full is written, so only the refused command's effect is
    // compared.
    const QByteArray before = ReadDataFile(Usr());
    QByteArray out, err;
    // Every refusal exits with 1 and prints exactly one prefixed line on standard error.
    QCOMPARE(Run(args, out, &err), 1);
    QCOMPARE(QString::fromUtf8(err), QStringLiteral("movara: ") + message + QLatin1Char('\n'));
    // The store is byte-for-byte unchanged.
    QCOMPARE(ReadDataFile(Usr()), before);
}

void TestAverage::unwritableStore_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only disk") << true;
    QTest::newRow("full disk") << false;
}

void TestAverage::unwritableStore()
{
    QFETCH(bool, readOnly);
    TTinyTmpfs disk(1024);
    // Mounting needs privileges. Without them the test is skipped instead of failing.
    if (!disk.isMounted())
        QSKIP("needs root to mount a small file system");
    // The whole database is copied, so the command sees every data file on the small disk.
    for (const QString &name : QDir(data->path()).entryList(QDir::Files))
        QVERIFY(QFile::copy(data->filePath(name), disk.filePath(name)));
    QVERIFY(readOnly ? disk.setReadOnly(true) : disk.fill(2048));
    const QByteArray before = ReadDataFile(disk.filePath(QStringLiteral("KVOMV.USR")));
    QByteArray out, err;
    // The write is refused with exit code 1.
    QCOMPARE(Run({"add", "Pair", "--area", "St. Louis, Missouri"}, out, &err, disk.path()), 1);
    QVERIFY2(err.contains("KVOMV.USR"), err.constData());   // the message names the file
    // A delete is refused in the same way.
    QCOMPARE(Run({"delete", "Pair"}, out, &err, disk.path()), 1);
    // Neither refused command touched the file.
    QCOMPARE(ReadDataFile(disk.filePath(QStringLiteral("KVOMV.USR"))), before);
    // Reading still works from the unwritable copy.
    QCOMPARE(Run({"list"}, out, nullptr, disk.path()), 0);
    QCOMPARE(out, QByteArray("Pair\t2\n"));
}

void TestAverage::twoWritersLoseNothing()
{
    // Two commands creating averages at the same moment, again and again.
    constexpr int rounds = 12;
    QByteArray expected = "Pair\t2\n";
    QStringList names;
    for (int r = 0; r < rounds; ++r) {
        QProcess a, b;
        // Zero-padding keeps the names in round order when compared as text, even past round 9.
        const QString first = QStringLiteral("Round %1 A").arg(r, 2, 10, QLatin1Char('0'));
        const QString second = QStringLiteral("Round %1 B").arg(r, 2, 10, QLatin1Char('0'));
        Start(a, {"create", first, "--area", "Boston, Massachusetts"});
        Start(b, {"create", second, "--area", "Boston, Massachusetts", "--area", "Cambridge, Massachusetts"});
        // Both children were started before either is waited for, so their writes can overlap.
        QVERIFY(a.waitForFinished(-1) && b.waitForFinished(-1));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        // In each round, A has one area and B has two, and A is expected before B.
        expected += first.toUtf8() + "\t1\n" + second.toUtf8() + "\t2\n";
    }
    QByteArray out;
    QCOMPARE(Run({"list"}, out), 0);
    QCOMPARE(out, expected);
    // The file ends right after the last record: Pair plus two per round, 1 + 2 × 12 = 25 records,
    // none lost or doubled.
    QCOMPARE(QFileInfo(Usr()).size(), TUserAveFileRec::offset(1 + 2 * rounds));
    // No lock file is left behind once both writers are done.
    QVERIFY(!QFile::exists(Usr() + QStringLiteral(".lock")));
}

void TestAverage::twoWritersOneName()
{
    // Two commands creating the same name at once: one stores it, the other
    // is refused, and the first one's areas stay.
    constexpr int rounds = 6;
    QByteArray expected = "Pair\t2\n";
    for (int r = 0; r < rounds; ++r) {
        QProcess a, b;
        const QString name = QStringLiteral("Same %1").arg(r);
        Start(a, {"create", name, "--area", "Boston, Massachusetts"});
        Start(b, {"create", name, "--area", "Boston, Massachusetts", "--area", "Cambridge, Massachusetts"});
        QVERIFY(a.waitForFinished(-1) && b.waitForFinished(-1));
        // Exit codes are 0 or 1 here, so a sum of 1 means exactly one of the two was refused.
        QCOMPARE(a.exitCode() + b.exitCode(), 1);
        QProcess &refused = a.exitCode() != 0 ? a : b;
        QVERIFY2(refused.readAllStandardError().contains("This name is already being used."), qPrintable(name));
        // The winner's area count tells which child stored the name.
        expected += name.toUtf8() + (a.exitCode() == 0 ? "\t1\n" : "\t2\n");
    }
    QByteArray out;
    QCOMPARE(Run({"list"}, out), 0);
    QCOMPARE(out, expected);
    // One record per round is added to Pair's: 1 + 6 = 7.
    QCOMPARE(QFileInfo(Usr()).size(), TUserAveFileRec::offset(1 + rounds));
}

void TestAverage::damagedStore_data()
{
    QTest::addColumn<qint64>("size");       // the file cut to this size; -1: by one byte
    QTest::addColumn<bool>("backup");       // the backup copy is there
    QTest::addColumn<QString>("repair");
    QTest::addColumn<int>("repaired");      // exit code of the repair
    QTest::addColumn<QByteArray>("listed"); // what list gives afterwards
    const QByteArray both = "Pair\t2\nSecond\t1\n";
    // Dropping one byte leaves the last record, Second, partial. Keeping whole records leaves only
    // Pair.
    QTest::newRow("cut by a byte, whole records kept") << qint64(-1) << true << "--keep-whole" << 0 << QByteArray("Pair\t2\n");
    QTest::newRow("cut by a byte, backup restored") << qint64(-1) << true << "--restore-backup" << 0 << both;
    // The repair fails with exit 1, so listed is never consulted for this row.
    QTest::newRow("cut by a byte, no backup") << qint64(-1) << false << "--restore-backup" << 1 << QByteArray();
    // Cut to 5 bytes, inside the header, no whole record remains.
    QTest::newRow("header cut, whole records kept") << qint64(5) << true << "--keep-whole" << 0 << QByteArray();
}

void TestAverage::damagedStore()
{
    QFETCH(qint64, size);
    QFETCH(bool, backup);
    QFETCH(QString, repair);
    QFETCH(int, repaired);
    QFETCH(QByteArray, listed);
    QByteArray out, err;
    // Second gives the store a second record, so that cutting one byte damages only that record.
    QCOMPARE(Run({"create", "Second", "--area", "Boston, Massachusetts"}, out), 0);
    const QByteArray sound = ReadDataFile(Usr());
    // After each write, the backup copy matches the store.
    QCOMPARE(ReadDataFile(Backup(data->path())), sound);
    if (!backup)
        QVERIFY(QFile::remove(Backup(data->path())));
    // -1 cuts exactly one byte off the end of the sound file.
    QVERIFY(QFile::resize(Usr(), size < 0 ? sound.size() - 1 : size));
    const QByteArray damaged = ReadDataFile(Usr());

    // Nothing is listed, shown or written until the user decides.
    for (const QStringList &args : {QStringList{"list"}, QStringList{"show", "Pair"},
                                    QStringList{"create", "Third", "--area", "Boston, Massachusetts"},
                                    QStringList{"delete", "Pair"}}) {
        QCOMPARE(Run(args, out, &err), 1);
        QVERIFY2(out.isEmpty(), out.constData());
        // The message names the file and always offers --keep-whole.
        QVERIFY2(err.contains("KVOMV.USR is damaged") && err.contains("movara average repair --keep-whole"), err.constData());
        // --restore-backup is offered only when the backup exists.
        QCOMPARE(err.contains("--restore-backup"), backup);
        QCOMPARE(ReadDataFile(Usr()), damaged);
    }

    QCOMPARE(Run({"repair", repair}, out, &err), repaired);
    if (repaired != 0) {
        // With no backup, the repair refuses and leaves the damaged bytes as they were.
        QVERIFY2(err.contains("no sound backup copy"), err.constData());
        QCOMPARE(ReadDataFile(Usr()), damaged);
        return;
    }
    QCOMPARE(Run({"list"}, out), 0);
    QCOMPARE(out, listed);
    // Restoring gives back exactly the bytes from before the damage.
    if (repair == QLatin1String("--restore-backup"))
        QCOMPARE(ReadDataFile(Usr()), sound);
    // Sound again: changes are stored.
    QCOMPARE(Run({"create", "Third", "--area", "Boston, Massachusetts"}, out), 0);
    // Repairing a sound file exits 0 without changing anything.
    QCOMPARE(Run({"repair", "--keep-whole"}, out), 0);
    QVERIFY(out.contains("nothing to repair"));
}

void TestAverage::backupPerDataFolder()
{
    // A second database's averages keep a backup of their own.
    QTemporaryDir other;
    // A second, independent database, identical in content to the first.
    TFixture::Standard().Write(other.path());
    QByteArray out;
    QCOMPARE(Run({"create", "Elsewhere", "--area", "Boston, Massachusetts"}, out, nullptr, other.path()), 0);
    // Backups are keyed by the data folder's name, and two temporary folders never share one.
    QVERIFY(Backup(data->path()) != Backup(other.path()));
    // Each backup mirrors its own folder's store and not the other's.
    QCOMPARE(ReadDataFile(Backup(data->path())), ReadDataFile(Usr()));
    QCOMPARE(ReadDataFile(Backup(other.path())), ReadDataFile(other.filePath(QStringLiteral("KVOMV.USR"))));
}

QTEST_GUILESS_MAIN(TestAverage)
#include "tst_average.moc"
