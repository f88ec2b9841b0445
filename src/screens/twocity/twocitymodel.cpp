/*
 * Carries the two-city screen's actions to the shared comparison cycle: each action calls a
 * TTwoCityCycle method and then emits calculated (plus areaChanged for areas), so grids and labels
 * repaint. The model keeps each column's included-area names, rebuilt from the area database
 * whenever an area changes. It also holds the currency choices: fUserCurrency is handed to
 * ChooseArea, and shared_.destCurrencyChosen survives the screen so Create can reapply a chosen
 * destination currency. Questions and refusals go through the database's TUserMessages. An
 * optional activity sink receives area and input values. RowCategory maps grid rows to cost
 * categories for the grid and the editing methods.
 */
#include "screens/twocity/twocitymodel.h"

#include "areas/cities.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/messages.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "engine/taxes.h"
#include "engine/userinputs.h"
#include "screens/activity.h"

#include <QRegularExpression>

namespace {
// Shown after a base area is chosen when either column's miscellaneous amount comes out negative.
const QString kExpensiveBase = QStringLiteral(
    "The default spending pattern (based on the National Average) is too \"rich\" for the expensive Base City.  "
    "For example, if you have selected Beverly Hills, California or London, United Kingdom as your Base City, "
    "the costs to buy the National Average life-style in this relatively expensive city will exceed the spending "
    "level specified.  Usually, you will want to make user-adjustments to other defaults, such as lowering the "
    "square footage until the housing is \"affordable\" as indicated by the Miscellaneous category reaching a "
    "positive value.");

bool Negative(const Real48 &r)
{
    return static_cast<long double>(r) < 0.0L;
}
} // namespace

TTwoCityModel::TTwoCityModel(TTwoCityCycle &cycle, TTwoCityShared &shared, QObject *parent)
    : QObject(parent), cycle_(cycle), ctx_(cycle.Context()), shared_(shared)
{
}

void TTwoCityModel::Create()
{
    // Missing areas fall back to national averages: the U.S. average as base, the Canadian average
    // as destination priced in the base's currency.
    TCityDataRecord base = cycle_.Base();
    if (base.isEmpty())
        base = ctx_.db.USNatCity();
    TCityDataRecord dest = cycle_.Dest();
    if (dest.isEmpty()) {
        dest = ctx_.db.CanNatCity();
        dest.currency = base.currency;
    }
    // The destination currency is read before Start, which resets it. Afterwards it is put back,
    // but only when an earlier screen chose a destination currency and that currency is nonzero
    // and differs.
    const std::uint8_t lastDestCurrency = dest.currency;
    // Loads the fields from the household and shows the destination in the
    // base area's currency.
    cycle_.Start(base, dest);
    RefreshList(0);
    RefreshList(1);
    if (shared_.destCurrencyChosen && lastDestCurrency != 0 && lastDestCurrency != cycle_.Dest().currency)
        cycle_.SetCurrencies(0, lastDestCurrency);
    emit areaChanged(0);
    emit areaChanged(1);
    emit calculated();
}

void TTwoCityModel::CalculateCOL(int fieldTag)
{
    cycle_.CalculateCOL(fieldTag);
    emit calculated();
}

void TTwoCityModel::RefreshList(int tag)
{
    QStringList &list = tag == 0 ? baseList_ : destList_;
    list.clear();
    for (const TBrowseEntry &e : ctx_.db.GetCityNameList(tag == 0 ? cycle_.Base() : cycle_.Dest()))
        list << e.text;
}

void TTwoCityModel::AreaChosen(int cityTag, const TCityDataRecord &city)
{
    // An empty record, as from a cancelled dialog, changes nothing.
    if (city.isEmpty())
        return;
    cycle_.ChooseArea(cityTag, city, fUserCurrency);
    RefreshList(cityTag);
    emit areaChanged(cityTag);
    emit calculated();
    // The warning is checked after the recalculation because NegativeMisc reads the new result.
    // Only base choices trigger it.
    if (cityTag == 0 && (NegativeMisc(1) || NegativeMisc(2)))
        ShowInformation(ctx_.db.Messages(), kExpensiveBase);
    // The areas are posted without flushing, and the salary post flushes both together.
    PostAreas(false);
    PostValue(QStringLiteral("SalaryLevel"), FormatNumber(Form().earnings, 0, 0, true), true);
}

