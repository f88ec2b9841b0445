#pragma once

#include <QByteArray>
#include <QString>

// Names of the data files, resolved against the data folder.
namespace DataFile {
inline constexpr char Countries[] = "KVOMV.CRY";
inline constexpr char CountriesBackup[] = "KVOMVCRY.BAK";
inline constexpr char States[] = "KVOMV.STS";
inline constexpr char Counties[] = "KVOMV.CTY";
inline constexpr char CityIndex[] = "KVOMVDAT.IDX";
inline constexpr char CityDrl[] = "KVOMV.DRL";
inline constexpr char CityData[] = "KVOMV.DAT";
inline constexpr char NameUpdates[] = "AreaNameUpdates.txt";
inline constexpr char UserAverages[] = "KVOMV.USR";
inline constexpr char LocalTax[] = "KVOMV.TAX";
inline constexpr char RecentFiles[] = "KVOMVW.LRF";
}

// dir + name, the name matched case-insensitively against what exists.
QString DataFilePath(const QString &dir, const QString &name);

// The whole file; a missing or unreadable file raises EInOutError with the
// system's message, ": " and the file's name.
QByteArray ReadDataFile(const QString &path);

// Days since 30 December 1899 (a TDateTime) for a date, and back.
class QDate;
// The Julian day of 30 December 1899. A constant, not a QDate object, so that
// other files' static data may use it whatever the order of initialisation.
inline constexpr qint64 kDayZeroJulianDay = 2415019;
double DateToDays(const QDate &date);
QDate DaysToDate(double days);
