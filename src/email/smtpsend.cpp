/*
 * Turns a TMailMessage and TSmtpServer into a TSmtpTransfer and hands it to the mail module, which
 * is loaded with the first message. MessageHeaders checks every header field for line breaks and
 * every address for a valid mailbox. It then writes the Date, From, Reply-To, To, Cc, Subject and
 * Message-ID lines, encoding non-ASCII text as RFC 2047 encoded words and quoting plain display
 * names. Bcc entries are checked but never written as a header. SendSmtpMessage reuses those
 * lines, builds the URL, envelope sender and recipient list, and normalises the body's line ends.
 * It describes each attachment with AttachmentDisposition and a content type taken from the file
 * suffix.
 */
#include "email/smtpsend.h"

#include "base/modules.h"
#include "email/addresses.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QUuid>

#include <memory>

namespace {

// Printable ASCII only (0x20 to 0x7e); a tab or a line break counts as not plain and is encoded.
bool plainAscii(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// RFC 2047 encoded words, each short enough for a header line.
QString encodedWords(const QString &text)
{
    QStringList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken whole, so no character is split between two words.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        // The chunk is flushed before a character that would overflow it, so multibyte characters
        // stay whole. 45 bytes give 60 base64 characters; with the 12-character wrapper that makes
        // 72, under RFC 2047's limit of 75.
        if (chunk.size() + bytes.size() > 45) {
            words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
            chunk.clear();
        }
        chunk += bytes;
        i += n;
    }
    if (!chunk.isEmpty())
        words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
    // CRLF plus a space folds the header, so each word sits on its own line.
    return words.join(QStringLiteral("\r\n "));
}

QString headerText(const QString &text)
{
    return plainAscii(text) ? text : encodedWords(text);
}

QString displayName(const QString &name)
{
    if (name.isEmpty())
        return name;
    if (!plainAscii(name))
        return encodedWords(name);
    // Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled:
    // Jane "J" becomes "Jane \"J\"".
    QString quoted = name;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// "Name <a@b>" or "a@b"; empty when the entry holds no usable mailbox.
QString mailboxHeader(const QString &entry, QString *mailbox)
{
    *mailbox = MailboxOf(entry);
    if (!IsMailbox(*mailbox))
        return QString();
    // The name is whatever precedes the last '<'; an entry that starts with '<' has none. Its
    // quotes are dropped because displayName quotes the name again.
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    const QString name = open > 0 ? entry.left(open).trimmed().remove(QLatin1Char('"')) : QString();
    return name.isEmpty() ? *mailbox : displayName(name) + QStringLiteral(" <") + *mailbox + QLatin1Char('>');
}

QString contentTypeOf(const QString &path)
{
    // The suffix is compared in lower case; any suffix not listed is sent as
    // application/octet-stream.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("log"))
        return QStringLiteral("text/plain");
    if (suffix == QLatin1String("zip"))
        return QStringLiteral("application/zip");
    return QStringLiteral("application/octet-stream");
}

}  // namespace

QString PlainSmtpWarning()
{
    return QStringLiteral("Without encryption your password and your messages cross the network readable by anyone "
                          "on the way. Choose this only for a server that offers no secure connection.");
}

QString AttachmentDisposition(const QString &fileName)
{
    bool plain = true;
    for (QChar c : fileName)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            plain = false;
    if (plain)
        return QStringLiteral("Content-Disposition: attachment; filename=\"") + fileName + QLatin1Char('"');
    // RFC 2231: the name's UTF-8 bytes, everything but the safe characters
    // percent-encoded, so a line break or a quote in a file name can never
    // end the header.
    QString encoded;
    static const QByteArray safe("!#$&+-.^_`|~");
    // Each byte outside the letters, digits and safe set becomes two upper-case hex digits:
    // "ü.pdf" is the UTF-8 bytes C3 BC, giving "%C3%BC.pdf".
    for (const char byte : fileName.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || safe.contains(char(b)))
            encoded += QLatin1Char(char(b));
        else
            encoded += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return QStringLiteral("Content-Disposition: attachment; filename*=UTF-8''") + encoded;
}

bool IsLoopbackHost(const QString &host)
{
    const QString h = host.trimmed().toLower();
    if (h == QLatin1String("localhost"))
        return true;
    const QHostAddress address(h);
    return !address.isNull() && address.isLoopback();
}

QStringList MessageHeaders(const TMailMessage &m, QString *error)
{
    // An empty list is the failure signal callers test; the error text is set only when a slot was
    // given.
    const auto refuse = [error](const QString &what) {
        if (error)
            *error = what;
        return QStringList();
    };
    // Line breaks are checked before anything else, so no later message quotes a field holding
    // one.
    for (const QString *field : {&m.fromAddress, &m.fromName, &m.replyTo, &m.subject}) {
        if (HasLineBreak(*field))
            return refuse(QStringLiteral("A line break is not allowed in the sender, the subject or an address."));
    }
    for (const QStringList *list : {&m.to, &m.cc, &m.bcc}) {
        for (const QString &entry : *list) {
            if (HasLineBreak(entry))
                return refuse(QStringLiteral("A line break is not allowed in the sender, the subject or an address."));
        }
    }
    if (!IsMailbox(m.fromAddress))
        return refuse(QStringLiteral("\"%1\" is not a valid sender address.").arg(m.fromAddress));

    QStringList headers;
    // The C locale fixes English day and month names, and the time is always UTC, hence +0000.
    headers << QStringLiteral("Date: ")
                   + QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                   + QStringLiteral(" +0000");
    const QString fromName = m.fromName.trimmed();
    headers << QStringLiteral("From: ")
                   + (fromName.isEmpty() ? m.fromAddress : displayName(fromName) + QStringLiteral(" <") + m.fromAddress + QLatin1Char('>'));
    if (!m.replyTo.isEmpty()) {
        if (!IsMailbox(m.replyTo))
            return refuse(QStringLiteral("\"%1\" is not a valid e-mail address.").arg(m.replyTo));
        headers << QStringLiteral("Reply-To: ") + m.replyTo;
    }
    // One bad entry fails the whole message. Bcc goes through with show false, so it is validated
    // but its addresses never appear in a header.
    const auto listHeader = [&](const char *name, const QStringList &entries, bool show) -> bool {
        QStringList shown;
        for (const QString &entry : entries) {
            QString mailbox;
            const QString h = mailboxHeader(entry, &mailbox);
            if (h.isEmpty()) {
                if (error)
                    *error = QStringLiteral("\"%1\" is not a valid e-mail address.").arg(entry);
                return false;
            }
            shown << h;
        }
        if (show && !shown.isEmpty())
            headers << QLatin1String(name) + QStringLiteral(": ") + shown.join(QStringLiteral(",\r\n "));
        return true;
    };
    if (!listHeader("To", m.to, true) || !listHeader("Cc", m.cc, true) || !listHeader("Bcc", m.bcc, false))
        return {};
    headers << QStringLiteral("Subject: ") + headerText(m.subject);
    // The domain is the text after the first '@' of the sender.
    const QString domain = m.fromAddress.mid(m.fromAddress.indexOf(QLatin1Char('@')) + 1);
    headers << QStringLiteral("Message-ID: <") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@')
                   + domain + QLatin1Char('>');
    return headers;
}

TSmtpOutcome SendSmtpMessage(const TMailMessage &m, const TSmtpServer &server)
{
    QString error;
    const QStringList headerLines = MessageHeaders(m, &error);
    if (headerLines.isEmpty())
        return {TSmtpResult::BadHeader, error};
    // A line break in the host or user could add a command to the session, so these are refused
    // before connecting.
    if (HasLineBreak(server.host) || HasLineBreak(server.user) || server.host.trimmed().isEmpty())
        return {TSmtpResult::ConnectFailed, QStringLiteral("No valid mail server name is set for this account.")};

    TSmtpTransfer t;
    QString host = server.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const bool implicitTls = server.security == settings::TSmtpSecurity::ImplicitTls;
    t.url = ((implicitTls ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host + QLatin1Char(':')
             + QString::number(server.port))
                .toUtf8();
    // The unbracketed name is kept for messages shown to the user.
    t.host = server.host;
    t.port = server.port;
    t.plain = server.security == settings::TSmtpSecurity::Plain;
    t.authenticate = server.authenticate;
    t.user = server.user;
    t.password = server.password;
    t.caFile = server.caFile;
    t.mailFrom = (QLatin1Char('<') + m.fromAddress + QLatin1Char('>')).toUtf8();
    for (const QStringList *list : {&m.to, &m.cc, &m.bcc}) {
        for (const QString &entry : *list)
            t.recipients << (QLatin1Char('<') + MailboxOf(entry) + QLatin1Char('>')).toUtf8();
    }
    if (t.recipients.isEmpty())
        return {TSmtpResult::BadHeader, QStringLiteral("Please enter a valid recipient E-Mail address")};
    t.headerLines = headerLines;
    QString body = m.body;
    // CRLF is first reduced to LF, so existing pairs are not doubled: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    t.body = body.toUtf8();
    for (const QString &path : m.attachments)
        t.attachments.append({path, AttachmentDisposition(QFileInfo(path).fileName()), contentTypeOf(path).toLatin1()});

    // libcurl and what it brings are loaded with the first message, not at start.
    auto *module = LoadModuleAs<TSmtpModule>(server.modulesFolder, QString::fromLatin1(SmtpModuleName),
                                             QString::fromLatin1(SmtpModuleDescription), error);
    if (!module)
        return {TSmtpResult::NoMailModule, QStringLiteral("Nothing was sent. ") + error};
    return module->send(t);
}
