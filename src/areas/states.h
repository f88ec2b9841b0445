/*
 * Declares the state and province table, a TArea whose indices run from 1 to the count of named
 * records and whose visible count follows the option set by SetShowStates.
 */
#pragma once

#include "areas/area.h"

#include <vector>

class TCountries;

// The 250 states and provinces of KVOMV.STS with the family tax tables.
class TStates : public TArea
{
public:
    // Reads dir/KVOMV.STS; countries answer the country codes of MinimumWage.
    TStates(const QString &dir, const TCountries *countries);

    QString GetName(int i, bool abrev) const;
    QString FullAreaNameStr(int i) const override;
    bool OkToShowState(int i) const;
    void SetShowStates(TAreaDataOptions opt);
    // The number of states the current option shows, not the number of named records.
    int GetAreaCount() const override { return FShowStateAmt; }
    int StateCode(int i) const;
    QString ExpandAbbrev(const QString &area) const;
    double MinimumWage(int stateIdx, int cntryIdx) const;
    bool IsProvince(int i) const;

    // nullptr outside 1..250.
    const TStateFileRec *State(int i) const;
    int USAverageIdx() const { return FUSAverageIdx; }
    int CanadaNationalIdx() const { return FCanadaNationalIdx; }

    // The first family tax table after the state records; FFamTaxCanada holds the one that follows
    // it.
    TFamTaxTable FFamStateTaxData{};
    TFamTaxTable FFamTaxCanada{};

    bool BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok) override;
    bool IsCountyInBrowseSelection(int idx) const override;
    bool IsCityInBrowseSelection(const TCityRecord &city) const override;
    QString BrowserCaption() const override;

    void SetOwner(TRaData *owner) { Owner = owner; }

private:
    std::vector<TStateFileRec> FData;
    const TCountries *FCountries;
    TAreaDataOptions FShowStates = ALL_AREAS;
    int FShowStateAmt = 0;
    // 1-based indices of the United States Average and Canada National records, found when the
    // file is read.
    int FUSAverageIdx = 0;
    int FCanadaNationalIdx = 0;
    // Set through SetOwner; without it no county is in the browse selection.
    TRaData *Owner = nullptr;
};
