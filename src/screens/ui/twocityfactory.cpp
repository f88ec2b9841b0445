#include "screens/ui/twocityfactory.h"

#include "screens/ui/twocityform.h"
#include "screens/ui/twocityservices.h"
#include "shell/core/appcontext.h"

TChildForm *CreateTwoCityScreen(TAppContext &app, TTwoCityServices &services, TMainWindowApi *main, QWidget *parent)
{
    if (!app.engine)
        return nullptr;
    // The program's report context answers from the same engine.
    if (!services.report)
        services.report = app.report.get();
    if (!services.report->showHelp)
        services.report->showHelp = services.showHelp;
    return new TTwoCityForm(main, *services.report, *app.engine, services, parent);
}
