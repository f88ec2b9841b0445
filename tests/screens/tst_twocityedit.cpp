// The two-city screen driven the way a user drives it: mouse and keys on the
// grid, the pop-up menus, the area labels and the input panel.
#include "common/widgettest.h"
#include "formfixture.h"

#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"
#include "screens/twocity/twocitygrid.h"
#include "screens/ui/twocityform.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

namespace {
// Offers keys to the screen first, as the main window does.
class TKeyRouter : public QObject
{
public:
    // Installing the filter on qApp makes every event in the application pass through it while the
    // router lives. The destructor removes it, so key presses after the test no longer reach a
    // form the fixture has freed.
    explicit TKeyRouter(TTwoCityForm *form) : form_(form) { qApp->installEventFilter(this); }
    ~TKeyRouter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key press is offered only while it is aimed at the focus widget. A press that
        // propagates to a parent arrives again with another watched object, so each key reaches
        // FormKeyPress at most once. A key it returns true for is swallowed; any other key goes on
        // to its target as usual.
        if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget())
            return form_->FormKeyPress(static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    TTwoCityForm *form_;
};

// A fixed window size keeps the cell rectangles the same on each run. Waiting for activation lets
// later key clicks and focus checks reach a focused window. A failed QVERIFY here returns only
// from this helper, but the failure is still recorded for the running test.
void Show(TFormFixture &f)
{
    f.form->resize(1024, 768);
    f.form->show();
    QVERIFY(QTest::qWaitForWindowActive(f.form));
}

// The point is in viewport coordinates, which is what the mouse calls on Grid->viewport() expect.
QPoint CellCenter(const TFormFixture &f, int row, int col)
{
    return f.form->Grid->visualRect(f.form->GridModel().index(row, col)).center();
}

// Keys go wherever the focus is, the way a keyboard works.
void TypeKeys(const QString &text)
{
    // Each character becomes one Latin-1 key click, sent to whatever has the focus at that moment.
    // The first key can therefore open the cell editor, and the rest of the keys go into it.
    for (QChar ch : text)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
}

// The cell editor commits Enter through a queued call: let it run.
void PressKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    // Runs the editor's queued commit before the caller reads the model.
    QCoreApplication::processEvents();
}

// A right click: press and release, then the context-menu event the window
// system sends after them. Returns the menu that popped up.
QMenu *RightClick(QWidget *w, QPoint pos)
{
    // QTest::mouseClick produces no QContextMenuEvent, so one is built and sent by hand. The
    // result is null when no popup is open, which the tests use to show that a spot has no menu.
    QTest::mouseClick(w, Qt::RightButton, {}, pos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Returns true only when an action whose text matches exactly was clicked and the menu then
// closed. It returns false for a null menu or an unknown item.
bool Choose(QMenu *menu, const QString &item)
{
    if (!menu)
        return false;
    for (QAction *a : menu->actions()) {
        if (a->text() == item) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return !menu->isVisible();
        }
    }
    return false;
}

// Maps a grid row to its engine category and reads the base area's cost from the cycle's latest
// result. This reflects what the engine stored, not what the grid displays.
const TCostValue &BaseCost(const TFormFixture &f, int row)
{
    return f.cycle->Result().baseCost[TTwoCityModel::RowCategory(row)];
}

} // namespace

// Each slot builds its own TFormFixture with the same two areas, so no state carries over between
// slots. Each _data slot feeds the slot of the same name row by row.
class TestTwoCityEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typeIntoCell_data();
    void typeIntoCell();
    void editorShowsAmountAndEscapeKeepsIt();
    void leavingCellCommits();
    void gridPopupDefaults();
    void housingCellAsksFirst();
    void fieldPopupDefaults();
    void areaLabelsByMouse_data();
    void areaLabelsByMouse();
    void ownRentByKeyboard();
    void tabOrderAndLeavingRecalculates();
    void gridCursor_data();
    void gridCursor();
    void arrowKeysStayOnEditableCells();
    void closesWhileEditing_data();
    void closesWhileEditing();
};

