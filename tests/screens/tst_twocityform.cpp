/*
 * Widget tests for the two-city comparison form. Each test builds a TFormFixture from a base and a
 * destination area name, then drives the form's fields, labels, menu items and tab pages. The
 * checks read the form's labels and grid cells, the fixture's cycle and context, and the messages
 * the fixture recorded. Before any action that asks for an area or a country, a test sets the
 * fixture's nextArea or nextCountry, and that value is the answer the form receives. The last test
 * saves page grabs as PNG files in an artifact directory.
 */
#include "common/widgettest.h"
#include "formfixture.h"

#include "areas/countries.h"
#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "areas/userave.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"
#include "screens/twocity/twocitycharts.h"
#include "screens/twocity/twocitygrid.h"
#include "screens/ui/twocitycharts_ui.h"
#include "screens/ui/twocityform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QPieSeries>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QTest>

namespace {
// Simulates typing a whole new value. Selecting all first makes the keys replace the old text
// instead of being appended to it. keyClicks sends no Return and causes no loss of focus, so
// editingFinished is emitted by hand to run the form's commit path.
void Type(TNumberField *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
    emit field->editingFinished();
}

} // namespace

class TestTwoCityForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensWithAreasAndMergedMenu();
    void earningsFieldRecalculates();
    void areaOutOfRangeIsPutBack();
    void autoValueWithoutAutos();
    void gridLabelClicks();
    void currencyItems();
    void areaLabelsChooseAreas();
    void defaultFieldFromMenu();
    void pieChartsRefuseNegativeMisc();
    void graphPageDisablesInputs();
    void enlargeCharts();
    void clipboardFromTable();
    void averagesReloadAfterTheEditor();
    void screenshots();
};

void TestTwoCityForm::initTestCase()
{
    // Pinning the application font keeps the pixel sizes checked later, such as the row heights of
    // 30 and 3 and the tab control's y of 112, from depending on the platform's default font.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
}

void TestTwoCityForm::opensWithAreasAndMergedMenu()
{
    QStringList edit;
    {
        TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
        QCOMPARE(f.form->BaseLabel->text(), QStringLiteral("United States Average"));
        // Only the destination label has ", Canada" added after the area name. The base label
        // shows the bare name.
        QCOMPARE(f.form->DestLabel->text(), QStringLiteral("Canada Average, Canada"));
        QCOMPARE(f.form->BaseCurLabel->text(), QStringLiteral("US Dollars"));
        QCOMPARE(f.form->DiffCurLabel->text(), QStringLiteral("U.S. Dollar"));
        QCOMPARE(f.form->EarningsField->text(), QStringLiteral("80,000"));
        // The grid has 15 rows. Row 7 is a 3-pixel spacer, and row 6, the total row, keeps a
        // normal 30-pixel height.
        QCOMPARE(f.form->GridModel().rowCount(), 15);
        QCOMPARE(f.form->Grid->rowHeight(7), 3);
        QCOMPARE(f.form->Grid->rowHeight(6), 30);
        // The form merges its own items into the main window's Edit menu. The test checks them by
        // position: index 4, index 9 and the last item.
        const QList<QAction *> items = f.main.edit->actions();
        QCOMPARE(items.at(4)->text(), QStringLiteral("Cu&rrency"));
        QCOMPARE(items.at(9)->text(), QStringLiteral("&Total Cost = Earnings"));
        QVERIFY(items.at(9)->isChecked());
        QCOMPARE(items.last()->text(), QStringLiteral("C&opy To Clipboard"));
        // MenuClick refreshes the enabled state of the merged items. With the default renter
        // household, the housing item is disabled.
        f.form->MenuClick(f.main.edit.get());
        QVERIFY(!f.form->HousingMenuItem->isEnabled());
    }
}

void TestTwoCityForm::earningsFieldRecalculates()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // Row 6, column 1 is the base total. Total Cost = Earnings is checked, so this cell follows
    // earnings: after typing 120000 it reads 120,000.
    const QString before = f.form->GridModel().CellText(6, 1);
    Type(f.form->EarningsField, QStringLiteral("120000"));
    // Earnings are stored in US dollars. The base currency here is the US dollar, so the typed
    // amount is stored unchanged.
    QCOMPARE(f.cycle->Household().earnUS.toDouble(), 120000.0);
    QCOMPARE(f.form->EarningsField->text(), QStringLiteral("120,000"));
    QVERIFY(f.form->GridModel().CellText(6, 1) != before);
    QCOMPARE(f.form->GridModel().CellText(6, 1), QStringLiteral("120,000"));
    // The 3-pixel spacer height must survive showing the form and processing the events queued by
    // the recalculation.
    f.form->show();
    QCoreApplication::processEvents();
    QCOMPARE(f.form->Grid->rowHeight(7), 3);
}

