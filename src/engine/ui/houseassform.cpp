/*
 * Shows the house-payment assumptions for the base and destination areas as two TNumPanel columns.
 * Each panel wraps a THousePay built from its area and house value, edits seven entries in spin
 * boxes and paints the resulting figures. Panels are filled through SetHouseDefaults without reset
 * when the dialog opens, and with reset on Default All. An entry left with a changed value goes to
 * THousePay::EntryChanged; the entries are then shown again, with user-set ones in red, and the
 * figures recomputed. HousingAssumptionsDialog opens the dialog from the cycle's areas and home
 * values. Only on OK does it store both panels' houseTemp into the context's saved records and the
 * cycle.
 */
#include "engine/ui/houseassform.h"

#include "areas/areadatabase.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/housing.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace {
struct TEntrySpec
{
    // Decimals apply to double boxes; left is offset by 4 pixels when the box is placed.
    int tag, decimals, top, left, width;
};
// Tag order follows the tab order: loan, term, interest, then the rates.
constexpr TEntrySpec kEntries[] = {
    {THousePay::EntMort, 1, 52, 0, 70},  {THousePay::EntTerm, 0, 80, 42, 35}, {THousePay::EntIntr, 3, 120, 0, 70},
    {THousePay::EntPTax, 3, 208, 0, 70}, {THousePay::EntMain, 3, 232, 0, 70}, {THousePay::EntIns, 3, 256, 0, 70},
    {THousePay::EntUtil, 0, 288, 0, 80},
};

// Any box that is not a QDoubleSpinBox is taken to be a QSpinBox, which in kEntries is only the
// term.
double SpinValue(const QAbstractSpinBox *w)
{
    if (auto *d = qobject_cast<const QDoubleSpinBox *>(w))
        return d->value();
    return static_cast<const QSpinBox *>(w)->value();
}

void SetSpinValue(QAbstractSpinBox *w, double v)
{
    // Signals are blocked, so showing a value does not run editingFinished and count as a user
    // entry. A QSpinBox takes the value truncated to int.
    const QSignalBlocker block(w);
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        d->setValue(v);
    else
        static_cast<QSpinBox *>(w)->setValue(int(v));
}
} // namespace

TNumPanel::TNumPanel(TEngineContext &ctx, const TCityDataRecord &city, long double houseValue, QWidget *parent)
    : QWidget(parent), ctx_(ctx), pay_(std::make_unique<THousePay>(ctx.db.Countries(), city, houseValue))
{
    setAutoFillBackground(true);
    // The term becomes a 1..99 year QSpinBox. The others are double boxes from 0 to 99.9, except
    // utilities, which run from 1 to THousePay's maximum with group separators.
    for (const TEntrySpec &s : kEntries) {
        QAbstractSpinBox *box = nullptr;
        if (s.tag == THousePay::EntTerm) {
            auto *sp = new QSpinBox(this);
            sp->setRange(1, 99);
            box = sp;
        } else {
            auto *d = new QDoubleSpinBox(this);
            d->setDecimals(s.decimals);
            d->setRange(s.tag == THousePay::EntUtil ? 1.0 : 0.0,
                        s.tag == THousePay::EntUtil ? double(pay_->MaxUtilities()) : 99.9);
            d->setGroupSeparatorShown(s.tag == THousePay::EntUtil);
            box = d;
        }
        box->setObjectName(QStringLiteral("inp%1").arg(s.tag));
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignRight);
        box->setGeometry(s.left + 4, s.top, s.width, 20);
        connect(box, &QAbstractSpinBox::editingFinished, this, [this, tag = s.tag] { InpExit(tag); });
        // Boxes are indexed by tag; ShowEntries reads every tag from 1 to EntCount from this
        // array.
        inp_[std::size_t(s.tag)] = box;
    }
}

