#pragma once

#include <QStringList>
#include <QTextStream>

// movara export-all --base NAME [...] --out FILE.csv: the all-areas export of
// the table screens, the same file for the same settings.
int RunExportAll(const QStringList &args, QTextStream &out, QTextStream &err);
