// Number text, text utilities, dates and the searches.
#include "base/search.h"
#include "base/textutil.h"

#include <QTest>

class TestText : public QObject
{
    Q_OBJECT
private slots:
    void formatNumber_data();
    void formatNumber();
    void formatInteger_data();
    void formatInteger();
    void textToNumber_data();
    void textToNumber();
    void delimitedField_data();
    void delimitedField();
    void smallTextOperations();
    void dates();
    void shortDateRoundTrip();
    void binarySearch_data();
    void binarySearch();
    void prefixSearch_data();
    void prefixSearch();
};

void TestText::formatNumber_data()
{
    // The value column is long double, which is the type FormatNumber takes.
    QTest::addColumn<long double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<bool>("zeroPad");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << 3.14159L << 0 << 2 << false << false << "3.14";
    QTest::newRow("width") << 3.14159L << 7 << 2 << false << false << "   3.14";
    // The width is only a minimum: "12345.0" is 7 characters, and nothing is cut to fit a width of
    // 2.
    QTest::newRow("too narrow is not cut") << 12345.0L << 2 << 1 << false << false << "12345.0";
    QTest::newRow("separators") << 1234567.891L << 0 << 2 << true << false << "1,234,567.89";
    // Separators count toward the width: "1,234" is 5 characters, so three spaces are added to
    // reach 8.
    QTest::newRow("separators in width") << 1234.0L << 8 << 0 << true << false << "   1,234";
    QTest::newRow("no comma after minus") << -123456.0L << 0 << 0 << true << false << "-123,456";
    QTest::newRow("zero pad") << 42.5L << 7 << 1 << false << true << "00042.5";
    // Zero padding goes between the sign and the digits: "-" plus "00012" gives 6 characters.
    QTest::newRow("zero pad minus to front") << -12.0L << 6 << 0 << false << true << "-00012";
    // The padding zeros are not grouped: "-001,234.5" is exactly 10 characters, with a comma only
    // inside the number's own digits.
    QTest::newRow("zero pad with separators") << -1234.5L << 10 << 1 << true << true << "-001,234.5";
    // 0.125 is exact in binary, so it is a true tie and rounds away from zero; -2.5 likewise
    // becomes -3.
    QTest::newRow("exact tie away from zero") << 0.125L << 0 << 2 << false << false << "0.13";
    QTest::newRow("negative tie") << -2.5L << 0 << 0 << false << false << "-3";
    // These rows expect the stored binary value, not the decimal text, to decide the rounding:
    // 2.675 goes down and 1.115 goes up.
    QTest::newRow("2.675 is below the tie") << 2.675L << 0 << 2 << false << false << "2.67";
    QTest::newRow("1.115 is above the tie") << 1.115L << 0 << 2 << false << false << "1.12";
    // Rounding 999.996 to two decimals gives 1000.00, and the extra digit then receives a
    // separator.
    QTest::newRow("carry adds a digit") << 999.996L << 0 << 2 << true << false << "1,000.00";
    // -0.001 rounds to 0.00 and loses its minus sign; the 4-character result is padded with one
    // space to a width of 5.
    QTest::newRow("rounds to zero, no sign") << -0.001L << 5 << 2 << false << false << " 0.00";
    QTest::newRow("no decimals") << 1e15L << 0 << 0 << true << false << "1,000,000,000,000,000";
    // All 26 integer digits are printed, even though they exceed the range of a 64-bit integer.
    QTest::newRow("beyond 64 bits") << 1e25L << 0 << 1 << false << false << "10000000000000000000000000.0";
    QTest::newRow("far below a cent") << 1e-30L << 0 << 2 << false << false << "0.00";
}

void TestText::formatNumber()
{
    QFETCH(long double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(bool, thousands);
    QFETCH(bool, zeroPad);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumber(value, width, decimals, thousands, zeroPad), expected);
}

void TestText::formatInteger_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<bool>("zeroPad");
    QTest::addColumn<QString>("expected");
    // Width 3 pads "7" with two leading spaces.
    QTest::newRow("plain") << qint64(7) << 3 << false << false << "  7";
    QTest::newRow("three digits no comma") << qint64(-123) << 0 << true << false << "-123";
    QTest::newRow("millions") << qint64(-1234567) << 0 << true << false << "-1,234,567";
    // Zero padding follows the sign: -5 at width 4 becomes "-005".
    QTest::newRow("zero pad") << qint64(-5) << 4 << false << true << "-005";
}

