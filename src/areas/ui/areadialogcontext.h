#pragma once

#include "areas/area.h"
#include "areas/records.h"

#include <QString>
#include <functional>

class TRaData;
class TUserMessages;
class ICityTableTarget;

// Modal results shared by the browse menu, the browse windows and the area
// dialogs. MrAgain keeps the browse menu loop going ("back" to the menu).
enum TBrowseResult : int { MrNone = 0, MrOk = 1, MrCancel = 2, MrBack = 3, MrAgain = 255 };

// Everything the area dialogs need from the program, handed in by the caller
// (the program keeps one for its whole run; tests make their own).
struct TAreaDialogContext
{
    TRaData *raData = nullptr;
    // The presenter the dialogs talk to the user through; none: the area
    // database's.
    TUserMessages *messages = nullptr;
    TUserMessages &Messages() const;

    // Receives the selection of every browse window that closes; the average
    // editor reads it after a pick.
    TBrowseSelection browseSelection;
    // Set while areas are picked for a user-defined average: the browse menu
    // then offers no table, average or radius commands.
    bool pickingForAverage = false;
    // Set while the radius dialog is open.
    bool radiusSetup = false;
    // Centre and radius offered again by the radius dialog.
    TCityPtr lastRadiusCentre = nullptr;
    int lastRadius = 25;

    // The Lumora library folder holding lm/zipdata.dat (empty when the user
    // could not locate it).
    std::function<QString()> locateLibrary;
    // Opens a help topic; without it the Help buttons are hidden.
    std::function<void(int)> showHelp;
    // The user-defined average editor, given the upper-cased name to select.
    std::function<void(const QString &)> editUserDefAverages;
    // Where "Add Selected Cities To Table" puts areas; none until the table
    // screens exist.
    ICityTableTarget *cityTable = nullptr;
    // Folder of kvocd.dat; empty means the user's private temporary folder.
    QString tempDir;

    // The program's base and destination areas (may be null).
    TCityDataRecord *baseCity = nullptr;
    TCityDataRecord *destCity = nullptr;
};
