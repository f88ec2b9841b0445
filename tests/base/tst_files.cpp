// Program folder, file utilities and record files, on real files.
#include "base/durablefile.h"
#include "base/errors.h"
#include "base/filelock.h"
#include "base/fileutil.h"
#include "base/messages.h"
#include "common/recordingmessages.h"
#include "common/tinytmpfs.h"
#include "base/progdir.h"
#include "base/recfile.h"
#include "base/scramble.h"
#include "base/webbrowser.h"

#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <unistd.h>

namespace {
// Folders along the path are created first, so one call can write a nested file such as
// prog/LM/ZipData.dat. QVERIFY and QCOMPARE return only from this helper, so a failed write is
// recorded but the calling slot keeps running.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty file
// compare alike; slots that must tell them apart check QFile::exists or QFileInfo instead.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each byte depends on its offset, so a record read from the wrong place shows up as a mismatch.
// Adding i / 251 shifts the values once every 251 bytes. For example, i = 1 gives 7, and i = 251
// gives (1757 + 1) & 0xFF = 222.
QByteArray pattern(int size)
{
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xFF);
    return data;
}

// Returns the message of an EStreamError that the action throws, or an empty string if nothing is
// thrown. Other exception types are not caught and reach the test framework.
QString streamError(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EStreamError &e) {
        return e.message();
    }
    return QString();
}
}  // namespace

// Qt Test runs the private slots in the order they are declared, and every slot shares the one
// temporary folder. Files one slot leaves behind stay visible to later slots, so each slot uses
// its own file names.
class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any slot. Test mode makes QStandardPaths hand out Qt's test locations
    // instead of the user's real ones.
    void initTestCase();
    void fileLock();
    void backupPerDataFolder();
    void programPath();
    void resolveProgramDir();
    void userDataFolder();
    void getData_data();
    void getData();
    void getDataEmptyFile();
    void openMissingNamesFile();
    void cityFileAcrossRefills();
    void findRecSeg_data();
    void findRecSeg();
    void recListSlots();
    void streamMessages();
    void writeAtOffset();
    void writeAtOffsetWarning_data();
    void writeAtOffsetWarning();
    void uniqueFileName();
    void productCode_data();
    void productCode();
    void fileVersion_data();
    void fileVersion();
    void sizesAndFolders();
    void saveAndBackup();
    void saveKeepsPermissionsAndLinks();
    void fullDiskKeepsPrevious_data();
    void fullDiskKeepsPrevious();
    void webBrowserAvailable_data();
    void webBrowserAvailable();
    void durableFile_data();
    void durableFile();
    void durableFileFullDisk();

private:
    // Created with the test object and removed with it, so files written here persist from one
    // slot to the next.
    QTemporaryDir tmp;
};

void TestFiles::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(tmp.isValid());
}

void TestFiles::programPath()
{
    const QString dir = tmp.filePath(QStringLiteral("prog"));
    writeFile(dir + QStringLiteral("/LM/ZipData.dat"), "z");
    writeFile(dir + QStringLiteral("/KVOMV.dat"), "d");
    // The name uses backslashes and lower case, and it is matched without regard to case against
    // existing entries. The spelling on disk, LM/ZipData.dat, is what comes back.
    QCOMPARE(ProgramPath(dir, QStringLiteral("lm\\zipdata.dat")), dir + QStringLiteral("/LM/ZipData.dat"));
    QCOMPARE(ProgramPath(dir, QStringLiteral("Kvomv.dat")), dir + QStringLiteral("/KVOMV.dat"));
    // Only the folder exists. Its on-disk spelling is used, while the missing file name keeps the
    // spelling it was given.
    QCOMPARE(ProgramPath(dir, QStringLiteral("lm\\New File.txt")), dir + QStringLiteral("/LM/New File.txt"));
    // Nothing matches, so the separators are converted and the name is kept as given.
    QCOMPARE(ProgramPath(dir, QStringLiteral("sub\\x.dat")), dir + QStringLiteral("/sub/x.dat"));
    QCOMPARE(ProgramPath(dir, QStringLiteral("lm\\")), dir + QStringLiteral("/LM/"));
    // The third argument drops the trailing slash; with an empty name the result is the folder
    // itself.
    QCOMPARE(ProgramPath(dir, QStringLiteral("lm\\"), true), dir + QStringLiteral("/LM"));
    QCOMPARE(ProgramPath(dir, QString(), true), dir);
}

