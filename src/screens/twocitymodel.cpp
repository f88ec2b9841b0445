/*
 * Keeps the state of the two-city comparison screen and turns user actions into calls on the
 * shared engine context and the comparison cycle. The base and destination areas, their display
 * currencies and housing assumptions live in the context. Each action that changes prices
 * recalculates through the cycle and emits calculated. Area changes also emit areaChanged and
 * refresh the included-area lists. Create must run first, because it builds the engine and starts
 * the cycle that the other methods rely on. Chosen areas and accepted field values are posted to
 * an optional activity sink under the screen's name.
 */
#include "screens/twocitymodel.h"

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

namespace {
const QString kExpensiveBase = QStringLiteral(
    "The default spending pattern (based on the National Average) is too \"rich\" for the expensive Base City.  "
    "For example, if you have selected Beverly Hills, California or London, United Kingdom as your Base City, "
    "the costs to buy the National Average life-style in this relatively expensive city will exceed the spending "
    "level specified.  Usually, you will want to make user-adjustments to other defaults, such as lowering the "
    "square footage until the housing is \"affordable\" as indicated by the Miscellaneous category reaching a "
    "positive value.");

// The area itself, whatever currency it is shown in and whatever housing
// assumptions the last calculation left in it.
QByteArray Identity(TCityDataRecord c)
{
    // Display currency and housing assumptions are blanked before encoding. Two records then
    // compare equal when they differ only in those.
    c.currency = 0;
    c.houseUser = THouseUserRecord();
    QByteArray out;
    c.encode(out);
    return out;
}

bool Negative(const Real48 &r)
{
    return static_cast<long double>(r) < 0.0L;
}
} // namespace

TTwoCityModel::TTwoCityModel(TEngineContext &ctx, TTwoCityShared &shared, QObject *parent)
    : QObject(parent), ctx_(ctx), shared_(shared), cycle_(ctx, [&ctx](const QString &text) { ShowInformation(ctx.db.Messages(), text); })
{
}

void TTwoCityModel::Create()
{
    TCityDataRecord base = ctx_.baseCity;
    // A missing base falls back to the US national average. A missing destination falls back to
    // the Canadian one, shown in the base's currency.
    if (base.isEmpty())
        base = ctx_.db.USNatCity();
    TCityDataRecord dest = ctx_.destCity;
    if (dest.isEmpty()) {
        dest = ctx_.db.CanNatCity();
        dest.currency = base.currency;
    }
    // Saved before Start, because Start shows the destination in the base currency. A destination
    // currency the user chose earlier is then put back and priced again.
    const std::uint8_t lastDestCurrency = dest.currency;
    // The engine is built only when inputs or calculator are missing, so an existing engine keeps
    // its user values.
    if (!ctx_.inputs || !ctx_.calc) {
        ctx_.baseCity = base;
        ctx_.CreateEngine();
    }
    // Loads the fields from the inputs and shows the destination in the
    // base area's currency.
    cycle_.Start(base, dest);
    RefreshList(0);
    RefreshList(1);
    if (shared_.destCurrencyChosen && lastDestCurrency != 0 && lastDestCurrency != ctx_.destCity.currency) {
        ctx_.destCity.currency = lastDestCurrency;
        cycle_.CalculateCOL(0);
    }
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
    for (const TBrowseEntry &e : ctx_.db.GetCityNameList(tag == 0 ? ctx_.baseCity : ctx_.destCity))
        list << e.text;
}

void TTwoCityModel::SetNewCity(const TCityDataRecord &city, int tag)
{
    TCityDataRecord c = city;
    if (tag == 0) {
        // A user-chosen currency stays with the base area. Otherwise the destination is switched
        // to the new base's currency.
        if (fUserCurrency)
            c.currency = ctx_.baseCity.currency;
        else
            ctx_.destCity.currency = c.currency;
        ctx_.baseCity = c;
        // The tax residency follows the base area.
        SetTaxResidencyFromArea(ctx_, ctx_.baseCity);
    } else {
        if (ctx_.destCity.currency != 0)
            c.currency = ctx_.destCity.currency;
        ctx_.destCity = c;
    }
    RefreshList(tag);
    emit areaChanged(tag);
}

void TTwoCityModel::AreaChosen(int cityTag, const TCityDataRecord &city)
{
    if (city.isEmpty())
        return;
    if (cityTag == 0)
        ctx_.taxResidencyFixed = false;
    // Costs are reset to defaults only for a different area. Picking the same area again keeps the
    // user's cost entries.
    const bool changed = Identity(cityTag == 0 ? ctx_.baseCity : ctx_.destCity) != Identity(city);
    SetNewCity(city, cityTag);
    if (changed)
        ctx_.calc->DefaultAllCosts(cityTag);
    CalculateCOL(0);
    // Warns when a new base area leaves either miscellaneous amount below zero, meaning the
    // default spending pattern costs more than the earnings allow.
    if (cityTag == 0 && (Negative(ctx_.calc->fBaseCost[CatMisc].usv) || Negative(ctx_.calc->fDestCost[CatMisc].usv)))
        ShowInformation(ctx_.db.Messages(), kExpensiveBase);
    PostAreas(false);
    PostValue(QStringLiteral("SalaryLevel"), FormatNumber(Form().earnings, 0, 0, true), true);
}