void TestTwoCityForm::areaOutOfRangeIsPutBack()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    const QString before = f.form->AreaField->text();
    // A value of 99999 is out of range. The field goes back to its previous text, and a message
    // gives the country's range. Only the lower bound of 200 is checked, because the upper bound
    // varies by country.
    Type(f.form->AreaField, QStringLiteral("99999"));
    QCOMPARE(f.form->AreaField->text(), before);
    QVERIFY(f.messages->shown.last().startsWith(
        QStringLiteral("The inputted value is outside of the country-specific range and will be reset.  Please select a value between 200 and ")));
    QVERIFY(f.messages->shown.last().endsWith(QStringLiteral(" square feet.")));
    // An accepted value is shown with a thousands separator and drawn in red. The red marks a
    // user-set input, while a defaulted input is drawn in black.
    Type(f.form->AreaField, QStringLiteral("1000"));
    QCOMPARE(f.form->AreaField->text(), QStringLiteral("1,000"));
    QCOMPARE(f.form->AreaField->palette().color(QPalette::Text), QColor(Qt::red));
}

void TestTwoCityForm::autoValueWithoutAutos()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // Entering zero autos forces the auto value to 0. A later nonzero auto value is then refused
    // with a message, and the field goes back to 0.
    Type(f.form->AutoOwnedField, QStringLiteral("0"));
    QCOMPARE(f.form->AutoValueField->text(), QStringLiteral("0"));
    Type(f.form->AutoValueField, QStringLiteral("5000"));
    QCOMPARE(f.messages->shown.last(), QStringLiteral("Zero autos means zero auto value"));
    QCOMPARE(f.form->AutoValueField->text(), QStringLiteral("0"));
}

void TestTwoCityForm::gridLabelClicks()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // Clicking the label of total row 6 turns Total Cost = Earnings off. AdjMiscMenuItem is
    // unchecked along with it.
    f.form->GridLabelClicked(6);
    QVERIFY(!f.form->Model().TotalCostEqualsEarnings());
    QVERIFY(!f.form->AdjMiscMenuItem->isChecked());
    // Clicking the housing row label (row 3) opens no dialog while the household rents. It opens
    // one dialog after owning is chosen.
    f.form->GridLabelClicked(3);
    QCOMPARE(f.housingDialogs, 0);
    f.form->OwnRentField->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to reach the
    // form's own/rent handler.
    emit f.form->OwnRentField->activated(1);
    QVERIFY(f.form->Model().Own());
    f.form->GridLabelClicked(3);
    QCOMPARE(f.housingDialogs, 1);
    // Clicking the row 4 label asks for a tax-residency country. The fixture answers Canada, the
    // context records the choice as fixed, and the grid's note for that row names it.
    f.nextCountry = CountryIndex(*f.db, QStringLiteral("Canada"));
    f.form->GridLabelClicked(4);
    QCOMPARE(f.ctx->taxResidency.name, QStringLiteral("Canada"));
    QVERIFY(f.ctx->taxResidencyFixed);
    QCOMPARE(f.form->GridModel().data(f.form->GridModel().index(4, 0), TTwoCityGridModel::NoteRole).toString(),
             QStringLiteral("(Residence: Canada)"));
    QCOMPARE(f.form->HelpTopicForRow(4), 10395);
}

void TestTwoCityForm::currencyItems()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // With CurrencyBaseAndDiff, the chosen country's currency (pounds) becomes the base currency
    // and the destination label shows US Dollars. The shared flag for a chosen destination
    // currency stays false.
    f.nextCountry = CountryIndex(*f.db, QStringLiteral("United Kingdom"));
    f.form->ChangeCurrency(TTwoCityModel::CurrencyBaseAndDiff);
    QCOMPARE(f.form->BaseCurLabel->text(), QStringLiteral("British Pounds"));
    QCOMPARE(f.form->DestCurLabel->text(), QStringLiteral("US Dollars"));
    QVERIFY(!f.services.shared.destCurrencyChosen);
    // Restoring the default currency returns each side to its own area's currency: US dollars for
    // the base and Canadian dollars for the destination.
    f.form->RestoreDefaultCurrency();
    QCOMPARE(f.form->BaseCurLabel->text(), QStringLiteral("US Dollars"));
    QCOMPARE(f.form->DestCurLabel->text(), QStringLiteral("Canadian Dollars"));
}

