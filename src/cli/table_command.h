#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>
#include <QTextStream>

class TRaData;
class TCityTable;

// movara table --base NAME --dest NAME [...]: the city table of the COL and
// per-diem screens, as text or JSON, saved to or loaded from a table file.
int RunTable(const QStringList &args, QTextStream &out, QTextStream &err);

// What `table` and `export-all` share: the options that set up the table
// (base area, levels, value type, per diem, currency, tax equalization) and
// applying them in the order the screens do. Raise EMovaraError with the
// message for a refused value.
QList<QCommandLineOption> TableSetupOptions();
void ApplyTableSetup(const QCommandLineParser &p, TRaData &db, TCityTable &table);
// The area named as the area input dialog finds it, or the error naming it.
struct TCityDataRecord;
TCityDataRecord FindTableArea(TRaData &db, const QString &name, bool isBase);
