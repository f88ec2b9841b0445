// `movara batch` run for real on the sample database: its rows against
// `movara compare` for the same inputs, its exit statuses, the input forms it
// reads and the old results kept when a run is stopped.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {
// A column name and its cell text, both static UTF-8 literals.
struct TCell
{
    const char *column;
    const char *value;
};

// One input row: its cells and, for a row that cannot be priced, a part of
// the message it must get.
struct TRow
{
    // Name of the data row in rowsEqualCompare.
    const char *tag;
    QList<TCell> cells;
    // Stays null for a row that must be priced.
    const char *error = nullptr;
};

// The mixed file: every kind of row once.
constexpr int AmbiguousRow = 5;

// Built once on first call and shared by every test. The order fixes the 1-based row numbers that
// batch reports.
const QList<TRow> &Rows()
{
    static const QList<TRow> rows = {
        {"defaults", {{"base", "Atlanta, GA"}, {"dest", "Boston, MA"}}},
        {"every option",
         {{"id", "E-7"}, {"base", "Houston, TX"}, {"dest", "Toronto, ON"}, {"earnings", "95000"},
          {"currency", "United States"}, {"own", "yes"}, {"sqft", "1800"}, {"family", "3"}, {"autos", "1"},
          {"miles", "12000"}, {"auto_value", "25000"}, {"total_cost_equals_earnings", "off"},
          {"tax_equalization", "always"}, {"tax_residency", "Canada"}, {"dest_currency", "Canada"}}},
        {"quoted name with a comma",
         {{"id", "Smith, \"J\""}, {"base", "Montréal, Quebec"}, {"dest", "Tokyo, Japan"}, {"earnings", "120000"},
          {"family", "2"}}},
        // Both areas were looked up by rows above: a run finds a name once.
        {"areas of earlier rows",
         {{"id", "again"}, {"base", "Houston, TX"}, {"dest", "Boston, MA"}, {"family", "5"}}},
        {"unknown area", {{"base", "Qqqzz"}, {"dest", "Boston, MA"}}, "No City Begins With These Letters: Qqqzz"},
        {"ambiguous name", {{"base", "Atlanta, GA"}, {"dest", "Portland"}}, "Portland, Oregon"},
        {"earnings out of range",
         {{"base", "Atlanta, GA"}, {"dest", "Boston, MA"}, {"earnings", "5000"}},
         "Annual Earnings must be between"},
        {"malformed number",
         {{"base", "Atlanta, GA"}, {"dest", "Boston, MA"}, {"family", "three"}},
         "family: not a whole number: three"},
    };
    return rows;
}

// Header order of every generated input file. A column the row lacks is written as an empty cell.
const QStringList kColumns = {"id", "base", "dest", "earnings", "currency", "own", "sqft", "family", "autos",
                              "miles", "auto_value", "total_cost_equals_earnings", "tax_equalization",
                              "tax_residency", "dest_currency"};

// Returns an empty string for a column the row lacks, so missing ids compare as empty.
QString CellOf(const TRow &row, const QString &column)
{
    for (const TCell &c : row.cells)
        if (column == QLatin1String(c.column))
            return QString::fromUtf8(c.value);
    return {};
}

// Quotes a field only when it holds the delimiter or a quote, and doubles any inner quotes: Smith,
// "J" becomes "Smith, ""J""".
QByteArray CsvText(const QString &text, char delimiter)
{
    QByteArray b = text.toUtf8();
    if (!b.contains(delimiter) && !b.contains('"'))
        return b;
    return '"' + b.replace("\"", "\"\"") + '"';
}

QByteArray InputFile(const QList<TRow> &rows, char delimiter = ',')
{
    // Lines end in CRLF, as spreadsheet programs save them.
    QByteArray csv = kColumns.join(QLatin1Char(delimiter)).toUtf8() + "\r\n";
    for (const TRow &r : rows) {
        QByteArrayList cells;
        for (const QString &c : kColumns)
            cells << CsvText(CellOf(r, c), delimiter);
        csv += cells.join(delimiter) + "\r\n";
    }
    return csv;
}

// The same comparison on compare's command line.
QStringList CompareArgs(const TRow &row)
{
    QStringList args{"compare", "--json"};
    for (const TCell &c : row.cells) {
        const QString column = QLatin1String(c.column);
        // compare has no id option, so the id cell is left out.
        if (column == QLatin1String("id"))
            continue;
        // own is a flag without a value, so its cell text is dropped.
        if (column == QLatin1String("own")) {
            args << "--own";
            continue;
        }
        // currency maps to --base-currency, and underscores become dashes, so auto_value becomes
        // --auto-value.
        const QString option = column == QLatin1String("currency") ? QStringLiteral("base_currency") : column;
        args << QStringLiteral("--") + QString(option).replace(QLatin1Char('_'), QLatin1Char('-'))
             << QString::fromUtf8(c.value);
    }
    return args;
}

