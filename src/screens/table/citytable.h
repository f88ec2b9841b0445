#pragma once

#include "areas/cities.h"
#include "areas/records.h"
#include "base/messages.h"
#include "base/real48.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TEngineContext;
class TActivitySink;
struct TPricingOptions;
class TLevelPricer;
class TTwoCityCycle;

// One earnings level of the table (20 bytes in the table file).
struct TEarnRec
{
    static constexpr int Size = 20;
    Real48 v;        // in the table currency
    Real48 usv;      // in US dollars
    Real48 natUsv;   // national-equivalent earnings of usv for the base area
    std::uint8_t struct_ = 1;   // the earnings segment 1..3 of natUsv
    std::uint8_t dummy = 0;

    void write(char *p) const;
    static TEarnRec decode(const char *p);
};

enum TValueType : std::uint8_t { vtPCT, vtPCTDIFF, vtCOSTS };
enum TTableTypes : std::uint8_t { COL, PDIEM };

// What the table needs of its window: file dialogs (for its file,
// TCityTableFile), the currency dialog and the status bar. Without a host the
// table asks nothing and shows nothing.
class ICityTableHost
{
public:
    virtual ~ICityTableHost() = default;
    // "Save Table to Disk" / "Load Table From Disk": the chosen path, empty
    // when cancelled.
    virtual QString SaveTableFileName(const QString &current) = 0;
    virtual QString LoadTableFileName(const QString &current) = 0;
    // The country dialog in its "Input New Currency" form: a country index,
    // 0 when cancelled.
    virtual int ChooseCurrency(int current) = 0;
    // The main window's third status-bar panel.
    virtual void ShowTableFileName(const QString &text) = 0;
};

// The table of up to 99 destination areas against one base area at five
// earnings levels (or their per diems) behind the COL and per-diem screens,
// with its computation, sorting and formatting (its report variables:
// TCityTableReport; its file: TCityTableFile).
// Rows are numbered 1..99, levels 1..5 and cells 1..6.
class TCityTable : public ICityTableTarget
{
public:
    static constexpr int MaxRows = 99;
    static constexpr int Levels = 5;
    static constexpr int CellCount = 6;
    static constexpr int MinLevelUS = 15080;
    static constexpr int MaxLevelUS = 999999;
    using TCells = std::array<Real48, CellCount>;
    using TLevels = std::array<TEarnRec, Levels + 1>;   // [0] unused

    // The state of a new table: default levels, US dollars, the United
    // States national average as base area, annual costs, COL, no rows.
    explicit TCityTable(TEngineContext &ctx);
    ~TCityTable() override;
    TCityTable(const TCityTable &) = delete;
    TCityTable &operator=(const TCityTable &) = delete;

    void SetHost(ICityTableHost *host) { host_ = host; }
    // The program's comparison, whose base area follows the table's (none:
    // the table's base area stays its own).
    void SetComparison(TTwoCityCycle *comparison) { comparison_ = comparison; }
    TTwoCityCycle *Comparison() const { return comparison_; }
    ICityTableHost *Host() const { return host_; }
    // Usage records of rows and base areas go here (none: nothing posted).
    void SetActivitySink(TActivitySink *sink, QString screenName);
    TActivitySink *ActivitySink() const { return sink_; }
    const QString &ActivityScreenName() const { return screenName_; }
    TEngineContext &Context() const { return ctx_; }

    // Rows.
    int GetLastRow();
    int LastRow() const { return fLastRow; }
    bool IsRowEmpty(int row) const;
    const TCityDataRecord &Row(int row) const;
    const TCells &Cells(int row) const;
    // Cell i (1..6) of a row.
    Real48 Cell(int row, int i) const;
    bool CityExists(const TCityDataRecord &city, int &row) const;
    void PutDestCity(const TCityDataRecord &city, int row);
    // Marks a row empty without moving the others (the batch run's step).
    void ClearRow(int row);
    bool AddFromBrowser(TCityPtr cp, bool &init);
    bool AddCityByIndex(int listIdx) override;
    void InsertBlankRow(int row);
    bool InsertDestCity(const TCityDataRecord &city, int row);
    void DeleteDestCity(int row);
    // Asks "Delete Entire Table?" unless noMes; No leaves the table.
    TUserMessages::Answer Clear(bool noMes);
    bool Empty() const;          // shows "Table is empty." when true
    bool HasRows() const;        // the same without a message