void TTwoCityModel::ReloadUserDefinedAreas()
{
    for (int tag = 0; tag < 2; ++tag) {
        const TCityDataRecord &c = tag == 0 ? ctx_.baseCity : ctx_.destCity;
        if (!c.isUserDefined())
            continue;
        int idx = 0;
        // Found by its area string ("Name, User-Defined"), as the city list shows it.
        if (!ctx_.db.FindCity(ctx_.db.CityName(c, false, 0), idx, false, true))
            continue;
        TCityDataRecord fresh = ctx_.db.CityRecFromIndex(idx, tag == 0);
        // The reloaded area keeps the currency it was being shown in.
        fresh.currency = c.currency;
        (tag == 0 ? ctx_.baseCity : ctx_.destCity) = fresh;
        RefreshList(tag);
        emit areaChanged(tag);
    }
    // Recalculates even when no area was reloaded.
    CalculateCOL(0);
}

void TTwoCityModel::SetName(const QString &name)
{
    // Names longer than 25 characters are cut.
    ctx_.inputs->fIndivName = name.left(25);
}

QString TTwoCityModel::Name() const
{
    return ctx_.inputs->fIndivName;
}

bool TTwoCityModel::Own() const
{
    return Form().own;
}

bool TTwoCityModel::EnterChecked(bool ok, const QString &error)
{
    // A rejected entry shows its error and does not recalculate the view. An accepted one emits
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
    QString error;
    const bool ok = EnterChecked(cycle_.EnterSqFt(value, &error), error);
    if (ok)
        PostValue(QStringLiteral("AreaField"), QString::number(value), false);
    return ok;
}

bool TTwoCityModel::EnterFamSize(int value)
{
    QString error;
    const bool ok = EnterChecked(cycle_.EnterFamSize(value, &error), error);
    if (ok)
        PostValue(QStringLiteral("FamSizeField"), QString::number(value), false);
    return ok;
}

bool TTwoCityModel::EnterAutos(int value)
{
    QString error;
    const bool ok = EnterChecked(cycle_.EnterAutos(value, &error), error);
    if (ok)
        PostValue(QStringLiteral("AutoOwnedField"), QString::number(value), false);
    return ok;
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
    QString error;
    const bool ok = EnterChecked(cycle_.EnterMiles(value, &error), error);
    if (ok)
        PostValue(QStringLiteral("AutoMiField"), QString::number(value), false);
    return ok;
}

bool TTwoCityModel::IsInputUserSet(int tag) const
{
    // Tags run from 1 to InpCount, and fUser is indexed by tag directly.
    if (tag < 1 || tag > InpCount)
        return false;
    return ctx_.inputs->fUserInp.fUser[std::size_t(tag)];
}

int TTwoCityModel::RowCategory(int row)
{
    // Grid row to cost category. Row 7 is a blank separator and maps to 0, as does any row outside
    // the table. For example, row 3 maps to CatHousing.
    static constexpr int kCats[TableRows] = {CatConsumables, CatTransport, CatHealth, CatHousing, CatTaxes,
                                             CatMisc, CatTotal, 0, CatPctBase, CatPctNational,
                                             CatHomeValue, CatPerDiemLodging, CatPerDiemFood};
    return row >= 0 && row < TableRows ? kCats[row] : 0;
}

bool TTwoCityModel::IsEditableCell(int row, int col)
{
    // Only the base and destination columns can be edited, in rows 0 to 5 and row 10.
    return (col == 1 || col == 2) && ((row >= 0 && row <= 5) || row == 10);
}

long double TTwoCityModel::ParseCostCell(const QString &text)
{
    QString kept;
    // Keeps only digits and minus signs, so "1,234" becomes 1234. Text that does not parse, such
    // as an empty cell or a lone "-", gives 0.
    for (QChar ch : text)
        if (ch.isDigit() || ch == QLatin1Char('-'))
            kept += ch;
    bool ok = false;
    const double v = kept.toDouble(&ok);
    return ok ? v : 0.0L;
}

