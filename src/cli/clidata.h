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
