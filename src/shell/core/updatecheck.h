#pragma once

#include <QString>

// The main window's side of the automatic update check: the toggle of
// "DisableUpdates" and its menu caption. Finding and starting the updater
// lives with the updater (updater/launch.h).
namespace updates {

// The caption of the toggle item for the stored "DisableUpdates" value.
QString ToggleCaption(const QString &disableUpdates);
QString StoredDisableUpdates();

// Flips "DisableUpdates"; answers the new caption, or an empty string (and
// writes nothing) when no updater is installed.
QString ToggleDisableUpdates(const QString &programDir);

inline constexpr char NotInstalled[] = "The update program is not installed.";
inline constexpr char DisableCaption[] = "Disable Automatic Check for Updates";
inline constexpr char EnableCaption[] = "Enable Automatic Check for Updates";

}  // namespace updates