void TNumPanel::InitHousePay(bool reset, long double e)
{
    // The reset flag and earnings are passed through to SetHouseDefaults. The area's resulting
    // housing assumptions become the working copy that the entries are loaded from.
    SetHouseDefaults(ctx_, pay_->cityData, reset, false, e, false);
    pay_->houseTemp = pay_->cityData.houseUser;
    pay_->LoadEntries();
    ShowEntries();
    UpdatePanel();
}

void TNumPanel::ShowEntries()
{
    for (int tag = 1; tag <= THousePay::EntCount; ++tag) {
        QAbstractSpinBox *box = inp_[std::size_t(tag)];
        SetSpinValue(box, double(pay_->Entry(tag)));
        QPalette p = box->palette();
        // Entries the user set are drawn in red, the rest in black.
        p.setColor(QPalette::Text, pay_->UserSet(tag) ? Qt::red : Qt::black);
        box->setPalette(p);
    }
}

// Acts as if the value were typed and the field left: the box is set with signals live, then
// InpExit runs directly.
void TNumPanel::TypeEntry(int tag, double value)
{
    QAbstractSpinBox *box = inp_[std::size_t(tag)];
    if (auto *d = qobject_cast<QDoubleSpinBox *>(box))
        d->setValue(value);
    else
        static_cast<QSpinBox *>(box)->setValue(int(value));
    InpExit(tag);
}

void TNumPanel::InpExit(int tag)
{
    const double shown = SpinValue(inp_[std::size_t(tag)]);
    // Unchanged entries keep their full precision and their colour.
    if (qFuzzyCompare(1.0 + shown, 1.0 + double(pay_->Entry(tag))))
        return;
    pay_->EntryChanged(tag, shown);
    ShowEntries();
    UpdatePanel();
}

void TNumPanel::UpdatePanel()
{
    // The new figures are kept for paintEvent, and update() schedules the repaint.
    figures_ = pay_->Update();
    update();
}

void TNumPanel::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    // The city name call is given a width measure in the current bold font.
    p.drawText(QRect(0, 6, width(), 16), Qt::AlignHCenter | Qt::AlignTop,
               ctx_.db.CityName(pay_->cityData, false, 0, [&p](const QString &s) { return p.fontMetrics().horizontalAdvance(s); }));
    // Amounts are right-aligned in a 181-pixel band with no decimals; the bold ones are the
    // payment and total lines.
    auto amount = [&](int y, long double v, bool isBold) {
        p.setFont(isBold ? bold : font());
        p.drawText(QRect(0, y, 181, 16), Qt::AlignRight | Qt::AlignTop, FormatNumber(v, 0, 0, true));
    };
    const THousePanelFigures &f = figures_;
    amount(32, f.housePrice, false);
    amount(56, f.loan, false);
    amount(123, f.interest, false);
    amount(147, f.principal, false);
    amount(176, f.payments, true);
    amount(212, f.pTax, false);
    amount(236, f.main, false);
    amount(260, f.ins, false);
    amount(290, f.util, false);
    amount(330, f.total, true);
    p.setFont(font());
    // Draws "Years" beside the term box.
    p.drawText(QPoint(80, 84 + 12), QStringLiteral("Years"));
    p.setPen(Qt::lightGray);
    for (int y : {28, 170, 200, 326})
        p.drawLine(4, y, width() - 5, y);
}

