#pragma once

#include "base/settings.h"
#include "email/smtptransfer.h"

#include <QString>
#include <QStringList>

// One message as it goes out: the sender, the recipients (entries as typed,
// "Name <a@b.org>" or "a@b.org"), the texts and the files to attach.
struct TMailMessage
{
    QString fromAddress;
    QString fromName;
    QString replyTo;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    QStringList attachments;
};

// Where and how to send. Certificates and host names are always checked;
// caFile replaces the system's trusted certificates (tests only).
struct TSmtpServer
{
    QString host;
    int port = 587;
    settings::TSmtpSecurity security = settings::TSmtpSecurity::StartTls;
    bool authenticate = false;
    QString user;
    QString password;
    QString caFile;
    QString modulesFolder;  // where the mail module is looked for (empty: the program's)
};

// Sends through the mail module (libcurl): multipart/mixed with a text part and one part a
// file. A line break in an address, a name or the subject is refused before
// anything is sent.
TSmtpOutcome SendSmtpMessage(const TMailMessage &message, const TSmtpServer &server);

// The header text of a message without its parts: From, Reply-To, To, Cc,
// Subject (encoded where not plain ASCII). Empty with an error when a field
// is not fit for a header.
QStringList MessageHeaders(const TMailMessage &message, QString *error);

// The Content-Disposition header line of an attached file: the name quoted
// when it is printable ASCII, else encoded as RFC 2231 says (line breaks and
// other control characters included).
QString AttachmentDisposition(const QString &fileName);

bool IsLoopbackHost(const QString &host);

// What the account dialog and the sending say about an account without
// encryption (to a server that is not this computer).
QString PlainSmtpWarning();
