#include "screens/table/batchexport.h"

#include "areas/cities.h"
#include "areas/radata.h"
#include "base/filelock.h"
#include "base/textutil.h"
#include "engine/context.h"
#include "screens/table/citytable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {
// Lines go to disk in blocks of this many areas; the partial file of a
// failed run holds every block that was written whole.
constexpr int kBlockAreas = 256;
constexpr char kEol[] = "\r\n";

// The system's reason for a failed write: errno's when the system gave one
// (a short write on a full disk, or a failing fsync, leaves Qt's text at
// "Unknown error"), else Qt's.
QString FailureReason(const QFile &f, int savedErrno)
{
    return savedErrno != 0 ? qt_error_string(savedErrno) : f.errorString();
}

// Writes data whole (and to the disk with sync); on failure savedErrno
// receives the system's error. A short write is continued, so that a full
// disk answers with its reason.
bool WriteBlock(QFile &f, const QByteArray &data, bool sync, int &savedErrno)
{
    savedErrno = 0;
#ifdef Q_OS_WIN
    bool ok = f.write(data) == data.size() && f.flush();
    ok = ok && (!sync || FlushFileBuffers(HANDLE(_get_osfhandle(f.handle()))) != 0);
    if (!ok)
        savedErrno = errno;
    return ok;
#else
    if (!f.flush()) {
        savedErrno = errno;
        return false;
    }
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(f.handle(), p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            savedErrno = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    int rc = 0;
    while (sync && (rc = ::fsync(f.handle())) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        savedErrno = errno;
        return false;
    }
    return true;
#endif
}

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

// Replaces `to` by `from` in one step.
bool ReplaceFile(const QString &from, const QString &to, QString *why)
{
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok && why)
        *why = qt_error_string(int(GetLastError()));
    return ok;
#else
    const bool ok = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    if (!ok && why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return ok;
#endif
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

    // Written next to the user's file (so that the final rename stays on one
    // file system) under a name no one can predict.
    QTemporaryFile temp(info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral(".XXXXXX")
                        + QLatin1String(kTempSuffix));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        result.error = QStringLiteral("Cannot create a file in %1: %2")
                           .arg(QDir::toNativeSeparators(info.absolutePath()), temp.errorString());
        return result;
    }
    const QString tempName = temp.fileName();
    auto fail = [&](TBatchExportResult::Status status, const QString &error) {
        result.status = status;
        result.error = error;
        temp.close();
        const QString partial = result.file + QStringLiteral(".partial");
        QString why;
        if (ReplaceFile(tempName, partial, &why)) {
            result.partialFile = partial;
        } else {
            QFile::remove(tempName);
            result.error += QStringLiteral("\rThe lines written so far could not be kept in %1: %2")
                                .arg(QDir::toNativeSeparators(partial), why);
        }
        return result;
    };
    int failure = 0;
    auto writeError = [&] {
        return QStringLiteral("Error writing to the file: %1 (%2)")
            .arg(QDir::toNativeSeparators(result.file), FailureReason(temp, failure));
    };

    table.Clear(true);
    QByteArray block = BatchExportHeader(table).toLatin1() + kEol;
    int pending = 0;
    for (int i = 1; i <= result.total; ++i) {
        if (progress && (i % 32 == 1) && !progress->Progress(i - 1, result.total)) {
            if (!WriteBlock(temp, block, true, failure))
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
            if (!WriteBlock(temp, block, false, failure))
                return fail(TBatchExportResult::Status::Failed, writeError());
            result.lines += pending;
            pending = 0;
            block.clear();
        }
    }
    if (!WriteBlock(temp, block, true, failure))
        return fail(TBatchExportResult::Status::Failed, writeError());
    result.lines += pending;
    if (progress)
        progress->Progress(result.total, result.total);
    // A finished export is an ordinary file, not a private temporary one.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    temp.close();
    QString why;
    if (!ReplaceFile(tempName, result.file, &why))
        return fail(TBatchExportResult::Status::Failed,
                    QStringLiteral("Cannot replace %1: %2").arg(QDir::toNativeSeparators(result.file), why));
    result.status = TBatchExportResult::Status::Finished;
    return result;
}
