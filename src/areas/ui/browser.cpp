/*
 * Runs the browse menu loop for the area collections and the browse windows it opens.
 * AreaBrowseMenu shows a TBrowseMenu whose buttons are enabled by BrowseMenuState, and
 * RunMenuCommand carries out the chosen command; the menu comes back while a command answers
 * MrAgain. BrowseAreas marks a collection open and records its form in forms_ for PlaceMenu, and a
 * scope guard clears that state when the window closes. OK in a window re-enters AreaBrowseMenu
 * for that collection, so menus and windows nest as the user drills down.
 */
#include "areas/ui/browser.h"

#include "areas/cities.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "areas/ui/areamodels.h"
#include "areas/ui/browseforms.h"
#include "areas/ui/getuserdefform.h"
#include "areas/averagerules.h"
#include "areas/ui/radiusform.h"
#include "areas/userave.h"
#include "base/errors.h"
#include "base/messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>

namespace {

// The three numbers the counties command is offered for.
bool OffersCounties(int value)
{
    return value == 33 || value == 193 || value == 195;
}

// Restores the arrow however a long operation ends.
struct TWaitCursor
{
    // Override cursors stack, so each push here is matched by one pop in the destructor; copying
    // is deleted so no copy pops a second time.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

void RefillCityIndex(TCities &cities)
{
    try {
        cities.FillIndex();
    } catch (const EMovaraError &) {
        // An overflow leaves the first areas indexed, as at start.
    }
}

} // namespace

TAreaBrowser::TAreaBrowser(TAreaDialogContext &ctx, QWidget *parent) : ctx_(ctx), parent_(parent)
{
}

// Menus and windows are parented to whatever modal dialog is on top, such as an open browse
// window, and to the browser's parent only when none is.
QWidget *TAreaBrowser::TopWindow() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return parent_;
}

// Every tag from Countries to Radius starts enabled, and rules then only switch tags off, so a
// later rule never re-enables one. The mode rules come first, then the rules for the collection,
// which is identified by comparing its address with the database's collections.
TBrowseMenuState TAreaBrowser::BrowseMenuState(const TArea &area) const
{
    using T = TBrowseMenu::Tag;
    TBrowseMenuState st;
    st.header = QStringLiteral("From The Entire Database:");
    for (int tag = T::Countries; tag <= T::Radius; ++tag)
        st.enabled[tag] = true;
    auto off = [&st](std::initializer_list<int> tags) {
        for (int t : tags)
            st.enabled[t] = false;
    };
    TRaData &db = *ctx_.raData;
    if (!area.FBrowseOpen || ctx_.radiusSetup)
        off({T::AddToTable, T::CreateAverage});
    // Areas go into the table while a table screen is shown.
    if (!ctx_.cityTable)
        off({T::AddToTable});
    if (area.FBrowseOpen)
        off({T::UserAverages});
    if (ctx_.radiusSetup)
        off({T::UserAverages, T::Radius});
    if (ctx_.pickingForAverage)
        off({T::AddToTable, T::CreateAverage, T::Radius});

    // Counties stays only when some selected country's obj is one of the OffersCounties values; an
    // empty selection makes any_of false and turns it off.
    if (&area == &db.Countries()) {
        off({T::Countries});
        const bool counties = std::any_of(area.FBrowseSelection.cbegin(), area.FBrowseSelection.cend(),
                                          [](const TBrowseEntry &e) { return OffersCounties(e.obj); });
        if (!counties)
            off({T::Counties});
        st.header = QStringLiteral("From Selected Countries");
    } else if (&area == &db.States()) {
        // Only the first selected state is looked at; an empty selection or a null state record
        // turns Counties off as well.
        const TStateFileRec *first = area.FBrowseSelection.isEmpty()
            ? nullptr : db.States().State(area.FBrowseSelection.first().obj);
        if (!first || !OffersCounties(first->countryCode))
            off({T::Counties});
        off({T::Countries, T::States, T::Radius});
        if (db.Counties().FBrowseReturn)
            off({T::Cities});
        st.header = QStringLiteral("From Selected States");
    } else if (&area == &db.Counties()) {
        off({T::Countries, T::States, T::Counties, T::Radius});
        st.header = QStringLiteral("From Selected Counties");
    } else if (&area == &db.Cities()) {
        off({T::Countries, T::States, T::Counties, T::Cities, T::Radius});
        st.header = QStringLiteral("From Selected Cities");
    } else if (&area == &db.UserAve()) {
        off({T::Countries, T::States, T::Counties, T::Cities, T::CreateAverage});
        st.header = QStringLiteral("From Selected User Averages");
    } else if (dynamic_cast<const TCountyArea *>(&area)) {
        off({T::Countries, T::Cities});
    }
    return st;
}