void TestText::formatInteger()
{
    QFETCH(qint64, value);
    QFETCH(int, width);
    QFETCH(bool, thousands);
    QFETCH(bool, zeroPad);
    QFETCH(QString, expected);
    QCOMPARE(FormatInteger(value, width, thousands, zeroPad), expected);
}

void TestText::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<qint64>("integer");
    // The "$" and "," are skipped, giving 1234.56; the integer form rounds this to 1235.
    QTest::newRow("money") << "$1,234.56" << 1234.56 << qint64(1235);
    // TextToInteger rounds ties to even (2.5 to 2, 3.5 to 4, -2.5 to -2), unlike FormatNumber,
    // which rounds ties away from zero.
    QTest::newRow("tie to even down") << "2.5" << 2.5 << qint64(2);
    QTest::newRow("tie to even up") << "3.5" << 3.5 << qint64(4);
    QTest::newRow("negative tie") << "-2.5" << -2.5 << qint64(-2);
    // -0.5 is a tie, and the even neighbour is 0.
    QTest::newRow("leading point") << "-.5" << -0.5 << qint64(0);
    QTest::newRow("trailing point") << "5." << 5.0 << qint64(5);
    // Letters are ignored, and the digits before them still count.
    QTest::newRow("letters dropped") << "12 miles" << 12.0 << qint64(12);
    QTest::newRow("empty") << "" << 0.0 << qint64(0);
    QTest::newRow("sign only") << "-" << 0.0 << qint64(0);
    // A minus sign that is not in front, or a second decimal point, makes the whole text 0 rather
    // than a partial number.
    QTest::newRow("inner minus") << "1-2" << 0.0 << qint64(0);
    QTest::newRow("two points") << "1.2.3" << 0.0 << qint64(0);
}

void TestText::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(qint64, integer);
    QCOMPARE(static_cast<double>(TextToNumber(text)), number);
    QCOMPARE(TextToInteger(text), integer);
}

void TestText::delimitedField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QString>("expected");
    // Field 2 holds a comma inside quotes and has spaces around the quotes; field 3 is empty.
    const QString line = QStringLiteral(R"(a, "Austin, TX" ,,last)");
    QTest::newRow("first") << line << 1 << false << false << "a";
    // Without trim or strip, the field keeps its spaces and quotes, and the quoted comma does not
    // split it.
    QTest::newRow("quoted comma kept") << line << 2 << false << false << R"( "Austin, TX" )";
    QTest::newRow("trim and strip") << line << 2 << true << true << "Austin, TX";
    QTest::newRow("empty field") << line << 3 << true << true << "";
    QTest::newRow("last") << line << 4 << false << false << "last";
    // Fields are counted from 1, so both 0 and a number past the last field give empty text.
    QTest::newRow("beyond the end") << line << 5 << false << false << "";
    QTest::newRow("zero") << line << 0 << false << false << "";
}

void TestText::delimitedField()
{
    QFETCH(QString, line);
    QFETCH(int, n);
    QFETCH(bool, trim);
    QFETCH(bool, strip);
    QFETCH(QString, expected);
    QCOMPARE(DelimitedField(line, n, QLatin1Char(','), trim, strip), expected);
}

