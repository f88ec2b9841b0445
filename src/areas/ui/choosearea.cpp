/*
 * Chooses the base or destination area through the city input dialog and formats a chosen area's
 * display name.
 */
#include "areas/ui/choosearea.h"

#include "areas/areadatabase.h"
#include "areas/ui/inputcityform.h"
#include "base/messages.h"

#include <QDialog>

bool ChooseArea(QWidget *parent, TAreaDialogContext &ctx, int cityTag, TCityDataRecord &chosen)
{
    if (!ctx.raData) {
        ShowError(ctx.Messages(), QStringLiteral("The area database is not loaded."));
        return false;
    }
    // Any tag but 0 means destination. The dialog starts from that side's current record, or an
    // empty one when ctx has none, and keeps its housing settings.
    const bool isBase = cityTag == 0;
    TCityDataRecord *side = isBase ? ctx.baseCity : ctx.destCity;
    TCityDataRecord area = side ? *side : TCityDataRecord();
    if (InputCity(parent, ctx, area, isBase ? QStringLiteral("Base") : QStringLiteral("Destination"), QString(),
                  true, isBase)
        != QDialog::Accepted)
        return false;
    if (side)
        *side = area;
    chosen = area;
    return true;
}

QString ChosenAreaText(const TAreaDialogContext &ctx, const TCityDataRecord &area)
{
    if (!ctx.raData || area.isEmpty())
        return QString();
    return ctx.raData->Cities().AreaString(area.city, area.cntryIdx, area.stateIdx, AreaStringLen, false);
}
