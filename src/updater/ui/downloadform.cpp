/*
 * Shows the download window: one collapsible panel per product above an overall progress area, all
 * drawn from the state a TUpdateDownloader holds. The form holds no download logic. Buttons
 * forward to the downloader (DownloadAll, ProductButton, SetExpanded, Quit), and the downloader's
 * changed signal names a product number to redraw, or 0 for the overall area. Its other signals
 * scroll to the current panel, raise the window, switch stay-on-top, show or hide the wait box,
 * and offer a download page.
 */
#include "updater/ui/downloadform.h"

#include "base/messages.h"
#include "updater/ui/waitform.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
void setBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

QString colour(bool red)
{
    return red ? QStringLiteral("color: red") : QStringLiteral("color: black");
}
}  // namespace

TUpdateDownloadForm::TUpdateDownloadForm(TUpdaterContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint),
      downloader_(new TUpdateDownloader(context, this))
{
    setWindowTitle(QStringLiteral("KVO's Update Program"));
    resize(560, 520);
    imgSuccess_ = style()->standardIcon(QStyle::SP_DialogApplyButton);
    imgError_ = style()->standardIcon(QStyle::SP_MessageBoxCritical);

    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    // panels[n-1] belongs to product n. Each panel has a header button that shows or hides a body
    // holding the text, progress bar, note, size, status image and action button.
    for (int n = 1; n <= kProductCount; ++n) {
        TProductPanel &p = panels[n - 1];
        const TProductDef &def = Product(n);
        p.cp = new QWidget(list);
        p.header = new QToolButton(p.cp);
        p.header->setText(def.name);
        p.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        p.header->setAutoRaise(true);
        p.body = new QWidget(p.cp);
        auto *text = new QLabel(def.panelText, p.body);
        p.Progress = new QProgressBar(p.body);
        p.Progress->setRange(0, 100);
        p.lblNote = new QLabel(p.body);
        setBold(p.lblNote);
        p.lblNote->setWordWrap(true);
        p.TotalMBs = new QLabel(p.body);
        p.TotalMBs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p.Image = new QLabel(p.body);
        p.Image->setFixedSize(32, 32);
        p.btn = new QPushButton(p.body);
        auto *row = new QHBoxLayout;
        row->addWidget(p.Image);
        row->addWidget(p.lblNote, 1);
        row->addWidget(p.TotalMBs);
        row->addWidget(p.btn);
        auto *bodyLayout = new QVBoxLayout(p.body);
        bodyLayout->addWidget(text);
        bodyLayout->addWidget(p.Progress);
        bodyLayout->addLayout(row);
        auto *cpLayout = new QVBoxLayout(p.cp);
        cpLayout->setContentsMargins(0, 0, 0, 0);
        cpLayout->addWidget(p.header);
        cpLayout->addWidget(p.body);
        listLayout->addWidget(p.cp);

        // The click changes only the downloader's expanded flag. The panel redraws when the
        // downloader's changed signal arrives, not here.
        connect(p.header, &QToolButton::clicked, this,
                [this, n] { downloader_->SetExpanded(n, !downloader_->product(n).expanded); });
        connect(p.btn, &QPushButton::clicked, this, [this, n] { PanelButtonClick(n); });
    }
    listLayout->addStretch();
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(list);

    lblAllProgressDesc = new QLabel(this);
    pbAll = new QProgressBar(this);
    pbAll->setRange(0, 100);
    lblDownloadAllCurrentBytes = new QLabel(this);
    lblDownloadAllTotalBytes = new QLabel(this);
    lblDownloadAllTotalBytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnDownloadCall = new QPushButton(this);
    btnCancelAll = new QPushButton(this);
    lblAllSuccess = new QLabel(this);
    setBold(lblAllSuccess);
    lblAllSuccessImage = new QLabel(this);
    lblAllSuccessImage->setFixedSize(32, 32);

    auto *bytes = new QHBoxLayout;
    bytes->addWidget(lblDownloadAllCurrentBytes);
    bytes->addStretch();
    bytes->addWidget(lblDownloadAllTotalBytes);
    auto *outcome = new QHBoxLayout;
    outcome->addWidget(lblAllSuccessImage);
    outcome->addWidget(lblAllSuccess, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDownloadCall);
    buttons->addWidget(btnCancelAll);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addWidget(lblAllProgressDesc);
    layout->addWidget(pbAll);
    layout->addLayout(bytes);
    layout->addLayout(outcome);
    layout->addLayout(buttons);

    // Drawing once before Start makes the first frame match the downloader's initial state.
    for (int n = 1; n <= kProductCount; ++n)
        Draw(n);
    DrawOverall();

    connect(btnDownloadCall, &QPushButton::clicked, this, &TUpdateDownloadForm::btnDownloadCallClick);
    connect(btnCancelAll, &QPushButton::clicked, this, &TUpdateDownloadForm::btnCancelAllClick);
    // Number 0 stands for the overall area; 1 to 7 redraw that product's panel.
    connect(downloader_, &TUpdateDownloader::changed, this, [this](int n) { n ? Draw(n) : DrawOverall(); });
    connect(downloader_, &TUpdateDownloader::current, this, &TUpdateDownloadForm::ShowCurrent);
    connect(downloader_, &TUpdateDownloader::raiseRequested, this, &TUpdateDownloadForm::BringToFront);
    connect(downloader_, &TUpdateDownloader::stayOnTop, this, &TUpdateDownloadForm::SetStayOnTop);
    connect(downloader_, &TUpdateDownloader::waitRequested, this,
            [this](const QString &message, int seconds) { ShowWaitPB(message, seconds, false, this); });
    connect(downloader_, &TUpdateDownloader::waitEnded, this, [] { HideWaitPB(); });
    connect(downloader_, &TUpdateDownloader::workDone, this, &TUpdateDownloadForm::workDone);
    // The lambda keeps a reference to context, so the context must outlive this form. Yes is the
    // default answer, and the page is opened only when its address is valid.
    connect(downloader_, &TUpdateDownloader::downloadPageOffered, this, [&context](const QUrl &page) {
        const auto answer = context.Messages().ask(
            CannotVerifyText() + QStringLiteral("\n\nOpen the download page in your web browser now?"), false,
            TUserMessages::Answer::Yes);
        if (answer == TUserMessages::Answer::Yes && page.isValid())
            QDesktopServices::openUrl(page);
    });
    // singleShot(0) delays Start until the constructor has returned and the event loop turns, so
    // the dialog can be shown first.
    QTimer::singleShot(0, downloader_, &TUpdateDownloader::Start);
}

