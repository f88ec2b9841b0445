#include "online/activityservice.h"

#include "base/settings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {
constexpr char Soap12Ns[] = "http://www.w3.org/2003/05/soap-envelope";
constexpr char XsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char XsdNs[] = "http://www.w3.org/2001/XMLSchema";

bool IsLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// XML 1.0 cannot carry most control characters; a value holding one would
// make the whole request unreadable.
QString XmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 || u == '\t' || u == '\n' || u == '\r')
            out += c;
    }
    return out;
}
}  // namespace

QUrl ActivityServiceUrl(const QString &server)
{
    const QString text = server.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    // Records travel encrypted with the certificate checked; plain HTTP only
    // reaches a service on this machine.
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && IsLoopback(url.host())))
        return {};
    if (url.path().isEmpty() || url.path() == QLatin1String("/"))
        url.setPath(QString::fromLatin1(activity::ServicePath));
    url.setFragment(QString());
    return url;
}

bool IsAuthorizationId(const QString &text)
{
    static const QRegularExpression guid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return guid.match(text).hasMatch();
}

TActivityService ActivityServiceFromSettings()
{
    TActivityService service;
    service.address = ActivityServiceUrl(settings::ActivityServer.get());
    service.nameSpace = settings::ActivityNamespace.get();
    const QString id = settings::ActivityAuthorizationId.get().toLower();
    service.authorizationId = IsAuthorizationId(id) ? id : settings::ActivityAuthorizationId.defaultValue();
    return service;
}

QString SaveActivityAction(const QString &nameSpace)
{
    return nameSpace + QStringLiteral("SaveVentrixActivity");
}

QByteArray SaveActivityEnvelope(const TVentrixActivity &activity, const QString &nameSpace,
                                const QString &authorizationId)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(QString::fromLatin1(XsiNs), QStringLiteral("xsi"));
    w.writeNamespace(QString::fromLatin1(XsdNs), QStringLiteral("xsd"));
    w.writeNamespace(QString::fromLatin1(Soap12Ns), QStringLiteral("soap12"));
    w.writeStartElement(QString::fromLatin1(Soap12Ns), QStringLiteral("Envelope"));
    w.writeStartElement(QString::fromLatin1(Soap12Ns), QStringLiteral("Body"));
    // Document style: the operation's elements live in the service namespace
    // as the default namespace, so the children need no prefix.
    w.writeDefaultNamespace(nameSpace);
    w.writeStartElement(nameSpace, QStringLiteral("SaveVentrixActivity"));
    w.writeStartElement(nameSpace, QStringLiteral("ventrixActivity"));
    w.writeTextElement(nameSpace, QStringLiteral("VentrixCode"), XmlSafe(activity.VentrixCode));
    w.writeTextElement(nameSpace, QStringLiteral("ScreenName"), XmlSafe(activity.ScreenName));
    w.writeTextElement(nameSpace, QStringLiteral("UsageDateTime"),
                       activity.UsageDateTime.toUTC().toString(Qt::ISODateWithMs));
    w.writeStartElement(nameSpace, QStringLiteral("Parameters"));
    for (const QString &p : activity.Parameters)
        w.writeTextElement(nameSpace, QStringLiteral("string"), XmlSafe(p));
    w.writeEndElement();  // Parameters
    w.writeEndElement();  // ventrixActivity
    w.writeTextElement(nameSpace, QStringLiteral("authorizationId"), authorizationId);
    w.writeEndElement();  // SaveVentrixActivity
    w.writeEndElement();  // Body
    w.writeEndElement();  // Envelope
    w.writeEndDocument();
    return out;
}
