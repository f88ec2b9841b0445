#pragma once

#include "base/setting.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Registry access over QSettings. Keys are given the Windows way
// ("Software\KVO\KVOMV", any case, leading '\' optional, always from the
// root): the part after "Software" (and "Wow6432Node") names the
// organisation, the next part the application, deeper parts are groups.
// "KVO", "KVOMV" and "Platform" always get that spelling, so
// "software\KVO\Kvomv" is the program's key. The local machine maps to the
// system scope.
//
// Settings files other than the Windows registry keep no type beside the
// text: an integer is a value whose text is a 32-bit decimal number, a
// binary value a byte array. Reads of a value of the wrong type or size keep
// the default, as registry reads wrapped in an error handler would.
class TRegistry2
{
public:
    enum class RootKey { CurrentUser, LocalMachine };
    enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

    explicit TRegistry2(RootKey root = RootKey::CurrentUser) : fRoot(root) {}
    ~TRegistry2();
    TRegistry2(const TRegistry2 &) = delete;
    TRegistry2 &operator=(const TRegistry2 &) = delete;

    RootKey rootKey() const { return fRoot; }
    void setRootKey(RootKey root);

    // False when the key is missing (and not to be created) or cannot be
    // written. A created key exists from then on, even without values.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool hasCurrentKey() const { return bool(fSettings); }
    bool KeyExists(const QString &key) const;

    bool ValueExists(const QString &name) const;
    TRegDataType GetDataType(const QString &name) const;
    QStringList GetValueNames() const;

    QString ReadString(const QString &name, const QString &defaultValue = QString()) const;
    qint32 ReadInteger(const QString &name, qint32 defaultValue = 0) const;
    // expectedSize >= 0 rejects a value of any other size.
    QByteArray ReadBinary(const QString &name, const QByteArray &defaultValue = QByteArray(),
                          int expectedSize = -1) const;

    // False when no key is open for writing or the settings cannot be saved.
    bool WriteString(const QString &name, const QString &value);
    bool WriteInteger(const QString &name, qint32 value);
    bool WriteBinary(const QString &name, const QByteArray &value);
    bool DeleteValue(const QString &name);

    // Raw typed access for copying values whatever their type. Strings come
    // as UTF-16 code units with a terminating zero, integers as 4 bytes
    // little-endian, binaries as they are.
    struct TRawValue
    {
        TRegDataType type = TRegDataType::rdUnknown;
        QByteArray data;
    };
    bool GetDataRaw(const QString &name, TRawValue &out) const;
    bool PutDataRaw(const QString &name, const TRawValue &value);

    // Where a key is kept: organisation, application and group.
    struct KeyPlace
    {
        QString organization;
        QString application;
        QString group;
    };
    static KeyPlace MapKey(const QString &key);

private:
    std::unique_ptr<QSettings> makeSettings(const KeyPlace &place) const;
    QSettings::Scope scope() const;
    bool store(const QString &name, const QVariant &value);
    QVariant value(const QString &name) const;

    RootKey fRoot;
    std::unique_ptr<QSettings> fSettings;
    bool fReadOnly = true;
};

// The family's names: the organisation and the two applications.
namespace keys {
inline constexpr char Organisation[] = "KVO";
inline constexpr char Program[] = "KVOMV";
inline constexpr char Platform[] = "Platform";
}  // namespace keys

// A value of another program's INI file (the desktop's proxy settings).
QVariant ReadIniValue(const QString &file, const QString &group, const QString &key);

// A whole settings file, for start-up checks and tests that start clean.
std::unique_ptr<QSettings> ProgramSettings();
std::unique_ptr<QSettings> PlatformSettings();
std::unique_ptr<QSettings> SettingsFile(TSettingsFile file);

// What a declared setting (base/setting.h) reads and writes: one value of
// one settings file. Writes are synced at once; false when the file cannot
// be written.
QVariant ReadStoredValue(TSettingsFile file, const char *key);
bool WriteStoredValue(TSettingsFile file, const char *key, const QVariant &value);
bool StoredValueExists(TSettingsFile file, const char *key);
bool RemoveStoredValue(TSettingsFile file, const char *key);

// A stored value as a text or as a 32-bit integer, the way the registry
// reads them: false when it has another type. Texts are strings (a
// hand-edited one with commas comes back split and is joined again) or
// integers; integers are numbers or texts of at most ten decimal digits.
bool StoredText(const QVariant &v, QString &out);
bool StoredInteger(const QVariant &v, qint32 &out);
