#pragma once

#include "areas/records.h"

#include <QCommandLineParser>

#include <functional>
#include <memory>

class TRaData;
class TEngineContext;
class TUserMessages;

// A command's engine, set up as the program sets up its own: the area
// database read-only, the house-defaults hook, and the household inputs and
// calculator created for a base area.
struct TCliEngine
{
    std::unique_ptr<TRaData> db;
    std::unique_ptr<TEngineContext> ctx;   // goes before db
};

// The base area is the one chooseBase finds in the database (it throws when
// there is none), else the United States average. messages, when given,
// presents the database's load and save messages (a command's prefix).
TCliEngine OpenEngine(const QCommandLineParser &parser,
                      const std::function<TCityDataRecord(TRaData &)> &chooseBase = {},
                      TUserMessages *messages = nullptr);
