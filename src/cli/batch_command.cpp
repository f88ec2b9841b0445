/*
 * Reads a CSV of moves, maps its header onto a fixed set of named columns, builds one comparison
 * request per data row, prices it with TComparison and writes one CSV or JSON Lines result per
 * input row, and can also write a PDF report for each priced row. RunBatch parses the options,
 * installs signal handlers that set a shared stop flag, opens the input and a QSaveFile, and hands
 * both to RunBatchRows. Only a run that was not stopped and had no input or output error is
 * committed over the old results file. A row that cannot be priced gets a message in its error
 * column and the run goes on, while header, input and output failures end the run. The exit code
 * is 0 when every row was priced, 1 when some were not, 2 when nothing was written, and 128 plus
 * the signal number when a signal stopped the run.
 */
#include "cli/batch_command.h"

#include "cli/clidata.h"
#include "cli/comparison.h"
#include "cli/csvrows.h"
#include "cli/terminalbar.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/errors.h"
#include "engine/calccosts.h"
#include "engine/userinputs.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
// The input columns; every one but base and dest may be left out or empty.
enum TColumn {
    // The enumerator order must match kColumns: a header cell's position in kColumns is taken as
    // its TColumn. ColumnCount sizes both the name array and RunBatchRows' header-position array.
    ColBase, ColDest, ColEarnings, ColCurrency, ColOwn, ColSqFt, ColFamily, ColAutos, ColMiles, ColAutoValue,
    ColTotalCost, ColTaxEqualization, ColTaxResidency, ColDestCurrency, ColId, ColumnCount
};
// Each header cell is compared against these names after ColumnKey, so " Auto-Value" matches
// "auto_value".
const std::array<const char *, ColumnCount> kColumns = {
    "base", "dest", "earnings", "currency", "own", "sqft", "family", "autos", "miles", "auto_value",
    "total_cost_equals_earnings", "tax_equalization", "tax_residency", "dest_currency", "id"};

// The result columns of the cost categories, in the screen's row order.
struct TOutCategory
{
    // The suffix of this category's three output columns, which get the prefixes base_, dest_ and
    // diff_.
    const char *name;
    // The index into the base, dest and diff cost arrays of the pricing result.
    int cat;
    bool diff;   // the differentials column has a value
};
// This order fixes the order of the category columns in both the header and every CSV row.
// monthly_rent and home_value share CatHomeValue, and CsvLine fills only the one that matches the
// household's own flag. col_pct_of_national_average has diff false, so its diff_ column is always
// empty.
const TOutCategory kCategories[] = {
    {"consumables", CatConsumables, true},
    {"transportation", CatTransport, true},
    {"health", CatHealth, true},
    {"housing", CatHousing, true},
    {"taxes", CatTaxes, true},
    {"misc", CatMisc, true},
    {"total", CatTotal, true},
    {"col_pct_of_base", CatPctBase, true},
    {"col_pct_of_national_average", CatPctNational, false},
    {"monthly_rent", CatHomeValue, true},     // renters only
    {"home_value", CatHomeValue, true},       // owners only
    {"per_diem_lodging", CatPerDiemLodging, true},
    {"per_diem_food", CatPerDiemFood, true},
};

// A byte order mark first: spreadsheet programs that would take the file
// for the system's code page then read the names as UTF-8.
QByteArray OutputHeader()
{
    // Six fixed columns, then three per category (13 categories give 39), then notes and error: 47
    // columns in all. The line ends with CRLF, as every CSV row does.
    QByteArray h = "\xEF\xBB\xBFrow,id,base,dest,base_currency,dest_currency";
    for (const TOutCategory &c : kCategories)
        for (const char *side : {"base_", "dest_", "diff_"})
            h += ',' + QByteArray(side) + c.name;
    return h + ",notes,error\r\n";
}

