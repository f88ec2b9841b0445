/*
 * Prints reports on a QPrinter. TPfPrinter is the formatter that draws through the job's painter.
 * TPrintStatusForm shows the current page and records a cancel. TPrinterReportProcessor owns the
 * printer, made on first use, and the open job painter fJob. PrintReport starts a job when none is
 * open, or else begins a new sheet on the open one. It then runs the report through formatters
 * from PrinterFactory and ends the job or keeps it open according to EndPrintJob. The orientation
 * is saved when a job starts and put back when it ends or aborts. Preview and page counting use
 * the printer's settings without opening a job.
 */
#include "report/ui/printerproc.h"

#include "report/ui/rpcprev.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

TPfPrinter::TPfPrinter(TPrintFormatOwner &owner, QPainter &canvas_, Kind kind, QPrinter &printer)
    : TPrintFormat(owner, canvas_, kind), fPrinter(printer)
{
    // The same resolution is used on both axes.
    const int res = printer.resolution();
    SetResolution(res, res);
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    // The waste values are the unprintable margins in device pixels. For example, a 5100-pixel
    // paper with a 4800-pixel page starting at 150 gives left 150 and right 150.
    leftWaste = page.left() - paper.left();
    topWaste = page.top() - paper.top();
    rightWaste = paper.width() - page.width() - leftWaste;
    bottomWaste = paper.height() - page.height() - topWaste;
    fPrintableW = page.width();
    fPrintableH = page.height();
}

void TPfPrinter::NewDevicePage()
{
    fPrinter.newPage();
}

int TPfPrinter::PageWidth() const
{
    // Sheet width is the printable width plus both margins, scaled by PageWidthHeightMult and
    // passed through RoundEven.
    return RoundEven((fPrintableW + leftWaste + rightWaste) * PageWidthHeightMult);
}

int TPfPrinter::PageHeight() const
{
    return RoundEven((fPrintableH + topWaste + bottomWaste) * PageWidthHeightMult);
}

