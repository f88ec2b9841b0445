#pragma once

#include "report/reportcontext.h"
#include "screens/twocity/twocitychartpaint.h"

#include <QStringList>

#include <functional>

class TEngineContext;
class TTwoCityCycle;
class TReportProcessor;
class TTwoCityReport;

// What the chart pages print: the graph and pies of the last calculation
// and the style the print hooks switch for a printer without colour.
struct TTwoCityCharts
{
    TColGraphData graph;
    bool barGraph = false;
    TPieData basePie, destPie;
    bool monetary = false;
    TChartStyle style;

    // The charts of the comparison (line graph, percentages).
    static TTwoCityCharts From(const TTwoCityCycle &cycle, bool own);
};

// The report engine's view of a comparison: data date, currencies and tax
// residency come from the comparison and its engine. The program's context
// finds its comparison (none before the database is loaded) and its folder
// when asked; the command line and the tests give them.
class TEngineReportContext : public TReportContext
{
public:
    TEngineReportContext(const TTwoCityCycle &cycle, QString programDir);
    TEngineReportContext(TUserMessages &messages, std::function<const TTwoCityCycle *()> comparison,
                         std::function<QString()> programDir, std::function<QDate()> dataDate);
    QDate DataDate() const override;
    QString ProgramDir() const override;
    TArea BaseArea() const override;
    TArea DestinationArea() const override;
    long double EstExchgRate(int country) const override;
    QString CurrencyName(int country, bool plural) const override;
    QString TaxResidencyCountry() const override;

private:
    std::function<const TTwoCityCycle *()> comparison_;
    std::function<QString()> dir_;
    std::function<QDate()> date_;
};

// The file names of the set, in slot order.
enum TTwoCitySlot { SlotReport, SlotGraph, SlotPies, SlotHousing, SlotUserList, SlotMethod, SlotCount };
QStringList TwoCitySetNames();
extern const char *const kMethodologyPdf;
extern const char *const kPdfAuthor;

// Installs the chart pages' hooks: custom ids 0 (COL graph), 1 and 2 (the
// pies); other variables are the common ones; before the body runs on a
// printer without colour the charts switch to grays and dash styles, and
// after it the colours come back.
void InstallChartHooks(TReportProcessor &proc, TTwoCityCharts &charts, TReportContext &common);

// Runs a template of the program folder into a PDF (8.5 x 11 inches).
void WriteReportPdf(TReportProcessor &proc, const QString &programDir, const QString &title,
                    const QString &templateName, const QString &pdfFile, const QString &producer);
// Writes a chart page ("MainGr1.prt" graph, "MainGr2.prt" pies) into a PDF;
// the chart style is the same afterwards, also when writing fails.
void WriteChartsPdf(TReportProcessor &proc, TTwoCityCharts &charts, TReportContext &common, bool graphPage,
                    const QString &pdfFile, const QString &producer);

// What a set does with a file of the same name already in its folder: the
// window keeps it and writes under a name made unique ("MVCOLReport2.pdf");
// the command line, whose user named the folder, replaces it.
enum class TExistingFiles { KeepWithNewName, Replace };

// The PDF set of the two-city screen written into folder: answers the six
// names in slot order (bare names); slots that do not apply (housing for a
// renter, the list without a user-defined average) name files that do not
// exist. The methodology slot names the shipped document. progress gets 20,
// 40, ... 100. On failure every file this call created is removed (a file it
// replaced stays replaced) and the error passes on.
QStringList WriteTwoCitySet(TReportProcessor &proc, TTwoCityReport &report, TTwoCityCharts &charts,
                            TReportContext &common, const QString &folder, const QString &producer,
                            const std::function<void(int)> &progress = {},
                            TExistingFiles existing = TExistingFiles::KeepWithNewName);