// As JSON writes a double: the shortest text that reads back as the same
// value; whole amounts (nearly all) without an exponent.
void AppendNumber(QByteArray &line, const Real48 &r)
{
    // A whole value below 1e15 in magnitude fits a long long and is written with to_chars, e.g.
    // 52000.0 as "52000". Any other value goes through the shortest 'g' form, e.g. 0.1 as "0.1".
    // The 24-byte buffer holds any long long with its sign.
    const double v = r.toDouble();
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        line.append(buf, res.ptr - buf);
    } else {
        line += QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
    }
}

QString ColumnKey(const QString &header)
{
    // Normalizes a header cell for lookup, e.g. " Tax-Residency " becomes "tax_residency".
    return header.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
}

// The message of a refused value names the column, not compare's option.
QString RowMessage(QString message)
{
    // Rewrites an option-style prefix into the column name. For "--tax-residency: unknown" the
    // colon is at 15, mid(2, 13) gives "tax-residency", and the result is "tax_residency:
    // unknown". With no colon, or a colon right after the dashes, only the two dashes are removed.
    if (message.startsWith(QLatin1String("--"))) {
        const qsizetype colon = message.indexOf(QLatin1Char(':'));
        if (colon > 2)
            message = message.mid(2, colon - 2).replace(QLatin1Char('-'), QLatin1Char('_')) + message.mid(colon);
        else
            message = message.mid(2);
    }
    // Flattens an indented multi-line message, such as a list of matching areas, onto one line
    // ("name: a; b"), so that it fits in one CSV cell.
    return message.replace(QStringLiteral(":\n  "), QStringLiteral(": ")).replace(QStringLiteral("\n  "),
                                                                                  QStringLiteral("; "));
}

bool OwnCell(const QString &text, bool &own)
{
    // Matched case-insensitively against the already trimmed cell. On any other text the function
    // returns false and leaves own unchanged, and the caller turns that into the row's error.
    static const QStringList yes = {"own", "yes", "y", "true", "1", "x"};
    static const QStringList no = {"rent", "no", "n", "false", "0"};
    const QString t = text.toLower();
    if (yes.contains(t))
        own = true;
    else if (no.contains(t))
        own = false;
    else
        return false;
    return true;
}

// Formats each result row for CSV or JSON Lines and writes it to a device it does not own, keeping
// the device's error text from the first short write.
class TBatchWriter
{
public:
    TBatchWriter(QIODevice &out, bool json) : out_(out), json_(json) {}

    // JSON Lines has no header line, so in that mode this succeeds without writing anything.
    bool Header() { return json_ || Write(OutputHeader()); }

    bool Row(qint64 row, const QString &id, TComparison *priced, const QStringList &notes, const QString &error,
             const QString &pdf)
    {
        // Only JSON output carries the report path. In CSV the report file is not named.
        return json_ ? Write(JsonLine(row, id, priced, notes, error, pdf)) : Write(CsvLine(row, id, priced, notes, error));
    }

    const QString &Error() const { return error_; }

private:
    // A write that returns fewer bytes than asked, or -1, counts as failed.
    bool Write(const QByteArray &b)
    {
        if (out_.write(b) == b.size())
            return true;
        error_ = out_.errorString();
        return false;
    }

