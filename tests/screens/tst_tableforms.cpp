/*
 * Drives the cost-of-living and per-diem table screens through a fake main window, real widgets
 * and simulated input. A fixture builds the sample database, a table, its file handler and one
 * screen; the screen's dialogs are replaced by callbacks that record what was asked (picks,
 * prompts) and answer from fields the test sets beforehand (nextArea, nextCountry, inputs). Each
 * test then clicks, types or triggers menu actions and checks the table, the grid model, the
 * merged menus or the written files. Grid row r shows table row r−1: row 0 is the base area and
 * row 1 the headings. The grid model's row r holds table row r+1.
 */
#include "common/widgettest.h"
#include "formfixture.h"

#include "areas/cities.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/userave.h"
#include "base/settings.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "screens/table/citytable.h"
#include "screens/table/citytablefile.h"
#include "screens/ui/coltableform.h"
#include "screens/ui/inclevform.h"
#include "screens/ui/twocityform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPdfDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// The main window as the table screens see it: File, Edit and View menus
// and the status bar's file panel.
class TTableMainWindow : public TFakeMainWindow
{
public:
    // The extra separator, Print and Counties entries give the screen's merged items fixed places
    // to go. The menu counts checked after the screen closes are these starting counts.
    TTableMainWindow()
    {
        edit->addSeparator();
        file.addAction(QStringLiteral("&Print"));
        view.addAction(QStringLiteral("&Counties"));
    }
    // The screens look their menus up by caption. File and View come from this class, and the
    // rest, such as Edit, from the base fake.
    QMenu *topMenu(const QString &caption) const override
    {
        // topMenu is const but must hand out a menu the screen can change, hence the const_cast.
        if (caption == QLatin1String("&File"))
            return const_cast<QMenu *>(&file);
        if (caption == QLatin1String("&View"))
            return const_cast<QMenu *>(&view);
        return TFakeMainWindow::topMenu(caption);
    }
    // Only panel 2, the file panel, is kept. The tests read the "File: …" text from it.
    void setStatusText(int panel, const QString &text) override
    {
        if (panel == 2)
            status = text;
    }
    QMenu file{QStringLiteral("&File")};
    QMenu view{QStringLiteral("&View")};
    QString status;
};

// Hands key presses and releases to the screen before its controls, as the
// main window does.
class TKeyRouter : public QObject
{
public:
    // Installed on the whole application, so it sees key events before any control in the screen
    // does. The destructor removes it again, so each router lives only as long as its test needs.
    explicit TKeyRouter(TChildForm *form) : form_(form) { qApp->installEventFilter(this); }
    ~TKeyRouter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        // Only events for the focused widget inside this screen are routed. A key that a control
        // ignores travels up to its parents, and the focus check keeps such a key from reaching
        // the screen a second time.
        if (w && w->window() == form_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            && w == QApplication::focusWidget()) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The screen's result is passed on: true consumes the key, so the grid never sees it.
            return event->type() == QEvent::KeyPress ? form_->FormKeyPress(key) : form_->FormKeyUp(key);
        }
        return false;
    }

private:
    TChildForm *form_;
};

// The sample database with a table and one of its screens on it; the
// dialogs answer from fields the tests set.
class TTableFixture : public TScreenFixture
{
public:
    // The defaults open the screen on the same two areas as the two-city cycle, so the table
    // starts with the US average as its base and Canada at row 1.
    explicit TTableFixture(bool perDiem = false, const QString &base = QStringLiteral("United States Average"),
                           const QString &dest = QStringLiteral("Canada Average"))
    {
        cycle->SetAreas(Area(base, true), Area(dest, false));
        report.SetDataDate(db->Countries().DataDate());
        // Reports are written into a folder of their own, with the templates.
        report.programDir = dir.path();
        for (const char *t : {"coltable.prt", "pdiemtbl.prt"})
            QFile::copy(SampleDir() + QLatin1Char('/') + QLatin1String(t), dir.filePath(QLatin1String(t)));
        // Records "tag:first key" for each area pick and answers with nextArea. An empty nextArea
        // makes the pick count as cancelled.
        services.chooseArea = [this](QWidget *, int cityTag, const QString &firstKey, TCityDataRecord &chosen) {
            picks << QStringLiteral("%1:%2").arg(cityTag).arg(firstKey);
            chosen = nextArea;
            return !chosen.isEmpty();
        };
        services.chooseCountry = [this](QWidget *, bool) { return nextCountry; };
        // Answers prompts in order from inputs. When the list runs out, the next prompt counts as
        // cancelled.
        services.inputText = [this](QWidget *, const QString &prompt, QString &text) {
            prompts << prompt;
            if (inputs.isEmpty())
                return false;
            text = inputs.takeFirst();
            return true;
        };
        // The order matters: the file handler needs the table, and the screen needs both.
        table = std::make_unique<TCityTable>(*ctx);
        table->SetComparison(cycle.get());
        file = std::make_unique<TCityTableFile>(*table);
        Open(perDiem);
    }
    // The screen is deleted here, before the main window and the other members it uses go away.
    ~TTableFixture() { delete form; }

