#pragma once

#include "areas/records.h"

#include <array>
#include <cstdint>

class TEngineContext;
class TCalcContext;
class TUserInputs;

// Cost categories 1..12.
enum TCostCategory : int {
    CatHousing = 1, CatTaxes, CatConsumables, CatTransport, CatHealth, CatMisc,
    CatHomeValue, CatTotal, CatPctNational, CatPerDiemLodging, CatPerDiemFood, CatPctBase,
    CatCount = 12
};

// One cost category of one area.
struct TCostValue
{
    Real48 v;      // in the area's display currency
    Real48 usv;    // in current US dollars (the user's amount when usr)
    Real48 defv;   // default, in US dollars at the data's base exchange rate
    bool usr = false;
};

// Twelve categories, numbered 1..12.
struct TCostArray
{
    std::array<TCostValue, CatCount> c{};
    TCostValue &operator[](int i) { return c[std::size_t(i - 1)]; }
    const TCostValue &operator[](int i) const { return c[std::size_t(i - 1)]; }
};

// Spending of category row (1..6) at earnings e on data segment s (stored).
long double CategoryCost(const TcolDataType &data, int row, int s, long double e);
// Per-diem amounts the area falls short of the national pattern at 24,000,
// in the display currency; never negative.
long double PerDiemLodgingShortfall(TEngineContext &ctx, const TCityDataRecord &city, int currency);
long double PerDiemFoodShortfall(TEngineContext &ctx, const TCityDataRecord &city, int currency);
// Running cost of one mile in current US dollars.
long double MileageRate(const TCalcContext &ctx, int cntryIdx, int stateCode);

// Annual costs of the national average, the base area and the destination.
class TCalcCosts
{
public:
    TCalcCosts(TCalcContext &ctx, TUserInputs &usrInp);

    void InitBase(TCityDataRecord &baseCity, bool miscAdj, std::uint8_t pToCityCtryIdx);
    void CalcDestCityCol(const TCityDataRecord &baseCity, TCityDataRecord &destCity);
    void Calculate(TCityDataRecord &city, TCostArray &costs, int cityIdx);
    // Converts the categories from firstStale on (those before it are
    // current), then adds up the totals.
    void AddUpTotals(const TCityDataRecord &city, TCostArray &costs, bool national, int firstStale = CatHousing);
    void ConvertCosts(const TCityDataRecord &city, TCostArray &costs, int first, int last) const;
    void Consumables(TCostValue &cRec, const TCityDataRecord &city) const;
    void Services(TCostValue &cRec, const TCityDataRecord &city) const;
    void TransMod(TCostValue &cRec, const TCityDataRecord &city, bool national) const;
    void CalcHouseVal(TCityDataRecord &city, TCostArray &costs, bool national);
    void TaxMod(TCostArray &costs, const TCityDataRecord &city) const;
    // Clears the user-set flags of the base array (0) or the destination's.
    void DefaultAllCosts(int i);

    TUserInputs &fUserInfo;
    Real48 fMiscAdj;
    Real48 fNatEarn;
    std::uint8_t fStruc = 0;
    TCityDataRecord fNatCity;
    std::uint8_t baseCityCntryIdx = UsCountryIdx;
    std::uint8_t toCityCntryIdx = CanadaCountryIdx;
    TCostArray fDestCost;
    TCostArray fNatCost;
    TCostArray fBaseCost;
    TCostArray fDiffCost;
    TCityDataRecord fBaseCity;
    bool TaxEqualize = false;

private:
    long double Utilities(TCityDataRecord &city, bool national) const;
    long double FamilyUtilities(long double util) const;
    void FamilyAdjust(TCostValue &cRec, const TCityDataRecord &city, long double share) const;

    TCalcContext &ctx_;
};
