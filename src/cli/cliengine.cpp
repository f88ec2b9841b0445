#include "cli/cliengine.h"

#include "cli/clidata.h"

#include "areas/areadatabase.h"
#include "engine/context.h"

TCliEngine OpenEngine(const QCommandLineParser &parser, const std::function<TCityDataRecord(TRaData &)> &chooseBase,
                      TUserMessages *messages)
{
    TCliEngine e;
    e.db = OpenDatabase(parser, messages);
    e.ctx = std::make_unique<TEngineContext>(*e.db);
    e.ctx->InstallHouseDefaultsHook();
    e.ctx->baseCity = chooseBase ? chooseBase(*e.db) : e.db->USNatCity();
    e.ctx->CreateEngine();
    return e;
}