    // Replaces any open screen, so one fixture can test both kinds in turn. The per-diem screen is
    // a TCOLTableForm too, so both kinds fit the same pointer.
    void Open(bool perDiem)
    {
        delete form;
        form = perDiem ? new TPerDiemTableForm(&main, report, *ctx, *table, *file, services)
                       : new TCOLTableForm(&main, report, *ctx, *table, *file, services);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }
    void Click(int col, int row)
    {
        QTest::mouseClick(form->CellWidget(row), Qt::LeftButton, {}, form->CellRect(col, row).center());
    }
    QString Name(int row) const { return table->AreaName(row); }
    // The rows go into the table directly, not through the screen, so the screen is redrawn to
    // show them.
    void Fill(const QStringList &prefixes)
    {
        for (int i = 0; i < prefixes.size(); ++i)
            table->PutDestCity(Area(prefixes[i], false), i + 1);
        form->Redraw();
    }

    QTemporaryDir dir;
    TTableMainWindow main;
    TReportContext report{*messages};
    TTestScreenServices services{report};
    std::unique_ptr<TCityTable> table;
    std::unique_ptr<TCityTableFile> file;
    TCOLTableForm *form = nullptr;
    TCityDataRecord nextArea;
    int nextCountry = 0;
    QStringList picks;
    QStringList inputs;
    QStringList prompts;
};

// Rows 1–4 after Fill: Beverly Hills, Toronto, India Average, United Kingdom.
const QStringList kFour = {QStringLiteral("Beverly Hills, California"), QStringLiteral("Toronto, Ontario"),
                           QStringLiteral("India Average"), QStringLiteral("United Kingdom")};
} // namespace

class TestTableForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensFromTheTwoCityAreas();
    void typedKeys_data();
    void typedKeys();
    void mouseOnDataRows();
    void fixedRowClicks();
    void valueTypeAndSortMenus();
    void printPreview_data();
    void printPreview();
    void incomeLevelsDialog();
    void insertAndDeleteRows();
    void clipboardLines();
    void averagesReloadAfterTheEditor_data();
    void averagesReloadAfterTheEditor();
    void fileMenuAndTaxResidency();
    void perDiemScreen();
    void pdfExportPagesAndEmail();
    void batchExport();
    void screenshots();

private:
    QTemporaryDir config_;
};

// Settings go to a private folder, and one fixed font keeps text widths the same from machine to
// machine for the pictures and pages.
void TestTableForms::initTestCase()
{
    // Settings stay in a folder of the test's own.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
}

// A new screen takes its rows from the two-city areas and merges its menu items in. Closing it
// takes them out again.
void TestTableForms::opensFromTheTwoCityAreas()
{
    TTableFixture f;
    QCOMPARE(f.table->BaseCityName(), QStringLiteral("United States Average, United States"));
    QCOMPARE(f.table->GetLastRow(), 1);
    QCOMPARE(f.Name(1), QStringLiteral("Canada Average, Canada"));
    QCOMPARE(f.table->CurrencyId(), int(UsCountryIdx));
    QVERIFY(!f.table->Modified());
    QCOMPARE(f.form->SelRow(), 1);
    // The screen's items are merged into the main menus at their places.
    const QList<QAction *> edit = f.main.edit->actions();
    QCOMPARE(edit.at(5)->text(), QStringLiteral("&Income Levels"));
    QCOMPARE(f.main.file.actions().first()->text(), QStringLiteral("&Load"));
    QCOMPARE(f.main.view.actions().first()->text(), QStringLiteral("&Sort Rows"));
    QCOMPARE(f.form->ValueTypeLabel->text(), QStringLiteral("Annual Costs"));
    QCOMPARE(f.form->TaxResidencyLabel->text(), f.ctx->taxResidency.name);
    // Closing the screen takes its items out of the menus again.
    delete f.form;
    f.form = nullptr;
    // Back to the fake window's own counts: no item of the closed screen stays in Edit or View.
    QCOMPARE(f.main.edit->actions().size(), 6);
    QCOMPARE(f.main.view.actions().size(), 1);
}