void TTwoCityModel::ReloadUserDefinedAreas()
{
    for (int tag = 0; tag < 2; ++tag) {
        const TCityDataRecord &c = tag == 0 ? cycle_.Base() : cycle_.Dest();
        if (!c.isUserDefined())
            continue;
        int idx = 0;
        // Found by its area string ("Name, User-Defined"), as the city list shows it.
        const QString average = ctx_.db.CityName(c, false, 0);
        // A user-defined average that can no longer be found is replaced by its country's national
        // average. If that is missing too, the United States average is used. If neither exists,
        // the column stays as it was.
        if (!ctx_.db.FindCity(average, idx, false, true)) {
            // Deleted in the editor: the screen neither shows nor prints it
            // any longer, it prices the national average of its country.
            const QString national = ctx_.db.Countries().GetName(c.cntryIdx) + QStringLiteral(" Average");
            if (!ctx_.db.Cities().BinFindArea(national, idx, false, 0)
                && !ctx_.db.Cities().BinFindArea(QStringLiteral("United States Average"), idx, false, 0))
                continue;
            const QString gone = c.city;
            const TCityDataRecord fallback = ctx_.db.CityRecFromIndex(idx, tag == 0);
            // AreaChosen recalculates, refreshes the list and posts usage before the message
            // appears.
            AreaChosen(tag, fallback);
            ShowInformation(ctx_.db.Messages(),
                            QStringLiteral("The user-defined average \"%1\" no longer exists. The %2 area is now %3.")
                                .arg(gone, tag == 0 ? QStringLiteral("base") : QStringLiteral("destination"),
                                     ctx_.db.CityName(fallback, false, 0)));
            continue;
        }
        // A found average is reloaded from its current index, so edits made in the editor take
        // effect without a message.
        cycle_.ReloadArea(tag, ctx_.db.CityRecFromIndex(idx, tag == 0));
        RefreshList(tag);
        emit areaChanged(tag);
    }
    // One final cycle runs even when neither column was user-defined.
    CalculateCOL(0);
}

void TTwoCityModel::SetName(const QString &name)
{
    cycle_.SetName(name);
}

QString TTwoCityModel::Name() const
{
    return cycle_.Household().name;
}

bool TTwoCityModel::Own() const
{
    return Form().own;
}

bool TTwoCityModel::EnterCount(bool (TTwoCityCycle::*enter)(int, QString *), int value, const char *field)
{
    QString error;
    // The cycle's method is called through the member pointer; field is posted only when the value
    // is taken.
    const bool ok = EnterChecked((cycle_.*enter)(value, &error), error);
    if (ok)
        PostValue(QLatin1String(field), QString::number(value), false);
    return ok;
}

bool TTwoCityModel::EnterChecked(bool ok, const QString &error)
{
    // A refused value shows the cycle's error text and emits nothing; a taken value emits
    // calculated.
    if (!ok)
        ShowInformation(ctx_.db.Messages(), error);
    else
        emit calculated();
    return ok;
}

bool TTwoCityModel::EnterEarnings(long double value)
{
    QString error;
    // Earnings post nothing here; AreaChosen posts the salary.
    return EnterChecked(cycle_.EnterEarnings(value, &error), error);
}

void TTwoCityModel::EnterOwn(bool own)
{
    cycle_.EnterOwn(own);
    emit calculated();
    PostValue(QStringLiteral("RentOwn"), Form().own ? QStringLiteral("Own") : QStringLiteral("Rent"), false);
}

bool TTwoCityModel::EnterSqFt(int value)
{
    return EnterCount(&TTwoCityCycle::EnterSqFt, value, "AreaField");
}

