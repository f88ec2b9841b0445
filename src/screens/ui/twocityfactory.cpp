/*
 * Builds the Two City Comparison screen's form around the given cycle and the services' report
 * context.
 */
#include "screens/ui/twocityfactory.h"

#include "screens/ui/screenservices.h"
#include "screens/ui/twocityform.h"

TChildForm *CreateTwoCityScreen(TTwoCityCycle &cycle, TScreenServices &services, TMainWindowApi *main, QWidget *parent)
{
    return new TTwoCityForm(main, services.Report(), cycle, services, parent);
}
