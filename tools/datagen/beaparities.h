#pragma once

#include <QHash>
#include <QString>

#include <optional>

// BEA's Regional Price Parities (all items, US = 100) of 2023, read from
// its tables as published: SARPP by state (SARPP_STATE_2008_2023.csv) and
// MARPP by metropolitan area (marpp_msa_rpp_2023.csv). Either file may be
// left out of a source folder; its levels are then typed.
class TBeaParities
{
public:
    static constexpr const char *StateFile = "SARPP_STATE_2008_2023.csv";
    static constexpr const char *MetroFile = "marpp_msa_rpp_2023.csv";

    explicit TBeaParities(const QString &sourceDir);

    bool HasStates() const { return hasStates_; }
    bool HasMetros() const { return hasMetros_; }
    // By the state's name as BEA writes it ("District of Columbia").
    std::optional<double> State(const QString &name) const;
    // By the metropolitan area's CBSA code.
    std::optional<double> Metro(int cbsa) const;

private:
    bool hasStates_ = false, hasMetros_ = false;
    QHash<QString, double> states_;
    QHash<int, double> metros_;
};
