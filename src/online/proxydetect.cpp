#include "online/proxydetect.h"

#include "base/messages.h"
#include "base/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

void ParseProxyServerText(const QString &text, QString &host, int &port)
{
    QString s = text.trimmed();
    const int http = s.indexOf(QLatin1String("http"), 0, Qt::CaseInsensitive);
    if (http > 0)
        s.remove(0, http);
    const int semi = s.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        s.truncate(semi);
    const int colon = s.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int value = s.mid(colon + 1).trimmed().toInt(&ok);
        port = ok ? value : 0;
        s.truncate(colon);
        const int eq = s.indexOf(QLatin1Char('='));
        if (eq >= 0)
            s.remove(0, eq + 1);
        s = s.trimmed();
    }
    host = s;
}

QString ProxyUrlToServerText(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return {};
    const QUrl url = QUrl::fromUserInput(v.contains(QLatin1String("://")) ? v : QLatin1String("http://") + v);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

TSystemProxySource EnvironmentProxySource(const QProcessEnvironment &env)
{
    TSystemProxySource src;
    QString value = env.value(QStringLiteral("http_proxy"));
    if (value.trimmed().isEmpty())
        value = env.value(QStringLiteral("HTTP_PROXY"));
    src.server = ProxyUrlToServerText(value);
    src.enableKnown = true;
    src.enable = !src.server.isEmpty();
    return src;
}

TSystemProxySource DesktopProxySource(const QString &configHome)
{
    TSystemProxySource src;
    const QString kde = QDir(configHome).filePath(QStringLiteral("kioslaverc"));
    if (QFile::exists(kde)) {
        const QString group = QStringLiteral("Proxy Settings");
        bool ok = false;
        const int type = ReadIniValue(kde, group, QStringLiteral("ProxyType")).toInt(&ok);
        // kioslaverc writes "http://host port" or "http://host:port".
        QString http = ReadIniValue(kde, group, QStringLiteral("httpProxy")).toString().trimmed();
        const int blank = http.lastIndexOf(QLatin1Char(' '));
        if (blank > 0)
            http = http.left(blank) + QLatin1Char(':') + http.mid(blank + 1).trimmed();
        src.server = ProxyUrlToServerText(http);
        if (ok) {
            src.enableKnown = true;
            src.enable = type == 1;
        }
        if (!src.server.isEmpty())
            return src;
    }
    return GnomeProxySource();
}

namespace {
QString gsettingsValue(const QString &program, const QString &schema, const QString &key)
{
    QProcess p;
    p.start(program, {QStringLiteral("get"), schema, key});
    if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    QString v = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (v.startsWith(QLatin1String("uint32 ")))
        v = v.mid(7);
    if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
        v = v.mid(1, v.size() - 2);
    return v;
}
}  // namespace

TSystemProxySource GnomeProxySource()
{
    TSystemProxySource src;
    // Without a session bus gsettings only sees its built-in defaults.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return src;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        return src;
    const QString mode = gsettingsValue(program, QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"));
    if (mode.isEmpty())
        return src;
    src.enableKnown = true;
    src.enable = mode == QLatin1String("manual");
    const QString host = gsettingsValue(program, QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host"));
    const QString port = gsettingsValue(program, QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("port"));
    if (!host.isEmpty())
        src.server = port.isEmpty() || port == QLatin1String("0") ? host : host + QLatin1Char(':') + port;
    return src;
}

TDetectedProxy DetectProxyFrom(const QList<TSystemProxySource> &sources)
{
    TDetectedProxy result;
    QString server;
    for (const TSystemProxySource &src : sources) {
        if (src.enableKnown)
            result.enabled = src.enable;
        server = src.server.trimmed();
        if (!server.isEmpty())
            break;
    }
    ParseProxyServerText(server, result.host, result.port);
    return result;
}

TDetectedProxy DetectProxy(TUserMessages *tellUser)
{
    TDetectedProxy result;
    try {
        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        result = DetectProxyFrom({EnvironmentProxySource(QProcessEnvironment::systemEnvironment()),
                                  DesktopProxySource(configHome)});
    } catch (...) {
        // Detection is optional: keep the defaults.
    }
    if (tellUser && result.host.isEmpty())
        ShowInformation(*tellUser, QStringLiteral("Unable to detect a proxy server"));
    return result;
}
