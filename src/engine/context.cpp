#include "engine/context.h"

#include "areas/areadatabase.h"
#include "engine/calccosts.h"
#include "engine/housing.h"
#include "engine/numbers.h"
#include "engine/userinputs.h"

TEngineContext::TEngineContext(TRaData &database)
    : db(database)
{
}

TEngineContext::~TEngineContext()
{
    // The database may outlive us; it must not call back into a dead context.
    if (hookInstalled_)
        db.SetHouseDefaultsHook({});
}

void TEngineContext::CreateEngine()
{
    inputs = std::make_unique<TUserInputs>(*this);
    calc = std::make_unique<TCalcCosts>(*this, *inputs);
}

void TEngineContext::InstallHouseDefaultsHook()
{
    db.SetHouseDefaultsHook([this](TCityDataRecord &city, bool isBaseCity) {
        const long double e = inputs ? eng::L(inputs->fEarnUS) : 80000.0L;
        SetHouseDefaults(*this, city, true, true, e, isBaseCity);
    });
    hookInstalled_ = true;
}
