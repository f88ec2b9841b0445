#pragma once

#include "areas/records.h"

#include <memory>

class TRaData;
class TUserInputs;
class TCalcCosts;

// The engine's process-wide objects: the area database it prices with, the
// current base and destination areas, the household inputs and the
// calculator, the housing assumptions and the tax settings. The program
// creates one; tests and the command line create their own.
class TEngineContext
{
public:
    explicit TEngineContext(TRaData &database);
    ~TEngineContext();
    TEngineContext(const TEngineContext &) = delete;
    TEngineContext &operator=(const TEngineContext &) = delete;

    // Creates the household inputs and the calculator; the base area must be
    // set first, as the inputs' defaults come from it.
    void CreateEngine();
    // Areas loaded from now on get their housing assumptions from the engine.
    void InstallHouseDefaultsHook();

    TRaData &db;

    TCityDataRecord baseCity;
    TCityDataRecord destCity;

    // 0 default rule (base areas of countries 222 and 60), 1 always, 2 never.
    int taxEqualization = 0;

    // The country whose income-tax method applies; all zeros until the first
    // base area is taken.
    TCountryFileRec taxResidency;
    bool taxResidencyFixed = false;

    THouseUserRecord houseDefaults = THouseUserRecord::defaults();
    THouseUserRecord savedBase = THouseUserRecord::defaults();
    THouseUserRecord savedDest = THouseUserRecord::defaults();

    std::unique_ptr<TUserInputs> inputs;
    std::unique_ptr<TCalcCosts> calc;

private:
    bool hookInstalled_ = false;
};
