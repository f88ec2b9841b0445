#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

// `movara find` and `movara area`: answer the process exit code.
int RunFind(const QStringList &args, QTextStream &out, QTextStream &err);
int RunArea(const QStringList &args, QTextStream &out, QTextStream &err);

class TRaData;
struct TCityRecord;
// The record `movara area --json` prints for an area.
QJsonObject AreaRecordJson(TRaData &db, const TCityRecord &area);