    static QByteArray CsvLine(qint64 row, const QString &id, TComparison *priced, const QStringList &notes,
                              const QString &error)
    {
        // The reserve covers a typical priced row of 47 columns, so the appends rarely reallocate.
        QByteArray line;
        line.reserve(640);
        line += QByteArray::number(row) + ',' + CsvField(id);
        if (priced) {
            const TTwoCityCycle &cycle = priced->Cycle();
            const TEngineContext &ctx = cycle.Context();
            const TPricingResult &calc = cycle.Result();
            const TCityDataRecord &base = cycle.Base(), &dest = cycle.Dest();
            // Decides which of monthly_rent and home_value gets figures.
            const bool own = cycle.Household().user.fOwn;
            auto currency = [&ctx](int c) {
                const TCountryRec *r = ctx.db.Countries().Country(c);
                return r ? r->f.currencyPlural : QString();
            };
            line += ',' + CsvField(ctx.db.CityName(base, false, 0)) + ','
                    + CsvField(ctx.db.CityName(dest, false, 0)) + ',' + CsvField(currency(base.currency))
                    + ',' + CsvField(currency(dest.currency));
            for (const TOutCategory &c : kCategories) {
                // For CatHomeValue, only the entry whose name matches the tenure is filled. When
                // own is true, "monthly_rent" gives strcmp != 0, so false == true is false and
                // that entry stays empty, while "home_value" is shown. Every other category is
                // always shown.
                const bool shown = c.cat != CatHomeValue || own == (std::strcmp(c.name, "home_value") == 0);
                line += ',';
                if (shown)
                    AppendNumber(line, calc.baseCost[c.cat].v);
                line += ',';
                if (shown)
                    AppendNumber(line, calc.destCost[c.cat].v);
                line += ',';
                if (shown && c.diff)
                    AppendNumber(line, calc.diffCost[c.cat].v);
            }
        } else {
            // An unpriced row still needs as many fields as the header. 4 commas cover base, dest
            // and the two currencies, and 3 × 13 = 39 cover the category cells, so 43 empty fields
            // follow row and id.
            line += QByteArray(4 + 3 * int(std::size(kCategories)), ',');
        }
        // All notes of the row share one cell, joined by "; ".
        return line + ',' + CsvField(notes.join(QStringLiteral("; "))) + ',' + CsvField(error) + "\r\n";
    }

    // {"row":..,"id":..,...,"comparison":<compare --json>}: the comparison
    // object is compare's own bytes.
    static QByteArray JsonLine(qint64 row, const QString &id, TComparison *priced, const QStringList &notes,
                               const QString &error, const QString &pdf)
    {
        // notes, error and pdf are added only when non-empty, so a row without them has no such
        // keys at all.
        QJsonObject o{{QStringLiteral("row"), row}, {QStringLiteral("id"), id}};
        if (!notes.isEmpty())
            o.insert(QStringLiteral("notes"), QJsonArray::fromStringList(notes));
        if (!error.isEmpty())
            o.insert(QStringLiteral("error"), error);
        if (!pdf.isEmpty())
            o.insert(QStringLiteral("pdf"), pdf);
        QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact);
        if (priced) {
            // Compact JSON ends with the object's closing brace and no newline. Chopping that
            // brace lets the comparison's own bytes be appended as a last "comparison" member
            // before the brace is put back.
            line.chop(1);
            line += ",\"comparison\":" + QJsonDocument(priced->Json()).toJson(QJsonDocument::Compact) + '}';
        }
        return line + '\n';
    }

    // The device belongs to the caller. error_ stays empty until a write fails.
    QIODevice &out_;
    bool json_;
    QString error_;
};
} // namespace

// Each character that is not a letter, a digit or one of - _ . space ( ) becomes '_'. E.g. "
// a/b..c. " trims to "a/b..c.", becomes "a_b..c.", then "a_b_c." once ".." is replaced, and
// finally "a_b_c" after the trailing dot is cut.
QString BatchReportName(const QString &id, qint64 row)
{
    QString name;
    for (const QChar c : id.trimmed()) {
        // Letters, digits and a few marks; path separators, drive colons,
        // wildcards and control characters become '_'.
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.')
                        || c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')');
        // The replacement keeps the name's length equal to the trimmed id's, so the cut to 80
        // characters counts the id's own characters.
        name += ok ? c : QLatin1Char('_');
    }
    // No "..", and no dot or space at the end (refused on Windows).
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    // The length is cut before trailing dots and spaces are removed, so a cut that ends on one of
    // them is trimmed too.
    name = name.left(80);
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    // An id that trims to nothing, such as one of only spaces, falls back to the row number.
    return name.isEmpty() ? QString::number(row) : name;
}

