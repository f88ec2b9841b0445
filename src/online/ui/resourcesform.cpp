#include "online/ui/resourcesform.h"

#include "base/messages.h"
#include "base/settings.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// The styles have no printer picture; this one stands in when the icon
// theme has none either.
QIcon PrinterIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);    // paper going in
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(1, 6, 13, 6);   // body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5);   // paper coming out
    p.setPen(QColor(40, 160, 40));
    p.drawPoint(12, 8);
    return QIcon(pm);
}
}  // namespace

QStringList TResourcesForm::StartPagesFromSettings()
{
    return {settings::ResourcesPage1.get(), settings::ResourcesPage2.get()};
}

QString TResourcesForm::OfflineText(const QString &address)
{
    return QStringLiteral("This page needs an internet connection: ") + address;
}

TResourcesForm::TResourcesForm(TMainWindowApi *mainForm, TReportContext &context, const QStringList &startPages,
                               QWidget *parent)
    : TBaseForm(mainForm, context, parent), startPages_(startPages)
{
    std::fegetenv(&savedFpEnv_);
    setObjectName(QStringLiteral("ResourcesForm"));
    helpFileId = 10035;
    while (startPages_.size() < 2)
        startPages_.append(QStringLiteral("about:blank"));

    auto *layout = new QVBoxLayout(ClientPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(ClientPanel);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setIconSize(QSize(16, 16));
    auto button = [this](const char *name, const QString &hint, const char *themeIcon, const QIcon &fallback,
                         void (TResourcesForm::*slot)()) {
        QAction *a = ToolBar->addAction(QIcon::fromTheme(QString::fromLatin1(themeIcon), fallback), hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    BackBrowserBtn = button("BackBrowserBtn", QStringLiteral("Back"), "go-previous", style()->standardIcon(QStyle::SP_ArrowBack),
                            &TResourcesForm::BackBrowserBtnClick);
    ForwardBrowserBtn = button("ForwardBrowserBtn", QStringLiteral("Forward"), "go-next", style()->standardIcon(QStyle::SP_ArrowForward),
                               &TResourcesForm::ForwardBrowserBtnClick);
    RefreshBrowserBtn = button("RefreshBrowserBtn", QStringLiteral("Refresh"), "view-refresh", style()->standardIcon(QStyle::SP_BrowserReload),
                               &TResourcesForm::RefreshBrowserBtnClick);
    HomeBrowserBtn = button("HomeBrowserBtn", QStringLiteral("Home"), "go-home", style()->standardIcon(QStyle::SP_DirHomeIcon),
                            &TResourcesForm::HomeBrowserBtnClick);
    WebPrintBtn = button("WebPrintBtn", QStringLiteral("Print"), "document-print", PrinterIcon(), &TResourcesForm::WebPrintBtnClick);
    auto *spacer = new QWidget(ToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar->addWidget(spacer);
    Label1 = new QLabel(ToolBar);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Click here to open the webpage in an external browser."));
    Label1->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; padding-right: 4px;"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->installEventFilter(this);
    ToolBar->addWidget(Label1);
    layout->addWidget(ToolBar);

    ResourcesTabControl = new QTabBar(ClientPanel);
    ResourcesTabControl->setObjectName(QStringLiteral("ResourcesTabControl"));
    ResourcesTabControl->setExpanding(false);
    ResourcesTabControl->addTab(QStringLiteral("World Bank Doing Business"));
    ResourcesTabControl->addTab(QStringLiteral("CIA Fact Sheet"));
    layout->addWidget(ResourcesTabControl);

    ResourcesWebBrowser = new QWebEngineView(ClientPanel);
    ResourcesWebBrowser->setObjectName(QStringLiteral("ResourcesWebBrowser"));
    // Without a connection the screen says so itself instead of the engine's page.
    ResourcesWebBrowser->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(ResourcesWebBrowser->page(), &QWebEnginePage::loadingChanged, this, &TResourcesForm::LoadingChanged);
    connect(ResourcesWebBrowser, &QWebEngineView::printFinished, this, [this](bool ok) {
        printer_.reset();
        emit printFinished(ok);
    });
    layout->addWidget(ResourcesWebBrowser, 1);

    connect(ResourcesTabControl, &QTabBar::currentChanged, this, [this] { Navigate(); });
    ResourcesTabControl->setCurrentIndex(0);
    Navigate();
}

TResourcesForm::~TResourcesForm()
{
    if (ResourcesWebBrowser) {
        ResourcesWebBrowser->stop();
        delete ResourcesWebBrowser;
        ResourcesWebBrowser = nullptr;
    }
    std::fesetenv(&savedFpEnv_);
}

bool TResourcesForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        Label1Click();
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TResourcesForm::Open(const QUrl &url)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    pageReady_ = false;
    ResourcesWebBrowser->setUrl(url);
}

void TResourcesForm::Navigate()
{
    const int tab = qBound(0, ResourcesTabControl->currentIndex(), 1);
    HomeURL = startPages_.at(tab);
    Open(QUrl::fromUserInput(HomeURL));
}

void TResourcesForm::HomeBrowserBtnClick()
{
    Open(QUrl::fromUserInput(HomeURL));
}

void TResourcesForm::BackBrowserBtnClick()
{
    // At either end of the history the step does nothing.
    ResourcesWebBrowser->back();
}

void TResourcesForm::ForwardBrowserBtnClick()
{
    ResourcesWebBrowser->forward();
}

void TResourcesForm::RefreshBrowserBtnClick()
{
    Open(CurrentLocation());
}

QUrl TResourcesForm::CurrentLocation() const
{
    return offline_.isValid() ? offline_ : ResourcesWebBrowser->url();
}

void TResourcesForm::LoadingChanged(const QWebEngineLoadingInfo &info)
{
    const bool notice = info.url().scheme() == QLatin1String("data");
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (!notice)
            offline_.clear();
        pageReady_ = false;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        pageReady_ = true;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        pageReady_ = true;
        // A server that answered shows its own page; no answer at all gets the notice.
        if (!notice && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            offline_ = info.url();
            const QString text = OfflineText(offline_.toString()).toHtmlEscaped();
            ResourcesWebBrowser->setHtml(
                QStringLiteral("<html><head><title>Not connected</title></head>"
                               "<body style=\"font-family: sans-serif; margin: 2em;\"><p>%1</p></body></html>")
                    .arg(text));
        }
        break;
    }
}

void TResourcesForm::WebPrintBtnClick()
{
    if (!pageReady_ || printer_) {
        ShowInformation(Messages(), QStringLiteral("Function not available."));
        return;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const bool ok = printDialog ? printDialog(this, *printer) : [&] {
        QPrintDialog dialog(printer.get(), this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!ok)
        return;
    // The view prints in the background; the printer lives until it is done.
    printer_ = std::move(printer);
    ResourcesWebBrowser->print(printer_.get());
}

void TResourcesForm::Label1Click()
{
    const QUrl url = CurrentLocation();
    if (!url.isValid() || !QDesktopServices::openUrl(url))
        ShowError(Messages(), QStringLiteral("Unable to execute your web browser."));
}

TChildForm *CreateResourcesScreen(TMainWindowApi *mainForm, TReportContext &context, QWidget *parent)
{
    return new TResourcesForm(mainForm, context, TResourcesForm::StartPagesFromSettings(), parent);
}
