// The two-city screen's printing, preview and PDF export.
#include "screens/ui/twocityform.h"

#include "base/errors.h"
#include "base/messages.h"
#include "base/progdir.h"
#include "base/ui/barwaitform.h"
#include "base/ui/mainwindowapi.h"
#include "report/templatefile.h"
#include "report/ui/printdlgs.h"
#include "screens/twocity/twocityreport.h"
#include "screens/ui/twocitycharts_ui.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTabWidget>

namespace {
// Gives the name passed as producer to both PDF writers below: the application's display name, or
// the fixed name when the display name is empty.
QString Producer()
{
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Movara") : title;
}

// The hourglass for the life of the object, gone however the work ends.
class TBusyCursor
{
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // With copying deleted, one object pairs exactly one set-cursor with one restore.
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};
} // namespace

// Only the graph tab counts as the graph. Any other page that reaches PrintCharts or PrintPreview
// is printed as the pie charts.
bool TTwoCityForm::OnGraphPage() const
{
    return PageControl1->currentWidget() == GraphSheet;
}

// Copies what is on screen into charts_ before each print, preview or export. The line graph and
// bar graph come from Chart1. The two pies are rebuilt from the model, with 1 for the base pie and
// 2 for the destination pie. Monetary is set only when button id 1 is checked.
void TTwoCityForm::TakeCharts()
{
    charts_.graph = Chart1->Data();
    charts_.barGraph = Chart1->BarGraph();
    charts_.basePie = BuildPie(model_, 1);
    charts_.destPie = BuildPie(model_, 2);
    charts_.monetary = ValuesType->checkedId() == 1;
}

// Each call drops any earlier report_ and builds a new one from the current model, then installs
// it on ReportProc. Templates printed afterwards therefore see the model as it is at this moment.
TTwoCityReport &TTwoCityForm::PrepareTwoCityReport()
{
    report_ = std::make_unique<TTwoCityReport>(TTwoCityReportInput::FromModel(model_), context());
    report_->Install(ReportProc);
    return *report_;
}

// On the table page the two-city dialog chooses which parts to print. On any other page the
// general dialog runs, and the charts print only when it returns true.
void TTwoCityForm::PrintScreen()
{
    if (PageControl1->currentWidget() == TableSheet) {
        const bool userDef = model_.BaseCity().isUserDefined() || model_.DestCity().isUserDefined();
        ShowTwoCityPrintDlg(ReportProc.Printer(), context(), model_.Own(), userDef,
                            [this](bool report, bool methodology, bool housing, bool userDefList, bool snapshot) {
                                // The dialog passes userDefList before snapshot, but
                                // PrintTwoCityReports takes snapshot first, so the two are swapped
                                // here.
                                PrintTwoCityReports(report, methodology, housing, snapshot, userDefList);
                            },
                            this);
        return;
    }
    if (ShowGenPrintDlg(ReportProc.Printer(), context(), this))
        PrintCharts(false);
}

// The report is built once, before any part prints. The parts then print in a fixed order. An
// EPrintAborted from any part skips all parts after it without a message, and the busy cursor ends
// however the block exits.
void TTwoCityForm::PrintTwoCityReports(bool report, bool methodology, bool housing, bool snapshot, bool userDefList)
{
    PrepareTwoCityReport();
    const TBusyCursor busy;
    try {
        if (report)
            CallPrintInit(QStringLiteral("Relocation Analysis Report"), QStringLiteral("twocity.prt"), true, true, false,
                          QString());
        if (methodology)
            PrintBaseViewPDF(ProgramPath(context().ProgramDir(), QString::fromLatin1(kMethodologyPdf)));
        if (housing)
            CallPrintInit(QStringLiteral("Housing Assumptions Report"), QStringLiteral("house.prt"), true, true, false,
                          QString());
        if (userDefList)
            CallPrintInit(QStringLiteral("User-Defined City List Report"), QStringLiteral("userdef.prt"), true, true,
                          false, QString());
        if (snapshot)
            PrintScreenSnapshot();
    } catch (const EPrintAborted &) {
        // Cancelled by the user: nothing more to say.
    }
}

// A non-empty pdfFile writes the charts to that file and returns without installing print hooks.
// Otherwise the hooks go on ReportProc and the chosen chart template prints. Every exit schedules
// a repaint.
void TTwoCityForm::PrintCharts(bool printToGif, const QString &pdfFile)
{
    const TBusyCursor busy;
    const auto repaint = qScopeGuard([this] { update(); });
    TakeCharts();
    const bool graph = OnGraphPage();
    if (!pdfFile.isEmpty()) {
        WriteChartsPdf(ReportProc, charts_, context(), graph, pdfFile, Producer());
        return;
    }
    // The print hooks may switch the style to grays; it comes back even
    // when the print fails.
    const TChartStyle colours = charts_.style;
    // The guard is declared after colours is copied, so it puts back the style that was in force
    // before the hooks were installed.
    const auto restore = qScopeGuard([this, colours] { charts_.style = colours; });
    InstallChartHooks(ReportProc, charts_, context());
    try {
        CallPrintInit(graph ? QStringLiteral("Printing COL Graph") : QStringLiteral("Printing Pie Charts"),
                      graph ? QStringLiteral("MainGr1.prt") : QStringLiteral("MainGr2.prt"), true, true, printToGif,
                      QStringLiteral("_f1"));
    } catch (const EPrintAborted &) {
    }
}

// The page chooses the same title and template as the print paths. The name is resolved against
// the program directory here, and no EPrintAborted is caught.
void TTwoCityForm::PrintPreview()
{
    QString title, name;
    if (PageControl1->currentWidget() == TableSheet) {
        PrepareTwoCityReport();
        title = QStringLiteral("Relocation Analysis Report");
        name = QStringLiteral("twocity.prt");
    } else {
        TakeCharts();
        InstallChartHooks(ReportProc, charts_, context());
        const bool graph = OnGraphPage();
        title = graph ? QStringLiteral("Printing COL Graph") : QStringLiteral("Printing Pie Charts");
        name = graph ? QStringLiteral("MainGr1.prt") : QStringLiteral("MainGr2.prt");
    }
    ReportProc.PrintPreviewInit(title, ResolveTemplateName(context().ProgramDir(), name), true, true, nullptr);
}

// The wait bar lives only inside the block, so it is gone before the e-mail form opens. Here the
// report is built without being installed on ReportProc. On an EMovaraError the bar is set to 100,
// the error is shown and nothing is e-mailed.
void TTwoCityForm::SendEmail(bool exportToPdfOnly)
{
    QStringList names;
    {
        TBarWait wait(exportToPdfOnly ? QStringLiteral("Generating Exports")
                                      : QStringLiteral("Creating E-Mail Attachments"),
                      this);
        RebuildCharts();
        TakeCharts();
        report_ = std::make_unique<TTwoCityReport>(TTwoCityReportInput::FromModel(model_), context());
        try {
            names = WriteTwoCitySet(ReportProc, *report_, charts_, context(), context().ProgramDir(), Producer(),
                                    [&wait](int p) { wait.SetBarWaitPosition(p); });
        } catch (const EMovaraError &e) {
            wait.SetBarWaitPosition(100, false);
            ShowError(context().Messages(), e.message());
            return;
        }
    }
    // Files already written are handed on only when a main form exists.
    if (mainForm())
        mainForm()->EmailFiles(names, TEmailForm::TwoCity, exportToPdfOnly, false);
}
