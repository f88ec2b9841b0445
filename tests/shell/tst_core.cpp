// The shell's rules that need no window: update checks, the Lumora library
// folder, the default base area, the two-city defaults and the settings
// hooks.
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "base/errors.h"
#include "base/progdir.h"
#include "base/real48.h"
#include "common/samplefixture.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "shell/core/appcontext.h"
#include "shell/core/defaultarea.h"
#include "shell/core/lumora.h"
#include "shell/core/platformkeys.h"
#include "shell/core/twocitydefaults.h"
#include "shell/core/updatecheck.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Creates parent folders first; a failed QVERIFY returns only from this helper, so the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A library folder with its data files and a date marker.
QString makeLibrary(const QString &root, const QByteArray &date, const QString &dataSub = QStringLiteral("lm"))
{
    // Writes the four data files with placeholder content under dataSub, plus the date marker;
    // returns the root, which tests pass to FolderTest and locate.
    for (const char *name : {"pboesdata.dat", "pboesareas.dat", "pboesdes.idx", "pboesdes.dat"})
        writeFile(root + QLatin1Char('/') + dataSub + QLatin1Char('/') + QString::fromLatin1(name));
    writeFile(root + QLatin1Char('/') + dataSub + QStringLiteral("/lmdate.txt"), date);
    return root;
}

// Area lookup with no data: a name is known if it is in the list, ignoring case; states pass
// through unchanged and the country code is whatever the test sets.
class FakeAreas : public TDefaultArea
{
public:
    QStringList known;
    int code = 0;
    bool AreaOk(const QString &name) override { return known.contains(name, Qt::CaseInsensitive); }
    QString ExpandState(const QString &state) override { return state; }
    int SystemCountryCode() const override { return code; }
};
}  // namespace

class TestCore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir config_;

