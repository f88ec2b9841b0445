// The template language's buffers, scrambled files, limits and bad input.
#include "recorddevice.h"

#include "base/errors.h"
#include "report/buffers.h"
#include "report/jsonvariables.h"
#include "report/reportproc.h"
#include "report/templatefile.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Renders tpl; answers the log, or the error text prefixed by "error: ".
// pages, when given, counts the pages begun (the counting pass included).
QStringList Run(const QByteArray &tpl, const TReportProcessor::TVariableEvent &handler = {}, bool calcTotal = false,
                int *pages = nullptr)
{
    // The template is fed from this in-memory buffer, opened before it is handed to
    // InitProperties.
    QBuffer in;
    in.setData(tpl);
    in.open(QIODevice::ReadOnly);
    TReportProcessor proc;
    // calcTotal is passed through. With it set there is a counting pass before drawing, so
    // OnNewPage fires in both passes.
    proc.InitProperties(QStringLiteral("t"), QString(), true, calcTotal, &in);
    proc.OnVariable = handler;
    if (pages)
        proc.OnNewPage = [pages](TReportProcessor &) { ++*pages; };
    // 300 dpi gives a 2550 by 3300 pixel Letter page, the coordinate space of every logged line.
    TRecordDevice dev(300);
    QPainter p(&dev);
    // Only EMovaraError becomes an "error: " line; any other exception leaves Run and fails the
    // calling test.
    try {
        proc.PrintToCanvas(p, TPrintDestination::pdOther);
    } catch (const EMovaraError &e) {
        return {QStringLiteral("error: ") + e.message()};
    }
    return dev.log();
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void variableBufferGrowth();
    void variableBufferLimit();
    void scrambledRoundTrip();
    void scrambledRejected_data();
    void scrambledRejected();
    void scrambledFileThroughProcessor();
    void badInput_data();
    void badInput();
    void endlessLoopStops_data();
    void endlessLoopStops();
    void longLoopsRunToTheirEnd_data();
    void longLoopsRunToTheirEnd();
    void variableFields();
    void colours_data();
    void colours();
};

void TestLanguage::variableBufferGrowth()
{
    TVariableBuffer b;
    QCOMPARE(b.CurSize(), 0);
    b.Append(QStringLiteral("abc"));
    // Any content takes at least one 2048-byte step. Sizes count two bytes per character, so "abc"
    // uses 6 bytes.
    QCOMPARE(b.CurSize(), 2048);
    b.Append(QString(1100, QLatin1Char('x')));  // 2,206 bytes in all: one more step
    QCOMPARE(b.CurSize(), 4096);
    b.Append(QString(5000, QLatin1Char('y')));  // 12,206 bytes: smallest fitting multiple
    QCOMPARE(b.CurSize(), 12288);
    // GetChar answers false once the text is used up; the empty loop drains the buffer so that
    // Finished can release it.
    while (b.GetChar()) {
    }
    b.Finished();
    QCOMPARE(b.CurSize(), 0);  // read to its end: memory given back
    // Unlike TVariableBuffer, a header buffer keeps its text after Finished, so Rewind can replay
    // it from the start.
    THeaderBuffer h;
    h.Append(QStringLiteral("kept"));
    while (h.GetChar()) {
    }
    h.Finished();
    h.Rewind();
    QVERIFY(h.GetChar());
    QCOMPARE(h.chBuf, u'k');
}

void TestLanguage::variableBufferLimit()
{
    TVariableBuffer b;
    // MaxGrowth / 2 characters fill MaxGrowth bytes at two per character. The extra 2048
    // characters add 4096 bytes past the limit.
    const QString big(int(TVariableBuffer::MaxGrowth / 2 + 2048), QLatin1Char('z'));
    try {
        b.Append(big);
        QFAIL("no error");
    } catch (const EMovaraError &e) {
        QCOMPARE(e.message(), QStringLiteral("Variable buffer size limit exceeded"));
    }
    // A handler answering such a text ends the run with the message.
    const QStringList log = Run("<1>\r\n", [&](TReportProcessor &, TVariable &, QByteArray &) { return big; });
    QCOMPARE(log, QStringList{QStringLiteral("error: Variable buffer size limit exceeded")});
}

