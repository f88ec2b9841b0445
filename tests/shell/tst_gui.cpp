// The main window, driven offscreen: tabs and menus, the tab command, the
// close rules, the exception display, the splash and a real second copy.
#include "areas/cities.h"
#include "areas/countries.h"
#include "base/errors.h"
#include "base/messages.h"
#include "common/tinytmpfs.h"
#include "common/recordingmessages.h"
#include "common/widgettest.h"
#include "base/progdir.h"
#include "base/real48.h"
#include "base/settings.h"
#include "engine/twocitycycle.h"
#include "shell/core/appcontext.h"
#include "shell/core/platformkeys.h"
#include "shell/exceptform.h"
#include "shell/finddirform.h"
#include "shell/helpwindow.h"
#include "shell/mainform.h"
#include "shell/startchecks.h"
#include "shell/singleinstance.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "screens/table/citytable.h"
#include "screens/table/citytablefile.h"
#include "screens/ui/coltableform.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QTextBrowser>
#include <QtTest>

#include <unistd.h>

namespace {
// A plain screen of the test's own that counts its recalculations.
class TestScreen : public TChildForm
{
public:
    TestScreen(TMainWindowApi *main, int helpId, QWidget *parent) : TChildForm(main, parent) { helpFileId = helpId; }
    void GetNewCity(int) override {}
    void GetUsrDefAve() override {}
    void ShowCounties() override {}
    void GetTaxResidency() override {}
    // Counts each recalculation, so a test can compare the count before and after a menu choice.
    void Update() override { ++updates; }
    int updates = 0;
};

// A screen with a field that keeps the keys it sees first.
class KeyScreen : public TestScreen
{
public:
    // Builds a line edit for typed keys and a two-item menu. The menu is merged into the main
    // window's Edit menu at position 4, so its items land at indexes 4 and 5 there.
    KeyScreen(TMainWindowApi *main, QWidget *parent)
        : TestScreen(main, 10025, parent)
    {
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("Field"));
        extra = new QMenu(this);
        extra->addAction(QStringLiteral("First Extra"));
        extra->addAction(QStringLiteral("Second Extra"));
        main->InsInMainMenu(extra, main->topMenu(QStringLiteral("&Edit")), 4);
    }
    // Sees each key before the focused field does and records its text. Returning true only for X
    // swallows that key, so typing "aXb" leaves "ab" in the field while presses holds all three.
    bool FormKeyPress(QKeyEvent *e) override
    {
        presses << e->text();
        return e->key() == Qt::Key_X;  // the screen takes X for itself
    }
    // Counts every key release but returns false, so releases still reach the field. Three typed
    // keys give 3.
    bool FormKeyUp(QKeyEvent *) override
    {
        ++releases;
        return false;
    }
    QLineEdit *field = nullptr;
    QMenu *extra = nullptr;
    QStringList presses;
    int releases = 0;
};

// A screen that counts how often it was told to read its averages again.
class ReloadScreen : public TestScreen
{
public:
    ReloadScreen(TMainWindowApi *main, QWidget *parent)
        : TestScreen(main, 10025, parent)
    {
    }
    // Counts the main window's requests to reread the user-defined averages; the restore test
    // expects exactly one.
    void ReloadUserDefAreas() override { ++reloads; }
    int reloads = 0;
};

// The exact notice expected after each clipboard copy and after a screen snapshot; tests compare
// the whole list of shown messages against it.
constexpr char kClipboardNotice[] = "Now use the Edit-Paste feature in a spreadsheet or word processor.";

// Closes the next modal window once it is up and reports what it was.
struct ModalCatcher
{
    // All four strings stay empty if no modal window came up, so a failed catch shows as an empty
    // comparison.
    QString className;
    QString title;
    QString text;
    QString details;
    // Must be called before the action that opens the window, because the callback is only
    // registered here and runs when the modal is up.
    void arm()
    {
        WhenModalUp(nullptr, [this](QWidget *w) { catchIt(w); });
    }
    // Records the class name and title of any caught window. It then pulls the message text out of
    // either a message box or the exception form, and closes the window.
    void catchIt(QWidget *w)
    {
        className = QString::fromLatin1(w->metaObject()->className());
        title = w->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(w))
            text = box->text();
        if (auto *form = qobject_cast<TExceptForm *>(w)) {
            text = form->mes1->text();
            details = form->Memo1->toPlainText();
            // The details count only if pressing More actually makes the form taller. Otherwise
            // they are cleared, so a details pane that never opens fails the caller's check.
            const int before = form->height();
            form->MoreBtn->click();
            if (form->height() <= before)
                details.clear();
            SaveScreenshot(form, QStringLiteral("shell"), QStringLiteral("exception-details"));
        }
        w->close();
    }
};
}  // namespace

