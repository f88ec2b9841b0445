/*
 * Keeps a table of destination areas in rows 1 to MaxRows, with index 0 unused: each row's record
 * is in data_ and its computed values in cells_. SetEarnRec derives the per-level earnings records
 * and base-area figures from the base city. CalcDestCity and CalcAllCities then fill each row's
 * cells, either as cost-of-living values through a TLevelPricer or as per-diem figures, depending
 * on fTableType. Changing the base, currency, value type or table type recomputes every row, and
 * row edits refresh fLastRow through GetLastRow. Base and destination choices are posted to an
 * optional activity sink.
 */
#include "screens/table/citytable.h"

#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "engine/numbers.h"
#include "engine/pricing.h"
#include "engine/taxes.h"
#include "engine/twocitycycle.h"
#include "engine/userinputs.h"
#include "screens/activity.h"

#include <algorithm>

using eng::L;

namespace {
// Values at or above this are shown divided by 1000 with an "M" suffix; for example, 2,500,000,000
// is formatted as 2,500,000 followed by "M".
constexpr long double kMillion1000 = 1000000000.0L;

// Row returns a reference to this default record for rows out of range, so callers never index
// outside data_.
const TCityDataRecord &EmptyRecord()
{
    static const TCityDataRecord empty;
    return empty;
}
} // namespace

// Layout of 20 bytes: three 6-byte reals at offsets 0, 6 and 12, then two single bytes at 18 and
// 19. decode reads the same offsets, so the two must change together, and p must have room for 20
// bytes.
void TEarnRec::write(char *p) const
{
    rec::putReal(p, v);
    rec::putReal(p + 6, usv);
    rec::putReal(p + 12, natUsv);
    rec::putU8(p + 18, struct_);
    rec::putU8(p + 19, dummy);
}

TEarnRec TEarnRec::decode(const char *p)
{
    TEarnRec r;
    r.v = rec::getReal(p);
    r.usv = rec::getReal(p + 6);
    r.natUsv = rec::getReal(p + 12);
    r.struct_ = rec::getU8(p + 18);
    r.dummy = rec::getU8(p + 19);
    return r;
}

// Levels start at 20000 times the level number (20000, 40000, ...) in both v and usv. Setting the
// base then derives the remaining earnings fields and all cells, and fModified is reset afterwards
// so a new table counts as unchanged.
TCityTable::TCityTable(TEngineContext &ctx) : ctx_(ctx)
{
    for (int i = 1; i <= Levels; ++i) {
        earn_[i].v = Real48(20000.0L * i);
        earn_[i].usv = earn_[i].v;
    }
    SetBaseCityByUser(ctx_.db.USNatCity());
    fModified = false;
}

TCityTable::~TCityTable() = default;

// A null sink turns posting off; PostBase and PostRow check for it.
void TCityTable::SetActivitySink(TActivitySink *sink, QString screenName)
{
    sink_ = sink;
    screenName_ = std::move(screenName);
}

// ---------------------------------------------------------------------------
// Rows

int TCityTable::GetLastRow()
{
    // Scans from the bottom, so fLastRow is the highest filled row, not a count; rows above it may
    // be empty after ClearRow. It is 0 for an empty table.
    fLastRow = 0;
    for (int r = MaxRows; r >= 1; --r)
        if (!data_[r].isEmpty()) {
            fLastRow = r;
            break;
        }
    return fLastRow;
}

// Any row number is accepted; rows out of range count as empty.
bool TCityTable::IsRowEmpty(int row) const
{
    return row < 1 || row > MaxRows || data_[row].isEmpty();
}

const TCityDataRecord &TCityTable::Row(int row) const
{
    return row >= 1 && row <= MaxRows ? data_[row] : EmptyRecord();
}

const TCityTable::TCells &TCityTable::Cells(int row) const
{
    static const TCells none{};
    return row >= 1 && row <= MaxRows ? cells_[row] : none;
}

Real48 TCityTable::Cell(int row, int i) const
{
    // i is 1-based and maps to cells_[row][i - 1]; out-of-range row or i gives a zero value.
    if (row < 1 || row > MaxRows || i < 1 || i > CellCount)
        return Real48();
    return cells_[row][std::size_t(i - 1)];
}

bool TCityTable::CityExists(const TCityDataRecord &city, int &row) const
{
    // Only city and stateIdx are compared; on a match, row receives the first matching row.
    for (int r = 1; r <= MaxRows; ++r)
        if (!data_[r].isEmpty() && data_[r].city == city.city && data_[r].stateIdx == city.stateIdx) {
            row = r;
            return true;
        }
    return false;
}