THouseAssForm::THouseAssForm(TEngineContext &ctx, const TCityDataRecord &baseCity, const TCityDataRecord &destCity,
                             long double baseHouseValue, long double destHouseValue, long double earnUS,
                             std::function<void(int)> showHelp, QWidget *parent)
    : QDialog(parent), ctx_(ctx), fEarnUS(earnUS)
{
    setObjectName(QStringLiteral("HouseAssForm"));
    setWindowTitle(QStringLiteral("House Payment Assumptions"));
    setFixedSize(587, 411);
    const QStringList labels = {QStringLiteral("House Price:"),          QStringLiteral("Loan Amount:"),
                                QStringLiteral("Term:"),                 QStringLiteral("Interest (1st Year):"),
                                QStringLiteral("Principal (1st Year):"), QStringLiteral("Mortgage Payments:"),
                                QStringLiteral("Property Tax/Mill Rates:"), QStringLiteral("Maintenance:"),
                                QStringLiteral("Insurance:"),            QStringLiteral("Utilities:"),
                                QStringLiteral("Total Payments:")};
    // Label tops line up with the panels' painted rows; entries 5 and 10, Mortgage Payments and
    // Total Payments, are bold.
    const int tops[] = {40, 64, 92, 131, 155, 184, 220, 244, 268, 298, 338};
    for (int i = 0; i < labels.size(); ++i) {
        auto *l = new QLabel(labels.at(i), this);
        l->setGeometry(8, tops[i], 156, 16);
        if (i == 5 || i == 10) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
    }
    baseNums = new TNumPanel(ctx, baseCity, baseHouseValue, this);
    baseNums->setObjectName(QStringLiteral("BasePanel"));
    baseNums->setGeometry(168, 8, 201, 353);
    destNums = new TNumPanel(ctx, destCity, destHouseValue, this);
    destNums->setObjectName(QStringLiteral("DestPanel"));
    destNums->setGeometry(376, 8, 201, 353);
    // Both panels start from the current assumptions, not reset ones.
    baseNums->InitHousePay(false, fEarnUS);
    destNums->InitHousePay(false, fEarnUS);

    auto button = [&](const QString &text, int x) {
        auto *b = new QPushButton(text, this);
        b->setGeometry(x, 372, 90, 28);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *ok = button(QStringLiteral("OK"), 150);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);   // Enter takes the values
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button(QStringLiteral("Cancel"), 250), &QPushButton::clicked, this, &QDialog::reject);
    QPushButton *def = button(QStringLiteral("Default All"), 350);
    def->setObjectName(QStringLiteral("DefaultButton"));
    connect(def, &QPushButton::clicked, this, &THouseAssForm::DefaultButtonClick);
    QPushButton *help = button(QStringLiteral("&Help"), 450);
    connect(help, &QPushButton::clicked, this, [showHelp] {
        if (showHelp)
            showHelp(10290);
    });
}

void THouseAssForm::DefaultButtonClick()
{
    baseNums->InitHousePay(true, fEarnUS);
    destNums->InitHousePay(true, fEarnUS);
}

void THouseAssForm::Store(TCityDataRecord &baseCity, TCityDataRecord &destCity)
{
    baseNums->Pay().Update();
    destNums->Pay().Update();
    baseCity.houseUser = baseNums->Pay().houseTemp;
    destCity.houseUser = destNums->Pay().houseTemp;
    // The context's saved records receive the same assumptions as the two areas.
    ctx_.savedBase = baseNums->Pay().houseTemp;
    ctx_.savedDest = destNums->Pay().houseTemp;
}

void THouseAssForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool HousingAssumptionsDialog(QWidget *parent, TTwoCityCycle &cycle, std::function<void(int)> showHelp)
{
    const TPricingResult &r = cycle.Result();
    // The home values are the last cycle's CatHomeValue amounts, in each column's display
    // currency.
    THouseAssForm form(cycle.Context(), cycle.Base(), cycle.Dest(), r.baseCost[CatHomeValue].v,
                       r.destCost[CatHomeValue].v, cycle.EarnUS(), std::move(showHelp), parent);
    // On Cancel, false is returned and neither the cycle nor the context changes.
    if (form.exec() != QDialog::Accepted)
        return false;
    TCityDataRecord base = cycle.Base();
    TCityDataRecord dest = cycle.Dest();
    // Store writes into copies of the areas; only their housing assumptions reach the cycle, and
    // SetHousing runs no cycle.
    form.Store(base, dest);
    cycle.SetHousing(base.houseUser, dest.houseUser);
    return true;
}