void TestTwoCityForm::areaLabelsChooseAreas()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // Clicking the destination label asks for an area, and the fixture supplies Beverly Hills.
    // This label gets no country suffix.
    f.nextArea = f.Area(QStringLiteral("Beverly Hills, California"), false);
    QTest::mouseClick(f.form->DestLabel, Qt::LeftButton);
    QCOMPARE(f.form->DestLabel->text(), QStringLiteral("Beverly Hills, California"));
    // An empty nextArea stands for a cancelled choice, so the base area and its label stay as they
    // were.
    f.nextArea = {};
    f.form->GetNewCity(0);
    QCOMPARE(f.form->BaseLabel->text(), QStringLiteral("United States Average"));
}

void TestTwoCityForm::defaultFieldFromMenu()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // The form must be shown and exposed before a field can take focus. DefaultCurrentField acts
    // on whichever field has focus, and QTRY_VERIFY waits until focus has moved to that field.
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form));
    Type(f.form->FamSizeField, QStringLiteral("7"));
    QVERIFY(f.form->Model().IsInputUserSet(InpFamSize));
    f.form->activateWindow();
    f.form->FamSizeField->setFocus();
    QTRY_VERIFY(f.form->FamSizeField->hasFocus());
    f.form->DefaultCurrentField();
    QVERIFY(!f.form->Model().IsInputUserSet(InpFamSize));
    QCOMPARE(f.form->FamSizeField->palette().color(QPalette::Text), QColor(Qt::black));
}

void TestTwoCityForm::pieChartsRefuseNegativeMisc()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.form->PageControl1->setCurrentWidget(f.form->PieSheet);
    QCOMPARE(f.form->PageControl1->currentWidget(), f.form->PieSheet);
    // The base pie starts with 6 slices.
    QCOMPARE(f.form->BaseChart->Series()->count(), 6);
    f.form->PageControl1->setCurrentWidget(f.form->GraphSheet);
    // A very large base consumables value, set while the graph page is showing, drives the
    // miscellaneous amount negative. Switching to the pie page is then refused: the graph page
    // stays current, the negative-misc message is shown, and LastTabSheet still points at the
    // graph page.
    f.form->Model().SetCostCell(0, 1, QStringLiteral("900000"));
    f.form->PageControl1->setCurrentWidget(f.form->PieSheet);
    QCOMPARE(f.form->PageControl1->currentWidget(), f.form->GraphSheet);
    QCOMPARE(f.messages->shown.last(), kNegativeMiscMessage);
    QCOMPARE(f.form->LastTabSheet, f.form->GraphSheet);
}

void TestTwoCityForm::graphPageDisablesInputs()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // The graph page disables the input fields and sets help topic 10210. Going back to the table
    // page enables them again and sets help topic 10015.
    f.form->PageControl1->setCurrentWidget(f.form->GraphSheet);
    QVERIFY(!f.form->EarningsField->isEnabled());
    QCOMPARE(f.form->helpFileId, 10210);
    f.form->PageControl1->setCurrentWidget(f.form->TableSheet);
    QVERIFY(f.form->EarningsField->isEnabled());
    QCOMPARE(f.form->helpFileId, 10015);
}

void TestTwoCityForm::enlargeCharts()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // At 633x553, enlarging the charts hides the assumptions area, which moves the tab control up
    // to y 0. Switching to the table page undoes this, restoring y 112 and the button text.
    f.form->resize(633, 553);
    f.form->PageControl1->setCurrentWidget(f.form->PieSheet);
    f.form->SetEnlarged(true);
    QCOMPARE(f.form->EnlargeButton->text(), QStringLiteral("Show Assumptions"));
    QCOMPARE(f.form->PageControl1->y(), 0);
    f.form->PageControl1->setCurrentWidget(f.form->TableSheet);
    QCOMPARE(f.form->EnlargeButton->text(), QStringLiteral("Enlarge Charts"));
    QCOMPARE(f.form->PageControl1->y(), 112);
}

void TestTwoCityForm::clipboardFromTable()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    // With tab separators, the table page yields a header line and a total-cost line. The graph
    // page yields no lines.
    const QStringList lines = f.form->ClipboardLines(QLatin1Char('\t'));
    QVERIFY(lines.contains(QStringLiteral("Prepared For\t\tHousing\t\tAutomobiles")));
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                        [](const QString &l) { return l.startsWith(QStringLiteral("Total Cost-of-Living\t")); }));
    f.form->PageControl1->setCurrentWidget(f.form->GraphSheet);
    QVERIFY(f.form->ClipboardLines(QLatin1Char('\t')).isEmpty());
}

