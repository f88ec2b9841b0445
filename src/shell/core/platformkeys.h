#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The program's settings keys, as the Windows registry keys map onto QSettings:
// Software\KVO\KVOMV -> "KVO"/"KVOMV", Software\KVO\Platform -> "KVO"/"Platform"
// (shared by the product family), machine-wide keys -> the system scope.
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

// Values of the family key.
inline constexpr char DisableUpdates[] = "DisableUpdates";
inline constexpr char VentrixUpdate[] = "VentrixUpdate";
inline constexpr char Location[] = "Location";
inline constexpr char KvomvWinDir[] = "KvomvWinDir";
// Configuration: the maker's web addresses and download server.
inline constexpr char WebSite[] = "WebSite";
inline constexpr char DownloadServer[] = "DownloadServer";
}  // namespace keys

std::unique_ptr<QSettings> ProgramSettings();
std::unique_ptr<QSettings> PlatformSettings();
std::unique_ptr<QSettings> MachinePlatformSettings();

// Opens the program key; throws EMovaraError("Error reading system registry.")
// when the settings store cannot be read or written.
std::unique_ptr<QSettings> OpenProgramSettingsOrThrow();

// A string value, or def when absent or not a string.
QString ReadStringValue(const QSettings &s, const QString &name, const QString &def = {});
