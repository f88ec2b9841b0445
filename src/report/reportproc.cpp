/*
 * Drives report runs and sends them to a painter, to images, to an SVG document and to PDF. Each
 * output builds a factory that makes a TPfCanvas on one painter, may count pages with a first run,
 * then runs the template again through RunReport, with MakeInput picking the template source each
 * time. FPformat points at the live run only while it runs. The coordinate, text and drawing
 * helpers go through its body formatter, and with no live run they return their argument unchanged
 * or do nothing. The printer and preview entry points always throw the no-printer message.
 */
#include "report/reportproc.h"

#include "base/fileutil.h"
#include "report/gifwriter.h"
#include "report/pdfmeta.h"
#include "report/pfcanvas.h"
#include "report/templatefile.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSvgGenerator>

#include <cmath>

namespace {

const QString NoPrinter = QStringLiteral("Printing is not available here: no printer support is installed.");

// The painter is captured by reference and must outlive every run made through the factory; page
// and destination are copied. Body, header and footer formatters all get the same page rectangle.
TPfReport::FormatterFactory CanvasFactory(QPainter &canvas, const QRect &page, TPrintDestination dest)
{
    return [&canvas, page, dest](TPfReport &run, TPrintFormat::Kind kind) -> std::unique_ptr<TPrintFormat> {
        auto f = std::make_unique<TPfCanvas>(run, canvas, kind, page.left(), page.top(), page.width(), page.height());
        f->PrintDestination = dest;
        return f;
    };
}

QString SaveError(const QString &fileName, const QString &why)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, why);
}

// The formats Qt writes itself; quality -1 is the format's default.
TReportProcessor::ImageEncoder QtImageEncoder(const char *format, int quality = -1)
{
    // The QBuffer writes straight into data; a failed save leaves a general message in error.
    return [format, quality](const QImage &image, QByteArray &data, QString &error) {
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        if (image.save(&buf, format, quality))
            return true;
        error = QStringLiteral("The picture could not be written.");
        return false;
    };
}

} // namespace

TReportProcessor::TReportProcessor() = default;
TReportProcessor::~TReportProcessor() = default;

// A null stream means MakeInput reads the template from TxtFileName.
void TReportProcessor::InitProperties(const QString &pTitle, const QString &pTxtFileName, bool pEndPrintJob,
                                      bool pCalcTotalPages, QIODevice *pStream)
{
    Title = pTitle;
    EndPrintJob = pEndPrintJob;
    CalcTotalPages = pCalcTotalPages;
    TxtFileName = pTxtFileName;
    fStream = pStream;
}

void TReportProcessor::PrintInit(const QString &pTitle, const QString &pTxtFileName, bool pEndPrintJob, bool pCalcTotalPages)
{
    InitProperties(pTitle, pTxtFileName, pEndPrintJob, pCalcTotalPages, nullptr);
    PrintReport();
}

void TReportProcessor::PrintInitStream(const QString &pTitle, QIODevice *pStream, bool pEndPrintJob, bool pCalcTotalPages)
{
    InitProperties(pTitle, QString(), pEndPrintJob, pCalcTotalPages, pStream);
    PrintReport();
}

void TReportProcessor::PrintPreviewInit(const QString &pTitle, const QString &pTxtFileName, bool pEndPrintJob,
                                        bool pCalcTotalPages, QIODevice *pStream)
{
    InitProperties(pTitle, pTxtFileName, pEndPrintJob, pCalcTotalPages, pStream);
    PrintPreview();
}

void TReportProcessor::PrintReport()
{
    // Every printer and preview path ends in this exception.
    throw EMyException(NoPrinter);
}

void TReportProcessor::PrintPreview()
{
    throw EMyException(NoPrinter);
}

int TReportProcessor::TotalPagesFunc()
{
    throw EMyException(NoPrinter);
}

