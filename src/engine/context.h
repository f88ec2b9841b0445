#pragma once

#include "areas/records.h"

#include <functional>

class TRaData;

// The program-wide choices every price starts from: the tax equalization
// option, the country of tax residency and the housing assumptions.
struct TEngineSettings
{
    // 0 default rule (base areas of countries 222 and 60), 1 always, 2 never.
    int taxEqualization = 0;

    // The country whose income-tax method applies; all zeros until the first
    // base area is taken.
    TCountryFileRec taxResidency;
    bool taxResidencyFixed = false;

    THouseUserRecord houseDefaults = THouseUserRecord::defaults();
    THouseUserRecord savedBase = THouseUserRecord::defaults();
    THouseUserRecord savedDest = THouseUserRecord::defaults();
};

// The engine's process-wide objects: the area database it prices with and
// the settings above. Areas, households and results belong to whoever prices
// (the two-city cycle, the table, the commands); the program creates one
// context, tests and the command line create their own.
class TEngineContext : public TEngineSettings
{
public:
    explicit TEngineContext(TRaData &database);
    // A context of its own with the given settings (no hook installed).
    TEngineContext(TRaData &database, const TEngineSettings &settings);
    ~TEngineContext();
    TEngineContext(const TEngineContext &) = delete;
    TEngineContext &operator=(const TEngineContext &) = delete;

    // Areas loaded from now on get their housing assumptions from the engine,
    // at the earnings earnUS gives (80,000 US dollars without it).
    void InstallHouseDefaultsHook(std::function<long double()> earnUS = {});

    // The settings as the user or the stored settings set them.
    void SetTaxEqualization(int option) { taxEqualization = option; }
    void SetSavedHousing(const THouseUserRecord &base, const THouseUserRecord &dest);

    TRaData &db;

private:
    bool hookInstalled_ = false;
};
