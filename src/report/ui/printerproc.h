#pragma once

#include "report/printformat.h"
#include "report/reportproc.h"

#include <QDialog>
#include <QPrinter>

#include <memory>

class TUserMessages;

class QLabel;
class QPushButton;

// A formatter drawing on the printer; positions count from the sheet's
// corner, so the unprintable border is subtracted when drawing.
class TPfPrinter : public TPrintFormat
{
public:
    TPfPrinter(TPrintFormatOwner &owner, QPainter &canvas, Kind kind, QPrinter &printer);

    void NewDevicePage() override;
    int PageWidth() const override;
    int PageHeight() const override;

private:
    QPrinter &fPrinter;
    int fPrintableW = 0;
    int fPrintableH = 0;
};

// "Printing Status": the title, the page being printed and a cancel button.
class TPrintStatusForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrintStatusForm(const QString &title, QWidget *parent = nullptr);
    void SetPage(int page);
    bool cancelled() const { return fCancelled; }
    // Escape or closing the window cancels too; it stays up until the run ends.
    void reject() override { fCancelled = true; }

    QLabel *TitleLabel = nullptr;
    QLabel *PageLabel = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    bool fCancelled = false;
};

// The report processor of the desktop program: adds the printer, the
// status window and the preview window.
class TPrinterReportProcessor : public TReportProcessor
{
public:
    TPrinterReportProcessor();
    ~TPrinterReportProcessor() override;

    void PrintReport() override;
    void PrintPreview() override;
    int TotalPagesFunc() override;
    bool IsColorPrinter(TPrintDestination dest) const override;
    QSize PrinterPageSize(int dpiX, int dpiY) const override;
    double HPrintScreenRatio() const override;
    double VPrintScreenRatio() const override;

    // The printer the program prints on (shared by the print dialogs). Made
    // when first asked for: making it asks the print system for its printers.
    QPrinter &Printer() const;
    bool Printing() const { return bool(fJob); }
    // Ends a print job left open by EndPrintJob false.
    void EndJob();
    // Shows no status window (tests, batch printing).
    bool showStatus = true;
    // Where the preview reports what it could not draw; none: standard error.
    TUserMessages *messages = nullptr;

private:
    TPfReport::FormatterFactory PrinterFactory(QPainter &painter);
    // Discards the job after a cancel and puts the orientation back.
    void AbortJob();

    mutable std::unique_ptr<QPrinter> fPrinter;
    std::unique_ptr<QPainter> fJob;
    QPageLayout::Orientation fSavedOrientation = QPageLayout::Portrait;
};