bool TReportProcessor::IsColorPrinter(TPrintDestination dest) const
{
    // Only the printer counts as not colour; PDF and the other canvases count as colour.
    return dest != TPrintDestination::pdPrinter;
}

QSize TReportProcessor::PrinterPageSize(int dpiX, int dpiY) const
{
    return QSize(RoundEven(8.5 * dpiX), RoundEven(11.0 * dpiY));
}

std::unique_ptr<TBuffer> TReportProcessor::MakeInput()
{
    // An encrypted template is read from its file only when no stream is set. A stream, encrypted
    // or not, is read as it is, with ResetStream passed along; otherwise the plain file is read.
    if (Encrypted && !fStream)
        return std::make_unique<TFileBuffer>(ReadTemplateFile(TxtFileName, true));
    if (fStream)
        return std::make_unique<TFileBuffer>(*fStream, ResetStream);
    return std::make_unique<TFileBuffer>(ReadTemplateFile(TxtFileName, false));
}

int TReportProcessor::CountPages(const TPfReport::FormatterFactory &make)
{
    // The counting run gets a print range of MaxPage at both ends. The guard puts the range back
    // and clears FPformat even if Run throws, so no helper reaches the run after it is destroyed.
    const TPrintRange saved = printRange;
    printRange = {TPrintRange::MaxPage, TPrintRange::MaxPage};
    const auto restore = qScopeGuard([this, saved] {
        FPformat = nullptr;
        printRange = saved;
    });
    TPfReport run(*this, make, MakeInput());
    FPformat = &run;
    run.Run();
    // The count is the body formatter's absolute page number after the run.
    return run.report->absPageNum;
}

void TReportProcessor::RunReport(const TPfReport::FormatterFactory &make, int totalPages,
                                 const std::function<void(TPfReport &)> &prepare)
{
    TPfReport run(*this, make, MakeInput());
    // totalPages is set before prepare and Run, so both see it; it is 0 when pages were not
    // counted.
    run.report->totPages = totalPages;
    if (prepare)
        prepare(run);
    FPformat = &run;
    // FPformat lives only as long as the local run, and the guard detaches it on return or on an
    // exception.
    const auto detach = qScopeGuard([this] { FPformat = nullptr; });
    run.Run();
}

void TReportProcessor::ApplyZoom(QPainter &canvas) const
{
    // Example: Zoom 150 scales by 1.5 both ways, while 100 and non-positive values leave the
    // painter unscaled.
    if (Zoom != 100 && Zoom > 0)
        canvas.scale(Zoom / 100.0, Zoom / 100.0);
}

void TReportProcessor::PreviewReport(QPainter &canvas, int left, int top, int width, int height, TPrintDestination dest)
{
    const QRect page(left, top, width, height);
    const auto make = CanvasFactory(canvas, page, dest);
    // Pages are counted before save and zoom, so the counting run uses the unscaled painter. The
    // guard restores the painter after the real run, also on exceptions.
    const int total = CalcTotalPages ? CountPages(make) : 0;
    canvas.save();
    const auto restore = qScopeGuard([&canvas] { canvas.restore(); });
    ApplyZoom(canvas);
    RunReport(make, total);
}

QSize TReportProcessor::StandardPageSize(const QPaintDevice &device, TPrintDestination dest) const
{
    const int dx = device.logicalDpiX(), dy = device.logicalDpiY();
    if (dest == TPrintDestination::pdPrinter)
        return PrinterPageSize(dx, dy);
    // Example at 96 dots per inch: 5100 * 96 / 600 = 816 wide and 6600 * 96 / 600 = 1056 high in
    // portrait, and landscape swaps the two factors. The printer gets its size from
    // PrinterPageSize instead.
    QSize s(RoundEven(5100.0 * dx / 600), RoundEven(6600.0 * dy / 600));
    if (Orientation == QPageLayout::Landscape)
        s = QSize(RoundEven(6600.0 * dx / 600), RoundEven(5100.0 * dy / 600));
    return s;
}