void TestText::smallTextOperations()
{
    QCOMPARE(FoldAccents(QStringLiteral("ÉãéèüöúóáíÎøôæîâÁØÚŠäñëÖšà")),
             QStringLiteral("EaeeuouoaiIooaiaAOUSaneOsa"));
    // The ü is folded, but Ç is left as it is.
    QCOMPARE(FoldAccents(QStringLiteral("Düsseldorf, Ç")), QStringLiteral("Dusseldorf, Ç"));
    QCOMPARE(PadRight(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    // PadRight never shortens text that is already longer than the width.
    QCOMPARE(PadRight(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
    QCOMPARE(ReplaceAll(QStringLiteral("a%20b%20c"), QStringLiteral("%20"), QStringLiteral(" ")),
             QStringLiteral("a b c"));
    QCOMPARE(StripLeadingBlanks(QStringLiteral("   x  ")), QStringLiteral("x  "));
    // The expected values divide the second argument by the first (10 / 4 = 2.5); a zero divisor
    // gives 0.
    QCOMPARE(static_cast<double>(SafeDivide(4.0L, 10.0L)), 2.5);
    QCOMPARE(static_cast<double>(SafeDivide(0.0L, 10.0L)), 0.0);
}

void TestText::dates()
{
    // Slash, dash and dot are all accepted as separators, and an unpadded month or day is read as
    // well.
    QCOMPARE(ParseMonthDayYear(QStringLiteral("04/01/2017")), QDate(2017, 4, 1));
    QCOMPARE(ParseMonthDayYear(QStringLiteral("4-1-2017")), QDate(2017, 4, 1));
    QCOMPARE(ParseMonthDayYear(QStringLiteral("12.31.1999")), QDate(1999, 12, 31));
    // Month 13 yields an invalid date rather than rolling over.
    QVERIFY(!ParseMonthDayYear(QStringLiteral("13/01/2017")).isValid());
    QVERIFY(!ParseMonthDayYear(QStringLiteral("garbage")).isValid());
    const QDate d(2017, 4, 1);
    // FormatLongDate pads the day to two digits; FormatLongDateNoPad does not.
    QCOMPARE(FormatLongDate(d), QStringLiteral("April 01, 2017"));
    QCOMPARE(FormatLongDateNoPad(d), QStringLiteral("April 1, 2017"));
    QCOMPARE(FormatMonthYear(d), QStringLiteral("April, 2017"));
}

void TestText::shortDateRoundTrip()
{
    const QDate d(2031, 12, 24);
    // The day, 24, is above 12, so a swap of day and month would give an invalid date and fail the
    // round trip.
    QCOMPARE(ParseShortDate(FormatShortDate(d)), d);
    QVERIFY(!ParseShortDate(QStringLiteral("not a date")).isValid());
}

void TestText::binarySearch_data()
{
    QTest::addColumn<int>("sought");
    QTest::addColumn<bool>("closest");
    QTest::addColumn<int>("expected");
    // Entries 0..4 hold 10, 20, 30, 40, 50.
    QTest::newRow("found") << 40 << false << 3;
    QTest::newRow("missing") << 35 << false << -1;
    // For 35, the closest match is index 3 (40), the first entry above; 1 gives index 0, and 99,
    // above every entry, gives the last index, 4.
    QTest::newRow("missing, closest") << 35 << true << 3;
    QTest::newRow("below all, closest") << 1 << true << 0;
    QTest::newRow("above all, closest") << 99 << true << 4;
}

void TestText::binarySearch()
{
    QFETCH(int, sought);
    QFETCH(bool, closest);
    QFETCH(int, expected);
    // The comparator returns entry minus sought: negative below, 0 on a match and positive above;
    // entry i holds (i + 1) * 10.
    auto cmp = [&](int i) { return (i + 1) * 10 - sought; };
    QCOMPARE(BinarySearch(0, 4, cmp, closest), expected);
    // A start past the end (3 to 2) is an empty range and gives -1, even with closest set.
    QCOMPARE(BinarySearch(3, 2, cmp, true), -1);
}

void TestText::prefixSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("expected");
    // "san" matches indices 1 to 4 regardless of case, and the search returns the first of that
    // run.
    QTest::newRow("first of a run") << "san" << false << 1;
    QTest::newRow("exact") << "San Jose" << true << 3;
    // With exact set, an entry must equal the whole text, so a mere prefix finds nothing.
    QTest::newRow("exact, not a prefix") << "San" << true << -1;
    QTest::newRow("single") << "aus" << false << 0;
    QTest::newRow("none") << "Zz" << false << -1;
}

void TestText::prefixSearch()
{
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(int, expected);
    // The search assumes these entries are sorted.
    const QStringList items = {"AUSTIN", "SAN ANTONIO", "SAN DIEGO", "SAN JOSE", "SANTA FE", "TULSA"};
    // The search gets an index range and an accessor, not the list itself, so it sees entries only
    // through the lambda.
    QCOMPARE(PrefixSearch(text, 0, int(items.size()) - 1, exact, [&](int i) { return items[i]; }),
             expected);
}

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
