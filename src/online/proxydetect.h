#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

class TUserMessages;

// One place the system proxy may be configured, in the "ProxyServer" text
// forms ("host:port" or "http=host:port;https=...").
struct TSystemProxySource
{
    bool enableKnown = false;  // an unreadable flag leaves the previous one
    bool enable = false;
    QString server;
};

struct TDetectedProxy
{
    QString host;
    int port = 0;
    bool enabled = false;
};

// Cuts a "ProxyServer" text down to the HTTP proxy's host and port. The port
// is left as it is when the text has no ":".
void ParseProxyServerText(const QString &text, QString &host, int &port);

// "http://user:secret@host:8080/" -> "host:8080"; the credentials of a proxy
// address never travel further than this function.
QString ProxyUrlToServerText(const QString &value);

// The per-process source: http_proxy, else HTTP_PROXY.
TSystemProxySource EnvironmentProxySource(const QProcessEnvironment &env);
// The desktop's own settings (KDE's kioslaverc under the config folder,
// GNOME's org.gnome.system.proxy); empty when neither is set.
TSystemProxySource DesktopProxySource(const QString &configHome);
TSystemProxySource GnomeProxySource();

// Detection over ordered sources: the first with a server text wins.
TDetectedProxy DetectProxyFrom(const QList<TSystemProxySource> &sources);
// Detection from this system; with tellUser, "Unable to detect a proxy
// server" is shown there when no host was found.
TDetectedProxy DetectProxy(TUserMessages *tellUser = nullptr);
