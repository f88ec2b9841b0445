// Files the report engine writes, read back: PDF (Qt PDF, pdfinfo,
// pdftotext), PNG/GIF/JPEG/BMP pictures, SVG, and the movara report command.
#include "report/reportproc.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a three-page template. The footer block is placed at YPOS 3100 and prints "Footer
// {PAGENUM}/{TOTPAGES}", and each {NEWPAGE(0)} starts the next page. This lets every output format
// be checked for its page count, for the text on each page and for the counted footer total.
QByteArray ThreePages()
{
    return "{FOOTER}{YPOS(3100)}Footer {PAGENUM}/{TOTPAGES}\r\n{ENDFOOTER}First page text\r\n{NEWPAGE(0)}\r\n"
           "Second page text\r\n{NEWPAGE(0)}\r\nThird page text\r\n";
}

// Runs an external tool and waits up to 60 seconds for it. It returns standard output followed by
// standard error in one string, so a failed check can show both. The exit code is written only
// when a pointer is passed.
QString Run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

class TestOutputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pdfPortrait();
    void pdfLandscape();
    void pictures_data();
    void pictures();
    void svg();
    void command();

private:
    // One temporary directory is shared by all test functions. Each test writes its own file name,
    // so outputs from different tests do not overwrite each other.
    QTemporaryDir dir;
    // In-memory template source that init refills before each test function.
    QBuffer stream;
    // A single processor is reused across the test functions, so init must reset every property a
    // test may change.
    TReportProcessor proc;
};

// Qt Test calls init before every test function, and for pictures before every data row, so each
// run starts from a fresh, unread copy of the template.
void TestOutputs::init()
{
    // QBuffer::setData does nothing while the buffer is open, so it is closed first. Without this,
    // the buffer read by the previous test would stay in place.
    stream.close();
    stream.setData(ThreePages());
    stream.open(QIODevice::ReadOnly);
    // The fourth argument is the one Render passes as calcTotal in the typeset tests. It is false
    // here, so the "Footer 3/3" checked in pdfPortrait shows that the PDF export runs the counting
    // pass by itself.
    proc.InitProperties(QStringLiteral("Three pages"), QString(), true, false, &stream);
    // pdfLandscape sets landscape on the shared processor, so portrait is restored here before
    // every later test.
    proc.Orientation = QPageLayout::Portrait;
}

void TestOutputs::pdfPortrait()
{
    const QString fn = dir.filePath(QStringLiteral("p.pdf"));
    proc.PrintToPDF(fn, QStringLiteral("Test Author"), QStringLiteral("Test Producer"));
    QVERIFY(!proc.CalcTotalPages);  // put back after the run
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 3);
    // 612 x 792 points is US Letter in portrait: 8.5 x 11 inches at 72 points per inch.
    QCOMPARE(doc.pagePointSize(0), QSizeF(612, 792));
    QVERIFY(doc.getAllText(1).text().contains(QLatin1String("Second page text")));
    // pdfinfo reads the document's metadata, so this checks the author and producer passed in and
    // the title given to InitProperties, not the page text.
    const QString info = Run(QStringLiteral("pdfinfo"), {fn});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))), qPrintable(info));
    QVERIFY(info.contains(QLatin1String("612 x 792 pts")));
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Test Author"))));
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+Test Producer"))));
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Three pages"))));
    // "-f 3" starts pdftotext at page 3, and "-" sends the text to standard output. With no "-l",
    // extraction runs to the end, which here is only page 3.
    const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"), fn, QStringLiteral("-")});
    QVERIFY(text.contains(QLatin1String("Third page text")));
    QVERIFY2(text.contains(QLatin1String("Footer 3/3")), qPrintable(text));  // the counting pass ran
}

void TestOutputs::pdfLandscape()
{
    const QString fn = dir.filePath(QStringLiteral("l.pdf"));
    proc.Orientation = QPageLayout::Landscape;
    // Empty author and producer strings; only the page size is checked in this test.
    proc.PrintToPDF(fn, QString(), QString());
    QPdfDocument doc;
    QCOMPARE(doc.load(fn), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 3);
    // Every page is checked, not only the first, so a turn applied to page one alone would fail.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(doc.pagePointSize(k), QSizeF(792, 612));
}

void TestOutputs::pictures_data()
{
    // The "jpeg" row passes "jpg". That one value is both the file extension and the selector for
    // the branch in pictures.
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << "png";
    QTest::newRow("gif") << "gif";
    QTest::newRow("jpeg") << "jpg";
    QTest::newRow("bmp") << "bmp";
}