// A typed letter opens the area picker with that letter, capitalised, as the first key; digits and
// punctuation open nothing. Tag 1 means a comparison row; tag 0 is used for the base.
void TestTableForms::typedKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("picks");
    QTest::newRow("letter") << QStringLiteral("h") << QStringList{QStringLiteral("1:H")};
    QTest::newRow("capital") << QStringLiteral("T") << QStringList{QStringLiteral("1:T")};
    QTest::newRow("digit and punctuation") << QStringLiteral("5,.") << QStringList{};
    // A fast typist's letters all reach the dialog, not only the first.
    QTest::newRow("typed fast") << QStringLiteral("atlan") << QStringList{QStringLiteral("1:Atlan")};
}

// Types into the grid through the key router, then waits out the type-ahead delay before the
// picker is called.
void TestTableForms::typedKeys()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, picks);
    TTableFixture f;
    TKeyRouter router(f.form);
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    f.nextArea = f.Area(QStringLiteral("Toronto"), false);
    f.form->SelectRow(1);
    f.form->Grid->setFocus();
    QTest::keyClicks(f.form->Grid, keys);
    // The dialog opens once the typing pauses.
    QTest::qWait(TCOLTableForm::TypeAheadMs * 2);
    QTRY_COMPARE(f.picks, picks);
    if (picks.isEmpty()) {
        QCOMPARE(f.table->GetLastRow(), 1);
        return;
    }
    // Inserted at the selected row, pushing the others down; the selection
    // moves on to the next row.
    QCOMPARE(f.Name(1), QStringLiteral("Toronto, Ontario"));
    QCOMPARE(f.Name(2), QStringLiteral("Canada Average, Canada"));
    QCOMPARE(f.form->SelRow(), 2);
    QVERIFY(f.table->Modified());
}