void TestTwoCityEdit::initTestCase()
{
    // A fixed application font keeps cell geometry independent of the system font, so CellCenter
    // points and the screenshot stay stable.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
}

void TestTwoCityEdit::typeIntoCell_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");    // -1: the default stays
    QTest::addColumn<QString>("shown");    // empty: the default's text stays
    QTest::newRow("thousands") << QStringLiteral("12,500") << 12500.0 << QStringLiteral("12,500");
    // "12.5" is stored as 125 and shown as "125": the decimal point is dropped, not rounded.
    QTest::newRow("decimal point dropped") << QStringLiteral("12.5") << 125.0 << QStringLiteral("125");
    // Letters are no amount: refused, as in the input fields, not a zero.
    QTest::newRow("text") << QStringLiteral("abc") << -1.0 << QString();
}

void TestTwoCityEdit::typeIntoCell()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    TKeyRouter router(f.form);
    // These captured values are what the refused row must still show after Enter.
    const double before = BaseCost(f, 0).v.toDouble();
    const QString beforeText = f.form->GridModel().CellText(0, 1);
    // The screen opens with this cell current: one click and typing edits it.
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(0, 1));
    // The cell is already current, so a single click plus typing edits it. The first typed key
    // opens the editor, which is then checked by the focus being a QLineEdit.
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 0, 1));
    TypeKeys(typed);
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    PressKey(Qt::Key_Return);
    // A refused input such as "abc" must leave four things as they were: the value, the usr flag,
    // the shown text and UserSetRole.
    const bool refused = stored < 0;
    QCOMPARE(BaseCost(f, 0).v.toDouble(), refused ? before : stored);
    QCOMPARE(BaseCost(f, 0).usr, !refused);
    QCOMPARE(f.form->GridModel().CellText(0, 1), refused ? beforeText : shown);
    QCOMPARE(f.form->GridModel().data(f.form->GridModel().index(0, 1), TTwoCityGridModel::UserSetRole).toBool(),
             !refused);
    // The model itself also refuses a digit string with a letter in it.
    QVERIFY(!f.form->Model().SetCostCell(0, 1, QStringLiteral("12a")));
    // Enter ends the edit and stays on the cell.
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(0, 1));
    QCOMPARE(QApplication::focusWidget(), f.form->Grid);

    // A screenshot is saved only for the thousands row. Processing events first lets the repaint
    // land before the capture.
    if (QTest::currentDataTag() == QByteArray("thousands")) {
        QCoreApplication::processEvents();
        QVERIFY(SaveScreenshot(f.form, QStringLiteral("screens"), QStringLiteral("two_city_cell_edited")));
    }
}

void TestTwoCityEdit::editorShowsAmountAndEscapeKeepsIt()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    const QString before = f.form->GridModel().CellText(1, 2);
    QVERIFY(before.contains(QLatin1Char(',')));
    const QPoint p = CellCenter(f, 1, 2);
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, p);
    // The first click makes the cell current, and the double click opens the editor on it.
    QTest::mouseDClick(f.form->Grid->viewport(), Qt::LeftButton, {}, p);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), before);
    editor->selectAll();
    TypeKeys(QStringLiteral("999"));
    PressKey(Qt::Key_Escape);
    QCOMPARE(f.form->GridModel().CellText(1, 2), before);
    QVERIFY(!f.cycle->Result().destCost[TTwoCityModel::RowCategory(1)].usr);
}