void TestLanguage::scrambledRoundTrip()
{
    // The tab (byte 9) must survive, while scrambledRejected shows that bytes below 9 are refused.
    const QByteArray plain("Hello {FONT(B)}world\r\n\tTab\r\n");
    const QByteArray s = ScrambleTemplateBytes(plain);
    // The scrambled form has five bytes ahead of the body: a zero byte, then the body length in
    // one byte, then three bytes not checked here.
    QCOMPARE(s.size(), plain.size() + 5);
    QCOMPARE(s.at(0), '\0');
    QCOMPARE(quint8(s.at(1)), quint8(plain.size()));
    // This only checks that the body differs from the input; correctness is covered by the round
    // trip on the next line.
    QVERIFY(s.mid(5) != plain);
    QCOMPARE(UnscrambleTemplateBytes(s), plain);
}

void TestLanguage::scrambledRejected_data()
{
    QTest::addColumn<QByteArray>("data");
    // Each bad row starts from a valid scramble of "abc\r\n" and breaks one thing, so the
    // rejection comes from that change alone.
    const QByteArray good = ScrambleTemplateBytes("abc\r\n");
    QByteArray badLead = good;
    badLead[0] = 1;
    QByteArray badLen = good;
    // The length 9 no longer matches the five body bytes of "abc\r\n".
    badLen[1] = 9;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("first byte") << badLead;
    QTest::newRow("length") << badLen;
    // Dropping the last byte leaves fewer body bytes than the length byte announces.
    QTest::newRow("truncated") << good.left(good.size() - 1);
    QTest::newRow("plain text") << QByteArray("Hello world\r\n");
    // ScrambleTemplateBytes accepts these bytes, unlike the file-level ScrambleTemplate, so only
    // UnscrambleTemplateBytes can refuse them.
    QTest::newRow("byte below 9") << ScrambleTemplateBytes(QByteArray("a\x01z", 3));
    QTest::newRow("byte 128") << ScrambleTemplateBytes("a\x80z");
}

void TestLanguage::scrambledRejected()
{
    QFETCH(QByteArray, data);
    try {
        UnscrambleTemplateBytes(data);
        QFAIL("accepted");
    } catch (const EReportError &e) {
        // Every malformed case gives the same message, so this test cannot tell which check
        // tripped.
        QCOMPARE(e.message(), QStringLiteral("Invalid printer file (enc)."));
    }
}

void TestLanguage::scrambledFileThroughProcessor()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("in.prt"));
    const QString scr = dir.filePath(QStringLiteral("out.prt"));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Scrambled text\r\n");
    f.close();
    // ScrambleTemplate writes the scrambled copy to scr and answers true on success; its optional
    // third argument receives the reason on failure.
    QVERIFY(ScrambleTemplate(plain, scr));
    TReportProcessor proc;
    proc.TxtFileName = scr;
    // With Encrypted set, the processor unscrambles the file named by TxtFileName before reading
    // it.
    proc.Encrypted = true;
    TRecordDevice dev(300);
    QPainter p(&dev);
    proc.PrintToCanvas(p, TPrintDestination::pdOther);
    // One line of text logs exactly one T entry.
    QCOMPARE(dev.log().size(), 1);
    QVERIFY(dev.log().first().contains(QLatin1String("\"Scrambled text\"")));
    // The plain file read as scrambled is refused.
    proc.TxtFileName = plain;
    // Encrypted is still set, so the plain file fails the unscramble checks with EReportError.
    QVERIFY_THROWS_EXCEPTION(EReportError, proc.PrintToCanvas(p, TPrintDestination::pdOther));
    // A missing file names itself.
    proc.TxtFileName = dir.filePath(QStringLiteral("missing.prt"));
    // Cleared so that the failure comes from opening the file, not from unscrambling it.
    proc.Encrypted = false;
    try {
        proc.PrintToCanvas(p, TPrintDestination::pdOther);
        QFAIL("no error");
    } catch (const EMovaraError &e) {
        QVERIFY(e.message().contains(QLatin1String("missing.prt")));
    }
    // Bytes the scrambled form cannot hold are refused when scrambling.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("bad \x02 byte");
    f.close();
    QString error;
    QVERIFY(!ScrambleTemplate(plain, scr, &error));
    // The 0x02 byte follows "bad ", at zero-based offset 4.
    QVERIFY(error.contains(QLatin1String("offset 4")));
}