// Validates the header, writes the output header, then for each data row builds a request, prices
// it, optionally writes its report and writes one result row. A bad header or an unreadable input
// ends in inputError, a failed write in outputError, and the stop flag in stopped.
TBatchResult RunBatchRows(TRaData &db, QIODevice &in, QIODevice &out, const TBatchSettings &settings,
                          const std::function<void(qint64, qint64)> &progress)
{
    TBatchResult result;
    TCsvReader reader(in);
    QStringList header;
    if (!reader.ReadHeader(header)) {
        result.inputError = reader.Error();
        return result;
    }
    // The input field index of each column, with -1 for a column the header does not name.
    std::array<int, ColumnCount> at;
    at.fill(-1);
    // Every header cell must be a known column. An unknown one refuses the whole file before any
    // row is read.
    for (int k = 0; k < header.size(); ++k) {
        const QString key = ColumnKey(header.at(k));
        const auto *it = std::find_if(kColumns.begin(), kColumns.end(),
                                      [&key](const char *c) { return key == QLatin1String(c); });
        if (it == kColumns.end()) {
            // A misspelt column would silently price every row at a default.
            result.inputError = QStringLiteral("unknown column \"%1\"; the columns are: %2")
                                    .arg(header.at(k).trimmed(),
                                         QStringList(kColumns.begin(), kColumns.end()).join(QStringLiteral(", ")));
            return result;
        }
        const int col = int(it - kColumns.begin());
        // Duplicates are found after normalization, so "Auto-Value" and "auto_value" count as the
        // same column given twice.
        if (at[std::size_t(col)] >= 0) {
            result.inputError = QStringLiteral("column \"%1\" given twice").arg(key);
            return result;
        }
        at[std::size_t(col)] = k;
    }
    if (at[ColBase] < 0 || at[ColDest] < 0) {
        result.inputError = QStringLiteral("the header must name the columns base and dest");
        return result;
    }

    // The output header is written before any row, and a failure here is an output error, not an
    // input error.
    TBatchWriter writer(out, settings.json);
    if (!writer.Header()) {
        result.outputError = writer.Error();
        return result;
    }
    // The report names already used in this run, kept so that rows sharing an id do not overwrite
    // each other's PDF.
    QSet<QString> pdfNames;
    // One cache is passed to every row's TComparison, so it outlives the rows.
    TAreaCache areas;
    QStringList fields;
    for (;;) {
        // The flag is checked before each row is read. A signal therefore ends the run between
        // rows, never during one, and nothing more is written.
        if (settings.stop && *settings.stop) {
            result.stopped = true;
            return result;
        }
        if (!reader.ReadRow(fields))
            break;
        // Data rows are numbered from 1. The header is not counted.
        const qint64 row = ++result.rows;
        // A column the header did not name, or a row shorter than the header, gives an empty cell.
        // Short rows are not errors.
        auto cell = [&](TColumn c) -> QString {
            const int k = at[std::size_t(c)];
            return k >= 0 && k < fields.size() ? fields.at(k).trimmed() : QString();
        };
        // An empty cell becomes nullopt, so the comparison applies its default for that input.
        auto given = [&](TColumn c) -> std::optional<QString> {
            QString t = cell(c);
            return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
        };
        // Lowercases keyword cells such as on/off and default/always/never before they reach the
        // request.
        auto keyword = [&](TColumn c) -> std::optional<QString> {
            std::optional<QString> t = given(c);
            if (t)
                *t = t->toLower();
            return t;
        };
        // The id is carried as written, without trimming. BatchReportName does its own trimming.
        const QString id = at[ColId] >= 0 && at[ColId] < fields.size() ? fields.at(at[ColId]) : QString();
        QString error;
        QStringList notes;
        std::unique_ptr<TComparison> priced;
        QString pdf;
        bool extra = false;
        // Fields past the header count only when they hold text, so trailing empty separators are
        // tolerated.
        for (qsizetype k = header.size(); k < fields.size(); ++k)
            extra = extra || !fields.at(k).trimmed().isEmpty();
        if (reader.Unterminated()) {
            error = QStringLiteral("a quoted field is not closed");
        } else if (extra) {
            // E.g. "5 fields; the header names 4".
            error = QStringLiteral("%1 fields; the header names %2").arg(fields.size()).arg(header.size());
        } else {
            TComparisonRequest r;
            r.base = cell(ColBase);
            r.dest = cell(ColDest);
            r.earnings = given(ColEarnings);
            r.baseCurrency = given(ColCurrency);
            r.sqft = given(ColSqFt);
            r.family = given(ColFamily);
            r.autos = given(ColAutos);
            r.miles = given(ColMiles);
            r.autoValue = given(ColAutoValue);
            r.totalCostEqualsEarnings = keyword(ColTotalCost);
            r.taxEqualization = keyword(ColTaxEqualization);
            r.taxResidency = given(ColTaxResidency);
            r.destCurrency = given(ColDestCurrency);
            // An own cell that is given but not recognized is an error. An absent one leaves r.own
            // as TComparisonRequest sets it.
            if (const std::optional<QString> own = given(ColOwn); own && !OwnCell(*own, r.own))
                error = QStringLiteral("own: expected own or rent (yes or no): ") + *own;
            else if (r.base.isEmpty() || r.dest.isEmpty())
                error = QStringLiteral("base and dest must both be given");
            if (error.isEmpty()) {
                try {
                    // Constructing the comparison prices the row. The callback keeps each distinct
                    // note once, in the order the notes arrive.
                    priced = std::make_unique<TComparison>(db, r, [&notes](const QString &m) {
                        if (!notes.contains(m))
                            notes.append(m);
                    }, &areas);
                    if (!settings.pdfDir.isEmpty()) {
                        QString name = BatchReportName(id, row);
                        // Two rows of one id keep both reports.
                        if (pdfNames.contains(name))
                            name += QLatin1Char('-') + QString::number(row);
                        pdfNames.insert(name);
                        pdf = QDir(settings.pdfDir).filePath(QStringLiteral("MVCOLReport-") + name
                                                             + QStringLiteral(".pdf"));
                        // A throw from here is caught below, so the row keeps its priced figures
                        // in the output but also carries an error and counts as not priced.
                        priced->WritePdf(settings.dataDir, pdf);
                    }
                } catch (const TComparisonRefused &e) {
                    // Refusals and program errors both become the row's one-line error. Any other
                    // exception leaves this function.
                    error = RowMessage(e.message);
                } catch (const EMovaraError &e) {
                    error = RowMessage(e.message());
                }
            }
        }
        // A row whose report could not be written counts as not done.
        const bool ok = priced && error.isEmpty();
        if (ok)
            ++result.priced;
        // A report path is given only for rows that were fully done.
        if (!writer.Row(row, id, priced.get(), notes, error, ok ? pdf : QString())) {
            result.outputError = writer.Error();
            return result;
        }
        // Called after the row is written, with the bytes read so far and the rows done.
        if (progress)
            progress(reader.BytesRead(), row);
    }
    // A reader error that ended the loop makes the whole input an error, and RunBatch then
    // discards the partial output.
    if (!reader.Error().isEmpty())
        result.inputError = reader.Error();
    // A signal that arrived while the last row was being priced still marks the run as stopped.
    result.stopped = settings.stop && *settings.stop;
    return result;
}