void TCityTable::PutDestCity(const TCityDataRecord &city, int row)
{
    // Overwrites without asking and without a duplicate check, then computes the row, refreshes
    // fLastRow and posts the row with a flush.
    if (row < 1 || row > MaxRows)
        return;
    data_[row] = city;
    CalcDestCity(row);
    fModified = true;
    GetLastRow();
    PostRow(row, true);
}

void TCityTable::ClearRow(int row)
{
    if (row < 1 || row > MaxRows)
        return;
    // Rows are not shifted and fModified is left alone, so a gap may remain; the batch export
    // reuses row 1 this way for every area.
    data_[row] = TCityDataRecord();
    cells_[row] = TCells{};
    GetLastRow();
}

bool TCityTable::AddFromBrowser(TCityPtr cp, bool &init)
{
    // init lets a caller run GetLastRow once for a series of additions; after that PutDestCity
    // keeps fLastRow current. New areas go after the highest filled row, even if earlier rows are
    // empty.
    if (init) {
        GetLastRow();
        init = false;
    }
    if (fLastRow >= MaxRows || !cp)
        return false;
    PutDestCity(ctx_.db.Cities().LoadCityColData(*cp, false), fLastRow + 1);
    return true;
}

bool TCityTable::AddCityByIndex(int listIdx)
{
    // Each call starts a fresh series, so fLastRow is recounted every time.
    bool init = true;
    return AddFromBrowser(ctx_.db.Cities().IndexEntry(listIdx), init);
}

void TCityTable::InsertBlankRow(int row)
{
    // Rows from row down move one place; whatever was in row MaxRows is dropped. row MaxRows
    // itself is rejected because there is nowhere to shift to.
    if (row < 1 || row > MaxRows - 1)
        return;
    for (int r = MaxRows - 1; r >= row; --r) {
        data_[r + 1] = data_[r];
        cells_[r + 1] = cells_[r];
    }
    data_[row] = TCityDataRecord();
    cells_[row] = TCells{};
    fModified = true;
    GetLastRow();
}

bool TCityTable::InsertDestCity(const TCityDataRecord &city, int row)
{
    if (row < 1 || row > MaxRows)
        return false;
    int existing = 0;
    // A duplicate is entered only on an explicit Yes; the default answer is No.
    if (CityExists(city, existing)) {
        const QString question = ctx_.db.CityName(city, false, 0) + QStringLiteral(" has already been entered at row ")
                                 + QString::number(existing) + QStringLiteral(". Enter another copy?");
        if (ctx_.db.Messages().ask(question, false, TUserMessages::Answer::No) != TUserMessages::Answer::Yes)
            return false;
    }
    // An occupied row is pushed down rather than overwritten.
    if (!data_[row].isEmpty())
        InsertBlankRow(row);
    PutDestCity(city, row);
    return true;
}

void TCityTable::DeleteDestCity(int row)
{
    if (row < 1 || row > MaxRows)
        return;
    // Later rows move up one and the last row is blanked, so the table stays without the gap.
    for (int r = row; r < MaxRows; ++r) {
        data_[r] = data_[r + 1];
        cells_[r] = cells_[r + 1];
    }
    data_[MaxRows] = TCityDataRecord();
    cells_[MaxRows] = TCells{};
    fModified = true;
    GetLastRow();
}

TUserMessages::Answer TCityTable::Clear(bool noMes)
{
    // noMes skips the confirmation. A declined question returns No with the table untouched. Base,
    // levels and currency are kept, and a cleared table counts as unmodified.
    if (!noMes
        && ctx_.db.Messages().ask(QStringLiteral("Delete Entire Table?"), false, TUserMessages::Answer::No)
               != TUserMessages::Answer::Yes)
        return TUserMessages::Answer::No;
    for (int r = 1; r <= MaxRows; ++r) {
        data_[r] = TCityDataRecord();
        cells_[r] = TCells{};
    }
    fLastRow = 0;
    fModified = false;
    return TUserMessages::Answer::Yes;
}

bool TCityTable::HasRows() const
{
    for (int r = 1; r <= MaxRows; ++r)
        if (!data_[r].isEmpty())
            return true;
    return false;
}

// Besides answering, it shows an error when the table has no rows.
bool TCityTable::Empty() const
{
    if (HasRows())
        return false;
    ShowError(ctx_.db.Messages(), QStringLiteral("Table is empty."));
    return true;
}