bool TTwoCityModel::EnterFamSize(int value)
{
    return EnterCount(&TTwoCityCycle::EnterFamSize, value, "FamSizeField");
}

bool TTwoCityModel::EnterAutos(int value)
{
    return EnterCount(&TTwoCityCycle::EnterAutos, value, "AutoOwnedField");
}

bool TTwoCityModel::EnterAutoValue(long double value)
{
    QString error;
    const bool ok = EnterChecked(cycle_.EnterAutoValue(value, &error), error);
    if (ok)
        PostValue(QStringLiteral("AutoValueField"), FormatNumber(Form().autoValue, 0, 0), false);
    return ok;
}

bool TTwoCityModel::EnterMiles(int value)
{
    return EnterCount(&TTwoCityCycle::EnterMiles, value, "AutoMiField");
}

bool TTwoCityModel::IsInputUserSet(int tag) const
{
    return cycle_.InputUserSet(tag);
}

int TTwoCityModel::RowCategory(int row)
{
    // One category per table row 0..12; separator row 7 maps to 0.
    static constexpr int kCats[TableRows] = {CatConsumables, CatTransport, CatHealth, CatHousing, CatTaxes,
                                             CatMisc, CatTotal, 0, CatPctBase, CatPctNational,
                                             CatHomeValue, CatPerDiemLodging, CatPerDiemFood};
    return row >= 0 && row < TableRows ? kCats[row] : 0;
}

bool TTwoCityModel::IsEditableCell(int row, int col)
{
    // Only consumables through miscellaneous (rows 0-5) and the home value or rent (row 10) are
    // editable, and only in the base and destination columns.
    return (col == 1 || col == 2) && ((row >= 0 && row <= 5) || row == 10);
}

