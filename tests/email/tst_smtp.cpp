// The SMTP transport against a real local server (aiosmtpd) with STARTTLS
// and a certificate made for the test.

#include "common/fakeemailfields.h"
#include "fakevault.h"

#include "base/settings.h"
#include "common/recordingmessages.h"
#include "email/smtpmail.h"
#include "email/smtpsend.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Scripted answers to the password dialog; records what was asked.
class TPrompts : public TSmtpPrompts
{
public:
    // Account editing is answered with -1, and the list is left as it is.
    int EditAccounts(QList<TEmailAccount> &, int, int &) override { return -1; }
    // Each call logs whether it is the first request or a retry, and the user name offered, then
    // takes the next scripted answer. An empty script, or a null string as the answer, returns
    // false, which counts as a cancel.
    bool AskPassword(bool retry, QString &user, QString &password) override
    {
        asked << (retry ? QStringLiteral("retry") : QStringLiteral("first"));
        askedUser << user;
        if (answers.isEmpty())
            return false;
        password = answers.takeFirst();
        // An empty but non-null string still counts as an answer.
        return !password.isNull();
    }
    void ShowConnectionError(const QString &text) override { connectionErrors << text; }
    void SetFromItems(const QStringList &, int) override {}
    int FromIndex() const override { return 0; }

    QStringList answers;  // a null string cancels
    QStringList asked, askedUser, connectionErrors;
};

// aiosmtpd in a child process, serving until its standard input closes.
class TServer
{
public:
    TServer(const QString &outDir, const QStringList &options)
    {
        // The server's stderr goes straight to the test's stderr, so its errors show in the test
        // log.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(MOVARA_SMTP_SERVER), outDir}
                           + options);
        // Waits up to 30 s for the first output line, which should announce the port as "PORT
        // <n>". If starting, reading or parsing fails, port stays 0, and every test checks for
        // that with QVERIFY(port > 0).
        if (process_.waitForStarted() && process_.waitForReadyRead(30000)) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("PORT "))
                port = line.mid(5).toInt();
        }
    }
    ~TServer()
    {
        // Closing standard input is the server's signal to stop. If it is still running after 10 s
        // it is killed, and the last wait collects the ended process.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }
    int port = 0;

private:
    QProcess process_;
};

// Fills the buffer with uniformly random byte values, so an attachment made from it contains every
// kind of byte.
QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (char &c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

}  // namespace

