/*
 * Matches area names for the collections. AreaKey folds a name to its comparison key. BinFindArea
 * runs a halving search over a collection's sorted names, retries cities with abbreviation
 * rewrites, and then looks the name up in the rename list from the area-name updates. That lookup
 * re-enters BinFindArea once with the new name, and a flag on the area stops it from recursing
 * further. The browse methods are base defaults for subclasses to override.
 */
#include "areas/area.h"

#include "areas/states.h"
#include "base/errors.h"
#include "base/textutil.h"

#include <QScopeGuard>

#include <algorithm>

QString AreaKey(const QString &text)
{
    // Every area name passes through here while the database loads: plain
    // ASCII, nearly all of them, is raised without the general case mapping.
    QString key = text;
    // Example: "St. Louis" becomes "ST. LOUIS" in place. A single character at or above 0x80 drops
    // the partly raised copy and folds the whole original text instead.
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key.at(i).unicode();
        if (c >= 0x80)
            return FoldAccents(text).toUpper();
        if (c >= u'a' && c <= u'z')
            key[i] = QChar(char16_t(c - (u'a' - u'A')));
    }
    return key;
}

QString RewriteAbbreviation(const QString &key, const QString &from, const QString &to)
{
    // A key equal to the whole abbreviation is rewritten even though no space or comma follows it.
    if (key == from)
        return to;
    const qsizetype len = from.size();
    for (qsizetype pos = key.indexOf(from); pos >= 0; pos = key.indexOf(from, pos + 1)) {
        // The occurrence must stand as a word. It must begin the key or follow a space or hyphen,
        // and it must be followed by a space or comma, never the key's end. Example: "FT WAYNE,
        // INDIANA" with FT→FORT gives "FORT WAYNE, INDIANA", while the FT inside "AFT" is passed
        // over. Only the first qualifying occurrence is replaced.
        const bool startOk = pos == 0 || key.at(pos - 1) == QLatin1Char(' ') || key.at(pos - 1) == QLatin1Char('-');
        const bool endOk = pos + len < key.size()
            && (key.at(pos + len) == QLatin1Char(' ') || key.at(pos + len) == QLatin1Char(','));
        if (startOk && endOk)
            return key.left(pos) + to + key.mid(pos + len);
    }
    return QString();
}

QStringList AbbreviationRewrites(const QString &key)
{
    static const char *const pairs[][2] = {
        {"ST.", "ST"}, {"ST.", "SAINT"}, {"STE", "SAINTE"}, {"NW", "NORTHWEST"},
        {"NE", "NORTHEAST"}, {"SE", "SOUTHEAST"}, {"SW", "SOUTHWEST"},
        {"HTS", "HEIGHTS"}, {"PK", "PARK"},
        // Tried last, so they never hide a match the pairs above find.
        {"FT", "FORT"}, {"MT", "MOUNT"},
    };
    QStringList out;
    for (const auto &p : pairs) {
        const QString a = QLatin1String(p[0]), b = QLatin1String(p[1]);
        // For each pair the forward rewrite comes before the reverse one. Example: "ST. LOUIS,
        // MISSOURI" yields "ST LOUIS, MISSOURI" and then "SAINT LOUIS, MISSOURI".
        for (const QString &r : {RewriteAbbreviation(key, a, b), RewriteAbbreviation(key, b, a)})
            if (!r.isNull())
                out << r;
    }
    return out;
}

bool TArea::_BinFindArea(const QString &str, int &areaFound, bool exactMatch, int maxAreas) const
{
    int n = maxAreas != 0 ? maxAreas : GetAreaCount();
    // A count of 1 falls back to the stored count.
    if (n == 1)
        n = FAreaCount;
    const QString key = AreaKey(str);
    auto nameOf = [&](int i) {
        if (i < 1)
            return QString();
        const QString name = AreaKey(FullAreaNameStr(i));
        // Without exactMatch each name is cut to the key's length, so the key matches as a prefix.
        return exactMatch ? name : name.left(key.size());
    };
    int lo = 1, hi = n, mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        const QString name = nameOf(mid);
        // A hit counts only when the previous name is smaller, so the first of several equal names
        // is answered. Example: names BEAR, BETA, BETH with key "BE" probe 2 and then move left,
        // answering 1.
        if (name == key && nameOf(mid - 1) < name) {
            areaFound = mid;
            return true;
        }
        if (name < key)
            lo = mid + 1;
        else
            hi = lo == hi ? 0 : mid;
    }
    areaFound = mid;
    return false;
}

