/*
 * Runs one report template. It creates body, header and footer formatters from a factory and
 * passes the body's events to a TReportRunHost. Header and footer text recorded by the body is
 * printed through their own formatters. Before that, page number, offset and destination are
 * copied from the body. Limits on pages and loop repetitions end a runaway template with
 * EReportError.
 */
#include "report/pfreport.h"

#include <QPainter>
#include <QScopeGuard>

TPfReport::TPfReport(TReportRunHost &owner_, const FormatterFactory &make, std::unique_ptr<TBuffer> input)
    : owner(owner_)
{
    report = make(*this, TPrintFormat::Kind::Body);
    header = make(*this, TPrintFormat::Kind::Header);
    footer = make(*this, TPrintFormat::Kind::Footer);
    fileBuf = std::move(input);
    // Only the body records headers and footers; the other two formatters replay them.
    report->headerBuf = &headerBuf;
    report->footerBuf = &footerBuf;
    for (TPrintFormat *f : {report.get(), header.get(), footer.get()})
        f->PageWidthHeightMult = owner.RunPageWidthHeightMult();
}

TPfReport::~TPfReport() = default;

void TPfReport::Run()
{
    owner.RunPrePrint(report->canvas);
    owner.RunNewPage();
    report->RunBuffer(*fileBuf);
    owner.RunPostPrint(report->canvas);
}

QString TPfReport::GetVariable(TVariable &v, QByteArray &buf8)
{
    QString text;
    // When no handler supplies a value, the variable prints its default text.
    return owner.RunVariable(v, buf8, text) ? text : NoHandlerVariableText(v);
}

void TPfReport::DoNewPage()
{
    // Checked before the owner starts the next page, so page 101 is never begun.
    if (report && report->absPageNum >= MaxPages)
        throw EReportError(QStringLiteral("The report runs past %L1 pages; printing stopped.").arg(MaxPages));
    owner.RunNewPage();
}

void TPfReport::DoNewLine(int &yPos, int &indent1, int &indent2, TMargins &margins)
{
    owner.RunNewLine(yPos, indent1, indent2, margins);
}

void TPfReport::DoCustom(int id, const QRect &bounds, const QString &text, QPainter &canvas)
{
    owner.RunCustom(id, bounds, text, canvas);
}

void TPfReport::PrintRecorded(TPrintFormat &f, THeaderBuffer &buf, bool &printing)
{
    // printing stops re-entry when a header or footer triggers its own printing again.
    if (printing || buf.IsEmpty())
        return;
    printing = true;
    f.pageNum = report->pageNum;
    f.totPages = report->totPages;
    f.pageOffset = report->pageOffset;
    f.PrintDestination = report->PrintDestination;
    {
        // The guard resets the flag even when printing throws.
        const auto done = qScopeGuard([&printing] { printing = false; });
        f.PrintHeaderFooterBuffer(buf);
    }
    // The header or footer changed the painter's font, so the body's font is set again.
    report->ApplyFont();
}

void TPfReport::PrintHeader()
{
    PrintRecorded(*header, headerBuf, headerPrinting);
}

void TPfReport::PrintFooter()
{
    PrintRecorded(*footer, footerBuf, footerPrinting);
}

void TPfReport::PageStatus(int page)
{
    if (onPageStatus)
        onPageStatus(page);
}

bool TPfReport::Aborted()
{
    if (onPollAbort && onPollAbort())
        abortPrintout = true;
    return abortPrintout;
}

QPoint TPfReport::GlobalAdjust() const
{
    const QPoint units = owner.RunGlobalAdjust();
    // The host's units are converted with the body formatter's resolution.
    return QPoint(report->Units2PX(units.x()), report->Units2PY(units.y()));
}

const TPrintRange &TPfReport::PrintRange() const
{
    return owner.RunPrintRange();
}

void TPfReport::LoopIteration()
{
    // The count covers the whole run, not one loop.
    if (++fLoopIterations > MaxLoopIterations)
        throw EReportError(QStringLiteral("The report template repeats a loop more than %L1 times; printing stopped.")
                               .arg(MaxLoopIterations));
}

void TPfReport::NewPdfPage()
{
    owner.NewPdfPageRequested();
}
