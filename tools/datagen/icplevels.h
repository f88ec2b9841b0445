#pragma once

#include <QHash>
#include <QString>

#include <array>

// Category price levels of a country over the United States (US = 1), at
// the program's price year and exchange rates.
struct TCategoryLevels
{
    double consumables = 1, transport = 1, health = 1, housing = 1;
};

// The World Bank's ICP 2021 price levels by consumption category
// (icp2021_pli.json, US = 100), aggregated with the country's ICP 2017
// expenditure at PPPs (icp2017_expenditure.csv) and rolled to the price
// year the way the all-items level was: every category of a country moves
// by the factor that takes its ICP 2021 household level to the all-items
// level of country_economics.csv.
class TIcpLevels
{
public:
    // Reads both files of the source folder; a malformed file refuses the build.
    explicit TIcpLevels(const QString &sourceDir);

    // The ICP economy code of an ISO 3166-1 alpha-3 code, in either round.
    static QString Code2021(const QString &iso3);
    static QString Code2017(const QString &iso3);

    bool Has(const QString &iso3) const { return levels_.contains(Code2021(iso3)); }
    // The country's levels given its all-items level (US = 100) of the
    // price year; a country the files lack answers the United States' (1).
    TCategoryLevels Rolled(const QString &iso3, double priceLevel) const;
    // The ICP 2021 household level the roll starts from (US = 100).
    double Level2021(const QString &iso3) const;

    // ICP 2021 categories, in the order of the file.
    enum Category { Food, Housing, Clothing, Health, Transport, Communication, Recreation, Education, Restaurants, Count };

private:
    using TRow = std::array<double, Count>;   // < 0: not published
    std::array<double, Count> weights(const QString &iso3) const;

    QHash<QString, TRow> levels_;    // ICP 2021 code -> levels
    QHash<QString, TRow> spending_;  // ICP 2017 code -> expenditure at PPPs
};