bool TArea::BinFindArea(const QString &str, int &areaFound, bool exactMatch, int maxAreas)
{
    // The fallbacks run in this order: plain search, then (for cities only) each abbreviation
    // rewrite, then the rename list.
    if (_BinFindArea(str, areaFound, exactMatch, maxAreas))
        return true;
    if (FAreaId == AreaCities) {
        for (const QString &key : AbbreviationRewrites(AreaKey(str)))
            if (_BinFindArea(key, areaFound, exactMatch, maxAreas))
                return true;
    }
    return FindAreaNameUpdate(str, areaFound);
}

void TArea::LoadAreaNameUpdates(const QStringList &lines, const QString &section, const TStates &states)
{
    FAreaNameUpdates.clear();
    qsizetype i = 0;
    // An empty section reads from the first line; otherwise reading starts on the line after the
    // matching header, compared trimmed and without regard to case.
    if (!section.isEmpty()) {
        while (i < lines.size() && lines.at(i).trimmed().compare(section, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == lines.size())
            throw EMyException(section + QStringLiteral(" not found in AreaNameUpdates file"));
        ++i;
    }
    for (; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        // A line starting with '(' is the next section's header and ends this one.
        if (line.startsWith(QLatin1Char('(')))
            break;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 3)
            continue;   // a line without its three fields renames nothing
        const QString state = states.ExpandAbbrev(f.at(2).trimmed());
        // Each entry is "OLD, STATE" as a key, a tab, then "New, State", with the state
        // abbreviation expanded. The list is sorted so AreaNameUpdateFor can search it by halving.
        FAreaNameUpdates << AreaKey(f.at(0).trimmed() + QStringLiteral(", ") + state) + QLatin1Char('\t')
                + f.at(1).trimmed() + QStringLiteral(", ") + state;
    }
    FAreaNameUpdates.sort();
}

QString TArea::AreaNameUpdateFor(const QString &name) const
{
    const QString key = AreaKey(name);
    if (key.isEmpty())
        return QString();
    const auto it = std::lower_bound(FAreaNameUpdates.cbegin(), FAreaNameUpdates.cend(), key);
    // The first entry not less than the key is used only when it begins with the key; its text
    // after the tab is the new name.
    if (it == FAreaNameUpdates.cend() || !it->startsWith(key))
        return QString();
    return it->section(QLatin1Char('\t'), 1);
}

bool TArea::FindAreaNameUpdate(const QString &str, int &areaFound)
{
    if (InFindAreaNameUpdate)
        return false;
    const QString newName = AreaNameUpdateFor(str);
    if (newName.isNull())
        return false;
    // The scope guard clears the flag even when the nested search throws.
    InFindAreaNameUpdate = true;
    const auto done = qScopeGuard([this] { InFindAreaNameUpdate = false; });
    return BinFindArea(newName, areaFound, true, 0);
}

bool TArea::BrowseGetStrObj(const TArea *, int, QString &, int &, bool, bool &)
{
    return false;
}

bool TArea::BrowseFullString(const TArea *) const { return false; }
bool TArea::IsStateInBrowseSelection(int) const { return true; }
bool TArea::IsCountyInBrowseSelection(int) const { return true; }
// By default every city except user-defined averages is offered for browsing.
bool TArea::IsCityInBrowseSelection(const TCityRecord &city) const { return city.stateIdx != UserDefStateIdx; }
QString TArea::BrowserCaption() const { return QStringLiteral("In Database"); }

TBrowseSelection TArea::BrowseList(const TArea *sender)
{
    TBrowseSelection out;
    const bool fullStr = BrowseFullString(sender);
    QString str;
    int obj = 0;
    bool ok = false;
    // Indices run from 1 until BrowseGetStrObj answers false; entries for which it sets ok to
    // false are skipped.
    for (int i = 1; BrowseGetStrObj(sender, i, str, obj, fullStr, ok); ++i)
        if (ok)
            out.append({str, obj});
    return out;
}