void TestTwoCityEdit::leavingCellCommits()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    // Opened and left unchanged: no override.
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 2, 1));
    // F2 opens the editor with no typing. The click that closes it must not create an override for
    // an untouched value.
    PressKey(Qt::Key_F2);
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 5, 1));
    QVERIFY(!BaseCost(f, 2).usr);

    // Typed and left by a click on another cell: stored, and the cell clicked
    // stays current after the recalculation.
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 2, 1));
    TypeKeys(QStringLiteral("4321"));
    // 4321 is committed to base row 2 by the click. The clicked cell, not the edited one, is
    // current afterwards.
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 10, 2));
    QCOMPARE(BaseCost(f, 2).v.toDouble(), 4321.0);
    QVERIFY(BaseCost(f, 2).usr);
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(10, 2));

    // Left for another control.
    TypeKeys(QStringLiteral("250000"));
    f.form->EarningsField->setFocus();
    QTRY_VERIFY(f.form->EarningsField->hasFocus());
    QCOMPARE(f.cycle->Result().destCost[TTwoCityModel::RowCategory(10)].v.toDouble(), 250000.0);

    // Tab in the editor stores and leaves the grid for the next control.
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 0, 2));
    TypeKeys(QStringLiteral("777"));
    // Tab commits 777. The focus must then be outside both the grid and its editor child.
    PressKey(Qt::Key_Tab);
    QCOMPARE(f.cycle->Result().destCost[TTwoCityModel::RowCategory(0)].v.toDouble(), 777.0);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && focus != f.form->Grid && !f.form->Grid->isAncestorOf(focus));
}

void TestTwoCityEdit::gridPopupDefaults()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    const QString before = f.form->GridModel().CellText(0, 1);
    // This sets two overrides directly through the model: base row 0 and destination row 1.
    f.form->Model().SetCostCell(0, 1, QStringLiteral("5000"));
    f.form->Model().SetCostCell(1, 2, QStringLiteral("7000"));

    // Only editable cells have the menu.
    QVERIFY(!RightClick(f.form->Grid->viewport(), CellCenter(f, 6, 1)));
    // "Default Field" clears only the clicked cell's override, asks nothing, and leaves the
    // destination row 1 override in place.
    QVERIFY(Choose(RightClick(f.form->Grid->viewport(), CellCenter(f, 0, 1)), QStringLiteral("Default Field")));
    QVERIFY(!BaseCost(f, 0).usr);
    QCOMPARE(f.form->GridModel().CellText(0, 1), before);
    QVERIFY(f.messages->asked.isEmpty());
    QVERIFY(f.cycle->Result().destCost[TTwoCityModel::RowCategory(1)].usr);

    // The queued No answers the question, so the first "Default All Fields" keeps every override.
    // The second one runs after the queued answer is used up, and it clears them.
    f.messages->answers = {TUserMessages::Answer::No};
    QVERIFY(Choose(RightClick(f.form->Grid->viewport(), CellCenter(f, 0, 2)), QStringLiteral("Default All Fields")));
    QCOMPARE(f.messages->asked.last(),
             QStringLiteral("Reset all inputted values to defaults (including house payment assumptions)?"));
    QVERIFY(f.cycle->Result().destCost[TTwoCityModel::RowCategory(1)].usr);
    QVERIFY(Choose(RightClick(f.form->Grid->viewport(), CellCenter(f, 0, 2)), QStringLiteral("Default All Fields")));
    QVERIFY(!f.cycle->Result().destCost[TTwoCityModel::RowCategory(1)].usr);

    int topic = 0;
    // The stub records the topic number the screen passes for its help request.
    f.services.showHelp = [&topic](int t) { topic = t; };
    QVERIFY(Choose(RightClick(f.form->Grid->viewport(), CellCenter(f, 4, 2)), QStringLiteral("Help")));
    QCOMPARE(topic, 10395);
}

