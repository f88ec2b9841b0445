/*
 * Loads every priced area from a scrambled index file and its fixed-size record data file, checks
 * each entry, and links the areas into ListChars × ListChars singly linked lists chosen by the
 * first two characters of each area's key. FIndex then holds, in list order, the areas the current
 * options show, numbered from 1 through each node's listIdx. Searches walk one list, and prices
 * are read on demand from record recNum of the data file, or from the user-defined average store
 * for user-defined nodes. SetShowCities, IgnoreAverages, AddCityToLinkedList and
 * DeleteCityFromLinkedList each end by rebuilding the index.
 */
#include "areas/cities.h"

#include "areas/areaoptions.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/datafiles.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "areas/userave.h"
#include "base/messages.h"
#include "base/recfile.h"
#include "base/scramble.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
const QString kOverflow = QStringLiteral("Maximum area amount exceeded.");
const QString kDamagedIndex = QStringLiteral("City index file \"KVOMVDAT.IDX\" is damaged.");
const QString kDamagedData = QStringLiteral("City data file \"KVOMV.DAT\" is damaged.");

// A name of the length and characters the index allows, and known country,
// state and county indexes that agree with each other. buf holds the entry
// as read (its length byte first).
// The first two characters of AreaKey(name) straight from a name that starts
// with two ASCII characters (false otherwise), without building the key.
bool AreaKeyLead(const QString &name, QChar &k0, QChar &k1)
{
    // Only two ASCII lead characters are folded here, with a..z raised by 32 (for example 'b' (98)
    // becomes 'B' (66)). Any other name returns false, and the constructor then builds the full
    // AreaKey instead.
    if (name.size() < 2 || name.at(0).unicode() >= 0x80 || name.at(1).unicode() >= 0x80)
        return false;
    auto up = [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c; };
    k0 = up(name.at(0));
    k1 = up(name.at(1));
    return true;
}

// n is the entry's length byte and must be 2..CityStringLen. Name bytes below 0x20 or in
// 0x7F..0x9F are refused. A nonzero state must exist and share the country's code. A nonzero
// county needs a state, must be within the county count, and must belong to that state.
bool IndexEntrySound(const TRaData &db, const char *buf, const TCityIndexEntry &e)
{
    const int n = static_cast<unsigned char>(buf[0]);
    if (n < 2 || n > CityStringLen)
        return false;
    for (int i = 1; i <= n; ++i) {
        const auto c = static_cast<unsigned char>(buf[i]);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
    }
    const TCountryRec *country = db.Countries().Country(e.cntryIdx);
    if (!country || country->f.name.isEmpty())
        return false;
    if (e.stateIdx != 0) {
        const TStateFileRec *state = db.States().State(e.stateIdx);
        if (!state || state->name.isEmpty() || state->countryCode != country->f.countryCode)
            return false;
    }
    if (e.countyIdx != 0
        && (e.stateIdx == 0 || e.countyIdx > db.Counties().AreaCount() || db.Counties().StateIdx(e.countyIdx) != e.stateIdx))
        return false;
    return true;
}

// The match is case-insensitive, so "Ohio Statewide" counts as an average word just as "STATEWIDE"
// does.
bool ContainsAverageWord(const QString &name)
{
    const QString up = name.toUpper();
    for (const char *w : {"AVERAGE", "STATEWIDE", "PROVINCEWIDE", "TERRITORYWIDE"})
        if (up.contains(QLatin1String(w)))
            return true;
    return false;
}
} // namespace

// Maps ' '..'Z' onto list positions 0..58, so 'A' (65) gives 33. Lower-case letters and all other
// characters give -1, which means callers must pass keys that are already upper-cased.
int TCities::ListPos(QChar c)
{
    const int u = c.unicode();
    return u >= ' ' && u <= 'Z' ? u - ' ' : -1;
}