void TestTwoCityForm::averagesReloadAfterTheEditor()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Denver"));
    // Column 2 of total row 6 is the destination total. It is read through the view's model so it
    // reflects what the screen shows.
    auto total = [&f] { return f.form->Grid->model()->index(6, 2).data().toString(); };
    const QString denver = total();
    const TCityDataRecord denverArea = f.cycle->Dest();
    const TCityDataRecord boston = f.Area(QStringLiteral("Boston"), false);
    // Boston's data is registered in memory as a user-defined average. It is then found under its
    // name with the ", User-Defined" suffix, loaded, and made the destination with GetNewCity(1).
    f.db->UserAve().AddToMemory(QStringLiteral("Zz Trip Average"), boston.data, boston.stateIdx, boston.cntryIdx);
    TCityPtr node = nullptr;
    QVERIFY(f.db->Cities()._FindArea(QStringLiteral("Zz Trip Average, User-Defined"), node, false, true));
    f.nextArea = f.db->Cities().LoadCityColData(*node, false);
    f.form->GetNewCity(1);
    QVERIFY(f.cycle->Dest().isUserDefined());
    QVERIFY(total() != denver);
    // The editor gives the average Denver's data; the program then asks the
    // screen to read its averages again.
    f.db->UserAve().UpdateMemory(QStringLiteral("Zz Trip Average"), denverArea.data, denverArea.stateIdx, boston.cntryIdx);
    f.form->ReloadUserDefAreas();
    QCOMPARE(total(), denver);

    // Deleted in the editor: the screen falls back to its country's national
    // average and says so, instead of showing and printing what is gone.
    f.messages->shown.clear();
    f.db->UserAve().Delete(QStringLiteral("Zz Trip Average"));
    f.form->ReloadUserDefAreas();
    QVERIFY(!f.cycle->Dest().isUserDefined());
    QCOMPARE(f.cycle->Dest().city, QStringLiteral("United States Average"));
    QCOMPARE(f.messages->shown.size(), 1);
    QVERIFY2(f.messages->shown[0].startsWith(
                 QStringLiteral("The user-defined average \"Zz Trip Average\" no longer exists. The destination area is now")),
             qPrintable(f.messages->shown[0]));
}

void TestTwoCityForm::screenshots()
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.form->resize(1024, 768);
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form));
    const QString dir = ArtifactDir(QStringLiteral("screens"));
    // Each page is grabbed at 1024x768 after pending events run. The size check confirms that the
    // grab covers the whole form.
    const struct { QWidget *page; const char *name; } pages[] = {
        {f.form->TableSheet, "two_city_table.png"},
        {f.form->GraphSheet, "two_city_graph.png"},
        {f.form->PieSheet, "two_city_pies.png"},
    };
    for (const auto &p : pages) {
        f.form->PageControl1->setCurrentWidget(p.page);
        QCoreApplication::processEvents();
        const QImage image = f.form->grab().toImage();
        QCOMPARE(image.size(), QSize(1024, 768));
        QVERIFY(image.save(dir + QLatin1Char('/') + QLatin1String(p.name)));
    }
    f.form->PageControl1->setCurrentWidget(f.form->GraphSheet);
    // Button 1 of GraphType switches the graph kind that is saved as the bars image. Button 0 is
    // clicked before the later 641-width graph grab. The short waits give the chart time to
    // repaint before each grab.
    f.form->GraphType->button(1)->click();
    QTest::qWait(50);
    QVERIFY(f.form->grab().toImage().save(dir + QStringLiteral("/two_city_bars.png")));
    // The same pages are grabbed again at the 633x553 size that is used in the enlargement test.
    f.form->resize(633, 553);
    f.form->PageControl1->setCurrentWidget(f.form->TableSheet);
    QCoreApplication::processEvents();
    QVERIFY(f.form->grab().toImage().save(dir + QStringLiteral("/two_city_table_641.png")));
    f.form->GraphType->button(0)->click();
    f.form->PageControl1->setCurrentWidget(f.form->GraphSheet);
    QTest::qWait(50);
    QVERIFY(f.form->grab().toImage().save(dir + QStringLiteral("/two_city_graph_641.png")));
    f.form->PageControl1->setCurrentWidget(f.form->PieSheet);
    QTest::qWait(50);
    QVERIFY(f.form->grab().toImage().save(dir + QStringLiteral("/two_city_pies_641.png")));
    // Maximised on a tall screen: the pies grow and their labels have less room beside them.
    f.form->resize(633, 950);
    QTest::qWait(50);
    QVERIFY(f.form->grab().toImage().save(dir + QStringLiteral("/two_city_pies_tall.png")));
}

// QTEST_MAIN builds a full QApplication, which these widget tests need.
QTEST_MAIN(TestTwoCityForm)
#include "tst_twocityform.moc"