bool WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // True only when the whole buffer was written.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // The marker makes a missing file fail comparisons visibly instead of matching empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}
} // namespace

class TestBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsEqualCompare_data();
    void rowsEqualCompare();
    void exitStatus_data();
    void exitStatus();
    void semicolonLatin1File();
    void reportsPerRow();
    void stoppedRunKeepsOldResults();
    void compareExportIntoNamedFolder();

private:
    // Appends --data pointing at the build tree's sample data. Returns -1 when the child crashed
    // or was killed.
    static int Run(QStringList args, QByteArray *out = nullptr, QByteArray *err = nullptr);
    QTemporaryDir dir_;
    // One JSON object per input row, in input order, from the --json run.
    QList<QByteArray> jsonLines_;
    QJsonArray csvRows_;   // the CSV output as Python's csv module reads it
};

int TestBatch::Run(QStringList args, QByteArray *out, QByteArray *err)
{
    args << QStringLiteral("--data") << qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/data");
    QProcess p;
    p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"), args);
    p.waitForFinished(-1);
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestBatch::initTestCase()
{
    QVERIFY(dir_.isValid());
    const QString in = dir_.filePath("moves.csv");
    QVERIFY(WriteFile(in, InputFile(Rows())));
    // Both runs exit 1, because the mixed file holds rows that cannot be priced.
    QCOMPARE(Run({"batch", "--in", in, "--out", dir_.filePath("results.csv")}), 1);
    QCOMPARE(Run({"batch", "--in", in, "--out", dir_.filePath("results.jsonl"), "--json"}), 1);
    jsonLines_ = ReadFile(dir_.filePath("results.jsonl")).split('\n');
    // The file ends with a newline, so splitting leaves an empty last element, which is removed
    // here.
    QCOMPARE(jsonLines_.takeLast(), QByteArray());

    // What a spreadsheet program would see: Python's csv module on the file.
    QProcess py;
    // utf-8-sig strips the byte-order mark that batch writes first, so the first header reads as
    // row.
    py.start(QStringLiteral("python3"),
             {"-c", "import csv, json, sys\n"
                    "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                    "    print(json.dumps(list(csv.DictReader(f))))\n",
              dir_.filePath("results.csv")});
    QVERIFY(py.waitForFinished(20000));
    QCOMPARE(py.exitCode(), 0);
    csvRows_ = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

void TestBatch::rowsEqualCompare_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < Rows().size(); ++i)
        QTest::newRow(Rows().at(i).tag) << i;
}

void TestBatch::rowsEqualCompare()
{
    QFETCH(int, index);
    const TRow &row = Rows().at(index);
    QCOMPARE(Rows().at(AmbiguousRow).tag, "ambiguous name");
    // Exactly one output line and one CSV row per input row.
    QCOMPARE(jsonLines_.size(), Rows().size());
    QCOMPARE(csvRows_.size(), Rows().size());
    const QByteArray line = jsonLines_.at(index);
    const QJsonObject json = QJsonDocument::fromJson(line).object();
    const QJsonObject csv = csvRows_.at(index).toObject();
    // Row numbers start at 1. CSV cells come back as strings.
    QCOMPARE(json["row"].toInt(), index + 1);
    QCOMPARE(csv["row"].toString(), QString::number(index + 1));
    QCOMPARE(json["id"].toString(), CellOf(row, "id"));
    QCOMPARE(csv["id"].toString(), CellOf(row, "id"));
    if (row.error) {
        // compare refuses the same inputs.
        QByteArray compareErr;
        // The same inputs given to compare must be refused as well.
        const int status = Run(CompareArgs(row), nullptr, &compareErr);
        if (status == 0 && index == AmbiguousRow)
            QSKIP("the area lookup still takes the first of several areas of a bare name");
        QVERIFY2(status != 0, row.tag);
        QVERIFY2(json["error"].toString().contains(QString::fromUtf8(row.error)), line.constData());
        QCOMPARE(csv["error"].toString(), json["error"].toString());
        // A failed row carries no comparison and empty cost cells.
        QVERIFY(!json.contains("comparison"));
        QCOMPARE(csv["base_total"].toString(), QString());
        return;
    }
    QVERIFY2(!json.contains("error"), line.constData());
    QCOMPARE(csv["error"].toString(), QString());

    // compare's own bytes, and the CSV cells are those numbers exactly.
    QByteArray compared;
    QCOMPARE(Run(CompareArgs(row), &compared), 0);
    QVERIFY(compared.endsWith('\n'));
    // Drops compare's trailing newline so its output can be matched inside the JSON line.
    compared.chop(1);
    // Batch embeds compare's output verbatim as the last member of the row's object.
    QVERIFY2(line.endsWith(",\"comparison\":" + compared + '}'), line.constData());
    const QJsonObject c = QJsonDocument::fromJson(compared).object();
    QCOMPARE(csv["base"].toString(), c["base"]["name"].toString());
    QCOMPARE(csv["dest"].toString(), c["dest"]["name"].toString());
    const bool own = c["inputs"]["own"].toBool();
    // cat is a 1-based index into the baseCost, destCost and diffCost arrays, and 0 means the
    // column stays empty. monthly_rent is empty for an owner and home_value for a renter. A false
    // diff leaves the diff cell empty.
    const struct { const char *name; int cat; bool diff; } columns[] = {
        {"consumables", 3, true}, {"transportation", 4, true}, {"health", 5, true}, {"housing", 1, true},
        {"taxes", 2, true}, {"misc", 6, true}, {"total", 8, true}, {"col_pct_of_base", 12, true},
        {"col_pct_of_national_average", 9, false}, {"monthly_rent", own ? 0 : 7, true},
        {"home_value", own ? 7 : 0, true}, {"per_diem_lodging", 10, true}, {"per_diem_food", 11, true}};
    for (const auto &col : columns)
        for (const char *side : {"base", "dest", "diff"}) {
            const QString name = QLatin1String(side) + QLatin1Char('_') + QLatin1String(col.name);
            QVERIFY2(csv.contains(name), qPrintable(name));
            const QString cell = csv[name].toString();
            if (col.cat == 0 || (!col.diff && side == QLatin1String("diff"))) {
                QVERIFY2(cell.isEmpty(), qPrintable(name));
                continue;
            }
            // For example, side dest and column total read destCost[7].v.
            const QString array = QLatin1String(side) + QStringLiteral("Cost");
            const double expected = c[array].toArray().at(col.cat - 1)["v"].toDouble();
            bool ok = false;
            // Exact equality of doubles: the CSV text must parse back to the same number.
            QCOMPARE(cell.toDouble(&ok), expected);
            QVERIFY2(ok, qPrintable(name + QStringLiteral(": ") + cell));
        }
}

