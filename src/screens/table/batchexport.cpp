#include "screens/table/batchexport.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "base/durablefile.h"
#include "base/filelock.h"
#include "base/textutil.h"
#include "engine/context.h"
#include "screens/table/citytable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {
// Lines go to disk in blocks of this many areas; the partial file of a
// failed run holds every block that was written whole.
constexpr int kBlockAreas = 256;
constexpr char kEol[] = "\r\n";

// "<name>.XXXXXX.movara-tmp": the pattern of the export's temporary files,
// so that those a killed run left behind can be told from the user's files.
constexpr char kTempSuffix[] = ".movara-tmp";

// Removes the temporary files of earlier runs into the same file. Called
// under the export's lock, so none of them belongs to a running export.
void RemoveStaleTemps(const QFileInfo &target)
{
    const QRegularExpression pattern(QStringLiteral("^%1\\.[A-Za-z0-9]{6}%2$")
                                         .arg(QRegularExpression::escape(target.fileName()),
                                              QRegularExpression::escape(QLatin1String(kTempSuffix))));
    const QDir dir = target.absoluteDir();
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (pattern.match(f.fileName()).hasMatch() && !f.isSymLink())
            QFile::remove(f.absoluteFilePath());
    }
}
} // namespace

QString TBatchExportResult::Message() const
{
    switch (status) {
    case Status::Finished:
        return QStringLiteral("finished.");
    case Status::Cancelled:
        return QStringLiteral("Export cancelled after %1 of %2 areas. The lines written so far are in %3; %4 was not changed.")
            .arg(lines).arg(total).arg(QDir::toNativeSeparators(partialFile), QDir::toNativeSeparators(file));
    case Status::Failed:
        break;
    }
    QString text = error;
    if (!partialFile.isEmpty())
        text += QStringLiteral("\rThe lines written so far (%1 of %2 areas) are in %3; %4 was not changed.")
                    .arg(lines).arg(total).arg(QDir::toNativeSeparators(partialFile), QDir::toNativeSeparators(file));
    return text;
}

bool ExportAccessWordMatches(const QString &typed, const QString &word)
{
    return !word.isEmpty() && typed.toLower() == word.toLower();
}

QString BatchExportHeader(const TCityTable &table)
{
    QString line = QStringLiteral("city,");
    for (int i = 1; i <= TCityTable::Levels; ++i)
        line += FormatNumber(table.Earn(i).v, 0, 0) + QLatin1Char(',');
    return line + QStringLiteral("average");
}

QString BatchExportLine(const TCityTable &table, int row)
{
    QString line = table.AreaName(row);
    line.replace(QLatin1String(", "), QLatin1String(","));
    line += QLatin1Char(',');
    for (int i = 1; i <= TCityTable::CellCount; ++i)
        line += FormatNumber(table.Cell(row, i), 0, 0) + QLatin1Char(',');
    return line;
}

TBatchExportResult RunBatchExport(TCityTable &table, const QString &fileName, IBatchProgress *progress)
{
    TBatchExportResult result;
    const QFileInfo info(fileName);
    result.file = info.absoluteFilePath();
    TCities &cities = table.Context().db.Cities();
    result.total = cities.GetAreaCount();

    // The run would post one usage record per area; it posts none.
    TActivitySink *sink = table.ActivitySink();
    const QString screenName = table.ActivityScreenName();
    table.SetActivitySink(nullptr, screenName);
    const auto restoreSink = qScopeGuard([&] { table.SetActivitySink(sink, screenName); });

    // One export into a file at a time; what a killed one left behind goes.
    const TFileLock lock(result.file);
    if (!lock.IsLocked()) {
        result.error = lock.ErrorMessage();
        return result;
    }
    RemoveStaleTemps(info);

    // Written next to the user's file and put in place when whole; the lines
    // of a run that stops go to "<file>.partial" instead.
    TDurableFile out(result.file, QLatin1String(kTempSuffix));
    if (!out.open()) {
        result.error = QStringLiteral("Cannot create a file in %1: %2")
                           .arg(QDir::toNativeSeparators(info.absolutePath()), out.errorString());
        return result;
    }
    auto fail = [&](TBatchExportResult::Status status, const QString &error) {
        result.status = status;
        result.error = error;
        const QString partial = result.file + QStringLiteral(".partial");
        if (out.keepAs(partial))
            result.partialFile = partial;
        else
            result.error += QStringLiteral("\rThe lines written so far could not be kept in %1: %2")
                                .arg(QDir::toNativeSeparators(partial), out.errorString());
        return result;
    };
    auto writeError = [&] {
        return QStringLiteral("Error writing to the file: %1 (%2)")
            .arg(QDir::toNativeSeparators(result.file), out.errorString());
    };

    table.Clear(true);
    QByteArray block = BatchExportHeader(table).toLatin1() + kEol;
    int pending = 0;
    for (int i = 1; i <= result.total; ++i) {
        if (progress && (i % 32 == 1) && !progress->Progress(i - 1, result.total)) {
            if (!out.write(block, true))
                return fail(TBatchExportResult::Status::Failed, writeError());
            result.lines += pending;
            return fail(TBatchExportResult::Status::Cancelled, QString());
        }
        const TCityPtr entry = cities.IndexEntry(i);
        if (!entry)
            continue;
        const TCityDataRecord city = cities.LoadCityColData(*entry, false);
        table.ClearRow(1);
        table.InsertDestCity(city, 1);
        block += BatchExportLine(table, 1).toLatin1() + kEol;
        if (++pending == kBlockAreas) {
            if (!out.write(block, false))
                return fail(TBatchExportResult::Status::Failed, writeError());
            result.lines += pending;
            pending = 0;
            block.clear();
        }
    }
    if (!out.write(block, true))
        return fail(TBatchExportResult::Status::Failed, writeError());
    result.lines += pending;
    if (progress)
        progress->Progress(result.total, result.total);
    // A finished export is an ordinary file, not a private temporary one.
    if (!out.commit(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::ReadOther))
        return fail(TBatchExportResult::Status::Failed,
                    QStringLiteral("Cannot replace %1: %2").arg(QDir::toNativeSeparators(result.file), out.errorString()));
    result.status = TBatchExportResult::Status::Finished;
    return result;
}
