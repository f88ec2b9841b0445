#pragma once

#include "engine/context.h"

#include <memory>

class TUserInputs;
class TCalcCosts;

// One calculation's working set inside the engine: the settings it prices
// with, its base and destination areas, its household inputs and its
// calculator. The pricing function makes one per call; nothing outside the
// engine (but its tests) holds one.
class TCalcContext : public TEngineContext
{
public:
    explicit TCalcContext(TRaData &database);
    explicit TCalcContext(const TEngineContext &settings);
    ~TCalcContext();

    // Creates the household inputs (at their defaults) and the calculator;
    // the base area must be set first, as the inputs' defaults come from it.
    void CreateEngine();

    TCityDataRecord baseCity;
    TCityDataRecord destCity;

    std::unique_ptr<TUserInputs> inputs;
    std::unique_ptr<TCalcCosts> calc;
};
