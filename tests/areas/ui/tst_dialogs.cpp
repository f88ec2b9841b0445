/*
 * Drives the area dialogs against a small fixture database: city, state, county and country input,
 * the browse window and menu, ZIP search and radius search. The slots check what the dialogs show,
 * where focus goes and what they hand back. Before each slot, init reloads the database, installs
 * a message recorder that answers Yes and a fresh TAreaDialogContext, and writes a ZIP table;
 * cleanup drops the database. Modal dialogs are driven by callbacks registered with WhenModalUp
 * before the call that opens them, nested in the order the dialogs appear. Values read inside a
 * callback are copied into locals, because the dialogs are gone when the call returns.
 */
#include "areas/cities.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "areas/ui/areamodels.h"
#include "areas/ui/browseforms.h"
#include "areas/ui/browser.h"
#include "areas/ui/choosearea.h"
#include "areas/ui/getuserdefform.h"
#include "areas/ui/areainputadapter.h"
#include "areas/ui/inputcityform.h"
#include "areas/ui/radiusform.h"
#include "areas/ui/zipsearch.h"
#include "areas/userave.h"
#include "base/messages.h"
#include "common/areafixture.h"

#include <QScopeGuard>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QMimeData>
#include "common/recordingmessages.h"
#include "common/widgettest.h"

#include <QtTest>

