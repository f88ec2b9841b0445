#pragma once

#include "base/setting.h"
#include "base/settingsstore.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// Every value the program family keeps in its two settings files, and how
// each is read. Software\KVO\KVOMV is the program's own key ("KVO"/"KVOMV"),
// Software\KVO\Platform the family's shared key ("KVO"/"Platform"); reads of
// the shared key fall back to the machine-wide values.
namespace keys {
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
// The main window's place, size and state (maximised or not) at close.
inline constexpr char MainWindowGeometry[] = "MainWindowGeometry";
// The folder the user chose last in any file dialog.
inline constexpr char LastFolder[] = "LastFolder";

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


// Each value declared once, with its file, key and default: callers read
// and write through these and never name a default of their own.
namespace settings {
namespace detail {
inline constexpr TSettingsFile Program = TSettingsFile::Program;
inline constexpr TSettingsFile Platform = TSettingsFile::Platform;
}  // namespace detail

// The city display option (0 to 3) in force at close; written only.
inline constexpr TSetting<int> DataOption{detail::Program, keys::DataOption, 0};
// The table file to reopen at start.
inline constexpr TSetting<QString> TableFileName{detail::Program, keys::TableFileName};
// The housing assumptions of the two areas, as their exact record bytes.
inline constexpr TSetting<QByteArray> BaseHouseUser{detail::Program, keys::BaseHouseUser};
inline constexpr TSetting<QByteArray> DestHouseUser{detail::Program, keys::DestHouseUser};
// The scrambled default area.
inline constexpr TSetting<QString> AreaInit{detail::Program, keys::AreaInit};
inline constexpr TSetting<QString> ActivityServer{detail::Program, keys::ActivityServer, "", Trimmed};
inline constexpr TSetting<QString> ActivityAuthorizationId{
    detail::Program, keys::ActivityAuthorizationId, "5d7c0a9e-3b61-4f2a-8e4d-91c2b6f07a35", Trimmed | EmptyIsDefault};
inline constexpr TSetting<QString> ActivityNamespace{
    detail::Program, keys::ActivityNamespace, "https://services.movara.example/ventrixactivity/",
    Trimmed | EmptyIsDefault};
// An economic-data reference and a country reference, both public.
inline constexpr TSetting<QString> ResourcesPage1{detail::Program, keys::ResourcesPage1,
                                                  "https://data.worldbank.org/country", Trimmed | EmptyIsDefault};
inline constexpr TSetting<QString> ResourcesPage2{detail::Program, keys::ResourcesPage2,
                                                  "https://www.cia.gov/the-world-factbook/", Trimmed | EmptyIsDefault};
inline constexpr TSetting<QString> ExportAccessWord{detail::Program, keys::ExportAccessWord, "quoll", EmptyIsDefault};
inline constexpr TSetting<QString> MailTransport{detail::Program, keys::MailTransport, "auto", Trimmed};
inline constexpr TSetting<QString> DataManagerAddress{detail::Program, keys::DataManagerAddress,
                                                      "data@movara.example", Trimmed | EmptyIsDefault};
inline constexpr TSetting<QString> ProgrammingManagerAddress{
    detail::Program, keys::ProgrammingManagerAddress, "programming@movara.example", Trimmed | EmptyIsDefault};
inline constexpr TSetting<QString> SupportAddress{detail::Program, keys::SupportAddress, "support@movara.example",
                                                  Trimmed | EmptyIsDefault};
// As the window system saves it; missing: the window's default place.
inline constexpr TSetting<QByteArray> MainWindowGeometry{detail::Program, keys::MainWindowGeometry};
// Where the next file dialog starts; missing: the user's Documents folder.
inline constexpr TSetting<QString> LastFolder{detail::Program, keys::LastFolder, "", Trimmed};

// "true" or "false": absent means "false" (see AutoCheckOn).
inline constexpr TSetting<QString> DisableUpdates{detail::Platform, keys::DisableUpdates, "false"};
// The day of the last update check (empty: never).
inline constexpr TSetting<QString> VentrixUpdate{detail::Platform, keys::VentrixUpdate, "", Trimmed};
// The Lumora library folder as stored.
inline constexpr TSetting<QString> Location{detail::Platform, keys::Location};
inline constexpr TSetting<QString> WebSite{detail::Platform, keys::WebSite, "https://www.movara.example"};
inline constexpr TSetting<QString> DownloadServer{detail::Platform, keys::DownloadServer,
                                                  "https://download.movara.example/"};
inline constexpr TSetting<QString> UpdateServer{detail::Platform, keys::UpdateServer,
                                                "https://download.kvo.example/updates/", Trimmed | EmptyIsDefault};
inline constexpr TSetting<bool> AllowInsecureHttp{detail::Platform, keys::AllowInsecureHttp, false};
inline constexpr TSetting<QString> SelfUpdate{detail::Platform, keys::SelfUpdate, "", Trimmed};
inline constexpr TSetting<QString> ProxyAddr{detail::Platform, keys::ProxyAddr};
// Kept as the user typed it.
inline constexpr TSetting<QString> ProxyPort{detail::Platform, keys::ProxyPort, "", Trimmed};
inline constexpr TSetting<bool> UseProxy{detail::Platform, keys::UseProxy, false};
inline constexpr TSetting<QString> ProxyUser{detail::Platform, keys::ProxyUser};
inline constexpr TSetting<QString> ProxyPassword{detail::Platform, keys::ProxyPassword};
inline constexpr TSetting<QString> KvomvWinDir{detail::Platform, keys::KvomvWinDir};

// One line of the declarations: where it lives, its key and its default as
// text, for checks that every value is declared once.
struct TSettingInfo
{
    TSettingsFile file;
    QString key;
    QString defaultText;
};
QList<TSettingInfo> Declarations();

// The program key can be read and written.
bool ProgramKeyUsable();

// "DisableUpdates": automatic checks are on when the value is missing or is
// "false" in any case; any other value switches them off.
bool AutoCheckOn(const QString &disableUpdates);
bool AutoCheckOn();
void WriteAutoCheck(bool on);

// The updater writes mm/dd/yyyy; older values may be in the user's format.
// Invalid when the text does not convert.
QDate ParseLastCheck(const QString &text);
void WriteLastCheck(const QDate &day);

// "Location" as a folder path (trimmed, '/' separators); the machine's
// value when the user has none.
QString LocationFolder();

// A product's install folder ("KvomvWinDir", ...) with a trailing '/',
// empty when not set.
QString ProductFolder(const QString &valueName);
// Writes this program's folder as "KvomvWinDir" unless one is stored.
void WriteProgramFolderIfMissing(const QString &folder);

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

// The family's settings as they are stored, for the support log.
struct TDumpedValue
{
    QString file;  // the settings file (or registry key) holding it
    QString name;  // "group/name"
    QString text;  // binary values in hexadecimal
};
// Every value of every settings file of the family (organisation "KVO"),
// the user's or the machine's, files and names sorted. Reads only.
QList<TDumpedValue> DumpFamilySettings(bool machine);

// The e-mail transport choice of "MailTransport": "auto", "desktop" or "smtp".
enum class TMailTransport { Auto, Desktop, Smtp };
TMailTransport MailTransportChoice();
void WriteMailTransport(TMailTransport t);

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