// ---------------------------------------------------------------------------
// Computation

void TCityTable::CalcDestCity(int row)
{
    // Per-diem rows need no pricer; a cost-of-living row builds one for this call only.
    if (fTableType == PDIEM) {
        CalcDestCityPerDiem(row);
        return;
    }
    TLevelPricer pricer(ctx_.db, fBaseCity, PricingOptions());
    CalcDestCityCOL(pricer, row);
}

void TCityTable::CalcAllCities()
{
    if (fTableType == PDIEM) {
        for (int r = 1; r <= MaxRows; ++r)
            CalcDestCityPerDiem(r);
        return;
    }
    // One pricer serves every row; empty rows are skipped inside CalcDestCityCOL.
    TLevelPricer pricer(ctx_.db, fBaseCity, PricingOptions());
    for (int r = 1; r <= MaxRows; ++r)
        CalcDestCityCOL(pricer, r);
}

// Must run before the rows are computed, since LocalCalcCol reads usv, natUsv, struct_,
// baseAreaCosts_[4] and equalizeVals_. Recalculate and SetBaseCity keep that order. usv comes from
// v in the table currency; struct_ is what NationalEquivalentEarnings returns, and natUsv is its
// output.
void TCityTable::SetEarnRec()
{
    const TCountries &countries = ctx_.db.Countries();
    for (int i = 1; i <= Levels; ++i) {
        TEarnRec &e = earn_[i];
        e.usv = ToUSDollars(countries, fCurrency, L(e.v));
        long double natE = 0;
        e.struct_ = std::uint8_t(NationalEquivalentEarnings(fBaseCity.data, L(e.usv), natE));
        e.natUsv = Real48(natE);
    }
    for (int j = 1; j <= 4; ++j)
        baseAreaCosts_[j] = Real48(LevelSpending(fBaseCity.data, j));
    TLevelPricer pricer(ctx_.db, fBaseCity, PricingOptions());
    for (int k = 1; k <= Levels; ++k)
        equalizeVals_[k] = Real48(L(LocalCalcCol(pricer, fBaseCity, k, true)) - L(earn_[k].usv));
}

void TCityTable::Recalculate()
{
    SetEarnRec();
    CalcAllCities();
}

void TCityTable::ReloadUserDefinedAreas()
{
    // Stored records of user-defined areas are replaced by a fresh load found by name; a name that
    // is no longer found keeps its old record.
    bool found = false;
    for (int r = 1; r <= MaxRows; ++r) {
        if (data_[r].isEmpty() || !data_[r].isUserDefined())
            continue;
        const TCityDataRecord fresh = LoadByName(AreaName(r), false, found);
        if (found)
            data_[r] = fresh;
    }
    TCityDataRecord base = fBaseCity;
    if (base.isUserDefined()) {
        const TCityDataRecord fresh = LoadByName(BaseCityName(), true, found);
        if (found)
            base = fresh;
    }
    // Goes through SetBaseCityByUser, so every row is recomputed with the reloaded records and the
    // base is posted again.
    SetBaseCityByUser(base);
}

Real48 TCityTable::LocalCalcCol(const TCityDataRecord &area, int level, bool national)
{
    TLevelPricer pricer(ctx_.db, fBaseCity, PricingOptions());
    return LocalCalcCol(pricer, area, level, national);
}

// Levels outside 1 to Levels give zero; otherwise the level's earnings fields are handed to the
// pricer and its total is returned.
Real48 TCityTable::LocalCalcCol(TLevelPricer &pricer, const TCityDataRecord &area, int level, bool national) const
{
    if (level < 1 || level > Levels)
        return Real48();
    const TEarnRec &er = earn_[level];
    TLevelPricingInput in;
    in.national = national;
    in.earnUS = L(er.usv);
    in.natEarn = L(er.natUsv);
    in.segment = er.struct_;
    in.baseTopSpending = L(baseAreaCosts_[4]);
    in.equalizeVal = L(equalizeVals_[level]);
    return Real48(pricer.Price(area, in).total);
}

TPricingOptions TCityTable::PricingOptions() const
{
    return TPricingOptions::FromSettings(ctx_);
}

