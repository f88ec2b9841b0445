#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QPrinter;
class QWidget;

// An embedded web browser, made by the web browser module (the program
// itself does not link the web engine). The browser is a widget: deleting
// widget() deletes it.
class TWebBrowser
{
public:
    enum class TLoadStatus { Started, Succeeded, Stopped, Failed };
    struct TLoadInfo
    {
        TLoadStatus status = TLoadStatus::Started;
        QUrl url;
        // A failed load that the server answered (an HTTP error page).
        bool serverAnswered = false;
    };

    virtual ~TWebBrowser() = default;

    virtual QWidget *widget() = 0;
    virtual void setUrl(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual void setHtml(const QString &html) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    // Prints in the background; printer must live until onPrintFinished.
    virtual void print(QPrinter *printer) = 0;

    // Every change of a load; the end of a print run (true: printed).
    std::function<void(const TLoadInfo &)> onLoadingChanged;
    std::function<void(bool ok)> onPrintFinished;
};

class TWebBrowserModule
{
public:
    virtual ~TWebBrowserModule() = default;
    // A browser that shows no error pages of its own.
    virtual TWebBrowser *createBrowser(QWidget *parent) = 0;
};

#define TWebBrowserModule_iid "example.kvo.Movara.WebBrowserModule/1.0"
Q_DECLARE_INTERFACE(TWebBrowserModule, TWebBrowserModule_iid)

// The module's file name and what it is called in messages.
inline constexpr char WebBrowserModuleName[] = "movara_webbrowser";
inline constexpr char WebBrowserModuleDescription[] = "web browser module";
