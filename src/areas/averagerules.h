#pragma once

#include "areas/area.h"
#include "areas/userave.h"

#include <QString>
#include <QStringList>

class TCities;
class TRaData;

// The rules every way of building a user-defined average follows (the editor,
// the browser's "Create User-Defined Average" and the command line), so that
// they give the same messages and keep the same limits.
namespace userave {

constexpr int MaxAreas = 100;
constexpr int MaxNameLen = 40;
// The browser's naming dialog offers shorter names.
constexpr int BrowserNameLen = 24;

// "A maximum of 100 areas has been reached."
QString MaxAreasMessage();
// The message refusing name for a new average, or an empty string. The
// dialog's field stops at maxLen characters; the command line gets a message.
QString NameProblem(TRaData &db, const QString &name, int maxLen = MaxNameLen);

// The message refusing a state, a county or a city as a member, or empty.
QString StateProblem(TRaData &db, int stateIdx);
QString CountyProblem(TRaData &db, int countyIdx);
QString CityProblem(const TCityRecord &city);

// One member of an average: its kind (AreaStates, AreaCounties, AreaCities)
// and the text the editor lists and the store keeps after the kind character.
struct TMember
{
    int kind = 0;
    QString text;
    bool operator==(const TMember &o) const { return kind == o.kind && text == o.text; }
};

// The member named text: a state by its full name, a county by its full
// area name (exact), else a city as the city dialog finds it. Raises
// EUserAveError with the reason when there is none or it may not be used.
TMember ResolveMember(TRaData &db, const QString &text);

// The text the editor shows for a stored member, or an empty string when
// the area is no longer in the database. Cities are looked up among all
// areas, whatever the display option.
QString MemberDisplay(TRaData &db, const TMember &member);

// The stored members of the average name (empty when there is none).
QList<TMember> StoredMembers(TRaData &db, const QString &name);

// Stores members as the average name, refusing more than MaxAreas and an
// empty list; restoring names the position in the deleted list (-1: none).
// Answers true when the average is new. Nothing changes on an error. With
// TUserAveWrite::NewOnly a name stored meanwhile by another program is
// refused rather than replaced.
bool Store(TRaData &db, const QString &name, const QList<TMember> &members, int restoring = -1,
           TUserAveWrite write = TUserAveWrite::CreateOrReplace);

// Members are looked up among all areas, whatever the display option: the
// option is ALL_AREAS for the life of this object and restored after.
class TAllCitiesShown
{
public:
    explicit TAllCitiesShown(TCities &cities);
    ~TAllCitiesShown();
    TAllCitiesShown(const TAllCitiesShown &) = delete;
    TAllCitiesShown &operator=(const TAllCitiesShown &) = delete;

private:
    TCities &cities_;
    TAreaDataOptions shown_;
};

} // namespace userave
