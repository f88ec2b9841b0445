/*
 * Returns a 1-based country number for the tax residency, or 0 when cancelled. A given chooser is
 * used in its plain form; otherwise the countries' names are listed in a Qt item box.
 */
#include "screens/ui/taxresidencychoice.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "engine/context.h"

#include <QInputDialog>

int ChooseTaxResidency(QWidget *parent, const std::function<int(QWidget *, bool)> &chooseCountry,
                       const TEngineContext &engine)
{
    if (chooseCountry)
        return chooseCountry(parent, false);
    QStringList names;
    const TCountries &c = engine.db.Countries();
    for (int i = 1; i <= c.AreaCount(); ++i)
        names << c.GetName(i);
    bool ok = false;
    const QString name = QInputDialog::getItem(parent, QStringLiteral("Tax Residency"), QStringLiteral("Country:"), names,
                                               int(names.indexOf(engine.taxResidency.name)), false, &ok);
    // The names are listed in country-number order from 1, so the third name (index 2) gives
    // country 3.
    return ok ? int(names.indexOf(name)) + 1 : 0;
}
