#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Two-bedroom Fair Market Rents of US counties, read from HUD's county
// table as published (FY25_FMRs_revised.csv: one row per county, or one per
// town in New England).
class TCountyRents
{
public:
    static constexpr const char *FileName = "FY25_FMRs_revised.csv";

    // Reads the table of the source folder; a missing file or a malformed
    // row refuses the build.
    explicit TCountyRents(const QString &sourceDir);

    // The monthly two-bedroom rent of a county by its five-digit FIPS code:
    // the county's own row, or the mean of its towns weighted by their 2022
    // population; nothing for a county the table lacks.
    std::optional<double> Rent(int countyFips) const;
    // The line of the county's row, or of its first town.
    int Line(int countyFips) const { return line_.value(countyFips); }

private:
    struct Sum
    {
        double rent = 0, weighted = 0, people = 0;
        int towns = 0;
        bool whole = false;
    };
    QHash<int, Sum> counties_;
    QHash<int, int> line_;
};