TCities::TCities(TRaData *owner, const QString &dir)
    : TArea(AreaCities), Owner(owner), FData(ListChars * ListChars, nullptr)
{
    FBrowseTitle = QStringLiteral("All KVO Cities");
    FBrowseFontSize = 8;

    // The DRL file only has to be there.
    ReadDataFile(DataFilePath(dir, QLatin1String(DataFile::CityDrl)));

    // The index is read through the descrambling reader, one entry at a time.
    // Entry k prices with record k of the data file: an index that does not
    // fit its data file, or whose entries the searches would miss or take for
    // other areas, would price areas from the wrong records without a word.
    const QString indexPath = DataFilePath(dir, QLatin1String(DataFile::CityIndex));
    const QString dataPath = DataFilePath(dir, QLatin1String(DataFile::CityData));
    const qint64 dataBytes = QFileInfo(dataPath).size();
    // A data file whose length is not a whole number of records is refused before any of the index
    // is read.
    if (dataBytes % TCityDataFileRec::Size != 0)
        throw EMyException(kDamagedData);
    const qint64 dataRecords = dataBytes / TCityDataFileRec::Size;
    CityFile index(indexPath, 1);
    // The scrambler is restarted before the first GetData, so the descrambling starts at the first
    // byte of the file.
    index.restartScrambler(TScrambler::SeedCityIndex);
    qint64 remaining = index.FileBytes();
    std::vector<TCityPtr> tails(ListChars * ListChars, nullptr);
    std::vector<bool> codeUsed(0x10000, false);
    int recNum = 0;
    int lastList = -1;
    TCityIndexEntry e;
    // The buffer holds the fixed part of an entry plus the longest name a single length byte can
    // give (255).
    char buf[TCityIndexEntry::FixedSize + 255];
    while (remaining > 0) {
        // This check comes before the length byte is read. A trailing fragment shorter than an
        // entry, or an entry count past MaxEntries, is refused.
        if (remaining < TCityIndexEntry::FixedSize || recNum >= TCityIndexEntry::MaxEntries)
            throw EMyException(kDamagedIndex);
        index.GetData(buf, 1);
        // An entry's size is its fixed part plus the name length stored in its first byte. For
        // example, a length byte of 7 gives FixedSize + 7 bytes.
        const int size = TCityIndexEntry::FixedSize + static_cast<unsigned char>(buf[0]);
        if (remaining < size)
            throw EMyException(kDamagedIndex);
        index.GetData(buf + 1, quint16(size - 1));
        remaining -= size;
        TCityIndexEntry::decode(buf, size, e);
        ++recNum;
        // The list is named by the first two characters of the area's key.
        QChar k0, k1;
        if (!AreaKeyLead(e.name, k0, k1)) {
            const QString key = AreaKey(e.name);
            if (key.size() >= 2) {
                k0 = key.at(0);
                k1 = key.at(1);
            }
        }
        const int a = k0.isNull() ? -1 : ListPos(k0);
        const int b = k1.isNull() ? -1 : ListPos(k1);
        // The list number is row-major. The key "AB" gives 33 × 59 + 34 = 1981. A key with a
        // character outside ' '..'Z' leaves a or b at -1, and the check below refuses it.
        const int list = a * ListChars + b;
        // The lists are filled in file order: an entry out of its list's run
        // would be found after areas that sort behind it.
        if (!IndexEntrySound(*Owner, buf, e) || a < 0 || b < 0 || list < lastList || codeUsed[e.cityCode])
            throw EMyException(kDamagedIndex);
        lastList = list;
        codeUsed[e.cityCode] = true;
        // FNodes is a deque, so push_back leaves the pointers to earlier nodes valid. recNum is
        // the 1-based entry number, which ties the entry to its record in the data file.
        FNodes.push_back({e.name, e.cntryIdx, e.stateIdx, e.countyIdx, e.cityCode, e.latitude, e.longitude, 0, recNum, nullptr});
        TCityPtr node = &FNodes.back();
        // Appending through the kept tails keeps each list in file order without walking it.
        if (tails[list])
            tails[list]->n = node;
        else
            FData[list] = node;
        tails[list] = node;
    }
    // More entries than records: the data file was cut; fewer: the index.
    if (recNum != dataRecords)
        throw EMyException(recNum > dataRecords ? kDamagedData : kDamagedIndex);
    FAreaCount = int(FNodes.size());

    FDataPath = dataPath;
    FDataFile.setFileName(FDataPath);
    // The data file stays open for the life of the object because LoadCityColData seeks and reads
    // from it on each call.
    if (!FDataFile.open(QIODevice::ReadOnly))
        throw EInOutError(FDataFile.errorString() + QStringLiteral(": ") + FDataPath);

    // Only US and Canadian names containing a dash give suburb entries. The suburb text is
    // whatever follows the first dash of the full display string.
    for (TCityRecord &node : FNodes) {
        if ((node.cntryIdx != UsCountryIdx && node.cntryIdx != CanadaCountryIdx) || !node.city.contains(QLatin1Char('-')))
            continue;
        const QString display = AreaString(node, AreaStringLen, false);
        const qsizetype dash = display.indexOf(QLatin1Char('-'));
        if (dash < 0)
            continue;
        const QString text = display.mid(dash + 1);
        FSuburbData.push_back({text, AreaKey(text), &node});
    }
    // A stable sort keeps equal keys in file order, so FindSuburb's lower_bound returns the first
    // of them in file order.
    std::stable_sort(FSuburbData.begin(), FSuburbData.end(),
                     [](const TSuburb &x, const TSuburb &y) { return x.key < y.key; });

    FShowCities = ALL_AREAS;
    RebuildIndex();
}

