/*
 * Turns a two-city comparison into printed output. TTwoCityCharts gathers the graph and both pies
 * from a cycle, and TEngineReportContext answers the report processor's questions about areas and
 * currencies through callbacks. InstallChartHooks wires the processor so that custom fields are
 * painted from the charts. WriteTwoCitySet writes the PDF set into one folder in a fixed order:
 * first the main report under its own hooks, then the graph and pie files under the chart hooks,
 * then the housing and user-list files after the report is attached again. Files it created are
 * deleted if an exception leaves it before the end.
 */
#include "screens/twocity/twocityexport.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/errors.h"
#include "base/fileutil.h"
#include "base/progdir.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "engine/twocitycycle.h"
#include "report/pfreport.h"
#include "report/reportproc.h"
#include "report/templatefile.h"
#include "screens/twocity/twocityreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>

const char *const kMethodologyPdf = "MVMethod.pdf";
const char *const kPdfAuthor = "KVO Tessalia";

TTwoCityCharts TTwoCityCharts::From(const TTwoCityCycle &cycle, bool own)
{
    TTwoCityCharts c;
    c.graph = BuildColGraph(cycle);
    c.basePie = BuildPie(cycle, own, 1);
    c.destPie = BuildPie(cycle, own, 2);
    return c;
}

TEngineReportContext::TEngineReportContext(const TTwoCityCycle &cycle, QString programDir)
    : comparison_([&cycle] { return &cycle; }), dir_([dir = std::move(programDir)] { return dir; }),
      date_([&cycle] { return cycle.Context().db.Countries().DataDate(); })
{
}

TEngineReportContext::TEngineReportContext(TUserMessages &messages,
                                           std::function<const TTwoCityCycle *()> comparison,
                                           std::function<QString()> programDir, std::function<QDate()> dataDate)
    : TReportContext(messages), comparison_(std::move(comparison)), dir_(std::move(programDir)),
      date_(std::move(dataDate))
{
}

QString TEngineReportContext::ProgramDir() const
{
    return dir_();
}

QDate TEngineReportContext::DataDate() const
{
    return date_();
}

TReportContext::TArea TEngineReportContext::BaseArea() const
{
    // When the callback returns null, the area is a default TArea. EstExchgRate, CurrencyName and
    // TaxResidencyCountry likewise fall back to 0 or an empty string.
    const TTwoCityCycle *c = comparison_();
    return c ? TArea{c->Base().cntryIdx, c->Base().currency} : TArea{};
}

TReportContext::TArea TEngineReportContext::DestinationArea() const
{
    const TTwoCityCycle *c = comparison_();
    return c ? TArea{c->Dest().cntryIdx, c->Dest().currency} : TArea{};
}

long double TEngineReportContext::EstExchgRate(int country) const
{
    const TTwoCityCycle *c = comparison_();
    // Also gives 0 for a country index with no record.
    if (!c || !c->Context().db.Countries().Country(country))
        return 0;
    return ::EstExchgRate(c->Context().db.Countries(), country);
}

QString TEngineReportContext::CurrencyName(int country, bool plural) const
{
    const TTwoCityCycle *c = comparison_();
    const TCountryRec *r = c ? c->Context().db.Countries().Country(country) : nullptr;
    return r ? (plural ? r->f.currencyPlural : r->f.currency) : QString();
}

QString TEngineReportContext::TaxResidencyCountry() const
{
    const TTwoCityCycle *c = comparison_();
    return c ? c->Context().taxResidency.name : QString();
}

QStringList TwoCitySetNames()
{
    return {QStringLiteral("MVCOLReport.pdf"), QStringLiteral("MVColGraph.pdf"), QStringLiteral("MVPieChart.pdf"),
            QStringLiteral("MVHousingAssumptions.pdf"), QStringLiteral("MVUserDefinedCities.pdf"),
            QString::fromLatin1(kMethodologyPdf)};
}

