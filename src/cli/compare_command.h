#pragma once

#include <QStringList>
#include <QTextStream>

// movara compare --base NAME --dest NAME [inputs...] [--json]: the two-city
// comparison's calculation cycle and its table.
// --pdf FILE writes the cost-of-living report, --export DIR the report set
// (the paths written are printed); --personalize FILE.PRF the prepared-for
// lines. The reports draw text, so these need a QGuiApplication.
int RunCompare(const QStringList &args, QTextStream &out, QTextStream &err);
// The command line asks for report files (the GUI application is needed).
bool WantsCompareReports(int argc, char *argv[]);
// movara tables --json: the family tax tables and the default state rows.
int RunTables(const QStringList &args, QTextStream &out, QTextStream &err);
