#pragma once

#include "base/real48.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>

#include <functional>

class QDateEdit;
class QLabel;
class TCountries;

// The rate field: shows ",0.00" but keeps the exact stored rate until the
// user types, so OK without typing never rounds a rate away.
class TRateField : public QLineEdit
{
    Q_OBJECT

public:
    explicit TRateField(QWidget *parent = nullptr);
    long double value() const;
    void setValue(long double v);
    void setRed(bool red);
    bool isRed() const { return red_; }

private:
    long double exact_ = 0;
    bool red_ = false;
};

// "Modify Exchange Rate" for one country's currency.
class TExchgRateForm : public QDialog
{
    Q_OBJECT

public:
    TExchgRateForm(const TCountries &countries, int cntryIdx, const QDate &dataDate,
                   std::function<void(int)> showHelp = {}, QWidget *parent = nullptr);

    void DefaultButtonClick();
    void RateFieldExit();
    // OK: every country with the same currency name takes the rate and date.
    void Store(TCountries &countries) const;

    QLabel *CountryLabel = nullptr;
    QLabel *CurLabel = nullptr;
    TRateField *RateField = nullptr;
    QDateEdit *DateField = nullptr;
    double fBaseRate = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString currency_;
    QDate dataDate_;
};

// Opens the dialog for a country; 1 for OK (rates stored), 2 for Cancel.
int ChangeExchangeRate(QWidget *parent, TCountries &countries, int cntryIdx, const QDate &dataDate,
                       std::function<void(int)> showHelp = {});