TCities::~TCities() = default;

void TCities::SetShowCities(TAreaDataOptions opt)
{
    FShowCities = opt;
    RebuildIndex();
}

void TCities::RebuildIndex()
{
    // The overflow is swallowed here, so an option change still leaves a usable index truncated at
    // MaxIndexed.
    try {
        FillIndex();
    } catch (const EMyException &) {
        // The index keeps the first MaxIndexed areas.
    }
}

void TCities::FillIndex()
{
    FIndex.clear();
    FIndexedAreaCount = 0;
    bool overflow = false;
    for (int a = 0; a < ListChars; ++a) {
        for (int b = 0; b < ListChars; ++b) {
            for (TCityPtr p = HeadOf(a, b); p; p = p->n) {
                // Every node's listIdx is reset, including nodes after an overflow. A node that is
                // not indexed therefore has listIdx 0, which the checkListIdx searches use to skip
                // it.
                p->listIdx = 0;
                if (overflow || !OkToShowCity(*p))
                    continue;
                // With 15000 areas already indexed, the next shown area sets overflow. Later nodes
                // are then only reset.
                if (FIndexedAreaCount == MaxIndexed) {
                    overflow = true;
                    continue;
                }
                FIndex.push_back(p);
                p->listIdx = ++FIndexedAreaCount;
            }
        }
    }
    if (overflow)
        throw EMyException(kOverflow);
}

bool TCities::OkToShowCity(const TCityRecord &city) const
{
    // User-defined averages and "Canada Average" are always shown. The FIgnoreAverages test below
    // matches only the upper-case word "AVERAGE".
    if (city.stateIdx == UserDefStateIdx || city.city == QLatin1String("Canada Average"))
        return true;
    if (FIgnoreAverages && city.city.contains(QLatin1String("AVERAGE")))
        return false;
    return AreaShownFor(FShowCities, city.cntryIdx == UsCountryIdx, city.cntryIdx == CanadaCountryIdx);
}

void TCities::IgnoreAverages(bool trueOrFalse)
{
    FIgnoreAverages = trueOrFalse;
    RebuildIndex();
}

