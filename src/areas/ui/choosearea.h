#pragma once

#include "areas/records.h"
#include "areas/ui/areadialogcontext.h"

class QWidget;

// Lets the user choose the base (cityTag 0) or destination (1) area with the
// city input dialog, its browser and ZIP search. On true chosen holds the
// area and ctx's base or destination record (when set) was replaced by it.
bool ChooseArea(QWidget *parent, TAreaDialogContext &ctx, int cityTag, TCityDataRecord &chosen);

// The text the program shows for a chosen area: its display name.
QString ChosenAreaText(const TAreaDialogContext &ctx, const TCityDataRecord &area);