void TestLanguage::badInput_data()
{
    QTest::addColumn<QByteArray>("tpl");
    QTest::addColumn<QString>("expectText");  // text that must appear ("" = nothing drawn)
    // <1> reads false, so the IF body is skipped. The row only requires that text before the
    // unclosed IF still prints.
    QTest::newRow("if without endif") << QByteArray("A\r\n{IF(<1>)}B\r\nC\r\n") << QStringLiteral("\"A\"");
    QTest::newRow("loop without endloop") << QByteArray("{LOOP(<2>)}body\r\n") << QStringLiteral("\"body\"");
    QTest::newRow("endloop alone") << QByteArray("x{ENDLOOP}{ENDIF}{ELSEIF}y\r\n") << QStringLiteral("\"x\"");
    QTest::newRow("variable never closed") << QByteArray("text <12 more text\r\nnext\r\n") << QStringLiteral("\"next\"");
    QTest::newRow("command never closed") << QByteArray("text {FONT(B more\r\nnext\r\n") << QStringLiteral("\"next\"");
    // The trailing NUL is part of the template. Only the opening quote and "abc" are required, so
    // whatever else shares that text run is left open.
    QTest::newRow("truncated code") << QByteArray("abc\0", 4) << QStringLiteral("\"abc");
    QTest::newRow("deep nesting") << QByteArray("{IF(<2>)}").repeated(500) + "deep" + QByteArray("{ENDIF}").repeated(500) + "\r\n"
                                  << QStringLiteral("\"deep\"");
    // There are twelve nested loops on id 3, each true for two rounds. "LL" only needs the body
    // drawn twice in a row.
    QTest::newRow("loops deeper than ten") << QByteArray("{LOOP(<3>)}").repeated(12) + "L" + QByteArray("{ENDLOOP}").repeated(12) + "\r\n"
                                           << QStringLiteral("\"LL");
    // 200 repeats put 800 malformed commands on one line; at least one must come out as literal
    // text starting "{XX".
    QTest::newRow("unknown commands") << QByteArray("{XX}{YY(1)}{}{(}").repeated(200) + "\r\n" << QStringLiteral("{XX");
    QTest::newRow("huge numbers") << QByteArray("{MARGINS(99999999999,-99999999999,1e300,x)}{LNSP(-5)}{TABS(L99999999999)}{FONT(99999B)}z\r\n")
                                  << QStringLiteral("\"z\"");
    QTest::newRow("many deferred") << QByteArray("{XPOS(+1)}").repeated(400) + "end\r\n" << QStringLiteral("\"end\"");
    // 200,000 copies of "w " make a single line of 400,000 bytes.
    QTest::newRow("enormous line") << QByteArray("w ").repeated(200000) + "\r\n" << QStringLiteral("\"w");
    QTest::newRow("zero units") << QByteArray("{UNITSPERINCH(0)}{UNITSPERINCH(-3)}ok\r\n") << QStringLiteral("\"ok\"");
    // Distances that add up past what a position can hold (found by fuzzing:
    // the line spacing overflowed the vertical position).
    QTest::newRow("spacing past the range") << QByteArray("{MARGINS(300,300,300,0)}{UNITSPERINCH(1)}{LNSP(1000000000)}") + QByteArray("a\r\n").repeated(40) + "end\r\n"
                                            << QStringLiteral("\"end\"");
    // At one unit per inch, 1,000,000,000 units is 3 × 10^11 pixels at 300 dpi, well beyond a
    // 32-bit int.
    QTest::newRow("column gaps past the range")
        << QByteArray("{UNITSPERINCH(1)}{COLUMNS(100,1000000000)}") + QByteArray("c\r\n").repeated(5) + "{COLUMNS(1)}after\r\n"
        << QStringLiteral("\"after\"");
    // Each position is set absolutely and then relatively, so the relative step adds another
    // billion units on top.
    QTest::newRow("positions past the range")
        << QByteArray("{UNITSPERINCH(1)}{YPOS(1000000000)}{YPOS(+1000000000)}{XPOS(1000000000)}{XPOS(+1000000000)}far\r\n"
                      "{INDENT(1000000000,1000000000)}") + QByteArray("word ").repeated(30) + "\r\n"
        << QStringLiteral("\"far\"");
}

