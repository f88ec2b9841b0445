#pragma once

#include "areas/area.h"

#include <array>
#include <vector>

class TCountries;

// The counties of KVOMV.CTY, grouped by first letter.
class TCounties : public TArea
{
public:
    TCounties(const QString &dir, const TStates *states);

    QString GetName(int i) const;
    QString FullAreaNameStr(int i) const override;
    bool OkToShowCounty(int i) const;
    void SetShowCounties(TAreaDataOptions opt);
    int GetAreaCount() const override { return FShowCountiesAmt; }
    int StateIdx(int i) const;
    int CountyCode(int i) const;
    // 1-based index of the first county of a letter A..Z, 0 when none.
    int FirstOfLetter(QChar letter) const;

    bool BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok) override;
    bool BrowseFullString(const TArea *sender) const override;
    bool IsCityInBrowseSelection(const TCityRecord &city) const override;
    QString BrowserCaption() const override;

    std::array<std::uint16_t, 26> FCountyIndex{};

private:
    std::vector<TCountyFileRec> FData;
    const TStates *FStates;
    TAreaDataOptions FShowCounties = ALL_AREAS;
    int FShowCountiesAmt = 0;
};

// The text of the county message for the base and destination areas.
QString CountyMessage(const TCityDataRecord &base, const TCityDataRecord &dest,
                      const TCounties &counties, const TCountries &countries);
