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
    double nonMetroPrice = 0;  // price level of a state's non-metropolitan part; 0: none
    double healthPrivate = 40; // out-of-pocket and voluntary share of health spending, percent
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

// Turns a place's economics into its TcolDataType. Spending is priced
// against the United States for every area, Canadian ones included: the
// engine reads any destination at the earnings equivalent to the base
// area's national record, so all records must share one price reference.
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
        const TEconomics *reference = nullptr;   // national record's economics (size factors)
        const TEconomics *prices = nullptr;      // what housing is priced against (the United States)
        const TShares *shares = nullptr;          // national shares
        // Bracket method (US, Canada): the area's state row, the national
        // state row and the local rate; otherwise the national method.
        bool bracket = true;
        const TTaxRow *stateRow = nullptr;
        const TTaxRow *nationalRow = nullptr;
        double localRate = 0;                     // hundredths of a percent
        TNationalTax nationalTax;
        // Category price levels over the United States': consumables,
        // transportation and health (see METHODOLOGY.md).
        double consumables = 1, transport = 1, health = 1;
        // The housing level over the United States'; below 0: the area's
        // own HousingPrice against prices.
        double housing = -1;
        // Households pay this share of the reference's health spending
        // themselves; the rest sits in taxes and social contributions.
        double healthScale = 1;
        // The household the record describes: the country's usual size.
        double famSize = 4;
        // The budget constraint at each data level: the scale of the
        // priced rows. Below 0: the record's own (a national record);
        // every other record takes its national record's.
        std::array<double, 4> budget{-1, -1, -1, -1};
    };

    struct TCategoryPrices
    {
        double goods = 100, services = 100, transport = 100;
    };
    // Price levels of goods, services other than rents and transport, from
    // an all-items level that holds rents too. North America: parities whose
    // rents are apart (goods and other services move half as far as all
    // items); abroad: rents taken out with their consumption weight.
    static TCategoryPrices CategoryPrices(double price, double rentRelative, bool northAmerica);

    // The record. Where priced is given it receives every row as priced,
    // before the budget constraint of the low data levels.
    // The price of housing of a place over the United States': home value,
    // rent and utilities together.
    static double HousingPrice(const TEconomics &e, const TEconomics &us);
    static TcolDataType Make(const TInput &in, TShares *priced = nullptr, std::array<double, 4> *budget = nullptr);
    // The room left at a data level for the priced rows: what the taxes
    // leave of the earnings, less 1 %.
    static constexpr double BudgetRoom = 990000;

    // Moves a place's values by its population (see METHODOLOGY.md).
    static TEconomics Sized(const TEconomics &base, double population, bool northAmerica);
    // Pulls values towards a metro d miles away: its own figures within
    // 15 miles, none beyond 60 (the commuting zone); half as much across a
    // state line.
    static TEconomics Blend(const TEconomics &own, const TEconomics &metro, double miles, bool otherState = false);
    // A state's non-metropolitan part: its price parity, rents and home
    // values moved by the price gap (rents 3 times, values 4 times as far).
    static TEconomics NonMetro(const TEconomics &state);
    // Great-circle distance in miles between two points in degrees.
    static double Miles(double lat1, double lon1, double lat2, double lon2);
};
