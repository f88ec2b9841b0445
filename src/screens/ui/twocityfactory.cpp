#include "screens/ui/twocityfactory.h"

#include "screens/ui/twocityform.h"
#include "screens/ui/twocityservices.h"

TChildForm *CreateTwoCityScreen(TTwoCityCycle &cycle, TReportContext &programReport, TTwoCityServices &services,
                                TMainWindowApi *main, QWidget *parent)
{
    // The program's report context answers from the same engine.
    if (!services.report)
        services.report = &programReport;
    if (!services.report->showHelp)
        services.report->showHelp = services.showHelp;
    return new TTwoCityForm(main, *services.report, cycle, services, parent);
}