void TestFiles::resolveProgramDir()
{
    const QString exe = tmp.filePath(QStringLiteral("install/bin"));
    const QString shared = tmp.filePath(QStringLiteral("install/share/movara"));
    writeFile(shared + QStringLiteral("/KVOMV.CRY"), "installed");
    writeFile(shared + QStringLiteral("/lm/zipdata.dat"), "zip");
    QDir().mkpath(exe);

    // Data not beside the executable: the per-user folder, filled once.
    const QString user = UserDataFolder();
    QVERIFY(user.endsWith(QLatin1String("/Movara/")));
    QDir(user).removeRecursively();
    writeFile(user + QStringLiteral("KVOMV.USR"), "mine");
    // With no data beside the executable, the per-user folder is returned and the installed files
    // are copied into it, alongside the KVOMV.USR already there.
    QCOMPARE(ResolveProgramDir(exe), user);
    QCOMPARE(readFile(user + QStringLiteral("KVOMV.CRY")), QByteArray("installed"));
    QCOMPARE(readFile(user + QStringLiteral("lm/zipdata.dat")), QByteArray("zip"));
    writeFile(shared + QStringLiteral("/KVOMV.USR"), "theirs");
    writeFile(user + QStringLiteral("KVOMV.CRY"), "updated");
    // A second resolve does not overwrite the user's copies with the installed ones, even though
    // the installed tree now has its own KVOMV.USR.
    QCOMPARE(ResolveProgramDir(exe), user);
    QCOMPARE(readFile(user + QStringLiteral("KVOMV.USR")), QByteArray("mine"));
    QCOMPARE(readFile(user + QStringLiteral("KVOMV.CRY")), QByteArray("updated"));
    QDir(user).removeRecursively();

    // Data beside the executable, in any case.
    writeFile(exe + QStringLiteral("/kvomv.cry"), "x");
    // A lower-case kvomv.cry beside the executable is enough. The result is the executable's
    // folder with a trailing slash.
    QCOMPARE(ResolveProgramDir(exe), exe + QLatin1Char('/'));

    // MOVARA_HOME wins even over data beside the executable, and the result gets a trailing slash.
    // The variable is unset again so later slots see the normal resolution.
    qputenv("MOVARA_HOME", tmp.filePath(QStringLiteral("home")).toLocal8Bit());
    QCOMPARE(ResolveProgramDir(exe), tmp.filePath(QStringLiteral("home/")));
    qunsetenv("MOVARA_HOME");
}

// The country file a data release starts with: its date as a short string.
static QByteArray countryFileOf(const char *date)
{
    // Builds a length byte, then the date, then 20 filler bytes. "04/01/2017" gives 1 + 10 + 20 =
    // 31 bytes, the first of which is 10.
    QByteArray bytes(1, char(qstrlen(date)));
    return bytes + date + QByteArray(20, 'c');
}

void TestFiles::userDataFolder()
{
    // An installed tree: the programs in bin/, the data read-only beside.
    const QString exe = tmp.filePath(QStringLiteral("usr/bin"));
    const QString shared = tmp.filePath(QStringLiteral("usr/share/movara"));
    QDir().mkpath(exe);
    writeFile(shared + QStringLiteral("/KVOMV.CRY"), countryFileOf("04/01/2017"));
    writeFile(shared + QStringLiteral("/KVOMV.DAT"), "cities");
    writeFile(shared + QStringLiteral("/lm/zipdata.dat"), "zip");
    // From the bin folder, the data folder is the sibling share/movara and the modules folder is
    // lib/movara.
    QCOMPARE(InstalledDataFolder(exe), shared);
    QCOMPARE(ModulesFolder(exe), tmp.filePath(QStringLiteral("usr/lib/movara")));

    const QString user = UserDataFolder();
    QDir(user).removeRecursively();
    // The user folder is removed first, so this resolve fills it from nothing.
    QCOMPARE(ResolveProgramDir(exe), user);
    // The country file is the user's own copy; the rest is read from the
    // installed tree.
    QVERIFY(!QFileInfo(user + QStringLiteral("KVOMV.CRY")).isSymLink());
    QCOMPARE(readFile(user + QStringLiteral("KVOMV.CRY")), countryFileOf("04/01/2017"));
    // KVOMV.DAT is a symbolic link to the installed file, not a copy.
    QCOMPARE(QFileInfo(user + QStringLiteral("KVOMV.DAT")).symLinkTarget(), shared + QStringLiteral("/KVOMV.DAT"));
    QCOMPARE(readFile(user + QStringLiteral("lm/zipdata.dat")), QByteArray("zip"));
    QVERIFY(QFileInfo(user + QStringLiteral("KVOMV.CRY")).isWritable());

    // A data update installed into the user's folder wins over the package.
    QFile::remove(user + QStringLiteral("KVOMV.DAT"));
    // The link is removed before writing, so the user's folder now holds a real file in its place.
    writeFile(user + QStringLiteral("KVOMV.DAT"), "updated cities");
    // The tree moved: links follow it.
    const QString moved = tmp.filePath(QStringLiteral("opt/movara"));
    QDir().mkpath(tmp.filePath(QStringLiteral("opt")));
    QVERIFY(QDir().rename(tmp.filePath(QStringLiteral("usr")), moved));
    // Resolving from the moved bin folder re-points the links at the new tree but leaves the
    // user's real KVOMV.DAT alone.
    QCOMPARE(ResolveProgramDir(moved + QStringLiteral("/bin")), user);
    QCOMPARE(readFile(user + QStringLiteral("KVOMV.DAT")), QByteArray("updated cities"));
    QCOMPARE(QFileInfo(user + QStringLiteral("lm/zipdata.dat")).symLinkTarget(),
             moved + QStringLiteral("/share/movara/lm/zipdata.dat"));

    // The user's country file stays while the release does not change...
    writeFile(user + QStringLiteral("KVOMV.CRY"), countryFileOf("04/01/2017") + "edited");
    // The installed country file carries the same date, so the edited copy is kept.
    QVERIFY(FillUserDataFolder(user, moved + QStringLiteral("/share/movara")));
    QCOMPARE(readFile(user + QStringLiteral("KVOMV.CRY")), countryFileOf("04/01/2017") + "edited");
    // ...and gives way to a newer release's, kept as the backup.
    writeFile(moved + QStringLiteral("/share/movara/KVOMV.CRY"), countryFileOf("10/01/2018"));
    // A later date in the installed file replaces the user's copy, and the previous copy goes to
    // KVOMVCRY.BAK.
    QVERIFY(FillUserDataFolder(user, moved + QStringLiteral("/share/movara")));
    QCOMPARE(readFile(user + QStringLiteral("KVOMV.CRY")), countryFileOf("10/01/2018"));
    QCOMPARE(readFile(user + QStringLiteral("KVOMVCRY.BAK")), countryFileOf("04/01/2017") + "edited");
    // A damaged copy is the program's to restore from its backup: both stay.
    writeFile(user + QStringLiteral("KVOMV.CRY"), "x");
    // Filling neither restores the damaged copy nor overwrites the backup.
    QVERIFY(FillUserDataFolder(user, moved + QStringLiteral("/share/movara")));
    QCOMPARE(readFile(user + QStringLiteral("KVOMV.CRY")), QByteArray("x"));
    QCOMPARE(readFile(user + QStringLiteral("KVOMVCRY.BAK")), countryFileOf("04/01/2017") + "edited");
    QDir(user).removeRecursively();
}

