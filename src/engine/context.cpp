/*
 * Builds the engine's context objects. TEngineContext holds the database reference and the
 * settings, and can install a database hook that fills each loaded area's housing assumptions
 * through SetHouseDefaults. TCalcContext adds a user-inputs object and a cost calculator, which
 * CreateEngine makes in that order because the calculator keeps a reference to the inputs.
 */
#include "engine/context.h"

#include "areas/areadatabase.h"
#include "engine/calccontext.h"
#include "engine/calccosts.h"
#include "engine/housing.h"
#include "engine/userinputs.h"

TEngineContext::TEngineContext(TRaData &database)
    : db(database)
{
}

TEngineContext::TEngineContext(TRaData &database, const TEngineSettings &settings)
    : TEngineSettings(settings), db(database)
{
}

TEngineContext::~TEngineContext()
{
    // The database may outlive us; it must not call back into a dead context.
    if (hookInstalled_)
        db.SetHouseDefaultsHook({});
}

void TEngineContext::InstallHouseDefaultsHook(std::function<long double()> earnUS)
{
    // The lambda captures this, which is why the destructor clears the hook. Reset and saved are
    // both true, so the saved base or destination assumptions replace the area's record.
    db.SetHouseDefaultsHook([this, earnUS = std::move(earnUS)](TCityDataRecord &city, bool isBaseCity) {
        SetHouseDefaults(*this, city, true, true, earnUS ? earnUS() : 80000.0L, isBaseCity);
    });
    hookInstalled_ = true;
}

void TEngineContext::SetSavedHousing(const THouseUserRecord &base, const THouseUserRecord &dest)
{
    savedBase = base;
    savedDest = dest;
}

TCalcContext::TCalcContext(TRaData &database)
    : TEngineContext(database)
{
}

TCalcContext::TCalcContext(const TEngineContext &settings)
    : TEngineContext(settings.db, settings)
{
}

TCalcContext::~TCalcContext() = default;

void TCalcContext::CreateEngine()
{
    inputs = std::make_unique<TUserInputs>(*this);
    calc = std::make_unique<TCalcCosts>(*this, *inputs);
}
