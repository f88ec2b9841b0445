#pragma once

#include <QDate>
#include <QString>

// The automatic update check and the updater's location.
namespace updates {

// Due when "VentrixUpdate" is empty and "DisableUpdates" is "false"; never
// when "DisableUpdates" is "true"; otherwise when today is after the stored
// date (user's short date format). A date that does not convert is not due.
bool IsCheckDue(const QString &disableUpdates, const QString &ventrixUpdate, const QDate &today);

// Reads both values from the family key (created when missing) and decides.
bool UpdateCheckDue(const QDate &today = QDate::currentDate());

// The caption of the toggle item for the stored "DisableUpdates" value.
QString ToggleCaption(const QString &disableUpdates);
QString StoredDisableUpdates();

// Finds lm/KVOUpdate in the family's "Location" (user, then machine key),
// else in the program folder's parent, copies it to the temporary folder and
// answers the copy's full name; empty when no updater is installed.
QString LocateUpdater(const QString &programDir);

// Flips "DisableUpdates"; answers the new caption, or an empty string (and
// writes nothing) when no updater is installed.
QString ToggleDisableUpdates(const QString &programDir);

inline constexpr char NotInstalled[] = "The update program is not installed.";
inline constexpr char DisableCaption[] = "Disable Automatic Check for Updates";
inline constexpr char EnableCaption[] = "Enable Automatic Check for Updates";

// Parses a date in the user's short date format (two-digit years fall in
// 1950..2049); invalid QDate when it does not convert.
QDate ParseShortDate(const QString &text);

}  // namespace updates
