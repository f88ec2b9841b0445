/*
 * Computes a user-defined average. Each member string, a kind character followed by a name, is
 * looked up in its own collection. Then every indexed city that belongs to any of the resolved
 * countries, states or counties, or is one of the resolved cities, is read, and the fields are
 * averaged one by one.
 */
#include "areas/cities.h"

#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"

#include <cmath>
#include <set>

TcolDataType TCities::AverageAreas(const QString &, const QStringList &areaStrs, int count,
                                   bool &allFound, bool &delAve, bool &, int &usrStateIdx, int &cntryIdx,
                                   const TcolDataType &start)
{
    allFound = true;
    delAve = false;
    usrStateIdx = 0;
    std::set<int> countries, states, counties;
    std::set<TCityPtr> cities;
    // At most 100 members are read, and never more than the list holds.
    count = std::min<int>(std::min<int>(count, 100), int(areaStrs.size()));
    for (int i = 0; i < count; ++i) {
        const QString &s = areaStrs.at(i);
        if (s.isEmpty()) {
            allFound = false;
            continue;
        }
        const QString name = s.mid(1);
        int idx = 0;
        bool found = false;
        // The first character is the member's TAreaId; any other value falls to default and counts
        // as not found.
        switch (s.at(0).unicode()) {
        case AreaCountries:
            found = Owner->Countries().BinFindArea(name, idx, true, Owner->Countries().AreaCount());
            if (found)
                countries.insert(idx);
            break;
        case AreaStates:
            found = Owner->States().BinFindArea(name, idx, true, Owner->States().AreaCount());
            if (found)
                states.insert(idx);
            break;
        case AreaCounties:
            found = Owner->Counties().BinFindArea(name, idx, true, Owner->Counties().AreaCount());
            if (found)
                counties.insert(idx);
            break;
        case AreaCities: {
            TCityPtr node = nullptr;
            found = FindArea(name, node, false, false);
            if (found)
                cities.insert(node);
            break;
        }
        default:
            break;
        }
        if (!found)
            allFound = false;
    }

    double aveHouse = 0;
    double pcts[TcolDataType::PctRows][TcolDataType::PctCols]{};
    std::int64_t u16[21]{};   // every 16-bit field, in layout order
    int n = 0;
    for (int i = 1; i <= FIndexedAreaCount; ++i) {
        const TCityPtr p = FIndex[i - 1];
        // Each index entry is visited once, so a city reached through several members counts only
        // once.
        if (!countries.count(p->cntryIdx) && !states.count(p->stateIdx) && !counties.count(p->countyIdx)
            && !cities.count(p))
            continue;
        // The first included city fixes the country and the state. A later city in another state
        // turns usrStateIdx into UserDefStateIdx, and one in another country throws.
        if (n == 0) {
            cntryIdx = p->cntryIdx;
            usrStateIdx = p->stateIdx;
        } else {
            if (p->cntryIdx != cntryIdx)
                throw EUserAveError(QStringLiteral("Averaging areas in more than one country is not allowed."));
            if (p->stateIdx != usrStateIdx)
                usrStateIdx = UserDefStateIdx;
        }
        const TCityDataRecord r = LoadCityColData(*p, false);
        ++n;
        aveHouse += r.data.aveHouse;
        for (int row = 0; row < TcolDataType::PctRows; ++row)
            for (int c = 0; c < TcolDataType::PctCols; ++c)
                pcts[row][c] += r.data.pcts[row][c];
        // The 21 16-bit fields are summed by writing the record out and reading the values at
        // offset 4 onward. Their means use integer division, so sums of 7 over n = 2 give 3.
        char raw[TcolDataType::Size];
        r.data.write(raw);
        for (int k = 0; k < 21; ++k)
            u16[k] += rec::getU16(raw + 4 + 2 * k);
    }
    // With no matching city, start comes back unchanged and cntryIdx is not set.
    if (n == 0)
        return start;

    TcolDataType out;
    // The buffer starts zeroed, so any byte not written here decodes as zero. aveHouse and pcts
    // are then set from the double sums.
    char raw[TcolDataType::Size]{};
    for (int k = 0; k < 21; ++k)
        rec::putU16(raw + 4 + 2 * k, std::uint16_t(u16[k] / n));
    out = TcolDataType::decode(raw);
    // Round to nearest, ties to even (the default rounding mode).
    out.aveHouse = std::int32_t(std::nearbyint(aveHouse / n));
    // Example: a percentage sum of 3 over n = 2 gives 1.5, stored as 2.
    for (int row = 0; row < TcolDataType::PctRows; ++row)
        for (int c = 0; c < TcolDataType::PctCols; ++c)
            out.pcts[row][c] = std::int32_t(std::nearbyint(pcts[row][c] / n));
    return out;
}