// adjustSize runs first so width() and height() are final before centring. Example: a 200x100 menu
// on an available area of 1920x1040 at the origin moves to (860, 470).
void TAreaBrowser::PlaceMenu(TBrowseMenu &menu, const TArea &area) const
{
    menu.adjustSize();
    const auto it = forms_.find(&area);
    if (area.FBrowseOpen && it != forms_.end()) {
        const QTableView *grid = it->second->StringGrid1;
        const QPoint centre = grid->mapToGlobal(grid->rect().center());
        menu.move(centre - QPoint(menu.width() / 2, menu.height() / 2));
        return;
    }
    const QScreen *screen = TopWindow() ? TopWindow()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect r = screen->availableGeometry();
    menu.move(r.left() + (r.width() - menu.width()) / 2, r.top() + (r.height() - menu.height()) / 2);
}

// In return mode the collection answers without a menu: always for collections other than cities
// and user averages, and for those two with exactly one selected area or during radius setup. The
// first selected obj (0 when none) becomes the result; a user-average result is also copied to the
// cities result, where GetCityFromBrowser reads it.
int TAreaBrowser::AreaBrowseMenu(TArea &area)
{
    TRaData &db = *ctx_.raData;
    const bool choosable = &area == &db.Cities() || &area == &db.UserAve();
    if (area.FBrowseReturn && (!choosable || area.FBrowseSelection.size() == 1 || ctx_.radiusSetup)) {
        area.FBrowseResult = area.FBrowseSelection.isEmpty() ? 0 : area.FBrowseSelection.first().obj;
        if (&area == &db.UserAve())
            db.Cities().FBrowseResult = area.FBrowseResult;
        return MrOk;
    }
    // Each pass builds a fresh menu, so its buttons reflect what the previous command changed.
    // Back is passed up as MrBack, any other close becomes MrCancel.
    int result = MrAgain;
    do {
        TBrowseMenu menu(TopWindow(), ctx_.showHelp);
        const TBrowseMenuState st = BrowseMenuState(area);
        for (const auto &[tag, enabled] : st.enabled)
            menu.button(tag)->setEnabled(enabled);
        menu.ListHeaderLabel->setText(st.header);
        PlaceMenu(menu, area);
        result = menu.exec();
        if (result == TBrowseMenu::TagChosen)
            result = RunMenuCommand(area, menu.buttonTag());
        else if (result != MrBack)
            result = MrCancel;
    } while (result == MrAgain);
    return result;
}

// An unknown tag answers MrAgain, so the menu shows again.
int TAreaBrowser::RunMenuCommand(TArea &area, int tag)
{
    TRaData &db = *ctx_.raData;
    switch (tag) {
    case TBrowseMenu::Countries: return BrowseAreas(db.Countries(), area);
    case TBrowseMenu::States: return BrowseAreas(db.States(), area);
    case TBrowseMenu::Counties: return BrowseAreas(db.Counties(), area);
    case TBrowseMenu::Cities:
        db.Cities().UseAreaRadius = false;
        return BrowseAreas(db.Cities(), area);
    case TBrowseMenu::UserAverages: return BrowseAreas(db.UserAve(), area);
    case TBrowseMenu::AddToTable: return AddToTable(area);
    case TBrowseMenu::CreateAverage: return GetUserDefinedAverage(area);
    case TBrowseMenu::Radius: return RadiusBrowse();
    default: return MrAgain;
    }
}

