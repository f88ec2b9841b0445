/*
 * Computes a default household profile and default square footage from earnings, and keeps a
 * household's inputs against those defaults. Earnings are first carried to the national scale by
 * NationalEquivalentEarnings, which inverts a line fitted through the area's spending at two data
 * levels. DefaultProfile and DefaultSquareFeet then choose a bracket, using fixed rows for the two
 * North American countries and scaling country figures for any other. TUserInputs::SetAllDefaults
 * rebuilds fDefaults from fEarnUS and converts money into the inputs' currency, and SetDefault
 * then copies defaults into the inputs.
 */
#include "engine/userinputs.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "engine/calccosts.h"
#include "engine/calccontext.h"
#include "engine/currency.h"
#include "engine/numbers.h"

#include <algorithm>

using eng::Dbl;
using eng::Round;
using eng::St;

namespace {
// Indexed by data level 1..5; entry 0 pads the array so that a level number indexes it directly.
constexpr long double kLevels[6] = {0.0L, 15080.0L, 24000.0L, 48000.0L, 72000.0L, 108000.0L};

// One default household row: fFamSize takes famSize, while the offered family size comes from
// famSizeDisp.
struct TProfileRow
{
    std::int32_t sqft;
    std::uint8_t famSize, famSizeDisp, autos;
    std::int32_t miles;
    std::int32_t autoValUS;
};
// North American default profiles, rows 1..4.
constexpr TProfileRow kRows[5] = {
    {},
    {2200, 4, 4, 2, 30000, 26667},
    {1560, 4, 3, 2, 20000, 14312},
    {900, 4, 2, 1, 10000, 7000},
    {401, 4, 1, 0, 5000, 0},
};

// Copies a North American row as it stands; row must be 1..4 and is not checked, and fOwn and
// fAutoVal keep their defaults.
TInpDataRec RowProfile(int row)
{
    TInpDataRec r;
    r.fSqFt = kRows[row].sqft;
    r.fFamSize = kRows[row].famSize;
    r.fFamSizeDisp = kRows[row].famSizeDisp;
    r.fAutos = kRows[row].autos;
    r.fAutoMpy = kRows[row].miles;
    r.fAutoValUS = eng::R48(kRows[row].autoValUS);
    return r;
}
} // namespace

long double DataLevel(int j)
{
    return kLevels[j];
}

bool IsNorthAmerican(int cntryIdx)
{
    return cntryIdx == UsCountryIdx || cntryIdx == CanadaCountryIdx;
}

void LineThrough(int j, long double y1, long double y2, long double &slope, long double &intercept)
{
    // Example: y1 = 10000 at level 1 (15080) and y2 = 16000 at level 2 (24000) give slope 6000 /
    // 8920 ≈ 0.6726 and intercept ≈ 10000 − 0.6726 × 15080 ≈ −143.6.
    slope = St((y2 - y1) / (kLevels[j + 1] - kLevels[j]));
    // A zero slope would make NationalEquivalentEarnings divide by zero when it inverts the line.
    if (slope == 0.0L)
        slope = St(0.0000001L);
    intercept = St(y1 - slope * kLevels[j]);
}

long double LevelSpending(const TcolDataType &data, int j)
{
    // Level j's percentages sit in column j − 1; their sum, scaled by 10^-6, is taken as the share
    // of that level's earnings.
    std::int64_t sum = 0;
    for (int r = 0; r < TcolDataType::PctRows; ++r)
        sum += data.pcts[r][j - 1];
    return St(static_cast<long double>(sum) * 0.000001L * kLevels[j]);
}

int NationalEquivalentEarnings(const TcolDataType &data, long double e, long double &natE)
{
    // Entry 0 stays unused so that spend[j] matches level j.
    long double spend[5];
    for (int j = 1; j <= 4; ++j)
        spend[j] = LevelSpending(data, j);
    // Earnings between two data levels use the line through those levels;
    // only the end segments are extended.
    const int s = e < spend[2] ? 1 : e < spend[3] ? 2 : 3;
    long double slope = 0, intercept = 0;
    LineThrough(s, spend[s], spend[s + 1], slope, intercept);
    natE = St((e - intercept) / slope);
    return s;
}

// Each boundary belongs to the higher-numbered bracket: 15600 gives 4, 36000 gives 3 and 60000
// gives 2.
int ProfileBracket(long double e)
{
    if (e <= 15600.0L)
        return 4;
    if (e <= 36000.0L)
        return 3;
    if (e <= 60000.0L)
        return 2;
    return 1;
}

