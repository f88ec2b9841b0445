/*
 * Loads the county table from the counties data file into decoded fixed-size records and serves
 * them to the area browser by 1-based index, with 0 or an empty string for an index out of range.
 * The constructor also fills FCountyIndex, the first-letter index that FirstOfLetter reads.
 * Whether a county is shown depends on its state in the states table, so SetShowCounties counts
 * the counties whose state OkToShowState accepts, and that count is what GetAreaCount reports.
 * CountyMessage builds the text naming each area's county, or explains why none can be named.
 */
#include "areas/counties.h"

#include "areas/countries.h"
#include "areas/datafiles.h"
#include "areas/states.h"
#include "base/errors.h"

TCounties::TCounties(const QString &dir, const TStates *states)
    : TArea(AreaCounties), FStates(states)
{
    const QByteArray bytes = ReadDataFile(DataFilePath(dir, QLatin1String(DataFile::Counties)));
    // Only whole records count, capped at MaxCount, so a trailing partial record is ignored: a
    // file two and a half records long gives 2.
    const int count = int(std::min<qsizetype>(bytes.size() / TCountyFileRec::Size, TCountyFileRec::MaxCount));
    if (count == 0)
        throw EMyException(QStringLiteral("County file \"Kvomv.Cty\" is damaged."));
    FData.reserve(count);
    int lastLetter = -1;
    // Counting from 1 matches the stored county indices, where 0 means none.
    for (int i = 1; i <= count; ++i) {
        FData.push_back(TCountyFileRec::decode(bytes.constData() + qsizetype(i - 1) * TCountyFileRec::Size));
        const QString &name = FData.back().name;
        // An empty name gives -1, and a first character outside A..Z gives a value outside 0..25,
        // so such a county gets no index entry.
        const int letter = name.isEmpty() ? -1 : name.at(0).toUpper().unicode() - 'A';
        // A letter counts only at its first appearance after all earlier ones.
        if (letter >= 0 && letter < 26 && letter > lastLetter) {
            // With names Adams, Baker, Allen in that order, A maps to 1 and B to 2, and Allen is
            // skipped because A is not above the last letter. The index is only right for a file
            // sorted by name, and a letter no county starts with stays 0.
            FCountyIndex[letter] = std::uint16_t(i);
            lastLetter = letter;
        }
    }
    // FAreaCount holds every stored county, while GetAreaCount reports only the shown ones.
    FAreaCount = count;
    SetShowCounties(ALL_AREAS);
}

QString TCounties::GetName(int i) const
{
    return i >= 1 && i <= FAreaCount ? FData[i - 1].name : QString();
}

int TCounties::StateIdx(int i) const
{
    return i >= 1 && i <= FAreaCount ? FData[i - 1].stateIdx : 0;
}

int TCounties::CountyCode(int i) const
{
    return i >= 1 && i <= FAreaCount ? FData[i - 1].countyCode : 0;
}

int TCounties::FirstOfLetter(QChar letter) const
{
    const int l = letter.toUpper().unicode() - 'A';
    return l >= 0 && l < 26 ? FCountyIndex[l] : 0;
}

QString TCounties::FullAreaNameStr(int i) const
{
    if (i < 1 || i > FAreaCount)
        return QString();
    // The text is cut to AreaStringLen after joining. Without a states table the name still ends
    // in ", ".
    return (GetName(i) + QStringLiteral(", ") + (FStates ? FStates->GetName(StateIdx(i), false) : QString()))
        .left(AreaStringLen);
}

bool TCounties::OkToShowCounty(int i) const
{
    // With no states table, no county is shown.
    return FStates && FStates->OkToShowState(StateIdx(i));
}

void TCounties::SetShowCounties(TAreaDataOptions opt)
{
    FShowCounties = opt;
    FShowCountiesAmt = 0;
    for (int i = 1; i <= FAreaCount; ++i)
        if (OkToShowCounty(i))
            ++FShowCountiesAmt;
}

bool TCounties::BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok)
{
    // Answers false only past the last county. ok is true when the county's state is shown and, if
    // there is a sender, the sender's browse selection contains the county.
    if (i > FAreaCount)
        return false;
    ok = OkToShowCounty(i) && (!sender || sender->IsCountyInBrowseSelection(i));
    str = fullStr ? FullAreaNameStr(i) : GetName(i);
    obj = i;
    return true;
}

bool TCounties::BrowseFullString(const TArea *sender) const
{
    // The short form is used only when the sender is an open browser with at most one selection
    // and is not the countries area.
    return !(sender && sender->FBrowseOpen && sender->FBrowseSelection.size() <= 1
             && sender->AreaId() != AreaCountries);
}

bool TCounties::IsCityInBrowseSelection(const TCityRecord &city) const
{
    for (const TBrowseEntry &e : FBrowseSelection)
        if (e.obj == city.countyIdx)
            return true;
    return false;
}

QString TCounties::BrowserCaption() const
{
    if (FBrowseSelection.size() == 1)
        return QStringLiteral("In The County Of ") + FBrowseSelection.first().text;
    return QStringLiteral("In Selected Counties");
}

QString CountyMessage(const TCityDataRecord &base, const TCityDataRecord &dest,
                      const TCounties &counties, const TCountries &countries)
{
    QStringList lines;
    // The base area comes first, so its line leads the message.
    for (const TCityDataRecord *r : {&base, &dest}) {
        // An area is skipped when it has no county, belongs to the user-defined state, or its
        // county has no name.
        if (r->countyIdx == 0 || r->stateIdx == UserDefStateIdx || counties.GetName(r->countyIdx).isEmpty())
            continue;
        QString county = counties.GetName(r->countyIdx);
        // "Kent County" becomes "Kent " and, once trimmed, "Kent".
        county.remove(QStringLiteral("COUNTY"), Qt::CaseInsensitive);
        lines << r->city + QStringLiteral(" is in the county of ") + county.trimmed() + QLatin1Char('.');
    }
    if (!lines.isEmpty())
        return lines.join(QStringLiteral("\n\n"));
    auto known = [&](const TCityDataRecord &r) {
        const int code = countries.CountryCode(r.cntryIdx);
        return code == 30 || code == 45 || code == 192 || code == 193;
    };
    // The "not available" text needs both areas to be in one of the four countries checked by
    // known; otherwise the reply is the one saying which countries the feature covers.
    if (known(dest) && known(base))
        return QStringLiteral("County information not available for the selected areas.");
    return QStringLiteral("This feature is only available for the United States, Canada, United Kingdom and Denmark.");
}
