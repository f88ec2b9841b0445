#pragma once

#include "base/ui/webbrowser.h"

#include <QObject>
#include <QPointer>
#include <QWebEngineView>

class QWebEngineLoadingInfo;
class QWindow;

// The web browser module: Qt WebEngine behind the program's browser interface.
//
// The web view draws through GL. A GL-drawn widget switches the whole
// top-level window it sits in to a GL surface, and Qt can only make that
// switch by destroying and re-creating the window: the program's main window
// would go black and be mapped anew the moment the view first appears. So the
// view lives in a window of its own, made with the GL surface from the start
// and embedded where the program lays the browser out; the main window keeps
// its plain surface, and the GL driver is loaded only when a page is shown.
class TWebEngineBrowser : public QWidget, public TWebBrowser
{
    Q_OBJECT

public:
    explicit TWebEngineBrowser(QWidget *parent);
    ~TWebEngineBrowser() override;

    QWidget *widget() override { return this; }
    void setUrl(const QUrl &url) override { view_->setUrl(url); }
    QUrl url() const override { return view_->url(); }
    QString title() const override { return view_->title(); }
    void setHtml(const QString &html) override { view_->setHtml(html); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    void stop() override { view_->stop(); }
    void print(QPrinter *printer) override { view_->print(printer); }

private:
    void forwardLoading(const QWebEngineLoadingInfo &info);

    QWidget *surface_ = nullptr;     // the view's own window where it draws through GL
    QWebEngineView *view_ = nullptr;
    QPointer<QWindow> surfaceWindow_;
    bool priming_ = true;            // a blank first page's own load is not reported
};

class TWebBrowserPlugin : public QObject, public TWebBrowserModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TWebBrowserModule_iid)
    Q_INTERFACES(TWebBrowserModule)

public:
    TWebBrowser *createBrowser(QWidget *parent) override;
};
