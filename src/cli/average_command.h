#pragma once

#include <QStringList>
#include <QTextStream>

// `movara average list|show|create|add|remove|delete|restore`: the user-defined
// averages on the same store and rules as the program's editor. Answers the
// process exit code: 0 done, 1 refused (message on err), 2 usage.
int RunAverage(const QStringList &args, QTextStream &out, QTextStream &err);