void TReportProcessor::PrintToCanvas(QPainter &canvas, TPrintDestination dest)
{
    // The page starts at the device origin and has the standard size for the painter's device.
    const QSize s = StandardPageSize(*canvas.device(), dest);
    PreviewReport(canvas, 0, 0, s.width(), s.height(), dest);
}

int TReportProcessor::TotalPagesFuncCanvas(QPainter &canvas, TPrintDestination dest)
{
    const QSize s = StandardPageSize(*canvas.device(), dest);
    return CountPages(CanvasFactory(canvas, QRect(QPoint(0, 0), s), dest));
}

QImage TReportProcessor::PrintToBitmap(int width, int height)
{
    // Measure first: every page goes one below the other in one picture.
    QImage probe(1, 1, QImage::Format_RGB32);
    // The 1 by 1 probe only supplies the device resolution for the page size and a painter for the
    // counting run. At least one page is assumed.
    const QSize page = StandardPageSize(probe, TPrintDestination::pdOther);
    int pages = 1;
    {
        QPainter p(&probe);
        pages = qMax(1, TotalPagesFuncCanvas(p, TPrintDestination::pdOther));
    }
    // Width 0 means the standard page size. Otherwise height is the first page's height, and every
    // further page adds one standard page height. Example: pages of 816 by 1056, 3 pages and width
    // 0 give a picture 816 wide and 1056 + 2 * 1056 = 3168 high.
    if (width == 0) {
        width = page.width();
        height = page.height();
    }
    const qint64 total = qint64(height) + qint64(pages - 1) * page.height();
    // Pictures above 2^30 pixels, or with no area, are refused before allocation, and a null image
    // means the allocation failed.
    if (width <= 0 || total <= 0 || qint64(width) * total > qint64(1) << 30)
        throw EMyException(QStringLiteral("The report is too large for one picture (%1 pages).").arg(pages));
    QImage img(width, int(total), QImage::Format_RGB32);
    if (img.isNull())
        throw EMyException(QStringLiteral("Not enough memory for the report picture (%1 pages).").arg(pages));
    img.fill(Qt::white);
    QPainter painter(&img);
    // Shapes are drawn without antialiasing and text with it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PrintToCanvas(painter, TPrintDestination::pdOther);
    return img;
}

void TReportProcessor::WriteImageFile(const QString &fileName, int width, int height, const ImageEncoder &encode)
{
    QString error;
    QByteArray data;
    // Encoder failures are wrapped in the cannot-create message naming the file; a failed save
    // passes on its own message.
    if (!encode(PrintToBitmap(width, height), data, error))
        throw EMyException(SaveError(fileName, error));
    if (!SaveFileAtomically(fileName, data, &error))
        throw EMyException(error);
}

void TReportProcessor::PrintToBitmapFile(const QString &fileName, int width, int height)
{
    WriteImageFile(fileName, width, height, QtImageEncoder("BMP"));
}

void TReportProcessor::PrintToPngFile(const QString &fileName, int width, int height)
{
    WriteImageFile(fileName, width, height, QtImageEncoder("PNG"));
}

void TReportProcessor::PrintToJpegFile(const QString &fileName, int width, int height)
{
    // JPEG is written at quality 90, while the other Qt formats use their default quality.
    WriteImageFile(fileName, width, height, QtImageEncoder("JPEG", 90));
}

void TReportProcessor::PrintToGifFile(const QString &fileName, int width, int height)
{
    WriteImageFile(fileName, width, height, [](const QImage &image, QByteArray &data, QString &error) {
        return EncodeGif(image, data, &error);
    });
}