void TestFiles::getData_data()
{
    // Buffer sizes are paired with record counts per call. A 64-byte buffer is smaller than one
    // 146-byte record, and 7 records per call ask for 1022 bytes in one read.
    QTest::addColumn<int>("bufSize");
    QTest::addColumn<int>("recsPerCall");
    QTest::newRow("one record, default buffer") << 1024 << 1;
    QTest::newRow("three records, default buffer") << 1024 << 3;
    QTest::newRow("record larger than buffer") << 64 << 1;
    QTest::newRow("many records, small buffer") << 64 << 7;
}

void TestFiles::getData()
{
    QFETCH(int, bufSize);
    QFETCH(int, recsPerCall);
    constexpr int recSize = 146;
    constexpr int recs = 21;
    const QByteArray data = pattern(recSize * recs);
    const QString path = tmp.filePath(QStringLiteral("records.dat"));
    writeFile(path, data);

    // Opened with 146-byte records and the row's buffer size.
    TgcFile file(path, recSize, quint16(bufSize), 0);
    // 21 records of 146 bytes make 3066 bytes.
    QCOMPARE(file.FileRecAmt(), recs);
    QCOMPARE(file.FileBytes(), recSize * recs);
    QVERIFY(!file.EndOfFile());
    QByteArray got;
    QByteArray buf(recSize * recsPerCall, 0);
    for (int done = 0; done < recs; done += recsPerCall) {
        // min guards the last call when the count does not divide 21; every row here does divide
        // it.
        const int n = std::min(recsPerCall, recs - done);
        file.GetData(buf.data(), quint16(n));
        // Only the bytes actually requested this call are appended.
        got += buf.left(n * recSize);
    }
    QCOMPARE(got, data);
}

void TestFiles::getDataEmptyFile()
{
    const QString path = tmp.filePath(QStringLiteral("empty.dat"));
    writeFile(path, QByteArray());
    TgcFile file(path, 146);
    // An empty file is at its end as soon as it is opened.
    QVERIFY(file.EndOfFile());
    QCOMPARE(file.FileRecAmt(), 0);
    QCOMPARE(file.FileBytes(), 0);
}

void TestFiles::openMissingNamesFile()
{
    try {
        // The name is resolved inside the temporary folder and no such file exists, so the
        // constructor must throw.
        TgcFile file(TgcFile::ResolveName(tmp.path(), QStringLiteral("NoSuch.dat")), 10);
        QFAIL("no exception");
    } catch (const EInOutError &e) {
        // The message must end with ": " followed by the resolved path.
        QVERIFY2(e.message().endsWith(QStringLiteral(": ") + tmp.filePath(QStringLiteral("NoSuch.dat"))),
                 qPrintable(e.message()));
        // Some text must come before the separator, so a message that is only the path fails.
        QVERIFY(e.message().size() > QStringLiteral(": ").size() + tmp.filePath(QStringLiteral("NoSuch.dat")).size());
    }
}