// For each level with positive US earnings, prices the area, converts the price to the table
// currency, then applies fValueType. Costs stay as they are. Other types become a percent of the
// level's earnings, and the percent-difference type also subtracts 100. For example, a cost of
// 30,000 at a level of 40,000 gives 75, or -25 as a difference.
void TCityTable::CalcDestCityCOL(TLevelPricer &pricer, int row)
{
    if (IsRowEmpty(row))
        return;
    const TCityDataRecord &city = data_[row];
    TCells &cells = cells_[row];
    long double sum = 0;
    int count = Levels;
    bool zero = false;
    for (int i = 1; i <= Levels; ++i) {
        Real48 &cell = cells[std::size_t(i - 1)];
        if (L(earn_[i].usv) <= 0.0L) {
            cell = Real48();
            // Levels without earnings are left out of the average in the last cell.
            --count;
            continue;
        }
        long double value = L(LocalCalcCol(pricer, city, i, false));
        value = CtryCurrencyCost(ctx_.db.Countries(), value, city.cntryIdx, fCurrency);
        const long double v = L(earn_[i].v);
        if (fValueType != vtCOSTS)
            value = v != 0.0L ? value * 100.0L / v : 0.0L;
        if (fValueType == vtPCTDIFF)
            value -= 100.0L;
        if (fValueType == vtPCTDIFF) {
            if (value <= -100.0L)
                zero = true;
        } else if (value <= 0.0L) {
            value = 0.0L;
            zero = true;
        }
        cell = Real48(value);
        sum += L(cell);
    }
    cells[CellCount - 1] = count > 0 ? Real48(sum / count) : Real48();
    // One level at or below zero (at or below -100 for differences) zeroes the whole row, so
    // CellText shows it blank.
    if (zero)
        cells = TCells{};
}

void TCityTable::CalcDestCityPerDiem(int row)
{
    if (IsRowEmpty(row))
        return;
    const TCityDataRecord &city = data_[row];
    const TCountries &countries = ctx_.db.Countries();
    TCells &cells = cells_[row];
    // Only the first four cells are set: the two allowance fields in the table currency and the
    // lodging and food shortfalls; the rest stay zero.
    cells = TCells{};
    cells[0] = Real48(CtryCurrencyCost(countries, city.data.allwnc_wh, city.cntryIdx, fCurrency));
    cells[1] = Real48(CtryCurrencyCost(countries, city.data.allwnc_woh, city.cntryIdx, fCurrency));
    cells[2] = Real48(PerDiemLodgingShortfall(ctx_, city, fCurrency));
    cells[3] = Real48(PerDiemFoodShortfall(ctx_, city, fCurrency));
}

// ---------------------------------------------------------------------------
// Base area, currency, types

void TCityTable::SetBaseCity(const TCityDataRecord &b)
{
    // Tax residency and the comparison follow the base. The earnings records are rebuilt before
    // the rows because the cells depend on them. Nothing is posted here; SetBaseCityByUser posts.
    fBaseCity = b;
    SetTaxResidencyFromArea(ctx_, b);
    if (comparison_)
        comparison_->SetBaseArea(b);
    SetEarnRec();
    CalcAllCities();
}

void TCityTable::SetBaseCityByUser(const TCityDataRecord &b)
{
    SetBaseCity(b);
    PostBase(true);
}

void TCityTable::SetCurrency(int c)
{
    fCurrency = std::uint8_t(c);
    // v is derived from usv, so US-dollar amounts stay fixed while the shown levels change
    // currency.
    for (int i = 1; i <= Levels; ++i)
        earn_[i].v = FromUSDollars(ctx_.db.Countries(), fCurrency, L(earn_[i].usv));
    CalcAllCities();
}

bool TCityTable::SetCurrencyPrompt()
{
    if (!host_)
        return false;
    // A choice of 0 or below is taken as a cancel, and the currency is kept.
    const int c = host_->ChooseCurrency(fCurrency);
    if (c <= 0)
        return false;
    SetCurrency(c);
    return true;
}

QString TCityTable::CurrencyName() const
{
    const TCountryRec *r = ctx_.db.Countries().Country(fCurrency);
    return r ? r->f.currencyPlural : QString();
}

void TCityTable::SetValueType(TValueType t)
{
    fValueType = t;
    CalcAllCities();
}

void TCityTable::SetTableType(TTableTypes t)
{
    fTableType = t;
    CalcAllCities();
}

const TEarnRec &TCityTable::Earn(int level) const
{
    // Levels out of range are clamped to the first or last record.
    return earn_[std::size_t(std::clamp(level, 1, int(Levels)))];
}

void TCityTable::SetLevel(int level, long double v)
{
    // Only v changes; usv and the derived fields stay stale until SetEarnRec or Recalculate runs.
    if (level >= 1 && level <= Levels)
        earn_[level].v = Real48(v);
}

