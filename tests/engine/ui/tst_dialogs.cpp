/*
 * Tests the housing-assessment dialog and the exchange-rate dialog on the sample database. Each
 * housing test opens a comparison, builds the dialog from the cycle's two areas, home values and
 * earnings, types into its entries, and then stores the result. Storing writes the dialog's
 * figures into copies of both areas and gives their house records to the cycle. The tests then
 * check the user flags saved in the context and the result of a recalculation. An entry is marked
 * red when it holds a value the user changed. The exchange-rate tests edit rates held in the
 * database's country table.
 */
#include "common/samplefixture.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "engine/currency.h"
#include "engine/ui/exchgrateform.h"
#include "engine/ui/houseassform.h"
#include "engine/userinputs.h"

#include <QAbstractSpinBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {
bool Red(QAbstractSpinBox *w)
{
    // The dialogs mark a user-set value by painting its text red, so the tests read that colour
    // from the palette.
    return w->palette().color(QPalette::Text) == QColor(Qt::red);
}

std::unique_ptr<THouseAssForm> Dialog(TSampleFixture &f)
{
    const TPricingResult &r = f.cycle->Result();
    // Home values come from the last result, so the dialog has to be built after the comparison
    // has been priced.
    return std::make_unique<THouseAssForm>(*f.ctx, f.cycle->Base(), f.cycle->Dest(), r.baseCost[CatHomeValue].v,
                                           r.destCost[CatHomeValue].v, f.cycle->Household().earnUS);
}
// Both areas taken and the comparison started, as the two-city screen
// opens.
void Open(TSampleFixture &f, const QString &base, const QString &dest)
{
    f.cycle->SetAreas(f.Area(base, true), f.Area(dest, false));
    const TCityDataRecord b = f.cycle->Base(), d = f.cycle->Dest();
    // Start is given copies of the areas that SetAreas has just stored.
    f.cycle->Start(b, d);
}

// The dialog's OK on the comparison's two areas.
void Store(THouseAssForm &d, TSampleFixture &f)
{
    TCityDataRecord base = f.cycle->Base(), dest = f.cycle->Dest();
    // The dialog writes into local copies of the areas, and only their house records go back to
    // the cycle.
    d.Store(base, dest);
    f.cycle->SetHousing(base.houseUser, dest.houseUser);
}
} // namespace

class TestEngineDialogs : public QObject
{
    Q_OBJECT

private slots:
    void housingOpensWithDefaults();
    void interestTurnsOnlyItsEntryRed();
    void defaultAllClearsFlags();
    void utilitiesInCanadianDollars();
    void exchangeRateRedAndDefault();
    void exchangeRateSharedCurrency();
};