namespace {
// The signal that stops a run (Ctrl-C, a terminal closed, kill): the run ends
// before its next row and takes its temporary file away, so the folder keeps
// the old results and no stray file.
volatile std::sig_atomic_t g_stopSignal = 0;

// Only stores the signal number in a volatile sig_atomic_t. The run reads the flag between rows
// and uses it for the exit status.
extern "C" void OnStopSignal(int sig)
{
    g_stopSignal = sig;
}

// Installs OnStopSignal for each stop signal on construction and restores the previous handlers on
// destruction, so they are active only while the object lives.
class TStopSignals
{
public:
    TStopSignals()
    {
        for (std::size_t k = 0; k < std::size(kSignals); ++k)
            old_[k] = std::signal(kSignals[k], OnStopSignal);
    }
    ~TStopSignals()
    {
        for (std::size_t k = 0; k < std::size(kSignals); ++k)
            std::signal(kSignals[k], old_[k]);
    }

private:
#ifdef SIGHUP
    // SIGHUP is used only where the platform defines it.
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
    static constexpr int kSignals[] = {SIGINT, SIGTERM};
#endif
    // The previous handlers, one for each kSignals entry in the same order.
    void (*old_[std::size(kSignals)])(int) = {};
};

// A bar on standard error, by the share of the input read.
class TRowsBar
{
public:
    TRowsBar(QTextStream &err, qint64 size) : bar_(err), size_(size) {}
    void operator()(qint64 bytes, qint64 rows)
    {
        // E.g. 5,000 of 20,000 bytes read gives 25. qMin caps the value at 100, and an unknown
        // size (0) keeps the bar at 0 while the row count still advances.
        const int pct = size_ > 0 ? int(qMin<qint64>(100, bytes * 100 / size_)) : 0;
        // The bar is redrawn when the percentage changes or after 1000 more rows, so a large file
        // still shows its row count moving within one percent.
        if (pct == last_ && rows - lastRows_ < 1000)
            return;
        last_ = pct;
        lastRows_ = rows;
        bar_.Draw(pct, QString::number(rows) + QStringLiteral(" rows"));
    }

private:
    TTerminalBar bar_;
    qint64 size_;
    // -1 never equals a percentage, so the first call always draws.
    int last_ = -1;
    qint64 lastRows_ = 0;
};
} // namespace

