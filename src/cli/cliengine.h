#pragma once

#include <QCommandLineParser>

#include <memory>

class TRaData;
class TEngineContext;
class TUserMessages;

// A command's engine, set up as the program sets up its own: the area
// database read-only and the house-defaults hook.
struct TCliEngine
{
    std::unique_ptr<TRaData> db;
    std::unique_ptr<TEngineContext> ctx;   // goes before db
};

// messages, when given, presents the database's load and save messages (a
// command's prefix).
TCliEngine OpenEngine(const QCommandLineParser &parser, TUserMessages *messages = nullptr);
