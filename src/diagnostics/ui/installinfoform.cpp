/*
 * Shows the installation report in a read-only rich-text view under a toolbar, and turns it into a
 * ZIP file, a printout, clipboard text or an e-mail. The report comes from a TInstallInfoSession,
 * built either in the constructor or on a worker thread; while session_ is null the actions stay
 * disabled and the view shows a waiting note. Save and E-Mail both go through MakeReportPdf, which
 * writes the shown document as a PDF into the session's work folder, and each removes that PDF
 * again when it is done. TabbedText flattens a document so that copied tables paste as
 * tab-separated rows.
 */
#include "diagnostics/ui/installinfoform.h"

#include "base/fileutil.h"
#include "base/messages.h"
#include "base/ui/barwaitform.h"
#include "base/ui/filedialogs.h"
#include "diagnostics/infoarchive.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTextBrowser>
#include <QClipboard>
#include <QMimeData>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {
constexpr char kCaption[] = "Ventrix Installation Information";
constexpr char kPdfName[] = "InstallationInfo.pdf";

void appendTabbed(QTextFrame *frame, QStringList &lines);

// A cell's text on one line.
QString cellText(const QTextTableCell &cell)
{
    // Empty blocks in a cell are dropped, so a cell with the paragraphs "a" and "" gives "a", and
    // one with "a" and "b" gives "a b".
    QStringList parts;
    for (auto it = cell.begin(); !it.atEnd(); ++it)
        if (it.currentBlock().isValid() && !it.currentBlock().text().isEmpty())
            parts << it.currentBlock().text();
    return parts.join(QLatin1Char(' '));
}

// A frame's text with each table row on one line, its cells apart by tabs.
void appendTabbed(QTextFrame *frame, QStringList &lines)
{
    // Walks the frame in document order: each table adds one line per row, other child frames are
    // walked recursively, and each plain block adds its text as one line, so empty blocks add
    // empty lines.
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *table = qobject_cast<QTextTable *>(child)) {
                for (int r = 0; r < table->rows(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < table->columns(); ++c)
                        cells << cellText(table->cellAt(r, c));
                    // Trailing empty cells are dropped, so a row reads "Name\tValue" rather than
                    // "Name\tValue\t"; empty cells in the middle keep their tabs so that the
                    // columns stay aligned.
                    while (!cells.isEmpty() && cells.last().isEmpty())
                        cells.removeLast();
                    lines << cells.join(QLatin1Char('\t'));
                }
            } else {
                appendTabbed(child, lines);
            }
        } else if (it.currentBlock().isValid()) {
            lines << it.currentBlock().text();
        }
    }
}

}  // namespace

