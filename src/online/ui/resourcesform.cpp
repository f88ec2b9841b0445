/*
 * Builds the "Other Resources" screen: a tool bar of five actions and a link label, a two-tab bar,
 * and an embedded browser made by the web browser module. Changing tab runs Navigate, which picks
 * that tab's start page into HomeURL and opens it through Open. The browser reports loads back
 * through LoadingChanged, which keeps pageReady_ current and, when no server answered, puts an
 * offline notice in place of the page while offline_ keeps the failed address. Printing keeps its
 * QPrinter in printer_ until onPrintFinished reports the end. The destructor detaches the
 * callbacks, deletes the browser widget and restores the floating-point environment saved at
 * construction.
 */
#include "online/ui/resourcesform.h"

#include "base/messages.h"
#include "base/modules.h"
#include "base/settings.h"
#include "base/webbrowser.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QOpenGLContext>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

// Declared inside Qt's namespace so that the declaration matches the function exported by Qt GUI.
QT_BEGIN_NAMESPACE
// Qt's own entry for the context every shared GL context shares with (what
// Qt::AA_ShareOpenGLContexts makes the application create at start).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {
// The web engine draws through GL contexts shared with the application's.
// Asked for at start (Qt::AA_ShareOpenGLContexts), that context would load
// the GL driver into every run; it is made here, before the engine is
// loaded, and kept for the rest of the run.
void ShareGLContextsForWebEngine()
{
    // A share context that already exists is kept, so however many screens are made, only one
    // context is created.
    if (QOpenGLContext::globalShareContext())
        return;
    // Parented to the application object, so the context lasts until the application ends.
    auto *context = new QOpenGLContext(qApp);
    context->create();
    qt_gl_set_global_share_context(context);
}

// The styles have no printer picture; this one stands in when the icon
// theme has none either.
QIcon PrinterIcon()
{
    // The transparent fill leaves only the drawn shapes visible on any tool bar background.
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

// A house for the Home button where the icon theme has no "go-home" (the
// style's own home picture is a folder, which reads as a file location).
QIcon HomeIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(QColor(235, 235, 235));
    p.drawPolygon(QPolygonF({QPointF(1.5, 8), QPointF(8, 1.5), QPointF(14.5, 8)}));   // roof
    p.drawRect(QRectF(3.5, 8, 9, 6.5));                                               // walls
    p.setBrush(QColor(120, 90, 60));
    p.drawRect(QRectF(7, 10.5, 2.5, 4));                                              // door
    return QIcon(pm);
}

}  // namespace

QStringList TResourcesForm::StartPagesFromSettings()
{
    // The order matters: the first setting is the first tab's start page, the second is the second
    // tab's.
    return {settings::ResourcesPage1.get(), settings::ResourcesPage2.get()};
}

QString TResourcesForm::OfflineText(const QString &address)
{
    // Plain text only; LoadingChanged escapes it before putting it into HTML.
    return QStringLiteral("This page needs an internet connection: ") + address;
}

