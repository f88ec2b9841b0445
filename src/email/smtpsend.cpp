#include "email/smtpsend.h"

#include "email/addresses.h"

#include <curl/curl.h>

#include <cstring>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QUuid>

#include <memory>

namespace {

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
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
            chunk.clear();
        }
        chunk += bytes;
        i += n;
    }
    if (!chunk.isEmpty())
        words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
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
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    const QString name = open > 0 ? entry.left(open).trimmed().remove(QLatin1Char('"')) : QString();
    return name.isEmpty() ? *mailbox : displayName(name) + QStringLiteral(" <") + *mailbox + QLatin1Char('>');
}

// Keeps what the server answered (never what we sent: that holds the login).
int recordServerReplies(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    if (type == CURLINFO_HEADER_IN) {
        auto *replies = static_cast<QByteArray *>(user);
        if (replies->size() < 65536)
            replies->append(data, qsizetype(size));
    }
    return 0;
}

// Whether a server we talk to in plain text refused for that reason: it
// answered 530 asking for STARTTLS, or it offers STARTTLS and no login
// before it (so the login failed for lack of encryption, not its password).
bool refusedForPlainText(const QByteArray &replies, CURLcode code)
{
    bool offersStartTls = false;
    bool offersAuth = false;
    for (const QByteArray &line : replies.split('\n')) {
        const QByteArray l = line.trimmed().toUpper();
        if (l.startsWith("530") && l.contains("STARTTLS"))
            return true;
        if (l.startsWith("250-") || l.startsWith("250 ")) {
            const QByteArray word = l.mid(4).split(' ').value(0);
            offersStartTls = offersStartTls || word == "STARTTLS";
            offersAuth = offersAuth || word == "AUTH" || word.startsWith("AUTH=");
        }
    }
    return code == CURLE_LOGIN_DENIED && offersStartTls && !offersAuth;
}

struct SlistDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct MimeDeleter
{
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};
struct EasyDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void append(Slist &list, const QString &line)
{
    curl_slist *grown = curl_slist_append(list.get(), line.toUtf8().constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

QString contentTypeOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("log"))
        return QStringLiteral("text/plain");
    if (suffix == QLatin1String("zip"))
        return QStringLiteral("application/zip");
    return QStringLiteral("application/octet-stream");
}

bool isTlsError(CURLcode code)
{
    switch (code) {
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
        return true;
    default:
        return false;
    }
}

bool isConnectError(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_URL_MALFORMAT:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

// What failed on the way to the server, in words: "Could not connect to
// smtp.example.org:587: connection refused".
QString connectFailure(CURL *c, CURLcode code, const TSmtpServer &server)
{
    QString why;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        why = QStringLiteral("no server of that name was found");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        why = QStringLiteral("the server did not answer in time");
        break;
    case CURLE_URL_MALFORMAT:
        why = QStringLiteral("the server name is not valid");
        break;
    case CURLE_GOT_NOTHING:
        why = QStringLiteral("the server closed the connection without an answer");
        break;
    case CURLE_WEIRD_SERVER_REPLY:
        why = QStringLiteral("the server did not answer as a mail server does");
        break;
    default: {
        long osError = 0;
        if (curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osError) == CURLE_OK && osError != 0) {
            why = QString::fromLocal8Bit(std::strerror(int(osError)));
            if (!why.isEmpty())
                why[0] = why.at(0).toLower();
        } else {
            why = QStringLiteral("the connection could not be made");
        }
        break;
    }
    }
    return QStringLiteral("Could not connect to %1:%2: %3").arg(server.host).arg(server.port).arg(why);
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
    const auto refuse = [error](const QString &what) {
        if (error)
            *error = what;
        return QStringList();
    };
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
    if (HasLineBreak(server.host) || HasLineBreak(server.user) || server.host.trimmed().isEmpty())
        return {TSmtpResult::ConnectFailed, QStringLiteral("No valid mail server name is set for this account.")};

    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return {TSmtpResult::ConnectFailed, QStringLiteral("The mail library could not be started.")};
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        return {TSmtpResult::ConnectFailed, QStringLiteral("The mail library could not be started.")};
    CURL *c = curl.get();

    QString host = server.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const bool implicitTls = server.security == settings::TSmtpSecurity::ImplicitTls;
    const QByteArray url = ((implicitTls ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host
                            + QLatin1Char(':') + QString::number(server.port))
                               .toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     server.security == settings::TSmtpSecurity::Plain ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = server.caFile.toUtf8();
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server ends the attempt; large attachments may take long.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    QByteArray replies;
    const bool plain = server.security == settings::TSmtpSecurity::Plain;
    if (plain) {
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &recordServerReplies);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    }

    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    if (server.authenticate) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = (QLatin1Char('<') + m.fromAddress + QLatin1Char('>')).toUtf8();
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    Slist recipients;
    for (const QStringList *list : {&m.to, &m.cc, &m.bcc}) {
        for (const QString &entry : *list)
            append(recipients, QLatin1Char('<') + MailboxOf(entry) + QLatin1Char('>'));
    }
    if (!recipients)
        return {TSmtpResult::BadHeader, QStringLiteral("Please enter a valid recipient E-Mail address")};
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    Slist headers;
    for (const QString &line : headerLines)
        append(headers, line);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    QString body = m.body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bodyBytes = body.toUtf8();
    curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString &path : m.attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        const QByteArray local = QFile::encodeName(path);
        if (curl_mime_filedata(part, local.constData()) != CURLE_OK)
            return {TSmtpResult::SendFailed, path};
        // The name goes in our own header: curl would put it there raw.
        curl_mime_filename(part, nullptr);
        Slist partHeaders;
        append(partHeaders, AttachmentDisposition(QFileInfo(path).fileName()));
        if (curl_mime_headers(part, partHeaders.get(), 1) == CURLE_OK)
            (void)partHeaders.release();
        else
            return {TSmtpResult::SendFailed, path};
        curl_mime_type(part, contentTypeOf(path).toLatin1().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return {};
    QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    if (!password.isEmpty())
        detail.replace(server.password, QStringLiteral("****"));
    // Refused for lack of encryption, not for a wrong password.
    if (plain && refusedForPlainText(replies, code))
        return {TSmtpResult::TlsRequired, detail};
    if (code == CURLE_LOGIN_DENIED)
        return {TSmtpResult::LoginDenied, detail};
    if (isTlsError(code))
        return {TSmtpResult::TlsFailed, detail};
    if (isConnectError(code))
        return {TSmtpResult::ConnectFailed, connectFailure(c, code, server)};
    if (detail.contains(QLatin1String("RCPT"), Qt::CaseInsensitive))
        return {TSmtpResult::RecipientRejected, detail};
    return {TSmtpResult::SendFailed, detail};
}