void TestLanguage::badInput()
{
    QFETCH(QByteArray, tpl);
    QFETCH(QString, expectText);
    // Every condition here ends. Id 3 counts rounds of the current loop level, and uses level 1
    // when no loop is open.
    const QStringList log = Run(tpl, [](TReportProcessor &, TVariable &v, QByteArray &) {
        // 1: false; 2: true; 3: true for two rounds of the innermost loop.
        if (v.id == 1)
            return QStringLiteral("F");
        if (v.id == 3)
            return v.loopIdx[size_t(qMax(1, v.loopLevel))] <= 2 ? QStringLiteral("T") : QStringLiteral("F");
        return QStringLiteral("T");
    });
    // A first line starting "error" means the run threw; bad input must instead fall back to drawn
    // text.
    QVERIFY2(!log.isEmpty() && !log.first().startsWith(QLatin1String("error")), qPrintable(log.join('\n')));
    // Only the first 400 characters are printed on failure, because rows such as the enormous line
    // log very long runs.
    QVERIFY2(log.join(QLatin1Char('\n')).contains(expectText), qPrintable(log.join('\n').left(400)));
}

void TestLanguage::endlessLoopStops_data()
{
    QTest::addColumn<QByteArray>("tpl");
    QTest::addColumn<QString>("error");
    // This is a common prefix of the loop-count message; the number that follows it is not
    // matched.
    const QString loops = QStringLiteral("The report template repeats a loop more than");
    // The handler answers "#" for id 10 and never "F", so LOOP(10) never ends on its own.
    QTest::newRow("empty body") << QByteArray("{LOOP(10)}{ENDLOOP}\r\n") << loops;
    QTest::newRow("lines across pages") << QByteArray("{LOOP(10)}Row <11>\r\n{ENDLOOP}") << loops;
    QTest::newRow("wrapped text") << QByteArray("{WRAP(ON)}{LOOP(10)}some words again {ENDLOOP}") << loops;
    // <12> answers 500 characters each round, with wrapping off and no line end in the body, so
    // the line-length limit trips rather than the loop limit.
    QTest::newRow("one line, no line ends") << QByteArray("{WRAP(OFF)}{LOOP(10)}<12>{ENDLOOP}\r\n")
                                           << QStringLiteral("The report template makes a line longer than");
    // Each round starts a new page, so the page limit is what stops the run.
    QTest::newRow("a page a round") << QByteArray("{LOOP(10)}x{NEWPAGE(0)}\r\n{ENDLOOP}")
                                    << QStringLiteral("The report runs past");
    // <3> is true for two rounds, so the endless inner loop is reached on the first outer round.
    QTest::newRow("endless inside a finite loop") << QByteArray("{LOOP(<3>)}{LOOP(10)}x {ENDLOOP}{ENDLOOP}\r\n") << loops;
    QTest::newRow("finite inside an endless loop") << QByteArray("{LOOP(10)}{LOOP(<3>)}x {ENDLOOP}\r\n{ENDLOOP}") << loops;
    QTest::newRow("endless in the header") << QByteArray("{HEADER}{LOOP(10)}h {ENDLOOP}{ENDHEADER}body\r\n") << loops;
}

