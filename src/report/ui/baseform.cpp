/*
 * A base screen form that owns a report processor, ReportProc, and offers clipboard copy, template
 * printing, PDF printing, window snapshot printing and a PNG capture of itself. The constructor
 * fixes ReportProc's settings and points it at the context's messages. ClipboardLines builds a
 * fixed header, lets the form's CopyToClipboardProc add its lines, then appends the data date and
 * the context's notice lines. The printing methods draw through ReportProc's printer. Each one
 * reports a failure through the context's messages and stops.
 */
#include "report/ui/baseform.h"

#include "base/messages.h"
#include "report/templatefile.h"
#include "base/textutil.h"
#include "report/reportcontext.h"
#include "base/ui/mainwindowapi.h"
#include "base/modules.h"
#include "base/ui/pdfview.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Caps the resolution at which PDF pages are rendered. At 300 dpi an 8.5 x 11 inch page is 2550 x
// 3300 pixels.
constexpr int MaxDocumentDpi = 300;
}

TBaseForm::TBaseForm(TMainWindowApi *mainForm, TReportContext &context, QWidget *parent)
    : TChildForm(mainForm, parent), fContext(context)
{
    setObjectName(QStringLiteral("BaseForm"));
    setWindowTitle(QStringLiteral("BaseForm"));
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ClientPanel = new QFrame(this);
    ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
    ClientPanel->setFrameShape(QFrame::NoFrame);
    layout->addWidget(ClientPanel);
    ReportProc.EndPrintJob = false;
    ReportProc.Orientation = QPageLayout::Portrait;
    ReportProc.Encrypted = true;
    // ReportProc and the form are given the same message sink, so report errors and form errors
    // appear in one place.
    ReportProc.messages = &context.Messages();
    SetMessages(context.Messages());
}

TBaseForm::~TBaseForm() = default;

QStringList TBaseForm::ClipboardLines(QChar separator)
{
    TClpBrdFunc fs;
    // A tab separator appends a tab to each field. Any other separator pads each field with
    // PadRight to its width, giving fixed columns. The header's fs(QString(), 1) therefore puts a
    // tab, or the empty text padded to width 1, between the label and the date.
    if (separator == QLatin1Char('\t'))
        fs = [](const QString &text, int) { return text + QLatin1Char('\t'); };
    else
        fs = [](const QString &text, int width) { return PadRight(text, width); };
    QStringList ts;
    ts << QStringLiteral("KVO's Movara")
       << QStringLiteral("Today's Date: ") + fs(QString(), 1) + FormatLongDateNoPad(QDate::currentDate())
       << QString();
    bool isGraph = false;
    CopyToClipboardProc(fs, ts, isGraph);
    ts << QString() << QStringLiteral("Data as of: ") + fs(QString(), 1) + FormatLongDateNoPad(fContext.DataDate())
       << QString();
    ts << fContext.NoticeLines();
    // isGraph is set by CopyToClipboardProc. When it comes back true the list is discarded and the
    // empty result makes CopyToClipboard leave the clipboard untouched.
    if (isGraph)
        return {};
    return ts;
}

bool TBaseForm::CopyToClipboard(QChar separator)
{
    const QStringList lines = ClipboardLines(separator);
    if (!lines.isEmpty()) {
        QString text;
        for (const QString &l : lines)
            text += l + QStringLiteral("\r\n");
        QGuiApplication::clipboard()->setText(text);
    }
    // The main window shows its notice once the copy is made.
    return true;
}

void TBaseForm::CallPrintInit(const QString &pTitle, const QString &pTxtFileName, bool pEndPrintJob,
                              bool pCalcTotalPages, bool printToGif, const QString &gifFileName)
{
    // Screens name their templates without a folder: they live in the program's.
    const QString name = ResolveTemplateName(fContext.ProgramDir(), pTxtFileName.left(79));
    // With printToGif the report becomes a PNG named gifFileName plus ".png" in the program
    // folder. No stream is given, and a failed write raises EMyException naming the file.
    // Otherwise the report goes to the printer.
    if (printToGif) {
        ReportProc.InitProperties(pTitle, name, pEndPrintJob, pCalcTotalPages, nullptr);
        ReportProc.PrintToPngFile(fContext.ProgramDir() + gifFileName + QStringLiteral(".png"), 0, 0);
    } else {
        ReportProc.PrintInit(pTitle, name, pEndPrintJob, pCalcTotalPages);
    }
}