QString TCities::AreaString(const QString &name, int cntryIdx, int stateIdx, int maxLen, bool abrevState) const
{
    QString s;
    // The single "United States Average" form is used only when abbreviated state names are asked
    // for.
    if (abrevState && cntryIdx == UsCountryIdx && name.contains(QLatin1String("United States Average"))) {
        s = QStringLiteral("United States Average");
    } else if (stateIdx == UserDefStateIdx) {
        s = name + QStringLiteral(", User-Defined");
    } else if (stateIdx != 0) {
        if (cntryIdx == UsCountryIdx || cntryIdx == CanadaCountryIdx)
            s = name + QStringLiteral(", ") + Owner->States().GetName(stateIdx, abrevState);
        else
            s = name + QStringLiteral(", ") + Owner->Countries().GetName(cntryIdx);
    } else if (cntryIdx != 0) {
        s = name + QStringLiteral(", ") + Owner->Countries().GetName(cntryIdx);
    } else {
        s = name;
    }
    // The result is cut to AreaStringLen and then to maxLen. A negative maxLen gives an empty
    // string.
    return s.left(AreaStringLen).left(std::max(maxLen, 0));
}

QString TCities::AreaString(const TCityRecord &city, int maxLen, bool abrevState) const
{
    return AreaString(city.city, city.cntryIdx, city.stateIdx, maxLen, abrevState);
}

TCityPtr TCities::IndexEntry(int idx) const
{
    return idx >= 1 && idx <= FIndexedAreaCount ? FIndex[idx - 1] : nullptr;
}

QString TCities::AreaNameFromIndex(int idx) const
{
    const TCityPtr p = IndexEntry(idx);
    return p ? AreaString(*p, AreaStringLen, false) : QString();
}

QString TCities::FullAreaNameStr(int i) const
{
    return AreaNameFromIndex(i);
}

TCityDataRecord TCities::AreaRecFromIndex(int idx, bool isBaseCity)
{
    const TCityPtr p = IndexEntry(idx);
    return p ? LoadCityColData(*p, isBaseCity) : TCityDataRecord();
}

bool TCities::NodeMatches(const TCityRecord &node, const QString &key, bool checkListIdx, bool exactMatch) const
{
    // The node must pass the display options. With checkListIdx it must also hold a place in the
    // current index.
    if (!OkToShowCity(node) || (checkListIdx && node.listIdx == 0))
        return false;
    // The key is built from the full display string, so the searched text is matched against the
    // name together with its state or country.
    const QString name = AreaKey(AreaString(node, AreaStringLen, false));
    return exactMatch ? name == key : name.startsWith(key);
}

// An empty key, or one whose first character has no list, finds nothing. A one-character key
// returns the first usable node of any list starting with it, scanning the second character from 0
// to 58. A longer key walks a single list, and the first match in list order wins.
bool TCities::_FindArea(const QString &str, TCityPtr &areaFound, bool checkListIdx, bool exactMatch) const
{
    areaFound = nullptr;
    const QString key = AreaKey(str.left(AreaStringLen));
    if (key.isEmpty())
        return false;
    const int a = ListPos(key.at(0));
    if (a < 0)
        return false;
    if (key.size() == 1) {
        for (int b = 0; b < ListChars; ++b)
            for (TCityPtr p = HeadOf(a, b); p; p = p->n)
                if (OkToShowCity(*p) && (!checkListIdx || p->listIdx != 0)) {
                    areaFound = p;
                    return true;
                }
        return false;
    }
    const int b = ListPos(key.at(1));
    if (b < 0)
        return false;
    for (TCityPtr p = HeadOf(a, b); p; p = p->n)
        if (NodeMatches(*p, key, checkListIdx, exactMatch)) {
            areaFound = p;
            return true;
        }
    return false;
}

