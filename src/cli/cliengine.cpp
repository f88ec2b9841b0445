/*
 * Builds a command's engine: the database loaded read-only, a context created over it, and the
 * house-defaults hook installed.
 */
#include "cli/cliengine.h"

#include "cli/clidata.h"

#include "areas/areadatabase.h"
#include "engine/context.h"

TCliEngine OpenEngine(const QCommandLineParser &parser, TUserMessages *messages)
{
    TCliEngine e;
    e.db = OpenDatabase(parser, messages);
    e.ctx = std::make_unique<TEngineContext>(*e.db);
    e.ctx->InstallHouseDefaultsHook();
    return e;
}