void TTwoCityModel::SetCostCell(int row, int col, const QString &text)
{
    if (!IsEditableCell(row, col))
        return;
    const long double number = ParseCostCell(text);
    const TCityDataRecord &city = col == 1 ? ctx_.baseCity : ctx_.destCity;
    TCostValue &c = (col == 1 ? ctx_.calc->fBaseCost : ctx_.calc->fDestCost)[RowCategory(row)];
    c.v = number;
    // The entry is in the area's display currency and is also stored converted to US dollars. It
    // is flagged as user-set so the next calculation keeps it.
    c.usv = ToUSDollars(ctx_.db.Countries(), city.currency, number);
    c.usr = true;
    CalculateCOL(0);
}

bool TTwoCityModel::HouseUserSet(int col) const
{
    const THouseUserRecord &h = col == 1 ? ctx_.baseCity.houseUser : ctx_.destCity.houseUser;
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
    // Defaulting the housing row in own mode also drops the user's housing assumptions, so the
    // user is asked first. Declining changes nothing.
    if (Own() && cat == CatHousing && HouseUserSet(col)) {
        if (ctx_.db.Messages().ask(QStringLiteral("This will also default housing assumptions.  Proceed?"), false,
                                         TUserMessages::Answer::Yes)
            != TUserMessages::Answer::Yes)
            return;
        // The defaults are copied with every user flag cleared, both into the saved assumptions
        // and into the area itself.
        THouseUserRecord h = ctx_.houseDefaults;
        h.user.fill(false);
        (col == 1 ? ctx_.savedBase : ctx_.savedDest) = h;
        (col == 1 ? ctx_.baseCity : ctx_.destCity).houseUser = h;
    }
    (col == 1 ? ctx_.calc->fBaseCost : ctx_.calc->fDestCost)[cat].usr = false;
    CalculateCOL(0);
}

void TTwoCityModel::SetFieldToDefault(int tag, bool all)
{
    // An out-of-range tag touches no flag but still recalculates.
    const int n = tag >= 1 && tag <= InpCount ? tag : 1;
    // Clearing the user-set flag lets the cycle put the fresh default into
    // the field and the inputs alike.
    TInpDataRec &u = ctx_.inputs->fUserInp;
    if (all) {
        for (int i = 1; i <= InpCount; ++i)
            u.fUser[std::size_t(i)] = false;
    } else if (tag >= 1 && tag <= InpCount) {
        u.fUser[std::size_t(n)] = false;
    }
    CalculateCOL(0);
}

void TTwoCityModel::DefaultAllFields()
{
    if (ctx_.db.Messages().ask(
            QStringLiteral("Reset all inputted values to defaults (including house payment assumptions)?"), false,
            TUserMessages::Answer::Yes)
        != TUserMessages::Answer::Yes)
        return;
    // Clears the user flag of every category from CatHousing through CatPctNational, in both
    // areas.
    for (int i = CatHousing; i <= CatPctNational; ++i) {
        ctx_.calc->fBaseCost[i].usr = false;
        ctx_.calc->fDestCost[i].usr = false;
    }
    THouseUserRecord h = ctx_.houseDefaults;
    h.user.fill(false);
    ctx_.savedBase = h;
    ctx_.savedDest = h;
    ctx_.baseCity.houseUser = h;
    ctx_.destCity.houseUser = h;
    // Clears every input flag and recalculates.
    SetFieldToDefault(1, true);
}

void TTwoCityModel::ChangeCurrency(TCurrencyChange change, int country)
{
    // Nonpositive country indices are ignored.
    if (country <= 0)
        return;
    fUserCurrency = true;
    // CurrencyDestOnly passes 0 for the base and CurrencyBaseAndDiff passes 0 for the destination;
    // any other change passes the country for both.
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
    shared_.destCurrencyChosen = false;
    // Each area goes back to its own country's currency.
    ctx_.baseCity.currency = ctx_.baseCity.cntryIdx;
    ctx_.destCity.currency = ctx_.destCity.cntryIdx;
    CalculateCOL(0);
}

int TTwoCityModel::ExchangeRateCountry(int col) const
{
    const TCityDataRecord &c = col == 0 ? ctx_.baseCity : ctx_.destCity;
    // An area shown in US dollars is rated by its own country. Otherwise it is rated by its
    // display currency.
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
    return ctx_.baseCity;
}

const TCityDataRecord &TTwoCityModel::DestCity() const
{
    return ctx_.destCity;
}

QString TTwoCityModel::AreaName(int col, int maxLen) const
{
    return ctx_.db.CityName(col == 0 ? ctx_.baseCity : ctx_.destCity, false, maxLen);
}

QString TTwoCityModel::CurrencyStr(int c, bool actual, bool plural) const
{
    // With actual set, c is a country index. Otherwise c is 0 for the base area and any other
    // value for the destination. An unknown country gives empty text.
    const int country = actual ? c : (c == 0 ? ctx_.baseCity.currency : ctx_.destCity.currency);
    const TCountryRec *r = ctx_.db.Countries().Country(country);
    if (!r)
        return QString();
    return plural ? r->f.currencyPlural : r->f.currency;
}

