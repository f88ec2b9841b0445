/*
 * Sends one prepared message over SMTP with libcurl and sorts any failure into a TSmtpResult with
 * a detail the user can read. send sets the protocol, TLS verification, timeouts and credentials
 * on one easy handle, builds the recipient and header lists and a MIME body (quoted-printable
 * text, base64 attachments), performs the transfer and then classifies the CURLcode. On plain-text
 * connections it also records the server's replies through a debug callback, so that
 * refusedForPlainText can tell a demand for encryption from a wrong password. The unique_ptr
 * deleters free every libcurl object on each return path.
 */
#include "email/curl/smtpmodule.h"

#include <curl/curl.h>

#include <cstring>

#include <QFile>

#include <memory>

namespace {

// Keeps what the server answered (never what we sent: that holds the login).
int recordServerReplies(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Only incoming header lines, which are the server's replies, are kept. The 64 KiB check
    // bounds the memory, although one chunk may still pass it a little.
    if (type == CURLINFO_HEADER_IN) {
        auto *replies = static_cast<QByteArray *>(user);
        if (replies->size() < 65536)
            replies->append(data, qsizetype(size));
    }
    // libcurl expects a debug callback to return 0.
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
            // The keyword follows "250-" or "250 ": "250-STARTTLS" gives STARTTLS, and "250-AUTH
            // PLAIN" or "250-AUTH=LOGIN" count as offering a login.
            const QByteArray word = l.mid(4).split(' ').value(0);
            offersStartTls = offersStartTls || word == "STARTTLS";
            offersAuth = offersAuth || word == "AUTH" || word.startsWith("AUTH=");
        }
    }
    // For example, replies "250-STARTTLS" and "250 SIZE" with no AUTH line, together with
    // CURLE_LOGIN_DENIED, give true.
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
    // curl_slist_append returns the list's head, or null while leaving the old list intact. The
    // old pointer is released before reset so the nodes that the head still links are not freed;
    // on failure the line is dropped.
    curl_slist *grown = curl_slist_append(list.get(), line.toUtf8().constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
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
QString connectFailure(CURL *c, CURLcode code, const TSmtpTransfer &t)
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
        // The operating system's error number for the failed connection is used. The first letter
        // of its text is lowered so it reads on after the colon.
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
    return QStringLiteral("Could not connect to %1:%2: %3").arg(t.host).arg(t.port).arg(why);
}

}  // namespace

TSmtpOutcome TCurlSmtpPlugin::send(const TSmtpTransfer &t)
{
    // A function-local static runs the global initialisation once per process; a failure is kept
    // and every later send fails at once.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return {TSmtpResult::ConnectFailed, QStringLiteral("The mail library could not be started.")};
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        return {TSmtpResult::ConnectFailed, QStringLiteral("The mail library could not be started.")};
    CURL *c = curl.get();

    curl_easy_setopt(c, CURLOPT_URL, t.url.constData());
    // Only the smtp and smtps schemes are accepted, so the URL cannot make libcurl use another
    // protocol.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL, t.plain ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = t.caFile.toUtf8();
    // Without a CA file libcurl uses its built-in certificate store.
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    // Timeouts are then handled without signals, which could otherwise reach other threads of the
    // program.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server ends the attempt; large attachments may take long.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // The buffer must live until curl_easy_perform returns; it starts zeroed so that an empty
    // message can be detected.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    QByteArray replies;
    if (t.plain) {
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &recordServerReplies);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
        // Verbose mode is what makes libcurl call the debug function. Replies are only needed for
        // plain connections, because only they are checked by refusedForPlainText.
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    }

    const QByteArray user = t.user.toUtf8();
    const QByteArray password = t.password.toUtf8();
    if (t.authenticate) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    curl_easy_setopt(c, CURLOPT_MAIL_FROM, t.mailFrom.constData());
    Slist recipients;
    for (const QByteArray &to : t.recipients)
        append(recipients, QString::fromUtf8(to));
    // No recipient could be added (t.recipients empty, or every append failed), so nothing is
    // sent.
    if (!recipients)
        return {TSmtpResult::BadHeader, QStringLiteral("Please enter a valid recipient E-Mail address")};
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    Slist headers;
    for (const QString &line : t.headerLines)
        append(headers, line);
    // With a MIME body, libcurl writes this list as the message's headers; the list must stay
    // alive until the transfer ends.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    // The MIME tree and the lists are declared after curl, so they are freed before the easy
    // handle that uses them.
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    curl_mime_data(text, t.body.constData(), size_t(t.body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const TSmtpTransfer::TAttachment &file : t.attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        const QByteArray local = QFile::encodeName(file.path);
        // An attachment that cannot be opened stops the send, and its path becomes the detail.
        if (curl_mime_filedata(part, local.constData()) != CURLE_OK)
            return {TSmtpResult::SendFailed, file.path};
        // The name goes in our own header: curl would put it there raw.
        curl_mime_filename(part, nullptr);
        Slist partHeaders;
        append(partHeaders, file.disposition);
        // With the last argument 1 the part takes ownership of the list, so it is released here to
        // avoid a second free; on failure partHeaders still frees it.
        if (curl_mime_headers(part, partHeaders.get(), 1) == CURLE_OK)
            (void)partHeaders.release();
        else
            return {TSmtpResult::SendFailed, file.path};
        curl_mime_type(part, file.contentType.constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return {};
    // The error buffer's specific text is preferred, with libcurl's generic text for the code as
    // the fallback.
    QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    // The password is masked in case the server echoed it in the reply.
    if (!password.isEmpty())
        detail.replace(t.password, QStringLiteral("****"));
    // Refused for lack of encryption, not for a wrong password.
    if (t.plain && refusedForPlainText(replies, code))
        return {TSmtpResult::TlsRequired, detail};
    // This comes after the plain-text check because both cases return CURLE_LOGIN_DENIED.
    if (code == CURLE_LOGIN_DENIED)
        return {TSmtpResult::LoginDenied, detail};
    if (isTlsError(code))
        return {TSmtpResult::TlsFailed, detail};
    if (isConnectError(code))
        return {TSmtpResult::ConnectFailed, connectFailure(c, code, t)};
    // A detail that mentions the RCPT command is taken as the server refusing a recipient.
    if (detail.contains(QLatin1String("RCPT"), Qt::CaseInsensitive))
        return {TSmtpResult::RecipientRejected, detail};
    return {TSmtpResult::SendFailed, detail};
}
