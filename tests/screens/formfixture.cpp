/*
 * Builds the fake main window and the two-city form fixture that the screen tests drive.
 * TFakeMainWindow owns a real "&Edit" menu with five items, and its menu hooks move actions
 * between menus the way a screen merges its own items. TFormFixture sets the comparison's areas
 * and the report's data date. It then routes each dialog service to a fixture field (nextArea,
 * nextCountry, housingDialogs) and creates the form on the fake main window.
 */
#include "formfixture.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "screens/ui/twocityform.h"

TFakeMainWindow::TFakeMainWindow()
    : edit(std::make_unique<QMenu>(QStringLiteral("&Edit")))
{
    for (const char *c : {"&Base City", "&Destination City", "&User-Defined Average", "&Tax Residency", "C&opy To Clipboard"})
        edit->addAction(QLatin1String(c));
}

// Moves every action out of menuFrom into menuTo, inserting each before the action currently at
// pos, or appending once pos is past the end. The list is re-read each pass because each insertion
// shifts it. Example: menuTo holds five items, pos is 1 and menuFrom holds a and b. First a goes
// before old item 1. Then pos 2 names that same old item, so b lands right after a.
void TFakeMainWindow::InsInMainMenu(QMenu *menuFrom, QMenu *menuTo, int pos)
{
    for (QAction *a : menuFrom->actions()) {
        const QList<QAction *> existing = menuTo->actions();
        menuFrom->removeAction(a);
        menuTo->insertAction(pos < existing.size() ? existing.at(pos) : nullptr, a);
        ++pos;
    }
}

void TFakeMainWindow::AddToMainMenu(QMenu *menuFrom, QMenu *menuTo)
{
    // A pos equal to the action count is never below the size, so every action is appended in
    // order.
    InsInMainMenu(menuFrom, menuTo, int(menuTo->actions().size()));
}

QMenu *TFakeMainWindow::topMenu(const QString &caption) const
{
    // Only the "&Edit" caption is resolved; any other caption gives nullptr.
    return caption == QLatin1String("&Edit") ? edit.get() : nullptr;
}

TFormFixture::TFormFixture(const QString &base, const QString &dest)
{
    // Areas are set before the form exists, so the form opens on this comparison.
    cycle->SetAreas(Area(base, true), Area(dest, false));
    report.SetDataDate(db->Countries().DataDate());
    // The area dialog copies nextArea into the result and succeeds only when that record is not
    // empty, so a test cancels by leaving it empty.
    services.chooseArea = [this](QWidget *, int, const QString &, TCityDataRecord &chosen) {
        chosen = nextArea;
        return !chosen.isEmpty();
    };
    services.chooseCountry = [this](QWidget *, bool) { return nextCountry; };
    // Counts each housing dialog request and always answers as cancelled.
    services.housingDialog = [this](QWidget *, TTwoCityCycle &) {
        ++housingDialogs;
        return false;
    };
    services.exchangeRateDialog = [](QWidget *, TEngineContext &, int) { return false; };
    form = new TTwoCityForm(&main, report, *cycle, services);
}

TFormFixture::~TFormFixture()
{
    // Runs before the members are destroyed, so the form goes while the services, report and fake
    // window it was built on still exist.
    delete form;
}
