/*
 * Builds the main window: a tab strip that chooses one of four screens, the area below it that
 * holds the current screen, a three-panel status bar, and menus whose items mostly forward to the
 * current screen. Start-up runs InitializeWindow and then LoadData, either directly or through
 * LoadAfterFirstPaint. SwitchScreen only deletes the old screen and builds the one for the current
 * tab after dataLoaded_ is set. Two helper objects give the screens and the table model access to
 * dialogs, help and the status bar. An application-wide event filter hands keys to the screen, and
 * closing asks the screen and the settings hooks before the window goes.
 */
#include "shell/mainform.h"

#include "base/errors.h"
#include "base/messages.h"
#include "base/settings.h"
#include "base/textutil.h"
#include "base/ui/childform.h"
#include "shell/exceptform.h"
#include "shell/core/activitysink.h"
#include "shell/core/appcontext.h"
#include "shell/core/lumora.h"
#include "shell/core/platformkeys.h"
#include "shell/core/updatecheck.h"
#include "shell/finddirform.h"
#include "shell/helpwindow.h"
#include "shell/lumoradialogs.h"
#include "shell/startchecks.h"
#include "shell/weblinks.h"
#include "shell/splash.h"
#include "areas/ui/choosearea.h"
#include "areas/ui/inputcityform.h"
#include "screens/table/citytable.h"
#include "screens/table/citytablefile.h"
#include "screens/ui/tablefactory.h"
#include "screens/ui/twocityfactory.h"
#include "engine/twocitycycle.h"
#include "screens/ui/userdefeditform.h"
#include "screens/ui/screenservices.h"
#include "screens/twocity/twocitymodel.h"
#include "diagnostics/ui/installinfoform.h"
#include "email/ui/emailfiles.h"
#include "updater/launch.h"

#include <QFileInfo>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTimer>
#include <QWindow>
#include <utility>
#include <QVBoxLayout>

namespace {
// The dynamic property that holds an action's tag, read back by TableEditMenusVisible and
// setAreaOption.
constexpr char kTagProperty[] = "tag";
constexpr char kTitle[] = "Movara";

// The tab strip draws its own captions: black, 3 pixels in from the tab's
// top-left corner.
class TTabStrip : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // The style draws each tab's shape with the text removed, then the saved caption is drawn in
    // black, offset by the font's ascent so its baseline falls 3 pixels below the tab's top plus
    // one line.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            const QString text = opt.text;
            opt.text.clear();
            p.drawControl(QStyle::CE_TabBarTabShape, opt);
            p.setPen(Qt::black);
            const QRect r = tabRect(i);
            const QFontMetrics fm(font());
            p.drawText(r.left() + 3, r.top() + 3 + fm.ascent(), text);
        }
    }
    // The hint adds 14 pixels to the caption's width and 8 to the line height.
    QSize tabSizeHint(int index) const override
    {
        const QFontMetrics fm(font());
        return QSize(fm.horizontalAdvance(tabText(index)) + 14, fm.height() + 8);
    }
};
}  // namespace

// What the screens ask of the program: the area dialogs on what the
// program's dialogs share, its help, its report context and recorder.
class TMainForm::TProgramScreenServices : public TScreenDialogs
{
public:
    explicit TProgramScreenServices(TMainForm &main) : main_(main) {}

    // Report dereferences the context's report, which must exist once a screen asks for it;
    // Activity may answer null.
    TReportContext &Report() override { return *main_.ctx_.report; }
    TActivitySink *Activity() override { return main_.ctx_.activity.get(); }
    TTwoCityShared &TwoCityShared() override { return shared_; }

    // The dialog areas are first set to the comparison's base and destination, so the dialog opens
    // on the current side.
    bool ChooseArea(QWidget *parent, int cityTag, TCityDataRecord &chosen) override
    {
        main_.showComparisonAreas();
        return ::ChooseArea(parent, main_.areaDialogs_, cityTag, chosen);
    }
    bool ChooseTableArea(QWidget *parent, const QString &firstKey, TCityDataRecord &chosen) override
    {
        // Rows of the table leave the program's destination area alone.
        TCityDataRecord area;
        // Any answer other than Accepted leaves chosen untouched.
        if (InputCity(parent, main_.areaDialogs_, area, QStringLiteral("Destination"), firstKey, false, false)
            != QDialog::Accepted)
            return false;
        chosen = area;
        return true;
    }
    int ChooseCountry(QWidget *parent, bool currencyForm) override
    {
        int country = 0;
        // A cancelled dialog answers 0, which callers have to read as no country.
        return InputCountry(parent, main_.areaDialogs_, country, currencyForm) == MrOk ? country : 0;
    }
    void EditUserDefAverages(QWidget *parent) override { main_.editUserDefAverages(parent, QString(), false); }
    void ShowHelp(int topic) override { ShowHelpTopic(topic); }

private:
    TMainForm &main_;
    TTwoCityShared shared_;
};

// The table's window while no table screen is open: the status bar, and the
// file dialog when the save question at exit is answered Yes.
class TMainForm::TProgramTableHost : public ICityTableHost
{
public:
    explicit TProgramTableHost(TMainForm &main) : main_(main) {}
    QString SaveTableFileName(const QString &current) override
    {
        return main_.services_->SaveTableFileName(&main_, current);
    }
    QString LoadTableFileName(const QString &current) override
    {
        return main_.services_->LoadTableFileName(&main_, current);
    }
    // The current value is ignored; the country dialog opens in its currency form.
    int ChooseCurrency(int) override { return main_.services_->ChooseCountry(&main_, true); }
    // Panel 2 is the file panel.
    void ShowTableFileName(const QString &text) override { main_.setStatusText(2, text); }

private:
    TMainForm &main_;
};

