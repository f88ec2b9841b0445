/*
 * Previews a report one page at a time. Page fPage is drawn into an off-screen image, fPicture, at
 * zoom fZoom and shown in a scrolling label. Changing the page sets the processor's printRange to
 * that one page and redraws. Changing the zoom rebuilds the image at the new size and redraws.
 * printRange is saved in the constructor and restored in the destructor, so the preview leaves the
 * range as it found it. Print Page prints the current single-page range, and errors go to the
 * given messages or to standard error.
 */
#include "report/ui/rpcprev.h"

#include "base/errors.h"
#include "base/messages.h"
#include "report/reportproc.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The hourglass while a page is drawn, the default cursor after, also on errors.
class TBusyCursor
{
public:
    // The override cursor is pushed and popped in pairs. Because the destructor pops it, an
    // exception still restores the cursor.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TRpcprevForm::TRpcprevForm(const QString &title, TReportProcessor &processor, QWidget *parent,
                           TUserMessages *messages)
    : QDialog(parent), Rpc(&processor), fSavedRange(processor.printRange),
      fOwnMessages(messages ? nullptr : std::make_unique<TStderrMessages>()),
      fMessages(messages ? messages : fOwnMessages.get())
{
    setObjectName(QStringLiteral("RpcprevForm"));
    setWindowTitle(QStringLiteral("Print Preview: ") + title);
    QFont f(QStringLiteral("Liberation Sans"), 10);
    f.setBold(true);
    setFont(f);

    auto *layout = new QVBoxLayout(this);
    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(panel1);
    bar->addWidget(new QLabel(QStringLiteral("Page #:"), panel1));
    PageField = new QSpinBox(panel1);
    PageField->setObjectName(QStringLiteral("PageField"));
    // The wide range lets any typed value through, because ZoomChange and PageChange clamp it
    // themselves. With keyboard tracking off, a typed number triggers one redraw, not one per
    // keystroke.
    PageField->setRange(-99999, 99999);
    PageField->setValue(1);
    PageField->setKeyboardTracking(false);
    bar->addWidget(PageField);
    bar->addWidget(new QLabel(QStringLiteral("Zoom %:"), panel1));
    ZoomField = new QSpinBox(panel1);
    ZoomField->setObjectName(QStringLiteral("ZoomField"));
    ZoomField->setRange(-99999, 99999);
    ZoomField->setSingleStep(20);
    ZoomField->setKeyboardTracking(false);
    bar->addWidget(ZoomField);
    oxButton1 = new QPushButton(QStringLiteral("&Print Page"), panel1);
    oxButton1->setObjectName(QStringLiteral("oxButton1"));
    oxButton2 = new QPushButton(QStringLiteral("&Exit"), panel1);
    oxButton2->setObjectName(QStringLiteral("oxButton2"));
    oxButton1->setAutoDefault(false);
    oxButton2->setAutoDefault(false);
    bar->addWidget(oxButton1);
    bar->addWidget(oxButton2);
    bar->addStretch();
    layout->addWidget(panel1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setCursor(Qt::CrossCursor);  // the zoom cursor
    Image1->installEventFilter(this);
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    layout->addWidget(ScrollBox1, 1);

    // The page at 100 percent is as large on screen as on paper.
    const QSize paper = processor.PrinterPageSize(logicalDpiX(), logicalDpiY());
    imageW100 = paper.width();
    imageH100 = paper.height();
    if (const QScreen *s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());

    // It opens with the page's width filling the window (less its frame and
    // a scroll bar), in steps of 10 percent: a page a user can read.
    const double widthAt100 = imageW100 * processor.PageWidthHeightMult * processor.PageWidthHeightMult;
    const int room = geometry().width() - 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 40;
    // For example, room 1500 with widthAt100 816 gives 150000/816 = 183, rounded down to 180. A
    // zero width falls back to 40.
    const int fit = widthAt100 > 0 ? int(room * 100.0 / widthAt100) / 10 * 10 : 40;
    // init makes this first ZoomChange skip drawing. The signals are connected only afterwards, so
    // setValue triggers nothing, and PageChange(1) draws the first page.
    init = true;
    ZoomChange(fit);
    ZoomField->setValue(fZoom);
    connect(ZoomField, &QSpinBox::valueChanged, this, [this](int z) { ZoomChange(z); });
    connect(PageField, &QSpinBox::valueChanged, this, [this](int p) { PageChange(p); });
    connect(oxButton1, &QPushButton::clicked, this, [this] { PrintPageClick(); });
    connect(oxButton2, &QPushButton::clicked, this, &QDialog::accept);
    PageChange(1);
}

TRpcprevForm::~TRpcprevForm()
{
    Rpc->printRange = fSavedRange;
}

void TRpcprevForm::ZoomChange(int zoom)
{
    TBusyCursor busy;
    // The zoom is clamped to MinZoom..MaxZoom. The field is updated with its signals blocked, so
    // ZoomChange is not re-entered.
    fZoom = qBound(MinZoom, zoom, MaxZoom);
    if (ZoomField->value() != fZoom) {
        const QSignalBlocker block(ZoomField);
        ZoomField->setValue(fZoom);
    }
    const double mult = Rpc->PageWidthHeightMult;
    const int w = RoundEven(fZoom * imageW100 * mult / 100.0);
    const int h = RoundEven(fZoom * imageH100 * mult / 100.0);
    // The multiplier is applied once for w and h and again here. Each side is at least 1 pixel.
    fPicture = QImage(qMax(1, RoundEven(w * mult)), qMax(1, RoundEven(h * mult)), QImage::Format_RGB32);
    // Giving the image the screen's dpi makes the formatter size text and lines as it would on
    // screen.
    fPicture.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    fPicture.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    Image1->resize(fPicture.size());
    if (!init)
        DrawPage();
    init = false;
}

void TRpcprevForm::PageChange(int page)
{
    // A page of zero or less becomes 1. There is no upper limit here.
    fPage = page <= 0 ? 1 : page;
    if (PageField->value() != fPage) {
        const QSignalBlocker block(PageField);
        PageField->setValue(fPage);
    }
    Rpc->printRange = {fPage, fPage};
    DrawPage();
}

void TRpcprevForm::DrawPage()
{
    TBusyCursor busy;
    // A fresh white fill keeps the previous page from showing through.
    fPicture.fill(Qt::white);
    try {
        QPainter painter(&fPicture);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.scale(fZoom / 100.0, fZoom / 100.0);
        // The painter is scaled by the zoom, so the area passed is the image size divided by it.
        // For example, 1632 pixels at 200 percent gives 816.
        Rpc->PreviewReport(painter, 0, 0, RoundEven(fPicture.width() * 100.0 / fZoom),
                           RoundEven(fPicture.height() * 100.0 / fZoom), TPrintDestination::pdOther);
    } catch (const EMovaraError &e) {
        ShowError(*fMessages, e.message());
    }
    Image1->setPixmap(QPixmap::fromImage(fPicture));
}

void TRpcprevForm::ImageClick(Qt::MouseButton button, const QPoint &pos)
{
    if (button == Qt::LeftButton) {
        // At the maximum, a left click returns without scrolling. A right click at the minimum
        // still redraws and scrolls.
        if (fZoom == MaxZoom)
            return;
        ZoomChange(fZoom + 20);
    } else if (button == Qt::RightButton) {
        ZoomChange(fZoom - 20);
    } else {
        return;
    }
    // Processing events lets the scroll area take the label's new size before the scroll bars are
    // set to the click position.
    QCoreApplication::processEvents();
    ScrollBox1->verticalScrollBar()->setValue(pos.y());
    ScrollBox1->horizontalScrollBar()->setValue(pos.x() / 2);
}

bool TRpcprevForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        ImageClick(me->button(), me->position().toPoint());
        // The release is consumed, so the label never sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TRpcprevForm::PrintPageClick()
{
    try {
        // A cancelled printout ends silently; other errors are shown.
        Rpc->PrintReport();
    } catch (const EPrintAborted &) {
    } catch (const EMovaraError &e) {
        ShowError(*fMessages, e.message());
    }
}

void ShowPrintPreview(const QString &title, TReportProcessor &processor, TUserMessages *messages)
{
    // The dialog is modal; its destructor restores the processor's range when exec returns.
    TRpcprevForm form(title, processor, QApplication::activeWindow(), messages);
    form.exec();
}
