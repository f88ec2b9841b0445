// The hand-over to the desktop's mail program through the real xdg-email,
// with a mailto handler of the test's own that records what it was given.

#include "common/fakeemailfields.h"
#include "common/recordingmessages.h"
#include "email/desktopmail.h"
#include "mailhandler.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class TestDesktop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestMailHandler> desktop_;

private slots:
    void initTestCase()
    {
        // The constructor sets process-wide XDG variables. It is therefore built once, before
        // every test slot, and kept alive in desktop_ until the test case ends.
        desktop_ = std::make_unique<TTestMailHandler>();
        if (!desktop_->ready())
            QSKIP("xdg-email is not installed (package xdg-utils)");
        // Checked only after the test's own mailto handler and environment are in place.
        QVERIFY(TDesktopEmail::Available());
    }

    void handsEverythingOver()
    {
        const QString report = desktop_->path(QStringLiteral("MVCOLReport.pdf"));
        const QString graph = desktop_->path(QStringLiteral("MV Col Graph.pdf"));
        TTestMailHandler::write(report, "%PDF-1.4\n");
        TTestMailHandler::write(graph, "%PDF-1.4\n");
        // Clears any earlier record, so handed() shows only what this send passed on.
        desktop_->forget();

        TRecordingMessages messages;
        TDesktopEmail email(messages);
        // Staged copies go under this folder inside the handler's temporary directory, so the
        // checks below can find them.
        email.StagingRoot = desktop_->path(QStringLiteral("staging"));
        TFakeEmailFields fields;
        fields.to = QStringLiteral("a@x.org b@y.org");
        fields.cc = QStringLiteral("c@z.org");
        fields.bcc = QStringLiteral("[d@w.org]");
        fields.subject = QStringLiteral("Zürich & Oslo");
        fields.body = QStringLiteral("Line one\nLine two");
        email.SetEdits(&fields);
        // Leaving the address box rewrites the To field: space-separated addresses become ";
        // "-separated, as the next check shows.
        email.AddressEditBoxExit();
        QCOMPARE(fields.to, QStringLiteral("a@x.org; b@y.org"));
        QVERIFY(email.AddAttachment(report) > 0);
        QVERIFY(email.AddAttachment(graph) > 0);
        // A file that does not exist gives 0. Files that exist give a positive value.
        QCOMPARE(email.AddAttachment(desktop_->path(QStringLiteral("missing.pdf"))), 0);
        // If the send fails, the recorded user messages appear in the failure text.
        QVERIFY2(email.SendEmail(QString(), QString()), qPrintable(messages.shown.join('|')));
        QVERIFY(messages.shown.isEmpty());

        const QUrl url(QString::fromUtf8(desktop_->handed()));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // The first To address becomes the mailto path. Every further To address goes in as its
        // own "to" query item.
        QCOMPARE(url.path(), QStringLiteral("a@x.org"));
        const QUrlQuery q(url);
        QCOMPARE(q.allQueryItemValues(QStringLiteral("to")), QStringList{"b@y.org"});
        QCOMPARE(q.allQueryItemValues(QStringLiteral("cc")), QStringList{"c@z.org"});
        // The brackets around the Bcc address are gone by the time it reaches the URL.
        QCOMPARE(q.allQueryItemValues(QStringLiteral("bcc")), QStringList{"d@w.org"});
        QCOMPARE(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), fields.subject);
        // The body's bare line feeds arrive as CRLF pairs.
        QCOMPARE(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Line one\r\nLine two"));
        // The mail program gets private copies that outlive the generated files.
        const QStringList attached = q.allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded);
        QCOMPARE(attached.size(), 2);
        // The originals are deleted before the attachments are read. The reads below can then
        // succeed only from the staged copies.
        QFile::remove(report);
        QFile::remove(graph);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(attached[i].startsWith(email.StagingRoot + QLatin1Char('/')));
            // Each staged copy keeps its original file name, space included, in the order the
            // files were added.
            QCOMPARE(QFileInfo(attached[i]).fileName(), i == 0 ? QStringLiteral("MVCOLReport.pdf") : QStringLiteral("MV Col Graph.pdf"));
            QFile f(attached[i]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("%PDF-1.4\n"));
        }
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
        // Clearing the record first means an empty handed() proves that this row passed nothing
        // on.
        desktop_->forget();
        TRecordingMessages messages;
        TDesktopEmail email(messages);
        TFakeEmailFields fields;
        fields.to = to;
        fields.subject = subject;
        email.SetEdits(&fields);
        QVERIFY(!email.SendEmail(QString(), QString()));
        // The user sees exactly one message, the one expected for this row.
        QCOMPARE(messages.shown, QStringList{message});
        QVERIFY(desktop_->handed().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