void InstallChartHooks(TReportProcessor &proc, TTwoCityCharts &charts, TReportContext &common)
{
    // The hooks keep raw pointers, so charts and common must outlive every print run on proc.
    TTwoCityCharts *c = &charts;
    TReportContext *ctx = &common;
    proc.OnVariable = [ctx](TReportProcessor &, TVariable &v, QByteArray &) { return CommonReportVariable(v, *ctx); };
    proc.OnCustom = [c](TReportProcessor &, int id, const QRect &bounds, const QString &, QPainter &canvas) {
        canvas.save();
        // The guard restores the painter even if painting throws, so one chart's pen, brush or
        // transform stays out of the rest of the page. Ids 0, 1 and 2 pick the graph, the base pie
        // and the destination pie; any other id draws nothing.
        const auto restore = qScopeGuard([&canvas] { canvas.restore(); });
        if (id == 0)
            PaintColGraph(canvas, bounds, c->graph, c->barGraph, c->style);
        else if (id == 1)
            PaintPie(canvas, bounds, c->basePie, c->monetary, c->style);
        else if (id == 2)
            PaintPie(canvas, bounds, c->destPie, c->monetary, c->style);
    };
    // The colour style in force when the body starts; PostPrint puts it back.
    auto saved = std::make_shared<TChartStyle>(charts.style);
    // The shared saved copy is written here just before the body prints. A destination that is not
    // a colour printer gets the gray-and-dash form of the style. Without a current report, the
    // destination counts as pdOther.
    proc.OnPrePrint = [c, saved](TReportProcessor &p, QPainter &) {
        *saved = c->style;
        const TPfReport *run = p.CurrentRun();
        const TPrintDestination dest = run && run->report ? run->report->PrintDestination : TPrintDestination::pdOther;
        if (!p.IsColorPrinter(dest))
            c->style = MonochromeStyle(c->style);
    };
    proc.OnPostPrint = [c, saved](TReportProcessor &, QPainter &) { c->style = *saved; };
    // The line and page hooks are cleared, so neither runs while charts print.
    proc.OnNewLine = nullptr;
    proc.OnNewPage = nullptr;
}

void WriteReportPdf(TReportProcessor &proc, const QString &programDir, const QString &title,
                    const QString &templateName, const QString &pdfFile, const QString &producer)
{
    proc.InitProperties(title, ResolveTemplateName(programDir, templateName), true, true, nullptr);
    proc.PrintToPDF(pdfFile, QString::fromLatin1(kPdfAuthor), producer, 0, 8.5, 11);
}

void WriteChartsPdf(TReportProcessor &proc, TTwoCityCharts &charts, TReportContext &common, bool graphPage,
                    const QString &pdfFile, const QString &producer)
{
    const TChartStyle colours = charts.style;
    // The scope guard puts the caller's colours back even when printing throws before PostPrint
    // runs.
    const auto restore = qScopeGuard([&charts, colours] { charts.style = colours; });
    InstallChartHooks(proc, charts, common);
    WriteReportPdf(proc, common.ProgramDir(),
                   graphPage ? QStringLiteral("Printing COL Graph") : QStringLiteral("Printing Pie Charts"),
                   graphPage ? QStringLiteral("MainGr1.prt") : QStringLiteral("MainGr2.prt"), pdfFile, producer);
}

QStringList WriteTwoCitySet(TReportProcessor &proc, TTwoCityReport &report, TTwoCityCharts &charts,
                            TReportContext &common, const QString &folder, const QString &producer,
                            const std::function<void(int)> &progress, TExistingFiles existing)
{
    const QString dir = IncludeTrailingSlash(folder);
    QStringList names = TwoCitySetNames();
    // With KeepWithNewName, each slot before SlotMethod gets a free name in the folder, so
    // existing files are left as they are. The methodology name is never changed here.
    if (existing == TExistingFiles::KeepWithNewName)
        for (int k = 0; k < SlotMethod; ++k)
            names[k] = UniqueFileName(names.at(k), dir);
    QStringList written;
    auto cleanup = qScopeGuard([&written] {
        for (const QString &f : written)
            QFile::remove(f);
    });
    auto step = [&](int slot, int percent, const std::function<void(const QString &)> &write) {
        const QString file = dir + names.at(slot);
        // Only files that were absent before the write are recorded, so cleanup never removes a
        // file that was already there, even one this call overwrote.
        const bool created = !QFileInfo::exists(file);
        write(file);
        if (created)
            written << file;
        if (progress)
            progress(percent);
    };
    const QString pd = common.ProgramDir();
    report.Install(proc);
    step(SlotReport, 20, [&](const QString &f) {
        WriteReportPdf(proc, pd, QStringLiteral("Relocation Analysis Report"), QStringLiteral("twocity.prt"), f, producer);
    });
    step(SlotGraph, 40, [&](const QString &f) { WriteChartsPdf(proc, charts, common, true, f, producer); });
    step(SlotPies, 60, [&](const QString &f) { WriteChartsPdf(proc, charts, common, false, f, producer); });
    // InstallChartHooks replaced OnVariable, OnCustom and the print hooks, so report.Attach runs
    // before the remaining reports.
    report.Attach(proc);
    if (report.Own())
        step(SlotHousing, 80, [&](const QString &f) {
            WriteReportPdf(proc, pd, QStringLiteral("Housing Assumptions Report"), QStringLiteral("house.prt"), f,
                           producer);
        });
    if (report.HasUserDefined())
        step(SlotUserList, 100, [&](const QString &f) {
            WriteReportPdf(proc, pd, QStringLiteral("User-Defined City List Report"), QStringLiteral("userdef.prt"), f,
                           producer);
        });
    // Progress reaches 100 even when the optional reports are skipped.
    if (progress)
        progress(100);
    cleanup.dismiss();
    // The list holds a name for every slot, including files not written in this call.
    return names;
}
