#pragma once

#include "updater/products.h"

#include <QLocale>

class QNetworkAccessManager;

// A product's install folder with a trailing '/', empty when not set.
QString ProductFolder(int number);
// The run's server and plain-HTTP permission from the settings
// (see base/settings.h), other options at their defaults.
TUpdaterOptions OptionsFromSettings();

// The product's program in folder, found ignoring case and with or without
// the ".exe" of its Windows name; empty when there is none.
QString InstalledProgram(const QString &folder, const QString &appName);

// Sets Updateable for every product and records today's check.
void DecideOffered(TUpdaterContext &context);

// A new folder with an unpredictable name in the user's private temporary
// folder, where this run's downloads are kept and run from (never the shared
// temporary folder). Staging folders of runs ended more than a day ago are
// removed. Empty on failure, with the reason in *error.
QString MakeStagingFolder(QString *error = nullptr);

enum class TStartOutcome { ShowWindow, ReadOnlyFolder, NoConnection, NoUpdates };
// The start-up checks: writable folder, manifest, something to offer. The
// outcome's message is shown only in verbose mode.
TStartOutcome PrepareUpdate(TUpdaterContext &context, QNetworkAccessManager &manager,
                            const QLocale &locale = QLocale::system());

// The selection handed to the download window: Checked flags and, when the
// library is chosen, the combined feature list (the library installs the
// other products as its features).
void MarkSelection(TUpdaterContext &context, const QList<int> &checkedNumbers);
