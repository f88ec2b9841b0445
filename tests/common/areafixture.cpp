/*
 * Builds fixture area databases with the data builder from CSV source tables. Before building, it
 * can edit a copy of those tables: a new data date in release.csv, changed area fields in
 * area_records.csv, or extra lines appended to any table. TFixture only records the edits; each
 * Write or DataFor call runs the whole build again from the source folder, so edits added between
 * calls take effect on the next one. Every failure ends the run with qFatal rather than returning
 * an error: an unreadable file, a missing column or row, a refused source or a failed save.
 */
#include "common/areafixture.h"

#include "databuilder.h"
#include "sourcetable.h"

#include "base/fileutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray ReadOrDie(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture: %s: %s", qPrintable(path), qPrintable(f.errorString()));
    return f.readAll();
}

// Parent folders are made first, so a path inside a folder that does not exist yet can still be
// written.
void SaveOrDie(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !SaveFileAtomically(path, bytes, &error))
        qFatal("fixture: %s: %s", qPrintable(path), qPrintable(error));
}

// Quotes a field only when it holds a comma or a double quote, and doubles each quote inside: a"b
// becomes "a""b". Other fields pass unquoted, even ones that hold line breaks.
QString JoinCsv(const QStringList &fields)
{
    QStringList out;
    for (QString f : fields) {
        if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')))
            f = QLatin1Char('"') + f.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        out << f;
    }
    return out.join(QLatin1Char(','));
}

// Sets `column` to `value` on the rows of a source table whose `keyColumn`
// holds `key`; a key no row holds stops the run, so a test cannot change
// nothing by a typing slip.
void EditTable(const QString &path, const QString &keyColumn, const QString &key, const QString &column,
               const QString &value)
{
    // Splitting on line ends leaves a trailing empty element when the file ends with one; the join
    // at the end restores it.
    QStringList lines = QString::fromUtf8(ReadOrDie(path)).split(QLatin1Char('\n'));
    QStringList header;
    TSourceTable::splitLine(lines.value(0), header);
    // An empty file gives an empty header, so both lookups fail and the run stops.
    const qsizetype keyAt = header.indexOf(keyColumn), at = header.indexOf(column);
    if (keyAt < 0 || at < 0)
        qFatal("fixture: %s has no column %s or %s", qPrintable(path), qPrintable(keyColumn), qPrintable(column));
    bool found = false;
    // Every row holding the key is changed, not only the first.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList fields;
        // Empty lines and lines that splitLine refuses are left exactly as they were.
        if (lines.at(i).isEmpty() || !TSourceTable::splitLine(lines.at(i), fields) || fields.value(keyAt) != key)
            continue;
        fields[at] = value;
        lines[i] = JoinCsv(fields);
        found = true;
    }
    if (!found)
        qFatal("fixture: %s has no row %s", qPrintable(path), qPrintable(key));
    SaveOrDie(path, lines.join(QLatin1Char('\n')).toUtf8());
}

QList<TBuiltFile> Build(const QString &sourceDir)
{
    try {
        return TDataBuilder(sourceDir).Build();
    } catch (const EMovaraError &e) {
        // qFatal ends the process, so no value is needed after the catch.
        qFatal("fixture: %s", qPrintable(e.message()));
    }
}

QByteArray FileOf(const QList<TBuiltFile> &files, const QString &name)
{
    for (const TBuiltFile &f : files) {
        if (f.path == name)
            return f.bytes;
    }
    qFatal("fixture: the build made no %s", qPrintable(name));
}

// changes and rows are taken as auto, so the private TChange and TRow lists of TFixture can be
// passed without this function naming their types.
QList<TBuiltFile> BuildFixture(const QString &name, const QString &dataDate, const auto &changes, const auto &rows)
{
    const QString source = QStringLiteral(MOVARA_FIXTURES_DIR "/") + name;
    // With no edits, the fixture folder is built in place and no copy is made.
    if (dataDate.isEmpty() && changes.isEmpty() && rows.isEmpty())
        return Build(source);
    // Changes go into a copy of the tables, built like any other source.
    QTemporaryDir copy;
    // Only the files of the folder are copied, not its subfolders.
    for (const QString &file : QDir(source).entryList(QDir::Files))
        SaveOrDie(copy.filePath(file), ReadOrDie(source + QLatin1Char('/') + file));
    if (!dataDate.isEmpty())
        EditTable(copy.filePath(QStringLiteral("release.csv")), QStringLiteral("key"), QStringLiteral("data_date"),
                  QStringLiteral("value"), dataDate);
    for (const auto &c : changes)
        EditTable(copy.filePath(QStringLiteral("area_records.csv")), QStringLiteral("name"), c.area, c.field,
                  QString::number(c.value));
    for (const auto &r : rows) {
        QByteArray table = ReadOrDie(copy.filePath(r.table));
        // A table that does not end in a line end gets one first, so the appended line starts a
        // new row.
        if (!table.isEmpty() && !table.endsWith('\n'))
            table += '\n';
        SaveOrDie(copy.filePath(r.table), table + r.line.toUtf8() + '\n');
    }
    // The copy is deleted when this function returns, after the build has read it into memory.
    return Build(copy.path());
}

} // namespace

void TFixture::SetAreaField(const QString &area, const QString &field, qint64 value)
{
    changes_.append({area, field, value});
}

void TFixture::AppendRow(const QString &table, const QString &line)
{
    rows_.append({table, line});
}

void TFixture::Write(const QString &dir) const
{
    for (const TBuiltFile &f : BuildFixture(name_, dataDate, changes_, rows_))
        SaveOrDie(dir + QLatin1Char('/') + f.path, f.bytes);
}

// Walks the index entries in order, numbering them from 1, and reads the record of the k-th entry
// at TCityDataFileRec::offset(k) in the data file. The index bytes go through ScrambleCityIndex
// before any decoding. A decode that uses no bytes ends the walk, and an area that is never found
// stops the run.
TcolDataType TFixture::DataFor(const QString &area) const
{
    const QList<TBuiltFile> files = BuildFixture(name_, dataDate, changes_, rows_);
    QByteArray idx = FileOf(files, QStringLiteral("KVOMVDAT.IDX"));
    const QByteArray dat = FileOf(files, QStringLiteral("KVOMV.DAT"));
    ScrambleCityIndex(idx);
    qsizetype at = 0;
    for (std::uint32_t k = 1; at < idx.size(); ++k) {
        TCityIndexEntry e;
        const int used = TCityIndexEntry::decode(idx.constData() + at, idx.size() - at, e);
        if (used == 0)
            break;
        at += used;
        if (e.name == area) {
            TcolDataType d;
            TCityDataFileRec::decode(dat.constData() + TCityDataFileRec::offset(k), k, d);
            return d;
        }
    }
    qFatal("fixture: no area %s", qPrintable(area));
}