bool TCities::FindArea(const QString &str, TCityPtr &areaFound, bool checkListIdx, bool exactMatch)
{
    // The search tries the text itself, then each abbreviation rewrite of its key, and last the
    // index number from FindAreaNameUpdate. areaFound stays null when all of these fail.
    if (_FindArea(str, areaFound, checkListIdx, exactMatch))
        return true;
    for (const QString &key : AbbreviationRewrites(AreaKey(str.left(AreaStringLen))))
        if (_FindArea(key, areaFound, checkListIdx, exactMatch))
            return true;
    int idx = 0;
    if (FindAreaNameUpdate(str, idx))
        areaFound = IndexEntry(idx);
    return areaFound != nullptr;
}

bool TCities::FindSuburb(const QString &name, int &areaFound, bool exactMatch) const
{
    // areaFound is a position in Suburbs(), not an index number. It is -1 when nothing is found.
    areaFound = -1;
    const QString key = AreaKey(name);
    if (key.isEmpty())
        return false;
    const auto it = std::lower_bound(FSuburbData.cbegin(), FSuburbData.cend(), key,
                                     [](const TSuburb &s, const QString &k) { return s.key < k; });
    // Because the keys are sorted, lower_bound lands on the first key not less than the search
    // key. For a prefix search, that is the first key that starts with it, if any does.
    if (it == FSuburbData.cend() || (exactMatch ? it->key != key : !it->key.startsWith(key)))
        return false;
    areaFound = int(it - FSuburbData.cbegin());
    return true;
}

int TCities::FindKvoNum(int number) const
{
    // This is a linear scan over the shown areas only. It returns the 1-based index number, or -1.
    for (int i = 1; i <= FIndexedAreaCount; ++i)
        if (FIndex[i - 1]->cityCode == number)
            return i;
    return -1;
}

TCityDataRecord TCities::LoadCityColData(const TCityRecord &area, bool isBaseCity)
{
    TCityDataRecord r;
    r.city = area.city;
    r.cntryIdx = area.cntryIdx;
    r.stateIdx = area.stateIdx;
    r.countyIdx = area.countyIdx;
    r.cityCode = area.cityCode;
    r.latitude = area.latitude;
    r.longitude = area.longitude;
    r.currency = area.cntryIdx;
    // User-defined averages are priced from the user-defined average store rather than from the
    // data file.
    if (area.stateIdx == UserDefStateIdx) {
        int usrState = 0;
        Owner->UserAve().GetData(area, r.data, usrState);
        r.usrStateIdx = std::uint8_t(usrState);
    } else {
        const qint64 offset = TCityDataFileRec::offset(std::uint32_t(area.recNum));
        char buf[TCityDataFileRec::Size];
        // recNum is 1-based. A record outside the file, a failed seek or a short read raises
        // EReadError.
        if (area.recNum < 1 || offset + TCityDataFileRec::Size > FDataFile.size() || !FDataFile.seek(offset)
            || FDataFile.read(buf, TCityDataFileRec::Size) != TCityDataFileRec::Size)
            throw EReadError(QStringLiteral("Error reading from the file: ") + FDataPath);
        TCityDataFileRec::decode(buf, std::uint32_t(area.recNum), r.data);
        // A damaged record would be priced as confident nonsense.
        if (!ColDataInRange(r.data, false))
            throw EMyException(QStringLiteral("Data for %1 in the file %2 is damaged.")
                                   .arg(AreaString(area, AreaStringLen, false), FDataPath));
    }
    // Column set 5 of the percentages always comes from the national city: Canada's for Canadian
    // areas and the United States' for every other country.
    const TCityDataRecord &nat = area.cntryIdx == CanadaCountryIdx ? Owner->CanNatCity() : Owner->USNatCity();
    for (int c = 0; c < TcolDataType::PctCols; ++c)
        r.data.pcts[5][c] = nat.data.pcts[5][c];
    Owner->SetHouseDefaults(r, isBaseCity);
    return r;
}