private slots:
    // Redirects native user and system settings into the temporary folder before any settings are
    // opened, so the tests don't read or write the real configuration.
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, config_.path() + QStringLiteral("/system"));
    }

    void init()
    {
        // Both stores are emptied before each test so stored values don't carry over between
        // tests.
        PlatformSettings()->clear();
        ProgramSettings()->clear();
    }

    void updatesToggle()
    {
        QTemporaryDir lib;
        const QString programDir = lib.path() + QStringLiteral("/Movara/");
        QDir().mkpath(programDir);
        writeFile(lib.path() + QStringLiteral("/LM/KVOUpdate"), "updater");
        // Absent means automatic checks are on.
        QCOMPARE(updates::ToggleCaption(updates::StoredDisableUpdates()), QString::fromLatin1(updates::DisableCaption));
        // Each toggle flips the stored value and returns the caption for the next action: once
        // switched off, the caption offers to enable.
        QCOMPARE(updates::ToggleDisableUpdates(programDir), QString::fromLatin1(updates::EnableCaption));
        QCOMPARE(updates::StoredDisableUpdates(), QStringLiteral("true"));
        QCOMPARE(updates::ToggleDisableUpdates(programDir), QString::fromLatin1(updates::DisableCaption));
        QCOMPARE(updates::StoredDisableUpdates(), QStringLiteral("false"));
        // Anything but "false" counts as switched off.
        QCOMPARE(updates::ToggleCaption(QStringLiteral("yes")), QString::fromLatin1(updates::EnableCaption));
    }

    // The marker is month/day/year and must not be earlier than 04/01/2017; a trailing CR LF is
    // accepted, a worded date is rejected, and the data may sit in lm, LM or sub.
    void libraryFolderTest_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QString>("dataSub");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("current") << QByteArray("04/01/2017") << "lm" << true;
        QTest::newRow("newer") << QByteArray("10/15/2026\r\n") << "lm" << true;
        QTest::newRow("too old") << QByteArray("03/31/2017") << "lm" << false;
        QTest::newRow("unreadable marker") << QByteArray("April 2017") << "lm" << false;
        QTest::newRow("files in sub") << QByteArray("04/01/2017") << "sub" << true;
        QTest::newRow("upper-case folder") << QByteArray("04/01/2017") << "LM" << true;
    }
    void libraryFolderTest()
    {
        QFETCH(QByteArray, marker);
        QFETCH(QString, dataSub);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        makeLibrary(dir.path(), marker, dataSub);
        QCOMPARE(lumora::FolderTest(dir.path(), lumora::FullFileList(), lumora::RequiredDate()), accepted);
    }

    void libraryFolderNeedsEveryDataFile()
    {
        QTemporaryDir dir;
        makeLibrary(dir.path(), "04/01/2017");
        QVERIFY(QFile::remove(dir.path() + QStringLiteral("/lm/pboesdes.idx")));
        // The full list needs the index file; the short list does not.
        QVERIFY(!lumora::FolderTest(dir.path(), lumora::FullFileList(), lumora::RequiredDate()));
        // The short list does not need it.
        QVERIFY(lumora::FolderTest(dir.path(), lumora::ShortFileList(), lumora::RequiredDate()));
    }

    // A final folder named sub, in any case and with or without a separator, is dropped; a folder
    // that only starts with sub is kept; the result ends with a separator.
    void chosenSubFolderStoresItsParent_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("sub") << "/data/Platform/sub" << "/data/Platform/";
        QTest::newRow("SUB with separator") << "/data/Platform/SUB/" << "/data/Platform/";
        QTest::newRow("plain") << "/data/Platform" << "/data/Platform/";
        QTest::newRow("subway is not sub") << "/data/subway" << "/data/subway/";
    }
    void chosenSubFolderStoresItsParent()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QCOMPARE(lumora::FolderToStore(chosen), stored);
    }

    void locateSearchesInOrder()
    {
        QTemporaryDir root;
        const QString programDir = root.path() + QStringLiteral("/Movara/");
        QDir().mkpath(programDir);
        lumora::TLocator locator(programDir);
        locator.setVolumeRoots({root.path() + QStringLiteral("/volume")});
        // With no library anywhere, locate returns an empty string.
        QVERIFY(locator.locate(QString(), lumora::FullFileList(), lumora::RequiredDate()).isEmpty());

        // The program folder's parent comes last.
        makeLibrary(root.path(), "04/01/2017");
        QCOMPARE(locator.locate(QString(), lumora::FullFileList(), lumora::RequiredDate()), root.path() + QLatin1Char('/'));

        // A volume's KVO/Platform comes before it.
        const QString onVolume = makeLibrary(root.path() + QStringLiteral("/volume/KVO/Platform"), "05/01/2017");
        QCOMPARE(locator.locate(QString(), lumora::FullFileList(), lumora::RequiredDate()), onVolume + QLatin1Char('/'));

        // The stored location comes before the volumes.
        const QString stored = makeLibrary(root.path() + QStringLiteral("/stored"), "06/01/2017");
        lumora::StoreLocation(stored);
        QCOMPARE(locator.locate(QString(), lumora::FullFileList(), lumora::RequiredDate()), stored + QLatin1Char('/'));
    }

    void notFoundQuestion()
    {
        // The question is built from the required date, given as month name and year.
        QCOMPARE(lumora::NotFoundQuestion(lumora::RequiredDate()),
                 QStringLiteral("Cannot find \"KVO's Lumora\" DVD dated April, 2017 or later.\n\n"
                                "Would you like to download or search manually for \"KVO's Lumora\" DVD data?"));
    }

    // Code 33 gives France's average; a code outside the table or one whose country lacks an
    // average falls back to the United States average, and without that to the United Kingdom
    // average.
    void defaultArea_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QString>("expected");
        const QStringList both{QStringLiteral("France Average"), QStringLiteral("United States Average"),
                               QStringLiteral("United Kingdom Average")};
        QTest::newRow("France") << 33 << both << "France Average";
        QTest::newRow("code outside the table") << 7 << both << "United States Average";
        QTest::newRow("country not in the data") << 49 << both << "United States Average";
        QTest::newRow("no US average") << 0 << QStringList{QStringLiteral("United Kingdom Average")} << "United Kingdom Average";
    }
    void defaultArea()
    {
        QFETCH(int, code);
        QFETCH(QStringList, known);
        QFETCH(QString, expected);
        FakeAreas areas;
        areas.code = code;
        areas.known = known;
        QCOMPARE(areas.GetDefault(QStringLiteral("Kvomv")), expected);
    }

    void storedAreaInitWins()
    {
        FakeAreas areas;
        areas.code = 33;
        areas.known = {QStringLiteral("France Average"), QStringLiteral("Boston, Massachusetts")};
        // Scrambling twice gives the name back, so the same function both stores and reads the
        // setting.
        const QString stored = TDefaultArea::ScrambleAreaInit(QStringLiteral("Boston, Massachusetts"));
        QVERIFY(stored != QStringLiteral("Boston, Massachusetts"));
        QCOMPARE(TDefaultArea::ScrambleAreaInit(stored), QStringLiteral("Boston, Massachusetts"));
        ProgramSettings()->setValue(keys::AreaInit, stored);
        // A valid stored area wins over the country default.
        QCOMPARE(areas.GetDefault(QStringLiteral("Kvomv")), QStringLiteral("Boston, Massachusetts"));
        // An area the data no longer has is dropped.
        areas.known.removeLast();
        QCOMPARE(areas.GetDefault(QStringLiteral("Kvomv")), QStringLiteral("France Average"));
    }

    void saveHooksAllRun()
    {
        TAppContext ctx;
        QStringList ran;
        ctx.hooks.addLoadHook(QStringLiteral("a"), [&] { ran << QStringLiteral("load a"); });
        ctx.hooks.addLoadHook(QStringLiteral("b"), [&] { ran << QStringLiteral("load b"); });
        ctx.hooks.addSaveHook(QStringLiteral("a"), [&] { ran << QStringLiteral("save a"); return false; });
        ctx.hooks.addSaveHook(QStringLiteral("b"), [&] { ran << QStringLiteral("save b"); return true; });
        ctx.OpenSettings();
        QVERIFY(!ctx.SaveSettings());
        // Load hooks run in registration order on OpenSettings; both save hooks run though the
        // first returns false, and SaveSettings then reports false.
        QCOMPARE(ran, (QStringList{"load a", "load b", "save a", "save b"}));
    }

    void dataDateFromCountryFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("KVOMV.CRY"));
        // An 11-byte header with the date text, padded with zero bytes to 157 bytes; the date is
        // read as month/day/year.
        writeFile(file, QByteArray("\x0a" "10/15/2026", 11) + QByteArray(146, '\0'));
        QCOMPARE(ReadDataDate(file), QDate(2026, 10, 15));
        // A file that ends inside the date throws, and a missing file throws an error naming the
        // file.
        writeFile(dir.filePath(QStringLiteral("short.CRY")), "\x0a" "10/1");
        QVERIFY_THROWS_EXCEPTION(EMovaraError, ReadDataDate(dir.filePath(QStringLiteral("short.CRY"))));
        try {
            ReadDataDate(dir.filePath(QStringLiteral("missing.CRY")));
            QFAIL("no error for a missing file");
        } catch (const EMovaraError &e) {
            QVERIFY(e.message().contains(QStringLiteral("missing.CRY")));
        }
    }

    // The two-city screen's default areas at start, and its settings hooks.
    void twoCityDefaultsAndLoadHook()
    {
        // Fixes the system country code at 2, so the defaults are chosen for that code.
        struct TCanadian : TDefaultAreaRA
        {
            using TDefaultAreaRA::TDefaultAreaRA;
            int SystemCountryCode() const override { return 2; }
        };
        TAppContext app;
        app.raData = TRaData::Load(TSampleFixture::SampleDir());
        app.raData->SetSaveOnClose(false);
        // Built in this order because the engine takes the loaded data and the cycle takes the
        // engine.
        app.engine = std::make_unique<TEngineContext>(*app.raData);
        app.twoCity = std::make_unique<TTwoCityCycle>(*app.engine);
        TCanadian areas(*app.raData);
        // AreaOk needs a full name, city with province or the whole average name; a bare city or a
        // cut-off name fails.
        QVERIFY(areas.AreaOk(QStringLiteral("Toronto, Ontario")));
        QVERIFY(!areas.AreaOk(QStringLiteral("Toronto")));
        QVERIFY(areas.AreaOk(QStringLiteral("Canada Average")));
        QVERIFY(!areas.AreaOk(QStringLiteral("Canada Aver")));
        QCOMPARE(areas.ExpandState(QStringLiteral("ON")), app.raData->States().ExpandAbbrev(QStringLiteral("ON")));
        // With the sample data loaded, the defaults fill both the base and destination areas of
        // the cycle.
        LoadTwoCityDefaults(app, areas);
        QVERIFY(!app.twoCity->Base().isEmpty());
        QVERIFY(!app.twoCity->Dest().isEmpty());

        TAppContext hooked;
        RegisterTwoCityHooks(hooked);
        // Registering adds a single load hook, owned by TwoCity, and its save hooks succeed on a
        // context with no data loaded.
        QCOMPARE(hooked.hooks.loadHookOwners(), QStringList{QStringLiteral("TwoCity")});
        QVERIFY(hooked.hooks.runSaveHooks());
    }
};

// Runs the tests without a GUI application object, since none of them needs a window.
QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