// An empty list shows a message and answers MrAgain, so the menu comes back. The form's three
// callbacks are bound to this collection and form: grid search, OK, and copying each list change
// into FBrowseSelection.
int TAreaBrowser::BrowseAreas(TArea &area, const TArea &sender)
{
    TRaData &db = *ctx_.raData;
    const bool cities = &area == &db.Cities();
    const TBrowseSelection areas = area.BrowseList(&sender);
    if (areas.isEmpty()) {
        if (cities)
            RefillCityIndex(db.Cities());
        ShowInformation(ctx_.Messages(), QStringLiteral("There are no entries for your selection"));
        return MrAgain;
    }

    // Collections without a title of their own get a default only for these three; any other keeps
    // an empty title before the sender's caption.
    QString title = area.FBrowseTitle;
    if (title.isEmpty()) {
        if (&area == &db.Countries())
            title = QStringLiteral("All Countries");
        else if (&area == &db.States())
            title = QStringLiteral("All States and Provinces");
        else if (&area == &db.Counties())
            title = QStringLiteral("All Counties");
    }
    TBrowseAreaForm form(TopWindow(), ctx_.showHelp, &ctx_.Messages());
    form.setAreas(areas, title + QLatin1Char(' ') + sender.BrowserCaption(), area.FBrowseFontSize);
    form.findCell = [this, &area, &form](const QString &text) { return FindCell(area, form, text); };
    form.okPressed = [this, &area, &form] { return BrowseOk(area, form); };
    form.selectionChanged = [&area](const TBrowseSelection &sel) { area.FBrowseSelection = sel; };

    // The open state is set before exec so nested menus opened by OK see this window, and
    // PlaceMenu finds its grid through forms_.
    area.FBrowseSelection.clear();
    area.FBrowseOpen = true;
    area.FBrowseBack = false;
    forms_[&area] = &form;
    int result = MrCancel;
    {
        // The guard clears the open state, the selection and this form's forms_ entry even if exec
        // throws; it runs at the end of the block, after the selection was copied to ctx_.
        const auto close = qScopeGuard([this, &area] {
            forms_.erase(&area);
            area.FBrowseOpen = false;
            area.FBrowseSelection.clear();
        });
        result = form.exec();
        // Closing: the selection goes to the program's browse selection list.
        ctx_.browseSelection = form.selection();
    }
    area.FBrowseBack = result == MrAgain;
    if (cities)
        RefillCityIndex(db.Cities());   // listing renumbered the index positions
    return result;
}

// BrowseMenuState decides commands from FBrowseSelection, so the window's selection is stored
// before the menu opens; the menu's answer becomes the window's OK result.
int TAreaBrowser::BrowseOk(TArea &area, TBrowseAreaForm &form)
{
    area.FBrowseSelection = form.selection();
    return AreaBrowseMenu(area);
}

// For cities a listIdx above 0 becomes a zero-based cell by subtracting one; other collections
// take the first grid entry whose text starts with the typed text, ignoring case. Example: typing
// "ne" against entries "Maine", "Nevada" returns 1.
int TAreaBrowser::FindCell(TArea &area, const TBrowseAreaForm &form, const QString &text)
{
    TRaData &db = *ctx_.raData;
    if (&area == &db.Cities()) {
        TCityPtr found = nullptr;
        if (db.Cities().FindArea(text, found, true, false) && found && found->listIdx > 0)
            return found->listIdx - 1;
        return -1;
    }
    const QString key = text.toUpper();
    const TBrowseSelection &entries = form.gridModel()->entries();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).text.toUpper().startsWith(key))
            return int(i);
    return -1;
}