// The helpers are created first because the menus and hooks built below reach them through this.
// The event filter is installed on the whole application so every key passes through eventFilter.
TMainForm::TMainForm(TAppContext &context, QWidget *parent)
    : QMainWindow(parent), ctx_(context)
{
    services_ = std::make_unique<TProgramScreenServices>(*this);
    tableHost_ = std::make_unique<TProgramTableHost>(*this);
    setObjectName(QStringLiteral("MainForm"));
    SetCaption();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TabControl1 = new TTabStrip(central);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setDrawBase(true);
    TabControl1->setExpanding(false);
    // The order of the tabs fixes the screen indices used throughout: 0 is the comparison, 1 and 2
    // are the table screens, and 3 is Other Resources.
    for (const char *caption : {"Two City Comparison", "COL Table By Earnings", "Estimated Per Diems", "Other Resources"})
        TabControl1->addTab(QString::fromLatin1(caption));
    layout->addWidget(TabControl1);
    screenArea_ = new QWidget(central);
    screenArea_->setObjectName(QStringLiteral("ScreenArea"));
    auto *screenLayout = new QVBoxLayout(screenArea_);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screenArea_, 1);
    setCentralWidget(central);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // Panels 0 and 1 have fixed widths of 170 and 150 pixels, while panel 2 gets at least 50 and a
    // stretch of 1, so it takes the rest of the bar.
    const int widths[3] = {170, 150, 50};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2)
            panels_[i]->setFixedWidth(widths[i]);
        else
            panels_[i]->setMinimumWidth(widths[i]);
        bar->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    setStatusBar(bar);

    createMenus();
    registerOwnHooks();
    // The postal-code search needs the Lumora library; it asks the user to
    // locate it when it cannot be found.
    areaDialogs_.locateLibrary = [this] { return LocateLumoraLibrary(this, ctx_, lumora::FullFileList()); };
    areaDialogs_.showHelp = ShowHelpTopic;
    areaDialogs_.messages = &ctx_.Messages();
    // The city dialog offers the editor for an average whose areas are gone.
    areaDialogs_.editUserDefAverages = [this](const QString &name) {
        editUserDefAverages(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this, name, false);
    };
    // Every tab change rebuilds the screen, and SwitchScreen returns early until the data has been
    // loaded.
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { SwitchScreen(); });
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm()
{
    // The filter is removed first so that no key reaches a window being destroyed.
    qApp->removeEventFilter(this);
    // The screen goes before the table it shows.
    delete child_.data();
    // The area dialogs must not keep a pointer to the table, which the form's members destroy
    // next.
    areaDialogs_.cityTable = nullptr;
}

QStatusBar *TMainForm::statusBarWidget() const
{
    // Found by object name, so it answers the bar made in the constructor.
    return findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
}

QLabel *TMainForm::statusPanel(int i) const
{
    // An index outside 0 to 2 answers null, which setStatusText treats as nothing to do.
    return (i >= 0 && i < 3) ? panels_[i] : nullptr;
}

// The caption also becomes the object name that menuItem searches for, and the tag goes into the
// property read by the option and visibility code. With no action, the item is left unconnected.
QAction *TMainForm::addItem(QMenu *menu, const QString &caption, int tag, std::function<void()> action)
{
    QAction *a = menu->addAction(caption);
    a->setProperty(kTagProperty, tag);
    a->setObjectName(caption);
    if (action)
        connect(a, &QAction::triggered, this, [action] { action(); });
    return a;
}

void TMainForm::addScreenKey(const QList<QKeySequence> &keys, std::function<int()> target)
{
    auto *a = new QAction(this);
    a->setShortcuts(keys);
    // WindowShortcut lets the keys fire wherever the focus is inside the window.
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, target = std::move(target)] {
        const int tab = target();
        // Changing the tab emits currentChanged, and that signal rebuilds the screen.
        if (tab != TabControl1->currentIndex())
            TabControl1->setCurrentIndex(tab);
    });
    addAction(a);
}

