#pragma once

#include "base/messages.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>

class TProxyConfig;

// The seven products the updater serves, in manifest order (numbers 1..7).
struct TProductDef
{
    QString name;          // "Movara"
    QString dirValue;      // settings value holding the install folder
    QString appName;       // program file as the manifest names it
    QString feature;       // installer feature code
    QString commandCode;   // command-line code
    QString panelText;
    QString processName;   // running program to close before installing
};
constexpr int kProductCount = 7;
constexpr int kTerrasol = 1;
constexpr int kLumora = 7;
const TProductDef &Product(int number);
// Feature code for a manifest program name; empty for unknown names.
QString FeatureFromAppName(const QString &appName);

// One product's line of the manifest and its state in this run.
struct TUpdateInfo
{
    QDateTime AppDateTime;
    QDateTime UpdDateTime;
    QString AppDesc;
    QString AppName;
    QString DownloadName;
    QString UpdURL;
    QString UpdName;
    QString folder;
    QString AppVer;
    QString UpdVer;
    qint32 UpdSize = 0;
    bool Updateable = false;
    bool Checked = false;
    bool DownloadedSuccessfully = false;
};
using TUpdateInfos = std::array<TUpdateInfo, kProductCount>;  // index = number - 1

// Versions of up to four dotted parts, compared as numbers from the left; a
// missing or non-numeric part counts as 0. Negative, zero or positive.
int CompareVersions(const QString &a, const QString &b);

struct TCommandLine
{
    bool verbose = false;
    bool all = false;
    bool win2 = false;          // first argument "win2"
    QStringList forcedCodes;    // upper-case product codes
    QStringList args;
};
TCommandLine ParseCommandLine(const QStringList &args);

// What a run is configured with. Defaults are the product's; the settings
// (and the tests) may change them.
struct TUpdaterOptions
{
    QUrl server;                 // folder of the manifest and installers
    bool allowInsecureHttp = false;
    int connectTimeoutMs = 15000;
    int readTimeoutMs = 12000;
    int statusWaitSeconds = 25;
    QByteArray releaseKey;       // Ed25519 public key of signatures; empty: the built-in one
};

// The run's shared state.
struct TUpdaterContext
{
    TUpdaterOptions options;
    TCommandLine commandLine;
    TUpdateInfos infos;
    QString folder;            // the private staging folder: downloads land here
    QString featureList;       // combined features when the library is chosen
    bool installerLeftRunning = false;  // the window closed during an install
    TProxyConfig *proxy = nullptr;      // the run's proxy settings; none: direct
    TUserMessages *messages = nullptr;  // the run's presenter; none: standard error

    TUserMessages &Messages() { return messages ? *messages : toStderr; }

private:
    TStderrMessages toStderr;
};
