#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "areas/ui/areadialogcontext.h"
#include "base/ui/childform.h"
#include "base/ui/mainwindowapi.h"
#include "shell/splash.h"

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QStatusBar;
class TAppContext;
class TCityTable;
class TCityTableFile;

// The main window: the tab strip, the menu and the status bar around the
// one hosted screen.
class TMainForm : public QMainWindow, public TMainWindowApi
{
    Q_OBJECT

public:
    using TUpdateScreenEvent = std::function<void(QObject *sender)>;
    // Creates the screen for a tab in place of the program's own (tests).
    using ScreenFactory = std::function<TChildForm *(int tab, TMainWindowApi *main, QWidget *parent)>;

    explicit TMainForm(TAppContext &context, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Start-up steps that may fail; throws on a start-up failure.
    // Initialize() does them all: InitializeWindow() then LoadData().
    void Initialize();
    // What the first frame needs: the folder check and the window's place;
    // until the data is loaded the screen area says it is loading.
    void InitializeWindow();
    // The area database, the settings and, once the window shows, its first
    // screen. Does nothing the second time.
    void LoadData();
    // LoadData() once the shown window has painted its first frame, then
    // loaded; a failure shows its message, hides the window and calls stop
    // with the exit code instead.
    void LoadAfterFirstPaint(std::function<void()> loaded, std::function<void(int exitCode)> stop);
    bool dataLoaded() const { return dataLoaded_; }

    TAppContext &context() { return ctx_; }
    TChildForm *child() const { return child_; }
    int LastTabIndex() const { return lastTabIndex_; }
    QTabBar *tabControl() const { return TabControl1; }
    QStatusBar *statusBarWidget() const;
    QLabel *statusPanel(int i) const;
    QAction *menuItem(const QString &caption) const;
    QMenu *topMenu(const QString &caption) const override;

    void setScreenFactory(ScreenFactory f) { factory_ = std::move(f); }
    void setOnUpdateScreen(TUpdateScreenEvent e) { onUpdateScreen_ = std::move(e); }

    // Operations the screens use.
    void InsInMainMenu(QMenu *menuFrom, QMenu *menuTo, int pos) override;
    void AddToMainMenu(QMenu *menuFrom, QMenu *menuTo) override;
    void TableEditMenusVisible(bool vis) override;
    void InvalidateChild() override;
    void ClipboardMessage() override;
    void SetCaption() override;
    QString ScreenName() const override;
    void EnableAllMenuItems() override;
    void setStatusText(int panel, const QString &text) override;
    void EmailFiles(const QStringList &files, TEmailForm form, bool exportOnly, bool fullPaths) override;

    // The tab-selecting command another program may send ("LRN 1").
    void HandleCopyData(const QString &text);
    // A second copy asked this one to come forward.
    void ActivateFromAnotherInstance();
    // A table file given on the command line or by a second copy: asks
    // about a modified table first, loads the file and shows the table
    // screen. False when nothing was loaded.
    bool OpenTableFile(const QString &path);

    // The width the comparison and table screens are laid out for (a
    // wider window centres them), and the window's first height.
    static constexpr int ScreenColumnWidth = 641;
    static constexpr int DefaultHeight = 620;
    // The window geometry for a screen width and a work-area bottom.
    static QRect InitialGeometry(int screenWidth, int workAreaBottom);

    void SwitchScreen();
    void ScreenSnapshot();
    void ShowAbout();

    void setSplash(TSplashForm *splash) { splash_ = splash; }
    // The proxy dialog and the "Other Resources" screen come from the
    // program (tests bring their own, so that they never start the web
    // engine); both are installed before the window shows.
    void setProxySetup(std::function<bool(QWidget *)> dialog) { proxySetup_ = std::move(dialog); }
    using ResourcesFactory = std::function<TChildForm *(TMainWindowApi *main, QWidget *parent)>;
    void setResourcesScreen(ResourcesFactory f) { resources_ = std::move(f); }
    int helpContext() const { return helpContext_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window-wide key that switches to the screen target answers.
    void addScreenKey(const QList<QKeySequence> &keys, std::function<int()> target);
    void createMenus();
    QAction *addItem(QMenu *menu, const QString &caption, int tag, std::function<void()> action);
    void setAreaOption(int tag);
    void setTaxEqualization(int tag);
    void checkForUpdates();
    void toggleUpdates();
    void loadLumora();
    void platformLocation();
    void showInstallationInfo();
    void applyResizeRule();
    void showLoadingState();
    void registerOwnHooks();
    void showComparisonAreas();
    // The one way into the user-defined average editor, for every screen,
    // the Help menu and the city dialog; the screens reload their areas after.
    void editUserDefAverages(QWidget *parent, const QString &name, bool loadDeleted);
    TChildForm *createScreen(int tab);

    TAppContext &ctx_;
    QTabBar *TabControl1 = nullptr;
    QWidget *screenArea_ = nullptr;
    QLabel *panels_[3] = {nullptr, nullptr, nullptr};
    QPointer<TChildForm> child_;
    TUpdateScreenEvent onUpdateScreen_;
    ScreenFactory factory_;
    int lastTabIndex_ = 0;
    QPointer<TSplashForm> splash_;
    bool dataLoaded_ = false;
    QPointer<QLabel> loadingLabel_;
    std::function<void()> firstPaintWatch_;
    QList<QAction *> areaOptionItems_;
    QList<QAction *> taxItems_;
    QAction *updatesToggle_ = nullptr;
    // What every screen asks of the program, kept for the whole run.
    class TProgramScreenServices;
    std::unique_ptr<TProgramScreenServices> services_;
    // The one city table behind the COL and per-diem screens and its file,
    // created with the settings once the calculator exists.
    class TProgramTableHost;
    std::unique_ptr<TProgramTableHost> tableHost_;
    std::unique_ptr<TCityTable> cityTable_;
    std::unique_ptr<TCityTableFile> cityTableFile_;
    // What the area dialogs share for the whole run: the browse selection,
    // the radius centre, the library locator.
    TAreaDialogContext areaDialogs_;
    // The areas the city dialog starts from and writes back into.
    TCityDataRecord dialogAreas_[2];
    std::function<bool(QWidget *)> proxySetup_;
    ResourcesFactory resources_;
    int helpContext_ = 10000;

};
