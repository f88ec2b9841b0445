#pragma once

#include <QDate>
#include <QString>

// How the main program reaches the updater (QtCore only: the main program
// links this, never the updater itself).

// The program runs its own updater: "SelfUpdate" when it says "true" or
// "false", otherwise as built (off in a packaged build, which the package
// manager updates).
bool SelfUpdateOn();

// The automatic check is due: the program's own updater is on, automatic
// checks are on (settings::AutoCheckOn)
// and the day after "VentrixUpdate" has come (or no check was ever made).
bool UpdateCheckDue(const QDate &today = QDate::currentDate());

// The installed updater itself (not copied); empty when none is installed
// or the program's own updater is off.
// programDir is the main program's folder.
QString InstalledUpdater(const QString &programDir);

// Copies updater into a new folder with an unpredictable name inside the
// user's private temporary folder (see base/tempfolder.h), removing earlier
// copies, and answers the copy's path; empty on failure.
inline constexpr char kUpdaterCopyPrefix[] = "updater-";
QString CopyUpdaterToPrivateFolder(const QString &updater);

// Finds the installed updater (the library's lm/KVOUpdate, through the user's
// then the machine's "Location", then the program folder's parent; lastly
// beside this executable), copies it to the private temporary folder and
// answers the copy's path; empty when none is installed.
QString LocateUpdater(const QString &programDir);

// Starts the located copy: with "/v" from the menu, without arguments for
// the automatic check. False when there is no updater ("The update program
// is not installed.") or it could not be started.
bool StartUpdater(const QString &programDir, bool verbose);