void TMainForm::createMenus()
{
    // childDo wraps a screen call so the menu item does nothing while there is no screen.
    auto childDo = [this](auto fn) {
        return [this, fn] {
            if (child_)
                fn(child_.data());
        };
    };
    auto top = [this](const QString &caption) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(caption);
        m->setToolTipsVisible(true);
        // Before each top menu opens, the current screen can adjust its items through MenuClick.
        connect(m, &QMenu::aboutToShow, this, [this, m] {
            if (child_)
                child_->MenuClick(m);
        });
        return m;
    };

    QMenu *file = top(QStringLiteral("&File"));
    addItem(file, QStringLiteral("&Print"), 0, childDo([](TChildForm *c) { c->PrintScreen(); }));
    addItem(file, QStringLiteral("Expor&t to PDF"), 0, childDo([](TChildForm *c) { c->SendEmail(true); }));
    addItem(file, QStringLiteral("&E-Mail Current Screen"), 0, childDo([](TChildForm *c) { c->SendEmail(false); }));
    file->addSeparator();
    addItem(file, QStringLiteral("E&xit"), 0, [this] { close(); });

    QMenu *edit = top(QStringLiteral("&Edit"));
    addItem(edit, QStringLiteral("&Base City"), 0, childDo([](TChildForm *c) { c->GetNewCity(0); }));
    // Tag 1 marks this item for TableEditMenusVisible, which shows or hides it.
    addItem(edit, QStringLiteral("&Destination City"), 1, childDo([](TChildForm *c) { c->GetNewCity(1); }));
    addItem(edit, QStringLiteral("&User-Defined Average"), 0, childDo([](TChildForm *c) { c->GetUsrDefAve(); }));
    addItem(edit, QStringLiteral("&Tax Residency"), 0, childDo([](TChildForm *c) { c->GetTaxResidency(); }));
    QMenu *copy = edit->addMenu(QStringLiteral("C&opy To Clipboard"));
    copy->setObjectName(QStringLiteral("C&opy To Clipboard"));
    // The notice follows a copy that happened; a refusing screen has said why.
    addItem(copy, QStringLiteral("For &Spreadsheets"), 0, [this] {
        if (child_ && child_->CopyToClipboard(QLatin1Char('\t')))
            ClipboardMessage();
    });
    addItem(copy, QStringLiteral("For &Text Files"), 0, [this] {
        if (child_ && child_->CopyToClipboard(QLatin1Char(' ')))
            ClipboardMessage();
    });
    addItem(copy, QStringLiteral("S&creen Snapshot"), 0, [this] { ScreenSnapshot(); });

    QMenu *view = top(QStringLiteral("&View"));
    addItem(view, QStringLiteral("&Counties"), 0, childDo([](TChildForm *c) { c->ShowCounties(); }));
    // The Help menu also has an item captioned "&Methodology", so this one is renamed to keep
    // menuItem lookups apart.
    addItem(view, QStringLiteral("&Methodology"), 0, [this] { ShowHelpTopic(10005); })->setObjectName(QStringLiteral("View&Methodology"));
    view->addSeparator();
    // The screens by keyboard. The keys belong to the window itself, so they
    // work on every screen (the menu is off on Other Resources); the menu
    // shows them beside the screens' names.
    for (int tab = 0; tab < TabControl1->count(); ++tab) {
        // Tab 0 gets Alt+1 and tab 3 gets Alt+4.
        const QString key = QStringLiteral("Alt+%1").arg(tab + 1);
        // The tab character puts the key into the menu's shortcut column without making it the
        // action's own shortcut; the working key comes from addScreenKey.
        addItem(view, TabControl1->tabText(tab) + QLatin1Char('\t') + key, tab, [this, tab] { TabControl1->setCurrentIndex(tab); })
            ->setObjectName(QStringLiteral("ViewScreen%1").arg(tab + 1));
        addScreenKey({QKeySequence(key)}, [this, tab] { return tab; });
    }
    auto step = [this](int by) {
        const int n = TabControl1->count();
        // Adding n before the modulo keeps the result non-negative: on tab 0 with by -1 and 4
        // tabs, (0 - 1 + 4) % 4 gives 3.
        return [this, by, n] { return (TabControl1->currentIndex() + by + n) % n; };
    };
    addScreenKey({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, step(1));
    addScreenKey({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                  QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                 step(-1));

    QMenu *options = top(QStringLiteral("&Options"));
    const char *areaCaptions[] = {"Show Only &U.S. Areas", "Show U.S. && &Canadian Areas",
                                  "Show &Non-U.S./Canadian Areas Only", "Show All Areas Worldwide"};
    // These items are checkable but not grouped; setAreaOption keeps exactly one of them checked.
    for (int tag = 0; tag < 4; ++tag) {
        QAction *a = addItem(options, QString::fromLatin1(areaCaptions[tag]), tag, [this, tag] { setAreaOption(tag); });
        a->setCheckable(true);
        areaOptionItems_ << a;
    }
    options->addSeparator();
    const char *taxCaptions[] = {"Use Default Tax Equalization", "Always Use Tax Equalization", "Never Use Tax Equalization"};
    auto *taxGroup = new QActionGroup(this);
    taxGroup->setExclusive(true);
    for (int tag = 0; tag < 3; ++tag) {
        QAction *a = addItem(options, QString::fromLatin1(taxCaptions[tag]), tag, [this, tag] { setTaxEqualization(tag); });
        a->setCheckable(true);
        taxGroup->addAction(a);
        taxItems_ << a;
    }
    // The menu shows the rule actually in force at start.
    taxItems_[ctx_.TaxEqualization()]->setChecked(true);

    QMenu *library = top(QStringLiteral("&Library"));
    addItem(library, QStringLiteral("&Load KVO's Lumora"), 0, [this] { loadLumora(); });
    addItem(library, QStringLiteral("&Platform Location"), 0, [this] { platformLocation(); });

    QMenu *internet = top(QStringLiteral("&Internet"));
    addItem(internet, QStringLiteral("&Visit KVO's Web Site"), 0, [this] { OpenWebPage(WebAddress(), ctx_.Messages()); });
    addItem(internet, QStringLiteral("&Check for Updates"), 0, [this] { checkForUpdates(); });
    updatesToggle_ = addItem(internet, QString::fromLatin1(updates::DisableCaption), 0, [this] { toggleUpdates(); });
    updatesToggle_->setObjectName(QStringLiteral("UpdatesToggle"));
    addItem(internet, QStringLiteral("Proxy Server Setup"), 0, [this] {
        proxySetup_(this);
        // After the proxy dialog, helpContext_ is set to 4245.
        helpContext_ = 4245;
    });

    QMenu *help = top(QStringLiteral("&Help"));
    // With no screen, the contents context 10000 is shown.
    addItem(help, QStringLiteral("&On Current Screen"), 0, [this] { ShowHelpTopic(child_ ? child_->helpFileId : 10000); });
    addItem(help, QStringLiteral("&Contents"), 0, [this] { ShowHelpTopic(10000); });
    addItem(help, QStringLiteral("&Methodology"), 0, [this] { ShowHelpTopic(10005); });
    addItem(help, QStringLiteral("How to Order/Upgrade"), 0, [this] { ShowHelpTopic(4035); });
    addItem(help, QStringLiteral("Restore Deleted User-Defined Averages"), 0,
            [this] { editUserDefAverages(this, QString(), true); });
    addItem(help, QStringLiteral("Tuto&rial"), 0, [this] { ShowHelpTopic(4335); });
    addItem(help, QStringLiteral("Online T&echnical Support"), 0,
            [this] { OpenWebPage(WebAddress() + QStringLiteral("/TechSupport/NewTechFaq/index.htm"), ctx_.Messages()); });
    addItem(help, QStringLiteral("&Glossary of Compensation and Benefit Terms"), 0,
            [this] { OpenWebPage(WebAddress() + QStringLiteral("/glossary"), ctx_.Messages()); });
    addItem(help, QStringLiteral("License &Agreement"), 0, [this] { ShowHelpTopic(4015); });
    addItem(help, QStringLiteral("Installation Information"), 0, [this] { showInstallationInfo(); });
    help->addSeparator();
    addItem(help, QStringLiteral("&About"), 0, [this] { ShowAbout(); });
    addItem(help, QStringLiteral("About &KVO"), 0, [this] { ShowHelpTopic(4005); });
}

QAction *TMainForm::menuItem(const QString &caption) const
{
    // Searches every descendant and answers the first action whose object name equals the caption,
    // or null.
    const auto all = findChildren<QAction *>(caption);
    return all.isEmpty() ? nullptr : all.first();
}

QMenu *TMainForm::topMenu(const QString &caption) const
{
    // Compares the displayed text with its ampersand, so "&Edit" matches but "Edit" does not.
    for (QAction *a : menuBar()->actions()) {
        if (a->menu() && a->text() == caption)
            return a->menu();
    }
    return nullptr;
}

void TMainForm::EnableAllMenuItems()
{
    // Recurses into submenus, so nested items such as the clipboard ones are enabled as well.
    std::function<void(QMenu *)> enable = [&](QMenu *m) {
        m->menuAction()->setEnabled(true);
        for (QAction *a : m->actions()) {
            a->setEnabled(true);
            if (a->menu())
                enable(a->menu());
        }
    };
    for (QAction *a : menuBar()->actions())
        if (a->menu())
            enable(a->menu());
}

// Moves every action of menuFrom into menuTo, starting at pos and keeping their order, because pos
// grows by one after each item. The target's list is read again each time since every insertion
// shifts it, and a pos past the end appends.
void TMainForm::InsInMainMenu(QMenu *menuFrom, QMenu *menuTo, int pos)
{
    const QList<QAction *> items = menuFrom->actions();
    for (QAction *a : items) {
        const QList<QAction *> existing = menuTo->actions();
        QAction *before = pos < existing.size() ? existing.at(pos) : nullptr;
        menuFrom->removeAction(a);
        menuTo->insertAction(before, a);
        ++pos;
    }
}

void TMainForm::AddToMainMenu(QMenu *menuFrom, QMenu *menuTo)
{
    // Inserting at the current count appends every item.
    InsInMainMenu(menuFrom, menuTo, menuTo->actions().size());
}

void TMainForm::TableEditMenusVisible(bool vis)
{
    // Only items tagged 1 change: in Edit that is the destination item, and in Options the second
    // area option and the second tax option.
    for (const QString &name : {QStringLiteral("&Edit"), QStringLiteral("&Options")}) {
        if (QMenu *m = topMenu(name))
            for (QAction *a : m->actions())
                if (a->property(kTagProperty).toInt() == 1)
                    a->setVisible(vis);
    }
}

void TMainForm::InvalidateChild()
{
    if (!child_)
        return;
    // Each descendant widget is asked to repaint too, not only the screen itself.
    child_->update();
    for (QWidget *w : child_->findChildren<QWidget *>())
        w->update();
}

void TMainForm::ClipboardMessage()
{
    ShowInformation(ctx_.Messages(), QStringLiteral("Now use the Edit-Paste feature in a spreadsheet or word processor."));
}

void TMainForm::SetCaption()
{
    setWindowTitle(QStringLiteral("Movara\u00AE"));
}

void TMainForm::setStatusText(int panel, const QString &text)
{
    if (QLabel *l = statusPanel(panel)) {
        l->setText(text);
        l->setToolTip(text);  // the fixed-width panels may cut long names
    }
}

namespace {
// Gathers what the e-mail code needs from the context; parent decides which window its dialogs
// belong to.
TEmailEnvironment EmailEnvironment(TAppContext &ctx, QWidget *parent)
{
    TEmailEnvironment env;
    env.programDir = ctx.programDir;
    env.messages = &ctx.Messages();
    env.parent = parent;
    env.showHelp = [](int topic) { ShowHelpTopic(topic); };
    env.choices = &ctx.emailChoices;
    return env;
}
}  // namespace

void TMainForm::EmailFiles(const QStringList &files, TEmailForm form, bool exportOnly, bool fullPaths)
{
    ::EmailFiles(EmailEnvironment(ctx_, this), files, form, exportOnly, fullPaths);
}

void TMainForm::showInstallationInfo()
{
    TInstallInfoSource source;
    source.system.programDir = ctx_.programDir;
    source.runningProgram = QCoreApplication::applicationFilePath();
    source.updaterProgram = InstalledUpdater(ctx_.programDir);
    // The window opens at once; the facts are collected behind it.
    TInstallInfoForm form(source, ctx_.Messages(), this, TInstallInfoForm::TCollect::InBackground);
    // The e-mail dialogs opened from here get the information window as their parent.
    form.setEmailHandler([this, &form](const QString &reportPdf, const QStringList &logFiles) {
        EmailInstallationInfo(EmailEnvironment(ctx_, &form), reportPdf, logFiles,
                              QStringLiteral("Movara Installation Information"),
                              QStringLiteral("The installation information of Movara and its log files are attached."));
    });
    form.exec();
}

QString TMainForm::ScreenName() const
{
    return TabControl1->tabText(TabControl1->currentIndex());
}

void TMainForm::setAreaOption(int tag)
{
    // The option is stored in the context even while raData is null.
    ctx_.areaDataOption = tag;
    if (ctx_.raData)
        ctx_.raData->SetShowAreaOption(static_cast<TAreaDataOptions>(tag));
    // Exactly the item whose tag equals the option ends up checked.
    for (QAction *a : areaOptionItems_)
        a->setChecked(a->property(kTagProperty).toInt() == tag);
}

void TMainForm::setTaxEqualization(int tag)
{
    // The group is exclusive, so checking one item unchecks the other two; tag must be 0 to 2.
    taxItems_[tag]->setChecked(true);
    ctx_.SetTaxEqualization(tag);
    // The screen recomputes under the new rule.
    if (child_)
        child_->Update();
}

void TMainForm::registerOwnHooks()
{
    // Each settings load resets the area option to 3, which shows all areas worldwide.
    ctx_.hooks.addLoadHook(QStringLiteral("main window"), [this] { setAreaOption(3); });
    ctx_.hooks.addSaveHook(QStringLiteral("main window"), [this] {
        settings::DataOption.set(ctx_.areaDataOption);
        return true;
    });
    // The table model's hooks: the last table file at start; at exit the
    // question for a modified table (Cancel keeps the program open).
    ctx_.hooks.addLoadHook(QStringLiteral("table model"), [this] {
        // Without an engine no table model is built, and the table screens need one.
        if (!ctx_.engine)
            return;
        // The old file object is released before the table it refers to is replaced.
        cityTableFile_.reset();
        cityTable_ = std::make_unique<TCityTable>(*ctx_.engine);
        cityTable_->SetComparison(ctx_.twoCity.get());
        // The table file opened now shows in the status bar at once.
        cityTable_->SetHost(tableHost_.get());
        cityTableFile_ = std::make_unique<TCityTableFile>(*cityTable_);
        cityTableFile_->LoadSettings();
    });
    ctx_.hooks.addSaveHook(QStringLiteral("table model"),
                           [this] { return cityTableFile_ ? cityTableFile_->SaveSettings() : true; });
}

// Centres a window of the screen column's width horizontally, and vertically in the work area at
// no more than the default height. With a work-area bottom of 600 and a taller default, the height
// becomes 600 and top becomes (600 - 600) / 2 = 0.
QRect TMainForm::InitialGeometry(int screenWidth, int workAreaBottom)
{
    int height = DefaultHeight;
    const int width = ScreenColumnWidth;
    // Subtracting width - 1 rounds the centring: a screen 1000 wide and a width of 801 give left
    // (1000 - 800) / 2 = 100.
    const int left = (screenWidth - (width - 1)) / 2;
    if (workAreaBottom < height)
        height = workAreaBottom;
    const int top = (workAreaBottom - height) / 2;
    return QRect(left, top, width, height);
}

void TMainForm::Initialize()
{
    InitializeWindow();
    LoadData();
}

// Must run before LoadData: it ends start-up when the program folder cannot be written, then sizes
// and places the window and shows the loading note.
void TMainForm::InitializeWindow()
{
    // A read-only program folder cannot keep the user's files.
    if (!ProgramFolderPermissionTest(ctx_.programDir, &ctx_.Messages()))
        throw EStartupFailure(1);

    lastTabIndex_ = TabControl1->currentIndex();

    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, an area of 1024 by 768 is assumed.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect full = screen ? screen->geometry() : avail;
    // A screen under 600 pixels high gets a warning, but start-up continues.
    if (full.height() < 600)
        ShowInformation(ctx_.Messages(), LowResolutionMessage());
    // avail.bottom() is the last row inside the area, so adding 1 gives its bottom edge.
    const QRect g = InitialGeometry(full.width(), avail.bottom() + 1);
    resize(g.size());
    move(g.topLeft());
    // Where the user left the window last time, maximised or not.
    const QByteArray saved = settings::MainWindowGeometry.get();
    if (!saved.isEmpty())
        restoreGeometry(saved);
    panels_[2]->setText(QStringLiteral("File: "));
    if (!dataLoaded_)
        showLoadingState();
}

void TMainForm::showLoadingState()
{
    // Runs only once: if the label already exists, the note is up.
    if (loadingLabel_)
        return;
    loadingLabel_ = new QLabel(QStringLiteral("Loading the area database\u2026"), screenArea_);
    loadingLabel_->setObjectName(QStringLiteral("LoadingLabel"));
    loadingLabel_->setAlignment(Qt::AlignCenter);
    // Disabled so the note is drawn greyed.
    loadingLabel_->setEnabled(false);
    screenArea_->layout()->addWidget(loadingLabel_);
}

// LoadData runs after the first frame. A start-up failure hides the window and hands its exit code
// to stop. Any other exception is shown first and then stops with 1, and loaded runs only after
// success.
void TMainForm::LoadAfterFirstPaint(std::function<void()> loaded, std::function<void(int exitCode)> stop)
{
    // The first frame is painted while the window's expose is handled; a
    // zero timer started then runs once that frame is out.
    auto run = [this, loaded = std::move(loaded), stop = std::move(stop)] {
        try {
            LoadData();
        } catch (const EStartupFailure &failure) {
            hide();
            stop(failure.exitCode);
            return;
        } catch (const std::exception &e) {
            hide();
            HandlerProc(e);
            stop(1);
            return;
        }
        if (loaded)
            loaded();
    };
    // A window that is already exposed has painted, so the timer starts at once; otherwise the job
    // waits for the next Paint in event().
    if (isVisible() && windowHandle() && windowHandle()->isExposed()) {
        QTimer::singleShot(0, this, run);
        return;
    }
    // event() takes the stored job at the next Paint and clears it, so it runs only once.
    firstPaintWatch_ = std::move(run);
}

void TMainForm::LoadData()
{
    // A second call returns at once, so Initialize and LoadAfterFirstPaint cannot load twice.
    if (dataLoaded_)
        return;
    auto *splash = new TSplashForm(ctx_.dataDate, false);
    splash->show();
    splash_ = splash;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool loaded = false;
    {
        // The wait cursor goes however loading ends; a failed load closes the splash at once.
        const auto finish = qScopeGuard([this, &loaded] {
            QApplication::restoreOverrideCursor();
            if (splash_ && !loaded)
                splash_->forceClose();
        });
        // loadDatabase may be unset, and the rest then runs with whatever raData already holds.
        if (ctx_.loadDatabase)
            ctx_.loadDatabase(ctx_);
        areaDialogs_.raData = ctx_.raData.get();
        areaDialogs_.baseCity = &dialogAreas_[0];
        areaDialogs_.destCity = &dialogAreas_[1];
        ctx_.OpenSettings();
        SetCaption();
        panels_[0]->setText(QStringLiteral("Data as of: ") + FormatLongDate(ctx_.dataDate));
        splash->setDataDate(ctx_.dataDate);
        loaded = true;
    }
    // Only reached when nothing threw inside the block, so after a failure a later call tries the
    // load again.
    dataLoaded_ = true;
    if (splash_)
        splash_->requestClose();

    // The toggle's caption follows the stored updates setting.
    updatesToggle_->setText(updates::ToggleCaption(updates::StoredDisableUpdates()));
    // The daily update check copies and starts the updater: once the window
    // is up, not in the way of the first screen.
    if (UpdateCheckDue())
        QTimer::singleShot(std::chrono::seconds(3), this, [this] { StartUpdater(ctx_.programDir, false); });

    settings::WriteProgramFolderIfMissing(QDir::toNativeSeparators(ctx_.programDir));
    ActivateActivityRecorder(ctx_);
    // Loaded after the window showed: its first screen replaces the
    // loading note now.
    if (isVisible() && !child_)
        SwitchScreen();
}

void TMainForm::showComparisonAreas()
{
    // The city dialog opens on the comparison's area of its side.
    if (ctx_.twoCity) {
        dialogAreas_[0] = ctx_.twoCity->Base();
        dialogAreas_[1] = ctx_.twoCity->Dest();
    }
}

void TMainForm::editUserDefAverages(QWidget *parent, const QString &name, bool loadDeleted)
{
    // Without area data the editor is not opened.
    if (!areaDialogs_.raData)
        return;
    EditUserDefAverages(parent, areaDialogs_, name, loadDeleted);
    // Whichever way the editor was opened, the screen shows the averages as
    // they are now.
    if (child_)
        child_->ReloadUserDefAreas();
}

// A factory set by the caller gets the first chance, and a null answer falls back to the built-in
// screens. Tab 3, or any index outside 0 to 2, goes to the resources callback.
TChildForm *TMainForm::createScreen(int tab)
{
    if (factory_) {
        if (TChildForm *c = factory_(tab, this, screenArea_))
            return c;
    }
    // "Add Selected Cities To Table" of the area browser fills the table
    // while one of its screens is shown.
    areaDialogs_.cityTable = (tab == 1 || tab == 2) ? cityTable_.get() : nullptr;
    switch (tab) {
    case 0:
        return CreateTwoCityScreen(*ctx_.twoCity, *services_, this, screenArea_);
    case 1:
    case 2: {
        TChildForm *c =
            CreateTableScreen(tab, *ctx_.engine, *cityTable_, *cityTableFile_, *services_, this, screenArea_);
        // The table screens report through the context's presenter.
        c->SetMessages(ctx_.Messages());
        return c;
    }
    default:
        return resources_(this, screenArea_);
    }
}

void TMainForm::SwitchScreen()
{
    // Until the data is in, the window shows its loading note; the screen
    // of the tab chosen by then comes with the data.
    if (!dataLoaded_)
        return;
    // Updates stay off while the old screen goes and the new one is added, so the window repaints
    // once.
    setUpdatesEnabled(false);
    // The loading note disappears when the first screen arrives.
    delete loadingLabel_.data();
    if (child_) {
        child_->hide();
        delete child_.data();
    }
    // The hook belonged to the old screen and goes with it.
    onUpdateScreen_ = nullptr;
    // Items an Other Resources visit disabled are enabled again before the new screen is built.
    for (const QString &c : {QStringLiteral("&Print"), QStringLiteral("&E-Mail Current Screen"), QStringLiteral("&Counties")})
        if (QAction *a = menuItem(c))
            a->setEnabled(true);
    for (const QString &c : {QStringLiteral("&Edit"), QStringLiteral("&View"), QStringLiteral("&Options")})
        if (QMenu *m = topMenu(c))
            m->menuAction()->setEnabled(true);

    const int tab = TabControl1->currentIndex();
    child_ = createScreen(tab);
    // Other Resources has no print, export or e-mail, and its Edit, View and Options menus are
    // greyed.
    if (tab == 3) {
        for (const QString &c : {QStringLiteral("&Print"), QStringLiteral("&E-Mail Current Screen"), QStringLiteral("Expor&t to PDF")})
            if (QAction *a = menuItem(c))
                a->setEnabled(false);
        for (const QString &c : {QStringLiteral("&Edit"), QStringLiteral("&View"), QStringLiteral("&Options")})
            if (QMenu *m = topMenu(c))
                m->menuAction()->setEnabled(false);
    }
    screenArea_->layout()->addWidget(child_);
    setUpdatesEnabled(true);
    lastTabIndex_ = tab;
    child_->show();
    // Focus goes back to the control inside the screen that last held it.
    if (QWidget *focus = child_->focusWidget())
        focus->setFocus();
    applyResizeRule();
    if (ctx_.flushActivity)
        ctx_.flushActivity();
}

void TMainForm::applyResizeRule()
{
    // The window keeps the size and state the user gave it, on every
    // screen. The comparison and table screens are laid out for the default
    // width: a wider window centres them at that width, at its full height;
    // "Other Resources" fills the window.
    const int spare = TabControl1->currentIndex() < 3 ? std::max(0, width() - ScreenColumnWidth) : 0;
    // Margins split the spare width: 101 spare pixels give 50 on the left and 51 on the right, so
    // no pixel is lost on odd widths.
    screenArea_->layout()->setContentsMargins(spare / 2, 0, spare - spare / 2, 0);
    if (child_)
        child_->Relayout();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The margins follow every resize of the window.
    applyResizeRule();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Without a window manager the window may never be activated: the first
    // screen then comes once the window is up.
    QTimer::singleShot(0, this, [this] {
        if (!child_ && dataLoaded_)
            SwitchScreen();
        // A splash that still exists is raised above the newly shown window.
        if (splash_)
            splash_->raise();
    });
}

bool TMainForm::event(QEvent *event)
{
    // The first activation after loading builds the screen if none exists yet.
    if (event->type() == QEvent::WindowActivate && !child_ && dataLoaded_)
        SwitchScreen();
    if (event->type() == QEvent::Paint && firstPaintWatch_)
        QTimer::singleShot(0, this, std::exchange(firstPaintWatch_, nullptr));
    // A User event is passed on to the current screen's DefaultHandler before normal handling.
    if (event->type() == QEvent::User && child_)
        child_->DefaultHandler(QEvent::User);
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The main window sees every key before the screen's controls do. Keys
    // arrive at the focus widget first; the same event travelling on to
    // parent widgets is not offered again.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && child_) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        QWidget *focus = QApplication::focusWidget();
        // Only keys in this window count, and only at the focus widget, or at the window itself
        // when nothing has focus.
        if (w && w->window() == this && (w == focus || (!focus && w == this))) {
            // A screen that consumes the key stops it; otherwise it travels on normally.
            const bool consumed = event->type() == QEvent::KeyPress ? child_->FormKeyPress(key) : child_->FormKeyUp(key);
            if (consumed)
                return true;
            // F1 asks for the help of the screen in front.
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_F1) {
                ShowHelpTopic(child_->helpFileId);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    try {
        // A screen that refuses to close keeps the window open, and the settings are not saved.
        if (child_ && !child_->CloseQuery())
            canClose = false;
        if (canClose)
            canClose = ctx_.SaveSettings();
    } catch (const std::exception &e) {
        HandlerProc(e);
        // An exception while asking is shown, and the window closes anyway.
        canClose = true;
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    // The geometry is stored only once closing is certain.
    settings::MainWindowGeometry.set(saveGeometry());
    hide();
    if (child_) {
        // The screen is deleted while the window and the table it shows still exist.
        delete child_.data();
    }
    event->accept();
}

void TMainForm::HandleCopyData(const QString &text)
{
    // Accepts "LRN" in any case, followed by one character and then a digit from 0 to 2 at index
    // 4: "LRN:1" chooses tab 1, while "LRN1" is too short.
    if (text.size() <= 4 || text.left(3).toUpper() != QLatin1String("LRN"))
        return;
    bool ok = false;
    const int tab = text.mid(4, 1).toInt(&ok);
    if (!ok || tab < 0 || tab > 2)
        return;
    // Blocking the tab's signals keeps currentChanged from rebuilding the screen; it is rebuilt
    // below only when the window is visible or minimised.
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(tab);
    if (isVisible() || isMinimized())
        SwitchScreen();
}

bool TMainForm::OpenTableFile(const QString &path)
{
    if (!cityTableFile_)
        return false;
    // Opening another table must not lose unsaved changes to this one.
    if (cityTableFile_->CheckModified() == TUserMessages::Answer::Cancel)
        return false;
    if (!QFileInfo(path).isFile()) {
        ShowError(ctx_.Messages(), path + QStringLiteral(" does not exist."));
        return false;
    }
    if (!cityTableFile_->LoadFromDisk(path, true))
        return false;
    // The table screens draw the table as they are made.
    if (TabControl1->currentIndex() == 1 || TabControl1->currentIndex() == 2)
        SwitchScreen();
    else
        TabControl1->setCurrentIndex(1);
    return true;
}

void TMainForm::ActivateFromAnotherInstance()
{
    // A minimised window is restored first so that raising and activating take effect.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TMainForm::ScreenSnapshot()
{
    if (!child_)
        return;
    const QPixmap screen = child_->grab();
    QStatusBar *bar = statusBarWidget();
    const int barHeight = bar->height();
    // The shot is the screen plus the bar plus 4 pixels: for a screen 500 high and a bar of 20,
    // the shot is 524 high and the bar is drawn at 501, leaving 1 pixel above it and 3 below.
    QPixmap shot(screen.width(), screen.height() + barHeight + 4);
    // The window colour fills the gaps around the two grabs.
    shot.fill(palette().color(QPalette::Window));
    {
        QPainter p(&shot);
        p.drawPixmap(0, 0, screen);
        p.drawPixmap(0, shot.height() - barHeight - 3, bar->grab());
    }
    QGuiApplication::clipboard()->setPixmap(shot);
    ClipboardMessage();
}

void TMainForm::ShowAbout()
{
    TSplashForm about(ctx_.dataDate, true, this);
    about.exec();
}

void TMainForm::checkForUpdates()
{
    // A false answer means no updater could be started.
    if (!StartUpdater(ctx_.programDir, true))
        ShowInformation(ctx_.Messages(), QString::fromLatin1(updates::NotInstalled));
}

void TMainForm::toggleUpdates()
{
    const QString caption = updates::ToggleDisableUpdates(ctx_.programDir);
    // An empty caption means no updater is installed, and the menu text stays as it was.
    if (caption.isEmpty()) {
        ShowInformation(ctx_.Messages(), QString::fromLatin1(updates::NotInstalled));
        return;
    }
    updatesToggle_->setText(caption);
}

void TMainForm::loadLumora()
{
    const QString folder = LocateLumoraLibrary(this, ctx_, lumora::FullFileList());
    if (!folder.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString program;
        // The name without an extension is tried first, then the .exe name, both matched
        // case-insensitively; within one name, the last matching entry wins.
        for (const QString &name : {QStringLiteral("kvo"), QStringLiteral("kvo.exe")}) {
            for (const QString &e : QDir(folder).entryList(QDir::Files))
                if (e.compare(name, Qt::CaseInsensitive) == 0)
                    program = QDir(folder).filePath(e);
            if (!program.isEmpty())
                break;
        }
        // The library program is started directly, never through a shell.
        const bool started = !program.isEmpty() && QFileInfo(program).isExecutable()
                             && QProcess::startDetached(program, {}, folder);
        QApplication::restoreOverrideCursor();
        // A missing or non-executable program, or a failed start, falls through to the error
        // below.
        if (started)
            return;
    }
    ShowError(ctx_.Messages(), QStringLiteral("Unable to load KVO's Lumora"));
}

void TMainForm::platformLocation()
{
    // When the library is found, the user is asked whether to change its location, with No as the
    // default. If the answer is Yes, the chooser opens at the found folder with the short file
    // list. When it is not found, the usual locate-and-ask path runs.
    const QString folder = lumora::TLocator(ctx_.programDir).locate(ctx_.lumoraLocation, lumora::FullFileList(),
                                                                   lumora::RequiredDate());
    if (folder.isEmpty()) {
        LocateLumoraLibrary(this, ctx_, lumora::FullFileList());
        return;
    }
    // The found location is kept in the context even if the user declines to change it.
    ctx_.lumoraLocation = folder;
    if (ctx_.Messages().ask(lumora::ChangeLocationQuestion(folder), false, TUserMessages::Answer::No)
        == TUserMessages::Answer::Yes)
        ChooseLumoraFolder(this, ctx_, lumora::ShortFileList(), folder);
}
