// Registry access and the declared settings over settings files kept in a
// temporary folder.
#include "base/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Reg = TRegistry2;

// Slots run in declaration order and share the files under tmp, so later slots see earlier writes.
// openAndCreate needs the KVOMV key to be absent still, and typedWrites follows typedReads on the
// same key.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mapKey_data();
    void mapKey();
    void openAndCreate();
    void typedValues();
    void wrongTypeKeepsDefault_data();
    void wrongTypeKeepsDefault();
    void rawCopy();
    void machineScope();
    void declaredDefaults_data();
    void declaredDefaults();
    void oneKeyOneDefault();
    void typedReads_data();
    void typedReads();
    void typedWrites();

private:
    // Lives for the whole run, so the redirected settings files persist across slots and are
    // deleted with the object.
    QTemporaryDir tmp;
};

void TestSettings::initTestCase()
{
    QVERIFY(tmp.isValid());
    // Points native-format settings for both scopes into the temporary folder before any settings
    // object exists. User files land under user/ and machine files under system/, so no slot reads
    // or writes real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, tmp.filePath(QStringLiteral("system")));
}

void TestSettings::mapKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("group");
    // A key maps as Software\organization\application, and any further component becomes the
    // group. The output uses fixed casing (KVO, KVOMV, Platform) whatever case the input has.
    QTest::newRow("program") << "Software\\KVO\\KVOMV" << "KVO" << "KVOMV" << "";
    QTest::newRow("any case") << "software\\KVO\\Kvomv" << "KVO" << "KVOMV" << "";
    QTest::newRow("family") << "software\\kvo\\platform" << "KVO" << "Platform" << "";
    // The leading backslash and the Wow6432Node component are dropped, so this path maps to the
    // same place as the plain one.
    QTest::newRow("machine, 32-bit view") << "\\Software\\Wow6432Node\\KVO\\Platform" << "KVO" << "Platform" << "";
    QTest::newRow("sub key") << "Software\\KVO\\Platform\\Proxy" << "KVO" << "Platform" << "Proxy";
}

void TestSettings::mapKey()
{
    QFETCH(QString, key);
    QFETCH(QString, org);
    QFETCH(QString, app);
    QFETCH(QString, group);
    const Reg::KeyPlace place = Reg::MapKey(key);
    QCOMPARE(place.organization, org);
    QCOMPARE(place.application, app);
    QCOMPARE(place.group, group);
}

void TestSettings::openAndCreate()
{
    Reg reg;
    // Nothing has been written yet, so the key is missing and both the read-only open and the open
    // without create fail.
    QVERIFY(!reg.KeyExists(QStringLiteral("Software\\KVO\\KVOMV")));
    QVERIFY(!reg.OpenKeyReadOnly(QStringLiteral("Software\\KVO\\KVOMV")));
    QVERIFY(!reg.OpenKey(QStringLiteral("Software\\KVO\\KVOMV"), false));
    // Opening with create writes the file to disk at once, even with no values, as the file check
    // below confirms.
    QVERIFY(reg.OpenKey(QStringLiteral("Software\\KVO\\KVOMV"), true));
    QVERIFY(reg.KeyExists(QStringLiteral("software\\kvo\\kvomv")));
    QVERIFY(reg.GetValueNames().isEmpty());
    QVERIFY(QFileInfo::exists(tmp.filePath(QStringLiteral("user/KVO/KVOMV.conf"))));

    QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("software\\KVO\\Kvomv")));
    // A read-only open refuses writes. After CloseKey no key is open, so writes fail as well.
    QVERIFY(!reg.WriteString(QStringLiteral("x"), QStringLiteral("y")));
    reg.CloseKey();
    QVERIFY(!reg.WriteString(QStringLiteral("x"), QStringLiteral("y")));
}

