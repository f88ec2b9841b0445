#pragma once

#include <QByteArray>
#include <QDate>
#include <QSettings>
#include <QString>
#include <QStringList>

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

// Every value the program family keeps in its two settings files, and how
// each is read. Software\KVO\KVOMV is the program's own key ("KVO"/"KVOMV"),
// Software\KVO\Platform the family's shared key ("KVO"/"Platform"); reads of
// the shared key fall back to the machine-wide values.
namespace keys {
inline constexpr char Organisation[] = "KVO";
inline constexpr char Program[] = "KVOMV";
inline constexpr char Platform[] = "Platform";

// Values of the program key.
inline constexpr char DataOption[] = "Data Option";
inline constexpr char TableFileName[] = "Table File Name";
inline constexpr char BaseHouseUser[] = "BaseHouseUser";
inline constexpr char DestHouseUser[] = "DestHouseUser";
inline constexpr char AreaInit[] = "AreaInit";
// Usage recording: the service address (empty or missing: nothing is ever
// sent), the authorization identifier and the service namespace.
inline constexpr char ActivityServer[] = "ActivityServer";
inline constexpr char ActivityAuthorizationId[] = "ActivityAuthorizationId";
inline constexpr char ActivityNamespace[] = "ActivityNamespace";
// Start pages of the "Other Resources" tabs.
inline constexpr char ResourcesPage1[] = "ResourcesPage1";
inline constexpr char ResourcesPage2[] = "ResourcesPage2";
// The all-areas export's access word (built-in default "quoll").
inline constexpr char ExportAccessWord[] = "ExportAccessWord";
// E-mail: "auto", "desktop" or "smtp"; the support addresses the compose
// window offers (the maker's, configurable; neutral defaults).
inline constexpr char MailTransport[] = "MailTransport";
inline constexpr char DataManagerAddress[] = "DataManagerAddress";
inline constexpr char ProgrammingManagerAddress[] = "ProgrammingManagerAddress";
inline constexpr char SupportAddress[] = "SupportAddress";

// Values of the family key.
inline constexpr char DisableUpdates[] = "DisableUpdates";
inline constexpr char VentrixUpdate[] = "VentrixUpdate";
inline constexpr char Location[] = "Location";
inline constexpr char WebSite[] = "WebSite";
inline constexpr char DownloadServer[] = "DownloadServer";
inline constexpr char UpdateServer[] = "UpdateServer";
inline constexpr char AllowInsecureHttp[] = "AllowInsecureHttp";
// "true" or "false": whether the program runs its own updater at all (a
// packaged copy is updated by the system's package manager instead).
inline constexpr char SelfUpdate[] = "SelfUpdate";
inline constexpr char ProxyAddr[] = "ProxyAddr";
inline constexpr char ProxyPort[] = "ProxyPort";
inline constexpr char UseProxy[] = "UseProxy";
inline constexpr char ProxyUser[] = "ProxyUser";
// Only ever removed: older releases kept the proxy password here.
inline constexpr char ProxyPassword[] = "ProxyPassword";
// Install folders of the family's products (Lumora's is "Location").
inline constexpr char KvotsWinDir[] = "KvotsWinDir";
inline constexpr char KvopbWinDir[] = "KvopbWinDir";
inline constexpr char KvoclWinDir[] = "KvoclWinDir";
inline constexpr char KvomvWinDir[] = "KvomvWinDir";
inline constexpr char KvojvDir[] = "KvojvDir";
inline constexpr char KvofyDir[] = "KvofyDir";
// Port and security of each SMTP account, beside the shared account store
// (whose records have no room for them): group "SmtpAccounts".
inline constexpr char SmtpAccounts[] = "SmtpAccounts";
}  // namespace keys

// A value of another program's INI file (the desktop's proxy settings).
QVariant ReadIniValue(const QString &file, const QString &group, const QString &key);

// A whole settings file, for start-up checks and tests that start clean.
std::unique_ptr<QSettings> ProgramSettings();
std::unique_ptr<QSettings> PlatformSettings();

