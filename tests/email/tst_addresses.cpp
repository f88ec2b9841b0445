// Address fields as the compose window hands them on.

#include "email/addresses.h"
#include "email/ui/emailform.h"

#include <QTest>

class TestAddresses : public QObject
{
    Q_OBJECT

private slots:
    void parseField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("addresses");
        // Turns a list of C strings into a QStringList, so each row can write its expected list
        // inline; fromUtf8 keeps any non-ASCII literal intact.
        const auto l = [](std::initializer_list<const char *> s) {
            QStringList out;
            for (const char *a : s)
                out << QString::fromUtf8(a);
            return out;
        };
        // In every row the expected list is ordered. Each entry is trimmed, and empty pieces
        // between separators are dropped.
        QTest::newRow("one") << "a@x.org" << l({"a@x.org"});
        QTest::newRow("semicolons") << "a@x.org; b@y.org;c@z.org" << l({"a@x.org", "b@y.org", "c@z.org"});
        // A space alone separates two entries when both contain an at sign.
        QTest::newRow("only a space") << "a@x.org b@y.org" << l({"a@x.org", "b@y.org"});
        QTest::newRow("comma") << "a@x.org, b@y.org" << l({"a@x.org", "b@y.org"});
        QTest::newRow("tab") << "a@x.org\tb@y.org" << l({"a@x.org", "b@y.org"});
        // A comma separates entries just as a semicolon does, so "Smith, John" becomes two entries
        // rather than one name.
        QTest::newRow("last, first; address") << "Smith, John; j@x.org" << l({"Smith", "John", "j@x.org"});
        // Two words without an at sign stay together as one entry, while the address after them is
        // split off.
        QTest::newRow("name before address") << "John Smith j@x.org" << l({"John Smith", "j@x.org"});
        QTest::newRow("brackets") << "[j@x.org]; k@y.org" << l({"[j@x.org]", "k@y.org"});
        QTest::newRow("leading separators") << ";;, a@x.org;" << l({"a@x.org"});
        // A single letter gives no entry at all, but the longer name in the last row is kept even
        // though it has no at sign.
        QTest::newRow("one letter dropped") << "a" << QStringList();
        QTest::newRow("empty") << "   " << QStringList();
        QTest::newRow("name without at") << "Jane Doe" << l({"Jane Doe"});
    }
    void parseField()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, addresses);
        QCOMPARE(ParseAddressField(field), addresses);
    }

    void smtpList_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("mailboxes");
        QTest::newRow("mixed") << "a@x.org, Jo <b@y.org>;; [c@z.org]"
                               << QStringList{"a@x.org", "Jo <b@y.org>", "[c@z.org]"}
                               << QStringList{"a@x.org", "b@y.org", "c@z.org"};
        QTest::newRow("empty") << " ; , " << QStringList() << QStringList();
    }
    void smtpList()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, mailboxes);
        const QStringList got = SplitAddressList(field);
        QCOMPARE(got, entries);
        QStringList boxes;
        for (const QString &e : got)
            boxes << MailboxOf(e);
        QCOMPARE(boxes, mailboxes);
    }

    void mailboxCheck_data()
    {
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "a@x.org" << true;
        QTest::newRow("no at") << "ax.org" << false;
        QTest::newRow("two at") << "a@b@x.org" << false;
        QTest::newRow("space") << "a b@x.org" << false;
        // A line feed anywhere in the string makes it fail the check, so header text cannot travel
        // inside an address.
        QTest::newRow("line feed") << "a@x.org\nBcc: v@w.org" << false;
        QTest::newRow("bracket") << "a@x.org>" << false;
    }
    void mailboxCheck()
    {
        QFETCH(QString, mailbox);
        QFETCH(bool, ok);
        QCOMPARE(IsMailbox(mailbox), ok);
    }

    // The support address boxes act on the To field only.
    void supportToggle()
    {
        const QString dm = QStringLiteral("data@movara.example");
        QString to;
        // ToggleAddress returns the new To text: true adds the address and false removes it. On an
        // empty field, adding gives just the address, with no separator.
        to = TfrmBaseEmail::ToggleAddress(to, dm, true);
        QCOMPARE(to, dm);
        to = TfrmBaseEmail::ToggleAddress(to, dm, false);
        QCOMPARE(to, QString());
        to = QStringLiteral("a@x.org");
        to = TfrmBaseEmail::ToggleAddress(to, dm, true);
        to = TfrmBaseEmail::ToggleAddress(to, dm, false);
        // Adding to a field that already holds an address appends it after "; ".
        to = TfrmBaseEmail::ToggleAddress(to, dm, true);
        QCOMPARE(to, QStringLiteral("a@x.org; data@movara.example"));
        // Adding an address that is already present returns the text unchanged, so there is no
        // duplicate.
        QCOMPARE(TfrmBaseEmail::ToggleAddress(to, dm, true), to);
        // Removing the first entry also drops the "; " that followed it.
        QCOMPARE(TfrmBaseEmail::ToggleAddress(QStringLiteral("data@movara.example; a@x.org"), dm, false),
                 QStringLiteral("a@x.org"));
    }
};

QTEST_GUILESS_MAIN(TestAddresses)
#include "tst_addresses.moc"
