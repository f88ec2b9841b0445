#pragma once

#include "areas/records.h"
#include "report/reportcontext.h"
#include "screens/twocity/twocitymodel.h"

#include <functional>
#include <memory>

class QWidget;
class TActivitySink;

// What the two-city screen asks of the rest of the program. The program
// keeps one for its whole run; tests fill in their own. Missing functions
// fall back to the screen's plain stand-ins.
struct TTwoCityServices
{
    TTwoCityShared shared;
    // The report context the screen prints with; the factory takes the
    // program's when none is given.
    TReportContext *report = nullptr;
    TActivitySink *activity = nullptr;

    // The city input dialog for column tag (0 base, 1 destination); true
    // with the chosen area.
    std::function<bool(QWidget *parent, int cityTag, TCityDataRecord &chosen)> chooseArea;
    // The country input dialog, plain or in its currency form; 0 = cancelled.
    std::function<int(QWidget *parent, bool currencyForm)> chooseCountry;
    // The user-defined average editor; whoever fills this calls the
    // screen's ReloadUserDefAreas once it closes.
    std::function<void(QWidget *parent)> editUserDefAverages;
    // The counties display for the two areas.
    std::function<void(QWidget *parent)> showCounties;
    std::function<void(int context)> showHelp;
    // Dialogs, replaceable so tests never block: true on OK.
    std::function<bool(QWidget *parent, TTwoCityCycle &cycle)> housingDialog;
    std::function<bool(QWidget *parent, TEngineContext &ctx, int country)> exchangeRateDialog;
};
