/*
 * Gives the screen services their plain dialogs, passing the services' own ShowHelp as each
 * dialog's help and taking the data date and print setup from the services' report context.
 */
#include "screens/ui/screenservices.h"

#include "areas/areadatabase.h"
#include "engine/context.h"
#include "engine/ui/exchgrateform.h"
#include "engine/ui/houseassform.h"
#include "report/reportcontext.h"
#include "report/ui/printdlgs.h"
#include "screens/ui/tablefactory.h"

#include <QInputDialog>

bool TScreenDialogs::HousingDialog(QWidget *parent, TTwoCityCycle &cycle)
{
    return HousingAssumptionsDialog(parent, cycle, [this](int topic) { ShowHelp(topic); });
}

bool TScreenDialogs::ExchangeRateDialog(QWidget *parent, TEngineContext &engine, int country)
{
    // Only a result of 1 from the exchange-rate dialog counts as OK.
    return ChangeExchangeRate(parent, engine.db.Countries(), country, Report().DataDate(),
                              [this](int topic) { ShowHelp(topic); })
           == 1;
}

bool TScreenDialogs::PrintDialog(QWidget *parent, QPrinter &printer)
{
    return ShowGenPrintDlg(printer, Report(), parent);
}

bool TScreenDialogs::InputText(QWidget *parent, const QString &prompt, QString &text)
{
    bool ok = false;
    // The box opens with the current text, and text changes only on OK, so Cancel leaves the
    // caller's value as it was.
    const QString typed = QInputDialog::getText(parent, QString(), prompt, QLineEdit::Normal, text, &ok);
    if (ok)
        text = typed;
    return ok;
}

QString TScreenDialogs::SaveTableFileName(QWidget *parent, const QString &current)
{
    return AskTableFileName(parent, current, true);
}

QString TScreenDialogs::LoadTableFileName(QWidget *parent, const QString &current)
{
    return AskTableFileName(parent, current, false);
}