int TAreaBrowser::AddToTable(TArea &area)
{
    ctx_.raData->Cities().AddCitiesToTable(area.FBrowseSelection, area.AreaId(), *ctx_.cityTable);
    return MrOk;
}

// Each area string is the area id as one character followed by the full name cut to AreaStringLen.
// If not all areas are found nothing is stored; otherwise the average is written to the file, then
// added to memory, and its memory position becomes the cities result. Any EMovaraError shows its
// message and reopens the menu.
int TAreaBrowser::GetUserDefinedAverage(TArea &area)
{
    TGetUserDefForm dlg(TopWindow(), ctx_, userave::BrowserNameLen);
    if (dlg.exec() != QDialog::Accepted)
        return MrAgain;
    const QString name = dlg.name();
    TRaData &db = *ctx_.raData;
    try {
        // The wait cursor lives only inside the try block, so it is restored before an error
        // message shows.
        TWaitCursor wait;
        QStringList areaStrs;
        for (const TBrowseEntry &e : area.FBrowseSelection)
            areaStrs << QChar(area.AreaId()) + area.FullAreaNameStr(e.obj).left(AreaStringLen);
        bool allFound = false, delAve = false, delAll = false;
        int usrStateIdx = 0, cntryIdx = 0;
        const TcolDataType data = db.Cities().AverageAreas(name, areaStrs, int(areaStrs.size()), allFound, delAve,
                                                           delAll, usrStateIdx, cntryIdx);
        if (!allFound)
            return MrAgain;
        // The file first: when it cannot be written, nothing is offered.
        db.UserAve().AddToFile(name, areaStrs, int(areaStrs.size()), -1, -1, data, usrStateIdx, cntryIdx);
        const int pos = db.UserAve().AddToMemory(name, data, usrStateIdx, cntryIdx);
        db.Cities().FBrowseResult = pos;
    } catch (const EMovaraError &e) {
        ShowError(ctx_.Messages(), e.message());
        return MrAgain;
    }
    return MrOk;
}

// Starts from the last centre and radius kept in ctx_; cities are then browsed with themselves as
// sender, and the guard switches radius mode off however that browse ends.
int TAreaBrowser::RadiusBrowse()
{
    TCities &cities = ctx_.raData->Cities();
    TCityPtr centre = ctx_.lastRadiusCentre;
    int radius = ctx_.lastRadius;
    if (AreaRadiusDialog(TopWindow(), ctx_, centre, radius) != QDialog::Accepted)
        return MrAgain;
    cities.Radius = radius;
    cities.RadiusArea = centre;
    cities.UseAreaRadius = true;
    const auto radiusOff = qScopeGuard([&cities] { cities.UseAreaRadius = false; });
    return BrowseAreas(cities, cities);
}

// The menu starts from a plain top area with cities and user averages in return mode and their
// results reset to 0, so choosing one area ends the loop at once. The guard ends return mode even
// on an exception; an MrOk whose result is outside 1 to GetAreaCount() becomes MrCancel.
int TAreaBrowser::GetCityFromBrowser(TCityDataRecord &city, bool isBaseCity)
{
    TRaData &db = *ctx_.raData;
    TCities &cities = db.Cities();
    TPlainArea top;
    cities.FBrowseReturn = db.UserAve().FBrowseReturn = true;
    cities.FBrowseResult = db.UserAve().FBrowseResult = 0;
    int result = MrCancel;
    {
        const auto returnOff = qScopeGuard([&cities, &db] { cities.FBrowseReturn = db.UserAve().FBrowseReturn = false; });
        result = AreaBrowseMenu(top);
    }
    if (result != MrOk)
        return result;
    if (cities.FBrowseResult < 1 || cities.FBrowseResult > cities.GetAreaCount())
        return MrCancel;   // the menu ended without choosing an area (e.g. added to the table)
    city = cities.AreaRecFromIndex(cities.FBrowseResult, isBaseCity);
    return MrOk;
}
