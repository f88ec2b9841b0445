/*
 * Base of every hosted screen: building one resets the main window's menu to fully enabled, and
 * e-mail by default only tells the user it is unavailable.
 */
#include "base/ui/childform.h"

#include "base/messages.h"
#include "base/ui/mainwindowapi.h"

TChildForm::TChildForm(TMainWindowApi *mainForm, QWidget *parent)
    : QWidget(parent), mainForm_(mainForm)
{
    // Each new screen starts from a fully enabled menu.
    if (mainForm_)
        mainForm_->EnableAllMenuItems();
}

TChildForm::~TChildForm() = default;

void TChildForm::SendEmail(bool exportToPdfOnly)
{
    Q_UNUSED(exportToPdfOnly);
    ShowInformation(Messages(), QStringLiteral("E-mail not available here."));
}