TInpDataRec DefaultProfile(const TCalcContext &ctx, long double e)
{
    const int bracket = ProfileBracket(e);
    if (IsNorthAmerican(ctx.baseCity.cntryIdx))
        return RowProfile(bracket);

    // Earnings range of brackets 2..4; bracket 1 needs none, because interpolate then returns the
    // country value unchanged.
    static constexpr long double kLo[5] = {0, 0, 36000.0L, 15600.0L, 15080.0L};
    static constexpr long double kHi[5] = {0, 0, 60000.0L, 36000.0L, 15600.0L};
    // Bracket 1 borrows row 2 for fFamSize and for the unused pair; rows 2..4 pair with the row
    // above.
    const int row = bracket == 1 ? 2 : bracket;
    const TCountryRec *country = ctx.db.Countries().Country(ctx.baseCity.cntryIdx);
    // A missing country falls back to a default-constructed file record.
    const TCountryFileRec cf = country ? country->f : TCountryFileRec();

    // Scales the country value c by where e lies between rows L and L-1.
    auto interpolate = [&](long double a, long double b, long double c, long double m) -> long double {
        // In bracket 1 no minimum m is applied either.
        if (bracket == 1)
            return c;
        // The line runs through (kLo, a) and (kHi, b), and c is scaled by v / b. Example: bracket
        // 3 square feet with a = 900, b = 1560 and e = 25800, midway through 15600..36000, gives v
        // = 1230, so c = 1000 becomes 788. b is nonzero for every field in rows 1..3.
        const long double slope = Dbl((b - a) / (kHi[bracket] - kLo[bracket]));
        const long double intercept = Dbl(a - kLo[bracket] * slope);
        const long double v = Dbl(e * slope + intercept);
        const long double result = Round(c * v / b);
        return result < m ? m : result;
    };
    const TProfileRow &a = kRows[row];
    const TProfileRow &b = kRows[row - 1];

    TInpDataRec r;
    // A default household rents.
    r.fOwn = false;
    // Not interpolated: the family size stored is the row's own.
    r.fFamSize = a.famSize;
    r.fSqFt = std::int32_t(interpolate(a.sqft, b.sqft, cf.homeSize, 200));
    r.fFamSizeDisp = std::uint8_t(interpolate(a.famSizeDisp, b.famSizeDisp, cf.famSize, 1));
    r.fAutos = std::uint8_t(interpolate(a.autos, b.autos, cf.autos, 1));
    r.fAutoMpy = std::int32_t(interpolate(a.miles, b.miles, cf.autoMiles, 1000));
    r.fAutoValUS = eng::R48(interpolate(Round(a.autoValUS), Round(b.autoValUS), cf.autoValue, 0));
    // An auto value under 1000 US dollars counts as none; no auto value then also clears autos and
    // mileage, overriding their minimum of 1.
    if (eng::L(r.fAutoValUS) < 1000.0L)
        r.fAutoValUS = Real48();
    if (r.fAutoValUS.isZero()) {
        r.fAutoMpy = 0;
        r.fAutos = 0;
    }
    return r;
}

int MinSquareFeet(bool own)
{
    return own ? 750 : 200;
}

int MaxSquareFeet(const TCalcContext &ctx, bool own)
{
    // Owners have a fixed cap; without a calculator a renter gets 7500.
    if (own)
        return 9999;
    if (!ctx.calc)
        return 7500;
    return MaxRenterSquareFeet(ctx.db.Countries(), ctx.calc->baseCityCntryIdx, ctx.calc->toCityCntryIdx);
}

int MaxRenterSquareFeet(const TCountries &countries, int baseCntryIdx, int destCntryIdx)
{
    auto maxRent = [&](int idx) {
        const TCountryRec *c = countries.Country(idx);
        // A country that is not found counts as 7500.
        return c ? int(c->f.maxRentSize) : 7500;
    };
    return std::min(maxRent(baseCntryIdx), maxRent(destCntryIdx));
}

