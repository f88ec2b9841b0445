/*
 * Lets the user change one country's exchange rate against the US dollar, together with its
 * effective date. The constructor loads the country's record and shows rate1 exactly through
 * TRateField. The field is red when the rate differs from the base rate, and leaving the field
 * re-checks that. Default puts back the base rate and the data date. ChangeExchangeRate runs the
 * dialog modally and stores the rate and date through TCountries only on OK. Return and Enter move
 * focus between fields.
 */
#include "engine/ui/exchgrateform.h"

#include "areas/countries.h"
#include "areas/datafiles.h"
#include "base/textutil.h"

#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TRateField::TRateField(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMaxLength(16);
    // Digits and commas, then an optional point with up to two decimals: "1,234.56" can be typed,
    // "1.234" cannot.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*\\.?[0-9]{0,2}")), this));
}

long double TRateField::value() const
{
    // Until the user edits, the exact stored rate is returned rather than the two-decimal text, so
    // an untouched rate is not rounded.
    if (!isModified())
        return exact_;
    QString t = text();
    // Commas are removed before parsing; text that does not parse, such as an empty field, gives
    // 0.
    t.remove(QLatin1Char(','));
    return t.toDouble();
}

void TRateField::setValue(long double v)
{
    exact_ = v;
    setText(FormatNumber(v, 0, 2, true));
    // The modified flag is cleared after setText, so value() goes back to the exact amount.
    setModified(false);
}

void TRateField::setRed(bool red)
{
    red_ = red;
    QPalette p = palette();
    p.setColor(QPalette::Text, red ? Qt::red : Qt::black);
    setPalette(p);
}

TExchgRateForm::TExchgRateForm(const TCountries &countries, int cntryIdx, const QDate &dataDate,
                               std::function<void(int)> showHelp, QWidget *parent)
    : QDialog(parent), dataDate_(dataDate)
{
    setObjectName(QStringLiteral("ExchgRateForm"));
    setWindowTitle(QStringLiteral("Modify Exchange Rate"));
    setFixedSize(527, 204);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    // An unknown country index falls back to a default-constructed record.
    const TCountryRec *r = countries.Country(cntryIdx);
    const TCountryFileRec rec = r ? r->f : TCountryFileRec();
    // The currency name is the key that Store passes to TCountries.
    currency_ = rec.currency;

    QFont big = font();
    big.setBold(true);
    big.setPixelSize(16);
    auto *head = new QLabel(QStringLiteral("Exchange Rate Modification for the"), this);
    head->setFont(big);
    head->setAlignment(Qt::AlignCenter);
    head->setGeometry(0, 8, 527, 22);
    CountryLabel = new QLabel(rec.currency, this);
    CountryLabel->setObjectName(QStringLiteral("CountryLabel"));
    CountryLabel->setFont(big);
    CountryLabel->setAlignment(Qt::AlignCenter);
    CountryLabel->setGeometry(0, 32, 527, 22);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(16, 62, 495, 90);
    auto *line = new QLabel(QStringLiteral("1 United States Dollar Equals"), panel);
    line->setGeometry(12, 16, 170, 20);
    RateField = new TRateField(panel);
    RateField->setObjectName(QStringLiteral("RateField"));
    RateField->setGeometry(186, 14, 120, 22);
    CurLabel = new QLabel(rec.currencyPlural, panel);
    CurLabel->setObjectName(QStringLiteral("CurLabel"));
    CurLabel->setGeometry(314, 16, 175, 20);
    auto *dateLabel = new QLabel(QStringLiteral("DateEffective:"), panel);
    dateLabel->setGeometry(96, 54, 86, 20);
    DateField = new QDateEdit(panel);
    DateField->setObjectName(QStringLiteral("DateField"));
    DateField->setCalendarPopup(true);
    DateField->setDisplayFormat(ShortDateFormat());
    DateField->setGeometry(186, 52, 120, 22);

    RateField->setValue(rec.rate1);
    // The field starts red when the current rate is not the base rate.
    RateField->setRed(!(rec.rate1 == rec.baseRate));
    // The stored rate date, a day count, is used when it is nonzero; otherwise the data date is
    // used.
    DateField->setDate(r && r->rate1Date != 0 ? DaysToDate(r->rate1Date) : dataDate);
    fBaseRate = rec.baseRate.toDouble();
    connect(RateField, &QLineEdit::editingFinished, this, &TExchgRateForm::RateFieldExit);

    auto button = [&](const QString &text, int x) {
        auto *b = new QPushButton(text, this);
        b->setGeometry(x, 164, 90, 28);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *ok = button(QStringLiteral("OK"), 56);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);   // Enter takes the values
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button(QStringLiteral("Cancel"), 161), &QPushButton::clicked, this, &QDialog::reject);
    QPushButton *def = button(QStringLiteral("Default"), 266);
    def->setObjectName(QStringLiteral("DefaultButton"));
    connect(def, &QPushButton::clicked, this, &TExchgRateForm::DefaultButtonClick);
    connect(button(QStringLiteral("&Help"), 371), &QPushButton::clicked, this, [showHelp] {
        if (showHelp)
            showHelp(10345);
    });
}

void TExchgRateForm::RateFieldExit()
{
    // This only turns the field red: typing the base rate back leaves it red until Default is
    // pressed.
    if (double(RateField->value()) != fBaseRate)
        RateField->setRed(true);
}

void TExchgRateForm::DefaultButtonClick()
{
    RateField->setValue(fBaseRate);
    DateField->setDate(dataDate_);
    RateField->setRed(false);
    RateField->setFocus();
}

void TExchgRateForm::Store(TCountries &countries) const
{
    countries.SetModifiedExchangeRate(currency_, Real48(RateField->value()), DateField->date());
}

void TExchgRateForm::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter move focus to the next child instead of reaching QDialog's own key
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

int ChangeExchangeRate(QWidget *parent, TCountries &countries, int cntryIdx, const QDate &dataDate,
                       std::function<void(int)> showHelp)
{
    TExchgRateForm form(countries, cntryIdx, dataDate, std::move(showHelp), parent);
    // Anything but acceptance, such as Cancel, Escape or closing the window, returns 2 and stores
    // nothing.
    const int result = form.exec() == QDialog::Accepted ? 1 : 2;
    if (result == 1)
        form.Store(countries);
    return result;
}