namespace settings {
// The program key can be read and written.
bool ProgramKeyUsable();
void WriteDataOption(int option);
// The two housing records, as their exact record bytes.
void WriteHousing(const QByteArray &base, const QByteArray &dest);
// The scrambled default area, empty when absent or not a string.
QString AreaInit();
void WriteAreaInit(const QString &scrambled);

// "DisableUpdates": automatic checks are on when the value is missing or is
// "false" in any case; any other value switches them off.
bool AutoCheckOn(const QString &disableUpdates);
bool AutoCheckOn();
// The stored text ("false" when missing), as the menu toggle flips it.
QString DisableUpdatesText();
void WriteAutoCheck(bool on);

// "SelfUpdate" as stored, trimmed; empty when missing or not a string.
QString SelfUpdateText();

// "VentrixUpdate": the text of the last check's day, trimmed (empty: never).
QString LastCheckText();
// The updater writes mm/dd/yyyy; older values may be in the user's format.
// Invalid when the text does not convert.
QDate ParseLastCheck(const QString &text);
void WriteLastCheck(const QDate &day);

// "Location": the Lumora library folder as stored, then as a folder path
// (trimmed, '/' separators); the machine's value when the user has none.
QString LocationText();
QString LocationFolder();
void WriteLocation(const QString &folder);

// A product's install folder ("KvomvWinDir", ...) with a trailing '/',
// empty when not set.
QString ProductFolder(const QString &valueName);
// Writes this program's folder as "KvomvWinDir" unless one is stored.
void WriteProgramFolderIfMissing(const QString &folder);

// The maker's addresses; def when not configured.
QString WebSite(const QString &def);
QString DownloadServer(const QString &def);
// "UpdateServer" with a trailing '/' (def when missing) and
// "AllowInsecureHttp" ("true" in any case or "1").
QString UpdateServer(const QString &def);
bool AllowInsecureHttp();

// The saved proxy values. The port is stored as the user typed it.
struct TStoredProxy
{
    bool readable = true;  // false: the settings file cannot be read
    bool saved = false;    // "ProxyAddr" exists: the user saved settings
    QString addr;
    int port = 0;        // 0 when the stored text is not a number
    bool useProxy = false;
    QString user;
    bool hasLegacyPassword = false;
    QString legacyPassword;
};
TStoredProxy ReadProxy();
// Writes the values and drops any clear-text password.
void WriteProxy(const QString &addr, bool useProxy, const QString &portText, const QString &user);
void RemoveLegacyProxyPassword();

// Usage recording: "ActivityServer" trimmed (empty when missing: recording
// is off); the identifier and namespace, def when missing or empty.
QString ActivityServer();
QString ActivityAuthorizationId(const QString &def);
QString ActivityNamespace(const QString &def);
// The start page of resources tab 0 or 1, def when missing or empty.
QString ResourcesStartPage(int tab, const QString &def);
}  // namespace settings

// The family's settings as they are stored, for the support log.
namespace settings {
struct TDumpedValue
{
    QString file;  // the settings file (or registry key) holding it
    QString name;  // "group/name"
    QString text;  // binary values in hexadecimal
};
// Every value of every settings file of the family (organisation "KVO"),
// the user's or the machine's, files and names sorted. Reads only.
QList<TDumpedValue> DumpFamilySettings(bool machine);
// "Table File Name": the last table file; exists is false when the value is
// missing (nothing to load at start).
QString TableFileName(bool *exists = nullptr);
bool WriteTableFileName(const QString &path);
// "ExportAccessWord", def when missing or empty.
QString ExportAccessWord(const QString &def);
// E-mail transport choice.
enum class TMailTransport { Auto, Desktop, Smtp };
TMailTransport MailTransport();
void WriteMailTransport(TMailTransport t);
// The support addresses the compose window offers.
QString DataManagerAddress();
QString ProgrammingManagerAddress();
QString SupportAddress();

// Connection security of an SMTP account, keyed by server and user name
// (case ignored). Missing: STARTTLS on the submission port.
enum class TSmtpSecurity { StartTls = 0, ImplicitTls = 1, Plain = 2 };
struct TSmtpAccountSettings
{
    int port = 587;
    TSmtpSecurity security = TSmtpSecurity::StartTls;
};
TSmtpAccountSettings SmtpAccountSettings(const QString &server, const QString &user);
void WriteSmtpAccountSettings(const QString &server, const QString &user, const TSmtpAccountSettings &s);
}  // namespace settings