int TCities::AddCityToLinkedList(const QString &name, int rn, int cntryIdx)
{
    const QString key = AreaKey(name);
    // Two key characters, both blank or above and both with a list, are needed. Otherwise 0 is
    // returned and nothing is added.
    if (key.size() < 2 || key.at(0).unicode() < ' ' || key.at(1).unicode() < ' ')
        return 0;
    const int a = ListPos(key.at(0)), b = ListPos(key.at(1));
    if (a < 0 || b < 0)
        return 0;
    auto node = std::make_unique<TCityRecord>();
    node->city = name.left(CityStringLen);
    node->stateIdx = UserDefStateIdx;
    node->recNum = rn;
    node->cntryIdx = std::uint8_t(cntryIdx);
    const QString display = AreaKey(AreaString(*node, AreaStringLen, false));
    TCityPtr *link = &Head(a, b);
    // The walk passes nodes whose display key sorts before the new one, so the new node goes in
    // front of the first node with an equal or greater key.
    while (*link && AreaKey(AreaString(**link, AreaStringLen, false)) < display)
        link = &(*link)->n;
    node->n = *link;
    *link = node.get();
    TCityPtr added = node.get();
    FUserNodes.push_back(std::move(node));
    ++FAreaCount;
    RebuildIndex();
    // This is the new node's index number after the rebuild. It is 0 when the options hide the
    // node or the index is full.
    return added->listIdx;
}

void TCities::DeleteCityFromLinkedList(const QString &name)
{
    const QString key = AreaKey(name);
    if (key.size() < 2)
        return;
    const int a = ListPos(key.at(0)), b = ListPos(key.at(1));
    if (a < 0 || b < 0)
        return;
    for (TCityPtr *link = &Head(a, b); *link; link = &(*link)->n) {
        TCityPtr p = *link;
        // Only a user-defined node with exactly this name is removed, and only the first one
        // found.
        if (p->stateIdx != UserDefStateIdx || p->city != name)
            continue;
        *link = p->n;
        // RadiusArea is cleared so it never points at the node that is about to be freed.
        if (RadiusArea == p)
            RadiusArea = nullptr;
        // The node is unlinked first and then freed by erasing its unique_ptr.
        FUserNodes.erase(std::find_if(FUserNodes.begin(), FUserNodes.end(),
                                      [p](const auto &u) { return u.get() == p; }));
        --FAreaCount;
        RebuildIndex();
        return;
    }
}

bool TCities::AddCitiesToTable(const TBrowseSelection &selection, int areaId, ICityTableTarget &table)
{
    for (int i = 1; i <= FIndexedAreaCount; ++i) {
        const TCityRecord &c = *FIndex[i - 1];
        bool match = false;
        for (const TBrowseEntry &e : selection) {
            switch (areaId) {
            case AreaCountries: match = e.obj == c.cntryIdx; break;
            case AreaStates: match = e.obj == c.stateIdx; break;
            case AreaCounties: match = e.obj == c.countyIdx; break;
            // For any other area kind, the selection names index numbers directly.
            default: match = e.obj == i; break;
            }
            if (match)
                break;
        }
        // Adding stops at the first area the table refuses, after telling the user about the
        // limit.
        if (match && !table.AddCityByIndex(i)) {
            ShowInformation(Owner->Messages(), QStringLiteral("Table has exceeded its limit of ") + QString::number(table.MaxCities())
                            + QStringLiteral(" cities."));
            return false;
        }
    }
    return true;
}

bool TCities::CountyHasCities(int county) const
{
    return std::any_of(FIndex.cbegin(), FIndex.cend(), [county](TCityPtr p) { return p->countyIdx == county; });
}