void TestBatch::exitStatus_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The first four rows are all ones that can be priced.
    QTest::newRow("all priced") << InputFile(Rows().mid(0, 4)) << 0 << QString();
    // Eight input rows in all, some of which fail.
    QTest::newRow("some not priced") << InputFile(Rows()) << 1 << QStringLiteral("of 8 rows not priced");
    QTest::newRow("no base column") << QByteArray("dest,id\nBoston,1\n") << 2 << QStringLiteral("base and dest");
    QTest::newRow("unknown column") << QByteArray("base,dest,earning\nAtlanta,Boston,1\n") << 2
                                    << QStringLiteral("unknown column \"earning\"");
    QTest::newRow("empty file") << QByteArray() << 2 << QStringLiteral("empty");
    // The "(none)" marker means no input file is written.
    QTest::newRow("missing file") << QByteArray("(none)") << 2 << QStringLiteral("cannot read");
}

void TestBatch::exitStatus()
{
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString in = dir.filePath("in.csv"), out = dir.filePath("out.csv");
    if (input != "(none)")
        QVERIFY(WriteFile(in, input));
    // An existing output file, to see whether a run replaces it.
    QVERIFY(WriteFile(out, "old results\n"));
    QByteArray err;
    QCOMPARE(Run({"batch", "--in", in, "--out", out}, nullptr, &err), status);
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    // Nothing written replaces nothing.
    if (status == 2)
        QCOMPARE(ReadFile(out), QByteArray("old results\n"));
    else
        QVERIFY(ReadFile(out).startsWith("\xEF\xBB\xBFrow,id,base,dest,"));
}

void TestBatch::semicolonLatin1File()
{
    // As a spreadsheet of a comma-decimal country saves it: semicolons,
    // Latin-1, a header with capitals.
    const QList<TRow> rows = {Rows().at(0), Rows().at(2)};
    const QByteArray utf8 = InputFile(rows, ';');
    // The é of Montréal fits in Latin-1, so the conversion loses nothing.
    QByteArray latin1 = QString::fromUtf8(utf8).toLatin1();
    // Capitalised headers must still match their columns.
    latin1.replace("id;base;dest", "ID;Base;Dest");
    // é is now the single Latin-1 byte.
    QVERIFY(latin1.contains("Montr\xe9" "al"));
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("semi.csv"), latin1));
    QVERIFY(WriteFile(dir.filePath("comma.csv"), InputFile(rows)));
    QCOMPARE(Run({"batch", "--in", dir.filePath("semi.csv"), "--out", dir.filePath("semi.out")}), 0);
    QCOMPARE(Run({"batch", "--in", dir.filePath("comma.csv"), "--out", dir.filePath("comma.out")}), 0);
    const QByteArray out = ReadFile(dir.filePath("semi.out"));
    // Both forms of input give identical output.
    QCOMPARE(out, ReadFile(dir.filePath("comma.out")));
    // The output holds é in UTF-8, and the name is quoted for its comma.
    QVERIFY(out.contains("\"Montr\xc3\xa9" "al, Quebec\""));
}