// Two clicks open the picker on a row: the first selects it, the second opens it. A double click
// opens it straight away.
void TestTableForms::mouseOnDataRows()
{
    TTableFixture f;
    f.Fill(kFour);
    f.nextArea = f.Area(QStringLiteral("India Average"), false);
    f.form->SelectRow(1);
    // The area cell of another row only selects it...
    f.Click(1, 4);
    QCOMPARE(f.form->SelRow(), 3);
    QVERIFY(f.picks.isEmpty());
    // ...of the selected row it opens the picker; a duplicate asks first
    // (the recorder answers Yes).
    f.Click(1, 4);
    // Opened by a mouse click, the picker has no first key: "1:".
    QCOMPARE(f.picks, QStringList{QStringLiteral("1:")});
    QCOMPARE(f.Name(3), QStringLiteral("India Average, India"));
    // The new India row goes in at row 3 and pushes the one already there down to row 4.
    QCOMPARE(f.Name(4), QStringLiteral("India Average, India"));
    QVERIFY(f.messages->asked.last().contains(QStringLiteral("has already been entered at row 3")));
    // A value cell of the selected row does not.
    f.picks.clear();
    // SelRow() + 1 is the grid row of the selected table row. A click on its value column 3 opens
    // nothing.
    f.Click(3, f.form->SelRow() + 1);
    QVERIFY(f.picks.isEmpty());
    // A double click opens it on any row.
    const QRect r = f.form->CellRect(4, 7);
    QTest::mouseClick(f.form->CellWidget(7), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(f.form->CellWidget(7), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(f.form->CellWidget(7), Qt::LeftButton, {}, r.center());
    QCOMPARE(f.picks.size(), 1);
}

// Clicks on the two fixed grid rows: the base-area row and the heading row.
void TestTableForms::fixedRowClicks()
{
    TTableFixture f;
    f.Fill(kFour);
    // Row 0 chooses the base area: the table takes it and its currency, and
    // the program keeps it after the screen closes.
    f.nextArea = f.Area(QStringLiteral("Toronto"), true);
    f.Click(1, 0);
    QCOMPARE(f.picks, QStringList{QStringLiteral("0:")});
    QCOMPARE(f.table->BaseCityName(), QStringLiteral("Toronto, Ontario"));
    QCOMPARE(f.table->CurrencyId(), int(f.nextArea.cntryIdx));
    QVERIFY(f.table->Modified());
    QVERIFY(!f.form->RestoreGlobalBaseCity);
    delete f.form;
    f.form = nullptr;
    // The cycle's base follows the screen's base even after the screen is gone, because
    // RestoreGlobalBaseCity was left false.
    QCOMPARE(f.cycle->Base().city, f.nextArea.city);

    // A level heading opens the levels and currency pop-up; the area
    // heading does not.
    f.Open(false);
    f.Click(1, 1);
    QVERIFY(!f.form->LevelsAndCurrencyPopup->isVisible());
    f.Click(3, 1);
    QTRY_VERIFY(f.form->LevelsAndCurrencyPopup->isVisible());
    f.form->LevelsAndCurrencyPopup->hide();
    // "Change Currency" goes through the currency dialog.
    f.nextCountry = UsCountryIdx;
    // The pop-up is hidden first, so its action can be triggered straight away with no menu
    // waiting to close.
    f.form->LevelsAndCurrencyPopup->actions().at(1)->trigger();
    QCOMPARE(f.table->CurrencyId(), int(UsCountryIdx));
    // Back to US dollars, the first level reads 20,000 again.
    QCOMPARE(f.table->Earn(1).v.toLongDouble(), 20000.0L);
}

// The value-type label and the Sort menu, whose ticks are worked out each time it is about to
// open.
void TestTableForms::valueTypeAndSortMenus()
{
    TTableFixture f;
    f.Fill(kFour);
    QTest::mouseClick(f.form->ValueTypeLabel, Qt::LeftButton);
    QTRY_VERIFY(f.form->ValueTypePopup->isVisible());
    f.form->ValueTypePopup->hide();
    f.form->ValueTypePopup->actions().at(0)->trigger();
    QCOMPARE(f.table->ValueType(), vtPCT);
    QCOMPARE(f.form->ValueTypeLabel->text(), QStringLiteral("Percentages"));
    QVERIFY(f.form->ValueTypeItems.at(0)->isChecked());
    // Percentages show one decimal.
    const QString cell = f.form->GridModel().index(0, 7).data().toString();
    QVERIFY2(cell.contains(QLatin1Char('.')) && cell.section(QLatin1Char('.'), 1).size() == 1, qPrintable(cell));

    // The rows as filled are in no order: no key is ticked.
    emit f.form->SortMenu->aboutToShow();
    for (QAction *a : f.form->SortItems)
        QVERIFY2(!a->isChecked(), qPrintable(a->text()));
    // Level items carry the levels; sorting by the average, descending, then
    // ascending by the same column.
    QCOMPARE(f.form->SortItems.at(1)->text(), QStringLiteral("20,000 Column"));
    f.form->DescendingItem->trigger();
    f.form->SortItems.at(6)->trigger();
    QCOMPARE(f.table->SortIndex(), 6);
    QVERIFY(!f.table->SortAscend());
    for (int row = 1; row < 4; ++row)
        QVERIFY(f.table->Cell(row, 6).toLongDouble() >= f.table->Cell(row + 1, 6).toLongDouble());
    f.form->AscendingItem->trigger();
    QCOMPARE(f.table->SortIndex(), 6);
    for (int row = 1; row < 4; ++row)
        QVERIFY(f.table->Cell(row, 6).toLongDouble() <= f.table->Cell(row + 1, 6).toLongDouble());
    emit f.form->SortMenu->aboutToShow();
    QVERIFY(f.form->SortItems.at(6)->isChecked());
    // A row put out of its place takes the tick away again.
    f.table->PutDestCity(f.Area(QStringLiteral("Beverly Hills"), false), 9);
    emit f.form->SortMenu->aboutToShow();
    QVERIFY(!f.form->SortItems.at(6)->isChecked());
}

void TestTableForms::printPreview_data()
{
    QTest::addColumn<bool>("perDiem");
    QTest::addColumn<QString>("title");
    QTest::newRow("cost table") << false << "Print Preview: Printing COL Table";
    QTest::newRow("per diems") << true << "Print Preview: Printing Per Diem Table";
}

// File > Print Preview shows the table's report, as on the two-city screen.
void TestTableForms::printPreview()
{
    QFETCH(bool, perDiem);
    QFETCH(QString, title);
    TTableFixture f(perDiem);
    f.Fill(kFour);
    QString shown;
    WhenModalUp("TRpcprevForm", [&shown](QWidget *w) {
        shown = w->windowTitle();
        static_cast<QDialog *>(w)->accept();
    });
    QAction *preview = f.form->findChild<QAction *>(QStringLiteral("Print Pre&view"));
    QVERIFY(preview);
    preview->trigger();
    QCOMPARE(shown, title);
    QVERIFY(f.messages->shown.isEmpty());
}

// The levels dialog in three runs: OK with no change, a refused level, and Enter in a field.
void TestTableForms::incomeLevelsDialog()
{
    TTableFixture f;
    TRecordingMessages &m = *f.messages;
    // OK without a change counts as cancelled.
    f.table->SetLevel(1, 30000);
    f.table->SetEarnRec();
    f.table->CalcAllCities();
    // Kept to show that OK with no change leaves the values as they were.
    const Real48 before = f.table->Cell(1, 1);
    WhenModalUp("TIncLevForm", [](QWidget *w) { static_cast<TIncLevForm *>(w)->OkButton->click(); });
    f.form->IncomeLevels();
    QCOMPARE(f.table->Earn(1).v.toLongDouble(), 30000.0L);
    QVERIFY(f.table->Cell(1, 1) == before);

    // A level beyond the limits is refused with the limits named; Default
    // then OK puts the default levels in and recomputes.
    WhenModalUp("TIncLevForm", [](QWidget *w) {
        auto *d = static_cast<TIncLevForm *>(w);
        d->NumEdit[1]->setText(QStringLiteral("5,000"));
        d->NumEdit[1]->setModified(true);
        d->OkButton->click();
        QVERIFY(d->isVisible());
        d->DefaultButton->click();
        d->OkButton->click();
    });
    f.form->IncomeLevels();
    QVERIFY(m.shown.contains(QStringLiteral("An income level must be 0 or between 15,080 and 999,999 US Dollars.")));
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(f.table->Earn(i).v.toLongDouble(), 20000.0L * i);
    QVERIFY(!(f.table->Cell(1, 1) == before));

    // Enter in a level takes the levels, as in every dialog.
    WhenModalUp("TIncLevForm", [](QWidget *w) {
        auto *d = static_cast<TIncLevForm *>(w);
        QVERIFY(d->OkButton->isDefault());
        d->NumEdit[0]->setFocus();
        d->NumEdit[0]->selectAll();
        QTest::keyClicks(d->NumEdit[0], QStringLiteral("25,000"));
        QTest::keyClick(d->NumEdit[0], Qt::Key_Return);
    });
    f.form->IncomeLevels();
    QCOMPARE(f.table->Earn(1).v.toLongDouble(), 25000.0L);
}

// Insert opens a blank row at the selection and pushes the rows below it down. Delete removes the
// selected row and closes the gap.
void TestTableForms::insertAndDeleteRows()
{
    TTableFixture f;
    f.Fill(kFour);
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    f.form->SelectRow(2);
    f.form->Grid->setFocus();
    QTest::keyClick(f.form->Grid, Qt::Key_Insert);
    QVERIFY(f.table->IsRowEmpty(2));
    QCOMPARE(f.Name(3), QStringLiteral("Toronto, Ontario"));
    QCOMPARE(f.table->GetLastRow(), 5);
    QTest::keyClick(f.form->Grid, Qt::Key_Delete);
    QCOMPARE(f.Name(2), QStringLiteral("Toronto, Ontario"));
    QCOMPARE(f.table->GetLastRow(), 4);
    // Delete All Cities asks first; No keeps the rows.
    f.messages->answers = {TUserMessages::Answer::No, TUserMessages::Answer::Yes};
    f.form->DeleteAllCities();
    QCOMPARE(f.table->GetLastRow(), 4);
    f.form->DeleteAllCities();
    QCOMPARE(f.table->GetLastRow(), 0);
    QCOMPARE(f.messages->asked.last(), QStringLiteral("Delete Entire Table?"));
}

// Text for the clipboard, built once with spaces and once with tabs.
void TestTableForms::clipboardLines()
{
    TTableFixture f;
    f.Fill({QStringLiteral("Toronto, Ontario"), QStringLiteral("India Average")});
    f.table->DeleteDestCity(3);
    // Row 2 is left empty between Toronto at row 1 and India at row 3.
    f.table->InsertBlankRow(2);
    f.form->SetValueType(vtPCTDIFF);
    const QStringList lines = f.form->ClipboardLines(QLatin1Char(' '));
    const int at = int(lines.indexOf(QStringLiteral("Base City: United States Average, United States")));
    QVERIFY(at > 0);
    // Space-separated lines pad the number and the name to 39 characters ("#" plus three spaces,
    // then 35 for the name). Each value takes 10 characters.
    QCOMPARE(lines.at(at + 2), QStringLiteral("#   Comparison Cities                  Base City Income Levels (US Dollars)"));
    QCOMPARE(lines.at(at + 3), QString(39, QLatin1Char(' ')) + QStringLiteral("20,000    40,000    60,000    80,000    100,000   Average"));
    QVERIFY(lines.at(at + 5).startsWith(QStringLiteral("1   Toronto, Ontario                   ")));
    // Characters 39–48 hold the first value. In percentage differences it shows one decimal.
    QCOMPARE(lines.at(at + 5).mid(39, 10).trimmed().section(QLatin1Char('.'), 1).size(), 1);
    // The empty row between gives an empty name and zeros.
    QCOMPARE(lines.at(at + 6), QStringLiteral("2") + QString(38, QLatin1Char(' ')) + QStringLiteral("0.0       ").repeated(6));
    const QStringList tabs = f.form->ClipboardLines(QLatin1Char('\t'));
    QVERIFY(tabs.contains(QStringLiteral("#\tComparison Cities\tBase City Income Levels (US Dollars)")));

    // An empty table puts nothing on the clipboard.
    // The screen copies; the main window alone shows the notice.
    QVERIFY(f.form->CopyToClipboard(QLatin1Char('\t')));
    QCOMPARE(f.main.clipboardNotices, 0);
    f.table->Clear(true);
    QVERIFY(!f.form->CopyToClipboard(QLatin1Char('\t')));
    QCOMPARE(f.messages->shown.last(), QStringLiteral("Table is empty."));
    QCOMPARE(f.main.clipboardNotices, 0);
}

void TestTableForms::averagesReloadAfterTheEditor_data()
{
    QTest::addColumn<bool>("perDiem");
    QTest::newRow("COL table") << false;
    QTest::newRow("per diem") << true;
}

// A user-defined average shown in a row must show new data after the editor changes it, once the
// screen reloads its averages.
void TestTableForms::averagesReloadAfterTheEditor()
{
    QFETCH(bool, perDiem);
    TTableFixture f(perDiem);
    const TCityDataRecord boston = f.Area(QStringLiteral("Boston"), false);
    // The average starts with Boston's data. The "Zz" name only has to be one the sample database
    // does not already use.
    f.db->UserAve().AddToMemory(QStringLiteral("Zz Trip Average"), boston.data, boston.stateIdx, boston.cntryIdx);
    TCityPtr node = nullptr;
    QVERIFY(f.db->Cities()._FindArea(QStringLiteral("Zz Trip Average, User-Defined"), node, false, true));
    f.table->PutDestCity(f.db->Cities().LoadCityColData(*node, false), 1);
    f.table->PutDestCity(f.Area(QStringLiteral("Denver"), false), 2);
    const QString denver = f.form->GridModel().index(1, 2).data().toString();
    // Column 2 differs between the rows before the edit, so the later equal values prove the
    // reload happened.
    QVERIFY(f.form->GridModel().index(0, 2).data().toString() != denver);
    // The editor gives the average Denver's data; the program then asks the
    // screen to read its averages again.
    f.db->UserAve().UpdateMemory(QStringLiteral("Zz Trip Average"), f.table->Row(2).data, f.table->Row(2).stateIdx,
                                 boston.cntryIdx);
    // Without this call the row would still show the average's old data.
    f.form->ReloadUserDefAreas();
    QCOMPARE(f.form->GridModel().index(0, 2).data().toString(), denver);
}

// File actions 0 and 1 are the screen's Load and Save, merged in ahead of the fake's Print.
void TestTableForms::fileMenuAndTaxResidency()
{
    TTableFixture f;
    f.Fill(kFour);
    const QString file = f.dir.filePath(QStringLiteral("Mine.mvt"));
    f.services.saveFileName = [&](QWidget *, const QString &) { return file; };
    f.services.loadFileName = [&](QWidget *, const QString &) { return file; };
    // File > Save writes the table and names it in the status bar.
    f.main.file.actions().at(1)->trigger();
    QVERIFY(QFile::exists(file));
    // The file panel shows the bare name in lower case.
    QCOMPARE(f.main.status, QStringLiteral("File: mine.mvt"));
    QVERIFY(!f.table->Modified());
    f.table->Clear(true);
    f.form->Redraw();
    f.main.file.actions().at(0)->trigger();
    QCOMPARE(f.table->GetLastRow(), 4);
    QCOMPARE(f.form->GridModel().index(1, 1).data().toString(), QStringLiteral("Toronto, Ontario"));

    // The tax residency label changes the country and recomputes; it stays
    // until the base area changes.
    const Real48 before = f.table->Cell(2, 5);
    f.nextCountry = f.Area(QStringLiteral("United Kingdom"), false).cntryIdx;
    QTest::mouseClick(f.form->TaxResidencyLabel, Qt::LeftButton);
    // Choosing a tax residency marks it fixed, so a change of the base area is what frees it
    // again.
    QVERIFY(f.ctx->taxResidencyFixed);
    QCOMPARE(f.form->TaxResidencyLabel->text(), f.ctx->taxResidency.name);
    QVERIFY(f.form->TaxResidencyLabel->text() != QStringLiteral("United States"));
    QVERIFY(!(f.table->Cell(2, 5) == before));
}

// The per-diem screen hides the parts that do not apply to it and shows them again once it closes.
void TestTableForms::perDiemScreen()
{
    TTableFixture f(true);
    QAction *tax = nullptr;
    for (QAction *a : f.main.edit->actions())
        if (a->text() == QLatin1String("&Tax Residency"))
            tax = a;
    // Edit > Tax Residency exists but is hidden while this screen is open.
    QVERIFY(tax && !tax->isVisible());
    QCOMPARE(f.table->TableType(), PDIEM);
    // Six columns. There is no level row above the headings (its height is 0) and no Income Levels
    // item.
    QCOMPARE(f.form->GridModel().columnCount(), 6);
    QCOMPARE(f.form->GridHeader->Row0Height(), 0);
    QVERIFY(!f.form->IncomeLevelsItem->isVisible());
    emit f.form->SortMenu->aboutToShow();
    QCOMPARE(f.form->SortItems.at(1)->text(), QStringLiteral("Column 2"));
    // The per-diem screen uses only sort items 1 to 4: 5 and 6 are hidden.
    QVERIFY(!f.form->SortItems.at(5)->isVisible() && !f.form->SortItems.at(6)->isVisible());
    // Cells are whole amounts with separators.
    const QString lodging = f.form->GridModel().index(0, 2).data().toString();
    QVERIFY2(!lodging.isEmpty() && !lodging.contains(QLatin1Char('.')), qPrintable(lodging));
    const QStringList lines = f.form->ClipboardLines(QLatin1Char(' '));
    const int at = int(lines.indexOf(QStringLiteral("Base City: United States Average, United States")));
    QCOMPARE(lines.at(at + 2), QStringLiteral("#   Comparison Cities                  (US Dollars)                  KVO Shortfall Analysis"));
    QCOMPARE(lines.at(at + 3), QString(39, QLatin1Char(' ')) + QStringLiteral("Lodging   Food/Other          ").repeated(2));
    // Row 1's first amount in the clipboard text equals the cell the grid shows.
    QVERIFY(lines.at(at + 5).startsWith(QStringLiteral("1   Canada Average, Canada             ") + lodging));
    // The heading over the first two amounts changes the currency.
    f.nextCountry = f.Area(QStringLiteral("Canada Average"), false).cntryIdx;
    // Grid row 1 is the heading row. Column 2 heads the first two amounts.
    f.Click(2, 1);
    QCOMPARE(f.table->CurrencyId(), f.nextCountry);
    delete f.form;
    f.form = nullptr;
    QVERIFY(tax->isVisible());
}

// PDF export for email: the files named and how they are passed on.
void TestTableForms::pdfExportPagesAndEmail()
{
    TTableFixture f;
    // 99 rows page cleanly: two pages of rows.
    for (int row = 2; row <= TCityTable::MaxRows; ++row)
        f.table->PutDestCity(f.Area(kFour[row % 4], false), row);
    // true asks for export only: the PDF is written, and the call to the main window carries the
    // flag.
    f.form->SendEmail(true);
    const QString pdf = f.dir.filePath(QStringLiteral("MVCOLTable.pdf"));
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(f.main.emailed.size(), 1);
    const TFakeMainWindow::EmailCall call = f.main.emailed.first();
    // The method PDF goes with the table PDF. Both are given as bare names, not full paths.
    QCOMPARE(call.files, (QStringList{QStringLiteral("MVCOLTable.pdf"), QStringLiteral("MVMethod.pdf")}));
    QCOMPARE(call.form, TEmailForm::ColTable);
    QVERIFY(call.exportOnly && !call.fullPaths);
    QPdfDocument doc;
    QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 2);
    doc.close();
    QFile::copy(pdf, ArtifactDir(QStringLiteral("tableforms")) + QStringLiteral("/MVCOLTable.pdf"));

    // Reopens as the per-diem screen. With false the email call is a real send, not only an
    // export.
    f.Open(true);
    f.form->SendEmail(false);
    QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("MVPerDiemTable.pdf"))));
    QCOMPARE(f.main.emailed.last().form, TEmailForm::PerDiem);
    QVERIFY(!f.main.emailed.last().exportOnly);
    QFile::copy(f.dir.filePath(QStringLiteral("MVPerDiemTable.pdf")),
                ArtifactDir(QStringLiteral("tableforms")) + QStringLiteral("/MVPerDiemTable.pdf"));
}

