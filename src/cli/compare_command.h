#pragma once

#include <QStringList>
#include <QTextStream>

// movara compare --base NAME --dest NAME [inputs...] [--json]: the two-city
// comparison's calculation cycle and its table.
int RunCompare(const QStringList &args, QTextStream &out, QTextStream &err);
// movara tables --json: the family tax tables and the default state rows.
int RunTables(const QStringList &args, QTextStream &out, QTextStream &err);