void TestSettings::typedValues()
{
    const QByteArray house(55, '\x07');
    {
        Reg reg;
        QVERIFY(reg.OpenKey(QStringLiteral("Software\\KVO\\KVOMV"), true));
        // The comma and the '@' in the path must come back as one plain string.
        QVERIFY(reg.WriteString(QStringLiteral("Table File Name"), QStringLiteral("/home/u/@costs, 2024.mvt")));
        QVERIFY(reg.WriteInteger(QStringLiteral("Data Option"), 3));
        QVERIFY(reg.WriteBinary(QStringLiteral("BaseHouseUser"), house));
        QVERIFY(reg.WriteString(QStringLiteral("Gone"), QStringLiteral("soon")));
        QVERIFY(reg.DeleteValue(QStringLiteral("Gone")));
        // Deleting a value that is already gone returns false.
        QVERIFY(!reg.DeleteValue(QStringLiteral("Gone")));
    }
    Reg reg;
    QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("software\\KVO\\Kvomv")));
    QCOMPARE(reg.ReadString(QStringLiteral("Table File Name")), QStringLiteral("/home/u/@costs, 2024.mvt"));
    QCOMPARE(reg.ReadInteger(QStringLiteral("Data Option"), -1), 3);
    QCOMPARE(reg.ReadBinary(QStringLiteral("BaseHouseUser"), QByteArray(), 55), house);
    QCOMPARE(reg.GetDataType(QStringLiteral("BaseHouseUser")), Reg::TRegDataType::rdBinary);
    QCOMPARE(reg.GetDataType(QStringLiteral("Data Option")), Reg::TRegDataType::rdInteger);
    QVERIFY(!reg.ValueExists(QStringLiteral("Gone")));
    QStringList names = reg.GetValueNames();
    // Sorted because the order of the names is not part of the check.
    names.sort();
    QCOMPARE(names, (QStringList{"BaseHouseUser", "Data Option", "Table File Name"}));
}

void TestSettings::wrongTypeKeepsDefault_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<int>("asInteger");
    QTest::addColumn<QByteArray>("asBinary4");
    const QByteArray def("dflt");
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << "abc" << -1 << def;
    // A number reads back as its decimal text, and numeric text reads back as an integer.
    QTest::newRow("integer") << QVariant(42) << "42" << 42 << def;
    QTest::newRow("integer text") << QVariant(QStringLiteral("-7")) << "-7" << -7 << def;
    // 99999999999 exceeds the int range, so ReadInteger returns the default -1.
    QTest::newRow("too large") << QVariant(QStringLiteral("99999999999")) << "99999999999" << -1 << def;
    // ReadBinary with size 4 accepts only a binary value of exactly 4 bytes. Text and numbers
    // never come back as bytes, and binary never comes back as a string.
    QTest::newRow("binary of the size") << QVariant(QByteArray("\x01\x02\x03\x04", 4)) << "dflt" << -1
                                        << QByteArray("\x01\x02\x03\x04", 4);
    QTest::newRow("binary of another size") << QVariant(QByteArray(55, 'x')) << "dflt" << -1 << def;
}

void TestSettings::wrongTypeKeepsDefault()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, asString);
    QFETCH(int, asInteger);
    QFETCH(QByteArray, asBinary4);
    {
        // A plain QSettings for organization KVO and application Platform is the place MapKey
        // gives for Software\KVO\Platform. This lets the registry class read values it did not
        // type itself; every row overwrites the same Probe value.
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KVO"), QStringLiteral("Platform"));
        raw.setValue(QStringLiteral("Probe"), stored);
    }
    Reg reg;
    QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("Software\\KVO\\Platform")));
    QCOMPARE(reg.ReadString(QStringLiteral("Probe"), QStringLiteral("dflt")), asString);
    QCOMPARE(reg.ReadInteger(QStringLiteral("Probe"), -1), asInteger);
    QCOMPARE(reg.ReadBinary(QStringLiteral("Probe"), QByteArray("dflt"), 4), asBinary4);
    // A missing value returns the caller's default.
    QCOMPARE(reg.ReadString(QStringLiteral("Missing"), QStringLiteral("none")), QStringLiteral("none"));
}