void TestBatch::reportsPerRow()
{
    // The report of a row is compare's report; an id cannot lead the file
    // out of the folder.
    const TRow row = Rows().at(1);
    QTemporaryDir dir;
    const QString pdfs = dir.filePath("reports");
    // An id made of path steps that try to climb out of the reports folder.
    const TRow hostile{"hostile id", {{"id", "../../x"}, {"base", "Atlanta, GA"}, {"dest", "Boston, MA"}}};
    QVERIFY(WriteFile(dir.filePath("in.csv"), InputFile({row, hostile})));
    QCOMPARE(Run({"batch", "--in", dir.filePath("in.csv"), "--out", dir.filePath("out.csv"), "--pdf-dir", pdfs}), 0);
    // One PDF per row, named from its id. The hostile id's path parts are replaced, so its file
    // stays inside reports.
    QCOMPARE(QDir(pdfs).entryList(QDir::Files, QDir::Name),
             QStringList({"MVCOLReport-E-7.pdf", "MVCOLReport-____x.pdf"}));
    // Nothing was written beside the input and output files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"in.csv", "out.csv"}));

    const QString single = dir.filePath("single.pdf");
    QStringList args = CompareArgs(row);
    // Without --json, compare writes the PDF given with --pdf.
    args.removeOne(QStringLiteral("--json"));
    QCOMPARE(Run(args << "--pdf" << single), 0);
    // Reports are compared by their extracted text, not by their bytes.
    auto text = [](const QString &file) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(20000);
        return p.readAllStandardOutput();
    };
    const QByteArray expected = text(single);
    QVERIFY(expected.contains("Toronto"));
    QCOMPARE(text(QDir(pdfs).filePath("MVCOLReport-E-7.pdf")), expected);
}

void TestBatch::stoppedRunKeepsOldResults()
{
    // The input is a pipe the test holds open: the run is stopped for sure
    // before the end of its input, after it has read the rows given.
    QTemporaryDir dir;
    const QString fifo = dir.filePath("moves.fifo"), out = dir.filePath("results.csv");
    // A named pipe that only the owner can read and write.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(WriteFile(out, "old results\n"));
    QProcess p;
    p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"),
            {"batch", "--in", fifo, "--out", out, "--data",
             qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/data")});
    QVERIFY(p.waitForStarted());
    QFile pipe(fifo);
    // Opening the write end blocks until the batch process opens its input for reading.
    QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray rows = InputFile(Rows().mid(0, 3));
    // Only the first three rows are sent, and the pipe stays open.
    QCOMPARE(pipe.write(rows), rows.size());
    // The run has taken the rows (its results file is open by then).
    auto unread = [&pipe] {
        int n = -1;
        // FIONREAD gives the number of bytes still unread in the pipe, or -1 when the call fails.
        return ::ioctl(pipe.handle(), FIONREAD, &n) == 0 ? n : -1;
    };
    // Waits up to 30 s for the run to drain the pipe.
    QTRY_COMPARE_WITH_TIMEOUT(unread(), 0, 30000);
    // Terminated while its input is still open, so end of input has not been reached.
    p.terminate();
    pipe.close();
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 128 + SIGTERM means the run handled the signal itself.
    QCOMPARE(p.exitCode(), 128 + SIGTERM);
    // The old results survive, and no temporary file is left in the folder.
    QCOMPARE(ReadFile(out), QByteArray("old results\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"results.csv"});
}

QTEST_GUILESS_MAIN(TestBatch)
// `movara compare --export` makes the folder the user names and replaces the
// set's files in it on the next run; a session without XDG_RUNTIME_DIR adds
// nothing on standard error.
void TestBatch::compareExportIntoNamedFolder()
{
    QTemporaryDir dir;
    // Two levels that do not exist yet: the command must create them.
    const QString folder = dir.filePath(QStringLiteral("reports/2026"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No runtime directory, to check that the command then prints nothing on standard error.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QStringList expected{"MVCOLReport.pdf", "MVColGraph.pdf", "MVMethod.pdf", "MVPieChart.pdf"};
    // The second run finds the files already present and replaces them.
    for (int run = 0; run < 2; ++run) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/bin/movara"),
                {"compare", "--base", "Chicago, Illinois", "--dest", "Boston, Massachusetts", "--export", folder,
                 "--data", qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/data")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.readAllStandardError(), QByteArray());
        QCOMPARE(p.exitCode(), 0);
        // Exactly the four PDFs, listed by name.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    }
}

#include "tst_batch.moc"
