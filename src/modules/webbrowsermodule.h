#pragma once

#include "base/ui/webbrowser.h"

#include <QObject>
#include <QWebEngineView>

class QWebEngineLoadingInfo;

// The web browser module: Qt WebEngine behind the program's browser interface.
class TWebEngineBrowser : public QWebEngineView, public TWebBrowser
{
    Q_OBJECT

public:
    explicit TWebEngineBrowser(QWidget *parent);

    QWidget *widget() override { return this; }
    void setUrl(const QUrl &url) override { QWebEngineView::setUrl(url); }
    QUrl url() const override { return QWebEngineView::url(); }
    QString title() const override { return QWebEngineView::title(); }
    void setHtml(const QString &html) override { QWebEngineView::setHtml(html); }
    void back() override { QWebEngineView::back(); }
    void forward() override { QWebEngineView::forward(); }
    void stop() override { QWebEngineView::stop(); }
    void print(QPrinter *printer) override { QWebEngineView::print(printer); }

private:
    void forwardLoading(const QWebEngineLoadingInfo &info);
};

class TWebBrowserPlugin : public QObject, public TWebBrowserModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TWebBrowserModule_iid)
    Q_INTERFACES(TWebBrowserModule)

public:
    TWebBrowser *createBrowser(QWidget *parent) override;
};