void TestLanguage::endlessLoopStops()
{
    // A condition that never reads "F" (no values, or a damaged template):
    // the run ends with the message long before time or memory run out.
    QFETCH(QByteArray, tpl);
    QFETCH(QString, error);
    qint64 conditions = 0;
    int pages = 0;
    const QStringList log = Run(tpl, [&](TReportProcessor &, TVariable &v, QByteArray &) {
        // Counts evaluations of the endless condition, so the engine's iteration bound can be
        // checked below.
        if (v.id == 10)
            ++conditions;
        if (v.id == 3)
            return v.loopIdx[1] <= 2 ? QStringLiteral("T") : QStringLiteral("F");
        if (v.id == 12)
            return QString(500, QLatin1Char('w'));
        // Every other id, 10 included, answers "#", which never reads as "F".
        return QStringLiteral("#");
    }, true, &pages);
    // With calcTotal on, the error comes from the counting pass, so nothing is drawn and the log
    // holds only the error line.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QLatin1String("error: ") + error), qPrintable(log.first()));
    // The engine's bounds: each run stops at them (the counting pass fails
    // first, so the drawing pass never starts).
    QVERIFY2(conditions <= TPfReport::MaxLoopIterations + 1, qPrintable(QString::number(conditions)));
    QVERIFY2(pages <= TPfReport::MaxPages + 1, qPrintable(QString::number(pages)));
    // Without values at all the condition is "#10 :0  :0", never "F".
    if (QTest::currentDataTag() == QByteArray("empty body")) {
        // With no handler, id 10 gets the default variable text instead of "#".
        const QStringList bare = Run(tpl);
        QCOMPARE(bare.size(), 1);
        QVERIFY(bare.first().startsWith(QLatin1String("error: ") + error));
    }
}

void TestLanguage::longLoopsRunToTheirEnd_data()
{
    QTest::addColumn<QByteArray>("tpl");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perRow");
    QTest::addColumn<int>("minPages");
    // TOTPAGES in the header needs the page total, which is why these rows run with calcTotal set.
    const QByteArray frame("{HEADER}Table {PAGENUM} of {TOTPAGES}\r\n{ENDHEADER}{FOOTER}{MARGINS(300,3000,300,0)}foot\r\n"
                           "{ENDFOOTER}{MARGINS(300,300,300,300)}");
    // A 99-row table with six cells a row, across pages.
    QTest::newRow("99 rows of six cells") << frame + "{LOOP(<10>)}{TABS(400,800,1200,1600,2000)}Row <4> "
                                                     "{LOOP(<11>)}\tc{ENDLOOP}\r\n{ENDLOOP}end\r\n"
                                          << 99 << 6 << 2;
    // The included areas of a user-defined average.
    QTest::newRow("100 areas") << frame + "{LOOP(<20>)}Row <4>\r\n{ENDLOOP}end\r\n" << 100 << 0 << 2;
    // minPages is a lower bound on the drawn pages, checked against half of the pages begun over
    // both passes.
    QTest::newRow("900 lines") << frame + "{LOOP(<30>)}Row <4>\r\n{ENDLOOP}end\r\n" << 900 << 0 << 15;
}

void TestLanguage::longLoopsRunToTheirEnd()
{
    QFETCH(QByteArray, tpl);
    QFETCH(int, rows);
    QFETCH(int, perRow);
    QFETCH(int, minPages);
    int pages = 0;
    const QStringList log = Run(tpl, [&](TReportProcessor &, TVariable &v, QByteArray &) {
        switch (v.id) {
        // Rows are numbered from the outer loop index, so the log should hold "Row 1" through the
        // last row.
        case 4: return QString::number(v.loopIdx[1]);
        // The condition reads "T" while the index is at most 99, so 99 rounds run and the check at
        // index 100 ends the loop.
        case 10: return v.loopIdx[1] <= 99 ? QStringLiteral("T") : QStringLiteral("F");
        // The inner loop tests loop level 2's index, giving six cells per row.
        case 11: return v.loopIdx[2] <= 6 ? QStringLiteral("T") : QStringLiteral("F");
        case 20: return v.loopIdx[1] <= 100 ? QStringLiteral("T") : QStringLiteral("F");
        case 30: return v.loopIdx[1] <= 900 ? QStringLiteral("T") : QStringLiteral("F");
        // Any other id answers empty text.
        default: return QString();
        }
    }, true, &pages);
    QVERIFY2(!log.isEmpty() && !log.first().startsWith(QLatin1String("error")), qPrintable(log.value(0)));
    const QString all = log.join(QLatin1Char('\n'));
    // Counting each opening "\"Row " checks that no row was dropped or drawn twice.
    QCOMPARE(int(all.count(QLatin1String("\"Row "))), rows);
    QVERIFY(all.contains(QStringLiteral("\"Row %1").arg(rows)));
    QCOMPARE(int(all.count(QLatin1String("\"c\""))), rows * perRow);
    // The footer is the last thing drawn, on the last page.
    QVERIFY(log.last().contains(QLatin1String("\"foot\"")));
    QVERIFY(all.contains(QLatin1String("\"end\"")));
    // Both passes ran every page; the header knows the total.
    const int total = pages / 2;
    // pages counts both passes, so 30 pages begun mean a 15-page report.
    QVERIFY2(total >= minPages, qPrintable(QString::number(pages)));
    // The total may be logged as its own text run or at the end of the header text, so either form
    // is accepted.
    QVERIFY(all.contains(QStringLiteral("\"%1\" ").arg(total)) || all.contains(QStringLiteral("of %1\"").arg(total)));
}

