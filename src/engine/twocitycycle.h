#pragma once

#include "areas/records.h"
#include "engine/pricing.h"

#include <QString>

#include <functional>

class TEngineContext;

// The two-city comparison without a window: the two areas, the household as
// the user entered it, the cost amounts the user typed over, their checks
// and the pricing that follows every change. The household (earnings in US
// dollars being the master value) is the one copy of the inputs; the form
// and the priced result are derived from it once per cycle, and the grid,
// charts, reports and clipboard read them. The program keeps one cycle for
// its whole run (the areas and the household outlive a screen); the command
// line makes one per comparison.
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

    // The household profile in force: the inputs with their user-set flags,
    // their defaults, the earnings and the name the analysis is prepared for.
    struct THousehold
    {
        TInpDataRec user;
        TInpDataRec defaults;
        Real48 earnUS;
        Real48 earnings;   // in the base area's display currency
        QString name;
    };

    explicit TTwoCityCycle(TEngineContext &ctx, TInform inform = {});

    // The areas a screen opening shows unless it brings its own: the
    // program's default areas, or a base area the table took.
    void SetAreas(const TCityDataRecord &base, const TCityDataRecord &dest);
    void SetBaseArea(const TCityDataRecord &base);

    // Shows the two areas as the screen does when it opens: total cost
    // equals earnings, the destination in the base area's currency. The
    // household is made for the base area the first time.
    void Start(const TCityDataRecord &base, const TCityDataRecord &dest);
    void CalculateCOL(int fieldTag);

    // An area the user chose for column tag (0 base, 1 destination): a new
    // base area follows its own tax residency, and a different area loses
    // that column's typed amounts. userCurrency keeps the base column's
    // currency. Then one cycle.
    void ChooseArea(int cityTag, const TCityDataRecord &city, bool userCurrency);
    // The same area read again (a user-defined average edited), in the
    // column's currency; nothing is recalculated.
    void ReloadArea(int cityTag, const TCityDataRecord &fresh);

    void SetTotalCostEqualsEarnings(bool on);
    void SetTaxEqualization(int option);
    void SetTaxResidency(int cntryIdx);
    // A country index changes that column's display currency; 0 keeps it.
    void SetCurrencies(int baseCurrency, int destCurrency);
    // Each column in its own country's currency, then one cycle.
    void RestoreDefaultCurrency();

    // A field left after typing. False (with the message in *error) when the
    // value is outside the field's limits; nothing is recalculated then.
    bool EnterEarnings(long double value, QString *error);
    void EnterOwn(bool own);
    bool EnterSqFt(int value, QString *error);
    bool EnterFamSize(int value, QString *error);
    bool EnterAutos(int value, QString *error);
    bool EnterAutoValue(long double value, QString *error);
    bool EnterMiles(int value, QString *error);
    void SetName(const QString &name);
    // Inputs tag (1..6) or, with all, every one back to their defaults at
    // the next cycle.
    void DefaultInputs(int tag, bool all);

    // An amount typed over category cat of column col (1 base, 2
    // destination), in the column's display currency; then one cycle.
    void SetCost(int col, int cat, long double value);
    // The column's category back to its default; withHousing also puts the
    // column's housing assumptions back to the house defaults. Then one cycle.
    void DefaultCost(int col, int cat, bool withHousing);
    // Every typed amount and both columns' housing assumptions back to their
    // defaults (no cycle: the inputs follow).
    void DefaultCostsAndHousing();
    // The housing-assumptions dialog's OK: the two areas' assumptions.
    void SetHousing(const THouseUserRecord &base, const THouseUserRecord &dest);

    TRange EarningsRange() const;
    TRange AutoValueRange() const;
    TRange SqFtRange() const;

    const TForm &Form() const { return form_; }
    bool TotalCostEqualsEarnings() const { return adjMisc_; }
    const TCityDataRecord &Base() const { return base_; }
    const TCityDataRecord &Dest() const { return dest_; }
    const THousehold &Household() const { return household_; }
    bool InputUserSet(int tag) const;
    // Earnings in US dollars: 80,000 until the household exists.
    long double EarnUS() const;
    // The last cycle's prices, and what the next price starts from: the
    // comparison as it stands, with the amounts the user typed.
    const TPricingResult &Result() const { return result_; }
    TPricingInput PricingInput() const;
    TEngineContext &Context() const { return ctx_; }

private:
    int BaseCurrency() const;
    int MaxRenterSqFt() const;
    void StoreFormInHousehold();
    void ShowHouseholdInForm();
    void Inform(const QString &text) const;

    TEngineContext &ctx_;
    TInform inform_;
    TCityDataRecord base_;
    TCityDataRecord dest_;
    THousehold household_;
    bool hasHousehold_ = false;
    TPricingResult result_;
    TForm form_;
    bool adjMisc_ = true;
    bool userCurrency_ = false;
};
