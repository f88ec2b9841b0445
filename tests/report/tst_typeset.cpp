// Golden tests: small templates rendered onto a recording device at 300
// dots per inch (one report unit = one pixel), compared with expected logs.
#include "recorddevice.h"

#include "report/jsonvariables.h"
#include "report/reportproc.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>

namespace {

// Renders a template onto the recording device and returns its log lines. When vars is non-empty,
// it is a JSON object whose entries answer each variable through TJsonVariables. An empty vars
// leaves OnVariable unset, giving the output without a handler.
QStringList Render(const QByteArray &tpl, const QString &vars, bool calcTotal)
{
    QBuffer in;
    in.setData(tpl);
    in.open(QIODevice::ReadOnly);
    TReportProcessor proc;
    proc.InitProperties(QStringLiteral("test"), QString(), true, calcTotal, &in);
    if (!vars.isEmpty()) {
        // The values are held by a shared pointer that the lambda captures, so they live as long
        // as the handler.
        auto values = std::make_shared<TJsonVariables>(QJsonDocument::fromJson(vars.toUtf8()).object());
        proc.OnVariable = [values](TReportProcessor &, TVariable &v, QByteArray &) { return values->Value(v); };
    }
    TRecordDevice dev(300);
    QPainter p(&dev);
    proc.PrintToCanvas(p, TPrintDestination::pdOther);
    // The painter is ended before the log is read so that every paint call has reached the device.
    p.end();
    return dev.log();
}

// Builds the golden file path from MOVARA_SOURCE_DIR and the row's data tag. For example, the row
// "escapes" reads tests/report/golden/escapes.log under that directory.
QString GoldenPath(const QString &name)
{
    return qEnvironmentVariable("MOVARA_SOURCE_DIR") + QStringLiteral("/tests/report/golden/") + name + QStringLiteral(".log");
}

} // namespace

class TestTypeset : public QObject
{
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
};