void TestFiles::cityFileAcrossRefills()
{
    const QByteArray plain = pattern(2500);
    QByteArray scrambled = plain;
    // The file on disk is scrambled with the city-index seed, and the reader must undo it.
    TScrambler(TScrambler::SeedCityIndex).apply(scrambled.data(), size_t(scrambled.size()));
    const QString path = tmp.filePath(QStringLiteral("KVOMVDAT.IDX"));
    writeFile(path, scrambled);

    // One-byte records. The third argument, which for TgcFile is the buffer size, is 100, so the
    // 2500 bytes take many refills.
    CityFile file(path, 1, 100, 0);
    // Restarted with the same seed before the first read, so the file is unscrambled from its
    // first byte.
    file.restartScrambler(TScrambler::SeedCityIndex);
    QByteArray got(plain.size(), 0);
    // Byte by byte and in one large step, as the index reader does.
    for (int i = 0; i < 1000; ++i)
        file.GetData(got.data() + i, 1);
    // The remaining 1500 bytes are fetched in one call. The comparison passes only if unscrambling
    // carries on correctly over every refill.
    file.GetData(got.data() + 1000, quint16(plain.size() - 1000));
    QCOMPARE(got, plain);
}

void TestFiles::findRecSeg_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("closest");
    QTest::addColumn<int>("expected");
    // The list holds 10, 20, 30, 40, 50.
    QTest::newRow("found") << 0 << 4 << 20 << false << 1;
    QTest::newRow("missing") << 0 << 4 << 25 << false << -1;
    // With closest set, a missing 25 gives index 1, the entry holding 20 just below it.
    QTest::newRow("missing, closest") << 0 << 4 << 25 << true << 1;
    // 99 lies above every entry, so the last index, 4, comes back.
    QTest::newRow("above all, closest") << 0 << 4 << 99 << true << 4;
    // The search is limited to indexes 2 to 4. 20 lies below that segment, so the segment's first
    // index, 2, is returned.
    QTest::newRow("segment") << 2 << 4 << 20 << true << 2;
    // min above max is an empty range: -1, even when closest is asked for.
    QTest::newRow("empty range") << 3 << 2 << 40 << false << -1;
    QTest::newRow("empty range, closest") << 3 << 2 << 40 << true << -1;
}

void TestFiles::findRecSeg()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(bool, closest);
    QFETCH(int, expected);
    TRecList list(sizeof(int));
    for (int v : {10, 20, 30, 40, 50})
        list.AddRec(&v);
    // The comparator returns value minus entry, which is negative when the searched value sorts
    // first; the numbers here are small enough that the subtraction cannot overflow.
    const TListFindCompare cmp = [](const void *value, const void *entry) {
        return *static_cast<const int *>(value) - *static_cast<const int *>(entry);
    };
    QCOMPARE(list.FindRecSeg(min, max, &value, cmp, closest), expected);
    TRecList empty(sizeof(int));
    // An empty list gives -1 even when closest is asked for.
    QCOMPARE(empty.FindRec(&value, cmp, true), -1);
}

void TestFiles::recListSlots()
{
    struct Rec { char name[8]; int n; };
    TRecList list(sizeof(Rec));
    Rec a{"alpha", 1}, b{"beta", 2}, c{"gamma", 3};
    // AddRec appends a copy and returns the new index.
    QCOMPARE(list.AddRec(&a), 0);
    QCOMPARE(list.AddRec(&c), 1);
    // Inserting at 1 moves gamma to index 2.
    list.InsertRec(&b, 1);
    QCOMPARE(list.Rec<Rec>(1)->n, 2);

    Rec *block = list.Rec<Rec>(0);
    // PutRec on an occupied slot copies the data into the block already there. The pointer stays
    // the same, and c's own storage is never taken over.
    list.PutRec(&c, 0);
    QCOMPARE(list.Rec<Rec>(0), block);  // same block, new contents
    QCOMPARE(block->n, 3);
    QVERIFY(block != &c);

    // FreeMemRec releases the block but keeps the slot. Items(2) is null, the count stays 3, and
    // PutRec can fill the slot again.
    list.FreeMemRec(2);
    QVERIFY(!list.Items(2));
    list.PutRec(&a, 2);
    QCOMPARE(list.Rec<Rec>(2)->n, 1);
    QCOMPARE(list.Count(), 3);

    // GetMemRec returns an owned copy that is not added to the list.
    auto copy = list.GetMemRec(&b);
    QCOMPARE(reinterpret_cast<Rec *>(copy.get())->n, 2);
    QCOMPARE(list.Count(), 3);

    // DeleteRec removes the slot and shifts the rest down, so beta becomes index 0.
    list.DeleteRec(0);
    QCOMPARE(list.Rec<Rec>(0)->n, 2);
    // FreeAllMemRecs empties every slot but keeps the count; only ClearRecs removes the slots.
    list.FreeAllMemRecs();
    QCOMPARE(list.Count(), 2);
    QVERIFY(!list.Items(0) && !list.Items(1));
    list.ClearRecs();
    QCOMPARE(list.Count(), 0);
    // PutRec at an index the list does not hold throws EMovaraError.
    QVERIFY_THROWS_EXCEPTION(EMovaraError, list.PutRec(&a, 0));
}