void TReportProcessor::PrintToEMF(const QString &fileName)
{
    // As in PrintToBitmap, a 1 by 1 image gives the page size and the page count, which is at
    // least 1.
    int pages = 1;
    QSize page;
    {
        QImage measure(1, 1, QImage::Format_RGB32);
        page = StandardPageSize(measure, TPrintDestination::pdOther);
        QPainter p(&measure);
        pages = qMax(1, TotalPagesFuncCanvas(p, TPrintDestination::pdOther));
    }
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    // The output is SVG at 96 dots per inch. Its size and view box span all pages stacked, so 3
    // pages 1056 high give a height of 3168.
    QSvgGenerator svg;
    svg.setOutputDevice(&buf);
    svg.setResolution(96);
    const QSize all(page.width(), page.height() * pages);
    svg.setSize(all);
    svg.setViewBox(QRect(QPoint(0, 0), all));
    svg.setTitle(Title);
    {
        // The painter ends with this scope, which completes the SVG before the buffer is closed
        // and saved.
        QPainter painter(&svg);
        PreviewReport(painter, 0, 0, page.width(), page.height(), TPrintDestination::pdOther);
    }
    buf.close();
    QString error;
    if (!SaveFileAtomically(fileName, data, &error))
        throw EMyException(error);
}

void TReportProcessor::StartPDFPage(int rotation, double aWidth, double aHeight)
{
    // Rotation 0 keeps the PDFRotation set earlier, and without a PDF writer only the rotation is
    // recorded.
    if (rotation != 0)
        PDFRotation = rotation;
    if (!fPdf)
        return;
    // Pages are measured at 96 pixels per inch; landscape reports get the
    // sheet turned.
    const bool landscape = Orientation == QPageLayout::Landscape;
    // aWidth and aHeight are inches, turned into points at 72 per inch. ExactMatch keeps the size
    // as given instead of a nearby standard size.
    const QPageSize size(QSizeF(aWidth * 72.0, aHeight * 72.0), QPageSize::Point, QString(), QPageSize::ExactMatch);
    fPdf->setPageSize(size);
    fPdf->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    fPdf->setPageMargins(QMarginsF(0, 0, 0, 0));
}

void TReportProcessor::NewPdfPageRequested()
{
    if (!fPdf)
        return;
    // Each later page is sized through StartPDFPage with rotation 0 and fixed dimensions before
    // newPage starts it.
    StartPDFPage(0, 8.5, 11);
    fPdf->newPage();
}

void TReportProcessor::PrintToPDF(const QString &fileName, const QString &author, const QString &producer,
                                  int rotation, double aWidth, double aHeight)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    // Page totals are always counted for PDF. The guard restores CalcTotalPages and detaches fPdf
    // when the writer goes out of scope.
    const bool savedCalc = CalcTotalPages;
    {
        QPdfWriter writer(&buf);
        writer.setResolution(96);
        writer.setTitle(Title);
        writer.setCreator(producer);
        // fPdf lets NewPdfPageRequested reach this writer while the run lasts.
        fPdf = &writer;
        const auto detach = qScopeGuard([this, savedCalc] {
            fPdf = nullptr;
            CalcTotalPages = savedCalc;
        });
        // The first page is sized before the painter is begun on the writer, so that page gets
        // this size.
        StartPDFPage(rotation, aWidth, aHeight);
        CalcTotalPages = true;
        QPainter painter(&writer);
        {
            // A run that fails leaves the painter as it found it.
            painter.save();
            const auto restore = qScopeGuard([&painter] { painter.restore(); });
            ApplyZoom(painter);
            PrintToCanvas(painter, TPrintDestination::pdPDF);
        }
        // Ending the painter finishes the PDF in data before the writer and the buffer go away.
        painter.end();
    }
    buf.close();
    // The document info, with author and producer, is rewritten in the finished bytes before the
    // atomic save.
    data = SetPdfDocumentInfo(data, Title, author, producer, producer);
    QString error;
    if (!SaveFileAtomically(fileName, data, &error))
        throw EMyException(error);
}

// ---------------------------------------------------------------- helpers