// Batch export from Ctrl+Shift+Alt+F12. An access word is asked first, then a file name, and the
// export shows a progress window that can be cancelled.
void TestTableForms::batchExport()
{
    TTableFixture f;
    TKeyRouter router(f.form);
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    f.form->Grid->setFocus();
    // Only Ctrl+Alt: nothing is asked.
    QTest::keyClick(f.form->Grid, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(f.prompts.isEmpty());
    // Cancel at the access word ends it.
    QTest::keyClick(f.form->Grid, Qt::Key_F12, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(f.prompts, QStringList{QStringLiteral("pw")});

    f.db->SetShowAreaOption(static_cast<TAreaDataOptions>(2));
    const QString out = f.dir.filePath(QStringLiteral("all.csv"));
    {
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    // Cancel in the progress window: the user's file stays, the lines
    // written so far are kept beside it and the message says where.
    QTimer cancel;
    // A zero-interval timer polls each time the event loop runs, clicks Cancel once the progress
    // window shows it, then stops.
    QObject::connect(&cancel, &QTimer::timeout, [&cancel] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btnCancel")); b && b->isVisible()) {
                b->click();
                cancel.stop();
            }
    });
    cancel.start(0);
    f.inputs = {QStringLiteral("quoll"), out};
    f.form->BatchExport();
    // The lines written before Cancel are kept in a file named after the output with ".partial"
    // appended, and the message gives that name.
    QVERIFY2(f.messages->shown.last().contains(QStringLiteral("all.csv.partial")), qPrintable(f.messages->shown.last()));
    QVERIFY(QFile::exists(out + QStringLiteral(".partial")));
    {
        QFile old(out);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old\n"));
    }

    // A wrong word asks again; the word in capitals is taken.
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    f.form->Grid->setFocus();
    f.prompts.clear();
    // A wrong word is asked again. The word in capitals is then taken, and the file name is asked
    // next.
    f.inputs = {QStringLiteral("wombat"), QStringLiteral("QUOLL"), out};
    QTest::keyClick(f.form->Grid, Qt::Key_F12, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(f.prompts, (QStringList{QStringLiteral("pw"), QStringLiteral("pw"), QStringLiteral("file name:")}));
    QCOMPARE(f.messages->shown.last(), QStringLiteral("finished."));
    QFile csv(out);
    QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromLatin1(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("city,20000,40000,60000,80000,100000,average"));
    // One header line, then one line for each area in the database.
    QCOMPARE(lines.size() - 1, f.db->Cities().GetAreaCount());
    QVERIFY(lines.at(1).endsWith(QLatin1Char(',')));
    // The table holds the last area and shows it.
    QCOMPARE(f.table->GetLastRow(), 1);
    QCOMPARE(f.form->GridModel().index(0, 1).data().toString(), f.Name(1));
}

// Saves a picture of each screen and checks the cells and the note that appear in them.
void TestTableForms::screenshots()
{
    for (const bool perDiem : {false, true}) {
        TTableFixture f(perDiem);
        f.table->PutDestCity(f.Area(QStringLiteral("Beverly Hills"), false), 2);
        f.table->PutDestCity(f.Area(QStringLiteral("India Average"), false), 3);
        f.table->PutDestCity(f.Area(QStringLiteral("Toronto"), false), 5);
        if (!perDiem)
            f.form->SetValueType(vtPCT);
        f.form->SelectRow(2);
        f.form->Redraw();
        // No shortfall shows as 0, not as an empty cell.
        if (perDiem) {
            // Both shortfall columns of row 1 show "0" when there is no shortfall.
            QCOMPARE(f.form->GridModel().index(0, 4).data().toString(), QStringLiteral("0"));
            QCOMPARE(f.form->GridModel().index(0, 5).data().toString(), QStringLiteral("0"));
        }
        // The cost table says whose household its values price.
        QCOMPARE(f.form->HouseholdNote->isVisibleTo(f.form), !perDiem);
        QCOMPARE(f.form->HouseholdNote->text(),
                 QStringLiteral("Table values assume the default household at each earnings level; see Methodology."));
        QVERIFY(SaveScreenshot(f.form, QStringLiteral("tableforms"), perDiem ? QStringLiteral("perdiem") : QStringLiteral("coltable")));
    }
}

QTEST_MAIN(TestTableForms)
#include "tst_tableforms.moc"