    // Computation.
    void CalcDestCity(int row);
    void CalcAllCities();
    void SetEarnRec();
    // SetEarnRec and CalcAllCities: after anything the base area's own values
    // depend on changed (tax residency, tax equalization, the levels).
    void Recalculate();
    // After the average editor: rows and base area that are user-defined
    // averages get their data again from the database (one that no longer
    // exists keeps its old data), then the base area is set again.
    void ReloadUserDefinedAreas();
    // The cost of living of an area at level (1..5), in US dollars.
    Real48 LocalCalcCol(const TCityDataRecord &area, int level, bool national);

    // Base area, currency, value and table type.
    const TCityDataRecord &BaseCity() const { return fBaseCity; }
    void SetBaseCity(const TCityDataRecord &b);
    void SetBaseCityByUser(const TCityDataRecord &b);
    int CurrencyId() const { return fCurrency; }
    void SetCurrency(int c);
    // The currency dialog through the host; true on OK.
    bool SetCurrencyPrompt();
    QString Currency() const { return CurrencyName(); }
    QString CurrencyName() const;
    TValueType ValueType() const { return fValueType; }
    void SetValueType(TValueType t);
    TTableTypes TableType() const { return fTableType; }
    void SetTableType(TTableTypes t);

    // Earnings levels (1..5).
    const TEarnRec &Earn(int level) const;
    // Sets v of a level in the table currency; follow with SetEarnRec.
    void SetLevel(int level, long double v);
    // The income-level limits (15,080 and 999,999 US dollars) in the table
    // currency, and the default levels likewise.
    long double MinLevel() const;
    long double MaxLevel() const;
    long double DefaultLevel(int level) const;
    Real48 BaseAreaCost(int j) const;      // j = 1..4
    Real48 EqualizeVal(int level) const;   // 1..5

    // Names.
    QString AreaName(int row, int maxLen = 0, const TTextWidth &width = {}) const;
    QString BaseCityName() const;

    // Sorting: 0 by name, 1..6 by that cell.
    int SortIndex() const { return sortIndex; }
    bool SortAscend() const { return sortAscend; }
    void SetSort(int index, bool ascend);
    void SortCityTable();
    // Whether the rows stand as SortCityTable puts them by the current key.
    bool RowsInSortOrder() const;

    // Formatting.
    static QString CurrencyValueStr(double v, int acc);
    bool Is_M_Used() const;
    // Cell i (1..6) of a row as the grid shows it: blank for an empty row, a
    // level of 0 and a value the row cannot have; one decimal for
    // percentages, whole units for amounts (per diems blank when they round
    // to 0).
    QString CellText(int row, int i) const;

    // "County: ..." information or one of the two errors, for a row.
    void ShowCounty(int row) const;

    // Whether the table changed since it was last saved or loaded.
    bool Modified() const { return fModified; }
    void SetModified(bool m) { fModified = m; }

    // The area of that name in the database (found false: none).
    TCityDataRecord LoadByName(const QString &name, bool isBase, bool &found) const;
    // The table as a file brings it back: the rows from the first (an empty
    // record an empty row), the levels' US-dollar values in the table
    // currency, and the base area unless none; modified is cleared.
    void Restore(const std::optional<TCityDataRecord> &base, const TLevels &levels,
                 const std::vector<TCityDataRecord> &rows);

private:
    using TSortKeys = std::array<QByteArray, MaxRows + 1>;
    TSortKeys SortKeys() const;
    bool SortsBefore(const TSortKeys &keys, int a, int b) const;
    // The program-wide tax choices the rows are priced with.
    TPricingOptions PricingOptions() const;
    Real48 LocalCalcCol(TLevelPricer &pricer, const TCityDataRecord &area, int level, bool national) const;
    void CalcDestCityCOL(TLevelPricer &pricer, int row);
    void CalcDestCityPerDiem(int row);
    void PostRow(int row, bool flush);
    void PostBase(bool flush);

    TEngineContext &ctx_;
    ICityTableHost *host_ = nullptr;
    TTwoCityCycle *comparison_ = nullptr;
    TActivitySink *sink_ = nullptr;
    QString screenName_;

    TCityDataRecord fBaseCity;
    std::uint8_t fCurrency = UsCountryIdx;
    TValueType fValueType = vtCOSTS;
    TTableTypes fTableType = COL;
    int fLastRow = 0;
    std::array<TCityDataRecord, MaxRows + 1> data_{};   // [0] unused
    std::array<TCells, MaxRows + 1> cells_{};
    TLevels earn_{};
    std::array<Real48, 5> baseAreaCosts_{};             // [0] unused
    std::array<Real48, Levels + 1> equalizeVals_{};     // [0] unused
    bool sortAscend = true;
    int sortIndex = 0;
    bool fModified = false;
};
