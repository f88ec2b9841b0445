#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <functional>

class QIODevice;
class TRaData;

// movara batch --in MOVES.csv --out RESULTS.csv [--json] [--pdf-dir DIR]:
// one two-city comparison per input row, priced exactly as `movara compare`
// prices it, one result row per input row. Exit status 0 when every row was
// priced, 1 when some were not, 2 when nothing was written (the input cannot
// be read, an option is refused).
int RunBatch(const QStringList &args, QTextStream &out, QTextStream &err);
// The command line asks for report files (the GUI application is needed).
bool WantsBatchReports(int argc, char *argv[]);

struct TBatchSettings
{
    bool json = false;     // JSON Lines instead of CSV
    QString pdfDir;        // when set, each priced row's report goes there
    QString dataDir;       // the data folder of the reports
    // When set, the run stops before the next row once it is not 0.
    const volatile std::sig_atomic_t *stop = nullptr;
};

struct TBatchResult
{
    qint64 rows = 0;       // data rows read
    qint64 priced = 0;
    QString inputError;    // the input cannot be read (nothing is complete)
    QString outputError;   // the output cannot be written
    bool stopped = false;  // stopped by *stop before the end of the input
};

// The rows of `in` priced into `out`; progress (if set) is told the bytes of
// the input read and the rows done after every row.
TBatchResult RunBatchRows(TRaData &db, QIODevice &in, QIODevice &out, const TBatchSettings &settings,
                          const std::function<void(qint64 bytes, qint64 rows)> &progress = {});

// The file-name part of a row's report: the id, else the row number, with
// everything that could leave the folder or trouble a file system replaced.
QString BatchReportName(const QString &id, qint64 row);
