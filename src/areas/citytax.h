#pragma once

#include "areas/records.h"

#include <QString>
#include <vector>

class TCounties;
class TStates;
class TUserMessages;

// Local income tax rates of KVOMV.TAX: an area's own rate, else its county's.
class TCityCountyTax
{
public:
    // Reads dir/KVOMV.TAX; raises the input/output error naming the file.
    TCityCountyTax(const QString &dir, const TCounties *counties, const TStates *states);

    // Hundredths of a percent; 0 when neither the area nor its county has one.
    int Tax(const TCityDataRecord &city);
    int RecordCount() const { return int(Data.size()); }

    std::int32_t CityId = 0;
    std::int32_t CountyId = 0;
    std::int32_t StateId = 0;

private:
    int Find(bool byCityOnly) const;

    std::vector<TTaxFileRec> Data;
    const TCounties *FCounties;
    const TStates *FStates;
};

// KVOMVW.LRF: record 0 remembers the last personalization file.
QString ReadRecentFile(const QString &dir, int index);
// Failures are shown through messages as warnings.
bool WriteRecentFile(const QString &dir, int index, const QString &name, TUserMessages &messages);
// Creates the file or pads it to two records; false after a warning.
bool PrepareRecentFile(const QString &dir, TUserMessages &messages);