void TestTypeset::golden_data()
{
    QTest::addColumn<QByteArray>("tpl");
    QTest::addColumn<QString>("vars");
    QTest::addColumn<bool>("calcTotal");

    QTest::newRow("escapes") << QByteArray("A<<B {{C} D\r\n") << QString() << false;
    QTest::newRow("unknown_command") << QByteArray("X{FOO(1,2)}Y next\r\n") << QString() << false;
    QTest::newRow("line_continues") << QByteArray("one {|}\r\ntwo\r\nthree\r\n") << QString() << false;
    // Variable 1 is "F" and 2 is "T". This checks that a skipped branch also skips the IF nested
    // inside it, and that the branch taken evaluates its own nested IF.
    QTest::newRow("if_skips_nested")
        << QByteArray("{IF(<1>)}\r\nA{IF(<2>)}B{ELSEIF}C{ENDIF}\r\nskipped\r\n{ELSEIF}D{IF(<2>)}E{ENDIF}{ENDIF}F\r\nnext\r\n")
        << QStringLiteral(R"({"1":"F","2":"T"})") << false;
    // The three "T" entries drive three passes of the loop, with variable 20 giving 1, 2 and 3 in
    // turn.
    QTest::newRow("loop_of_three") << QByteArray("{LOOP(10)}Row <20>\r\n{ENDLOOP}end\r\n")
                                   << QStringLiteral(R"({"10":["T","T","T"],"20":["1","2","3"]})")
                                   << false;
    QTest::newRow("no_handler") << QByteArray("<12:3:4> and <name7:1>\r\n") << QString() << false;
    QTest::newRow("font_styles") << QByteArray("plain {FONT(+B)}bold {FONT(+I)}both {FONT(-B)}italic {FONT(12I)}big {FONT(+B,RED)}red {FONT(10,$FF0000)}blue\r\n")
                                 << QString() << false;
    QTest::newRow("fontname") << QByteArray("{FONTNAME(Arial)}sans {FONTNAME(Times New Roman)}serif\r\n") << QString() << false;
    const QByteArray para("The quick brown fox jumps over the lazy dog and keeps running across the wide green field\r\n"
                          "until the sun goes down behind the hills far away.\r\n\r\nNext paragraph.\r\n");
    QTest::newRow("wrap_off") << para << QString() << false;
    // The narrowed MARGINS force the shared paragraph to wrap, unlike in wrap_off.
    QTest::newRow("wrap_on") << QByteArray("{MARGINS(300,300,1500,300)}{WRAP(ON)}") + para << QString() << false;
    QTest::newRow("justify") << QByteArray("{MARGINS(300,300,1500,300)}{JUSTIFY(ON)}") + para << QString() << false;
    QTest::newRow("eop") << QByteArray("{WRAP(ON)}first line{EOP}\r\nsecond line\r\n") << QString() << false;
    QTest::newRow("align_and_tabs")
        << QByteArray("{ALIGN(C)}centred\r\n{ALIGN(R)}right\r\n{ALIGN(L)}{TABS(500,R1500,C2000,L+100:200)}a\tb\tr\tc\tlong text cut here\r\n")
        << QString() << false;
    QTest::newRow("form_feed") << QByteArray("first\r\n\fsecond\r\nthird\r\n") << QString() << false;
    QTest::newRow("footer_every_page")
        << QByteArray("{FOOTER}{YPOS(3100)}Footer {PAGENUM}\r\n{ENDFOOTER}page one\r\n{NEWPAGE(0)}page two\r\n{NEWPAGE(0)}page three\r\n")
        << QString() << false;
    QTest::newRow("endheader_after_first_page")
        << QByteArray("body\r\n{HEADER}{YPOS(150)}Head {PAGENUM}\r\n{ENDHEADER}more\r\n{NEWPAGE(0)}next page\r\n")
        << QString() << false;
    QTest::newRow("auto_page_break")
        << QByteArray("{MARGINS(300,300,300,2800)}{LNSP(100)}1\r\n2\r\n\r\n3\r\n4\r\n") << QString() << false;
    QTest::newRow("margins_no_break")
        << QByteArray("{MARGINS(300,300)}{LNSP(1000)}1\r\n2\r\n3\r\n4\r\n5\r\n") << QString() << false;
    // This row and totpages_not_counted differ only in calcTotal. Their logs record what TOTPAGES
    // prints with and without the counting pass.
    QTest::newRow("totpages_counted") << QByteArray("Page {PAGENUM} of {TOTPAGES}\r\n{NEWPAGE(0)}\r\nPage {PAGENUM} of {TOTPAGES}\r\n")
                                      << QString() << true;
    QTest::newRow("totpages_not_counted") << QByteArray("Page {PAGENUM} of {TOTPAGES}\r\n{NEWPAGE(0)}\r\nPage {PAGENUM} of {TOTPAGES}\r\n")
                                          << QString() << false;
    QTest::newRow("columns")
        << QByteArray("{MARGINS(300,300,300,2800)}{LNSP(100)}intro\r\n{COLUMNS(2,100)}a1\r\na2\r\na3\r\nb1\r\nb2\r\nb3\r\nc1\r\n{COLUMNS(1)}after\r\n")
        << QString() << false;
    QTest::newRow("boxes_lines_shade")
        << QByteArray("{BOXLINESWIDTH(4)}{BOX1(300,+20,1200,+120,20,\"Box, (one)\")}{BOX2(1300,+20,2200,+120,50,Two)}"
                      "{PENSTYLE(DASH,BLUE)}{LINE(300,+150,2200,+150,3)}{SHADE(300,+200,600,+260,100)}"
                      "{BRUSH(CROSS,RED)}{PENSTYLE(SOLID,BLACK)}{BOX1(700,+200,900,+260,0)}x\r\n")
        << QString() << false;
    QTest::newRow("loop_param_variables")
        << QByteArray("{LOOP(10)}{BOX1(+0,+0,+100,+40,0,<20>)}{ENDLOOP}\r\n")
        << QStringLiteral(R"({"10":["T","T"],"20":["one","two"]})") << false;
    // The variable's value contains braces and angle brackets. The golden log records whether
    // inserted text is read as template commands or printed as it is.
    QTest::newRow("variable_with_commands") << QByteArray("A<30>B\r\nC\r\n") << QStringLiteral(R"({"30":" {FONT(B)}x <y> {{z"})") << false;
    QTest::newRow("ascii_pagenum") << QByteArray("{ASCII(65)}{ASCII(66)} p{PAGENUM}\r\n") << QString() << false;
    // The 60 repeated words form a paragraph long enough to wrap several times under INDENT.
    QTest::newRow("clrbuf_indent") << QByteArray("lost {CLRBUF}kept\r\n{INDENT(100,50)}{WRAP(ON)}" + QByteArray("word ").repeated(60) + "\r\n\r\n")
                                   << QString() << false;
}

void TestTypeset::golden()
{
    QFETCH(QByteArray, tpl);
    QFETCH(QString, vars);
    QFETCH(bool, calcTotal);
    const QStringList actual = Render(tpl, vars, calcTotal);
    const QString path = GoldenPath(QString::fromLatin1(QTest::currentDataTag()));
    // When MOVARA_UPDATE_GOLDEN is set, the test writes the current output as the golden file and
    // returns without comparing. Every row then passes, so the rewritten files need checking by
    // hand.
    if (qEnvironmentVariableIsSet("MOVARA_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each file ends with a newline. When reading, split leaves an empty last element, which
        // the code below removes.
        f.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    // Before the compare, logs every line index where the two sides differ, so all mismatches show
    // at once.
    if (actual != expected) {
        for (int k = 0; k < qMax(actual.size(), expected.size()); ++k)
            if (actual.value(k) != expected.value(k))
                qWarning().noquote() << k << "actual:  " << actual.value(k) << "\n   expected:" << expected.value(k);
    }
    QCOMPARE(actual, expected);
}

QTEST_MAIN(TestTypeset)
#include "tst_typeset.moc"