QString TabbedText(const QTextDocument &doc)
{
    QStringList lines;
    appendTabbed(doc.rootFrame(), lines);
    // Only trailing empty lines are trimmed, and the result always ends in exactly one newline, so
    // an empty document yields "\n".
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TInstallInfoForm::TInstallInfoForm(const TInstallInfoSource &source, TUserMessages &messages, QWidget *parent,
                                   TCollect collect)
    : QDialog(parent), messages_(messages)
{
    // With TCollect::Now the session is built here on the calling thread, so the constructor
    // blocks until collection is done; otherwise session_ stays null until showCollected takes
    // over the worker's result.
    if (collect == TCollect::Now)
        session_ = std::make_unique<TInstallInfoSession>(source);
    setObjectName(QStringLiteral("InstallInfoForm"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    WPToolBar1 = new QToolBar(this);
    WPToolBar1->setObjectName(QStringLiteral("WPToolBar1"));
    // Captions only: icon themes are not everywhere, and a bar with some
    // icons missing reads worse than one without.
    WPToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SaveAction = WPToolBar1->addAction(QStringLiteral("Save"));
    PrintAction = WPToolBar1->addAction(QStringLiteral("Print"));
    CopyAction = WPToolBar1->addAction(QStringLiteral("Copy"));
    SelectAllAction = WPToolBar1->addAction(QStringLiteral("Select All"));
    SaveAction->setToolTip(QStringLiteral("Save the report and the log files in a ZIP file"));
    WPToolBar1->addSeparator();
    sbEmail = new QToolButton(WPToolBar1);
    sbEmail->setObjectName(QStringLiteral("sbEmail"));
    sbEmail->setText(QStringLiteral("E-Mail KVO"));
    // Stays disabled until a handler is set and a session exists.
    sbEmail->setEnabled(false);
    WPToolBar1->addWidget(sbEmail);
    layout->addWidget(WPToolBar1);

    WPRichText1 = new QTextBrowser(this);
    WPRichText1->setObjectName(QStringLiteral("WPRichText1"));
    WPRichText1->setReadOnly(true);
    // Links name log files: they open in the user's program for them, the
    // view itself never navigates away from the report.
    WPRichText1->setOpenLinks(false);
    layout->addWidget(WPRichText1, 1);

    // The default opener; setUrlOpener can replace it, and the check in the slot means an empty
    // replacement is never called.
    openUrl_ = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    connect(WPRichText1, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (openUrl_)
            openUrl_(url);
    });
    connect(SaveAction, &QAction::triggered, this, [this] { SaveClick(); });
    connect(PrintAction, &QAction::triggered, this, [this] { PrintClick(); });
    connect(CopyAction, &QAction::triggered, this, [this] { CopyClick(); });
    connect(SelectAllAction, &QAction::triggered, WPRichText1, &QTextBrowser::selectAll);
    connect(sbEmail, &QToolButton::clicked, this, [this] { sbEmailClick(); });

    // At the top of the screen, as tall as the work area.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Centred horizontally and at most 760 pixels wide: a 1920×1040 work area at the origin
        // gives x = (1920 − 760) / 2 = 580, y = 0 and height 1040. Without a screen the default
        // geometry stays.
        const QRect area = screen->availableGeometry();
        const int width = qMin(area.width(), 760);
        setGeometry(area.left() + (area.width() - width) / 2, area.top(), width, area.height());
    }
    if (session_)
        WPRichText1->setHtml(session_->html());
    else
        startCollecting(source);
}

TInstallInfoForm::~TInstallInfoForm()
{
    // A window closed early waits for the worker; its session (and log file)
    // goes with the window.
    if (collector_)
        collector_->wait();
}

void TInstallInfoForm::startCollecting(const TInstallInfoSource &source)
{
    WPRichText1->setHtml(QStringLiteral("<p>Collecting the installation information of this computer...</p>"));
    setActionsEnabled(false);
    // The source is captured by value, so the worker does not depend on the caller's object after
    // the constructor returns; the worker writes only collectedSession_.
    collector_.reset(QThread::create([this, source] {
        collectedSession_ = std::make_unique<TInstallInfoSession>(source);
    }));
    // finished is emitted on the worker thread, and with this form as the receiver the slot runs
    // on the form's thread, which is where session_ is taken over.
    connect(collector_.get(), &QThread::finished, this, &TInstallInfoForm::showCollected);
    collector_->start();
    // Most computers answer at once; a slow one gets the progress window.
    QTimer::singleShot(1000, this, [this] {
        // Skipped when the results have already arrived or the form is hidden; waitForm_ is a
        // QPointer, so it reads as null once the wait window has been deleted.
        if (session_ || !isVisible())
            return;
        auto *wait = new TBarWaitForm(this);
        wait->SetMes(QStringLiteral("Collecting Installation Information"));
        wait->setPosition(50);
        wait->show();
        waitForm_ = wait;
    });
}

void TInstallInfoForm::showCollected()
{
    // Runs after the worker has finished; the wait makes sure the thread has fully ended before
    // the form goes on.
    session_ = std::move(collectedSession_);
    collector_->wait();
    if (waitForm_)
        waitForm_->deleteLater();
    WPRichText1->setHtml(session_->html());
    setActionsEnabled(true);
    emit collectionFinished();
}

void TInstallInfoForm::setActionsEnabled(bool enabled)
{
    // E-Mail also needs a handler, so enabling everything still leaves it off when there is none.
    for (QAction *a : {SaveAction, PrintAction, CopyAction, SelectAllAction})
        a->setEnabled(enabled);
    sbEmail->setEnabled(enabled && bool(email_));
}

void TInstallInfoForm::setEmailHandler(EmailHandler handler)
{
    email_ = std::move(handler);
    // Enabled only once both a handler and a collected session exist; a handler set before
    // collection is picked up by setActionsEnabled in showCollected.
    sbEmail->setEnabled(bool(email_) && session_);
}

QString TInstallInfoForm::MakeReportPdf(QString &error) const
{
    if (!session_) {
        error = QStringLiteral("The installation information is still being collected.");
        return QString();
    }
    // An empty work folder means the session has no place for the PDF, and the session's
    // logError() is passed on as the reason.
    const QString folder = session_->workFolder();
    if (folder.isEmpty()) {
        error = session_->logError();
        return QString();
    }
    // UniqueFileName picks a name that is not yet taken in the folder, so an earlier report PDF
    // there is not overwritten.
    const QString path = folder + UniqueFileName(QString::fromLatin1(kPdfName), folder);
    if (!WriteDocumentPdf(*WPRichText1->document(), path, QString::fromLatin1(kCaption), error))
        return QString();
    return path;
}

bool TInstallInfoForm::SaveZip(const QString &zipName)
{
    QString error;
    const QString pdf = MakeReportPdf(error);
    // The guard removes the PDF on every return path, after the ZIP has been written from it.
    const auto removePdf = qScopeGuard([&pdf] {
        if (!pdf.isEmpty())
            QFile::remove(pdf);
    });
    // When the PDF failed, ZipFilesFlat is not called and error holds MakeReportPdf's reason,
    // which is shown through the same ZIP error message.
    if (pdf.isEmpty() || !ZipFilesFlat(session_->logFilePaths() << pdf, zipName, error)) {
        ShowError(messages_, ZipErrorMessage(error));
        return false;
    }
    return true;
}

QString TInstallInfoForm::askZipNameWithDialog()
{
    return AskFileToSave(
        this, {QStringLiteral("Save Info Files in a Zip File"), {QStringLiteral("zip file (*.zip)")}, QStringLiteral("zip"), {}});
}

void TInstallInfoForm::SaveClick()
{
    // A question set with setZipNameQuestion takes the place of the file dialog; an empty name
    // means the user cancelled, and nothing is written.
    const QString name = askZipName_ ? askZipName_(this) : askZipNameWithDialog();
    if (!name.isEmpty())
        SaveZip(name);
}

void TInstallInfoForm::CopyClick()
{
    // The selection, or the whole report when nothing is selected; pasted
    // as text, a table row stays one line with its cells apart by tabs.
    const QTextCursor cursor = WPRichText1->textCursor();
    QTextDocument selected;
    const QTextDocument *doc = WPRichText1->document();
    if (cursor.hasSelection()) {
        // The selection is copied into a separate document, so TabbedText and toHtml see only the
        // selection, including any partial tables.
        QTextCursor(&selected).insertFragment(cursor.selection());
        doc = &selected;
    }
    auto *mime = new QMimeData;
    mime->setText(TabbedText(*doc));
    mime->setHtml(doc->toHtml());
    // The clipboard takes ownership of the mime data, which is why it is created with a plain new.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TInstallInfoForm::PrintClick()
{
    QPrinter printer;
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted)
        WPRichText1->document()->print(&printer);
}

void TInstallInfoForm::sbEmailClick()
{
    if (!email_)
        return;
    QString error;
    const QString pdf = MakeReportPdf(error);
    // The PDF is removed once the handler has returned, whether or not it threw.
    const auto removePdf = qScopeGuard([&pdf] {
        if (!pdf.isEmpty())
            QFile::remove(pdf);
    });
    if (pdf.isEmpty()) {
        ShowError(messages_, QStringLiteral("Error creating E-Mail\n\n") + error);
        return;
    }
    // Only std::exception is caught; its message is shown under the same heading as a PDF failure.
    try {
        email_(pdf, session_->logFilePaths());
    } catch (const std::exception &e) {
        ShowError(messages_, QStringLiteral("Error creating E-Mail\n\n") + QString::fromUtf8(e.what()));
    }
}
