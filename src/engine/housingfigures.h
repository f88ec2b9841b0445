#pragma once

#include "areas/records.h"

#include <array>

class TCountries;

// One side of the housing-assumptions dialog without its widgets: the seven
// entries as shown (percentages, years, display-currency utilities) and the
// figures they give.
struct THousePanelFigures
{
    long double housePrice = 0, loan = 0, interest = 0, principal = 0, payments = 0;
    long double pTax = 0, main = 0, ins = 0, util = 0, total = 0;
};

class THousePay
{
public:
    // Entry numbers are the user-set flag numbers 1..7 of THouseUserRecord.
    enum { EntMort = 1, EntIntr, EntPTax, EntMain, EntIns, EntTerm, EntUtil, EntCount = 7 };

    THousePay(const TCountries &countries, const TCityDataRecord &city, long double houseValue);

    // Fills the entries from the assumptions being edited (InitHousePay after
    // the area's defaults were applied).
    void LoadEntries();
    // Stores the entries into the assumptions and computes the figures.
    THousePanelFigures Update();
    // An entry the user changed: marks it user-set.
    void EntryChanged(int tag, long double value);

    long double Entry(int tag) const { return entries_[std::size_t(tag)]; }
    void SetEntry(int tag, long double v) { entries_[std::size_t(tag)] = v; }
    bool UserSet(int tag) const { return houseTemp.user[std::size_t(tag - 1)]; }
    // The utilities limit: 999,999 at the display currency's current rate.
    long double MaxUtilities() const;
    // The unit factor from data dollars to the display currency (stored).
    long double Factor() const;

    TCityDataRecord cityData;
    THouseUserRecord houseTemp;
    long double houseVal = 0;

private:
    const TCountries &countries_;
    std::array<long double, EntCount + 1> entries_{};
};
