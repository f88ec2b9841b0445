// The hand-over to the desktop's mail program through the real xdg-email,
// with a mailto handler of the test's own that records what it was given.

#include "common/recordingmessages.h"
#include "email/desktopmail.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

class TFields : public TEmailFields
{
public:
    QString to, cc, bcc, subject, body;
    bool focused = false;
    QString To() const override { return to; }
    QString Cc() const override { return cc; }
    QString Bcc() const override { return bcc; }
    QString Subject() const override { return subject; }
    QString Body() const override { return body; }
    void SetTo(const QString &t) override { to = t; }
    void SetCc(const QString &t) override { cc = t; }
    void SetBcc(const QString &t) override { bcc = t; }
    void FocusTo() override { focused = true; }
};

}  // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;
    QString record_;

    void writeText(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
            QSKIP("xdg-email is not installed (package xdg-utils)");
        record_ = tmp_.filePath(QStringLiteral("handed.txt"));
        const QString handler = tmp_.filePath(QStringLiteral("mailer.sh"));
        writeText(handler, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record_.toLocal8Bit() + "'\n");
        QFile::setPermissions(handler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeText(tmp_.filePath(QStringLiteral("data/applications/testmail.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Test Mail\nExec=" + handler.toLocal8Bit()
                      + " %u\nMimeType=x-scheme-handler/mailto;\n");
        writeText(tmp_.filePath(QStringLiteral("config/mimeapps.list")),
                  "[Default Applications]\nx-scheme-handler/mailto=testmail.desktop\n");
        // A plain desktop with a display: xdg-email asks xdg-mime for the handler.
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
            qunsetenv(name);
        qputenv("DISPLAY", ":99");
        qputenv("BROWSER", "false");
        qputenv("XDG_DATA_HOME", tmp_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", tmp_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", tmp_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", tmp_.filePath(QStringLiteral("config")).toLocal8Bit());
        QVERIFY(TDesktopEmail::Available());
    }

    void handsEverythingOver()
    {
        const QString report = tmp_.filePath(QStringLiteral("MVCOLReport.pdf"));
        const QString graph = tmp_.filePath(QStringLiteral("MV Col Graph.pdf"));
        writeText(report, "%PDF-1.4\n");
        writeText(graph, "%PDF-1.4\n");
        QFile::remove(record_);

        TRecordingMessages messages;
        TDesktopEmail email(messages);
        TFields fields;
        fields.to = QStringLiteral("a@x.org b@y.org");
        fields.cc = QStringLiteral("c@z.org");
        fields.bcc = QStringLiteral("[d@w.org]");
        fields.subject = QStringLiteral("Zürich & Oslo");
        fields.body = QStringLiteral("Line one\nLine two");
        email.SetEdits(&fields);
        email.AddressEditBoxExit();
        QCOMPARE(fields.to, QStringLiteral("a@x.org; b@y.org"));
        QVERIFY(email.AddAttachment(report) > 0);
        QVERIFY(email.AddAttachment(graph) > 0);
        QCOMPARE(email.AddAttachment(tmp_.filePath(QStringLiteral("missing.pdf"))), 0);
        QVERIFY2(email.SendEmail(QString(), QString()), qPrintable(messages.shown.join('|')));
        QVERIFY(messages.shown.isEmpty());

        QFile f(record_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray handed = f.readAll().trimmed();
        const QUrl url(QString::fromUtf8(handed));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("a@x.org"));
        const QUrlQuery q(url);
        QCOMPARE(q.allQueryItemValues(QStringLiteral("to")), QStringList{"b@y.org"});
        QCOMPARE(q.allQueryItemValues(QStringLiteral("cc")), QStringList{"c@z.org"});
        QCOMPARE(q.allQueryItemValues(QStringLiteral("bcc")), QStringList{"d@w.org"});
        QCOMPARE(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), fields.subject);
        QCOMPARE(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Line one\r\nLine two"));
        QCOMPARE(q.allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded), (QStringList{report, graph}));
    }

    // Nothing reaches the mail program without a real address.
    void refused_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << " ; " << "s" << "Please enter a recipient e-mail address first.";
        QTest::newRow("a name, no book") << "Jane Doe" << "s"
                                         << "\"Jane Doe\" is not an e-mail address. There is no address book here: please type the address itself.";
        QTest::newRow("line break in subject") << "a@x.org" << "s\nX-Evil: 1" << "A line break is not allowed in the subject.";
    }
    void refused()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        QFile::remove(record_);
        TRecordingMessages messages;
        TDesktopEmail email(messages);
        TFields fields;
        fields.to = to;
        fields.subject = subject;
        email.SetEdits(&fields);
        QVERIFY(!email.SendEmail(QString(), QString()));
        QCOMPARE(messages.shown, QStringList{message});
        QVERIFY(!QFile::exists(record_));
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