namespace {

// Makes w the active window, as the user's click or the window manager would.
void Activate(QWidget *w)
{
    // Checks made through QApplication::focusWidget need an active window. A failing QVERIFY here
    // returns only from this helper, though the failure is still recorded.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Builds a ZIP table in file form with one encoded record per pair. poCity is "PO " plus the code,
// and poState is NY for a code that starts with a digit and ON otherwise; zipSearch reads both
// back from the second grid column.
QByteArray ZipRecords(const QList<std::pair<QString, int>> &codes)
{
    QByteArray out;
    for (const auto &[zip, code] : codes) {
        TZipCodeFileRec r;
        r.zip = zip;
        r.poCity = QStringLiteral("PO ") + zip;
        r.poState = zip.at(0).isDigit() ? QStringLiteral("NY") : QStringLiteral("ON");
        // Code gives 0 for a city it cannot find, and that 0 is stored unchanged.
        r.kvoCityCode = quint16(code);
        r.encode(out);
    }
    return out;
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typingSelectsFirstMatch_data();
    void typingSelectsFirstMatch();
    void keysMoveBetweenFieldAndList();
    void otherAreaDialogs_data();
    void otherAreaDialogs();
    void inputCityKeepsMortgageAndWritesLastArea();
    void averageWithMissingAreasOffersEditor();
    void chooseAreaForTheMainWindow();
    void emptyNameChoosesNothing();

    void selectionStopsAtHundred();
    void duplicatesCountOnce();
    void droppingGridCellsAddsThem();
    void okWithNothingSelectedDoesNothing();
    void backAfterOkKeepsBrowseWindow();
    void menuCommandsPerCollection();
    void cityChosenByKeyboardThroughBrowser();
    void averageCreatedFromBrowser();
    void averageNamingRules_data();
    void averageNamingRules();

    void zipSearch_data();
    void zipSearch();
    void zipSearchWithoutTable();

    void milesAndKilometres_data();
    void milesAndKilometres();
    void radiusInputChecked_data();
    void radiusInputChecked();
    void radiusListThroughMenu();

    void sampleIndexScrollsToFourthLine();

private:
    TRaData &Db() { return *db; }
    void WriteZipTable(const QByteArray &records);
    int Code(const QString &city);

    // Holds the fixture written once in initTestCase and loaded again by every init.
    QTemporaryDir dataDir;
    // Directory returned by ctx.locateLibrary; the ZIP table lives in its lm folder.
    QTemporaryDir libDir;
    // Given to ctx.tempDir; InputCity writes kvocd.dat here.
    QTemporaryDir tempDir;
    std::unique_ptr<TRaData> db;
    // Records every message shown or asked, with its kind, and answers each question Yes.
    std::shared_ptr<TRecordingMessages> messages;
    TAreaDialogContext ctx;
};

void TestDialogs::initTestCase()
{
    // The tiny fixture with a hyphenated city, whose second part is a suburb.
    TFixture mini(QStringLiteral("mini"));
    // Adds a hyphenated city to the mini fixture; the suburb row of typingSelectsFirstMatch and
    // the radius listing depend on it.
    mini.AppendRow(QStringLiteral("cities.csv"),
                   QStringLiteral("Pasadena-Altadena,US,CA,6037,34.14778,-118.14452,138699,5381396"));
    // Written once per run; every init loads from these files.
    mini.Write(dataDir.path());
}

void TestDialogs::init()
{
    // Removed before every load, so each slot starts from the fixture's files alone.
    QFile::remove(dataDir.filePath(QStringLiteral("KVOMV.USR")));
    messages = TRecordingMessages::Answering(TUserMessages::Answer::Yes);
    TDatabaseLoadOptions options;
    options.messages = messages.get();
    db = TRaData::Load(dataDir.path(), options);
    // Rebuilt for each slot, so pointers, hooks and flags that one slot sets, such as baseCity to
    // a local or pickingForAverage, never reach the next.
    ctx = TAreaDialogContext();
    ctx.raData = db.get();
    ctx.messages = messages.get();
    ctx.tempDir = tempDir.path();
    // Captures this so libDir is looked up at call time; zipSearchWithoutTable swaps this lambda
    // and then puts it back.
    ctx.locateLibrary = [this] { return libDir.path(); };
    // The codes are listed in ascending order, which the halving search described in
    // zipSearch_data walks; both Canadian codes point at Toronto.
    WriteZipTable(ZipRecords({{"10001", Code("New York City")}, {"11201", Code("Brooklyn")},
                              {"90001", Code("Los Angeles")}, {"K1A0B1", Code("Toronto")}, {"M5V2T6", Code("Toronto")}}));
}

void TestDialogs::cleanup()
{
    // Freed here and loaded again by init, so no slot sees another slot's in-memory changes.
    db.reset();
}

int TestDialogs::Code(const QString &city)
{
    TCityPtr node = nullptr;
    // Returns the city's code, or 0 when FindArea finds no such city.
    return Db().Cities().FindArea(city, node, false, false) ? node->cityCode : 0;
}

void TestDialogs::WriteZipTable(const QByteArray &records)
{
    // mkpath creates lm if it is missing. Truncate replaces any table written earlier, and an
    // empty array leaves an empty file.
    QDir(libDir.path()).mkpath(QStringLiteral("lm"));
    QFile f(libDir.filePath(QStringLiteral("lm/zipdata.dat")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(records);
}

// --- input dialogs -------------------------------------------------------------

void TestDialogs::typingSelectsFirstMatch_data()
{
    // typed goes into an empty field; selected is the list line that must become current and label
    // the status text after typing.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("label");
    QTest::newRow("prefix") << "NEW Y" << "New York City, New York" << "City Found";
    // Matching ignores case, so "lo" lands on London.
    QTest::newRow("lower case") << "lo" << "London, United Kingdom" << "City Found";
    // The part after the hyphen matches too, so Altadena finds Pasadena-Altadena.
    QTest::newRow("suburb") << "Altadena" << "Pasadena-Altadena, California" << "City Found";
    QTest::newRow("area-name update") << "Big Apple, New York" << "New York City, New York" << "City Found";
    QTest::newRow("no match keeps the row") << "Paris" << "Paris, France" << "City Found";
}

void TestDialogs::typingSelectsFirstMatch()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(QString, label);
    TInpCity inp(ctx, true);
    TInputCityForm form(nullptr, ctx, inp);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Focus starts in the field, with the first line current.
    QCOMPARE(form.Edit1, QApplication::focusWidget());
    QCOMPARE(form.currentRow(), 0);
    QTest::keyClicks(form.Edit1, typed);
    QCOMPARE(inp.ItemText(form.currentRow()), selected);
    QCOMPARE(form.AreaFoundLabel->text(), label);
    // Only this row goes further: two more letters give no match, yet the current line stays on
    // Paris; two backspaces then bring the found label back.
    if (QTest::currentDataTag() == QByteArray("no match keeps the row")) {
        QTest::keyClicks(form.Edit1, QStringLiteral("xq"));
        QCOMPARE(form.AreaFoundLabel->text(), QStringLiteral("No City Begins With These Letters"));
        QCOMPARE(inp.ItemText(form.currentRow()), selected);
        QTest::keyClick(form.Edit1, Qt::Key_Backspace);
        QTest::keyClick(form.Edit1, Qt::Key_Backspace);
        QCOMPARE(form.AreaFoundLabel->text(), QStringLiteral("City Found"));
        SaveScreenshot(&form, QStringLiteral("areas_ui"), QStringLiteral("input_city"));
    }
}

void TestDialogs::keysMoveBetweenFieldAndList()
{
    TInpCity inp(ctx, false);
    TInputCityForm form(nullptr, ctx, inp);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Down in the field only moves focus to the list; the current row is still 0.
    QTest::keyClick(form.Edit1, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), form.ListBox1);
    QTest::keyClick(form.ListBox1, Qt::Key_Down);
    QCOMPARE(form.currentRow(), 1);
    QCOMPARE(form.Edit1->text(), inp.ItemText(1));   // moving copies the text
    QTest::keyClick(form.ListBox1, Qt::Key_Up);
    QCOMPARE(form.currentRow(), 0);
    QCOMPARE(QApplication::focusWidget(), form.ListBox1);
    QTest::keyClick(form.ListBox1, Qt::Key_Up);   // on the first line: back to the field
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
    QCOMPARE(form.Edit1->selectedText(), inp.ItemText(0));
    // A double click takes the area.
    const QModelIndex second = form.ListBox1->model()->index(1, 0);
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, form.ListBox1->visualRect(second).center());
    QTest::mouseDClick(form.ListBox1->viewport(), Qt::LeftButton, {}, form.ListBox1->visualRect(second).center());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The chosen city is the line's text before its first comma.
    QCOMPARE(inp.theCity.city, inp.ItemText(1).section(QLatin1Char(','), 0, 0));
}

void TestDialogs::otherAreaDialogs_data()
{
    // kind picks the call: 1 InputState, 2 InputCounty, anything else InputCountry, with 4 asking
    // for a currency; 3 is not used.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("state") << 1 << "cal" << "California";
    QTest::newRow("county") << 2 << "KIN" << "Kings County, New York";
    QTest::newRow("country") << 0 << "Uni" << "United Kingdom";
    QTest::newRow("currency") << 4 << "fr" << "France";
}

void TestDialogs::otherAreaDialogs()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    int result = 0;
    QString caption;
    bool browseEnabled = true;
    // ZIP search is disabled in all of these dialogs, and the status label shows the collection's
    // name followed by " Found".
    WhenModalUp("TInputCityForm", [&](QWidget *w) {
        auto *form = static_cast<TInputCityForm *>(w);
        caption = form->windowTitle();
        browseEnabled = form->ListButton->isEnabled();
        QVERIFY(!form->ZipSearchButton->isEnabled());
        QTest::keyClicks(form->Edit1, typed);
        QCOMPARE(form->AreaFoundLabel->text(), form->inpArea.Name() + QStringLiteral(" Found"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    });
    int answer = 0;
    switch (kind) {
    case 1: answer = InputState(nullptr, ctx, result); break;
    case 2: answer = InputCounty(nullptr, ctx, result); break;
    default: answer = InputCountry(nullptr, ctx, result, kind == 4); break;
    }
    QCOMPARE(answer, int(QDialog::Accepted));
    // A currency choice is a country index, so it resolves through Countries just like kind 0.
    const TArea *area = kind == 1 ? static_cast<const TArea *>(&Db().States())
        : kind == 2 ? static_cast<const TArea *>(&Db().Counties()) : &Db().Countries();
    QCOMPARE(area->FullAreaNameStr(result), chosen);
    // Indexed by kind; slot 3 is never used.
    const QString expected[] = {QStringLiteral("Input Country"), QStringLiteral("Input New State"),
                                QStringLiteral("Input New County"), QString(), QStringLiteral("Input New Currency")};
    QCOMPARE(caption, expected[kind]);
    // Browsing is offered for every kind except currency.
    QCOMPARE(browseEnabled, kind != 4);
}

void TestDialogs::inputCityKeepsMortgageAndWritesLastArea()
{
    // The city at index 1, with a user-set mortgage and property tax, to see which user settings
    // survive choosing another city.
    TCityDataRecord area = Db().Cities().AreaRecFromIndex(1, false);
    area.houseUser.mort = Real48(90.0L);
    area.houseUser.user[THouseUserRecord::UserMort] = true;
    area.houseUser.pTax = Real48(3.0L);
    area.houseUser.user[THouseUserRecord::UserPTax] = true;
    // The dialog opens with the passed "T" already in the field, so typing "oro" gives "Toro".
    WhenModalUp("TInputCityForm", [](QWidget *w) {
        auto *form = static_cast<TInputCityForm *>(w);
        QCOMPARE(form->windowTitle(), QStringLiteral("Input Destination City"));
        QCOMPARE(form->PromptLabel->text(), QStringLiteral("Enter Beginning Letters of Destination City"));
        QCOMPARE(form->Edit1->text(), QStringLiteral("T"));
        QTest::keyClicks(form->Edit1, QStringLiteral("oro"));
        // Return on the list accepts the current line.
        QTest::keyClick(form->ListBox1, Qt::Key_Return);
    });
    QCOMPARE(InputCity(nullptr, ctx, area, QStringLiteral("Destination"), QStringLiteral("T"), true, false),
             int(QDialog::Accepted));
    QCOMPARE(area.city, QStringLiteral("Toronto"));
    QCOMPARE(area.houseUser.mort.toDouble(), 90.0);
    QVERIFY(area.houseUser.user[THouseUserRecord::UserMort]);
    QVERIFY(!area.houseUser.user[THouseUserRecord::UserPTax]);   // only the mortgage terms move

    // InputCity records the chosen area in kvocd.dat in ctx.tempDir.
    QFile f(QDir(tempDir.path()).filePath(QStringLiteral("kvocd.dat")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 104 bytes, beginning with the two letters MV.
    QCOMPARE(bytes.size(), 104);
    QCOMPARE(bytes.left(2), QByteArray("MV"));
    QCOMPARE(bytes.at(2), '\0');   // no base area chosen yet
    // At offset 53 the destination is stored as a length byte, 0x10 = 16, followed by the 16
    // characters of "Toronto, Ontario".
    QCOMPARE(bytes.mid(53, 1 + 16), QByteArray("\x10Toronto, Ontario"));
}

void TestDialogs::averageWithMissingAreasOffersEditor()
{
    const TcolDataType data = Db().Cities().AreaRecFromIndex(1, false).data;
    // Atlantis is not a city of the fixture, so the average lists an area the database lacks.
    const QStringList areas{QChar(AreaCities) + QStringLiteral("Atlantis, California")};
    // Stored both in the file and in memory, with data copied from the city at index 1.
    Db().UserAve().AddToFile(QStringLiteral("Lost Places"), areas, 1, -1, -1, data, 38, 195);
    Db().UserAve().AddToMemory(QStringLiteral("Lost Places"), data, 38, 195);
    TCityDataRecord area;
    QString edited;
    // The hook records which average the editor was opened for.
    ctx.editUserDefAverages = [&edited](const QString &name) { edited = name; };
    // Clears the hook at scope exit, because the lambda refers to the local edited.
    const auto noEditor = qScopeGuard([this] { ctx.editUserDefAverages = nullptr; });
    WhenModalUp("TInputCityForm", [](QWidget *w) {
        auto *form = static_cast<TInputCityForm *>(w);
        QTest::keyClicks(form->Edit1, QStringLiteral("lost"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    });
    QCOMPARE(InputCity(nullptr, ctx, area, QStringLiteral("Base"), QString(), false, true), int(QDialog::Accepted));
    QCOMPARE(area.city, QStringLiteral("Lost Places"));
    // The recorder answers Yes to this question, so the editor hook runs next.
    QCOMPARE(messages->asked, QStringList{QStringLiteral(
        "This User-Defined Average contains areas that are no longer in the database and should be edited before use."
        "\n\nWould you like to edit this User-Defined Average now?")});
    // The hook receives the name in upper case.
    QCOMPARE(edited, QStringLiteral("LOST PLACES"));
}

void TestDialogs::chooseAreaForTheMainWindow()
{
    TCityDataRecord base, dest, chosen;
    // Index 0 targets the base city: its dialog is titled "Input Base City", and base receives
    // Paris.
    ctx.baseCity = &base;
    ctx.destCity = &dest;
    WhenModalUp("TInputCityForm", [](QWidget *w) {
        auto *form = static_cast<TInputCityForm *>(w);
        QCOMPARE(form->windowTitle(), QStringLiteral("Input Base City"));
        QTest::keyClicks(form->Edit1, QStringLiteral("paris"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    });
    QVERIFY(ChooseArea(nullptr, ctx, 0, chosen));
    QCOMPARE(base.city, QStringLiteral("Paris"));
    QCOMPARE(ChosenAreaText(ctx, chosen), QStringLiteral("Paris, France"));
    QVERIFY(dest.isEmpty());
    // Rejecting the dialog makes ChooseArea return false and leaves dest empty.
    WhenModalUp("TInputCityForm", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    QVERIFY(!ChooseArea(nullptr, ctx, 1, chosen));
    QVERIFY(dest.isEmpty());
}

void TestDialogs::emptyNameChoosesNothing()
{
    // OK with the field empty: the first line of the list is not taken.
    TInpCity inp(ctx, true);
    TInputCityForm form(nullptr, ctx, inp);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    // The dialog stays open with result 0 and shows one prompt, and theCity stays empty.
    QCOMPARE(form.result(), 0);
    QVERIFY(form.isVisible());
    QCOMPARE(messages->shown, QStringList{QStringLiteral("Please type an area's name or choose one from the list.")});
    QVERIFY(inp.theCity.isEmpty());
}

// --- browse windows --------------------------------------------------------------

void TestDialogs::selectionStopsAtHundred()
{
    TBrowseSelection areas;
    // Names are zero-padded to three digits so that text order matches number order.
    for (int i = 1; i <= 150; ++i)
        areas.append({QStringLiteral("Area %1").arg(i, 3, 10, QLatin1Char('0')), i});
    TBrowseAreaForm form(nullptr, {}, messages.get());
    // The grid has three columns, so 150 areas fill 50 rows, plus one empty row.
    form.setAreas(areas, QStringLiteral("All Areas In Database"), 10);
    QCOMPARE(form.TotalPanel->text(), QStringLiteral("Total Areas = 150"));
    QCOMPARE(form.gridModel()->rowCount(), 51);   // 50 rows and an empty one
    TBrowseSelection mirrored;
    // selectionChanged must report the capped selection too.
    form.selectionChanged = [&mirrored](const TBrowseSelection &s) { mirrored = s; };
    auto *grid = form.StringGrid1;
    // Rows 0 to 39 across columns 0 to 2 select 120 cells, more than the limit.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(39, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(form.AddButton, Qt::LeftButton);
    // Only 100 are added, Area 001 to Area 100, and one warning is shown.
    QCOMPARE(form.selection().size(), 100);
    QCOMPARE(form.selection().first().text, QStringLiteral("Area 001"));
    QCOMPARE(form.selection().last().text, QStringLiteral("Area 100"));
    QCOMPARE(mirrored.size(), 100);
    QCOMPARE(messages->shown, QStringList{QStringLiteral("A maximum of 100 areas has been selected.")});
    QCOMPARE(messages->kinds.first(), TUserMessages::Kind::Warning);
    // Delete all is enabled once anything is selected; Delete needs a line chosen in the list, and
    // none is.
    QVERIFY(form.DelAllButton->isEnabled());
    QVERIFY(!form.DelButton->isEnabled());
}

void TestDialogs::duplicatesCountOnce()
{
    TBrowseAreaForm form(nullptr, {}, messages.get());
    form.setAreas({{QStringLiteral("Boston"), 1}, {QStringLiteral("albany"), 2}, {QStringLiteral("Chicago"), 3}},
                  QString(), 10);
    auto *grid = form.StringGrid1;
    // Row 0 holds all three areas; adding it a second time must not add any area again.
    for (int pass = 0; pass < 2; ++pass) {
        grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(0, 2)),
                                       QItemSelectionModel::ClearAndSelect);
        form.AddAreasToSelect();
    }
    QCOMPARE(form.selection().size(), 3);
    QCOMPARE(form.selection().first().text, QStringLiteral("albany"));   // sorted ignoring case
    QVERIFY(messages->shown.isEmpty());
    // Delete removes the list line at index 1, leaving two.
    form.ListBox1->selectionModel()->select(form.ListBox1->model()->index(1, 0), QItemSelectionModel::Select);
    QTest::keyClick(form.ListBox1, Qt::Key_Delete);
    QCOMPARE(form.selection().size(), 2);
    QTest::mouseClick(form.DelAllButton, Qt::LeftButton);
    QVERIFY(form.selection().isEmpty());
}

void TestDialogs::droppingGridCellsAddsThem()
{
    TBrowseAreaForm form(nullptr, {}, messages.get());
    form.setAreas({{QStringLiteral("Boston"), 1}, {QStringLiteral("Albany"), 2}, {QStringLiteral("Chicago"), 3}},
                  QString(), 10);
    auto *grid = form.StringGrid1;
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(0, 1)),
                                   QItemSelectionModel::ClearAndSelect);
    // The grid's own drag data for its two selected cells, as a drag started from the grid would
    // carry.
    std::unique_ptr<QMimeData> cells(grid->model()->mimeData(grid->selectionModel()->selectedIndexes()));
    QVERIFY(cells);
    QWidget *target = form.ListBox1->viewport();
    // A drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, cells.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, cells.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCOMPARE(form.selection().size(), 2);
    QVERIFY(drop.isAccepted());
    QCOMPARE(form.selection().first().text, QStringLiteral("Albany"));

    // Text dragged in from elsewhere is refused.
    QMimeData text;
    text.setText(QStringLiteral("Chicago"));
    QDragEnterEvent foreign(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &foreign);
    QVERIFY(!foreign.isAccepted());
    QCOMPARE(form.selection().size(), 2);
}

void TestDialogs::okWithNothingSelectedDoesNothing()
{
    TBrowseAreaForm form(nullptr, {}, messages.get());
    form.setAreas({{QStringLiteral("Boston"), 1}}, QString(), 10);
    int menus = 0;
    // Counts calls; the hook must not run while the selection is empty.
    form.okPressed = [&menus] { ++menus; return int(MrOk); };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.OkButton, Qt::LeftButton);
    QCOMPARE(menus, 0);
    QVERIFY(form.isVisible());
    // The form stays open and has no result.
    QCOMPARE(form.result(), 0);
}

void TestDialogs::backAfterOkKeepsBrowseWindow()
{
    TAreaBrowser browser(ctx, nullptr);
    TPlainArea top;
    QWidget *first = nullptr;
    bool sameWindow = false;
    QStringList kept;
    QString menuHeader;
    // The outer callback drives the countries browse window; each inner callback is registered
    // before the action that opens its dialog.
    WhenModalUp("TBrowseAreaForm", [&](QWidget *w) {
        auto *form = static_cast<TBrowseAreaForm *>(w);
        first = form;
        QCOMPARE(form->pnlTitle->text(), QStringLiteral("All Countries In Database"));
        // The search field upper-cases what is typed.
        QTest::keyClicks(form->SearchEdit, QStringLiteral("united s"));
        QCOMPARE(form->SearchEdit->text(), QStringLiteral("UNITED S"));
        SaveScreenshot(form, QStringLiteral("areas_ui"), QStringLiteral("browse_countries"));
        WhenModalUp("TBrowseMenu", [&](QWidget *m) {
            auto *menu = static_cast<TBrowseMenu *>(m);
            menuHeader = menu->ListHeaderLabel->text();
            SaveScreenshot(menu, QStringLiteral("areas_ui"), QStringLiteral("browse_menu"));
            WhenModalUp("TBrowseAreaForm", [&](QWidget *again) {
                // Back must bring up the same window object, with its selection intact, rather
                // than a new one.
                sameWindow = again == first;
                for (const TBrowseEntry &e : static_cast<TBrowseAreaForm *>(again)->selection())
                    kept << e.text;
                static_cast<TBrowseAreaForm *>(again)->CancelButton->click();
            });
            menu->BackButton->click();
        });
        QTest::keyClick(form->SearchEdit, Qt::Key_Return);   // OK adds the found area
    });
    // Cancel in the reopened window ends BrowseAreas with MrCancel. The selection is still kept in
    // ctx.browseSelection, and the collection's FBrowseOpen flag is cleared.
    QCOMPARE(browser.BrowseAreas(Db().Countries(), top), int(MrCancel));
    QVERIFY(sameWindow);
    QCOMPARE(menuHeader, QStringLiteral("From Selected Countries"));
    QCOMPARE(kept, QStringList{QStringLiteral("United States")});
    QCOMPARE(ctx.browseSelection.size(), 1);
    QCOMPARE(ctx.browseSelection.first().obj, int(UsCountryIdx));
    QVERIFY(!Db().Countries().FBrowseOpen);
}

void TestDialogs::menuCommandsPerCollection()
{
    using T = TBrowseMenu::Tag;
    TAreaBrowser browser(ctx, nullptr);
    TPlainArea top;
    // At the top level every collection can be browsed, but nothing is selected to add or to
    // average.
    TBrowseMenuState st = browser.BrowseMenuState(top);
    QCOMPARE(st.header, QStringLiteral("From The Entire Database:"));
    QVERIFY(st.enabled[T::Cities] && st.enabled[T::UserAverages] && st.enabled[T::Radius]);
    QVERIFY(!st.enabled[T::AddToTable] && !st.enabled[T::CreateAverage]);

    TCountries &countries = Db().Countries();
    // Sets up an open countries browse with the United States selected.
    countries.FBrowseOpen = true;
    countries.FBrowseSelection = {{QStringLiteral("United States"), UsCountryIdx}};
    // Areas go into the table only while a table screen is shown.
    QVERIFY(!browser.BrowseMenuState(countries).enabled[T::AddToTable]);
    // A stub table target is enough to turn AddToTable on.
    struct : ICityTableTarget {
        bool AddCityByIndex(int) override { return true; }
    } table;
    ctx.cityTable = &table;
    // Clears the pointer before the local table goes out of scope.
    const auto noTable = qScopeGuard([this] { ctx.cityTable = nullptr; });
    st = browser.BrowseMenuState(countries);
    // With countries open, Countries itself and user averages are off. Counties is on for the
    // United States selection and turns off once France is selected.
    QVERIFY(!st.enabled[T::Countries] && st.enabled[T::Counties] && !st.enabled[T::UserAverages]);
    QVERIFY(st.enabled[T::AddToTable] && st.enabled[T::CreateAverage]);
    countries.FBrowseSelection = {{QStringLiteral("France"), 34}};
    QVERIFY(!browser.BrowseMenuState(countries).enabled[T::Counties]);
    // While an average is being picked, adding to the table, creating an average and radius search
    // are all off.
    ctx.pickingForAverage = true;
    st = browser.BrowseMenuState(countries);
    QVERIFY(!st.enabled[T::AddToTable] && !st.enabled[T::CreateAverage] && !st.enabled[T::Radius]);
    // Undoes the flag set above.
    countries.FBrowseOpen = false;

    TCountyArea county;
    st = browser.BrowseMenuState(county);
    // For a county collection, States and Counties stay on while Countries and Cities are off.
    QVERIFY(!st.enabled[T::Countries] && !st.enabled[T::Cities] && st.enabled[T::States] && st.enabled[T::Counties]);
}

void TestDialogs::cityChosenByKeyboardThroughBrowser()
{
    TAreaBrowser browser(ctx, nullptr);
    QString title;
    WhenModalUp("TBrowseMenu", [&](QWidget *m) {
        WhenModalUp("TBrowseAreaForm", [&](QWidget *w) {
            auto *form = static_cast<TBrowseAreaForm *>(w);
            title = form->pnlTitle->text();
            QTest::keyClicks(form->SearchEdit, QStringLiteral("tor"));
            // Down from the search field moves focus into the grid, onto the match Toronto.
            QTest::keyClick(form->SearchEdit, Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), form->StringGrid1);
            QCOMPARE(form->StringGrid1->currentIndex().data().toString(), QStringLiteral("Toronto, Ontario"));
            QTest::keyClick(form->StringGrid1, Qt::Key_Return);
        });
        auto *menu = static_cast<TBrowseMenu *>(m);
        // The menu opens with focus on Countries; three Tabs reach Cities, and Space presses it.
        QCOMPARE(QApplication::focusWidget(), menu->button(TBrowseMenu::Countries));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), menu->button(TBrowseMenu::Cities));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    TCityDataRecord city;
    QCOMPARE(browser.GetCityFromBrowser(city, true), int(MrOk));
    QCOMPARE(city.city, QStringLiteral("Toronto"));
    QCOMPARE(title, QStringLiteral("All KVO Cities In Database"));
    // The flag is cleared once the choice has been returned.
    QVERIFY(!Db().Cities().FBrowseReturn);
    // The listing numbered the grid; the index is whole again afterwards.
    for (int i = 1; i <= Db().Cities().GetAreaCount(); ++i)
        QCOMPARE(Db().Cities().IndexEntry(i)->listIdx, i);
}

void TestDialogs::averageCreatedFromBrowser()
{
    TAreaBrowser browser(ctx, nullptr);
    TPlainArea top;
    WhenModalUp("TBrowseAreaForm", [&](QWidget *w) {
        auto *form = static_cast<TBrowseAreaForm *>(w);
        // Each name is typed and added in turn, so the selection then holds two cities.
        for (const char *name : {"LONG", "LOS"}) {
            QTest::keyClicks(form->SearchEdit, QLatin1String(name));
            form->AddButton->click();
        }
        QCOMPARE(form->selection().size(), 2);
        WhenModalUp("TBrowseMenu", [&](QWidget *m) {
            auto *menu = static_cast<TBrowseMenu *>(m);
            QCOMPARE(menu->ListHeaderLabel->text(), QStringLiteral("From Selected Cities"));
            WhenModalUp("TGetUserDefForm", [](QWidget *d) {
                auto *dlg = static_cast<TGetUserDefForm *>(d);
                QCOMPARE(dlg->Edit1->maxLength(), 24);
                QTest::keyClicks(dlg->Edit1, QStringLiteral("Coast Pair"));
                dlg->OkButton->click();
            });
            // CreateAverage opens the naming dialog, which takes at most 24 characters.
            menu->button(TBrowseMenu::CreateAverage)->click();
        });
        form->OkButton->click();
    });
    // OK in the browse window opens the menu, and the new average becomes the browse result.
    QCOMPARE(browser.BrowseAreas(Db().Cities(), top), int(MrOk));
    int idx = 0;
    // The new average is found among the cities with the suffix ", User-Defined", and
    // FBrowseResult holds its index.
    QVERIFY(Db().FindCity(QStringLiteral("Coast Pair, User-Defined"), idx, false, true));
    QCOMPARE(Db().Cities().FBrowseResult, idx);
    QStringList areas;
    int count = 0, del = -1;
    QVERIFY(Db().UserAve().FindUserDefList(QStringLiteral("Coast Pair"), areas, count, del) >= 0);
    QCOMPARE(count, 2);
    // Each stored area starts with the AreaCities kind character; LONG matched Long Beach.
    QCOMPARE(areas.first(), QChar(AreaCities) + QStringLiteral("Long Beach, California"));
}

void TestDialogs::averageNamingRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("short") << "A" << "Name must be two or more characters in length.";
    // The slot puts Lost Places in memory first, so this name is already taken.
    QTest::newRow("in use") << "Lost Places" << "This name is already being used.";
    QTest::newRow("comma") << "Big, Apple" << "Commas are not allowed in User-Defined Average names.";
    QTest::newRow("quote") << "Bob's" << "Quotes are not allowed in User-Defined Average names.";
    QTest::newRow("good") << "West Coast" << "";
}

void TestDialogs::averageNamingRules()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    Db().UserAve().AddToMemory(QStringLiteral("Lost Places"), TcolDataType(), 38, 195);
    TGetUserDefForm dlg(nullptr, ctx, 24);
    dlg.show();
    QTest::keyClicks(dlg.Edit1, name);
    dlg.OkButton->click();
    // A rejected name leaves the dialog open with result 0 and exactly one message; a good name is
    // accepted without any message.
    QCOMPARE(dlg.result(), message.isEmpty() ? int(QDialog::Accepted) : 0);
    QCOMPARE(messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
}

// --- ZIP search -------------------------------------------------------------------

void TestDialogs::zipSearch_data()
{
    // zip is the code of the record found, area the grid's first cell, message any message shown,
    // and canadian whether the Canadian note is visible.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("canadian");
    QTest::newRow("exact") << "10001" << int(ALL_AREAS) << "10001" << "New York City, New York" << "" << false;
    // Blanks are dropped and letters upper-cased before the search.
    QTest::newRow("blank inside") << "k1a 0b1" << int(ALL_AREAS) << "K1A0B1" << "Toronto, Ontario" << "" << true;
    // Halving over 10001 11201 90001 K1A0B1 M5V2T6 stops at 11201.
    QTest::newRow("between two") << "10500" << int(ALL_AREAS) << "11201" << "Brooklyn, New York" << "" << false;
    // US_ONLY still finds the Canadian record but does not offer it: there is no area, and OK
    // stays disabled.
    QTest::newRow("hidden by option") << "K1A 0B1" << int(US_ONLY) << "K1A0B1" << ""
                                      << "KVO Closest Matching Area is not available.  Please see Options menu." << false;
    // A field of blanks only counts as empty.
    QTest::newRow("empty") << "   " << int(ALL_AREAS) << "" << "" << "Please enter a Zip Code" << false;
    // Codes of a kind or district the table does not hold never answer a
    // distant area.
    QTest::newRow("uk code, no uk records") << "SW1A 1AA" << int(ALL_AREAS) << "" << ""
                                            << "ZIP Code not found." << false;
    QTest::newRow("canadian code of another province") << "V6B 1A1" << int(ALL_AREAS) << "" << ""
                                                       << "ZIP Code not found." << false;
    QTest::newRow("not a postal code") << "HELLO" << int(ALL_AREAS) << "" << "" << "ZIP Code not found." << false;
    QTest::newRow("canadian code of the same district") << "K1A 0B2" << int(ALL_AREAS) << "K1A0B1"
                                                        << "Toronto, Ontario" << "" << true;
}

void TestDialogs::zipSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, option);
    QFETCH(QString, zip);
    QFETCH(QString, area);
    QFETCH(QString, message);
    QFETCH(bool, canadian);
    // Sets which areas the search may offer, ALL_AREAS or US_ONLY.
    Db().SetShowAreaOption(TAreaDataOptions(option));
    TZipSearchForm form(nullptr, ctx, TZipTable::PathIn(libDir.path()));
    // Shown, so that isVisible on the Canadian label reflects the search.
    form.show();
    QTest::keyClicks(form.ZipEdit, typed);
    QCOMPARE(form.ZipEdit->text(), typed.toUpper());
    QTest::keyClick(form.ZipEdit, Qt::Key_Return);   // "&Search" is the default button
    // FRec keeps the record found, blank when there is none.
    QCOMPARE(form.FRec.zip, zip);
    QCOMPARE(form.Grid->item(0, 0)->text(), area);
    QCOMPARE(form.OkButton->isEnabled(), !area.isEmpty());
    QCOMPARE(form.lblCanadianMessage->isVisible(), canadian);
    QCOMPARE(messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
    if (!area.isEmpty()) {
        // AreaIndex is the city carrying the record's code, or -1 when nothing is offered.
        QCOMPARE(form.AreaIndex, Db().Cities().FindKvoNum(form.FRec.kvoCityCode));
        QCOMPARE(form.Grid->item(0, 1)->text(),
                 QStringLiteral("PO ") + zip + (canadian ? QStringLiteral(", Ontario") : QStringLiteral(", New York")));
        if (canadian)
            SaveScreenshot(&form, QStringLiteral("areas_ui"), QStringLiteral("zip_search"));
    } else {
        QCOMPARE(form.AreaIndex, -1);
    }
}

void TestDialogs::zipSearchWithoutTable()
{
    // An empty table finds nothing.
    WriteZipTable(QByteArray());
    TZipCodeFileRec rec;
    TZipTable empty(TZipTable::PathIn(libDir.path()));
    // Search on an empty table returns false.
    QVERIFY(!empty.Search(QStringLiteral("10001"), rec));

    // The city dialog stays open when the table is missing, and when there
    // is no library at all.
    QFile::remove(libDir.filePath(QStringLiteral("lm/zipdata.dat")));
    TInpCity inp(ctx, true);
    TInputCityForm form(nullptr, ctx, inp);
    form.show();
    // Enabled by hand so the click goes through.
    form.ZipSearchButton->setEnabled(true);
    form.ZipSearchButton->click();
    QVERIFY(form.isVisible());
    QCOMPARE(messages->shown.size(), 1);
    // With the file gone, the click shows one error and the city dialog stays open.
    QVERIFY(messages->shown.first().startsWith(QStringLiteral("Error opening file: ")));
    // With no library at all, a second click adds no message, so the count stays at 1.
    ctx.locateLibrary = [] { return QString(); };
    form.ZipSearchButton->click();
    QVERIFY(form.isVisible());
    QCOMPARE(messages->shown.size(), 1);

    // With the table back, the found area becomes the dialog's answer.
    WriteZipTable(ZipRecords({{"90001", Code("Los Angeles")}}));
    ctx.locateLibrary = [this] { return libDir.path(); };
    WhenModalUp("TZipSearchForm", [](QWidget *w) {
        auto *zip = static_cast<TZipSearchForm *>(w);
        QTest::keyClicks(zip->ZipEdit, QStringLiteral("90001"));
        QTest::keyClick(zip->ZipEdit, Qt::Key_Return);
        // Return searches and Return on OK accepts; the city dialog then accepts with that city.
        QTest::keyClick(zip->OkButton, Qt::Key_Return);
    });
    form.ZipSearchButton->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(inp.theCity.city, QStringLiteral("Los Angeles"));
}

// --- radius -------------------------------------------------------------------------

void TestDialogs::milesAndKilometres_data()
{
    // field is the edit typed into; other is the text the other edit must then show.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("other");
    // 100 miles is 160.9 km, shown as 161; 100 km is 62.1 miles, shown as 62.
    QTest::newRow("100 miles") << "MilesEdit" << "100" << "161";
    QTest::newRow("100 km") << "KMEdit" << "100" << "62";
    // 1000 miles is 1609.3 km, shown with a comma grouping as 1,609.
    QTest::newRow("1000 miles") << "MilesEdit" << "1000" << "1,609";
    // Text that is not a number gives 0 in the other field.
    QTest::newRow("letters") << "MilesEdit" << "abc" << "0";
}

void TestDialogs::milesAndKilometres()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, other);
    QCOMPARE(MilesToKilometres(100), 161);
    QCOMPARE(KilometresToMiles(100), 62);
    // Created with no centre and 25 miles, so the km field starts at 40, since 25 × 1.609 = 40.2.
    TAreaRadiusForm form(nullptr, ctx, nullptr, 25);
    QCOMPARE(form.MilesEdit->text(), QStringLiteral("25"));
    QCOMPARE(form.KMEdit->text(), QStringLiteral("40"));
    QLineEdit *edit = field == QLatin1String("MilesEdit") ? form.MilesEdit : form.KMEdit;
    QLineEdit *follower = edit == form.MilesEdit ? form.KMEdit : form.MilesEdit;
    // Selecting all first makes the typing replace the starting value.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);   // the field typed in is left as typed
    QCOMPARE(follower->text(), other);
}

