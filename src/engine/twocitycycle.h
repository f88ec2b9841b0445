#pragma once

#include "areas/records.h"

#include <QString>

#include <functional>

class TEngineContext;

// The two-city comparison's calculation cycle without a window: the input
// fields as the screen holds them, their checks and the recalculation that
// follows every change. The screen and the command line drive it alike.
class TTwoCityCycle
{
public:
    // Receives the information boxes the screen would show.
    using TInform = std::function<void(const QString &)>;

    // The input fields, in display units of the base area's currency.
    struct TForm
    {
        long double earnings = 0;
        bool own = false;
        int sqft = 0;
        int famSize = 0;
        int autos = 0;
        long double autoValue = 0;
        int miles = 0;
    };

    struct TRange
    {
        long double min = 0;
        long double max = 0;
    };

    TTwoCityCycle(TEngineContext &ctx, TInform inform = {});

    // Shows the two areas as the screen does when it opens; the inputs and
    // the calculator must exist.
    void Start(const TCityDataRecord &base, const TCityDataRecord &dest);
    void CalculateCOL(int fieldTag);

    void SetTotalCostEqualsEarnings(bool on);
    void SetTaxEqualization(int option);
    void SetTaxResidency(int cntryIdx);
    // A country index changes that column's display currency; 0 keeps it.
    void SetCurrencies(int baseCurrency, int destCurrency);

    // A field left after typing. False (with the message in *error) when the
    // value is outside the field's limits; nothing is recalculated then.
    bool EnterEarnings(long double value, QString *error);
    void EnterOwn(bool own);
    bool EnterSqFt(int value, QString *error);
    bool EnterFamSize(int value, QString *error);
    bool EnterAutos(int value, QString *error);
    bool EnterAutoValue(long double value, QString *error);
    bool EnterMiles(int value, QString *error);

    TRange EarningsRange() const;
    TRange AutoValueRange() const;
    TRange SqFtRange() const;

    const TForm &Form() const { return form_; }
    bool TotalCostEqualsEarnings() const { return adjMisc_; }

private:
    int BaseCurrency() const;
    void StoreFormInUsrInp();
    void StoreUsrInpInForm();
    void Inform(const QString &text) const;

    TEngineContext &ctx_;
    TInform inform_;
    TForm form_;
    bool adjMisc_ = true;
    bool userCurrency_ = false;
};