namespace {
TPrintFormat *Body(TPfReport *run)
{
    // The body formatter of the live run, or null when none is live.
    return run ? run->report.get() : nullptr;
}
} // namespace

// With no live run, the conversion helpers return their argument unchanged.
int TReportProcessor::Units2PX(int u) const
{
    auto *b = Body(FPformat);
    return b ? b->Units2PX(u) : u;
}

int TReportProcessor::Units2PY(int u) const
{
    auto *b = Body(FPformat);
    return b ? b->Units2PY(u) : u;
}

int TReportProcessor::Px2Units(int px) const
{
    auto *b = Body(FPformat);
    return b ? b->Px2Units(px) : px;
}

int TReportProcessor::Py2Units(int py) const
{
    auto *b = Body(FPformat);
    return b ? b->Py2Units(py) : py;
}

int TReportProcessor::ActualX(int u) const
{
    // Units become pixels, then device coordinates through DevX.
    auto *b = Body(FPformat);
    return b ? b->DevX(b->Units2PX(u)) : u;
}

int TReportProcessor::ActualY(int u) const
{
    auto *b = Body(FPformat);
    return b ? b->DevY(b->Units2PY(u)) : u;
}

void TReportProcessor::RPCMoveTo(int x, int y)
{
    // The pen position is kept in device coordinates.
    fPenPos = QPoint(ActualX(x), ActualY(y));
}

void TReportProcessor::RPCLine(int x1, int y1, int x2, int y2, int pw)
{
    // Nothing is drawn without a live run.
    QPainter *c = GetCanvas();
    if (!c)
        return;
    // save and restore keep the caller's pen. The width is at least one pixel, even for 0 units.
    c->save();
    QPen pen = c->pen();
    pen.setWidth(qMax(1, Units2PX(pw)));
    c->setPen(pen);
    c->drawLine(ActualX(x1), ActualY(y1), ActualX(x2), ActualY(y2));
    fPenPos = QPoint(ActualX(x2), ActualY(y2));
    c->restore();
}

void TReportProcessor::WriteText(const QString &txt, int x, int y, const QString &just)
{
    QPainter *c = GetCanvas();
    if (!c)
        return;
    // just chooses the alignment in any letter case: C centres the text on x, R ends it at x, and
    // anything else starts it there. Example: text 120 pixels wide centred at x 500 starts at 440.
    const int w = QFontMetrics(c->font(), c->device()).horizontalAdvance(txt);
    int px = ActualX(x);
    const QString j = just.toUpper();
    if (j == QLatin1String("C"))
        px -= w / 2;
    else if (j == QLatin1String("R"))
        px -= w;
    c->drawText(QPoint(px, ActualY(y)), txt);
}

void TReportProcessor::WriteTextAngle(const QString &txt, int x, int y, const QString &just, double angle)
{
    QPainter *c = GetCanvas();
    if (!c)
        return;
    // The offset is drawn after translate and rotate, so justification follows the rotated
    // baseline.
    const int w = QFontMetrics(c->font(), c->device()).horizontalAdvance(txt);
    const QString j = just.toUpper();
    const int dx = j == QLatin1String("C") ? -w / 2 : (j == QLatin1String("R") ? -w : 0);
    c->save();
    c->translate(ActualX(x), ActualY(y));
    c->rotate(-angle);   // counter-clockwise, as the angle of a font escapement
    c->drawText(QPoint(dx, 0), txt);
    c->restore();
}

void TReportProcessor::PrintShade(int x1, int y1, int x2, int y2, int shade)
{
    auto *b = Body(FPformat);
    if (!b)
        return;
    // The rectangle spans the two corners, and shade is clamped to 0 through 100.
    b->ShadeRect(QRect(QPoint(ActualX(x1), ActualY(y1)), QPoint(ActualX(x2), ActualY(y2))), qBound(0, shade, 100));
}

