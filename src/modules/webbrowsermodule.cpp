#include "modules/webbrowsermodule.h"

#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWindow>

namespace {
// The page the view is primed with (see the constructor).
const QUrl PrimingPage(QStringLiteral("about:blank"));
}  // namespace

TWebEngineBrowser::TWebEngineBrowser(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without GL (a platform that draws nowhere, or no driver) the view
    // draws in software and needs no window of its own.
    const QOpenGLContext *gl = QOpenGLContext::globalShareContext();
    if (gl && gl->isValid()) {
        surface_ = new QWidget;
        // A window of the browser's, not the user's: closing the main window
        // still ends the program.
        surface_->setAttribute(Qt::WA_QuitOnClose, false);
        auto *surfaceLayout = new QVBoxLayout(surface_);
        surfaceLayout->setContentsMargins(0, 0, 0, 0);
        view_ = new QWebEngineView(surface_);
        surfaceLayout->addWidget(view_);
    } else {
        view_ = new QWebEngineView(this);
        layout->addWidget(view_);
    }
    view_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(view_->page(), &QWebEnginePage::loadingChanged, this, &TWebEngineBrowser::forwardLoading);
    connect(view_, &QWebEngineView::printFinished, this, [this](bool ok) {
        if (onPrintFinished)
            onPrintFinished(ok);
    });
    if (!surface_)
        return;

    // The view makes its GL-drawn child when its page first loads. Loading a
    // blank page now puts that child in place before the window exists, so
    // Qt makes the window with the GL surface at once and never has to make
    // it again.
    view_->setUrl(PrimingPage);
    surface_->winId();
    surfaceWindow_ = surface_->windowHandle();
    QWidget *container = QWidget::createWindowContainer(surfaceWindow_, this);
    container->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(container);
    layout->addWidget(container);
    // The container shows and hides the window with itself; the widgets in
    // it follow their own flag.
    surface_->show();
}

TWebEngineBrowser::~TWebEngineBrowser()
{
    // The container would delete the surface's window under its widget: take
    // the window back (hidden, so it never shows on its own) and let the
    // widget delete it.
    if (surfaceWindow_) {
        surface_->hide();
        surfaceWindow_->setParent(nullptr);
    }
    delete surface_;
}

void TWebEngineBrowser::forwardLoading(const QWebEngineLoadingInfo &info)
{
    if (priming_ && info.url() == PrimingPage) {
        priming_ = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        return;
    }
    priming_ = false;
    if (!onLoadingChanged)
        return;
    TLoadInfo load;
    load.url = info.url();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        load.status = TLoadStatus::Started;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        load.status = TLoadStatus::Succeeded;
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        load.status = TLoadStatus::Stopped;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        load.status = TLoadStatus::Failed;
        load.serverAnswered = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
        break;
    }
    onLoadingChanged(load);
}

TWebBrowser *TWebBrowserPlugin::createBrowser(QWidget *parent)
{
    return new TWebEngineBrowser(parent);
}
