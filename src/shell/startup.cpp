#include "shell/startup.h"

#include "base/errors.h"
#include "base/progdir.h"
#include "areas/citytax.h"
#include "areas/countries.h"
#include "shell/core/appcontext.h"


namespace {
// The area database, in its load order; a missing or damaged file stops the
// start-up with the message naming it.
void loadDatabase(TAppContext &ctx)
{
    ctx.raData = TRaData::Load(ProgramDir());
    ctx.engine = std::make_unique<TEngineContext>(*ctx.raData);
    ctx.engine->InstallHouseDefaultsHook();
    ctx.dataDate = ctx.raData->Countries().DataDate();
    ctx.setShowAreaOption = [&ctx](int option) {
        if (ctx.raData)
            ctx.raData->SetShowAreaOption(static_cast<TAreaDataOptions>(option));
    };
}
}  // namespace

void InitializeUnits(TAppContext &ctx)
{
    ctx.programDir = ProgramDir();
    // The recent-files record the personalization reads; a failure here only
    // loses the remembered file name.
    PrepareRecentFile(ProgramDir());
    ctx.loadDatabase = loadDatabase;
}