void TestFiles::streamMessages()
{
    const QString missing = tmp.filePath(QStringLiteral("missing.bin"));
    const QString noFolder = tmp.filePath(QStringLiteral("no/such/folder/x.bin"));
    const QString suffix = QStringLiteral(".  The drive is read-only (such as a CD-ROM) or it is full.");
    // A failure to open for reading only has no suffix. A failed read-write open or create appends
    // the read-only-or-full hint.
    QCOMPARE(streamError([&] { TMyFileStream s(missing, TMyFileStream::fmOpenRead); }),
             QStringLiteral("Error opening file: ") + missing);
    QCOMPARE(streamError([&] { TMyFileStream s(missing, TMyFileStream::fmOpenReadWrite); }),
             QStringLiteral("Error opening file: ") + missing + suffix);
    QCOMPARE(streamError([&] { TMyFileStream s(noFolder, TMyFileStream::fmCreate); }),
             QStringLiteral("Error creating file: ") + noFolder + suffix);

    const QString path = tmp.filePath(QStringLiteral("short.bin"));
    writeFile(path, "abc");
    TMyFileStream s(path, TMyFileStream::fmOpenRead);
    char buf[8];
    // Two of the three bytes read fine. A second read of two would pass the end and throws, and a
    // write to a stream opened for reading throws too.
    s.ReadBuffer(buf, 2);
    QCOMPARE(s.Position(), 2);
    QCOMPARE(streamError([&] { s.ReadBuffer(buf, 2); }), QStringLiteral("Error reading from the file: ") + path);
    QCOMPARE(streamError([&] { s.WriteBuffer("x", 1); }), QStringLiteral("Error writing to the file: ") + path);
    // The failed write did not change the size.
    QCOMPARE(s.Size(), 3);
}

void TestFiles::writeAtOffset()
{
    const QString path = tmp.filePath(QStringLiteral("offset.bin"));
    TStderrMessages toStderr;
    // The file is created and padded with zeros up to offset 4, giving 4 zeros + "AB" = 6 bytes.
    QVERIFY(WriteAtOffset(path, "AB", 2, 4, toStderr));
    QCOMPARE(readFile(path), QByteArray("\0\0\0\0AB", 6));
    // The length argument is 1, so only 'x' is written at offset 1 and the rest of the file stays.
    QVERIFY(WriteAtOffset(path, "xyz", 1, 1, toStderr));
    QCOMPARE(readFile(path), QByteArray("\0x\0\0AB", 6));
}

void TestFiles::writeAtOffsetWarning_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("makeReadOnly");
    QTest::newRow("read-only folder") << tmp.filePath(QStringLiteral("ro")) << true;
    QTest::newRow("folder is a file") << tmp.filePath(QStringLiteral("plain.txt")) << false;
}

void TestFiles::writeAtOffsetWarning()
{
    QFETCH(QString, folder);
    QFETCH(bool, makeReadOnly);
    // If the folder can still be written to after its permissions are dropped, the case cannot be
    // tested and is skipped.
    if (makeReadOnly) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (FolderWritable(folder))
            QSKIP("permissions do not apply to this user");
    } else {
        // A plain file stands where the folder should be, so creating data.bin inside it fails.
        writeFile(folder, "not a folder");
    }
    auto messages = std::make_shared<TRecordingMessages>();
    const QString path = folder + QStringLiteral("/data.bin");
    // The failure is reported through the messages object instead of being thrown.
    const bool ok = WriteAtOffset(path, "AB", 2, 0, *messages);
    // Write permission is restored before the checks, so an early return from a failed check
    // cannot leave the folder read-only.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!ok);
    // Exactly one message is shown, of kind Warning.
    QCOMPARE(messages->shown, QStringList{QStringLiteral("Error creating file: ") + path});
    QCOMPARE(messages->kinds, QList<TUserMessages::Kind>{TUserMessages::Kind::Warning});
}

void TestFiles::uniqueFileName()
{
    const QString dir = tmp.filePath(QStringLiteral("unique"));
    // A free name comes back unchanged.
    QCOMPARE(UniqueFileName(QStringLiteral("report.pdf"), dir), QStringLiteral("report.pdf"));
    writeFile(dir + QStringLiteral("/report.pdf"), "1");
    writeFile(dir + QStringLiteral("/report2.pdf"), "2");
    writeFile(dir + QStringLiteral("/notes"), "n");
    // Numbering starts at 2 and goes before the extension; report2.pdf is taken, so report3.pdf is
    // next.
    QCOMPARE(UniqueFileName(QStringLiteral("report.pdf"), dir), QStringLiteral("report3.pdf"));
    // A name without an extension gets the number appended at the end.
    QCOMPARE(UniqueFileName(QStringLiteral("notes"), dir), QStringLiteral("notes2"));
}

void TestFiles::productCode_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("code");
    QTest::newRow("bare") << "kvomvwin" << "MV";
    // The match ignores case and the .EXE extension.
    QTest::newRow("windows name") << "KvoMvWin.EXE" << "MV";
    QTest::newRow("with folder") << "/opt/kvo/kvotswin" << "TS";
    // A Windows path with backslashes is split on its last separator.
    QTest::newRow("library") << "C:\\KVO\\Platform\\kvo.exe" << "LM";
    QTest::newRow("fy") << "kvofy.exe" << "FY";
    // An unrecognised program gives an empty code.
    QTest::newRow("unknown") << "notepad.exe" << "";
}