void TestTwoCityEdit::housingCellAsksFirst()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    f.form->OwnRentField->setFocus();
    QTRY_VERIFY(f.form->OwnRentField->hasFocus());
    // Down on the combo selects Own; later steps check housing behaviour only for an owner.
    PressKey(Qt::Key_Down);
    QVERIFY(f.form->Model().Own());
    f.form->Model().SetCostCell(3, 1, QStringLiteral("30000"));
    // Marks the first house-assumption flag of area 0 as user set, so that defaulting the housing
    // cell has something more to reset.
    f.EditArea(0, [](TCityDataRecord &c) { c.houseUser.user[0] = true; });
    const QString question = QStringLiteral("This will also default housing assumptions.  Proceed?");

    // With No, both the cell override and the house-assumption flag survive.
    f.messages->answers = {TUserMessages::Answer::No};
    QVERIFY(Choose(RightClick(f.form->Grid->viewport(), CellCenter(f, 3, 1)), QStringLiteral("Default Field")));
    QCOMPARE(f.messages->asked.last(), question);
    QVERIFY(BaseCost(f, 3).usr);
    QVERIFY(f.cycle->Base().houseUser.user[0]);

    // Once the queued No is used up, defaulting the housing cell clears the cell override and the
    // house flag, both in the cycle's base area and in ctx->savedBase.
    QVERIFY(Choose(RightClick(f.form->Grid->viewport(), CellCenter(f, 3, 1)), QStringLiteral("Default Field")));
    QVERIFY(!BaseCost(f, 3).usr);
    QVERIFY(!f.cycle->Base().houseUser.user[0]);
    QVERIFY(!f.ctx->savedBase.user[0]);

    // The menu's "Housing Assumptions" opens the dialog for an owner.
    QVERIFY(Choose(RightClick(f.form->Grid->viewport(), CellCenter(f, 3, 1)), QStringLiteral("Housing Assumptions")));
    QCOMPARE(f.housingDialogs, 1);
}

void TestTwoCityEdit::fieldPopupDefaults()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    const QString famSize = f.form->FamSizeField->text();
    const QString miles = f.form->AutoMiField->text();
    // 6 is typed into the family size field and Tab commits it. Focus then moves to
    // AutoOwnedField, where 3 is typed and committed by the second Tab, which sets InpAutos.
    QTest::mouseClick(f.form->FamSizeField, Qt::LeftButton);
    f.form->FamSizeField->selectAll();
    TypeKeys(QStringLiteral("6"));
    PressKey(Qt::Key_Tab);
    TypeKeys(QStringLiteral("3"));
    PressKey(Qt::Key_Tab);
    QVERIFY(f.form->Model().IsInputUserSet(InpFamSize));
    QVERIFY(f.form->Model().IsInputUserSet(InpAutos));

    // (5,5) lies inside the line edit. "Default Field" restores the default text and black text
    // for this field only; InpAutos keeps its override.
    QVERIFY(Choose(RightClick(f.form->FamSizeField, {5, 5}), QStringLiteral("Default Field")));
    QVERIFY(!f.form->Model().IsInputUserSet(InpFamSize));
    QCOMPARE(f.form->FamSizeField->text(), famSize);
    QCOMPARE(f.form->FamSizeField->palette().color(QPalette::Text), QColor(Qt::black));
    QVERIFY(f.form->Model().IsInputUserSet(InpAutos));

    // Typed, not yet left, then defaulted from its own menu: the default wins.
    f.form->AutoMiField->setFocus();
    f.form->AutoMiField->selectAll();
    TypeKeys(QStringLiteral("5000"));
    QVERIFY(Choose(RightClick(f.form->AutoMiField, {5, 5}), QStringLiteral("Default Field")));
    QCOMPARE(f.form->AutoMiField->text(), miles);
    QVERIFY(!f.form->Model().IsInputUserSet(InpAutoMpy));

    // "Default All Fields" is offered from any field's menu and asks each time: the count is 2.
    // The first No keeps everything; the second request clears InpAutos and turns its text black.
    f.messages->answers = {TUserMessages::Answer::No};
    QVERIFY(Choose(RightClick(f.form->AreaField, {5, 5}), QStringLiteral("Default All Fields")));
    QVERIFY(f.form->Model().IsInputUserSet(InpAutos));
    QVERIFY(Choose(RightClick(f.form->AreaField, {5, 5}), QStringLiteral("Default All Fields")));
    QCOMPARE(f.messages->asked.size(), 2);
    QVERIFY(!f.form->Model().IsInputUserSet(InpAutos));
    QCOMPARE(f.form->AutoOwnedField->palette().color(QPalette::Text), QColor(Qt::black));
}