TResourcesForm::TResourcesForm(TMainWindowApi *mainForm, TReportContext &context, const QStringList &startPages,
                               QWidget *parent, const QString &modulesFolder)
    : TBaseForm(mainForm, context, parent), startPages_(startPages)
{
    // Saved before the browser module is loaded, so the destructor can put back the environment
    // the engine had before.
    std::fegetenv(&savedFpEnv_);
    setObjectName(QStringLiteral("ResourcesForm"));
    helpFileId = 10035;
    // Padding keeps startPages_.at(0) and at(1) valid in Navigate; with one page given, the second
    // tab shows about:blank. Entries past the second are never used.
    while (startPages_.size() < 2)
        startPages_.append(QStringLiteral("about:blank"));

    auto *layout = new QVBoxLayout(ClientPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(ClientPanel);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setIconSize(QSize(16, 16));
    // Each tool bar action takes the theme icon if there is one, else the fallback, and connects
    // its triggered signal to the given member slot.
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
    HomeBrowserBtn = button("HomeBrowserBtn", QStringLiteral("Home"), "go-home", HomeIcon(),
                            &TResourcesForm::HomeBrowserBtnClick);
    WebPrintBtn = button("WebPrintBtn", QStringLiteral("Print"), "document-print", PrinterIcon(), &TResourcesForm::WebPrintBtnClick);
    // The expanding spacer pushes Label1 to the right end of the tool bar.
    auto *spacer = new QWidget(ToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar->addWidget(spacer);
    Label1 = new QLabel(ToolBar);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Click here to open the webpage in an external browser."));
    Label1->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; padding-right: 4px;"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // QLabel has no click signal; eventFilter turns a mouse release on it into Label1Click.
    Label1->installEventFilter(this);
    ToolBar->addWidget(Label1);
    layout->addWidget(ToolBar);

    ResourcesTabControl = new QTabBar(ClientPanel);
    ResourcesTabControl->setObjectName(QStringLiteral("ResourcesTabControl"));
    ResourcesTabControl->setExpanding(false);
    ResourcesTabControl->addTab(QStringLiteral("World Bank Doing Business"));
    ResourcesTabControl->addTab(QStringLiteral("CIA Fact Sheet"));
    layout->addWidget(ResourcesTabControl);

    // Called before LoadModuleAs, so the share context exists by the time the engine is loaded.
    ShareGLContextsForWebEngine();
    QString error;
    // On failure, error receives the reason, which ModuleMessage then shows.
    auto *module = LoadModuleAs<TWebBrowserModule>(modulesFolder, QString::fromLatin1(WebBrowserModuleName),
                                                   QString::fromLatin1(WebBrowserModuleDescription), error);
    // Without a connection the screen says so itself: the browser shows no
    // error pages of its own.
    ResourcesWebBrowser = module ? module->createBrowser(ClientPanel) : nullptr;
    if (ResourcesWebBrowser) {
        ResourcesWebBrowser->widget()->setObjectName(QStringLiteral("ResourcesWebBrowser"));
        // Both callbacks capture this; the destructor clears them before the widget is deleted.
        ResourcesWebBrowser->onLoadingChanged = [this](const TWebBrowser::TLoadInfo &info) { LoadingChanged(info); };
        // Releasing printer_ is what lets WebPrintBtnClick start another print.
        ResourcesWebBrowser->onPrintFinished = [this](bool ok) {
            printer_.reset();
            emit printFinished(ok);
        };
        layout->addWidget(ResourcesWebBrowser->widget(), 1);
    } else {
        // The rest of the program works on; this screen says what is missing.
        ModuleMessage = new QLabel(QStringLiteral("Other Resources cannot show web pages here. ") + error, ClientPanel);
        ModuleMessage->setObjectName(QStringLiteral("ModuleMessage"));
        ModuleMessage->setWordWrap(true);
        ModuleMessage->setAlignment(Qt::AlignCenter);
        ModuleMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(ModuleMessage, 1);
        // Label1 stays active: without the browser, CurrentLocation still gives the tab's start
        // page.
        for (QAction *a : {BackBrowserBtn, ForwardBrowserBtn, RefreshBrowserBtn, HomeBrowserBtn, WebPrintBtn})
            a->setEnabled(false);
    }

    // Adding the first tab already made index 0 current, so setCurrentIndex(0) changes nothing and
    // emits nothing; the explicit Navigate opens the first page.
    connect(ResourcesTabControl, &QTabBar::currentChanged, this, [this] { Navigate(); });
    ResourcesTabControl->setCurrentIndex(0);
    Navigate();
}

TResourcesForm::~TResourcesForm()
{
    // Callbacks are cleared first so that anything the browser reports while stopping cannot reach
    // a form being destroyed.
    if (ResourcesWebBrowser) {
        ResourcesWebBrowser->onLoadingChanged = nullptr;
        ResourcesWebBrowser->onPrintFinished = nullptr;
        ResourcesWebBrowser->stop();
        delete ResourcesWebBrowser->widget();
        ResourcesWebBrowser = nullptr;
    }
    // Restores the environment saved in the constructor, after the browser widget is gone.
    std::fesetenv(&savedFpEnv_);
}

bool TResourcesForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the release; every other event goes on to the base filter.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        Label1Click();
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TResourcesForm::Open(const QUrl &url)
{
    if (!ResourcesWebBrowser)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor when Open returns, so the wait cursor covers only the setUrl
    // call. pageReady_ stays false until LoadingChanged reports the load ended.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    pageReady_ = false;
    ResourcesWebBrowser->setUrl(url);
}

void TResourcesForm::Navigate()
{
    // A current index of -1 (no tab) is clamped to 0. HomeURL follows the tab, so Home returns to
    // the current tab's start page.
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
    if (ResourcesWebBrowser)
        ResourcesWebBrowser->back();
}

void TResourcesForm::ForwardBrowserBtnClick()
{
    if (ResourcesWebBrowser)
        ResourcesWebBrowser->forward();
}

void TResourcesForm::RefreshBrowserBtnClick()
{
    // Goes through CurrentLocation, so while the offline notice is shown, Refresh retries the
    // failed address rather than reloading the notice.
    Open(CurrentLocation());
}

QUrl TResourcesForm::CurrentLocation() const
{
    // Without the browser module the tab's start page still opens outside.
    if (!ResourcesWebBrowser)
        return QUrl::fromUserInput(HomeURL);
    // offline_ is valid only while the notice stands in for a page.
    return offline_.isValid() ? offline_ : ResourcesWebBrowser->url();
}

void TResourcesForm::LoadingChanged(const TWebBrowser::TLoadInfo &info)
{
    using Status = TWebBrowser::TLoadStatus;
    // A data URL load is treated as the notice itself: it neither clears offline_ nor gets
    // replaced by another notice.
    const bool notice = info.url.scheme() == QLatin1String("data");
    switch (info.status) {
    case Status::Started:
        // Once a real page starts loading, the notice no longer stands for anything.
        if (!notice)
            offline_.clear();
        pageReady_ = false;
        break;
    case Status::Succeeded:
    case Status::Stopped:
        // A stopped load counts as finished, so its page may be printed.
        pageReady_ = true;
        break;
    case Status::Failed:
        pageReady_ = true;
        // A server that answered shows its own page; no answer at all gets the notice.
        if (!notice && !info.serverAnswered) {
            // The escaped text keeps characters such as < in the address from becoming markup; for
            // example, "a<b" becomes "a&lt;b".
            offline_ = info.url;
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
    // Refused when there is no browser, while a page is loading, or while an earlier print still
    // holds printer_.
    if (!ResourcesWebBrowser || !pageReady_ || printer_) {
        ShowInformation(Messages(), QStringLiteral("Function not available."));
        return;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The printDialog hook, if set, replaces QPrintDialog. On cancel, the local unique_ptr frees
    // the printer.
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
    // Because the conditions short-circuit, openUrl is tried only when the address is valid and a
    // browser is reported available.
    const bool browser = browserAvailable ? browserAvailable() : WebBrowserAvailable();
    if (!url.isValid() || !browser || !QDesktopServices::openUrl(url))
        ShowError(Messages(), QStringLiteral("Unable to execute your web browser."));
}

TChildForm *CreateResourcesScreen(TMainWindowApi *mainForm, TReportContext &context, QWidget *parent)
{
    // The modules folder is left empty, so the module is looked for in the program's own folder.
    return new TResourcesForm(mainForm, context, TResourcesForm::StartPagesFromSettings(), parent);
}