void TestFiles::productCode()
{
    QFETCH(QString, exe);
    QFETCH(QString, code);
    QCOMPARE(ProductCode(exe), code);
}

void TestFiles::fileVersion_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("expected");
    const QByteArray filler(100, '\x90');
    // The marker sits inside binary filler, and the version ends at the NUL.
    QTest::newRow("embedded") << filler + QByteArray("KVOFILEVERSION=1.2.30.4\0", 24) + filler << false << "1.2.30.4";
    // With hex set, each part is printed in hexadecimal: 10 becomes A, 255 becomes FF and 4096
    // becomes 1000.
    QTest::newRow("hex") << QByteArray("KVOFILEVERSION=10.0.255.4096\0", 29) << true << "A.0.FF.1000";
    // A marker with an empty version is skipped, and the next marker's version is used.
    QTest::newRow("bare marker first") << QByteArray("KVOFILEVERSION=\0xKVOFILEVERSION=3.1.0.7\0", 41) << false << "3.1.0.7";
    // The marker begins 20 bytes before the 1 MiB mark and runs past it; here ';' ends the
    // version.
    QTest::newRow("across a chunk") << QByteArray((1 << 20) - 20, 'x') + "KVOFILEVERSION=1.0.0.12;" << false << "1.0.0.12";
    QTest::newRow("no marker") << filler << false << "0.0.0.0";
    // A version cut off before its four parts are complete counts as none, the same as no marker
    // at all.
    QTest::newRow("incomplete") << QByteArray("KVOFILEVERSION=1.2") << false << "0.0.0.0";
}

void TestFiles::fileVersion()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, hex);
    QFETCH(QString, expected);
    const QString path = tmp.filePath(QStringLiteral("program.bin"));
    writeFile(path, content);
    QCOMPARE(FileVersionText(path, false, hex), expected);
    // A missing file also gives 0.0.0.0.
    QCOMPARE(FileVersionText(tmp.filePath(QStringLiteral("none.exe"))), QStringLiteral("0.0.0.0"));
    // Parts compare as numbers, so 2 sorts below 10 even though "10" sorts first as text.
    QVERIFY((TFileVersion{1, 2, 3, 4} < TFileVersion{1, 10, 0, 0}));
}

void TestFiles::sizesAndFolders()
{
    const QString dir = tmp.filePath(QStringLiteral("sizes"));
    writeFile(dir + QStringLiteral("/b.log"), "12345");
    writeFile(dir + QStringLiteral("/a.log"), "12");
    QCOMPARE(FileSizeOf(dir + QStringLiteral("/b.log")), 5);
    // A wildcard yields 2, the size of a.log, not the 7 bytes of both files.
    QCOMPARE(FileSizeOf(dir + QStringLiteral("/*.log")), 2);
    // No match and a missing file both give 0.
    QCOMPARE(FileSizeOf(dir + QStringLiteral("/*.txt")), 0);
    QCOMPARE(FileSizeOf(dir + QStringLiteral("/c.log")), 0);
    QVERIFY(FolderWritable(dir));
    // The writability probe leaves no file of its own behind.
    QVERIFY(!QFile::exists(dir + QStringLiteral("/_test_.@@@")));
    // A path that names a file is not a writable folder.
    QVERIFY(!FolderWritable(dir + QStringLiteral("/b.log")));
}

void TestFiles::saveAndBackup()
{
    const QString path = tmp.filePath(QStringLiteral("KVOMV.USR"));
    QVERIFY(SaveFileAtomically(path, "first"));
    QVERIFY(SaveFileAtomically(path, "second"));
    QCOMPARE(readFile(path), QByteArray("second"));
    QString error;
    const QString bad = tmp.filePath(QStringLiteral("no/folder/x.usr"));
    // Saving into a missing folder fails, and the error text names the target path.
    QVERIFY(!SaveFileAtomically(bad, "x", &error));
    QVERIFY2(error.contains(bad), qPrintable(error));

    // Without a product code, the copy lands in the MV backup folder.
    QVERIFY(BackupCopy(path));
    const QString copy = BackupFolder(QStringLiteral("MV")) + QStringLiteral("KVOMV.USR");
    QVERIFY(copy.contains(QStringLiteral("/KVO Tessalia/backup/MV/")));
    QCOMPARE(readFile(copy), QByteArray("second"));
    QVERIFY(SaveFileAtomically(path, "third"));
    // A second backup overwrites the first copy.
    QVERIFY(BackupCopy(path, QStringLiteral("MV")));
    QCOMPARE(readFile(copy), QByteArray("third"));
    QVERIFY(!BackupCopy(tmp.filePath(QStringLiteral("missing.usr"))));
    // The backup folder lies outside the temporary folder, so it is removed here.
    QDir(BackupFolder(QStringLiteral("MV"))).removeRecursively();
}