void TestTwoCityEdit::areaLabelsByMouse_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("same");
    QTest::addColumn<QString>("other");
    // Column "same" is the area the fixture opened with on that side; "other" is a different area.
    QTest::newRow("base") << 0 << QStringLiteral("United States Average") << QStringLiteral("Beverly Hills, California");
    QTest::newRow("destination") << 1 << QStringLiteral("Canada Average") << QStringLiteral("United States Average");
}

void TestTwoCityEdit::areaLabelsByMouse()
{
    QFETCH(int, tag);
    QFETCH(QString, same);
    QFETCH(QString, other);
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    int asked = -1;
    // The stub records which side asked and hands back f.nextArea. An empty record counts as a
    // cancel, because the stub then returns false.
    f.services.chooseArea = [&](QWidget *, int cityTag, const QString &, TCityDataRecord &chosen) {
        asked = cityTag;
        chosen = f.nextArea;
        return !chosen.isEmpty();
    };
    TClickLabel *label = tag == 0 ? f.form->BaseLabel : f.form->DestLabel;
    // Tag 0 edits column 1 (base) and tag 1 edits column 2 (destination).
    const int col = tag + 1;
    f.form->Model().SetCostCell(0, col, QStringLiteral("5000"));

    // The same area again keeps the override.
    f.nextArea = f.Area(same, tag == 0);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(asked, tag);
    QVERIFY(f.form->GridModel().data(f.form->GridModel().index(0, col), TTwoCityGridModel::UserSetRole).toBool());
    QCOMPARE(f.form->GridModel().CellText(0, col), QStringLiteral("5,000"));

    // Cancelled: nothing changes.
    f.nextArea = {};
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(f.form->GridModel().CellText(0, col), QStringLiteral("5,000"));

    f.nextArea = f.Area(other, tag == 0);
    QTest::mouseClick(label, Qt::LeftButton);
    // Only the first 10 characters are compared, for example "Beverly Hi" or "United Sta", so a
    // shortened label still matches.
    QVERIFY(label->text().startsWith(other.left(10)));
    QVERIFY(!f.form->GridModel().data(f.form->GridModel().index(0, col), TTwoCityGridModel::UserSetRole).toBool());
}

void TestTwoCityEdit::ownRentByKeyboard()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    // Row 3's label follows the own/rent choice, and row 10 reads "Estimated Home Value" for an
    // owner.
    QCOMPARE(f.form->GridModel().CellText(3, 0), QStringLiteral("Rent/Utilities/Insurance"));
    f.form->OwnRentField->setFocus();
    QTRY_VERIFY(f.form->OwnRentField->hasFocus());
    PressKey(Qt::Key_Down);
    QCOMPARE(f.form->OwnRentField->currentText(), QStringLiteral("Own"));
    QVERIFY(f.form->Model().Own());
    QCOMPARE(f.form->GridModel().CellText(3, 0), QStringLiteral("Housing/Util/Prop Tax"));
    QCOMPARE(f.form->GridModel().CellText(10, 0), QStringLiteral("Estimated Home Value"));
    PressKey(Qt::Key_Up);
    QVERIFY(!f.form->Model().Own());

    // Outside North America an owner is turned back into a renter.
    f.nextArea = f.Area(QStringLiteral("India Average"), false);
    QTest::mouseClick(f.form->DestLabel, Qt::LeftButton);
    f.form->OwnRentField->setFocus();
    QTRY_VERIFY(f.form->OwnRentField->hasFocus());
    PressKey(Qt::Key_Down);
    QCOMPARE(f.messages->shown.last(), QStringLiteral("International data collected only for renter's cost profiles."));
    QCOMPARE(f.form->OwnRentField->currentText(), QStringLiteral("Rent"));
    QVERIFY(!f.form->Model().Own());
}