void TestSettings::rawCopy()
{
    Reg from;
    QVERIFY(from.OpenKey(QStringLiteral("Software\\KVO\\Platform\\Source"), true));
    QVERIFY(from.WriteString(QStringLiteral("Location"), QStringLiteral("/opt/kvo/Plätform/")));
    QVERIFY(from.WriteInteger(QStringLiteral("Count"), -2));
    QVERIFY(from.WriteBinary(QStringLiteral("Blob"), QByteArray("\0\xff", 2)));
    Reg to;
    QVERIFY(to.OpenKey(QStringLiteral("Software\\KVO\\Platform\\Copy"), true));
    // Copies each value through its raw form, so the non-ASCII string, the negative integer and
    // the binary with NUL and 0xff all read back typed under the new key.
    for (const QString &name : from.GetValueNames()) {
        Reg::TRawValue v;
        QVERIFY(from.GetDataRaw(name, v));
        QVERIFY(to.PutDataRaw(name, v));
    }
    QCOMPARE(to.ReadString(QStringLiteral("Location")), QStringLiteral("/opt/kvo/Plätform/"));
    QCOMPARE(to.ReadInteger(QStringLiteral("Count")), -2);
    QCOMPARE(to.ReadBinary(QStringLiteral("Blob")), QByteArray("\0\xff", 2));
    QVERIFY(to.KeyExists(QStringLiteral("Software\\KVO\\Platform\\Copy")));
    Reg::TRawValue missing;
    // GetDataRaw reports failure for an unknown name.
    QVERIFY(!from.GetDataRaw(QStringLiteral("Missing"), missing));
}

void TestSettings::machineScope()
{
    // The LocalMachine root writes under the system/ folder set in initTestCase.
    Reg machine(Reg::RootKey::LocalMachine);
    // The Wow6432Node path names the same place as the plain path, so it exists only once the
    // plain path has been written.
    QVERIFY(!machine.KeyExists(QStringLiteral("\\Software\\Wow6432Node\\KVO\\Platform")));
    QVERIFY(machine.OpenKey(QStringLiteral("\\Software\\KVO\\Platform"), true));
    QVERIFY(machine.WriteString(QStringLiteral("Location"), QStringLiteral("/srv/kvo/")));
    QVERIFY(QFileInfo::exists(tmp.filePath(QStringLiteral("system/KVO/Platform.conf"))));
    QVERIFY(machine.KeyExists(QStringLiteral("\\Software\\Wow6432Node\\KVO\\Platform")));

    Reg user;
    QVERIFY(user.OpenKey(QStringLiteral("Software\\KVO\\Platform"), true));
    // User scope keeps its own file, so the machine value does not appear here.
    QVERIFY(user.ReadString(QStringLiteral("Location")) != QStringLiteral("/srv/kvo/"));
}

void TestSettings::declaredDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("def");
    QTest::newRow("display option") << "Data Option" << "0";
    QTest::newRow("table file") << "Table File Name" << "";
    QTest::newRow("activity server: off") << "ActivityServer" << "";
    QTest::newRow("activity namespace") << "ActivityNamespace" << "https://services.movara.example/ventrixactivity/";
    QTest::newRow("activity id") << "ActivityAuthorizationId" << "5d7c0a9e-3b61-4f2a-8e4d-91c2b6f07a35";
    QTest::newRow("resources page 1") << "ResourcesPage1" << "https://data.worldbank.org/country";
    QTest::newRow("resources page 2") << "ResourcesPage2" << "https://www.cia.gov/the-world-factbook/";
    QTest::newRow("export access word") << "ExportAccessWord" << "quoll";
    QTest::newRow("mail transport") << "MailTransport" << "auto";
    QTest::newRow("data manager") << "DataManagerAddress" << "data@movara.example";
    QTest::newRow("programming manager") << "ProgrammingManagerAddress" << "programming@movara.example";
    QTest::newRow("support") << "SupportAddress" << "support@movara.example";
    QTest::newRow("update checks on") << "DisableUpdates" << "false";
    QTest::newRow("never checked") << "VentrixUpdate" << "";
    QTest::newRow("web site") << "WebSite" << "https://www.movara.example";
    QTest::newRow("download server") << "DownloadServer" << "https://download.movara.example/";
    QTest::newRow("update server") << "UpdateServer" << "https://download.kvo.example/updates/";
    QTest::newRow("HTTPS only") << "AllowInsecureHttp" << "false";
    QTest::newRow("no proxy") << "UseProxy" << "false";
}

void TestSettings::declaredDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, def);
    const QList<settings::TSettingInfo> all = settings::Declarations();
    // Keys must match exactly, case included, and a key that is not declared fails the row.
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto &d) { return d.key == key; });
    QVERIFY(found != all.end());
    QCOMPARE(found->defaultText, def);
}

