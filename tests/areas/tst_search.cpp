// The city search's rewrite list and the kinds of postal code.

#include "areas/area.h"
#include "areas/postalcode.h"

#include <QtTest>

// Checks AbbreviationRewrites, ClassifyPostalCode and PostalNeighbour against fixed tables of
// inputs and expected results.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void newPairsComeLast_data();
    void newPairsComeLast();
    void postalKind_data();
    void postalKind();
    void postalNeighbour_data();
    void postalNeighbour();
};

void TestSearch::newPairsComeLast_data()
{
    // Each key maps to its rewritten keys in the order they are tried; an empty list means no
    // rewrite applies.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("rewrites");
    QTest::newRow("fort") << "FT MYERS" << QStringList{"FORT MYERS"};
    QTest::newRow("fort written out") << "FORT WORTH, TEXAS" << QStringList{"FT WORTH, TEXAS"};
    QTest::newRow("mount") << "MT VERNON" << QStringList{"MOUNT VERNON"};
    // Both an earlier pair and a new one apply: the earlier one is tried first.
    QTest::newRow("order") << "MT PLEASANT PK, MICHIGAN" << QStringList{"MT PLEASANT PARK, MICHIGAN", "MOUNT PLEASANT PK, MICHIGAN"};
    // ST becomes "ST." rather than a written-out word.
    QTest::newRow("saint") << "ST PAUL" << QStringList{"ST. PAUL"};
    // FT joined to the next word is not rewritten, so a short form matches only as a whole word.
    QTest::newRow("inside a word") << "FTMYERS" << QStringList{};
}

void TestSearch::newPairsComeLast()
{
    QFETCH(QString, key);
    QFETCH(QStringList, rewrites);
    QCOMPARE(AbbreviationRewrites(key), rewrites);
}

void TestSearch::postalKind_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    // key is the part used for lookup: the five digits of a US ZIP without any plus-four part, the
    // first three characters of a Canadian code, and the outward part of a UK postcode.
    QTest::newRow("us") << "10001" << int(TPostalKind::UsZip) << "10001";
    QTest::newRow("us plus four") << "10001-1234" << int(TPostalKind::UsZip) << "10001";
    QTest::newRow("canadian full") << "K1A0B1" << int(TPostalKind::CanadianFsa) << "K1A";
    QTest::newRow("canadian fsa") << "M5V" << int(TPostalKind::CanadianFsa) << "M5V";
    QTest::newRow("uk full") << "SW1A1AA" << int(TPostalKind::UkOutward) << "SW1A";
    // M11AE yields the two-character outward code M1, so the outward part varies in length.
    QTest::newRow("uk short") << "M11AE" << int(TPostalKind::UkOutward) << "M1";
    QTest::newRow("uk outward") << "EC1A" << int(TPostalKind::UkOutward) << "EC1A";
    // A code that matches no pattern gives Unknown and an empty key.
    QTest::newRow("four digits") << "1000" << int(TPostalKind::Unknown) << "";
    QTest::newRow("words") << "HELLO" << int(TPostalKind::Unknown) << "";
}

void TestSearch::postalKind()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    QFETCH(QString, key);
    const TPostalCode c = ClassifyPostalCode(code);
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.key, key);
}

void TestSearch::postalNeighbour_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("neighbour");
    // A record counts as a neighbour only when it is of the same kind and in the same district:
    // K1A with K1A, SW1A with SW19 but not with SE1.
    QTest::newRow("us beside us") << "99999" << "99950" << true;
    // The fault this guards against: a foreign code landing on the last US record.
    QTest::newRow("canadian beside us") << "V6B1A1" << "99950" << false;
    QTest::newRow("uk beside us") << "SW1A1AA" << "99950" << false;
    QTest::newRow("same province") << "K1A0B2" << "K1A0B1" << true;
    QTest::newRow("other province") << "V6B1A1" << "T0A" << false;
    QTest::newRow("same postcode area") << "SW1A1AA" << "SW19" << true;
    QTest::newRow("other postcode area") << "SW1A1AA" << "SE1" << false;
    // An Unknown code is never a neighbour, even of a valid US record.
    QTest::newRow("not a code") << "HELLO" << "10001" << false;
}

void TestSearch::postalNeighbour()
{
    QFETCH(QString, code);
    QFETCH(QString, record);
    QFETCH(bool, neighbour);
    QCOMPARE(PostalNeighbour(ClassifyPostalCode(code), record), neighbour);
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
