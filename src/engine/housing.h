#pragma once

#include "areas/records.h"

class TEngineContext;

// Puts the housing assumptions into an area record before a calculation:
// the area's default rates into the house defaults, then (reset) the house
// defaults or (saved) the saved base or destination assumptions, then the
// area's defaults for every rate the user did not set.
void SetHouseDefaults(TEngineContext &ctx, TCityDataRecord &city, bool reset, bool saved, long double e,
                      bool isBase);

// Whole-dollar monthly payment (stored); 0 without interest, term or loan.
long double MonthlyMortgagePayment(const THouseUserRecord &house, double value);
// Principal repaid in the first twelve payments (stored); 0 without interest or term.
long double FirstYearPrincipal(const THouseUserRecord &house, double value);