void TestLanguage::variableFields()
{
    TVariable seen;
    // The handler keeps the last variable it sees, which is the one inside both loops.
    Run("{LOOP(<5>)}{LOOP(5)}<abc12-3:4.6:x:7[42]>{ENDLOOP}{ENDLOOP}\r\n", [&](TReportProcessor &, TVariable &v, QByteArray &) {
        if (v.id == 5)
            return v.loopIdx[size_t(v.loopLevel)] <= 2 ? QStringLiteral("T") : QStringLiteral("F");
        seen = v;
        return QString();
    });
    QCOMPARE(seen.name, QStringLiteral("abc"));
    QCOMPARE(seen.id, 0);  // "12-3" is not a number
    // The colon fields parse as "4.6" → 5, "x" → 0 and "7" → 7.
    QCOMPARE(int(seen.i[1]), 5);
    QCOMPARE(int(seen.i[2]), 0);
    QCOMPARE(int(seen.i[3]), 7);
    QCOMPARE(seen.info, 42);
    QCOMPARE(seen.loopLevel, 2);
    QCOMPARE(seen.loopIdx[1], 2);
    QCOMPARE(seen.loopIdx[2], 2);
    QCOMPARE(int(seen.pageNum), 1);
    TVariable none;
    none.id = 777;
    none.i[1] = 3;
    // Given id 777 and i[1] = 3, the default text reads "#777 :3  :0". It never reads "F", so with
    // no handler a condition never ends a loop.
    QCOMPARE(NoHandlerVariableText(none), QStringLiteral("#777 :3  :0"));
}

void TestLanguage::colours_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("colour");
    QTest::newRow("aqua") << "AQUA" << "#00ffff";
    QTest::newRow("dkgray") << "DKGRAY" << "#808080";
    // Colour names match regardless of case.
    QTest::newRow("ltgray") << "ltgray" << "#c0c0c0";
    QTest::newRow("olive") << "OLIVE" << "#808000";
    QTest::newRow("teal") << "TEAL" << "#008080";
    // A $ value is read with blue first: in $0080FF the FF goes to red and the 80 to green, giving
    // #ff8000.
    QTest::newRow("hex bgr") << "$0080FF" << "#ff8000";
    // Unknown names and unreadable hex both fall back to black.
    QTest::newRow("unknown") << "ORANGE" << "#000000";
    QTest::newRow("bad hex") << "$XYZ" << "#000000";
}

void TestLanguage::colours()
{
    QFETCH(QString, param);
    QFETCH(QString, colour);
    // The colour is the second FONT argument, and it becomes the pen colour for the text that
    // follows.
    const QStringList log = Run("{FONT(10," + param.toLatin1() + ")}c\r\n");
    QCOMPARE(log.size(), 1);
    // drawTextItem writes the pen colour last, so endsWith checks the colour alone.
    QVERIFY2(log.first().endsWith(colour), qPrintable(log.first()));
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