long double TCityTable::MinLevel() const
{
    return L(FromUSDollars(ctx_.db.Countries(), fCurrency, MinLevelUS));
}

long double TCityTable::MaxLevel() const
{
    return L(FromUSDollars(ctx_.db.Countries(), fCurrency, MaxLevelUS));
}

long double TCityTable::DefaultLevel(int level) const
{
    // Matches the constructor's levels: level 3 is 60,000 US dollars, converted to the table
    // currency.
    return L(FromUSDollars(ctx_.db.Countries(), fCurrency, 20000.0L * std::clamp(level, 1, int(Levels))));
}

Real48 TCityTable::BaseAreaCost(int j) const
{
    return j >= 1 && j <= 4 ? baseAreaCosts_[j] : Real48();
}

Real48 TCityTable::EqualizeVal(int level) const
{
    return level >= 1 && level <= Levels ? equalizeVals_[level] : Real48();
}

// ---------------------------------------------------------------------------
// Names

QString TCityTable::AreaName(int row, int maxLen, const TTextWidth &width) const
{
    if (IsRowEmpty(row))
        return QString();
    // maxLen reaches CityName only with a width or a positive maxLen; the result is always cut to
    // AreaStringLen.
    return ctx_.db.CityName(data_[row], false, width || maxLen > 0 ? maxLen : 0, width).left(AreaStringLen);
}

QString TCityTable::BaseCityName() const
{
    return ctx_.db.CityName(fBaseCity, false, 0).left(AreaStringLen);
}

// ---------------------------------------------------------------------------
// Sorting

void TCityTable::SetSort(int index, bool ascend)
{
    // Index 0 sorts by name; 1 to CellCount sorts by that cell.
    sortIndex = std::clamp(index, 0, int(CellCount));
    sortAscend = ascend;
}

TCityTable::TSortKeys TCityTable::SortKeys() const
{
    // Upper-case names are compared as the bytes of the stored names.
    TSortKeys keys;
    // Keys are built only for a name sort, indexed by row.
    if (sortIndex == 0)
        for (int r = 1; r <= MaxRows; ++r)
            if (!data_[r].isEmpty())
                keys[r] = ctx_.db.CityName(data_[r], true, 0).toLatin1();
    return keys;
}

bool TCityTable::SortsBefore(const TSortKeys &keys, int a, int b) const
{
    // Names compare as bytes; descending order just flips the test.
    if (sortIndex == 0) {
        const int c = keys[a].compare(keys[b]);
        return sortAscend ? c < 0 : c > 0;
    }
    const long double x = L(cells_[a][std::size_t(sortIndex - 1)]);
    const long double y = L(cells_[b][std::size_t(sortIndex - 1)]);
    return sortAscend ? x < y : x > y;
}

void TCityTable::SortCityTable()
{
    TSortKeys keys = SortKeys();
    // Selection sort: each position takes the first-ranked non-empty row among those from it to
    // the end. It stops when none remain, so filled rows end up together from row 1. Keys are
    // swapped with the rows so their indexes stay aligned.
    for (int i = 1; i < MaxRows; ++i) {
        int best = 0;
        for (int j = i; j <= MaxRows; ++j) {
            if (data_[j].isEmpty())
                continue;
            if (best == 0 || SortsBefore(keys, j, best))
                best = j;
        }
        if (best == 0)
            break;
        if (best != i) {
            std::swap(data_[i], data_[best]);
            std::swap(cells_[i], cells_[best]);
            std::swap(keys[i], keys[best]);
        }
    }
    fModified = true;
    GetLastRow();
}