TCityDataRecord TCities::GetDefaultDestCity(int cntryIdx, const TCityDataRecord &baseCity)
{
    TCityPtr chosen = nullptr;
    // When the base city is not an average, the first indexed area of the country whose name
    // contains "AVERAGE" is preferred. Otherwise the first indexed area of the country is used,
    // and with none the US national city is returned.
    if (!baseCity.city.toUpper().contains(QLatin1String("AVERAGE"))) {
        for (TCityPtr p : FIndex)
            if (p->cntryIdx == cntryIdx && p->city.toUpper().contains(QLatin1String("AVERAGE"))) {
                chosen = p;
                break;
            }
    }
    if (!chosen) {
        for (TCityPtr p : FIndex)
            if (p->cntryIdx == cntryIdx) {
                chosen = p;
                break;
            }
    }
    if (!chosen)
        return Owner->USNatCity();
    return LoadCityColData(*chosen, false);
}

bool TCities::IsWithinRadius(const TCityRecord &city) const
{
    // User-defined averages, and any city asked about while no radius area is set, are never
    // within the radius.
    if (city.stateIdx == UserDefStateIdx || !RadiusArea)
        return false;
    // Coordinates are stored in millionths of a degree. 3.14159 stands for pi.
    auto rad = [](std::int32_t v) { return v / 1000000.0 * 3.14159 / 180.0; };
    const double f0 = rad(RadiusArea->latitude), l0 = rad(RadiusArea->longitude);
    const double f = rad(city.latitude), l = rad(city.longitude);
    // c is the dot product of the two points' unit vectors on a sphere, which is the cosine of the
    // angle between them.
    const double c = std::cos(f) * std::cos(l) * std::cos(f0) * std::cos(l0)
        + std::cos(f) * std::sin(l) * std::cos(f0) * std::sin(l0) + std::sin(f) * std::sin(f0);
    // Radius / 3959.0 is the angle that an arc of Radius miles spans. A larger cosine means a
    // smaller angle, so the test holds for points at or inside that distance.
    return c >= std::cos(Radius / 3959.0);
}

bool TCities::BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok)
{
    // An i past the count ends browsing. i == 1 restarts the count, and each accepted entry's
    // listIdx is renumbered to its place among the accepted ones, replacing the number FillIndex
    // gave it.
    if (i > FIndexedAreaCount)
        return false;
    if (i == 1)
        FBrowseCount = 0;
    TCityRecord &c = *FIndex[i - 1];
    c.listIdx = 0;
    // Without a sender, every area except user-defined ones is accepted. Names with an average
    // word are always left out.
    ok = (sender ? sender->IsCityInBrowseSelection(c) : c.stateIdx != UserDefStateIdx)
        && (!UseAreaRadius || IsWithinRadius(c)) && !ContainsAverageWord(c.city);
    if (sender && sender->AreaId() == AreaCounties)
        str = c.city + QStringLiteral(", ") + Owner->Counties().GetName(c.countyIdx);
    else if (fullStr)
        str = AreaString(c, AreaStringLen, false);
    else
        str = c.city;
    obj = i;
    if (ok)
        c.listIdx = ++FBrowseCount;
    return true;
}

bool TCities::BrowseFullString(const TArea *sender) const
{
    // Full strings are used whenever a radius is in use, there is no sender, or the sender's
    // browser is closed.
    if (UseAreaRadius || !sender || !sender->FBrowseOpen)
        return true;
    // Short names are used for a single selection (or none) in a non-country area, and for a
    // country selection whose first entry is neither the US nor Canada.
    if (sender->FBrowseSelection.size() <= 1 && sender->AreaId() != AreaCountries)
        return false;
    if (sender->AreaId() == AreaCountries && !sender->FBrowseSelection.isEmpty()) {
        const int first = sender->FBrowseSelection.first().obj;
        if (first != UsCountryIdx && first != CanadaCountryIdx)
            return false;
    }
    return true;
}

QString TCities::BrowserCaption() const
{
    if (UseAreaRadius && RadiusArea)
        return QStringLiteral("Within ") + QString::number(Radius) + QStringLiteral(" Miles Of ")
            + AreaString(*RadiusArea, AreaStringLen, false);
    return TArea::BrowserCaption();
}
