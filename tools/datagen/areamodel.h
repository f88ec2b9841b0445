#pragma once

#include "areas/records.h"

#include <array>

// Prices and housing figures of one place, before they become a record.
struct TEconomics
{
    double price = 100;        // price level, United States = 100
    double house = 0;          // value of a 2,200 sq ft home, US dollars
    double rent = 0;           // two-bedroom monthly rent, US dollars
    double util = 1000;        // utility factor, thousandths
    double propertyTax = 0;    // hundredths of a percent
    double homeInsurance = 0;  // hundredths of a percent
    double maintenance = 9;    // tenths of a percent
    double lodging = 0;        // per-diem lodging
    double mie = 0;            // per-diem meals and incidentals
    double autoInsurance = -1; // annual, one car; -1: from the price level
    double registration = -1;
    double autoPropertyTax = 0;
};

// Effective income-tax rates at the eighteen bracket limits, hundredths of
// a percent.
using TTaxRow = std::array<std::int16_t, 18>;

// The national-method tax of a country, as the country record holds it.
struct TNationalTax
{
    double low = 0, threshold = 0, top = 0;   // percent
    double thresholdEarnings = 0;
    double social = 0, ceiling = 0;
};

// Spending shares (millionths) of the five priced categories at the four
// data earnings levels.
using TShares = std::array<std::array<double, 4>, 5>;

// Turns a place's economics into its TcolDataType, relative to the
// national record of its reference country (the United States, or Canada
// for Canadian areas).
class TAreaModel
{
public:
    static constexpr std::array<double, 4> Levels{15080, 24000, 48000, 72000};

    // The rate of an eighteen-rate row at earnings e, interpolated the way
    // the income-tax calculation does.
    static double RateAt(const TTaxRow &row, double e);
    // The national method's tax share of earnings e (a fraction).
    static double NationalTaxShare(const TNationalTax &tax, double e);

    struct TInput
    {
        TEconomics econ;
        const TEconomics *reference = nullptr;   // national record's economics
        const TShares *shares = nullptr;          // national shares
        // Bracket method (US, Canada): the area's state row, the national
        // state row and the local rate; otherwise the national method.
        bool bracket = true;
        const TTaxRow *stateRow = nullptr;
        const TTaxRow *nationalRow = nullptr;
        double localRate = 0;                     // hundredths of a percent
        TNationalTax nationalTax;
    };

    static TcolDataType Make(const TInput &in);

    // Moves a place's values by its population (see METHODOLOGY.md).
    static TEconomics Sized(const TEconomics &base, double population, bool northAmerica);
    // Pulls values towards a metro d miles away.
    static TEconomics Blend(const TEconomics &own, const TEconomics &metro, double miles);
    // Great-circle distance in miles between two points in degrees.
    static double Miles(double lat1, double lon1, double lat2, double lon2);
};
