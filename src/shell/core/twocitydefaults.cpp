/*
 * Connects the default-area choice to the area database and registers the two-city unit's settings
 * hooks, which set the comparison's base and its default destination at load.
 */
#include "shell/core/twocitydefaults.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "engine/twocitycycle.h"
#include "shell/core/appcontext.h"

bool TDefaultAreaRA::AreaOk(const QString &areaName)
{
    int idx = 0;
    // "United States Average" contains AVERAGE, so exact is false; the found index is discarded
    // here.
    const bool exact = !areaName.toUpper().contains(QLatin1String("AVERAGE"));
    return db_.FindCity(areaName, idx, false, exact);
}

QString TDefaultAreaRA::ExpandState(const QString &state)
{
    return db_.States().ExpandAbbrev(state);
}

void LoadTwoCityDefaults(TAppContext &app, TDefaultArea &defaults)
{
    // Does nothing until both the database and the comparison exist.
    if (!app.raData || !app.twoCity)
        return;
    TRaData &db = *app.raData;
    const QString name = defaults.GetDefault(QStringLiteral("Kvomv"));
    int idx = 0;
    const bool exact = !name.toUpper().contains(QLatin1String("AVERAGE"));
    if (!name.isEmpty() && db.FindCity(name, idx, false, exact)) {
        const TCityDataRecord base = db.CityRecFromIndex(idx, true);
        // The destination is the database's default for the base's country, chosen against the
        // base record.
        app.twoCity->SetAreas(base, db.Cities().GetDefaultDestCity(base.cntryIdx, base));
    }
}

void RegisterTwoCityHooks(TAppContext &app)
{
    app.hooks.addLoadHook(QStringLiteral("TwoCity"), [&app] {
        if (!app.raData)
            return;
        TDefaultAreaRA defaults(*app.raData);
        LoadTwoCityDefaults(app, defaults);
    });
    app.hooks.addSaveHook(QStringLiteral("TwoCity"), [] { return true; });
}
