#pragma once

#include "base/settings.h"

#include <QString>

class TCityTable;

// The all-areas export of the table screens: every area of the city index in
// turn through row 1 of the table at its current settings, one CSV line each.
// The file is written under a temporary name and takes the place of the
// user's file only when the run is complete; the lines of a failed or
// cancelled run are kept in "<name>.partial".

// Told of the run's progress; answers false to cancel it. The screen shows a
// progress window, the command line a bar on standard error.
class IBatchProgress
{
public:
    virtual ~IBatchProgress() = default;
    virtual bool Progress(int done, int total) = 0;
};

struct TBatchExportResult
{
    enum class Status { Finished, Cancelled, Failed };
    Status status = Status::Failed;
    int lines = 0;            // data lines written
    int total = 0;            // areas in the index
    QString file;             // the file asked for (absolute)
    QString partialFile;      // where the lines of an incomplete run are kept
    QString error;            // what went wrong, naming the file

    bool ok() const { return status == Status::Finished; }
    // "finished." or the message of a cancelled or failed run.
    QString Message() const;
};

// The built-in access word; the setting "ExportAccessWord" may replace it.
inline constexpr const char *DefaultExportAccessWord = settings::ExportAccessWord.builtInDefault();
// The typed text, lower-cased, against the access word.
bool ExportAccessWordMatches(const QString &typed, const QString &word);

// "city,20000,40000,...,average" for the table's levels (no line end).
QString BatchExportHeader(const TCityTable &table);
// One data line of a table row (no line end): the name with ", " made ","
// and the six cells as whole numbers, each followed by ",".
QString BatchExportLine(const TCityTable &table, int row = 1);

// Runs the export into fileName (relative names against the current folder).
// The table is cleared first and holds the last area afterwards.
TBatchExportResult RunBatchExport(TCityTable &table, const QString &fileName, IBatchProgress *progress = nullptr);
