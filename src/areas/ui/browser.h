#pragma once

#include "areas/area.h"
#include "areas/ui/areadialogcontext.h"

#include <QString>
#include <map>

class QWidget;
class TBrowseAreaForm;
class TBrowseMenu;

// A collection-less area: the top of the browse menu, where every area is in
// the selection.
class TPlainArea : public TArea
{
public:
    TPlainArea() : TArea(-1) {}
    QString FullAreaNameStr(int) const override { return QString(); }
};

// Opens the browse menu for choosing one county.
class TCountyArea : public TPlainArea
{
};

// Which menu commands a collection offers and the header above them.
struct TBrowseMenuState
{
    std::map<int, bool> enabled;   // by TBrowseMenu::Tag
    QString header;
};

// The browse behaviour of the area collections: the menu loop, the browse
// windows and what their commands do. The collections keep the data and the
// browse state; this class opens the windows for them.
class TAreaBrowser
{
public:
    TAreaBrowser(TAreaDialogContext &ctx, QWidget *parent);

    // The menu loop of a collection: its answer (MrOk, MrCancel, MrBack).
    int AreaBrowseMenu(TArea &area);
    // Fills and shows a browse window of area, restricted by the sender's
    // selection; MrAgain means "back to the menu".
    int BrowseAreas(TArea &area, const TArea &sender);
    TBrowseMenuState BrowseMenuState(const TArea &area) const;

    // Runs the menu with cities and user-defined averages in return mode;
    // on MrOk city holds the chosen area.
    int GetCityFromBrowser(TCityDataRecord &city, bool isBaseCity);

private:
    int RunMenuCommand(TArea &area, int tag);
    int AddToTable(TArea &area);
    int GetUserDefinedAverage(TArea &area);
    int RadiusBrowse();
    int BrowseOk(TArea &area, TBrowseAreaForm &form);
    int FindCell(TArea &area, const TBrowseAreaForm &form, const QString &text);
    void PlaceMenu(TBrowseMenu &menu, const TArea &area) const;
    QWidget *TopWindow() const;

    TAreaDialogContext &ctx_;
    QWidget *parent_;
    std::map<const TArea *, TBrowseAreaForm *> forms_;
};
