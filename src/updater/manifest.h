#pragma once

#include "updater/products.h"

#include <QByteArray>
#include <QLocale>

// The manifest's file name on the download server.
inline constexpr char kManifestName[] = "VentrixUpdate04012017.txt";

// A manifest date-time ("3/15/2017 10:20:00 AM") in the locale's short date
// and time formats; invalid when it does not read.
QDateTime ParseManifestDateTime(const QString &text, const QLocale &locale);
// The same text for a date-time, as the server writes it for that locale.
QString FormatManifestDateTime(const QDateTime &dt, const QLocale &locale);

// Fills the seven records from the manifest text. A manifest of any other
// length than 49 lines leaves the records empty and counts as read. False
// (with the reason in error) when a date, size or file name cannot be used.
bool ReadManifest(const QByteArray &text, const QString &updaterFolder, const QLocale &locale,
                  TUpdateInfos &infos, QString *error = nullptr);
