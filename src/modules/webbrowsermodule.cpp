#include "modules/webbrowsermodule.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

TWebEngineBrowser::TWebEngineBrowser(QWidget *parent) : QWebEngineView(parent)
{
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(page(), &QWebEnginePage::loadingChanged, this, &TWebEngineBrowser::forwardLoading);
    connect(this, &QWebEngineView::printFinished, this, [this](bool ok) {
        if (onPrintFinished)
            onPrintFinished(ok);
    });
}

void TWebEngineBrowser::forwardLoading(const QWebEngineLoadingInfo &info)
{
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