// Parses options and checks the folders before opening the database. Usage and setup failures
// return 2, before any output file is touched.
int RunBatch(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "One two-city comparison per row of a CSV file, priced as `movara compare` prices it.\n"
        "Input columns (header line; comma or semicolon; UTF-8 or Latin-1):\n"
        "  base, dest          area names as compare takes them (\"Houston, TX\")\n"
        "  earnings            annual earnings in the base display currency\n"
        "  currency            that currency (a country; default the base area's)\n"
        "  own                 own or rent (yes/no)\n"
        "  sqft, family, autos, miles, auto_value\n"
        "  total_cost_equals_earnings   on or off\n"
        "  tax_equalization    default, always or never\n"
        "  tax_residency, dest_currency  countries\n"
        "  id                  any text, carried through\n"
        "Empty cells take compare's defaults. Output: one row per input row, with an error column for\n"
        "rows that cannot be priced. Exit status 0 all rows priced, 1 some not, 2 nothing written."));
    p.addHelpOption();
    p.addOptions({QCommandLineOption(QStringLiteral("in"), QStringLiteral("The comparisons, a CSV file."),
                                     QStringLiteral("MOVES.csv")),
                  QCommandLineOption(QStringLiteral("out"), QStringLiteral("The results file (replaced when complete)."),
                                     QStringLiteral("RESULTS.csv")),
                  QCommandLineOption(QStringLiteral("json"), QStringLiteral("Write JSON Lines instead of CSV.")),
                  QCommandLineOption(QStringLiteral("pdf-dir"),
                                     QStringLiteral("Write each priced row's cost-of-living report "
                                                    "(MVCOLReport-<id or row>.pdf) into this folder."),
                                     QStringLiteral("DIR")),
                  DataOption()});
    if (!p.parse(args)) {
        err << "movara batch: " << p.errorText() << '\n';
        return 2;
    }
    if (p.isSet(QStringLiteral("help"))) {
        QString help = p.helpText();
        // Replaces the first line of Qt's generated help, its usage line, with one that names the
        // required options.
        help.replace(0, help.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: movara batch --in MOVES.csv --out RESULTS.csv [--json] [--pdf-dir DIR] [--data DIR]"));
        out << help;
        return 0;
    }
    if (!p.isSet(QStringLiteral("in")) || !p.isSet(QStringLiteral("out"))) {
        err << "movara batch: --in and --out are required\n";
        return 2;
    }
    TBatchSettings settings;
    settings.json = p.isSet(QStringLiteral("json"));
    settings.dataDir = DataDir(p);
    if (p.isSet(QStringLiteral("pdf-dir"))) {
        settings.pdfDir = p.value(QStringLiteral("pdf-dir"));
        // mkpath also creates missing parent folders. An unusable report folder is refused before
        // any input is read.
        if (!QDir().mkpath(settings.pdfDir) || !QFileInfo(settings.pdfDir).isWritable()) {
            err << "movara batch: cannot write into the folder " << settings.pdfDir << '\n';
            return 2;
        }
    }
    // The flag is cleared before the handlers go in, so a signal from an earlier run in the same
    // process cannot stop this one.
    g_stopSignal = 0;
    // The handlers stay installed until RunBatch returns, which covers the whole row loop.
    const TStopSignals stopSignals;
    settings.stop = &g_stopSignal;
    QFile in(p.value(QStringLiteral("in")));
    if (!in.open(QIODevice::ReadOnly)) {
        err << "movara batch: cannot read " << in.fileName() << ": " << in.errorString() << '\n';
        return 2;
    }
    try {
        // A failure to load the database throws EMovaraError, which the handler at the end reports
        // with exit 2.
        auto db = OpenDatabase(p);
        // The results take the old file's place only when complete.
        QSaveFile save(p.value(QStringLiteral("out")));
        // Without the direct-write fallback, QSaveFile never writes straight into the target, so
        // the old results stay whole until commit.
        save.setDirectWriteFallback(false);
        if (!save.open(QIODevice::WriteOnly)) {
            err << "movara batch: cannot write " << save.fileName() << ": " << save.errorString() << '\n';
            return 2;
        }
        // A pipe or other sequential input has no known size, so the bar gets 0 and shows rows
        // only.
        TRowsBar bar(err, in.isSequential() ? 0 : in.size());
        const bool terminal = TTerminalBar::StderrIsTerminal();
        // Progress is drawn only when standard error is a terminal. std::ref makes the
        // std::function call this bar, so its last-drawn state carries over between rows.
        const TBatchResult r = RunBatchRows(*db, in, save, settings,
                                            terminal ? std::function<void(qint64, qint64)>(std::ref(bar))
                                                     : std::function<void(qint64, qint64)>());
        if (r.stopped) {
            save.cancelWriting();
            err << "\nmovara batch: stopped; " << save.fileName() << " is left as it was\n";
            // E.g. SIGINT (2) gives exit status 130.
            return 128 + g_stopSignal;
        }
        if (!r.inputError.isEmpty()) {
            save.cancelWriting();
            err << "movara batch: " << in.fileName() << ": " << r.inputError << '\n';
            return 2;
        }
        // commit is attempted only when every row was written. The message uses the row writer's
        // error if there was one, else the save file's.
        if (!r.outputError.isEmpty() || !save.commit()) {
            save.cancelWriting();
            err << "movara batch: cannot write " << save.fileName() << ": "
                << (r.outputError.isEmpty() ? save.errorString() : r.outputError) << '\n';
            return 2;
        }
        if (r.priced < r.rows) {
            err << "movara batch: " << (r.rows - r.priced) << " of " << r.rows << " rows not priced\n";
            return 1;
        }
        return 0;
    } catch (const EMovaraError &e) {
        err << "movara batch: " << e.message() << '\n';
        return 2;
    }
}

// Checks the raw argv for the report option. The prefix match also accepts "--pdf-dir=DIR".
bool WantsBatchReports(int argc, char *argv[])
{
    if (argc < 2 || std::strcmp(argv[1], "batch") != 0)
        return false;
    for (int k = 2; k < argc; ++k)
        if (std::strncmp(argv[k], "--pdf-dir", 9) == 0)
            return true;
    return false;
}