TUpdateDownloadForm::~TUpdateDownloadForm()
{
    // The wait box is a separate window and would outlive the form otherwise.
    HideWaitPB();
}

QPixmap TUpdateDownloadForm::Picture(TStatusImage image) const
{
    switch (image) {
    case TStatusImage::Success:
        return imgSuccess_.pixmap(32, 32);
    case TStatusImage::Error:
        return imgError_.pixmap(32, 32);
    case TStatusImage::None:
        break;
    }
    // TStatusImage::None gives a null pixmap, which clears the label.
    return {};
}

void TUpdateDownloadForm::Draw(int number)
{
    const TProductState &s = downloader_->product(number);
    TProductPanel &p = panels[number - 1];
    // Hidden products take no room in the list; a collapsed panel shows only its header.
    p.cp->setVisible(s.shown);
    p.body->setVisible(s.expanded);
    p.header->setArrowType(s.expanded ? Qt::DownArrow : Qt::RightArrow);
    p.TotalMBs->setText(s.totalText);
    p.Progress->setValue(s.progress);
    p.lblNote->setText(s.note);
    p.lblNote->setStyleSheet(colour(s.noteRed));
    p.btn->setText(s.button);
    p.btn->setVisible(s.buttonVisible);
    p.btn->setEnabled(s.buttonEnabled);
    p.Image->setPixmap(Picture(s.image));
    // A dynamic property set only for the error image, separate from the pixmap itself.
    p.Image->setProperty("error", s.image == TStatusImage::Error);
    p.Image->setVisible(s.imageVisible);
}

void TUpdateDownloadForm::DrawOverall()
{
    const TOverallState &s = downloader_->overall();
    lblAllProgressDesc->setText(s.progressText);
    pbAll->setValue(s.progress);
    lblDownloadAllCurrentBytes->setText(s.bytesText);
    lblDownloadAllCurrentBytes->setVisible(s.bytesVisible);
    lblDownloadAllTotalBytes->setText(s.totalText);
    btnDownloadCall->setText(s.callButton);
    btnDownloadCall->setVisible(s.callVisible);
    btnDownloadCall->setEnabled(s.callEnabled);
    btnCancelAll->setText(s.quitButton);
    lblAllSuccess->setText(s.outcome);
    lblAllSuccess->setStyleSheet(colour(s.outcomeRed));
    lblAllSuccess->setVisible(s.outcomeVisible);
    lblAllSuccessImage->setPixmap(Picture(s.outcomeImage));
    lblAllSuccessImage->setVisible(s.outcomeVisible);
}

void TUpdateDownloadForm::ShowCurrent(int number)
{
    // Scrolls the list so the product being worked on is in view.
    scroll_->ensureWidgetVisible(panels[number - 1].cp);
}

void TUpdateDownloadForm::BringToFront()
{
    // A minimized window is restored first, since raise() alone would not show it.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TUpdateDownloadForm::SetStayOnTop(bool on)
{
    // Changing window flags hides a window; only touch a shown one.
    if (!isVisible() || bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    show();
}

void TUpdateDownloadForm::btnDownloadCallClick()
{
    downloader_->DownloadAll();
}

void TUpdateDownloadForm::PanelButtonClick(int number)
{
    downloader_->ProductButton(number);
}

void TUpdateDownloadForm::btnCancelAllClick()
{
    // The Quit button goes through reject(), the same path as Escape and the title bar.
    reject();
}

// Quit, Done, Escape and the title bar all end here.
void TUpdateDownloadForm::reject()
{
    // The downloader hears of the close before the dialog ends, and any open wait box is closed
    // with it.
    downloader_->Quit();
    HideWaitPB();
    QDialog::reject();
}
