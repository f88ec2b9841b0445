#pragma once

#include <QStringList>
#include <QTextStream>

// `movara find` and `movara area`: answer the process exit code.
int RunFind(const QStringList &args, QTextStream &out, QTextStream &err);
int RunArea(const QStringList &args, QTextStream &out, QTextStream &err);