QString TTwoCityModel::DiffCurrencyText() const
{
    // Differentials are in the base currency; US dollars get this fixed singular name.
    return ctx_.baseCity.currency == UsCountryIdx ? QStringLiteral("U.S. Dollar") : CurrencyStr(0, false, true);
}

QString TwoCityRowLabel(int row, bool own, bool canadianBase)
{
    switch (row) {
    case 0: return QStringLiteral("Consumables");
    case 1: return QStringLiteral("Transportation");
    case 2: return QStringLiteral("Health Services");
    // Rows 3 and 10 depend on whether the household owns or rents.
    case 3: return own ? QStringLiteral("Housing/Util/Prop Tax") : QStringLiteral("Rent/Utilities/Insurance");
    case 4: return QStringLiteral("Income+Payroll Taxes");
    case 5: return QStringLiteral("Miscellaneous");
    case 6: return QStringLiteral("Total Cost-of-Living");
    case 8: return QStringLiteral("COL % of Base City");
    case 9: return canadianBase ? QStringLiteral("COL % of Canada Average") : QStringLiteral("COL % of U.S. Average");
    case 10: return own ? QStringLiteral("Estimated Home Value") : QStringLiteral("Monthly Rent");
    case 11: return QStringLiteral("Per Diem Lodging");
    case 12: return QStringLiteral("Per Diem Food/Other");
    // Row 7 and any row beyond 12 have no label.
    default: return QString();
    }
}

QString TTwoCityModel::RowLabel(int row) const
{
    // Rows from RowFirstIncluded on list included areas.
    if (row >= RowFirstIncluded)
        return QStringLiteral("Area Included");
    return TwoCityRowLabel(row, Own(), ctx_.baseCity.cntryIdx == CanadaCountryIdx);
}

bool TTwoCityModel::NegDestCost() const
{
    // Tested on the default total, not the user's value.
    return Negative(ctx_.calc->fDestCost[CatTotal].defv);
}

bool TTwoCityModel::NegativeMisc(int col) const
{
    const TCostArray &a = col == 1 ? ctx_.calc->fBaseCost : ctx_.calc->fDestCost;
    return Negative(a[CatMisc].usv);
}

bool TTwoCityModel::CellUserSet(int row, int col) const
{
    if (col != 1 && col != 2)
        return false;
    const TCostArray &a = col == 1 ? ctx_.calc->fBaseCost : ctx_.calc->fDestCost;
    const int cat = RowCategory(row);
    if (cat == 0)
        return false;
    if (a[cat].usr)
        return true;
    // The housing row also counts as user-set when the home value was entered, or when an owner
    // changed any housing assumption.
    return row == 3 && (a[CatHomeValue].usr || (Own() && HouseUserSet(col)));
}

int TTwoCityModel::RowCount() const
{
    // The fixed rows plus room for the longer included-area list.
    return FixedRows + int(std::max(baseList_.size(), destList_.size()));
}

QString TTwoCityModel::TaxResidencyName() const
{
    // Cut to 36 characters.
    return ctx_.taxResidency.name.left(36);
}

bool TTwoCityModel::NorthAmericaInvolved() const
{
    return IsNorthAmerican(ctx_.baseCity.cntryIdx) || IsNorthAmerican(ctx_.destCity.cntryIdx);
}

void TTwoCityModel::SetActivitySink(TActivitySink *sink, QString screenName)
{
    sink_ = sink;
    screenName_ = std::move(screenName);
}

void TTwoCityModel::PostAreas(bool flush)
{
    // Nothing is posted without a sink or a destination area.
    if (!sink_ || ctx_.destCity.isEmpty())
        return;
    const TCities &cities = ctx_.db.Cities();
    auto text = [&](const TCityDataRecord &c) {
        return cities.AreaString(c.city, c.cntryIdx, c.stateIdx, 100, true).left(100);
    };
    sink_->PostActivity(screenName_, QStringLiteral("BaseCity"), text(ctx_.baseCity), false);
    sink_->PostActivity(screenName_, QStringLiteral("BaseCityId"), QString::number(ctx_.baseCity.cityCode), false);
    sink_->PostActivity(screenName_, QStringLiteral("DestinationCity"), text(ctx_.destCity), false);
    // Only the last post may flush, so the four values go out together.
    sink_->PostActivity(screenName_, QStringLiteral("DestinationCityId"), QString::number(ctx_.destCity.cityCode),
                        flush);
}

void TTwoCityModel::PostValue(const QString &name, const QString &value, bool flush)
{
    // Without a sink the value is dropped.
    if (sink_)
        sink_->PostActivity(screenName_, name, value, flush);
}