int DefaultSquareFeet(const TCalcContext &ctx, bool own, long double e)
{
    // Outside North America the interpolated profile decides, own is ignored, and the minimum and
    // maximum below are not applied.
    if (!IsNorthAmerican(ctx.baseCity.cntryIdx))
        return DefaultProfile(ctx, e).fSqFt;
    long double sq;
    // Examples: 100000 gives about 2269 whatever own is; 30000 gives 1080 for an owner or a
    // renter; a renter at 20000 gets about 750.
    if (e > 72000.0L)
        sq = Round((e - 72000.0L) * 2300.0L / 927999.0L + 2200.0L);
    else if (own)
        sq = Round(e * 0.026667L) + 280.0L;
    else if (e > 24000.0L)
        sq = Round(e * 0.02666667L + 280.0L);
    else
        sq = Round(e * 0.0376123L - 2.6952L);
    int result = int(sq);
    // The limits apply after the formula, so a renter at 5000 (about 185) is raised to 200.
    if (result < MinSquareFeet(own))
        result = MinSquareFeet(own);
    if (result > MaxSquareFeet(ctx, own))
        result = MaxSquareFeet(ctx, own);
    return result;
}

TUserInputs::TUserInputs(TCalcContext &ctx)
    : ctx_(ctx)
{
    // Both earnings are preset, but SetAllDefaults then replaces fEarnings with fEarnUS converted
    // into fCurrency.
    fEarnUS = eng::R48(80000.0L);
    fEarnings = eng::R48(80000.0L);
    SetAllDefaults(true);
}

TUserInputs::TUserInputs(TCalcContext &ctx, const TInpDataRec &user, const TInpDataRec &defaults, Real48 earnUS,
                         Real48 earnings, std::uint8_t currency)
    : fDefaults(defaults), fUserInp(user), fEarnings(earnings), fEarnUS(earnUS), fCurrency(currency), ctx_(ctx)
{
}

int TUserInputs::CalcDefSqFt() const
{
    long double natE = 0;
    // The segment number is not needed; the own flag comes from the current inputs, so a change of
    // fOwn calls for another call.
    NationalEquivalentEarnings(ctx_.baseCity.data, fEarnUS, natE);
    return DefaultSquareFeet(ctx_, fUserInp.fOwn, natE);
}

void TUserInputs::SetDefault(int start, int stop, bool setDef, bool setUser)
{
    // With setUser the flag is rederived, so an input equal to its default no longer counts as
    // set; then setDef, or a clear flag, puts back the default and clears the flag.
    auto refresh = [&](int i, auto &user, const auto &def) {
        if (setUser)
            fUserInp.fUser[i] = !(user == def);
        if (setDef || !fUserInp.fUser[i]) {
            fUserInp.fUser[i] = false;
            user = def;
        }
    };
    // Limits outside 1..InpCount only narrow the range.
    for (int i = std::max(start, 1); i <= std::min(stop, int(InpCount)); ++i) {
        switch (i) {
        case InpOwn: refresh(i, fUserInp.fOwn, fDefaults.fOwn); break;
        case InpSqFt: refresh(i, fUserInp.fSqFt, fDefaults.fSqFt); break;
        // The family size input takes the offered size, fFamSizeDisp.
        case InpFamSize: refresh(i, fUserInp.fFamSize, fDefaults.fFamSizeDisp); break;
        case InpAutos: refresh(i, fUserInp.fAutos, fDefaults.fAutos); break;
        case InpAutoMpy: refresh(i, fUserInp.fAutoMpy, fDefaults.fAutoMpy); break;
        case InpAutoVal:
            // Both auto values share flag InpAutoVal, so with setUser the comparison of the
            // local-currency values settles it.
            refresh(i, fUserInp.fAutoValUS, fDefaults.fAutoValUS);
            refresh(i, fUserInp.fAutoVal, fDefaults.fAutoVal);
            break;
        default: break;
        }
    }
}

void TUserInputs::SetAllDefaults(bool defAll)
{
    const TCountries &countries = ctx_.db.Countries();
    // Order matters: fAutoVal needs fAutoValUS from the profile, and CalcDefSqFt then replaces the
    // profile's square feet.
    fDefaults = DefaultProfile(ctx_, fEarnUS);
    fDefaults.fAutoVal = FromUSDollars(countries, fCurrency, fDefaults.fAutoValUS);
    fEarnings = FromUSDollars(countries, fCurrency, fEarnUS);
    fDefaults.fSqFt = CalcDefSqFt();
    // defAll true resets every input; false refreshes only the ones the user has not set.
    SetDefault(1, InpCount, defAll, false);
}
