#pragma once

#include "base/ui/webbrowser.h"
#include "report/ui/baseform.h"

#include <QStringList>
#include <QUrl>

#include <cfenv>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QTabBar;
class QToolBar;

// "Other Resources": outside reference pages in an embedded browser with a
// small tool bar. The browser exists only while this screen does; it comes
// from the web browser module, loaded when the screen is first made.
class TResourcesForm : public TBaseForm
{
    Q_OBJECT

public:
    // startPages: the start page of each of the two tabs. modulesFolder:
    // where the web browser module is looked for (empty: the program's).
    TResourcesForm(TMainWindowApi *mainForm, TReportContext &context, const QStringList &startPages,
                   QWidget *parent = nullptr, const QString &modulesFolder = QString());
    ~TResourcesForm() override;

    // The start pages the settings name, or the documented defaults.
    static QStringList StartPagesFromSettings();
    static QString OfflineText(const QString &address);

    // The print dialog; tests put in their own. True on OK.
    std::function<bool(QWidget *parent, QPrinter &printer)> printDialog;
    // Whether an address opened outside reaches a browser; tests that catch
    // the address themselves put in their own.
    std::function<bool()> browserAvailable;

    void Navigate();
    void HomeBrowserBtnClick();
    void BackBrowserBtnClick();
    void ForwardBrowserBtnClick();
    void RefreshBrowserBtnClick();
    void WebPrintBtnClick();
    void Label1Click();

    // The page shown, or the one the offline notice stands for.
    QUrl CurrentLocation() const;
    bool OfflinePageShown() const { return offline_.isValid(); }
    // The last load has ended: the page can be printed.
    bool PageReady() const { return pageReady_; }

    // The screen has nothing to choose or copy.
    void CopyToClipboardProc(const TClpBrdFunc &, QStringList &, bool &) override {}
    void GetNewCity(int) override {}
    void GetUsrDefAve() override {}
    void ShowCounties() override {}
    void GetTaxResidency() override {}

    QString HomeURL;
    QTabBar *ResourcesTabControl = nullptr;
    // None when the module could not be loaded: ModuleMessage says why.
    TWebBrowser *ResourcesWebBrowser = nullptr;
    QLabel *ModuleMessage = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *BackBrowserBtn = nullptr;
    QAction *ForwardBrowserBtn = nullptr;
    QAction *RefreshBrowserBtn = nullptr;
    QAction *HomeBrowserBtn = nullptr;
    QAction *WebPrintBtn = nullptr;
    QLabel *Label1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A print run ended (true when the pages went to the printer).
    void printFinished(bool ok);

private:
    void LoadingChanged(const TWebBrowser::TLoadInfo &info);
    void Open(const QUrl &url);

    QStringList startPages_;
    // The browser may change the floating-point environment; the engine's
    // numbers must not feel it after this screen.
    std::fenv_t savedFpEnv_;
    QUrl offline_;
    bool pageReady_ = false;
    std::unique_ptr<QPrinter> printer_;
};

// The screen for the main window's fourth tab.
TChildForm *CreateResourcesScreen(TMainWindowApi *mainForm, TReportContext &context, QWidget *parent);
