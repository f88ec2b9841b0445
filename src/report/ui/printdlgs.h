#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPrinter;
class QPushButton;
class TReportContext;

// The buttons both print dialogs share: printer name, Setup, Personalize, Help.
class TPrintDlgBase : public QDialog
{
    Q_OBJECT

public:
    TPrintDlgBase(QPrinter &printer, TReportContext &context, int helpContext, QWidget *parent);

    QLabel *PrinterLab = nullptr;
    QPushButton *Okbtn = nullptr;
    QPushButton *PersonalizeButton = nullptr;
    QPushButton *SetupButton = nullptr;
    QPushButton *Cancelbtn = nullptr;
    QPushButton *HelpButton = nullptr;

protected:
    QWidget *AddButtons();
    void SetupButtonClick();

    QPrinter &fPrinter;
    TReportContext &fContext;
};

// "Print" of the two-city screen: which reports to print.
class TPrintDlg : public TPrintDlgBase
{
    Q_OBJECT

public:
    // housingEnabled: the household owns its home; userDefEnabled: an area
    // of the comparison is a user-defined average.
    TPrintDlg(QPrinter &printer, TReportContext &context, bool housingEnabled, bool userDefEnabled,
              QWidget *parent = nullptr);

    QCheckBox *ReportCb = nullptr;
    QCheckBox *ExplanationCb = nullptr;
    QCheckBox *HousingCb = nullptr;
    QCheckBox *UserDefCb = nullptr;
    QCheckBox *ScreenCb = nullptr;
};

// The general "Print" dialog of the table screens and charts.
class TGenPrintDlg : public TPrintDlgBase
{
    Q_OBJECT

public:
    TGenPrintDlg(QPrinter &printer, TReportContext &context, QWidget *parent = nullptr);
};

bool ShowGenPrintDlg(QPrinter &printer, TReportContext &context, QWidget *parent = nullptr);

// The five choices of the two-city print dialog, handed to the reports.
using TTwoCityPrint = std::function<void(bool report, bool explanation, bool housing, bool userDef, bool screen)>;
void ShowTwoCityPrintDlg(QPrinter &printer, TReportContext &context, bool housingEnabled, bool userDefEnabled,
                         const TTwoCityPrint &printTwoCityReports, QWidget *parent = nullptr);