class TestSmtp : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;
    QString cert_, key_, outDir_;
    QStringList files_;
    QList<QByteArray> contents_;

    QString path(const QString &name) const { return tmp_.filePath(name); }

    // Saves an account store holding a single default account under the temporary folder, then
    // returns the search data, so a TAccountStore can be opened again at the same place. An empty
    // user with auth set is the case in which the login uses the account's address.
    TStoreSearch storeWith(bool auth, const QString &user)
    {
        TStoreSearch s;
        s.saveFolder = path(QStringLiteral("LM/"));
        s.programDir = path(QStringLiteral("prog/"));
        s.exeBaseName = QStringLiteral("kvomvwin");
        TAccountStore store(s);
        TEmailAccount a;
        a.displayName = QStringLiteral("Jane Smith");
        a.email = QStringLiteral("jane@example.org");
        a.server = QStringLiteral("127.0.0.1");
        a.userName = user;
        a.authRequired = auth;
        a.isDefault = true;
        store.accounts = {a};
        store.Save();
        return s;
    }

    // The server writes each message it accepts as 1.json, 2.json and so on. Reading stops at the
    // first number whose file cannot be opened, so a gap in the numbers ends the list.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> out;
        for (int n = 1;; ++n) {
            QFile f(outDir_ + QStringLiteral("/%1.json").arg(n));
            if (!f.open(QIODevice::ReadOnly))
                return out;
            out << QJsonDocument::fromJson(f.readAll()).object();
        }
    }

    void startFresh()
    {
        // Removing and re-creating the folder before each test makes received() count only that
        // test's messages.
        QDir(outDir_).removeRecursively();
        QDir().mkpath(outDir_);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        // Both QSettings scopes are redirected into the temporary folder, so settings written by
        // the tests stay there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path(QStringLiteral("settings")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, path(QStringLiteral("system")));
        cert_ = path(QStringLiteral("cert.pem"));
        key_ = path(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key_, QStringLiteral("-out"), cert_,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        QVERIFY(openssl.waitForFinished(60000));
        // On failure the merged openssl output is shown.
        QVERIFY2(openssl.exitCode() == 0, openssl.readAll().constData());
        outDir_ = path(QStringLiteral("received"));
        // contents_[i] is written to files_[i], so the .pdf-named file holds the 70000 random
        // bytes and data.bin holds the short PDF text.
        contents_ = {randomBytes(70000), QByteArray("%PDF-1.4\n% not much of a report\n")};
        files_ = {path(QStringLiteral("MVCOLReport.pdf")), path(QStringLiteral("data.bin"))};
        for (int i = 0; i < files_.size(); ++i) {
            QFile f(files_[i]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents_[i]);
        }
    }

    // Everything arrives as written: envelope, headers, text, attachments.
    void sendsOverStartTls()
    {
        startFresh();
        TServer server(outDir_, {QStringLiteral("--cert"), cert_, QStringLiteral("--key"), key_});
        QVERIFY(server.port > 0);
        // Stores the server's port and STARTTLS for host 127.0.0.1. The settings file then exists
        // for the permission checks below.
        settings::WriteSmtpAccountSettings(QStringLiteral("127.0.0.1"), QString(), {server.port, settings::TSmtpSecurity::StartTls});
        // Server and user names are kept readable by the user only.
        const QFileInfo settingsFile(PlatformSettings()->fileName());
        // The mask 0x7077 keeps the owner, group and other bits and drops Qt's separate
        // current-user bits (0x0700). The file must therefore have only owner read and write, and
        // its folder only owner read, write and execute.
        QCOMPARE(QFile::permissions(settingsFile.filePath()) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFile::permissions(settingsFile.absolutePath()) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        TRecordingMessages messages;
        TPrompts prompts;
        TFakeVault vault;
        TSMTPEmail smtp(messages, prompts, TAccountStore(storeWith(false, QString())), &vault);
        // Makes the test's self-signed certificate trusted for the TLS handshake.
        smtp.SetCaFile(cert_);
        TFakeEmailFields fields;
        fields.to = QStringLiteral("a@x.org; Bé Jones <b@y.org>");
        fields.cc = QStringLiteral("c@z.org");
        fields.bcc = QStringLiteral("hidden@w.org");
        fields.subject = QStringLiteral("Cost of living: Zürich vs. Oslo");
        // The body includes a line holding only a dot, which ends the data in SMTP. The comparison
        // further down checks that the text still arrives whole.
        fields.body = QStringLiteral("Hello,\n\nthe reports are attached.\n.\nA line with a dot above.\n");
        smtp.SetEditsSMTP(&fields);
        for (const QString &f : files_)
            QVERIFY(smtp.AddAttachment(f) > 0);
        QVERIFY(smtp.SendEmail(QString(), QString()));
        // After a successful send the attachment list is empty.
        QVERIFY(smtp.Attachments.isEmpty());
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.join('|')));

        const QList<QJsonObject> got = received();
        QCOMPARE(got.size(), 1);
        const QJsonObject m = got[0];
        QVERIFY(m[QStringLiteral("tls")].toBool());
        QCOMPARE(m[QStringLiteral("mail_from")].toString(), QStringLiteral("jane@example.org"));
        QStringList rcpt;
        for (const auto v : m[QStringLiteral("rcpt_tos")].toArray())
            rcpt << v.toString();
        // The envelope holds the bare mailboxes of To, Cc and Bcc, in that order. Bcc appears only
        // here, never as a header.
        QCOMPARE(rcpt, (QStringList{"a@x.org", "b@y.org", "c@z.org", "hidden@w.org"}));
        const QJsonObject h = m[QStringLiteral("headers")].toObject();
        // The To header joins entries with ", " and keeps the display name.
        QCOMPARE(h[QStringLiteral("to")].toString(), QStringLiteral("a@x.org, Bé Jones <b@y.org>"));
        QCOMPARE(h[QStringLiteral("cc")].toString(), QStringLiteral("c@z.org"));
        QVERIFY(!h.contains(QStringLiteral("bcc")));
        QCOMPARE(h[QStringLiteral("subject")].toString(), fields.subject);
        QCOMPARE(h[QStringLiteral("from")].toString(), QStringLiteral("Jane Smith <jane@example.org>"));
        QCOMPARE(h[QStringLiteral("reply-to")].toString(), QStringLiteral("jane@example.org"));
        QCOMPARE(m[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
        QString text = m[QStringLiteral("text")].toString();
        // Line endings are normalized to line feeds before the body is compared.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(text, fields.body);
        const QJsonArray att = m[QStringLiteral("attachments")].toArray();
        QCOMPARE(att.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject a = att[i].toObject();
            QCOMPARE(a[QStringLiteral("filename")].toString(), QFileInfo(files_[i]).fileName());
            // Each attachment is decoded from base64 and compared byte for byte with the file
            // written in initTestCase.
            QCOMPARE(QByteArray::fromBase64(a[QStringLiteral("data")].toString().toLatin1()), contents_[i]);
        }
        // The type checked is the one for the first file, whose name ends in .pdf.
        QCOMPARE(att[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
    }

    void login_data()
    {
        QTest::addColumn<QString>("stored");     // in the keychain before
        QTest::addColumn<QStringList>("answers");  // to the password dialog
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedAfter");
        const QString none;
        // A stored password is used as it is, with no dialog.
        QTest::newRow("stored password") << "s3cret" << QStringList() << QStringList() << true << none << "s3cret";
        QTest::newRow("asked first") << none << QStringList{"s3cret"} << QStringList{"first"} << true << none << "s3cret";
        // After the stored password is rejected, the dialog opens in retry mode, and the password
        // it accepts replaces the old one in the vault.
        QTest::newRow("wrong, then retry") << "old" << QStringList{"s3cret"} << QStringList{"retry"} << true << none
                                           << "s3cret";
        // When the retried password fails too, the send fails, the message shown contains a "\r",
        // and the stored password stays as it was.
        QTest::newRow("wrong twice") << "old" << QStringList{"worse"} << QStringList{"retry"} << false
                                     << "Your password could not be validated.\rPlease select a different e-mail account to send from."
                                     << "old";
        // Cancelling the dialog sends nothing, shows nothing and stores nothing.
        QTest::newRow("cancelled") << none << QStringList() << QStringList{"first"} << false << none << none;
    }
    // An account with authentication and no user name logs in with its address.
    void login()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        QFETCH(QString, storedAfter);
        startFresh();
        TServer server(outDir_, {QStringLiteral("--cert"), cert_, QStringLiteral("--key"), key_, QStringLiteral("--auth"),
                                 QStringLiteral("jane@example.org:s3cret")});
        QVERIFY(server.port > 0);
        settings::WriteSmtpAccountSettings(QStringLiteral("127.0.0.1"), QString(), {server.port, settings::TSmtpSecurity::StartTls});

        TRecordingMessages messages;
        TPrompts prompts;
        prompts.answers = answers;
        TFakeVault vault;
        // The key pairs the server with the account's address, because the account has no user
        // name.
        const QString key = VaultKey(QStringLiteral("127.0.0.1"), QStringLiteral("jane@example.org"));
        // none is a null QString, so this row leaves the vault empty. An empty string would still
        // be inserted.
        if (!stored.isNull())
            vault.map.insert(key, stored);
        TSMTPEmail smtp(messages, prompts, TAccountStore(storeWith(true, QString())), &vault);
        smtp.SetCaFile(cert_);
        TFakeEmailFields fields;
        fields.to = QStringLiteral("a@x.org");
        fields.subject = QStringLiteral("s");
        smtp.SetEditsSMTP(&fields);
        QCOMPARE(smtp.SendEmail(QString(), QString()), sent);
        QCOMPARE(prompts.asked, asked);
        for (const QString &u : prompts.askedUser)
            QCOMPARE(u, QStringLiteral("jane@example.org"));
        QCOMPARE(received().size(), sent ? 1 : 0);
        QCOMPARE(messages.shown.join('|'), message);
        // value() on a missing key returns a null QString, which equals none.
        QCOMPARE(vault.map.value(key), storedAfter);
        // Login problems reach the user through messages, never as connection errors.
        QVERIFY(prompts.connectionErrors.isEmpty());
    }

    // Without STARTTLS, with a certificate we do not trust, or with no server
    // at all: nothing is sent and the user is told why.
    void refusedConnections_data()
    {
        QTest::addColumn<bool>("serverTls");
        QTest::addColumn<bool>("trustCert");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no STARTTLS") << false << true << true << "TLS";
        QTest::newRow("untrusted certificate") << true << false << true << "TLS";
        QTest::newRow("nobody listening") << true << true << false << "Could not connect to 127.0.0.1:";
    }
    void refusedConnections()
    {
        QFETCH(bool, serverTls);
        QFETCH(bool, trustCert);
        QFETCH(bool, serverUp);
        QFETCH(QString, expected);
        startFresh();
        QStringList options;
        if (serverTls)
            options << QStringLiteral("--cert") << cert_ << QStringLiteral("--key") << key_;
        int port = 0;
        {
            TServer server(outDir_, options);
            port = server.port;
            QVERIFY(port > 0);
            // The "no STARTTLS" server is started without --cert and --key. The "untrusted" case
            // skips SetCaFile, so the self-signed certificate is not trusted.
            if (serverUp) {
                settings::WriteSmtpAccountSettings(QStringLiteral("127.0.0.1"), QString(), {port, settings::TSmtpSecurity::StartTls});
                TRecordingMessages messages;
                TPrompts prompts;
                TFakeVault vault;
                TSMTPEmail smtp(messages, prompts, TAccountStore(storeWith(false, QString())), &vault);
                if (trustCert)
                    smtp.SetCaFile(cert_);
                TFakeEmailFields fields;
                fields.to = QStringLiteral("a@x.org");
                smtp.SetEditsSMTP(&fields);
                QVERIFY(!smtp.SendEmail(QString(), QString()));
                QCOMPARE(prompts.connectionErrors.size(), 1);
                QVERIFY2(prompts.connectionErrors[0].contains(expected), qPrintable(prompts.connectionErrors[0]));
                QVERIFY(received().isEmpty());
                // Returning here stops a row with a live server from also running the no-listener
                // code below.
                return;
            }
        }
        settings::WriteSmtpAccountSettings(QStringLiteral("127.0.0.1"), QString(), {port, settings::TSmtpSecurity::StartTls});
        TRecordingMessages messages;
        TPrompts prompts;
        // No vault is passed. This account has authentication off.
        TSMTPEmail smtp(messages, prompts, TAccountStore(storeWith(false, QString())), nullptr);
        TFakeEmailFields fields;
        fields.to = QStringLiteral("a@x.org");
        smtp.SetEditsSMTP(&fields);
        QVERIFY(!smtp.SendEmail(QString(), QString()));
        QCOMPARE(prompts.connectionErrors.size(), 1);
        QVERIFY2(prompts.connectionErrors[0].startsWith(expected), qPrintable(prompts.connectionErrors[0]));
        QVERIFY2(prompts.connectionErrors[0].endsWith(QStringLiteral(": connection refused")),
                 qPrintable(prompts.connectionErrors[0]));
    }

    // Without the mail module nothing is sent and the message says which
    // file is missing.
    void missingMailModule()
    {
        QTemporaryDir empty;
        TMailMessage m;
        m.fromAddress = QStringLiteral("jane@example.org");
        m.to = {QStringLiteral("a@x.org")};
        m.subject = QStringLiteral("Hi");
        TSmtpServer server;
        server.host = QStringLiteral("127.0.0.1");
        // An empty folder holds no mail module library, so SendSmtpMessage stops with
        // NoMailModule, and its detail names the library file.
        server.modulesFolder = empty.path();
        const TSmtpOutcome outcome = SendSmtpMessage(m, server);
        QCOMPARE(outcome.result, TSmtpResult::NoMailModule);
        QVERIFY2(outcome.detail.contains(QStringLiteral("mail module is not installed")), qPrintable(outcome.detail));
        QVERIFY2(outcome.detail.contains(QStringLiteral("libmovara_smtp.so")), qPrintable(outcome.detail));
    }

    // A line break in a header field is refused before anything is sent; a
    // recipient the server rejects gives the send failure text.
    void refusedMessages_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        // A CR LF followed by a header line in the subject is refused with the shared line-break
        // message. received() stays empty.
        QTest::newRow("subject with a header") << "a@x.org" << "Hi\r\nBcc: victim@w.org"
                                               << "A line break is not allowed in the sender, the subject or an address.";
        QTest::newRow("address with a header") << "a@x.org\nBcc: victim@w.org" << "Hi"
                                               << "A line break is not allowed in the sender, the subject or an address.";
        // This recipient is expected to be refused by the test server, which gives the general
        // send-failure message.
        QTest::newRow("rejected recipient") << "reject@x.org" << "Hi"
                                            << "Your e-mail failed to send. Please check your account settings or choose a different e-mail account to send from.";
    }
    void refusedMessages()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        startFresh();
        TServer server(outDir_, {QStringLiteral("--cert"), cert_, QStringLiteral("--key"), key_});
        QVERIFY(server.port > 0);
        settings::WriteSmtpAccountSettings(QStringLiteral("127.0.0.1"), QString(), {server.port, settings::TSmtpSecurity::StartTls});
        TRecordingMessages messages;
        TPrompts prompts;
        TFakeVault vault;
        TSMTPEmail smtp(messages, prompts, TAccountStore(storeWith(false, QString())), &vault);
        smtp.SetCaFile(cert_);
        TFakeEmailFields fields;
        fields.to = to;
        fields.subject = subject;
        smtp.SetEditsSMTP(&fields);
        // The attachment is added so the last check can show that the list is cleared after a
        // failed send too.
        smtp.AddAttachment(files_[0]);
        QVERIFY(!smtp.SendEmail(QString(), QString()));
        QCOMPARE(messages.shown, QStringList{message});
        QVERIFY(received().isEmpty());
        QVERIFY(smtp.Attachments.isEmpty());
    }

    // A file name with line breaks and other control characters stays
    // inside its own header parameter: no header is added to the message or
    // the attachment, no recipient to the envelope, and the receiver reads
    // back the name as it was.
    void attachmentNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");
        // A plain ASCII name is written as a quoted filename= parameter.
        QTest::newRow("plain") << "MVCOLReport.pdf" << "Content-Disposition: attachment; filename=\"MVCOLReport.pdf\"";
        // Any control character switches to the RFC 2231 form filename*=UTF-8'' with
        // percent-encoding: CR LF becomes %0D%0A, ':' becomes %3A, a space %20 and '@' %40.
        QTest::newRow("header injection")
            << "evil\r\nBcc: victim@example.org\r\nX-Injected: yes.pdf"
            << "Content-Disposition: attachment; filename*=UTF-8''evil%0D%0ABcc%3A%20victim%40example.org%0D%0AX-Injected%3A%20yes.pdf";
        // ü is UTF-8 C3 BC and so becomes %C3%BC. The quote becomes %22 and the tab %09.
        QTest::newRow("tab, quote and accents") << "Z\u00fcrich \"vs\"\tOslo.pdf"
                                                << "Content-Disposition: attachment; filename*=UTF-8''Z%C3%BCrich%20%22vs%22%09Oslo.pdf";
    }
    void attachmentNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, header);
        QCOMPARE(AttachmentDisposition(name), header);
        startFresh();
        // The name, control characters included, becomes the real file name on disk.
        const QString file = path(QStringLiteral("names/")) + name;
        QVERIFY(QDir().mkpath(path(QStringLiteral("names"))));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents_[1]);
        }
        TServer server(outDir_, {QStringLiteral("--cert"), cert_, QStringLiteral("--key"), key_});
        QVERIFY(server.port > 0);
        settings::WriteSmtpAccountSettings(QStringLiteral("127.0.0.1"), QString(), {server.port, settings::TSmtpSecurity::StartTls});
        TRecordingMessages messages;
        TPrompts prompts;
        TFakeVault vault;
        TSMTPEmail smtp(messages, prompts, TAccountStore(storeWith(false, QString())), &vault);
        smtp.SetCaFile(cert_);
        TFakeEmailFields fields;
        fields.to = QStringLiteral("a@x.org");
        fields.subject = QStringLiteral("Report");
        smtp.SetEditsSMTP(&fields);
        QVERIFY(smtp.AddAttachment(file) > 0);
        QVERIFY2(smtp.SendEmail(QString(), QString()), qPrintable(messages.shown.join('|')));
        QFile::remove(file);
        const QList<QJsonObject> got = received();
        QCOMPARE(got.size(), 1);
        const QJsonObject m = got[0];
        // Only one envelope recipient means nothing from the file name reached the envelope.
        QCOMPARE(m[QStringLiteral("rcpt_tos")].toArray().size(), 1);
        const QJsonObject h = m[QStringLiteral("headers")].toObject();
        QVERIFY(!h.contains(QStringLiteral("bcc")));
        QVERIFY(!h.contains(QStringLiteral("x-injected")));
        const QJsonArray att = m[QStringLiteral("attachments")].toArray();
        QCOMPARE(att.size(), 1);
        const QJsonObject a = att[0].toObject();
        QCOMPARE(a[QStringLiteral("filename")].toString(), name);
        // Three part headers, so the name added no header line of its own.
        QCOMPARE(a[QStringLiteral("part_headers")].toArray().size(), 3);  // type, encoding, disposition
        QCOMPARE(QByteArray::fromBase64(a[QStringLiteral("data")].toString().toLatin1()), contents_[1]);
    }

    // An account set to send without encryption: to another computer the
    // user is asked first (No sends nothing); a server that demands
    // STARTTLS refuses it, which is said as such, without a password prompt.
    void plainSmtp_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<bool>("yes");           // the answer to the warning
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("connectionError");  // part of it, "" for none
        // For a host that is not this computer the user is warned first. Answering No ends the
        // send before any connection, so there is no connection error.
        QTest::newRow("remote, answered No") << "mail.example.invalid" << true << false << true << "";
        // After Yes, the connection to the .invalid host fails, and the error names the host.
        QTest::newRow("remote, answered Yes") << "mail.example.invalid" << true << true << true
                                              << "mail.example.invalid";
        QTest::newRow("STARTTLS demanded, login") << "127.0.0.1" << true << true << false << "only over a secure connection";
        QTest::newRow("STARTTLS demanded, no login") << "127.0.0.1" << false << true << false
                                                     << "only over a secure connection";
    }
    void plainSmtp()
    {
        QFETCH(QString, host);
        QFETCH(bool, auth);
        QFETCH(bool, yes);
        QFETCH(bool, warned);
        QFETCH(QString, connectionError);
        startFresh();
        QStringList options{QStringLiteral("--cert"), cert_, QStringLiteral("--key"), key_};
        if (auth)
            options << QStringLiteral("--auth") << QStringLiteral("jane@example.org:s3cret");
        TServer server(outDir_, options);
        QVERIFY(server.port > 0);
        TStoreSearch search = storeWith(auth, QString());
        {
            // The scope saves the changed server name before TSMTPEmail opens a store from the
            // same search.
            TAccountStore store(search);
            store.Load();
            store.accounts[0].server = host;
            store.Save();
        }
        settings::WriteSmtpAccountSettings(host, QString(), {server.port, settings::TSmtpSecurity::Plain});
        TRecordingMessages messages;
        // Scripts the user's answer to the plain-SMTP warning question.
        messages.answer = yes ? TUserMessages::Answer::Yes : TUserMessages::Answer::No;
        TPrompts prompts;
        TFakeVault vault;
        vault.map.insert(VaultKey(host, QStringLiteral("jane@example.org")), QStringLiteral("s3cret"));
        TSMTPEmail smtp(messages, prompts, TAccountStore(search), &vault);
        TFakeEmailFields fields;
        fields.to = QStringLiteral("a@x.org");
        smtp.SetEditsSMTP(&fields);
        // In every row the send fails and the server receives nothing.
        QVERIFY(!smtp.SendEmail(QString(), QString()));
        QCOMPARE(messages.asked.size(), warned ? 1 : 0);
        if (warned)
            QVERIFY(messages.asked[0].startsWith(PlainSmtpWarning()));
        QVERIFY(prompts.asked.isEmpty());  // never "Login denied" and a password prompt
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.join('|')));
        if (connectionError.isEmpty()) {
            QVERIFY(prompts.connectionErrors.isEmpty());
        } else {
            QCOMPARE(prompts.connectionErrors.size(), 1);
            QVERIFY2(prompts.connectionErrors[0].contains(connectionError), qPrintable(prompts.connectionErrors[0]));
        }
        QVERIFY(received().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