void TestEngineDialogs::housingOpensWithDefaults()
{
    TSampleFixture f;
    Open(f, QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.cycle->EnterOwn(true);
    auto d = Dialog(f);
    // The default loan term is 30 years in the United States and 25 in Canada.
    QCOMPARE(static_cast<QSpinBox *>(d->baseNums->Input(THousePay::EntTerm))->value(), 30);
    QCOMPARE(static_cast<QSpinBox *>(d->destNums->Input(THousePay::EntTerm))->value(), 25);
    // Enter takes the values: OK is the default button.
    QVERIFY(d->findChild<QPushButton *>(QStringLiteral("OkButton"))->isDefault());
    const THousePanelFigures &b = d->baseNums->Figures();
    // The default loan is 80% of the house price, rounded through Real48::store;
    // defaultAllClearsFlags sees the same 80 as the saved mortgage percentage.
    QCOMPARE(double(b.loan), double(Real48::store(b.housePrice * 0.8L)));
    // The entry holds pTax_4 divided by 100.
    QCOMPARE(double(d->baseNums->Pay().Entry(THousePay::EntPTax)), f.cycle->Base().data.pTax_4 * 0.01);
    QVERIFY(b.util > 0);
    // The total is the sum of payments, property tax, maintenance, insurance and utilities.
    QCOMPARE(double(b.total), double(b.payments + b.pTax + b.main + b.ins + b.util));
    for (int tag = 1; tag <= THousePay::EntCount; ++tag)
        QVERIFY(!Red(d->baseNums->Input(tag)));
}

void TestEngineDialogs::interestTurnsOnlyItsEntryRed()
{
    TSampleFixture f;
    Open(f, QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.cycle->EnterOwn(true);
    const double destHousing = f.cycle->Result().destCost[CatHousing].v.toDouble();
    const double baseHousing = f.cycle->Result().baseCost[CatHousing].v.toDouble();
    auto d = Dialog(f);
    const THousePanelFigures before = d->baseNums->Figures();
    d->baseNums->TypeEntry(THousePay::EntIntr, 7.5);
    for (int tag = 1; tag <= THousePay::EntCount; ++tag)
        QCOMPARE(Red(d->baseNums->Input(tag)), tag == THousePay::EntIntr);
    const THousePanelFigures &after = d->baseNums->Figures();
    QVERIFY(after.payments > before.payments);
    QVERIFY(after.interest != before.interest);
    QVERIFY(after.total > before.total);
    Store(*d, f);
    // The interest flag is saved only on the side that was typed.
    QVERIFY(f.ctx->savedBase.user[THouseUserRecord::UserIntr]);
    QVERIFY(!f.ctx->savedDest.user[THouseUserRecord::UserIntr]);
    // After recalculation, only the base housing cost rises; the destination stays exactly as it
    // was.
    f.cycle->CalculateCOL(0);
    QVERIFY(f.cycle->Result().baseCost[CatHousing].v.toDouble() > baseHousing);
    QCOMPARE(f.cycle->Result().destCost[CatHousing].v.toDouble(), destHousing);
}

void TestEngineDialogs::defaultAllClearsFlags()
{
    TSampleFixture f;
    Open(f, QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.cycle->EnterOwn(true);
    auto d = Dialog(f);
    d->baseNums->TypeEntry(THousePay::EntMort, 50);
    d->destNums->TypeEntry(THousePay::EntTerm, 10);
    // Default restores both panels after edits on each, so every saved flag is clear and the
    // values go back to defaults.
    d->DefaultButtonClick();
    Store(*d, f);
    for (bool b : f.ctx->savedBase.user)
        QVERIFY(!b);
    for (bool b : f.ctx->savedDest.user)
        QVERIFY(!b);
    QCOMPARE(f.ctx->savedBase.mort.toDouble(), 80.0);
    QCOMPARE(f.ctx->savedDest.term.toDouble(), 25.0);
    QCOMPARE(f.ctx->savedBase.pTax.toDouble(), Real48(f.cycle->Base().data.pTax_4 * 0.01L).toDouble());
}

void TestEngineDialogs::utilitiesInCanadianDollars()
{
    TSampleFixture f;
    Open(f, QStringLiteral("Canada Average"), QStringLiteral("Toronto, Ontario"));
    f.cycle->EnterOwn(true);
    QCOMPARE(int(f.cycle->Base().currency), int(CanadaCountryIdx));
    auto d = Dialog(f);
    // The factor is read before typing; the stored utility is the typed 4321 divided by it, so the
    // dialog shows Canadian dollars while storing the value divided by this factor.
    const long double factor = d->baseNums->Pay().Factor();
    d->baseNums->TypeEntry(THousePay::EntUtil, 4321);
    Store(*d, f);
    QVERIFY(f.ctx->savedBase.user[THouseUserRecord::UserUtil]);
    QCOMPARE(f.ctx->savedBase.util.toDouble(), Real48(4321.0L / factor).toDouble());
    f.cycle->CalculateCOL(0);
    auto again = Dialog(f);
    // A reopened dialog converts the value back, gives 4321 after rounding, and shows it red
    // because of the user flag.
    QCOMPARE(qRound(static_cast<QDoubleSpinBox *>(again->baseNums->Input(THousePay::EntUtil))->value()), 4321);
    QVERIFY(Red(again->baseNums->Input(THousePay::EntUtil)));
}

void TestEngineDialogs::exchangeRateRedAndDefault()
{
    TSampleFixture f;
    const int uk = CountryIndex(*f.db, QStringLiteral("United Kingdom"));
    TCountryRec *r = f.db->Countries().Country(uk);
    const double base = r->f.baseRate.toDouble();
    const QDate dataDate = f.db->Countries().DataDate();
    {
        TExchgRateForm d(f.db->Countries(), uk, dataDate);
        QCOMPARE(d.CountryLabel->text(), QStringLiteral("British Pound"));
        QCOMPARE(d.CurLabel->text(), QStringLiteral("British Pounds"));
        // The rate is red exactly when rate1 differs from the base rate.
        QCOMPARE(d.RateField->isRed(), !(r->f.rate1 == r->f.baseRate));
        d.RateField->setText(QStringLiteral("2.00"));
        d.RateField->setModified(true);
        // The field is marked modified before exit, because the exit handler acts on modified
        // text.
        d.RateFieldExit();
        QVERIFY(d.RateField->isRed());
        d.DateField->setDate(QDate(2024, 3, 1));
        // Storing inside the block destroys the first dialog before the second one opens on the
        // stored values.
        d.Store(f.db->Countries());
    }
    QCOMPARE(r->f.rate1.toDouble(), 2.0);
    TExchgRateForm d(f.db->Countries(), uk, dataDate);
    QVERIFY(d.findChild<QPushButton *>(QStringLiteral("OkButton"))->isDefault());
    QVERIFY(d.RateField->isRed());
    QCOMPARE(d.DateField->date(), QDate(2024, 3, 1));
    // Default brings back the base rate and the data date in the form only; with no Store, rate1
    // stays at 2.0.
    d.DefaultButtonClick();
    QVERIFY(!d.RateField->isRed());
    QCOMPARE(double(d.RateField->value()), base);
    QCOMPARE(d.DateField->date(), dataDate);
    // Cancel: nothing stored.
    QCOMPARE(r->f.rate1.toDouble(), 2.0);
}

void TestEngineDialogs::exchangeRateSharedCurrency()
{
    TSampleFixture f;
    const TCountries &c = f.db->Countries();
    const int france = CountryIndex(*f.db, QStringLiteral("France"));
    const QString euro = c.Country(france)->f.currency;
    QList<int> sharing, others;
    // Splits countries 1 to AreaCount into those that share France's currency and the rest.
    for (int i = 1; i <= c.AreaCount(); ++i)
        (c.Country(i)->f.currency == euro ? sharing : others) << i;
    QVERIFY(sharing.size() > 1);
    const double unrelated = c.Country(others.first())->f.rate1.toDouble();
    const double unchanged = c.Country(france)->f.rate1.toDouble();
    TExchgRateForm d(f.db->Countries(), france, c.DataDate());
    // OK without typing keeps the exact rate.
    d.Store(f.db->Countries());
    QCOMPARE(c.Country(france)->f.rate1.toDouble(), unchanged);
    d.RateField->setText(QStringLiteral("1.50"));
    d.RateField->setModified(true);
    d.Store(f.db->Countries());
    // A typed rate is applied to every country in the shared currency, while the others keep their
    // rates.
    for (int i : sharing)
        QCOMPARE(c.Country(i)->f.rate1.toDouble(), 1.5);
    QCOMPARE(c.Country(others.first())->f.rate1.toDouble(), unrelated);
    // One unit of France's currency costs baseRate / 1.5 in US dollars after the change.
    QCOMPARE(double(USdolCost(c, 1.0L, france)), double(Real48(c.Country(france)->f.baseRate.toDouble() / 1.5L)));
}

// Needs a full application because the dialogs are widgets.
QTEST_MAIN(TestEngineDialogs)
#include "tst_dialogs.moc"
