/*
 * Holds the rules for user-defined averages. The Problem functions answer a message for the user,
 * or a null string when the choice is acceptable. ResolveMember turns typed text into a member by
 * trying states, then counties, then cities, and throws EUserAveError when none fits. Store groups
 * members by kind before passing them to the user-average collection. TAllCitiesShown shows all
 * cities while it lives and puts the previous option back when destroyed.
 */
#include "areas/averagerules.h"

#include "areas/cities.h"
#include "areas/counties.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "areas/userave.h"


namespace userave {

QString MaxAreasMessage()
{
    return QStringLiteral("A maximum of ") + QString::number(MaxAreas) + QStringLiteral(" areas has been reached.");
}

QString NameProblem(TRaData &db, const QString &name, int maxLen)
{
    // The checks run in order and only the first failing one is reported. A name is taken when a
    // city "name, User-Defined" already exists.
    if (name.size() <= 1)
        return QStringLiteral("Name must be two or more characters in length.");
    if (name.size() > maxLen)
        return QStringLiteral("Name must be %1 characters or fewer.").arg(maxLen);
    TCityPtr found = nullptr;
    if (db.Cities().FindArea(name + QStringLiteral(", User-Defined"), found, false, true))
        return NameInUseMessage();
    if (name.contains(QLatin1Char(',')))
        return QStringLiteral("Commas are not allowed in User-Defined Average names.");
    if (name.contains(QLatin1Char('\'')))
        return QStringLiteral("Quotes are not allowed in User-Defined Average names.");
    // The store refuses names no search could reach.
    for (QChar c : name)
        if (c.unicode() < ' ')
            return QStringLiteral("Error creating User-Defined Average: ") + name;
    return QString();
}

QString StateProblem(TRaData &db, int stateIdx)
{
    const int code = db.States().StateCode(stateIdx);
    const QString name = db.States().FullAreaNameStr(stateIdx);
    // Codes 0, 69 and 70, names starting with "ALL " and empty names are all refused.
    if (code == 0 || code == 69 || code == 70 || name.startsWith(QLatin1String("ALL ")) || name.isEmpty())
        return QStringLiteral("The area selected is not a valid state.");
    return QString();
}

QString CountyProblem(TRaData &db, int countyIdx)
{
    // A county without cities gives a message, but ResolveMember still throws it.
    if (db.Cities().CountyHasCities(countyIdx))
        return QString();
    return QStringLiteral("The county ") + db.Counties().FullAreaNameStr(countyIdx)
        + QStringLiteral(" currently does not contain ")
        + QStringLiteral("cities in the database and therefore will be excluded from the average.");
}

QString CityProblem(const TCityRecord &city)
{
    if (city.stateIdx == UserDefStateIdx)
        return QStringLiteral("User-defined averages cannot be used in other user-defined averages.");
    return QString();
}

TMember ResolveMember(TRaData &db, const QString &text)
{
    const QString name = text.trimmed();
    int idx = 0;
    // States are tried before counties and cities, so a name matching a state is always taken as
    // the state.
    if (!name.isEmpty() && db.States().BinFindArea(name, idx, true, db.States().AreaCount())) {
        const QString problem = StateProblem(db, idx);
        if (!problem.isEmpty())
            throw EUserAveError(problem);
        return {AreaStates, db.States().FullAreaNameStr(idx)};
    }
    if (!name.isEmpty() && db.Counties().BinFindArea(name, idx, true, db.Counties().AreaCount())) {
        const QString problem = CountyProblem(db, idx);
        if (!problem.isEmpty())
            throw EUserAveError(problem);
        return {AreaCounties, db.Counties().FullAreaNameStr(idx)};
    }
    TCityPtr node = nullptr;
    // An empty name, or a city that cannot be found, gives the "No area named" error.
    if (name.isEmpty() || !db.Cities().FindArea(name, node, false, false) || !node)
        throw EUserAveError(QStringLiteral("No area named \"") + name + QStringLiteral("\"."));
    const QString problem = CityProblem(*node);
    if (!problem.isEmpty())
        throw EUserAveError(problem);
    // Cities are stored as their unabbreviated area string, up to 100 characters.
    return {AreaCities, db.Cities().AreaString(*node, 100, false)};
}

QString MemberDisplay(TRaData &db, const TMember &m)
{
    int idx = 0;
    // Each member is looked up again; one no longer found, or of an unknown kind, shows as an
    // empty string.
    if (m.kind == AreaStates)
        return db.States().BinFindArea(m.text, idx, true, db.States().AreaCount()) ? db.States().FullAreaNameStr(idx) : QString();
    if (m.kind == AreaCounties)
        return db.Counties().BinFindArea(m.text, idx, true, db.Counties().AreaCount()) ? db.Counties().FullAreaNameStr(idx)
                                                                                       : QString();
    if (m.kind != AreaCities)
        return QString();
    TCities &cities = db.Cities();
    // The guard shows all cities during the search and restores the display option on return.
    const TAllCitiesShown allShown(cities);
    TCityPtr node = nullptr;
    return cities.FindArea(m.text, node, false, false) && node ? cities.AreaString(*node, 100, false) : QString();
}

QList<TMember> StoredMembers(TRaData &db, const QString &name)
{
    QStringList list;
    int count = 0, delIdx = -1;
    QList<TMember> out;
    // An unknown average gives an empty list.
    if (db.UserAve().FindUserDefList(name, list, count, delIdx) < 0)
        return out;
    for (const QString &s : list)
        if (!s.isEmpty())
            out.append({s.at(0).unicode(), s.mid(1)});
    return out;
}

bool Store(TRaData &db, const QString &name, const QList<TMember> &members, int restoring, TUserAveWrite write)
{
    if (members.isEmpty())
        throw EUserAveError(QStringLiteral("Please first add some areas to average"));
    // An empty list and one over MaxAreas are refused before anything is written.
    if (members.size() > MaxAreas)
        throw EUserAveError(MaxAreasMessage());
    QStringList byKind[4];
    // Members of a kind outside 0–3 are dropped; the lists go to Update as countries, states,
    // counties and cities.
    for (const TMember &m : members)
        if (m.kind >= 0 && m.kind < 4)
            byKind[m.kind] << m.text;
    return db.UserAve().Update(name, byKind[0], byKind[1], byKind[2], byKind[3], restoring, write);
}

TAllCitiesShown::TAllCitiesShown(TCities &cities) : cities_(cities), shown_(cities.ShowCities())
{
    // The option is changed only when it differs, and the destructor restores it only when it no
    // longer matches.
    if (shown_ != ALL_AREAS)
        cities_.SetShowCities(ALL_AREAS);
}

TAllCitiesShown::~TAllCitiesShown()
{
    if (cities_.ShowCities() != shown_)
        cities_.SetShowCities(shown_);
}

} // namespace userave