void TestTwoCityEdit::tabOrderAndLeavingRecalculates()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    // The router lets the form see Tab and Return before the focused field does.
    TKeyRouter router(f.form);
    QTest::mouseClick(f.form->NameField, Qt::LeftButton);
    QVERIFY(f.form->NameField->hasFocus());
    TypeKeys(QStringLiteral("Pat"));
    const QList<QWidget *> order = {f.form->EarningsField, f.form->OwnRentField, f.form->AreaField,
                                    f.form->FamSizeField, f.form->AutoOwnedField, f.form->AutoValueField,
                                    f.form->AutoMiField};
    for (QWidget *w : order) {
        PressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w);
        // By the time EarningsField has the focus, leaving NameField has already committed "Pat".
        // 95000 is committed by the next Tab.
        if (w == f.form->EarningsField) {
            QCOMPARE(f.form->Model().Name(), QStringLiteral("Pat"));
            f.form->EarningsField->selectAll();
            TypeKeys(QStringLiteral("95000"));
        }
    }
    QCOMPARE(f.cycle->Household().earnUS.toDouble(), 95000.0);
    // Row 6 of the base column shows the committed earnings as "95,000".
    QCOMPARE(f.form->GridModel().CellText(6, 1), QStringLiteral("95,000"));

    // Enter moves on like Tab and recalculates the field left.
    QTest::mouseClick(f.form->AreaField, Qt::LeftButton);
    f.form->AreaField->selectAll();
    TypeKeys(QStringLiteral("1800"));
    // Return moves from AreaField to FamSizeField like Tab. It commits 1800, formats it as "1,800"
    // and marks it user set in red.
    PressKey(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.form->FamSizeField);
    QCOMPARE(f.form->AreaField->text(), QStringLiteral("1,800"));
    QVERIFY(f.form->Model().IsInputUserSet(InpSqFt));
    QCOMPARE(f.form->AreaField->palette().color(QPalette::Text), QColor(Qt::red));

    // A refused value keeps the focus in the field.
    f.form->FamSizeField->selectAll();
    // 9 is refused for family size: Tab keeps the focus there and no override is set.
    TypeKeys(QStringLiteral("9"));
    PressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.form->FamSizeField);
    QVERIFY(!f.form->Model().IsInputUserSet(InpFamSize));
}

void TestTwoCityEdit::gridCursor_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("hand");
    QTest::newRow("cost cell") << 0 << 1 << false << true;
    QTest::newRow("home value") << 10 << 2 << false << true;
    QTest::newRow("total") << 6 << 1 << false << false;
    QTest::newRow("differential") << 0 << 3 << false << false;
    QTest::newRow("taxes label") << 4 << 0 << false << true;
    QTest::newRow("total label") << 6 << 0 << false << true;
    QTest::newRow("rent label") << 3 << 0 << false << false;
    // Rows "rent label" and "housing label" point at the same cell and differ only in own.
    QTest::newRow("housing label") << 3 << 0 << true << true;
    QTest::newRow("other label") << 0 << 0 << false << false;
}