void TestDialogs::radiusInputChecked_data()
{
    QTest::addColumn<bool>("withCentre");
    QTest::addColumn<QString>("miles");
    QTest::addColumn<QString>("message");
    QTest::newRow("no centre") << false << "25" << "No area specified.";
    QTest::newRow("zero") << true << "0" << "Radius must be a value greater than zero.";
    // Letters read as no value and get the same message as zero.
    QTest::newRow("letters") << true << "xyz" << "Radius must be a value greater than zero.";
    // A comma grouping is accepted: 1,000 reads as 1000.
    QTest::newRow("good") << true << "1,000" << "";
}

void TestDialogs::radiusInputChecked()
{
    QFETCH(bool, withCentre);
    QFETCH(QString, miles);
    QFETCH(QString, message);
    TCityPtr centre = nullptr;
    QVERIFY(Db().Cities().FindArea(QStringLiteral("Los Angeles"), centre, false, false));
    TAreaRadiusForm form(nullptr, ctx, withCentre ? centre : nullptr, 25);
    form.show();
    // Activated so that focus can be checked after a rejection.
    Activate(&form);
    form.MilesEdit->setText(miles);
    form.OkButton->click();
    QCOMPARE(form.result(), message.isEmpty() ? int(QDialog::Accepted) : 0);
    QCOMPARE(messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(messages->kinds.first(), TUserMessages::Kind::Error);
        // Focus goes to the field at issue: the area field when there is no centre, otherwise the
        // miles field.
        QCOMPARE(QApplication::focusWidget(), withCentre ? form.MilesEdit : form.AreaEdit);
    } else {
        QCOMPARE(form.miles(), 1000);
    }
}

