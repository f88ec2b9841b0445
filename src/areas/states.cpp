/*
 * Loads the state and province table from the states data file and answers names, codes,
 * visibility and minimum wages by 1-based index. The constructor decodes all 250 records and the
 * two family tax tables that follow them. It then trims trailing unnamed records to get the area
 * count and finds the two national-average entries, throwing when the file is short or either
 * entry is missing. SetShowStates stores the area option and recounts the states that
 * OkToShowState admits, and the browse overrides use the same test and match selections by state
 * index.
 */
#include "areas/states.h"

#include "areas/areaoptions.h"
#include "areas/countries.h"
#include "areas/counties.h"
#include "areas/datafiles.h"
#include "areas/areadatabase.h"
#include "base/errors.h"

namespace {
const QString kDamaged = QStringLiteral("State file \"Kvomv.Sts\" is damaged.");
// Country codes as stored in each state record's countryCode; they decide whether a state counts
// as US or Canadian for display filtering.
constexpr int kUsTaxCode = 193;
constexpr int kCanTaxCode = 30;
}

TStates::TStates(const QString &dir, const TCountries *countries)
    : TArea(AreaStates), FCountries(countries)
{
    const QByteArray bytes = ReadDataFile(DataFilePath(dir, QLatin1String(DataFile::States)));
    if (bytes.size() < TStateFileRec::FileSize)
        throw EMyException(kDamaged);
    FData.reserve(TStateFileRec::Count);
    for (int i = 0; i < TStateFileRec::Count; ++i)
        FData.push_back(TStateFileRec::decode(bytes.constData() + i * TStateFileRec::Size));
    const char *tables = bytes.constData() + TStateFileRec::Count * TStateFileRec::Size;
    FFamStateTaxData = decodeFamTaxTable(tables);
    FFamTaxCanada = decodeFamTaxTable(tables + TStateFileRec::FamTaxSize);

    FAreaCount = TStateFileRec::Count;
    // Trailing records without a name are unused slots, and index lookups stop at the last named
    // one.
    while (FAreaCount > 0 && FData[FAreaCount - 1].name.isEmpty())
        --FAreaCount;
    for (int i = 1; i <= FAreaCount; ++i) {
        const QString &name = FData[i - 1].name;
        // Only the first record with each exact name is taken. Indices are 1-based, so 0 means not
        // found.
        if (FUSAverageIdx == 0 && name == QLatin1String("United States Average"))
            FUSAverageIdx = i;
        if (FCanadaNationalIdx == 0 && name == QLatin1String("Canada National"))
            FCanadaNationalIdx = i;
    }
    if (FUSAverageIdx == 0 || FCanadaNationalIdx == 0)
        throw EMyException(kDamaged);
    SetShowStates(ALL_AREAS);
}

const TStateFileRec *TStates::State(int i) const
{
    return i >= 1 && i <= FAreaCount ? &FData[i - 1] : nullptr;
}

QString TStates::GetName(int i, bool abrev) const
{
    const TStateFileRec *s = State(i);
    return s ? (abrev ? s->abbrev : s->name) : QString();
}

QString TStates::FullAreaNameStr(int i) const
{
    return GetName(i, false);
}

bool TStates::OkToShowState(int i) const
{
    const TStateFileRec *s = State(i);
    // Records with no stateCode are never shown, whatever the option.
    if (!s || s->name.isEmpty() || s->stateCode == 0)
        return false;
    return AreaShownFor(FShowStates, s->countryCode == kUsTaxCode, s->countryCode == kCanTaxCode);
}

void TStates::SetShowStates(TAreaDataOptions opt)
{
    FShowStates = opt;
    FShowStateAmt = 0;
    for (int i = 1; i <= FAreaCount; ++i)
        if (OkToShowState(i))
            ++FShowStateAmt;
}

int TStates::StateCode(int i) const
{
    const TStateFileRec *s = State(i);
    return s ? s->stateCode : 0;
}

bool TStates::IsProvince(int i) const
{
    const TStateFileRec *s = State(i);
    return s && s->province != 0;
}

QString TStates::ExpandAbbrev(const QString &area) const
{
    const qsizetype comma = area.indexOf(QLatin1Char(','));
    // Only the text after the first comma is compared, ignoring case. With a record abbreviated TX
    // and named Texas, "Austin, tx" becomes "Austin, Texas". Without a match the input comes back
    // unchanged.
    const QString abbrev = (comma >= 0 ? area.mid(comma + 1) : area).toUpper().trimmed();
    for (int i = 1; i <= FAreaCount; ++i) {
        if (FData[i - 1].abbrev.toUpper() == abbrev && !abbrev.isEmpty())
            return comma >= 0 ? area.left(comma + 1) + QLatin1Char(' ') + FData[i - 1].name : FData[i - 1].name;
    }
    return area;
}

double TStates::MinimumWage(int stateIdx, int cntryIdx) const
{
    // With minWage 725 and weeklyHours 400 this gives 72.5 × 52 × 4 = 15,080, the figure used
    // directly for the United States below.
    auto yearly = [](const TStateFileRec &s) { return s.minWage / 10.0 * 52.0 * s.weeklyHours / 100.0; };
    double wage = 0;
    if (stateIdx >= 1 && stateIdx <= 254) {
        if (const TStateFileRec *s = State(stateIdx))
            wage = yearly(*s);
    } else {
        const int code = FCountries ? FCountries->CountryCode(cntryIdx) : 0;
        if (code == kUsTaxCode) {
            wage = 15080;
        } else {
            // Other countries take the first state record carrying their code.
            for (int i = 1; i <= FAreaCount; ++i) {
                if (FData[i - 1].countryCode == code) {
                    wage = yearly(FData[i - 1]);
                    break;
                }
            }
        }
    }
    // A zero result, including one from an unknown index, answers 1 instead.
    return wage == 0 ? 1 : wage;
}

bool TStates::BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool, bool &ok)
{
    // Returning false ends the browse. ok marks rows that are shown and, when a sender is given,
    // are within its selection.
    if (i > FAreaCount)
        return false;
    ok = OkToShowState(i) && (!sender || sender->IsStateInBrowseSelection(i));
    str = FullAreaNameStr(i);
    obj = i;
    return true;
}

bool TStates::IsCountyInBrowseSelection(int idx) const
{
    if (!Owner)
        return false;
    // Matches the county's state index against each selected entry's obj.
    const int state = Owner->Counties().StateIdx(idx);
    for (const TBrowseEntry &e : FBrowseSelection)
        if (e.obj == state)
            return true;
    return false;
}

bool TStates::IsCityInBrowseSelection(const TCityRecord &city) const
{
    for (const TBrowseEntry &e : FBrowseSelection)
        if (e.obj == city.stateIdx)
            return true;
    return false;
}

QString TStates::BrowserCaption() const
{
    if (FBrowseReturn)
        return QStringLiteral("In Database");
    if (FBrowseSelection.size() == 1) {
        const bool province = IsProvince(FBrowseSelection.first().obj);
        return (province ? QStringLiteral("In The Province Of ") : QStringLiteral("In The State Of "))
            + FBrowseSelection.first().text;
    }
    return QStringLiteral("In Selected States/Provinces");
}
