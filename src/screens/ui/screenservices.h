#pragma once

#include "areas/records.h"

#include <QString>

class QPrinter;
class QWidget;
class TActivitySink;
class TEngineContext;
class TReportContext;
class TTwoCityCycle;
struct TTwoCityShared;

// What every screen asks of the rest of the program: its dialogs, its help
// and the state the screens share. The program implements it once for its
// whole run; tests bring their own so that no dialog blocks.
class TScreenServices
{
public:
    virtual ~TScreenServices() = default;

    // The report context the screens print with.
    virtual TReportContext &Report() = 0;
    // Where the screens record what the user does; null when nothing records.
    virtual TActivitySink *Activity() = 0;
    // What the two-city screen keeps from one opening to the next.
    virtual TTwoCityShared &TwoCityShared() = 0;

    // The city input dialog for the comparison's base (0) or destination (1)
    // area; true with the chosen area.
    virtual bool ChooseArea(QWidget *parent, int cityTag, TCityDataRecord &chosen) = 0;
    // The city input dialog for a row of the table, opened with the letter
    // already typed; the comparison's destination stays as it is.
    virtual bool ChooseTableArea(QWidget *parent, const QString &firstKey, TCityDataRecord &chosen) = 0;
    // The country input dialog, plain or in its currency form; 0 = cancelled.
    virtual int ChooseCountry(QWidget *parent, bool currencyForm) = 0;
    // The user-defined average editor; the screen reads its averages again
    // (ReloadUserDefAreas) once it closes.
    virtual void EditUserDefAverages(QWidget *parent) = 0;
    virtual void ShowHelp(int topic) = 0;

    // Dialogs: true on OK.
    virtual bool HousingDialog(QWidget *parent, TTwoCityCycle &cycle) = 0;
    virtual bool ExchangeRateDialog(QWidget *parent, TEngineContext &engine, int country) = 0;
    virtual bool PrintDialog(QWidget *parent, QPrinter &printer) = 0;
    // An input box: false on Cancel.
    virtual bool InputText(QWidget *parent, const QString &prompt, QString &text) = 0;
    // Table file dialogs: the chosen path, empty when cancelled.
    virtual QString SaveTableFileName(QWidget *parent, const QString &current) = 0;
    virtual QString LoadTableFileName(QWidget *parent, const QString &current) = 0;
};

// The services' plain dialogs: the housing and exchange-rate dialogs, the
// general print dialog, an input box and the table file dialogs, with the
// help and the report context of the services.
class TScreenDialogs : public TScreenServices
{
public:
    bool HousingDialog(QWidget *parent, TTwoCityCycle &cycle) override;
    bool ExchangeRateDialog(QWidget *parent, TEngineContext &engine, int country) override;
    bool PrintDialog(QWidget *parent, QPrinter &printer) override;
    bool InputText(QWidget *parent, const QString &prompt, QString &text) override;
    QString SaveTableFileName(QWidget *parent, const QString &current) override;
    QString LoadTableFileName(QWidget *parent, const QString &current) override;
};