void TestDialogs::radiusListThroughMenu()
{
    // An average in memory; the radius listing still shows only the three cities of the fixture.
    Db().UserAve().AddToMemory(QStringLiteral("Valley"), TcolDataType(), 38, 195);
    TAreaBrowser browser(ctx, nullptr);
    TPlainArea top;
    QString title;
    QStringList listed;
    bool flagWhileOpen = false;
    WhenModalUp("TBrowseMenu", [&](QWidget *m) {
        WhenModalUp("TAreaRadiusForm", [&](QWidget *r) {
            auto *radius = static_cast<TAreaRadiusForm *>(r);
            // radiusSetup is set while the radius dialog is up and cleared afterwards.
            flagWhileOpen = ctx.radiusSetup;
            WhenModalUp("TInputCityForm", [](QWidget *w) {
                auto *form = static_cast<TInputCityForm *>(w);
                QCOMPARE(form->windowTitle(), QStringLiteral("Input City"));
                QTest::keyClicks(form->Edit1, QStringLiteral("os a"));
                QTest::keyClick(form->Edit1, Qt::Key_Return);
            });
            // Typing L in the area field brings up the city dialog titled "Input City", where "os
            // a" picks Los Angeles.
            QTest::keyClick(radius->AreaEdit, Qt::Key_L);
            QCOMPARE(radius->AreaEdit->text(), QStringLiteral("Los Angeles, California"));
            SaveScreenshot(radius, QStringLiteral("areas_ui"), QStringLiteral("radius"));
            WhenModalUp("TBrowseAreaForm", [&](QWidget *w) {
                auto *form = static_cast<TBrowseAreaForm *>(w);
                title = form->pnlTitle->text();
                for (const TBrowseEntry &e : form->gridModel()->entries())
                    listed << e.text;
                SaveScreenshot(form, QStringLiteral("areas_ui"), QStringLiteral("radius_list"));
                form->CancelButton->click();
            });
            // OK opens the browse window of cities within the radius; Cancel there ends
            // AreaBrowseMenu with MrCancel.
            radius->OkButton->click();
        });
        static_cast<TBrowseMenu *>(m)->button(TBrowseMenu::Radius)->click();
    });
    QCOMPARE(browser.AreaBrowseMenu(top), int(MrCancel));
    QVERIFY(flagWhileOpen);
    QVERIFY(!ctx.radiusSetup);
    // UseAreaRadius is cleared afterwards, while ctx keeps the last radius and its centre.
    QCOMPARE(title, QStringLiteral("All KVO Cities Within 25 Miles Of Los Angeles, California"));
    QCOMPARE(listed, (QStringList{QStringLiteral("Long Beach, California"), QStringLiteral("Los Angeles, California"),
                                  QStringLiteral("Pasadena-Altadena, California")}));
    QVERIFY(!Db().Cities().UseAreaRadius);
    QCOMPARE(ctx.lastRadius, 25);
    QVERIFY(ctx.lastRadiusCentre);
}