void TestFiles::saveKeepsPermissionsAndLinks()
{
    // A replaced file keeps its permissions; a new one is an ordinary file.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("private.usr"));
    QVERIFY(SaveFileAtomically(path, "first"));
    // A newly created file gets ordinary permissions, readable by others.
    QVERIFY(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOther));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(path, ownerOnly));
    QVERIFY(SaveFileAtomically(path, "second"));
    QCOMPARE(readFile(path), QByteArray("second"));
    // ReadUser and WriteUser are masked out because, for the file's owner, Qt reports them
    // alongside the owner bits. What remains shows the owner-only permissions survived the
    // replace.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);

    // Saved through a link: the file it points at is replaced, the link stays.
    const QString link = folder.filePath(QStringLiteral("link.usr"));
    QVERIFY(QFile::link(path, link));
    QVERIFY(SaveFileAtomically(link, "third"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(path), QByteArray("third"));
    // Only the file and its link remain; no temporary copy is left.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
}

void TestFiles::fileLock()
{
    const QString path = tmp.filePath(QStringLiteral("store.dat"));
    // The lock file's path is derived from the protected file's path.
    const QString lockFile = TFileLock::LockPathFor(path);
    {
        TFileLock first(path);
        QVERIFY(first.IsLocked());
        first.Check();
        QVERIFY(QFile::exists(lockFile));
        // Held by someone else for longer than one waits.
        TFileLock second(path, 100);
        QVERIFY(!second.IsLocked());
        QVERIFY2(second.ErrorMessage().startsWith(QStringLiteral("The file %1 is in use by another program (").arg(path)),
                 qPrintable(second.ErrorMessage()));
        try {
            second.Check();
            QFAIL("no error");
        } catch (const EFileLockError &e) {
            // Check throws an EFileLockError carrying the same message.
            QCOMPARE(e.message(), second.ErrorMessage());
        }
    }
    // The lock file is removed once both locks are destroyed at the end of the scope.
    QVERIFY(!QFile::exists(lockFile));

    // The lock of a program that is gone is taken over.
    QProcess gone;
    // The pid belongs to a process that has already exited before the lock file is written.
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    // The lock file holds the pid, a program name and this machine's host name, each on its own
    // line.
    writeFile(lockFile, QByteArray::number(pid) + "\nmovara\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    TFileLock taken(path, 100);
    QVERIFY2(taken.IsLocked(), qPrintable(taken.ErrorMessage()));
}

void TestFiles::backupPerDataFolder()
{
    QTemporaryDir one, two;
    QVERIFY(one.isValid() && two.isValid());
    // Each data folder gets its own subfolder under the MV backup folder.
    const QString a = DataBackupFolder(one.path());
    QVERIFY(a.startsWith(BackupFolder(QStringLiteral("MV"))));
    // A trailing slash does not change the result.
    QCOMPARE(DataBackupFolder(one.path() + QLatin1Char('/')), a);
    QVERIFY(DataBackupFolder(two.path()) != a);
    // The same folder reached through a link keeps one backup.
    const QString link = tmp.filePath(QStringLiteral("linked-data"));
    QVERIFY(QFile::link(one.path(), link));
    QCOMPARE(DataBackupFolder(link), a);
}

void TestFiles::fullDiskKeepsPrevious_data()
{
    QTest::addColumn<int>("size");
    // Less than the file's write buffer: the error shows only when it is
    // flushed at commit.
    QTest::newRow("fits the write buffer") << 12 * 1024;
    // Larger than the write buffer, so the error appears while writing rather than at commit.
    QTest::newRow("larger") << 48 * 1024;
}

void TestFiles::fullDiskKeepsPrevious()
{
    QFETCH(int, size);
    TTinyTmpfs disk(64);
    if (!disk.isMounted())
        QSKIP("needs root to mount a tmpfs");
    const QString path = disk.filePath(QStringLiteral("KVOMV.USR"));
    const QByteArray previous(3000, 'p');
    QVERIFY(SaveFileAtomically(path, previous));
    QVERIFY(disk.fill(4096));

    QString error;
    // The save fails, the error names the path, and the earlier 3000 bytes are left intact.
    QVERIFY(!SaveFileAtomically(path, QByteArray(size, 'n'), &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(readFile(path), previous);
    // No temporary copy is left to fill the disk further.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The record-file writer patches through the same save.
    auto messages = std::make_shared<TRecordingMessages>();
    // Patching at offset 20 KiB grows the 3000-byte file, which cannot fit. The failure is
    // reported as a write error, not a create error, and the file is unchanged.
    const bool ok = WriteAtOffset(path, "AB", 2, 20 * 1024, *messages);
    QVERIFY(!ok);
    QCOMPARE(messages->shown, QStringList{QStringLiteral("Error writing data to file: ") + path});
    QCOMPARE(readFile(path), previous);
}

// A browser counts when xdg-open can reach one; the programs are stand-ins
// on a PATH of the test's own.
void TestFiles::webBrowserAvailable_data()
{
    QTest::addColumn<QStringList>("programs");   // on the PATH
    QTest::addColumn<QString>("browserVar");     // $BROWSER
    QTest::addColumn<QString>("handler");        // what xdg-mime answers
    QTest::addColumn<bool>("available");
    // firefox is on the PATH but xdg-open is not, so nothing can be opened.
    QTest::newRow("no xdg-open") << QStringList{"firefox"} << "" << "" << false;
    // xdg-mime prints an empty line, and nothing else is found.
    QTest::newRow("nothing to open with") << QStringList{"xdg-open", "xdg-mime"} << "" << "" << false;
    QTest::newRow("desktop default") << QStringList{"xdg-open", "xdg-mime"} << "" << "firefox.desktop" << true;
    // BROWSER is a colon-separated list; the first entry is not installed, but the second is.
    QTest::newRow("BROWSER") << QStringList{"xdg-open", "mybrowser"} << "nothere:mybrowser %s" << "" << true;
    QTest::newRow("BROWSER not installed") << QStringList{"xdg-open"} << "nothere" << "" << false;
    // A known browser found on the PATH counts even without BROWSER or a desktop default.
    QTest::newRow("a browser by name") << QStringList{"xdg-open", "chromium"} << "" << "" << true;
}

void TestFiles::webBrowserAvailable()
{
    QFETCH(QStringList, programs);
    QFETCH(QString, browserVar);
    QFETCH(QString, handler);
    QFETCH(bool, available);
    QTemporaryDir bin;
    for (const QString &name : programs) {
        QFile f(bin.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The xdg-mime script prints the row's handler; every other program is a script that does
        // nothing and exits with status 0.
        f.write(name == QLatin1String("xdg-mime") ? "#!/bin/sh\necho " + handler.toUtf8() + "\n" : "#!/bin/sh\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    // The scope guard restores PATH and BROWSER even when a check returns early, so later slots
    // see the real environment.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        browser.isNull() ? qunsetenv("BROWSER") : qputenv("BROWSER", browser);
    });
    // PATH holds only the temporary folder, so only the scripts written above are found.
    qputenv("PATH", QFile::encodeName(bin.path()));
    browserVar.isEmpty() ? qunsetenv("BROWSER") : qputenv("BROWSER", browserVar.toUtf8());
    QCOMPARE(WebBrowserAvailable(), available);
}

void TestFiles::durableFile_data()
{
    QTest::addColumn<QString>("end");       // how the writing ends
    QTest::addColumn<QByteArray>("target");  // the target afterwards
    QTest::addColumn<QByteArray>("kept");    // the other name afterwards
    // A commit replaces the target with everything written.
    QTest::newRow("committed") << "commit" << QByteArray("one two ") << QByteArray();
    // With no commit, destroying the writer discards its output and keeps the old target.
    QTest::newRow("abandoned") << "none" << QByteArray("old") << QByteArray();
    // keepAs moves the output to the given name and leaves the target alone.
    QTest::newRow("kept aside") << "keep" << QByteArray("old") << QByteArray("one two ");
}

void TestFiles::durableFile()
{
    QFETCH(QString, end);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    const QString aside = path + QStringLiteral(".partial");
    writeFile(path, "old");
    {
        // The temporary file lives in the target's folder and takes the given suffix.
        TDurableFile out(path, QStringLiteral(".tmp"));
        QVERIFY(out.open());
        QVERIFY(out.tempName().endsWith(QLatin1String(".tmp")));
        QCOMPARE(QFileInfo(out.tempName()).absolutePath(), QFileInfo(path).absolutePath());
        QVERIFY(out.write("one ", false));
        QVERIFY(out.write("two ", true));
        // The target is untouched until the writing ends.
        QCOMPARE(readFile(path), QByteArray("old"));
        if (end == QLatin1String("commit"))
            QVERIFY(out.commit(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        else if (end == QLatin1String("keep"))
            QVERIFY(out.keepAs(aside));
    }
    QCOMPARE(readFile(path), target);
    QCOMPARE(QFile::exists(aside), !kept.isEmpty());
    if (!kept.isEmpty())
        QCOMPARE(readFile(aside), kept);
    // Nothing else is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), kept.isEmpty() ? 1 : 2);
}

void TestFiles::durableFileFullDisk()
{
    TTinyTmpfs disk(64);
    if (!disk.isMounted())
        QSKIP("needs root to mount a tmpfs");
    const QString path = disk.filePath(QStringLiteral("all.csv"));
    writeFile(path, "old");
    QVERIFY(disk.fill(4096));
    {
        TDurableFile out(path, QStringLiteral(".tmp"));
        QVERIFY(out.open());
        // Writing 32 KiB onto the filled disk fails, and the error text is the standard one for
        // ENOSPC.
        QVERIFY(!out.write(QByteArray(32 * 1024, 'n'), true));
        QCOMPARE(out.errorString(), qt_error_string(ENOSPC));
    }
    // The old content survives, and destroying the writer leaves no temporary file of its own
    // behind.
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Generates a main that starts a QCoreApplication and runs every slot of TestFiles in order.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
