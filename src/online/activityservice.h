#pragma once

#include "base/settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

// The record the usage service keeps of one call.
struct TVentrixActivity
{
    QString VentrixCode;
    QString ScreenName;
    QDateTime UsageDateTime;
    QStringList Parameters;
};

// Where usage records go and how the calls are signed. An empty address
// means recording is off.
struct TActivityService
{
    QUrl address;
    QString nameSpace;
    QString authorizationId;
    // Bounds one call; the user never waits for it, only the buffered
    // records of a call that runs out are lost.
    int timeoutMs = 15000;
};

namespace activity {
inline constexpr char ProgramId[] = "KvomvWin";
inline constexpr char ServicePath[] = "/ventrixactivity1g/default.asmx";
// The identifier sent when the setting holds none that is valid.
inline constexpr const char *DefaultAuthorizationId = settings::ActivityAuthorizationId.builtInDefault();
}  // namespace activity

// The service address for the "ActivityServer" text: a bare host or site
// gets the service path; HTTPS, or plain HTTP to this machine only.
// Empty when the text is empty or names anything else.
QUrl ActivityServiceUrl(const QString &server);
// The service as the settings name it; its address is empty when none is set.
TActivityService ActivityServiceFromSettings();
// True for the 36-character lower-case text form of a GUID.
bool IsAuthorizationId(const QString &text);

// The SOAP 1.2 action of SaveVentrixActivity in the namespace.
QString SaveActivityAction(const QString &nameSpace);
// The SOAP 1.2 request of SaveVentrixActivity (document style, utf-8).
QByteArray SaveActivityEnvelope(const TVentrixActivity &activity, const QString &nameSpace,
                                const QString &authorizationId);
