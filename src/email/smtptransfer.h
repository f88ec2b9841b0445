#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// TlsRequired: the account sends without encryption and the server refuses
// that (it demands STARTTLS first). NoMailModule: the mail module could not
// be loaded; nothing was sent.
enum class TSmtpResult
{
    Ok,
    BadHeader,
    ConnectFailed,
    TlsFailed,
    TlsRequired,
    LoginDenied,
    RecipientRejected,
    SendFailed,
    NoMailModule
};

struct TSmtpOutcome
{
    TSmtpResult result = TSmtpResult::Ok;
    QString detail;  // what went wrong, for the user; never holds the password
};

// One message, checked and written out, as the mail module sends it: the
// program builds it (smtpsend.h), the module only talks to the server.
struct TSmtpTransfer
{
    struct TAttachment
    {
        QString path;
        QString disposition;  // the whole Content-Disposition header line
        QByteArray contentType;
    };

    QByteArray url;        // smtp://host:port or smtps://host:port
    QString host;          // the server as the account names it, for messages
    int port = 0;
    bool plain = false;    // no encryption at all
    bool authenticate = false;
    QString user;
    QString password;
    QString caFile;        // trusted certificates instead of the system's (tests)
    QByteArray mailFrom;   // <a@b>
    QList<QByteArray> recipients;  // <a@b>, every To, Cc and Bcc
    QStringList headerLines;
    QByteArray body;       // UTF-8 with CRLF line ends
    QList<TAttachment> attachments;
};

// The mail module (libmovara_smtp): libcurl, loaded when the first message
// goes out.
class TSmtpModule
{
public:
    virtual ~TSmtpModule() = default;
    virtual TSmtpOutcome send(const TSmtpTransfer &transfer) = 0;
};

#define TSmtpModule_iid "example.kvo.Movara.SmtpModule/1.0"
Q_DECLARE_INTERFACE(TSmtpModule, TSmtpModule_iid)

inline constexpr char SmtpModuleName[] = "movara_smtp";
inline constexpr char SmtpModuleDescription[] = "mail module";