bool TCityTable::RowsInSortOrder() const
{
    // As SortCityTable leaves them: the rows together from the first, none
    // after its successor in the order.
    const TSortKeys keys = SortKeys();
    // Any filled row after an empty one fails, so trailing empty rows are the only gaps allowed.
    bool gap = false;
    for (int r = 1; r <= MaxRows; ++r) {
        if (data_[r].isEmpty()) {
            gap = true;
            continue;
        }
        if (gap || (r > 1 && SortsBefore(keys, r, r - 1)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Formatting and report variables

QString TCityTable::CurrencyValueStr(double v, int acc)
{
    long double x = v;
    QString suffix;
    if (x >= kMillion1000) {
        x /= 1000.0L;
        suffix = QStringLiteral("M");
    }
    return FormatNumber(x, 0, acc, true) + suffix;
}

bool TCityTable::Is_M_Used() const
{
    for (int i = 1; i <= Levels; ++i)
        if (L(earn_[i].v) > kMillion1000)
            return true;
    for (int r = 1; r <= fLastRow; ++r)
        for (const Real48 &c : cells_[r])
            if (L(c) >= kMillion1000)
                return true;
    return false;
}

QString TCityTable::CellText(int row, int i) const
{
    // Per-diem tables show only cells 1 to 4, and blank any value that rounds to zero.
    // Cost-of-living cells are blank for levels without earnings and for values the row
    // computation treats as zero. Costs get 0 decimals and percentages 1.
    if (IsRowEmpty(row) || i < 1 || i > CellCount)
        return QString();
    const long double v = L(Cell(row, i));
    if (fTableType == PDIEM) {
        if (i > 4 || eng::Round(v) == 0.0L)
            return QString();
        return FormatNumber(v, 0, 0, true);
    }
    if (i <= Levels && L(earn_[i].usv) <= 0.0L)
        return QString();
    if (v <= -100.0L || (fValueType != vtPCTDIFF && v <= 0.0L))
        return QString();
    return CurrencyValueStr(double(v), fValueType == vtCOSTS ? 0 : 1);
}

void TCityTable::ShowCounty(int row) const
{
    TUserMessages &m = ctx_.db.Messages();
    if (IsRowEmpty(row)) {
        ShowError(m, QStringLiteral("This row does not contain an entry."));
        return;
    }
    const TCityDataRecord &c = data_[row];
    // A county is shown only for areas that are not user defined and have a nonzero countyIdx.
    if (c.countyIdx != 0 && !c.isUserDefined())
        ShowInformation(m, QStringLiteral("County: ") + ctx_.db.Counties().GetName(c.countyIdx));
    else
        ShowError(m, QStringLiteral("There are no counties in this area."));
}

// ---------------------------------------------------------------------------
// Restoring from a file

TCityDataRecord TCityTable::LoadByName(const QString &name, bool isBase, bool &found) const
{
    TCityPtr p = nullptr;
    // An empty name counts as not found without a search; a find also needs a non-null pointer.
    found = !name.isEmpty() && ctx_.db.Cities()._FindArea(name, p, false, true) && p;
    return found ? ctx_.db.Cities().LoadCityColData(*p, isBase) : TCityDataRecord();
}

void TCityTable::Restore(const std::optional<TCityDataRecord> &base, const TLevels &levels,
                         const std::vector<TCityDataRecord> &rows)
{
    // Clears without asking. The current base is kept when none is given, and each level's v is
    // recomputed from the stored usv in the current currency.
    Clear(true);
    if (base)
        fBaseCity = *base;
    for (int i = 1; i <= Levels; ++i) {
        earn_[i] = levels[i];
        earn_[i].v = FromUSDollars(ctx_.db.Countries(), fCurrency, L(levels[i].usv));
    }
    // Rows fill from row 1 in order; rows beyond MaxRows are dropped.
    const int count = std::min(int(rows.size()), int(MaxRows));
    for (int r = 1; r <= count; ++r)
        data_[r] = rows[std::size_t(r - 1)];
    GetLastRow();
    SetEarnRec();
    CalcAllCities();
}

// ---------------------------------------------------------------------------
// Usage records

void TCityTable::PostBase(bool flush)
{
    if (!sink_)
        return;
    // The name and the id are posted as a pair; only the id may flush, so the pair is sent
    // together.
    const TCities &cities = ctx_.db.Cities();
    sink_->PostActivity(screenName_, QStringLiteral("BaseCity"),
                        cities.AreaString(fBaseCity.city, fBaseCity.cntryIdx, fBaseCity.stateIdx, 100, true), false);
    sink_->PostActivity(screenName_, QStringLiteral("BaseCityId"), QString::number(fBaseCity.cityCode), flush);
}

void TCityTable::PostRow(int row, bool flush)
{
    if (!sink_ || IsRowEmpty(row))
        return;
    const TCityDataRecord &c = data_[row];
    const TCities &cities = ctx_.db.Cities();
    // The base goes first without a flush; only the destination id flushes, so all four records
    // are sent together.
    PostBase(false);
    sink_->PostActivity(screenName_, QStringLiteral("DestinationCity"),
                        cities.AreaString(c.city, c.cntryIdx, c.stateIdx, 100, true), false);
    sink_->PostActivity(screenName_, QStringLiteral("DestinationCityId"), QString::number(c.cityCode), flush);
}
