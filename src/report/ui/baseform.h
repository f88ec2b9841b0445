#pragma once

#include "report/ui/printerproc.h"
#include "base/ui/childform.h"

#include <QStringList>

#include <functional>

class QFrame;
class TReportContext;

// One clipboard cell: text and a tab, or text padded with blanks to width.
using TClpBrdFunc = std::function<QString(const QString &text, int width)>;

// The printable screen base: every screen the main window hosts derives
// from it. Owns the screen's report processor.
class TBaseForm : public TChildForm
{
    Q_OBJECT

public:
    TBaseForm(TMainWindowApi *mainForm, TReportContext &context, QWidget *parent = nullptr);
    ~TBaseForm() override;

    // The screen's clipboard text: product and date lines, the screen's
    // own lines, the data date and the notice lines. A screen that puts a
    // picture there instead has done so by the time this returns.
    bool CopyToClipboard(QChar separator) override;
    // Each screen adds its lines, building every cell with fs; a screen that
    // puts a picture on the clipboard itself sets isGraph.
    virtual void CopyToClipboardProc(const TClpBrdFunc &fs, QStringList &ts, bool &isGraph) = 0;
    // The clipboard lines without touching the clipboard.
    QStringList ClipboardLines(QChar separator);

    // Prints a template, or with printToGif makes a PNG picture of it
    // (program folder + gifFileName + ".png"). Errors pass to the caller.
    void CallPrintInit(const QString &pTitle, const QString &pTxtFileName, bool pEndPrintJob, bool pCalcTotalPages,
                       bool printToGif, const QString &gifFileName);
    // Prints every page of a PDF document; errors show "Cannot print " + fn.
    void PrintBaseViewPDF(const QString &fn);
    // Prints a picture of the main window, scaled to the page.
    void PrintScreenSnapshot();
    // Saves a picture of the screen as "_fi.Png" in the program folder.
    void CreateFormImageFile();

    TPrinterReportProcessor ReportProc;
    QFrame *ClientPanel = nullptr;

protected:
    TReportContext &context() const { return fContext; }

private:
    TReportContext &fContext;
};