void TestSettings::oneKeyOneDefault()
{
    QSet<QString> seen;
    for (const settings::TSettingInfo &d : settings::Declarations()) {
        // The identity joins the file's enum number and the lowercased key. The same key may
        // appear in different files, but two spellings in one file that differ only in case count
        // as duplicates, and the offending key is printed.
        const QString id = QString::number(int(d.file)) + QLatin1Char('/') + d.key.toLower();
        QVERIFY2(!seen.contains(id), qPrintable(d.key));
        seen.insert(id);
    }
}

namespace {
// All five probes share the stored name ProbeText in the program file, so one stored value is read
// through each type's conversion. Only probeText trims and treats empty as its default.
constexpr TSetting<QString> probeText{TSettingsFile::Program, "ProbeText", "dflt", Trimmed | EmptyIsDefault};
constexpr TSetting<QString> probeRaw{TSettingsFile::Program, "ProbeText", "dflt"};
constexpr TSetting<int> probeNumber{TSettingsFile::Program, "ProbeText", 7};
constexpr TSetting<bool> probeSwitch{TSettingsFile::Program, "ProbeText", true};
constexpr TSetting<QByteArray> probeBytes{TSettingsFile::Program, "ProbeText", "dflt"};
}  // namespace

void TestSettings::typedReads_data()
{
    QTest::addColumn<QVariant>("stored");  // invalid: the value is missing
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray def("dflt");
    QTest::newRow("missing") << QVariant() << "dflt" << "dflt" << 7 << true << def;
    // The trimmed read strips the spaces while the raw read keeps them. Text that is not a number
    // or a boolean gives the integer and boolean defaults.
    QTest::newRow("text") << QVariant(QStringLiteral(" abc ")) << "abc" << " abc " << 7 << true << def;
    // Blank text trims to empty, which EmptyIsDefault turns into "dflt", while the raw read still
    // sees the two spaces.
    QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << "dflt" << "  " << 7 << true << def;
    // " 0 " reads as the integer 0 despite the spaces, and as boolean false.
    QTest::newRow("number") << QVariant(QStringLiteral(" 0 ")) << "0" << " 0 " << 0 << false << def;
    // Capitals still read as false.
    QTest::newRow("false") << QVariant(QStringLiteral("FALSE")) << "FALSE" << "FALSE" << 7 << false << def;
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << "true" << "true" << 7 << true << def;
    // A binary value gives the default for both string reads, and only the QByteArray setting
    // returns the bytes.
    QTest::newRow("binary") << QVariant(QByteArray("\x01\x02", 2)) << "dflt" << "dflt" << 7 << true
                            << QByteArray("\x01\x02", 2);
}

void TestSettings::typedReads()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    QFETCH(QString, raw);
    QFETCH(int, number);
    QFETCH(bool, on);
    QFETCH(QByteArray, bytes);
    {
        auto s = ProgramSettings();
        // Removing first stops the previous row's value from leaking into the "missing" row. The
        // handle is dropped at the end of the block, before the typed reads.
        s->remove(QStringLiteral("ProbeText"));
        if (stored.isValid())
            s->setValue(QStringLiteral("ProbeText"), stored);
    }
    // exists reports whether any value is stored, whether or not it parses for a given type.
    QCOMPARE(probeText.exists(), stored.isValid());
    QCOMPARE(probeText.get(), text);
    QCOMPARE(probeRaw.get(), raw);
    QCOMPARE(probeNumber.get(), number);
    QCOMPARE(probeSwitch.get(), on);
    QCOMPARE(probeBytes.get(), bytes);
}

void TestSettings::typedWrites()
{
    // Each set replaces the one stored value, whatever type the previous row left there.
    QVERIFY(probeNumber.set(-12));
    QCOMPARE(probeNumber.get(), -12);
    QVERIFY(probeSwitch.set(false));
    QCOMPARE(probeSwitch.get(), false);
    QVERIFY(probeBytes.set(QByteArray(55, '\x07')));
    QCOMPARE(probeBytes.get(), QByteArray(55, '\x07'));
    QVERIFY(probeText.set(QStringLiteral("kept")));
    // probeRaw reads what probeText wrote because they share a key, and "kept" has nothing to
    // trim.
    QCOMPARE(probeRaw.get(), QStringLiteral("kept"));
    // After remove, exists is false and get falls back to the declared default.
    QVERIFY(probeText.remove());
    QVERIFY(!probeText.exists());
    QCOMPARE(probeText.get(), QStringLiteral("dflt"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