void TestOutputs::pictures()
{
    QFETCH(QString, format);
    const QString fn = dir.filePath(QStringLiteral("pic.") + format);
    // Picks the export call from the format string. Any value not matched, here only the "bmp"
    // row, falls through to the bitmap export.
    if (format == QLatin1String("png"))
        proc.PrintToPngFile(fn, 0, 0);
    else if (format == QLatin1String("gif"))
        proc.PrintToGifFile(fn, 0, 0);
    else if (format == QLatin1String("jpg"))
        proc.PrintToJpegFile(fn, 0, 0);
    else
        proc.PrintToBitmapFile(fn, 0, 0);
    QImage img(fn);
    // A null image is accepted only for GIF, because that row is checked instead by reading the
    // file header by hand.
    QVERIFY2(!img.isNull() || format == QLatin1String("gif"), qPrintable(fn));
    if (format == QLatin1String("gif")) {
        QFile f(fn);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(10);
        QVERIFY(head.startsWith("GIF89a") || head.startsWith("GIF87a"));
        // The GIF logical screen width and height are little-endian 16-bit values at bytes 6-7 and
        // 8-9, right after the six-byte signature. For example, 816 is 0x0330, stored as the bytes
        // 0x30 then 0x03.
        QCOMPARE(quint8(head[6]) | (quint8(head[7]) << 8), 816);
        QCOMPARE(quint8(head[8]) | (quint8(head[9]) << 8), 3 * 1056);
        return;
    }
    // One picture three pages high, white with text on every page.
    QCOMPARE(img.size(), QSize(816, 3 * 1056));
    // A corner pixel outside any text confirms the background is painted white and not left
    // transparent or black.
    QCOMPARE(QColor(img.pixel(5, 5)), QColor(Qt::white));
    for (int page = 0; page < 3; ++page) {
        bool ink = false;
        // Scans a band 40 rows high, starting 90 rows below each page's top and covering x from 90
        // to 299, where that page's first text line falls. The scan stops at the first pixel
        // darker than gray level 100.
        for (int y = page * 1056 + 90; y < page * 1056 + 130 && !ink; ++y)
            for (int x = 90; x < 300 && !ink; ++x)
                ink = qGray(img.pixel(x, y)) < 100;
        QVERIFY2(ink, qPrintable(QStringLiteral("no text on page %1").arg(page + 1)));
    }
}

void TestOutputs::svg()
{
    const QString fn = dir.filePath(QStringLiteral("r.svg"));
    // The output of PrintToEMF is read back as SVG text.
    proc.PrintToEMF(fn);
    QFile f(fn);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    QVERIFY(svg.contains("<svg"));
    // The viewBox has the same stacked three-page size as the pictures: 816 wide and 3 x 1056 =
    // 3168 high.
    QVERIFY(svg.contains("viewBox=\"0 0 816 3168\""));
    QVERIFY(svg.contains("Third page text"));
}

void TestOutputs::command()
{
    // If MOVARA_BINARY_DIR is unset, the path becomes "/bin/movara". The test skips whenever that
    // file is absent.
    const QString movara = qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara");
    if (!QFile::exists(movara))
        QSKIP("movara command not built");
    const QString tpl = dir.filePath(QStringLiteral("t.prt"));
    QFile f(tpl);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{LOOP(10)}Row <11>\r\n{ENDLOOP}Name <20> <21:2>\r\n");
    f.close();
    const QString vars = dir.filePath(QStringLiteral("v.json"));
    QFile v(vars);
    QVERIFY(v.open(QIODevice::WriteOnly));
    // Array values give one entry per loop pass. Variable "10" has two "T" entries and "11"
    // supplies "alpha" then "beta". The "Row F" check below confirms no extra pass is printed.
    v.write(R"({"10":["T","T"],"11":["alpha","beta"],"20":"Jane","21:2":"two"})");
    v.close();
    int code = -1;
    const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
    // The exit code is checked but the output is not, because the PDF contents are verified with
    // pdftotext instead.
    Run(movara, {QStringLiteral("report"), tpl, QStringLiteral("--vars"), vars, QStringLiteral("--pdf"), pdf}, &code);
    QCOMPARE(code, 0);
    const QString text = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QLatin1String("Row alpha")) && text.contains(QLatin1String("Row beta")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Row F")));
    QVERIFY(text.contains(QLatin1String("Name Jane two")));
    // Without values, ids print as without a handler; PNG and SVG outputs too.
    const QString noVars = dir.filePath(QStringLiteral("n.prt"));
    QFile n(noVars);
    QVERIFY(n.open(QIODevice::WriteOnly));
    n.write("Value <12:3:4>\r\n");
    n.close();
    Run(movara, {QStringLiteral("report"), noVars, QStringLiteral("--svg"), dir.filePath(QStringLiteral("n.svg"))}, &code);
    QCOMPARE(code, 0);
    QFile s(dir.filePath(QStringLiteral("n.svg")));
    QVERIFY(s.open(QIODevice::ReadOnly));
    // The exact spacing of "#12 :3  :4" is asserted, so any change to how ids without a value are
    // printed breaks this check.
    QVERIFY(s.readAll().contains("#12 :3  :4"));
    Run(movara, {QStringLiteral("report"), noVars, QStringLiteral("--png"), dir.filePath(QStringLiteral("n.png")),
                 QStringLiteral("--landscape")}, &code);
    QCOMPARE(code, 0);
    // --landscape swaps the picture's sides to 1056 x 816, the portrait page size turned.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("n.png"))).size(), QSize(1056, 816));
    // Bad use and bad templates give clear errors.
    const QString out = Run(movara, {QStringLiteral("report"), noVars, QStringLiteral("--scrambled"), QStringLiteral("--pdf"), pdf}, &code);
    QCOMPARE(code, 1);
    QVERIFY(out.contains(QLatin1String("Invalid printer file (enc).")));
    // Giving no output option is a usage error with exit code 2, kept separate from the code 1 for
    // a bad template.
    Run(movara, {QStringLiteral("report"), noVars}, &code);
    QCOMPARE(code, 2);
}

QTEST_MAIN(TestOutputs)
#include "tst_outputs.moc"