void TReportProcessor::SetTheBrush(const QBrush &brush)
{
    if (auto *b = Body(FPformat)) {
        // FBrush and the canvas brush are kept the same.
        b->FBrush = brush;
        b->canvas.setBrush(brush);
    }
}

QPainter *TReportProcessor::GetCanvas() const
{
    auto *b = Body(FPformat);
    return b ? &b->canvas : nullptr;
}

QString TReportProcessor::GetLineBuf(TGetLineBufType &type) const
{
    // Header printing wins over footer printing, and the body line is the default. type is left as
    // it was when no run is live.
    if (!FPformat)
        return QString();
    if (FPformat->headerPrinting) {
        type = TGetLineBufType::glbHeader;
        return FPformat->header->LineText();
    }
    if (FPformat->footerPrinting) {
        type = TGetLineBufType::glbFooter;
        return FPformat->footer->LineText();
    }
    type = TGetLineBufType::glbBody;
    return FPformat->report->LineText();
}

void TReportProcessor::GetXYPos(int &xPos, int &yPos, TGetLineBufType &type) const
{
    // With no live run, xPos, yPos and type keep their values.
    if (!FPformat)
        return;
    TPrintFormat *f = FPformat->report.get();
    type = TGetLineBufType::glbBody;
    if (FPformat->headerPrinting) {
        f = FPformat->header.get();
        type = TGetLineBufType::glbHeader;
    } else if (FPformat->footerPrinting) {
        f = FPformat->footer.get();
        type = TGetLineBufType::glbFooter;
    }
    xPos = f->xPos;
    yPos = f->yPos;
}

int TReportProcessor::RpcTextHeight() const
{
    auto *b = Body(FPformat);
    if (!b)
        return 0;
    const QFontMetrics fm(b->CurrentFont(), b->canvas.device());
    // Height minus descent is the font's ascent, and dividing by pixels per unit turns it into
    // units. Example: Units2PY(100) = 25 gives 0.25 pixels per unit, so 20 pixels become 80 units.
    return RoundEven((fm.height() - fm.descent()) / (Units2PY(100) / 100.0));
}

int TReportProcessor::RpcPageHeight() const
{
    auto *b = Body(FPformat);
    // The page height in pixels is converted to units the same way.
    return b ? RoundEven(b->PageHeight() / (Units2PY(100) / 100.0)) : 0;
}

int TReportProcessor::RpcPageWidth() const
{
    auto *b = Body(FPformat);
    return b ? RoundEven(b->PageWidth() / (Units2PY(100) / 100.0)) : 0;
}

int TReportProcessor::RpcBottomPage() const
{
    auto *b = Body(FPformat);
    // The printable bottom is the page height less bottomWaste, in units.
    return b ? Py2Units(b->PageHeight() - b->bottomWaste) : 0;
}

void TReportProcessor::RunPrePrint(QPainter &canvas)
{
    // Each Run hook does nothing when its handler is unset.
    if (OnPrePrint)
        OnPrePrint(*this, canvas);
}

void TReportProcessor::RunNewPage()
{
    if (OnNewPage)
        OnNewPage(*this);
}

void TReportProcessor::RunPostPrint(QPainter &canvas)
{
    if (OnPostPrint)
        OnPostPrint(*this, canvas);
}

bool TReportProcessor::RunVariable(TVariable &v, QByteArray &buf8, QString &text)
{
    // False tells the caller that no handler answered. Otherwise text is the handler's result, and
    // buf8 is passed to the handler.
    if (!OnVariable)
        return false;
    text = OnVariable(*this, v, buf8);
    return true;
}

void TReportProcessor::RunNewLine(int &yPos, int &indent1, int &indent2, TMargins &margins)
{
    if (OnNewLine)
        OnNewLine(*this, yPos, indent1, indent2, margins);
}

void TReportProcessor::RunCustom(int id, const QRect &bounds, const QString &text, QPainter &canvas)
{
    if (OnCustom)
        OnCustom(*this, id, bounds, text, canvas);
}
