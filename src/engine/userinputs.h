#pragma once

#include "areas/records.h"

#include <QString>

#include <array>
#include <cstdint>

class TCalcContext;
class TCountries;

// Input numbers of the household profile (also the screen's field tags).
enum TInputNo : int { InpOwn = 1, InpSqFt, InpFamSize, InpAutos, InpAutoMpy, InpAutoVal, InpCount = 6 };

// One set of household profile inputs.
struct TInpDataRec
{
    bool fOwn = false;
    std::int32_t fSqFt = 0;
    std::uint8_t fFamSize = 0;
    std::uint8_t fFamSizeDisp = 0;   // defaults only: the family size offered
    std::uint8_t fAutos = 0;
    std::int32_t fAutoMpy = 0;
    Real48 fAutoValUS;
    Real48 fAutoVal;                 // in the inputs' currency
    std::array<bool, InpCount + 1> fUser{};   // 1..6: set by the user

    bool operator==(const TInpDataRec &o) const = default;
};

// The data earnings levels 1..5 in US dollars.
long double DataLevel(int j);

// The line through (level j, y1) and (level j + 1, y2); a flat line gets a
// tiny slope so that it can still be inverted.
void LineThrough(int j, long double y1, long double y2, long double &slope, long double &intercept);
// The area's spending at data level j (1..4) in US dollars (stored).
long double LevelSpending(const TcolDataType &data, int j);
// Earnings at which a household of the national average spends what one in
// the area spends at earnings e; answers the segment 1..3 used.
int NationalEquivalentEarnings(const TcolDataType &data, long double e, long double &natE);

// Profile bracket (1..4) of earnings e in US dollars.
int ProfileBracket(long double e);
// The default household profile for earnings e, shaped by the base area's country.
TInpDataRec DefaultProfile(const TCalcContext &ctx, long double e);
int MinSquareFeet(bool own);
// For a renter the smaller maximum of the calculator's two countries.
int MaxSquareFeet(const TCalcContext &ctx, bool own);
// A renter's maximum: the smaller of the two countries' maxima.
int MaxRenterSquareFeet(const TCountries &countries, int baseCntryIdx, int destCntryIdx);
int DefaultSquareFeet(const TCalcContext &ctx, bool own, long double e);

bool IsNorthAmerican(int cntryIdx);

// The household profile in force, its defaults and which inputs the user set.
class TUserInputs
{
public:
    // Earnings 80,000 US dollars, every input at its default.
    explicit TUserInputs(TCalcContext &ctx);
    // A household as it stands: nothing is recomputed.
    TUserInputs(TCalcContext &ctx, const TInpDataRec &user, const TInpDataRec &defaults, Real48 earnUS,
                Real48 earnings, std::uint8_t currency);

    int CalcDefSqFt() const;
    void SetDefault(int start, int stop, bool setDef, bool setUser);
    void SetAllDefaults(bool defAll);

    TInpDataRec fDefaults;
    TInpDataRec fUserInp;
    QString fIndivName;
    Real48 fEarnings;
    Real48 fEarnUS;
    std::uint8_t fCurrency = UsCountryIdx;

private:
    TCalcContext &ctx_;
};
