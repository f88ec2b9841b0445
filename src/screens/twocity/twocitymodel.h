#pragma once

#include "areas/records.h"
#include "engine/twocitycycle.h"

#include <QObject>
#include <QStringList>

#include <optional>

class TActivitySink;
class TEngineContext;

// The caption of table row 0..12 of the two-city table (empty for the
// separator): the screen, its reports and the pie charts all use it.
QString TwoCityRowLabel(int row, bool own, bool canadianBase);

// What outlives one two-city screen: the destination-currency-chosen flag.
struct TTwoCityShared
{
    bool destCurrencyChosen = false;
};

// The two-city screen without its widgets, over the program's comparison
// (areas, household, typed amounts: the cycle holds them across screens):
// each change is followed by the whole calculation cycle. Messages and
// questions go through TUserMessages.
class TTwoCityModel : public QObject
{
    Q_OBJECT

public:
    // Grid rows that carry something other than a cost category.
    enum { RowSeparator1 = 7, RowSeparator2 = 13, RowFirstIncluded = 14, FixedRows = 14, TableRows = 13 };
    enum TCurrencyChange { CurrencyAll, CurrencyBaseAndDiff, CurrencyDestOnly };

    TTwoCityModel(TTwoCityCycle &cycle, TTwoCityShared &shared, QObject *parent = nullptr);

    // The screen opens: default areas when none, both areas shown, one cycle.
    void Create();
    void CalculateCOL(int fieldTag);

    // Areas. A chosen area (the city dialog's OK) for column tag 0 or 1.
    void AreaChosen(int cityTag, const TCityDataRecord &city);
    // The user-defined averages may have changed: reload those columns.
    void ReloadUserDefinedAreas();

    // Inputs as typed; false when the value was refused (a message was shown).
    void SetName(const QString &name);
    bool EnterEarnings(long double value);
    void EnterOwn(bool own);
    bool EnterSqFt(int value);
    bool EnterFamSize(int value);
    bool EnterAutos(int value);
    bool EnterAutoValue(long double value);
    bool EnterMiles(int value);
    bool IsInputUserSet(int tag) const;

    // Cost cells: rows 0-5 and 10 of columns 1 and 2.
    static bool IsEditableCell(int row, int col);
    // The amount typed into a cost cell; none for text that is no number.
    static std::optional<long double> ParseCostCell(const QString &text);
    // Sets a cost cell; text that is no number is refused (false).
    bool SetCostCell(int row, int col, const QString &text);
    // Defaults the cell (asks first when housing assumptions go with it).
    void DefaultCell(int row, int col);
    // Defaults one input (tag as the fields carry it) or, with all, every one.
    void SetFieldToDefault(int tag, bool all);
    // Asks, then defaults every input, cost and housing assumption.
    void DefaultAllFields();

    // Currencies.
    void ChangeCurrency(TCurrencyChange change, int country);
    void RestoreDefaultCurrency();
    // The country whose rate the currency menu of a column (0, 1) modifies.
    int ExchangeRateCountry(int col) const;

    void SetTaxResidency(int country);
    bool TotalCostEqualsEarnings() const { return cycle_.TotalCostEqualsEarnings(); }
    void SetTotalCostEqualsEarnings(bool on);

    // Queries for the screen.
    TEngineContext &Context() const { return ctx_; }
    const TTwoCityCycle &Cycle() const { return cycle_; }
    TTwoCityCycle &Cycle() { return cycle_; }
    const TTwoCityCycle::TForm &Form() const { return cycle_.Form(); }
    TTwoCityCycle::TRange EarningsRange() const { return cycle_.EarningsRange(); }
    TTwoCityCycle::TRange AutoValueRange() const { return cycle_.AutoValueRange(); }
    TTwoCityCycle::TRange SqFtRange() const { return cycle_.SqFtRange(); }
    QString Name() const;
    bool Own() const;
    const TCityDataRecord &BaseCity() const;
    const TCityDataRecord &DestCity() const;
    QString AreaName(int col, int maxLen = 0) const;
    // Singular or plural currency name of country c (actual) or of the
    // display currency of column c (0 base, 1 destination).
    QString CurrencyStr(int c, bool actual, bool plural) const;
    // The differentials' heading: "U.S. Dollar" for a dollar base.
    QString DiffCurrencyText() const;
    QString RowLabel(int row) const;
    // The cost category a grid row shows (0 for none).
    static int RowCategory(int row);
    // The destination's total default is negative: its own totals are blank.
    bool NegDestCost() const;
    // A column (1 base, 2 destination) has a negative miscellaneous amount.
    bool NegativeMisc(int col) const;
    // Red marking of a value cell.
    bool CellUserSet(int row, int col) const;
    // Housing assumptions of a column's area (1, 2) set by the user.
    bool HouseUserSet(int col) const;
    const QStringList &IncludedAreas(int col) const { return col == 1 ? baseList_ : destList_; }
    int RowCount() const;
    QString TaxResidencyName() const;
    bool NorthAmericaInvolved() const;

    void SetActivitySink(TActivitySink *sink, QString screenName);
    // The main window's usage record of the two areas and one more value.
    void PostAreas(bool flush);
    void PostValue(const QString &name, const QString &value, bool flush);

signals:
    // A calculation cycle has finished: repaint everything.
    void calculated();
    // An area of column tag was taken (its name label needs refreshing).
    void areaChanged(int cityTag);

private:
    bool EnterChecked(bool ok, const QString &error);
    // A whole-number household field entered through the cycle; a taken
    // value is posted to the usage record under field.
    bool EnterCount(bool (TTwoCityCycle::*enter)(int, QString *), int value, const char *field);
    void RefreshList(int tag);

    TTwoCityCycle &cycle_;
    TEngineContext &ctx_;
    TTwoCityShared &shared_;
    QStringList baseList_, destList_;
    bool fUserCurrency = false;
    TActivitySink *sink_ = nullptr;
    QString screenName_;
};
