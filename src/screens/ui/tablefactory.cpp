/*
 * Picks the table screen for a tab: the COL table for tab 1, the per-diem table for tab 2, and
 * null for any other tab.
 */
#include "screens/ui/tablefactory.h"

#include "screens/ui/coltableform.h"
#include "screens/ui/screenservices.h"

TChildForm *CreateTableScreen(int tab, TEngineContext &engine, TCityTable &table, TCityTableFile &file,
                              TScreenServices &services, TMainWindowApi *main, QWidget *parent)
{
    TReportContext &report = services.Report();
    TCOLTableForm *form = nullptr;
    if (tab == 1)
        form = new TCOLTableForm(main, report, engine, table, file, services, parent);
    else if (tab == 2)
        form = new TPerDiemTableForm(main, report, engine, table, file, services, parent);
    return form;
}
