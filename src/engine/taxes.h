#pragma once

#include "areas/records.h"

class TEngineContext;

// The eighteen bracket limits in US dollars, k = 1..18.
long double TaxBracketLimit(int k);
// Default state rows: the United States (and every country outside North
// America) and Canada.
constexpr int DefaultUSTaxState = 222;
constexpr int DefaultCanadaTaxState = 39;

// Whether every destination pays the base area's income tax. Option 0 is the
// default rule (base areas of countries 222 and 60), 1 always, 2 never.
bool TaxEqualizes(int option, int baseCntryIdx);

// The residency follows the base area unless the user fixed it.
void SetTaxResidencyFromArea(TEngineContext &ctx, const TCityDataRecord &city);
// The user's choice of a country of residency; it stays until a new base area.
void FixTaxResidency(TEngineContext &ctx, int cntryIdx);
// A new base area chosen by the user: the residency follows it again.
void ReleaseTaxResidency(TEngineContext &ctx);

// True when the residency's scheme selects the state-bracket method.
bool UsesBracketTaxMethod(const TEngineContext &ctx);
// Income tax of a household with earnings e (US dollars) and family size f (stored).
long double IncomeTax(TEngineContext &ctx, const TCityDataRecord &taxCity, long double e, int f);
long double PayrollTax(bool inUS, double e);