void TBaseForm::PrintBaseViewPDF(const QString &fn)
{
    const QString name = fn.left(79);
    QString error;
    // The PDF module is loaded at run time. The loader's error text is appended to the message
    // when loading fails.
    auto *module = LoadModuleAs<TPdfModule>(QString(), QString::fromLatin1(PdfModuleName),
                                            QString::fromLatin1(PdfModuleDescription), error);
    if (!module) {
        ShowError(fContext.Messages(), QStringLiteral("Cannot print ") + name + QStringLiteral(". ") + error);
        return;
    }
    const std::unique_ptr<TPdfPages> pages = module->open(name);
    if (!pages) {
        ShowError(fContext.Messages(), QStringLiteral("Cannot print ") + name);
        return;
    }
    TPdfPages &doc = *pages;
    QPrinter &printer = ReportProc.Printer();
    QPainter painter;
    // Starting the painter starts the print job. If it fails, nothing is printed and only the
    // message is shown.
    if (!painter.begin(&printer)) {
        ShowError(fContext.Messages(), QStringLiteral("Cannot print ") + name);
        return;
    }
    const QRect target = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int page = 0; page < doc.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QSizeF pts = doc.pagePointSize(page);
        // The page is converted from points to printer pixels, then fitted into the printable area
        // with its aspect kept. For example, 612 x 792 points at 600 dpi becomes 5100 x 6600
        // before fitting.
        const QSize size = (pts * printer.resolution() / 72.0).toSize().scaled(target.size(), Qt::KeepAspectRatio);
        // Rendered at no more than 300 dpi: a 1200 dpi page would take a gigabyte.
        const double dpi = qMin(printer.resolution(), MaxDocumentDpi);
        // The render size is scaled by dpi / resolution. A 600 dpi printer gives a factor of 0.5,
        // so a 5100 x 6600 target renders as 2550 x 3300 and drawImage stretches it back up. At
        // 300 dpi or below the factor is 1.
        const QImage img = doc.render(page, size * (dpi / printer.resolution()));
        if (img.isNull()) {
            painter.end();
            ShowError(fContext.Messages(), QStringLiteral("Cannot print ") + name);
            return;
        }
        // The render is flattened onto opaque white so its transparent parts print as white.
        QImage onWhite(img.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter(&onWhite).drawImage(0, 0, img);
        painter.drawImage(QRect(QPoint(0, 0), size), onWhite);
    }
    painter.end();
}

void TBaseForm::PrintScreenSnapshot()
{
    // The whole top-level window is grabbed, not only this form. Slashes in the title become " or
    // ", so "A/B" prints as "A or B".
    QWidget *top = window();
    QPrinter &printer = ReportProc.Printer();
    QString title = mainForm() ? mainForm()->ScreenName() : windowTitle();
    title.replace(QLatin1Char('/'), QStringLiteral(" or "));
    printer.setDocName(title);
    const QPixmap shot = top->grab();
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowError(fContext.Messages(), QStringLiteral("Cannot print ") + title);
        return;
    }
    const QRect page = painter.viewport();
    const QSize size = shot.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(0, 0), size), shot);
    painter.end();
}

void TBaseForm::CreateFormImageFile()
{
    // Pending events are handled first so the grab reflects updates still queued. The file name is
    // fixed, so each call overwrites the last capture, and a failed save only warns.
    QCoreApplication::processEvents();
    const QPixmap shot = grab();
    const QString file = fContext.ProgramDir() + QStringLiteral("_fi.Png");
    if (!shot.save(file, "PNG"))
        ShowWarning(fContext.Messages(), QStringLiteral("Cannot create file \"%1\".").arg(file));
}
