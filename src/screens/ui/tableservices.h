#pragma once

#include "areas/records.h"

#include <QString>

#include <functional>

class QWidget;
class TActivitySink;
class TReportContext;

// What the COL and per-diem screens ask of the rest of the program. The
// program keeps one for its whole run; tests fill in their own so that no
// dialog blocks. Missing functions fall back to the plain Qt dialogs.
struct TTableServices
{
    TReportContext *report = nullptr;
    TActivitySink *activity = nullptr;

    // The city input dialog: cityTag 0 base area, 1 destination (with the
    // letter already typed); true with the chosen area.
    std::function<bool(QWidget *parent, int cityTag, const QString &firstKey, TCityDataRecord &chosen)> chooseArea;
    // The country input dialog, plain or in its currency form; 0 = cancelled.
    std::function<int(QWidget *parent, bool currencyForm)> chooseCountry;
    // Table file dialogs: the chosen path, empty when cancelled.
    std::function<QString(QWidget *parent, const QString &current)> saveFileName;
    std::function<QString(QWidget *parent, const QString &current)> loadFileName;
    // An input box: false on Cancel.
    std::function<bool(QWidget *parent, const QString &prompt, QString &text)> inputText;
    // The general print dialog; true on OK.
    std::function<bool(QWidget *parent)> printDialog;
    std::function<void(int context)> showHelp;
    // The user-defined average editor; whoever fills this calls the
    // screen's ReloadUserDefAreas once it closes.
    std::function<void(QWidget *parent)> editUserDefAverages;
};