void TestTwoCityEdit::gridCursor()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, own);
    QFETCH(bool, hand);
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    if (own)
        f.form->Model().EnterOwn(true);
    // Moving to (1,1) first means the move to the target always changes position, so the grid sees
    // a move over the cell.
    QTest::mouseMove(f.form->Grid->viewport(), {1, 1});
    QTest::mouseMove(f.form->Grid->viewport(), CellCenter(f, row, col));
    QCOMPARE(f.form->Grid->viewport()->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TestTwoCityEdit::arrowKeysStayOnEditableCells()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    TKeyRouter router(f.form);
    // From (4,1), Down reaches (5,1). Left stays there because column 0 holds labels. Right
    // reaches (5,2), and a second Right stays because column 3 is not editable.
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 4, 1));
    PressKey(Qt::Key_Down);
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(5, 1));
    PressKey(Qt::Key_Left);
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(5, 1));
    PressKey(Qt::Key_Right);
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(5, 2));
    PressKey(Qt::Key_Right);
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(5, 2));
    // Tab leaves the grid (arrows move inside it); back in, the cell is kept.
    PressKey(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != f.form->Grid);
    f.form->Grid->setFocus();
    QTRY_VERIFY(f.form->Grid->hasFocus());
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(5, 2));
    PressKey(Qt::Key_Down);
    // In column 2, Down from row 5 skips rows 6 to 9 and lands on row 10.
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(10, 2));
    // Typing edits the cell the keys reached.
    TypeKeys(QStringLiteral("300000"));
    // 300000 is stored for destination row 10, and the cell stays current.
    PressKey(Qt::Key_Return);
    QCOMPARE(f.cycle->Result().destCost[TTwoCityModel::RowCategory(10)].v.toDouble(), 300000.0);
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(10, 2));
    // A click on a label leaves the current cell where it was.
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 0, 0));
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(10, 2));
    // Row 6's label shows a hand cursor. After clicking it, the model must report
    // TotalCostEqualsEarnings() as false, and the current cell stays (10,2).
    QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 6, 0));
    QVERIFY(!f.form->Model().TotalCostEqualsEarnings());
    QCOMPARE(f.form->Grid->currentIndex(), f.form->GridModel().index(10, 2));
}

void TestTwoCityEdit::closesWhileEditing_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("typed");
    QTest::newRow("earnings typed") << QStringLiteral("earnings") << QStringLiteral("123456");
    QTest::newRow("square feet out of range") << QStringLiteral("area") << QStringLiteral("5");
    QTest::newRow("name typed") << QStringLiteral("name") << QStringLiteral("Pat");
    QTest::newRow("cell editor typed") << QStringLiteral("cell") << QStringLiteral("4321");
    // An empty typed string leaves the F2 editor open but unchanged.
    QTest::newRow("cell editor untouched") << QStringLiteral("cell") << QString();
}

// Earnings and base row 2 are recorded before typing and compared after the screen is deleted. The
// count of shown messages must not grow during teardown.
void TestTwoCityEdit::closesWhileEditing()
{
    // The screen is freed when another tab is chosen, whatever has the focus:
    // a half-typed field or an open cell editor must neither reach the
    // screen being torn down nor half-apply its text.
    QFETCH(QString, where);
    QFETCH(QString, typed);
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    Show(f);
    const double earnings = f.cycle->Household().earnUS.toDouble();
    const double cell = BaseCost(f, 2).v.toDouble();
    if (where == QLatin1String("cell")) {
        QTest::mouseClick(f.form->Grid->viewport(), Qt::LeftButton, {}, CellCenter(f, 2, 1));
        PressKey(Qt::Key_F2);
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QVERIFY(f.form->Grid->isAncestorOf(QApplication::focusWidget()));
    } else {
        // The cast to QWidget * gives the conditional operator a single type across its three
        // fields.
        QWidget *field = where == QLatin1String("earnings") ? static_cast<QWidget *>(f.form->EarningsField)
                         : where == QLatin1String("area")   ? f.form->AreaField
                                                            : f.form->NameField;
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());
        // Selecting all text makes the typed keys replace the current value.
        static_cast<QLineEdit *>(field)->selectAll();
    }
    TypeKeys(typed);
    const int shown = f.messages->shown.size();
    delete f.form;
    // The pointer is cleared so that no later code reaches the deleted screen through f.form.
    f.form = nullptr;
    // Queued calls, such as the cell editor's queued commit, run here after deletion, so the
    // checks below show that none of them reached the engine.
    QCoreApplication::processEvents();
    QCOMPARE(f.cycle->Household().earnUS.toDouble(), earnings);
    QCOMPARE(BaseCost(f, 2).v.toDouble(), cell);
    QVERIFY(!BaseCost(f, 2).usr);
    QCOMPARE(f.messages->shown.size(), shown);
}

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestTwoCityEdit)
#include "tst_twocityedit.moc"