TPrintStatusForm::TPrintStatusForm(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintStatusForm"));
    setWindowTitle(QStringLiteral("Printing Status"));
    auto *layout = new QVBoxLayout(this);
    TitleLabel = new QLabel(title, this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    PageLabel = new QLabel(QStringLiteral("Printing Page #1"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(TitleLabel);
    layout->addWidget(PageLabel);
    layout->addWidget(CancelButton, 0, Qt::AlignCenter);
    // Cancel only sets the flag. The run sees it when it polls.
    connect(CancelButton, &QPushButton::clicked, this, [this] { fCancelled = true; });
}

void TPrintStatusForm::SetPage(int page)
{
    PageLabel->setText(QStringLiteral("Printing Page #") + QString::number(page));
}

TPrinterReportProcessor::TPrinterReportProcessor() = default;

QPrinter &TPrinterReportProcessor::Printer() const
{
    // Making the printer lazily is why fPrinter is mutable: const methods may create it.
    if (!fPrinter)
        fPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *fPrinter;
}

TPrinterReportProcessor::~TPrinterReportProcessor()
{
    // Ends a job left open by a run with EndPrintJob false.
    EndJob();
}

TPfReport::FormatterFactory TPrinterReportProcessor::PrinterFactory(QPainter &painter)
{
    QPrinter *printer = &Printer();
    // The formatter captures the painter by reference. Use the factory only while that painter
    // lives.
    return [&painter, printer](TPfReport &run, TPrintFormat::Kind kind) -> std::unique_ptr<TPrintFormat> {
        auto f = std::make_unique<TPfPrinter>(run, painter, kind, *printer);
        f->PrintDestination = TPrintDestination::pdPrinter;
        return f;
    };
}

void TPrinterReportProcessor::EndJob()
{
    if (fJob) {
        fJob->end();
        fJob.reset();
        // The orientation is restored only when a job was actually open.
        Printer().setPageOrientation(fSavedOrientation);
    }
}

void TPrinterReportProcessor::AbortJob()
{
    const bool discarded = Printer().abort();
    fJob.reset();
    // Qt's PDF engine cannot abort: remove the file so that a cancelled
    // printout is never taken for a finished one.
    if (!discarded && Printer().outputFormat() == QPrinter::PdfFormat && !Printer().outputFileName().isEmpty())
        QFile::remove(Printer().outputFileName());
    Printer().setPageOrientation(fSavedOrientation);
}

void TPrinterReportProcessor::PrintReport()
{
    // A template that cannot be read fails here, before a sheet is begun;
    // like any error it ends a job left open.
    if (!fStream) {
        // If MakeInput throws, the guard ends an already open job. On success it is dismissed.
        auto endJob = qScopeGuard([this] { EndJob(); });
        MakeInput();
        endJob.dismiss();
    }
    // An open job means a previous run kept it open, so this run starts a new sheet on it.
    const bool continuing = bool(fJob);
    if (!continuing) {
        // The orientation is saved only when a job starts, so ending the job restores the
        // orientation from before the job.
        fSavedOrientation = Printer().pageLayout().orientation();
        Printer().setPageOrientation(Orientation);
        Printer().setDocName(Title);
        fJob = std::make_unique<QPainter>();
        if (!fJob->begin(&Printer())) {
            fJob.reset();
            Printer().setPageOrientation(fSavedOrientation);
            // With neither a printer name nor an output file there is no printer at all. Otherwise
            // the named printer refused the job.
            if (Printer().printerName().isEmpty() && Printer().outputFileName().isEmpty())
                throw EMyException(QStringLiteral("No printer is installed. Use Export to PDF, or add a printer in the "
                                                  "system settings."));
            throw EMyException(QStringLiteral("The printer \"%1\" cannot be used.").arg(Printer().printerName()));
        }
    } else {
        Printer().newPage();
    }
    QPainter &painter = *fJob;
    // Saving and restoring the painter keeps this run's zoom and state out of later runs on the
    // same job.
    painter.save();
    std::unique_ptr<TPrintStatusForm> status;
    // The painter is restored however the run ends. A failed run ends the
    // job, a cancelled one (the status window's button) discards it, a
    // finished one ends it when asked to.
    bool cancelled = false;
    // Counts the exceptions already in flight. The guard compares against this count to tell
    // whether this run is the one throwing.
    const int failing = std::uncaught_exceptions();
    const auto finish = qScopeGuard([this, &painter, &cancelled, failing] {
        painter.restore();
        // A cancelled run that throws aborts the job, any other throw ends it, and a normal finish
        // ends it only when EndPrintJob is set.
        if (std::uncaught_exceptions() > failing)
            cancelled ? AbortJob() : EndJob();
        else if (EndPrintJob)
            EndJob();
    });
    ApplyZoom(painter);
    int total = 0;
    if (CalcTotalPages)
        total = CountPages(PrinterFactory(painter));
    if (showStatus) {
        status = std::make_unique<TPrintStatusForm>(Title, QApplication::activeWindow());
        status->show();
        // Lets the status window paint before the run blocks the event loop.
        QCoreApplication::processEvents();
    }
    // s is null when showStatus is false. Page updates are then dropped and polling never cancels.
    TPrintStatusForm *s = status.get();
    RunReport(PrinterFactory(painter), total, [s, &cancelled](TPfReport &run) {
        run.onPageStatus = [s](int page) { if (s) s->SetPage(page); };
        run.onPollAbort = [s, &cancelled]() {
            if (!s)
                return false;
            // Processing events is what lets a Cancel click reach the status form during the run.
            QCoreApplication::processEvents();
            // The run ends at the first true: what it throws then is the cancel.
            cancelled = cancelled || s->cancelled();
            return cancelled;
        };
    });
}

void TPrinterReportProcessor::PrintPreview()
{
    const QPageLayout::Orientation saved = Printer().pageLayout().orientation();
    Printer().setPageOrientation(Orientation);
    // The guard restores the orientation even if the preview throws.
    const auto restore = qScopeGuard([this, saved] { Printer().setPageOrientation(saved); });
    ShowPrintPreview(Title, *this, messages);
}

int TPrinterReportProcessor::TotalPagesFunc()
{
    // Counted on a stand-in with the printer's resolution: nothing is drawn.
    QImage probe(1, 1, QImage::Format_RGB32);
    // Converts dots per inch to dots per metre. For example, 1200 dpi / 0.0254 gives 47244.
    const int dpm = qRound(Printer().resolution() / 0.0254);
    probe.setDotsPerMeterX(dpm);
    probe.setDotsPerMeterY(dpm);
    QPainter painter(&probe);
    return CountPages(PrinterFactory(painter));
}

bool TPrinterReportProcessor::IsColorPrinter(TPrintDestination dest) const
{
    // Destinations other than the printer always count as colour.
    if (dest != TPrintDestination::pdPrinter)
        return true;
    return Printer().colorMode() == QPrinter::Color;
}

QSize TPrinterReportProcessor::PrinterPageSize(int dpiX, int dpiY) const
{
    // Uses the full sheet, margins included, in inches times dpi. For example, 8.5 x 11 at 96 dpi
    // gives 816 x 1056.
    const QSizeF inches = Printer().pageLayout().fullRect(QPageLayout::Inch).size();
    return QSize(RoundEven(inches.width() * dpiX), RoundEven(inches.height() * dpiY));
}

double TPrinterReportProcessor::HPrintScreenRatio() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no job open, or no screen, the ratio is 1.0.
    if (!fJob || !screen)
        return 1.0;
    return double(Printer().width()) / screen->geometry().width();
}

double TPrinterReportProcessor::VPrintScreenRatio() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!fJob || !screen)
        return 1.0;
    return double(Printer().height()) / screen->geometry().height();
}
