#pragma once

#include "report/printformat.h"

#include <functional>
#include <memory>

// What a run asks of the processor it belongs to: the template's event
// handlers and the settings of the output. The report processor answers it,
// so that a run knows nothing else of the processor.
class TReportRunHost
{
public:
    virtual ~TReportRunHost() = default;
    virtual double RunPageWidthHeightMult() const = 0;
    virtual void RunPrePrint(QPainter &canvas) = 0;
    virtual void RunNewPage() = 0;
    virtual void RunPostPrint(QPainter &canvas) = 0;
    // False when no handler gives variables.
    virtual bool RunVariable(TVariable &v, QByteArray &buf8, QString &text) = 0;
    virtual void RunNewLine(int &yPos, int &indent1, int &indent2, TMargins &margins) = 0;
    virtual void RunCustom(int id, const QRect &bounds, const QString &text, QPainter &canvas) = 0;
    // The global adjustment, in report units.
    virtual QPoint RunGlobalAdjust() const = 0;
    virtual const TPrintRange &RunPrintRange() const = 0;
    // A PDF run reached a page break.
    virtual void NewPdfPageRequested() = 0;
};

// One run of a template: the body, header and footer formatters of one
// device kind and the input buffers.
class TPfReport : public TPrintFormatOwner
{
public:
    using FormatterFactory = std::function<std::unique_ptr<TPrintFormat>(TPfReport &, TPrintFormat::Kind)>;
    // Bounds of one run, so a damaged template (a loop condition that never
    // turns false) ends with its message within about a second instead of
    // filling memory. The program's own reports stay far below them: a
    // table of 99 rows of six cells repeats loops some 700 times over a few
    // pages.
    static constexpr qint64 MaxLoopIterations = 5000;
    static constexpr int MaxPages = 100;

    TPfReport(TReportRunHost &owner, const FormatterFactory &make, std::unique_ptr<TBuffer> input);
    ~TPfReport() override;
    TPfReport(const TPfReport &) = delete;
    TPfReport &operator=(const TPfReport &) = delete;

    // OnPrePrint, OnNewPage, the body, OnPostPrint.
    void Run();

    QString GetVariable(TVariable &v, QByteArray &buf8) override;
    void DoNewPage() override;
    void DoNewLine(int &yPos, int &indent1, int &indent2, TMargins &margins) override;
    void DoCustom(int id, const QRect &bounds, const QString &text, QPainter &canvas) override;
    void PrintHeader() override;
    void PrintFooter() override;
    void PageStatus(int page) override;
    bool Aborted() override;
    QPoint GlobalAdjust() const override;
    const TPrintRange &PrintRange() const override;
    void LoopIteration() override;
    void NewPdfPage() override;

    std::unique_ptr<TPrintFormat> report;
    std::unique_ptr<TPrintFormat> header;
    std::unique_ptr<TPrintFormat> footer;
    std::unique_ptr<TBuffer> fileBuf;
    THeaderBuffer headerBuf;
    THeaderBuffer footerBuf;
    bool abortPrintout = false;
    bool headerPrinting = false;
    bool footerPrinting = false;
    TReportRunHost &owner;

    // Printer runs: the status window's page label and cancel check.
    std::function<void(int)> onPageStatus;
    std::function<bool()> onPollAbort;

private:
    void PrintRecorded(TPrintFormat &f, THeaderBuffer &buf, bool &printing);
    qint64 fLoopIterations = 0;
};