// Every slot shares one main window built in initTestCase. Each test that changes tabs, factories
// or menu options sets them back (mostly to tab 0) so the next test starts from the same state.
class TestGui : public QObject
{
    Q_OBJECT

public:
    // Has to run before the application object exists, and main calls it first. The static
    // directory lives until the process ends. A child process inherits the variable, so the second
    // copy started later sees the same settings, and with them the same single-instance name.
    static void initMain()
    {
        // Every copy started by this test shares this settings location, and
        // with it the single-instance name.
        static QTemporaryDir config;
        // Points XDG_CONFIG_HOME at the temporary directory, so settings written by the tests
        // never touch the user's own configuration.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

private:
    // Declared before ctx_ because ctx_ binds a reference to *messages_ in its initialiser, and
    // members are built in declaration order.
    std::shared_ptr<TRecordingMessages> messages_ = std::make_shared<TRecordingMessages>();
    TAppContext ctx_{*messages_};
    // Reset in cleanupTestCase, so the window goes before the context and messages it uses.
    std::unique_ptr<TMainForm> main_;
    // Holds the database built from the fixture for the whole run. Later tests build extra
    // contexts on the same folder.
    QTemporaryDir programDir_;

    // Gives null when the screen in front is not a TestScreen, so callers must first have
    // installed one through the screen factory.
    TestScreen *testScreen() const { return dynamic_cast<TestScreen *>(main_->child()); }

private slots:
    // Builds the fixture database with the data tool, points the context at it with a trailing
    // slash, then follows the program's own order. The units are initialised before the window
    // exists, and the window is initialised before it is shown.
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Movara"));
        // The real start-up path on the tiny fixture database.
        const int built = QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/movara-data"),
                                            {QStringLiteral("build"),
                                             qEnvironmentVariable("MOVARA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/mini"),
                                             programDir_.path()});
        // A non-zero exit from the build tool stops the whole run, since every later test depends
        // on that database.
        QCOMPARE(built, 0);
        // The trailing slash matters: programDir is used as a prefix, not joined as a path.
        ctx_.programDir = programDir_.path() + QLatin1Char('/');
        InitializeUnits(ctx_);
        main_ = std::make_unique<TMainForm>(ctx_);
        // "Other Resources" without the web engine.
        main_->setResourcesScreen([](TMainWindowApi *main, QWidget *parent) { return new TestScreen(main, 10035, parent); });
        main_->Initialize();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        // Waits for the first screen, since it may be placed only after the window has been
        // exposed.
        QTRY_VERIFY(main_->child() != nullptr);
    }

    void cleanupTestCase()
    {
        // Destroys the shared window while the application object and the members it refers to
        // still exist.
        main_.reset();
    }

    void startsWithTabsMenusAndStatusBar()
    {
        QCOMPARE(main_->windowTitle(), QStringLiteral("Movara\u00AE"));
        QTabBar *tabs = main_->tabControl();
        // Four tabs; index 3 is "Other Resources", and many tests below rely on that position.
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(3), QStringLiteral("Other Resources"));
        QCOMPARE(main_->statusPanel(0)->text(), QStringLiteral("Data as of: January 15, 2025"));
        QVERIFY(ctx_.raData && ctx_.engine);
        // Fixed panel widths in pixels. They hold because main sets 96 DPI.
        QCOMPARE(main_->statusPanel(0)->width(), 170);
        QCOMPARE(main_->statusPanel(1)->width(), 150);
        QCOMPARE(main_->statusPanel(2)->text(), QStringLiteral("File: "));
        QCOMPARE(main_->ScreenName(), QStringLiteral("Two City Comparison"));
        // The two-city unit's load hook chose the default areas and made the
        // calculator, so the first tab hosts the real screen.
        QCOMPARE(QString::fromLatin1(main_->child()->metaObject()->className()), QStringLiteral("TTwoCityForm"));
        QCOMPARE(ctx_.twoCity->Base().city, QStringLiteral("United States Average"));
        SaveScreenshot(main_.get(), QStringLiteral("shell"), QStringLiteral("main-window"));
        // The main window's load hook shows every area, and says so in the menu.
        QCOMPARE(ctx_.areaDataOption, 3);
        QCOMPARE(ctx_.raData->Cities().ShowCities(), ALL_AREAS);
        QVERIFY(main_->menuItem(QStringLiteral("Show All Areas Worldwide"))->isChecked());
        QVERIFY(!main_->menuItem(QStringLiteral("Show Only &U.S. Areas"))->isChecked());
        QVERIFY(main_->menuItem(QStringLiteral("Use Default Tax Equalization"))->isChecked());
        // The Destination City item carries a tag property of 1, which is checked here as a plain
        // integer.
        QCOMPARE(main_->menuItem(QStringLiteral("&Destination City"))->property("tag").toInt(), 1);
    }

    // Each row gives the bottom of the work area on a 1024-wide screen. The rows fit a 641 by 620
    // window centred in the work area. For 768: x = (1024-641)/2 rounded to 192, y = (768-620)/2 =
    // 74. For a 738 bottom, y = 59. At 560 the height is clipped to 560 and y becomes 0.
    void windowPlacement_data()
    {
        QTest::addColumn<int>("workAreaBottom");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("768 high") << 768 << QRect(192, 74, 641, 620);
        QTest::newRow("768 with a task bar") << 738 << QRect(192, 59, 641, 620);
        QTest::newRow("560 high") << 560 << QRect(192, 0, 641, 560);
    }
    void windowPlacement()
    {
        QFETCH(int, workAreaBottom);
        QFETCH(QRect, expected);
        // InitialGeometry is static and takes the screen width and work-area bottom directly, so
        // no real screen is needed.
        QCOMPARE(TMainForm::InitialGeometry(1024, workAreaBottom), expected);
    }

    // Switching screens leaves the window as the user made it: maximised
    // stays maximised, a user-sized window keeps its size. The comparison
    // and table screens keep their width, centred, at the window's height;
    // "Other Resources" fills the window.
    void windowKeptAcrossScreens_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("maximised") << true;
        QTest::newRow("sized by the user") << false;
    }
    // The scope guard puts the window back to normal on tab 0 even when a comparison fails
    // part-way, since later tests share the window.
    void windowKeptAcrossScreens()
    {
        QFETCH(bool, maximised);
        const auto restore = qScopeGuard([this] {
            main_->showNormal();
            main_->tabControl()->setCurrentIndex(0);
        });
        if (maximised) {
            main_->showMaximized();
            QTRY_VERIFY(main_->isMaximized());
        } else {
            main_->showNormal();
            main_->resize(760, 560);
        }
        // Waits until the window is wider than the screen column, or the centring check below
        // could not tell left from right.
        QTRY_VERIFY(main_->width() > TMainForm::ScreenColumnWidth);
        const QSize size = main_->size();
        // Visits every tab and ends on 0, covering both the full-width "Other Resources" screen
        // and the column screens.
        for (int tab : {1, 2, 3, 0}) {
            main_->tabControl()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            QCOMPARE(main_->isMaximized(), maximised);
            QCOMPARE(main_->size(), size);
            // The screen's parent widget is the area it is laid into; its height and width are
            // what the screen must match or be centred in.
            QWidget *area = main_->child()->parentWidget();
            const QRect r = main_->child()->geometry();
            QCOMPARE(r.height(), area->height());
            if (tab == 3) {
                QCOMPARE(r.width(), area->width());
            } else {
                QCOMPARE(r.width(), TMainForm::ScreenColumnWidth);
                // Left and right margins may differ by one pixel. QRect::right is left + width -
                // 1, hence the extra -1. With an area 760 wide and a 641 column, the margins are
                // 59 and 60.
                QVERIFY(qAbs(r.left() - (area->width() - r.right() - 1)) <= 1);
            }
        }
    }

    // At its first size the window shows the whole comparison table,
    // "Area Included" too, without scrolling.
    void defaultSizeShowsTheWholeTable()
    {
        // Tab 0 is restored even on failure. The tab switches below place the two-city screen at
        // the new size the same way a user switch would.
        const auto restore = qScopeGuard([this] { main_->tabControl()->setCurrentIndex(0); });
        main_->showNormal();
        main_->resize(TMainForm::InitialGeometry(1024, 768).size());
        main_->tabControl()->setCurrentIndex(1);
        main_->tabControl()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        auto *grid = main_->child()->findChild<QAbstractItemView *>(QStringLiteral("Grid"));
        QVERIFY(grid);
        // A scroll maximum of 0 means every row, including "Area Included", fits without
        // scrolling.
        QCOMPARE(grid->verticalScrollBar()->maximum(), 0);
        SaveScreenshot(main_.get(), QStringLiteral("shell"), QStringLiteral("default-size"));
    }

    // The window opens where the user left it, maximised or not; closing it
    // keeps its place for the next start.
    void geometryRestoredFromTheSetting_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void geometryRestoredFromTheSetting()
    {
        QFETCH(bool, maximised);
        // Removes the saved geometry whatever the outcome, so later windows open at the default
        // place.
        const auto forget = qScopeGuard([] { settings::MainWindowGeometry.remove(); });
        const QRect placed(30, 20, 700, 520);
        TRecordingMessages messages;
        TAppContext ctx(messages);
        ctx.programDir = programDir_.path() + QLatin1Char('/');
        {
            // The first window lives only inside this block. Its close must save the geometry
            // before the second window reads it.
            TMainForm first(ctx);
            first.InitializeWindow();
            first.setGeometry(placed);
            if (maximised)
                first.showMaximized();
            else
                first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            QTRY_COMPARE(first.isMaximized(), maximised);
            QVERIFY(first.close());
        }
        QVERIFY(settings::MainWindowGeometry.exists());
        TMainForm next(ctx);
        next.InitializeWindow();
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QTRY_COMPARE(next.isMaximized(), maximised);
        // Only the normal-state size is compared when maximised, because the maximised geometry
        // depends on the screen.
        QCOMPARE(next.normalGeometry().size(), placed.size());
        if (!maximised)
            QCOMPARE(next.geometry(), placed);
    }

    // On tab 3 the print, e-mail and PDF items and three whole top menus are disabled; on tab 1
    // all come back. The help id also follows the screen in front.
    void otherResourcesDisablesMenus()
    {
        const QStringList items{"&Print", "&E-Mail Current Screen", "Expor&t to PDF"};
        const QStringList menus{"&Edit", "&View", "&Options"};
        main_->tabControl()->setCurrentIndex(3);
        QCOMPARE(main_->child()->helpFileId, 10035);
        for (const QString &c : items)
            QVERIFY2(!main_->menuItem(c)->isEnabled(), qPrintable(c));
        for (const QString &c : menus)
            QVERIFY2(!main_->topMenu(c)->menuAction()->isEnabled(), qPrintable(c));
        main_->tabControl()->setCurrentIndex(1);
        QCOMPARE(main_->child()->helpFileId, 10020);
        for (const QString &c : items)
            QVERIFY2(main_->menuItem(c)->isEnabled(), qPrintable(c));
        for (const QString &c : menus)
            QVERIFY2(main_->topMenu(c)->menuAction()->isEnabled(), qPrintable(c));
        // The tab switch is recorded as the last tab as well as shown.
        QCOMPARE(main_->LastTabIndex(), 1);
        main_->tabControl()->setCurrentIndex(0);
    }

    // The screens from the keyboard, from any screen (Other Resources too).
    void screenKeys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("to");
        // The table pairs each key with a start and end tab. Ctrl+PgDn from 3 wraps to 0,
        // Ctrl+PgUp from 0 wraps to 3, and Alt+n picks tab n-1 even from "Other Resources".
        QTest::newRow("Ctrl+Tab") << 0 << QKeySequence(Qt::CTRL | Qt::Key_Tab) << 1;
        QTest::newRow("Ctrl+PgDn wraps") << 3 << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << 0;
        QTest::newRow("Ctrl+Shift+Tab") << 1 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab) << 0;
        QTest::newRow("Ctrl+PgUp wraps") << 0 << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << 3;
        QTest::newRow("Alt+3") << 0 << QKeySequence(Qt::ALT | Qt::Key_3) << 2;
        QTest::newRow("Alt+1 from Other Resources") << 3 << QKeySequence(Qt::ALT | Qt::Key_1) << 0;
    }
    void screenKeys()
    {
        QFETCH(int, from);
        QFETCH(QKeySequence, keys);
        QFETCH(int, to);
        main_->tabControl()->setCurrentIndex(from);
        // Shortcuts reach the window only while it is active, so the test waits for activation
        // before sending keys.
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        QTest::keySequence(main_.get(), keys);
        QCOMPARE(main_->tabControl()->currentIndex(), to);
        QCOMPARE(main_->LastTabIndex(), to);
        // The View menu action for the new tab shows its shortcut after a tab character. For
        // example, tab 2 is action ViewScreen3 ending in "\tAlt+3".
        QVERIFY(main_->findChild<QAction *>(QStringLiteral("ViewScreen%1").arg(to + 1))->text().endsWith(
            QStringLiteral("\tAlt+%1").arg(to + 1)));
        main_->tabControl()->setCurrentIndex(0);
    }

    void tabCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        // The digit is used as the tab index itself, and the prefix is matched without regard to
        // case. Rows that leave the current tab expect 0 because each run starts there: a digit
        // with no such tab (7), a missing or blank digit, another prefix, or a letter.
        QTest::newRow("LRN 1") << "LRN 1" << 1;
        QTest::newRow("lower case") << "lrn 2" << 2;
        QTest::newRow("LRN 7") << "LRN 7" << 0;
        QTest::newRow("bare prefix") << "LRN" << 0;
        QTest::newRow("prefix and blank") << "LRN " << 0;
        QTest::newRow("other prefix") << "ABC 1" << 0;
        QTest::newRow("not a digit") << "LRN x" << 0;
    }
    void tabCommand()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        main_->tabControl()->setCurrentIndex(0);
        main_->HandleCopyData(command);
        QCOMPARE(main_->tabControl()->currentIndex(), tab);
        QCOMPARE(main_->LastTabIndex(), tab);
        main_->tabControl()->setCurrentIndex(0);
    }

    // The same command, this time sent through the single-instance socket. A mutex name of its own
    // keeps it apart from the copy started later. QTRY is needed because the message arrives
    // through the event loop.
    void tabCommandThroughTheSocket()
    {
        TSingleInstance first(QStringLiteral("ShellTestMutex1"));
        QVERIFY(first.acquire());
        connect(&first, &TSingleInstance::copyDataReceived, main_.get(), &TMainForm::HandleCopyData);
        QVERIFY(TSingleInstance::send(first.serverName(), TSingleInstance::CopyData, QStringLiteral("LRN 2")));
        QTRY_COMPARE(main_->tabControl()->currentIndex(), 2);
        main_->tabControl()->setCurrentIndex(0);
    }

    void screensSeeKeysFirstAndMergeMenus()
    {
        // The factory supplies a screen only for tab 2; returning nullptr leaves the other tabs to
        // the window.
        main_->setScreenFactory([](int tab, TMainWindowApi *main, QWidget *parent) -> TChildForm * {
            return tab == 2 ? new KeyScreen(main, parent) : nullptr;
        });
        main_->tabControl()->setCurrentIndex(2);
        auto *screen = dynamic_cast<KeyScreen *>(main_->child());
        QVERIFY(screen);
        QMenu *edit = main_->topMenu(QStringLiteral("&Edit"));
        // The screen's two items sit at indexes 4 and 5, the position passed to InsInMainMenu.
        QCOMPARE(edit->actions().at(4)->text(), QStringLiteral("First Extra"));
        QCOMPARE(edit->actions().at(5)->text(), QStringLiteral("Second Extra"));

        screen->field->setFocus();
        QTest::keyClicks(screen->field, QStringLiteral("aXb"));
        QCOMPARE(screen->presses, (QStringList{"a", "X", "b"}));
        QCOMPARE(screen->releases, 3);
        // X reached the screen but was swallowed there, so only "a" and "b" got into the field.
        QCOMPARE(screen->field->text(), QStringLiteral("ab"));

        // The merged items leave with their screen.
        main_->tabControl()->setCurrentIndex(0);
        for (QAction *a : edit->actions())
            QVERIFY(!a->text().contains(QStringLiteral("Extra")));
        // Clearing the factory keeps later visits to tab 2 from building a KeyScreen again.
        main_->setScreenFactory(nullptr);
    }

    void neverTaxEqualizationRecalculates()
    {
        // A screen that counts its recalculations.
        main_->setScreenFactory([](int tab, TMainWindowApi *main, QWidget *parent) -> TChildForm * {
            return tab == 1 ? new TestScreen(main, 10020, parent) : nullptr;
        });
        main_->tabControl()->setCurrentIndex(1);
        main_->setScreenFactory(nullptr);
        const int before = testScreen()->updates;
        main_->menuItem(QStringLiteral("Never Use Tax Equalization"))->trigger();
        // Never Use gives mode 2 and Default gives mode 0. Choosing one recalculates the screen in
        // front exactly once.
        QCOMPARE(ctx_.TaxEqualization(), 2);
        QCOMPARE(testScreen()->updates, before + 1);
        QVERIFY(main_->menuItem(QStringLiteral("Never Use Tax Equalization"))->isChecked());
        QVERIFY(!main_->menuItem(QStringLiteral("Use Default Tax Equalization"))->isChecked());
        // Puts the default back for later tests.
        main_->menuItem(QStringLiteral("Use Default Tax Equalization"))->trigger();
        QCOMPARE(ctx_.TaxEqualization(), 0);
        main_->tabControl()->setCurrentIndex(0);
    }

    void areaOptionIsExclusive()
    {
        // "&&" in the menu text is an escaped ampersand, not a mnemonic. Option 1 shows U.S. and
        // Canadian areas; the fixture then counts 2 countries.
        main_->menuItem(QStringLiteral("Show U.S. && &Canadian Areas"))->trigger();
        QCOMPARE(ctx_.areaDataOption, 1);
        QCOMPARE(ctx_.raData->Cities().ShowCities(), US_CAN);
        QCOMPARE(ctx_.raData->Countries().GetAreaCount(), 2);
        int checked = 0;
        for (const char *c : {"Show Only &U.S. Areas", "Show U.S. && &Canadian Areas", "Show &Non-U.S./Canadian Areas Only",
                              "Show All Areas Worldwide"})
            checked += main_->menuItem(QString::fromLatin1(c))->isChecked();
        // The four area items act as a group: exactly one is checked after a choice.
        QCOMPARE(checked, 1);
        // Restores "all areas" for later tests.
        main_->menuItem(QStringLiteral("Show All Areas Worldwide"))->trigger();
    }

    void tableScreenPrintsThroughTheReportEngine()
    {
        main_->tabControl()->setCurrentIndex(1);
        // Armed before the trigger, so the print dialog is caught and closed when it appears; its
        // class name must contain PrintDlg.
        ModalCatcher catcher;
        catcher.arm();
        main_->menuItem(QStringLiteral("&Print"))->trigger();
        QVERIFY2(catcher.className.contains(QStringLiteral("PrintDlg")), qPrintable(catcher.className));
        main_->tabControl()->setCurrentIndex(0);
    }

    void tableScreenChoosesAreasWithTheAreaDialog()
    {
        main_->tabControl()->setCurrentIndex(1);
        // Types into the dialog once it is up, however long that takes.
        WhenModalUp(nullptr, [](QWidget *) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("TORONTO"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        main_->menuItem(QStringLiteral("&Base City"))->trigger();
        // The COL table screen takes the base area and keeps it as the program's.
        QCOMPARE(QString::fromLatin1(main_->child()->metaObject()->className()), QStringLiteral("TCOLTableForm"));
        // The area picked on the table screen becomes the program's base area, read here from the
        // two-city calculator.
        QCOMPARE(ctx_.twoCity->Base().city, QStringLiteral("Toronto"));
        main_->tabControl()->setCurrentIndex(0);
    }

    void emailWithoutItsTemplateSaysSo()
    {
        // The fixture folder has no report templates: the COL table screen
        // names the missing one and hands nothing to the e-mail window.
        main_->tabControl()->setCurrentIndex(1);
        // Cleared first, so the count covers only the message from this e-mail attempt.
        messages_->shown.clear();
        main_->menuItem(QStringLiteral("&E-Mail Current Screen"))->trigger();
        QCOMPARE(messages_->shown.size(), 1);
        // The missing template is named in the one message shown.
        QVERIFY(messages_->shown.first().contains(QStringLiteral("coltable.prt")));
        main_->tabControl()->setCurrentIndex(0);
    }

    void restoreDeletedAveragesOpensTheEditor()
    {
        // Cleared right after the switch, so only this one ReloadScreen is made.
        main_->setScreenFactory([](int tab, TMainWindowApi *main, QWidget *parent) -> TChildForm * {
            return tab == 2 ? new ReloadScreen(main, parent) : nullptr;
        });
        main_->tabControl()->setCurrentIndex(2);
        main_->setScreenFactory(nullptr);
        auto *screen = dynamic_cast<ReloadScreen *>(main_->child());
        QVERIFY(screen);
        QAction *restore = main_->menuItem(QStringLiteral("Restore Deleted User-Defined Averages"));
        QVERIFY(restore->isEnabled());
        bool listsDeleted = false;
        // Checks that the editor opens with deleted averages listed, then cancels. listsDeleted
        // stays false if the checkbox is absent.
        WhenModalUp("TUserDefEditForm", [&listsDeleted](QWidget *w) {
            auto *box = w->findChild<QCheckBox *>(QStringLiteral("cbLoadDeleted"));
            listsDeleted = box && box->isChecked();
            w->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
        restore->trigger();
        QVERIFY(listsDeleted);
        // The screen in front reads its averages again, as after its own menu item.
        QCOMPARE(screen->reloads, 1);
        main_->tabControl()->setCurrentIndex(0);
    }

    void tableFileNamedFromTheStart()
    {
        main_->tabControl()->setCurrentIndex(1);
        auto *screen = qobject_cast<TCOLTableForm *>(main_->child());
        QVERIFY(screen);
        // Saved under a mixed-case name; the status bar below shows it in lower case.
        const QString file = programDir_.filePath(QStringLiteral("Trip.MVT"));
        QVERIFY(screen->TableFile().SaveToDisk(file));
        main_->tabControl()->setCurrentIndex(0);
        QVERIFY(settings::TableFileName.set(file));
        // Removes the setting whatever the outcome, so later forms don't start with a table file
        // named.
        const auto forget = qScopeGuard([] { ProgramSettings()->remove(QLatin1String(keys::TableFileName)); });

        // The last table file is named in the status bar before any table screen opens.
        TAppContext ctx(*messages_);
        ctx.programDir = programDir_.path() + QLatin1Char('/');
        InitializeUnits(ctx);
        TMainForm form(ctx);
        form.Initialize();
        // Initialize alone puts up no screen while the window is hidden, yet the status panel
        // already names the file.
        QVERIFY(!form.child());
        QCOMPARE(form.statusPanel(2)->text(), QStringLiteral("File: trip.mvt"));
    }

    void modifiedTableSavedAtExitFromAnotherTab()
    {
        TAppContext ctx(*messages_);
        ctx.programDir = programDir_.path() + QLatin1Char('/');
        InitializeUnits(ctx);
        TMainForm form(ctx);
        form.Initialize();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.tabControl()->setCurrentIndex(1);
        // Inserting a row marks the table as changed. Moving to tab 0 then leaves no table screen
        // open at exit.
        form.menuItem(QStringLiteral("Insert Ro&w"))->trigger();
        form.tabControl()->setCurrentIndex(0);

        // Yes to the save question asks for the file although no table screen is open.
        const QString file = programDir_.filePath(QStringLiteral("atexit.mvt"));
        // The file dialog is given the path and accepted through invokeMethod, as a user would
        // accept it.
        WhenModalUp("QFileDialog", [&file](QWidget *w) {
            auto *dlg = static_cast<QFileDialog *>(w);
            dlg->selectFile(file);
            QMetaObject::invokeMethod(dlg, "accept");
        });
        // The queued Yes answers the save question that close asks.
        messages_->answers = {TUserMessages::Answer::Yes};
        QVERIFY(form.close());
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(settings::TableFileName.get(), file);
        // Clears the remembered file for the tests that follow.
        ProgramSettings()->remove(QLatin1String(keys::TableFileName));
    }

    void oneClipboardNoticeAfterACopy_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("item");
        // Two copy items on three tabs make six rows, each named by tab and item.
        for (const char *item : {"For &Spreadsheets", "For &Text Files"}) {
            QTest::addRow("two-city %s", item) << 0 << QString::fromLatin1(item);
            QTest::addRow("COL table %s", item) << 1 << QString::fromLatin1(item);
            QTest::addRow("per diem %s", item) << 2 << QString::fromLatin1(item);
        }
    }

    void oneClipboardNoticeAfterACopy()
    {
        QFETCH(int, tab);
        QFETCH(QString, item);
        main_->tabControl()->setCurrentIndex(tab);
        messages_->shown.clear();
        main_->menuItem(item)->trigger();
        // Exactly one message: the clipboard notice, and nothing else.
        QCOMPARE(messages_->shown, QStringList{QString::fromLatin1(kClipboardNotice)});
        main_->tabControl()->setCurrentIndex(0);
    }

    void emptyTableCopyIsRefusedWithoutNotice()
    {
        main_->tabControl()->setCurrentIndex(1);
        // The queued Yes confirms deleting every city, leaving the table empty for the copy below.
        messages_->answers = {TUserMessages::Answer::Yes};
        main_->menuItem(QStringLiteral("Delete &All Cities"))->trigger();
        messages_->shown.clear();
        main_->menuItem(QStringLiteral("For &Spreadsheets"))->trigger();
        // An empty table gives its own message, and no clipboard notice follows.
        QCOMPARE(messages_->shown, QStringList{QStringLiteral("Table is empty.")});
        main_->tabControl()->setCurrentIndex(0);
    }

    void snapshotAddsTheStatusBar()
    {
        messages_->shown.clear();
        main_->menuItem(QStringLiteral("S&creen Snapshot"))->trigger();
        const QImage shot = QGuiApplication::clipboard()->image();
        // The snapshot stacks the screen and the status bar with 4 pixels more. For example, a
        // 500-high screen and a 20-high bar give a 524-high image.
        QCOMPARE(shot.height(), main_->child()->height() + main_->statusBarWidget()->height() + 4);
        QCOMPARE(messages_->shown, QStringList{QString::fromLatin1(kClipboardNotice)});
    }

    void helpFallsBackToContents()
    {
        // A known topic opens its own page.
        ShowHelpTopic(10005);
        SaveScreenshot(HelpWindow(), QStringLiteral("shell"), QStringLiteral("help-methodology"));
        QCOMPARE(HelpWindow()->currentPage(), QStringLiteral("methodology.html"));
        QVERIFY(HelpWindow()->browser()->toPlainText().contains(QStringLiteral("Methodology")));
        // An unknown topic falls back to the contents at context 10000.
        ShowHelpTopic(123456);
        QCOMPARE(HelpWindow()->currentContext(), 10000);
        QCOMPARE(HelpWindow()->currentPage(), QStringLiteral("contents.html"));
        HelpWindow()->close();
    }

    void exceptionDisplay_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("shown");
        // A "#>" prefix is removed and the rest shown in a plain message box, as is an
        // EMyException. Any other error goes to the exception form, whose details hold the message
        // and an "Error: " line after a blank line.
        QTest::newRow("#> message") << "#>Area not found." << true << "Area not found.";
        QTest::newRow("EMyException") << "my own" << true << "my own";
        QTest::newRow("anything else") << "Disk on fire" << false << "Disk on fire";
    }
    void exceptionDisplay()
    {
        QFETCH(QString, message);
        QFETCH(bool, plain);
        QFETCH(QString, shown);
        ModalCatcher catcher;
        catcher.arm();
        // The data tag picks which exception type to hand over, since the message alone can't
        // tell.
        if (QTest::currentDataTag() == QLatin1String("EMyException"))
            HandlerProc(EMyException(message));
        else
            HandlerProc(EMovaraError(message));
        QCOMPARE(catcher.text, shown);
        if (plain) {
            QCOMPARE(catcher.className, QStringLiteral("QMessageBox"));
        } else {
            QCOMPARE(catcher.className, QStringLiteral("TExceptForm"));
            QCOMPARE(catcher.title, QStringLiteral("Error in Movara"));
            QVERIFY2(catcher.details.contains(QStringLiteral("Disk on fire")), qPrintable(catcher.details));
            QVERIFY2(catcher.details.contains(QStringLiteral("\n\nError: ")), qPrintable(catcher.details));
        }
    }

    void abortIsSilent()
    {
        HandlerProc(EAbort());
        // EAbort puts up no window, so no modal is active afterwards.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void eventHandlerExceptionsReachTheDisplay()
    {
        ModalCatcher catcher;
        catcher.arm();
        // Thrown inside a timer callback, so it passes through the application's event dispatch.
        // QTRY lets the event loop run that timer.
        QTimer::singleShot(0, [] { throw EMyException(QStringLiteral("from a handler")); });
        QTRY_COMPARE(catcher.text, QStringLiteral("from a handler"));
    }

    void splashWaitsForBoth()
    {
        // The splash is made on the heap because it removes itself; the QPointer notices its
        // deletion.
        auto *splash = new TSplashForm(QDate(2026, 10, 15), false);
        QPointer<TSplashForm> guard(splash);
        splash->show();
        splash->requestClose();  // start-up done, five seconds not yet
        QVERIFY(splash->isVisible());
        // After one request the splash stays up but is already free to close; the second request
        // then closes it.
        QVERIFY(splash->freeToClose());
        splash->requestClose();  // the timer's tick
        QVERIFY(!splash->isVisible());
        // Deletion happens later, so QTRY lets the event loop run until the pointer is cleared.
        QTRY_VERIFY(guard.isNull());

        TSplashForm about(QDate(2026, 10, 15), true);
        QCOMPARE(about.waitText(), QStringLiteral("(Data Updated Quarterly)"));
        SaveScreenshot(&about, QStringLiteral("shell"), QStringLiteral("about-box"));
        // A key pressed while it is open closes it when released.
        about.open();
        QTest::keyPress(&about, Qt::Key_Space);
        QVERIFY(about.isVisible());
        QTest::keyRelease(&about, Qt::Key_Space);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void startupFailureNamesTheFile()
    {
        TAppContext ctx(*messages_);
        ctx.programDir = programDir_.path() + QLatin1Char('/');
        // The loader throws at once. Initialize lets the error out, and it can be caught as
        // EMovaraError with its message unchanged.
        ctx.loadDatabase = [](TAppContext &) { throw EInOutError(QStringLiteral("Error finding Kvomv.dat file.")); };
        TMainForm form(ctx);
        try {
            form.Initialize();
            QFAIL("start-up went on without its data");
        } catch (const EMovaraError &e) {
            QCOMPARE(e.message(), QStringLiteral("Error finding Kvomv.dat file."));
        }
    }

    // The program's own start: the window paints with a loading note, then
    // the data and the first screen follow.
    void windowPaintsBeforeTheDataLoads()
    {
        TAppContext ctx(*messages_);
        ctx.programDir = programDir_.path() + QLatin1Char('/');
        InitializeUnits(ctx);
        TMainForm form(ctx);
        bool shownAtLoad = false;
        // The loader in place at this point is captured by value before being replaced, so the
        // wrapper calls it and not itself. It first records whether the window was already exposed
        // when loading began.
        ctx.loadDatabase = [&form, &shownAtLoad, load = ctx.loadDatabase](TAppContext &c) {
            shownAtLoad = form.windowHandle() && form.windowHandle()->isExposed();
            load(c);
        };
        form.InitializeWindow();
        // InitializeWindow sets up the window only; the data is not loaded and the loading note is
        // shown.
        QVERIFY(!form.dataLoaded());
        auto *note = form.findChild<QLabel *>(QStringLiteral("LoadingLabel"));
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("Loading the area database\u2026"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(SaveScreenshot(&form, QStringLiteral("shell"), QStringLiteral("loading")));
        bool loaded = false;
        int stopped = -1;
        // The first callback runs on success and the second gets an exit code on failure. stopped
        // stays -1 on success.
        form.LoadAfterFirstPaint([&loaded] { loaded = true; }, [&stopped](int code) { stopped = code; });
        QTRY_VERIFY(loaded);
        QVERIFY(shownAtLoad);
        QCOMPARE(stopped, -1);
        QVERIFY(form.child());
        QCOMPARE(QString::fromLatin1(form.child()->metaObject()->className()), QStringLiteral("TTwoCityForm"));
        // The loading note is gone once the data and the first screen are in.
        QVERIFY(!form.findChild<QLabel *>(QStringLiteral("LoadingLabel")));
        QVERIFY(form.statusPanel(0)->text().startsWith(QStringLiteral("Data as of: ")));
    }

    // A failed load after the window showed still ends the start with its
    // message and exit code, the window gone first.
    void startupFailureAfterTheWindowStops()
    {
        TAppContext ctx(*messages_);
        ctx.programDir = programDir_.path() + QLatin1Char('/');
        ctx.loadDatabase = [](TAppContext &) { throw EInOutError(QStringLiteral("Error finding Kvomv.dat file.")); };
        TMainForm form(ctx);
        form.InitializeWindow();
        form.show();
        QString said;
        bool windowUp = true;
        // Collects every label's text from the error window and notes whether the main window was
        // still visible at that point. It then rejects the window so start-up can finish.
        WhenModalUp(nullptr, [&](QWidget *w) {
            for (const QLabel *label : w->findChildren<QLabel *>())
                said += label->text();
            windowUp = form.isVisible();
            static_cast<QDialog *>(w)->reject();
        });
        bool loaded = false;
        int stopped = -1;
        form.LoadAfterFirstPaint([&loaded] { loaded = true; }, [&stopped](int code) { stopped = code; });
        // Exit code 1, and the success callback never runs.
        QTRY_COMPARE(stopped, 1);
        QVERIFY2(said.contains(QStringLiteral("Error finding Kvomv.dat file.")), qPrintable(said));
        QVERIFY(!windowUp);
        QVERIFY(!loaded);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.dataLoaded());
    }

    // A data folder the user cannot write to: one message in plain terms,
    // nothing said before it, and the start-up stops.
    void readOnlyDataFolderOneMessage()
    {
        // Needs root to mount the small file system, so the test skips otherwise.
        TTinyTmpfs disk(256);
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        QVERIFY(disk.setReadOnly(true));
        TRecordingMessages messages;
        TAppContext ctx(messages);
        ctx.programDir = disk.path() + QLatin1Char('/');
        InitializeUnits(ctx);
        // Unit initialisation on the read-only folder says nothing; the single message comes only
        // from Initialize.
        QVERIFY(messages.shown.isEmpty());
        TMainForm form(ctx);
        QVERIFY_THROWS_EXCEPTION(EStartupFailure, form.Initialize());
        // Exactly one message, naming the folder's path.
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.shown[0].startsWith(QStringLiteral("Movara needs write access to its data folder ")
                                              + disk.path()),
                 qPrintable(messages.shown[0]));
    }

    void saveHookRefusalKeepsTheProgramOpen()
    {
        TAppContext ctx(*messages_);
        ctx.programDir = programDir_.path() + QLatin1Char('/');
        InitializeUnits(ctx);
        bool allow = false;
        int asked = 0;
        // The hook named "table" is asked on each close attempt. Returning false keeps the program
        // open.
        ctx.hooks.addSaveHook(QStringLiteral("table"), [&] {
            ++asked;
            return allow;
        });
        TMainForm form(ctx);
        form.Initialize();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Opening the settings reset the saved housing assumptions.
        QVERIFY(ctx.engine->savedBase == THouseUserRecord::defaults());
        // Changes the destination record so the save at close has a known value to write.
        ctx.engine->savedDest.term = Real48(15.0L);
        // The first close is refused by the hook, so the window stays and the hook has been asked
        // once.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(asked, 1);
        allow = true;
        QVERIFY(form.close());
        QCOMPARE(asked, 2);
        // The area option is written as 3, the value startup chose.
        QCOMPARE(ProgramSettings()->value(keys::DataOption).toInt(), 3);
        // The two housing records are written in their 55-byte layout.
        const QByteArray dest = ProgramSettings()->value(keys::DestHouseUser).toByteArray();
        // The term sits in the first 6 bytes as a Real48. The next field starts at offset 6 and is
        // compared through Real48::store, because 4.19 is not exact in six bytes.
        QCOMPARE(dest.size(), 55);
        QCOMPARE(Real48::fromBytes(dest.constData()).toLongDouble(), 15.0L);
        QCOMPARE(Real48::fromBytes(dest.constData() + 6).toLongDouble(), Real48::store(4.19L));
    }

    void driveSearchNeverOffersAFolderTwice()
    {
        QTemporaryDir drive;
        // Three folders hold the looked-for file; the test callback accepts all but the one under
        // "Stale".
        for (const char *lib : {"a/Platform", "b/deeper/Platform", "c/Stale"}) {
            const QString root = drive.path() + QLatin1Char('/') + QString::fromLatin1(lib);
            QDir().mkpath(root + QStringLiteral("/lm"));
            QFile f(root + QStringLiteral("/lm/pboesdata.dat"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The final test accepts every folder but the stale one.
        QStringList tested;
        TFindDirectoryForm form(nullptr, messages_.get());
        form.setup(QStringLiteral("Enter folder"), QString(), QString(), 35,
                   [&](const QString &folder, const QStringList &) {
                       tested << folder;
                       return !folder.contains(QStringLiteral("Stale"));
                   },
                   false, QStringLiteral("*.*"), {QStringLiteral("kvo.exe"), QStringLiteral("lm\\pboesdata.dat")});
        form.setSearchRoot(drive.path());
        messages_->shown.clear();
        SaveScreenshot(&form, QStringLiteral("shell"), QStringLiteral("folder-dialog"));

        // Each search step shows one message: two found folders, then the "no other folders"
        // notice when nothing is left.
        form.SearchEntireDrive();
        const QString first = form.folder();
        QVERIFY(first.endsWith(QStringLiteral("/lm")));
        QVERIFY(form.searchNextButton->isEnabled());
        form.SearchNext();
        const QString second = form.folder();
        QVERIFY(second.endsWith(QStringLiteral("/lm")));
        // The second hit differs from the first, so a folder is never offered twice in one pass.
        QVERIFY(second != first);
        form.SearchNext();
        QCOMPARE(messages_->shown, (QStringList{QStringLiteral("A valid folder has been found."),
                                                QStringLiteral("A valid folder has been found."),
                                                QStringLiteral("No other folders on this drive contain the proper files.")}));
        // Starting over offers the first folder again.
        form.SearchEntireDrive();
        QCOMPARE(form.folder(), first);
    }

    void okRefusesAFolderWithoutTheFiles()
    {
        QTemporaryDir empty;
        TFindDirectoryForm form(nullptr, messages_.get());
        // The test callback rejects every folder, so OK can only refuse.
        form.setup(QStringLiteral("Enter folder"), empty.path(), QString(), 35,
                   [](const QString &, const QStringList &) { return false; }, false, QStringLiteral("*.*"),
                   {QStringLiteral("kvo.exe")});
        messages_->shown.clear();
        form.open();
        // The dialog stays open after accept and shows one message; reject then closes it.
        form.accept();
        QVERIFY(form.isVisible());
        QCOMPARE(messages_->shown, QStringList{QStringLiteral("This folder does not contain the proper files.")});
        form.reject();
    }

    void lockAndSocketInPrivateFolder()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        // Puts XDG_RUNTIME_DIR back, or unsets it, even on failure, since later tests and the
        // second copy read it.
        const auto restore = qScopeGuard([&] {
            if (had)
                qputenv("XDG_RUNTIME_DIR", saved);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        });
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        // Open to others: not used; the fallback is the user's own, closed folder.
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                          | QFileDevice::ExeOther));
        const QString fallback = TSingleInstance::PrivateFolder();
        QVERIFY(!fallback.isEmpty() && fallback != runtime.path());
        QCOMPARE(QFileInfo(fallback).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QCOMPARE(QFileInfo(fallback).ownerId(), uint(::getuid()));
        // Closed to others: lock and socket live there.
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(TSingleInstance::PrivateFolder(), runtime.path());
        TSingleInstance first(QStringLiteral("PrivateFolderMutex1"));
        QVERIFY(first.acquire());
        QVERIFY(first.lockPath().startsWith(runtime.path() + QLatin1Char('/')));
        QVERIFY(first.serverName().startsWith(runtime.path() + QLatin1Char('/')));
        QVERIFY(QFileInfo::exists(first.lockPath()));
        QVERIFY(QFileInfo::exists(first.serverName()));
        // The lock file no longer lives in the system temporary folder.
        QVERIFY(!QDir::temp().exists(QFileInfo(first.lockPath()).fileName()));
        // The socket accepts an Activate message, proving the server is listening at that path.
        QVERIFY(TSingleInstance::send(first.serverName(), TSingleInstance::Activate, QString()));
    }

    void secondCopyActivatesTheFirst()
    {
        // Holds the name the program's own binary looks for. The environment set in initMain is
        // inherited, so the second copy finds this first instance.
        TSingleInstance first(QStringLiteral("MovaraMutex1"));
        QVERIFY(first.acquire());
        QSignalSpy activated(&first, &TSingleInstance::activateRequested);
        connect(&first, &TSingleInstance::activateRequested, main_.get(), &TMainForm::ActivateFromAnotherInstance);
        // Minimised first, so the check below shows the activation restored the window.
        main_->showMinimized();

        QProcess second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kvomvwin"), {});
        QVERIFY2(second.waitForFinished(20000), "the second copy did not end");
        // On abnormal exit the exit code and the merged output are reported.
        QVERIFY2(second.exitStatus() == QProcess::NormalExit, qPrintable(QString::number(second.exitCode()) + QString::fromLocal8Bit(second.readAll())));
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(activated.count(), 1);
        // The activate message reaches the window through the event loop, hence QTRY.
        QTRY_VERIFY(!main_->isMinimized());
        QVERIFY(main_->isVisible());
    }
};

// The program's own application object, so exceptions thrown by event
// handlers reach the exception display as they do in the program.
int main(int argc, char *argv[])
{
    // Runs before the application object is built, so the settings location is fixed from the
    // start.
    TestGui::initMain();
    TMovaraApplication app(argc, argv);
    // A fixed 96 DPI keeps the pixel sizes compared above independent of the display.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestGui test;
    // Lets QtTest resolve source-relative paths against this file's folder.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui.moc"