// --- the full sample database ---------------------------------------------------------

void TestDialogs::sampleIndexScrollsToFourthLine()
{
    // The sample data from the build tree is copied into a temporary directory, so loading it
    // works on a copy.
    const QString sample = qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/data");
    QTemporaryDir copy;
    // Another test may hold the averages' lock there for a moment: the lock
    // is no part of the database.
    for (const QString &name : QDir(sample).entryList(QDir::Files))
        if (!name.endsWith(QLatin1String(".lock")))
            QVERIFY(QFile::copy(sample + QLatin1Char('/') + name, copy.filePath(name)));
    // Loaded without the recorder; ctx.raData points at it until the end of the slot.
    std::unique_ptr<TRaData> big = TRaData::Load(copy.path());
    ctx.raData = big.get();
    TInpCity inp(ctx, true);
    TInputCityForm form(nullptr, ctx, inp);
    form.resize(500, 400);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(inp.Count() > 5000);
    QTest::keyClicks(form.Edit1, QStringLiteral("san f"));
    const int row = form.currentRow();
    // The match must lie below the first lines, so scrolling has to move; the line above it must
    // not match, which makes it the first match.
    QVERIFY(row > 3);
    QVERIFY(AreaKey(inp.ItemText(row)).startsWith(QStringLiteral("SAN F")));
    QVERIFY(!AreaKey(inp.ItemText(row - 1)).startsWith(QStringLiteral("SAN F")));
    // Scrolled so that three lines show above the match, putting it on the fourth visible line.
    QCOMPARE(form.ListBox1->verticalScrollBar()->value(), row - 3);
    QTest::keyClick(form.Edit1, Qt::Key_End);
    // End in the field, then End in the list, reaches the last line.
    QTest::keyClick(form.ListBox1, Qt::Key_End);
    QCOMPARE(form.currentRow(), inp.Count() - 1);
    SaveScreenshot(&form, QStringLiteral("areas_ui"), QStringLiteral("input_city_sample"));
    // Points ctx back at the fixture database before big is destroyed.
    ctx.raData = db.get();
}

// Creates a QApplication, which the widgets need.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
