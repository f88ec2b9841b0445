#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <memory>

class TRaData;

// The data folder every command reads: --data DIR, else where the program
// would find it.
QCommandLineOption DataOption();
QString DataDir(const QCommandLineParser &parser);
// Loads the area database for reading only: the command line writes nothing,
// neither the country table nor the averages store.
std::unique_ptr<TRaData> OpenDatabase(const QCommandLineParser &parser);

// "Houston, TX" as "Houston, Texas": the text after the last comma expanded
// when it is a state or province abbreviation; otherwise the name unchanged.
QString ExpandStateAbbrev(const TRaData &db, const QString &name);
// The city search of the area input dialog (prefix, rewrites, renames);
// when it fails, again with the state abbreviation expanded.
bool BinFindCity(TRaData &db, const QString &name, int &idx);