std::optional<long double> TTwoCityModel::ParseCostCell(const QString &text)
{
    // Digits with separators and a sign; the separators (and a decimal
    // point) are dropped, as the cell shows whole amounts. Anything else,
    // letters above all, is no amount (not a zero).
    static const QRegularExpression number(QStringLiteral("^\\s*-?[0-9][0-9,.]*\\s*$"));
    // For example, " 1,234 " passes and keeps "1234" (1234), and "-50" gives -50. "abc" and a lone
    // "-" fail, because a digit must follow the optional sign.
    if (!number.match(text).hasMatch())
        return std::nullopt;
    QString kept;
    for (QChar ch : text)
        if (ch.isDigit() || ch == QLatin1Char('-'))
            kept += ch;
    bool ok = false;
    const double v = kept.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool TTwoCityModel::SetCostCell(int row, int col, const QString &text)
{
    if (!IsEditableCell(row, col))
        return false;
    const std::optional<long double> amount = ParseCostCell(text);
    if (!amount)
        return false;
    // The row is turned into its cost category; col 1 is the base and col 2 the destination.
    cycle_.SetCost(col, RowCategory(row), *amount);
    emit calculated();
    return true;
}

bool TTwoCityModel::HouseUserSet(int col) const
{
    const THouseUserRecord &h = col == 1 ? cycle_.Base().houseUser : cycle_.Dest().houseUser;
    // Any single user flag among the area's housing assumptions counts.
    for (bool b : h.user)
        if (b)
            return true;
    return false;
}

void TTwoCityModel::DefaultCell(int row, int col)
{
    if (!IsEditableCell(row, col))
        return;
    const int cat = RowCategory(row);
    // Defaulting the housing row of an owner whose housing assumptions are user-set also defaults
    // those assumptions. The user is asked first, and any answer but Yes leaves everything
    // unchanged.
    const bool withHousing = Own() && cat == CatHousing && HouseUserSet(col);
    if (withHousing
        && ctx_.db.Messages().ask(QStringLiteral("This will also default housing assumptions.  Proceed?"), false,
                                  TUserMessages::Answer::Yes)
               != TUserMessages::Answer::Yes)
        return;
    cycle_.DefaultCost(col, cat, withHousing);
    emit calculated();
}

void TTwoCityModel::SetFieldToDefault(int tag, bool all)
{
    cycle_.DefaultInputs(tag, all);
    CalculateCOL(0);
}

void TTwoCityModel::DefaultAllFields()
{
    if (ctx_.db.Messages().ask(
            QStringLiteral("Reset all inputted values to defaults (including house payment assumptions)?"), false,
            TUserMessages::Answer::Yes)
        != TUserMessages::Answer::Yes)
        return;
    // Costs and housing are defaulted first. SetFieldToDefault then defaults every input and
    // recalculates once.
    cycle_.DefaultCostsAndHousing();
    SetFieldToDefault(1, true);
}

void TTwoCityModel::ChangeCurrency(TCurrencyChange change, int country)
{
    // Country indexes start at 1; 0 or less is ignored.
    if (country <= 0)
        return;
    fUserCurrency = true;
    // CurrencyAll sets both sides, CurrencyBaseAndDiff only the base, CurrencyDestOnly only the
    // destination. For example, (CurrencyDestOnly, 5) calls SetCurrencies(0, 5) and marks the
    // destination currency as chosen for later screens.
    const int base = change == CurrencyDestOnly ? 0 : country;
    const int dest = change == CurrencyBaseAndDiff ? 0 : country;
    if (dest != 0)
        shared_.destCurrencyChosen = true;
    cycle_.SetCurrencies(base, dest);
    emit calculated();
}

void TTwoCityModel::RestoreDefaultCurrency()
{
    fUserCurrency = false;
    // Both flags are cleared, so the next Create and ChooseArea no longer apply a user currency.
    shared_.destCurrencyChosen = false;
    cycle_.RestoreDefaultCurrency();
    emit calculated();
}

int TTwoCityModel::ExchangeRateCountry(int col) const
{
    const TCityDataRecord &c = col == 0 ? cycle_.Base() : cycle_.Dest();
    // A column shown in U.S. dollars adjusts its own country's rate; otherwise it adjusts the
    // country of its display currency.
    return c.currency == UsCountryIdx ? c.cntryIdx : c.currency;
}

void TTwoCityModel::SetTaxResidency(int country)
{
    cycle_.SetTaxResidency(country);
    emit calculated();
}

void TTwoCityModel::SetTotalCostEqualsEarnings(bool on)
{
    cycle_.SetTotalCostEqualsEarnings(on);
    emit calculated();
}

const TCityDataRecord &TTwoCityModel::BaseCity() const
{
    return cycle_.Base();
}

const TCityDataRecord &TTwoCityModel::DestCity() const
{
    return cycle_.Dest();
}

QString TTwoCityModel::AreaName(int col, int maxLen) const
{
    return ctx_.db.CityName(col == 0 ? cycle_.Base() : cycle_.Dest(), false, maxLen);
}

QString TTwoCityModel::CurrencyStr(int c, bool actual, bool plural) const
{
    // With actual set, c is a country index; otherwise c 0 means the base's display currency and
    // any other value the destination's. An unknown country gives an empty string.
    const int country = actual ? c : (c == 0 ? cycle_.Base().currency : cycle_.Dest().currency);
    const TCountryRec *r = ctx_.db.Countries().Country(country);
    if (!r)
        return QString();
    return plural ? r->f.currencyPlural : r->f.currency;
}

QString TTwoCityModel::DiffCurrencyText() const
{
    return cycle_.Base().currency == UsCountryIdx ? QStringLiteral("U.S. Dollar") : CurrencyStr(0, false, true);
}

QString TwoCityRowLabel(int row, bool own, bool canadianBase)
{
    switch (row) {
    case 0: return QStringLiteral("Consumables");
    case 1: return QStringLiteral("Transportation");
    case 2: return QStringLiteral("Health Services");
    case 3: return own ? QStringLiteral("Housing/Util/Prop Tax") : QStringLiteral("Rent/Utilities/Insurance");
    case 4: return QStringLiteral("Income+Payroll Taxes");
    case 5: return QStringLiteral("Miscellaneous");
    case 6: return QStringLiteral("Total Cost-of-Living");
    case 8: return QStringLiteral("COL % of Base City");
    // The national comparison row follows the base country: Canada or the United States.
    case 9: return canadianBase ? QStringLiteral("COL % of Canada Average") : QStringLiteral("COL % of U.S. Average");
    case 10: return own ? QStringLiteral("Estimated Home Value") : QStringLiteral("Monthly Rent");
    case 11: return QStringLiteral("Per Diem Lodging");
    case 12: return QStringLiteral("Per Diem Food/Other");
    default: return QString();
    }
}

QString TTwoCityModel::RowLabel(int row) const
{
    // Every row from 14 on lists an included area.
    if (row >= RowFirstIncluded)
        return QStringLiteral("Area Included");
    return TwoCityRowLabel(row, Own(), cycle_.Base().cntryIdx == CanadaCountryIdx);
}

bool TTwoCityModel::NegDestCost() const
{
    // The default value (defv) of the destination total decides; a user-set total does not.
    return Negative(cycle_.Result().destCost[CatTotal].defv);
}

bool TTwoCityModel::NegativeMisc(int col) const
{
    const TPricingResult &r = cycle_.Result();
    return Negative((col == 1 ? r.baseCost : r.destCost)[CatMisc].usv);
}

bool TTwoCityModel::CellUserSet(int row, int col) const
{
    if (col != 1 && col != 2)
        return false;
    const TCostArray &a = col == 1 ? cycle_.Result().baseCost : cycle_.Result().destCost;
    const int cat = RowCategory(row);
    if (cat == 0)
        return false;
    if (a[cat].usr)
        return true;
    // The housing row is also red when the home value or rent is user-set, or, for an owner, when
    // any housing assumption is.
    return row == 3 && (a[CatHomeValue].usr || (Own() && HouseUserSet(col)));
}

int TTwoCityModel::RowCount() const
{
    // For example, included lists of 3 and 1 names give 14 + 3 = 17 rows.
    return FixedRows + int(std::max(baseList_.size(), destList_.size()));
}

QString TTwoCityModel::TaxResidencyName() const
{
    // Cut to 36 characters for the note under the tax label.
    return ctx_.taxResidency.name.left(36);
}

bool TTwoCityModel::NorthAmericaInvolved() const
{
    return IsNorthAmerican(cycle_.Base().cntryIdx) || IsNorthAmerican(cycle_.Dest().cntryIdx);
}

void TTwoCityModel::SetActivitySink(TActivitySink *sink, QString screenName)
{
    sink_ = sink;
    screenName_ = std::move(screenName);
}

void TTwoCityModel::PostAreas(bool flush)
{
    const TCityDataRecord &base = cycle_.Base(), &dest = cycle_.Dest();
    // Nothing is posted without a sink or before a destination exists.
    if (!sink_ || dest.isEmpty())
        return;
    const TCities &cities = ctx_.db.Cities();
    auto text = [&](const TCityDataRecord &c) {
        // Area strings are capped at 100 characters.
        return cities.AreaString(c.city, c.cntryIdx, c.stateIdx, 100, true).left(100);
    };
    sink_->PostActivity(screenName_, QStringLiteral("BaseCity"), text(base), false);
    sink_->PostActivity(screenName_, QStringLiteral("BaseCityId"), QString::number(base.cityCode), false);
    sink_->PostActivity(screenName_, QStringLiteral("DestinationCity"), text(dest), false);
    // Only the last post carries the flush request.
    sink_->PostActivity(screenName_, QStringLiteral("DestinationCityId"), QString::number(dest.cityCode),
                        flush);
}

void TTwoCityModel::PostValue(const QString &name, const QString &value, bool flush)
{
    if (sink_)
        sink_->PostActivity(screenName_, name, value, flush);
}
