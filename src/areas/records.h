#pragma once

// Byte layouts of the area data files. The program's readers and the data
// builder's writers share these, so a layout exists exactly once.
// All files are packed and little-endian; names are short strings (a length
// byte and that many Latin-1 characters, the capacity fixing the width).

#include "base/real48.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// ---------------------------------------------------------------------------
// Fixed-offset helpers.

namespace rec {

std::uint8_t getU8(const char *p);
std::uint16_t getU16(const char *p);
std::int16_t getI16(const char *p);
std::int32_t getI32(const char *p);
double getDouble(const char *p);
Real48 getReal(const char *p);

void putU8(char *p, std::uint8_t v);
void putU16(char *p, std::uint16_t v);
void putI16(char *p, std::int16_t v);
void putI32(char *p, std::int32_t v);
void putDouble(char *p, double v);
void putReal(char *p, const Real48 &v);

// A short string of `capacity` characters occupies capacity + 1 bytes.
// Reading never goes past the field, whatever its length byte says.
QString getShortString(const char *p, int capacity);
// Writes the length byte, the characters (cut to capacity) and zero fill.
void putShortString(char *p, int capacity, const QString &text);

} // namespace rec

// ---------------------------------------------------------------------------
// Shared area records.

constexpr int CityStringLen = 40;   // TCityString
constexpr int AreaStringLen = 60;   // TAreaString

enum TAreaDataOptions : std::uint8_t { US_ONLY = 0, US_CAN = 1, INT_ONLY = 2, ALL_AREAS = 3 };

constexpr std::uint8_t UsCountryIdx = 195;
constexpr std::uint8_t CanadaCountryIdx = 33;
constexpr std::uint8_t UserDefStateIdx = 255;

// An area's cost-of-living data (132 bytes).
struct TcolDataType
{
    static constexpr int Size = 132;
    static constexpr int PctRows = 6;
    static constexpr int PctCols = 4;

    std::int32_t aveHouse = 0;
    std::uint16_t allwnc_wh = 0;
    std::uint16_t allwnc_woh = 0;
    std::uint16_t sqftFac = 0;
    std::uint16_t rentFac = 0;
    std::uint16_t utilFac = 0;
    std::array<std::uint16_t, 4> rent{};
    std::uint16_t opCost_7 = 0;
    std::uint16_t pTax_7 = 0;
    std::uint16_t reg_7 = 0;
    std::uint16_t ins_7 = 0;
    std::uint16_t pTax_4 = 0;
    std::uint16_t main_4 = 0;
    std::uint16_t ins_4 = 0;
    std::int32_t pcts[PctRows][PctCols]{};

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static TcolDataType decode(const char *p);
    bool operator==(const TcolDataType &o) const;
};

// Whether d holds what the data can be: spending shares of rows 2 to 5
// between 0 and 1,000,000 millionths (housing, row 1, up to five times that), a positive home value, positive rents
// that do not fall with the home's size, factors, rates and per diems within
// what the data builder writes (with ample headroom). The sixth (miscellaneous)
// row is checked only withSixthRow, and may be negative. On failure field
// (when given) receives the name of the first field out of range.
bool ColDataInRange(const TcolDataType &d, bool withSixthRow, QString *field = nullptr);

// A user's housing assumptions (55 bytes).
struct THouseUserRecord
{
    static constexpr int Size = 55;
    // Order of the `user` flags.
    enum Flag { UserMort, UserIntr, UserPTax, UserMain, UserIns, UserTerm, UserUtil, FlagCount };

    Real48 term;
    Real48 intr;
    Real48 mort;
    Real48 pTax;
    Real48 main;
    Real48 ins;
    Real48 util;
    Real48 utilDef;
    std::array<bool, FlagCount> user{};

    // term 30, intr 4.19, mort 80, pTax 1.2, main 0.9, ins 0.4, no flags.
    static THouseUserRecord defaults();

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static THouseUserRecord decode(const char *p);
    bool operator==(const THouseUserRecord &o) const;
};

// One area passed by value (244 bytes when stored).
struct TCityDataRecord
{
    static constexpr int Size = 244;

    QString city;
    std::uint8_t cntryIdx = 0;
    std::uint8_t stateIdx = 0;
    std::uint16_t countyIdx = 0;
    std::uint16_t cityCode = 0;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    TcolDataType data;
    std::uint8_t currency = 0;
    THouseUserRecord houseUser;
    std::uint8_t usrStateIdx = 0;

    bool isEmpty() const { return city.isEmpty(); }
    bool isUserDefined() const { return stateIdx == UserDefStateIdx; }

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static TCityDataRecord decode(const char *p);
};

// ---------------------------------------------------------------------------
// KVOMV.CRY: an 11-byte date header, then 146-byte country records.

struct TCountryFileRec
{
    static constexpr int Size = 146;
    static constexpr int HeaderSize = 11;   // short string "mm/dd/yyyy"
    static constexpr int TailSize = 25;     // the bytes after maxRentSize

    QString name;            // 24
    QString currency;        // 23, singular
    QString currencyPlural;  // 23
    QString rate1Date;       // 10, "mm/dd/yyyy"
    Real48 rate1;            // units per US dollar
    QString rate2Date;       // 10
    Real48 rate2;
    Real48 baseRate;
    std::uint16_t maxRentSize = 0;
    std::uint8_t famSize = 0;
    std::uint16_t homeSize = 0;
    std::uint8_t autos = 0;
    std::uint16_t autoValue = 0;
    std::uint16_t autoMiles = 0;
    std::uint8_t countryCode = 0;
    std::uint16_t taxRateLow = 0;
    std::uint16_t taxRateHigh = 0;
    std::uint16_t taxRateThreshold = 0;
    std::int32_t taxThreshold = 0;
    std::uint16_t socialRate = 0;
    std::int32_t socialCeiling = 0;

    bool operator==(const TCountryFileRec &) const = default;

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static TCountryFileRec decode(const char *p);

    static void encodeHeader(QByteArray &out, const QString &dataDate);
    static QString decodeHeader(const char *p);
};

// ---------------------------------------------------------------------------
// KVOMV.STS: 250 state records of 78 bytes, then two family tax tables.

struct TStateFileRec
{
    static constexpr int Size = 78;
    static constexpr int Count = 250;
    static constexpr int TaxRates = 18;
    static constexpr int FamTaxValues = 144;
    static constexpr int FamTaxSize = FamTaxValues * 2;
    static constexpr int FileSize = Count * Size + 2 * FamTaxSize;

    QString name;     // 30
    QString abbrev;   // 2
    std::uint8_t province = 0;
    std::uint16_t minWage = 0;      // cents an hour
    std::uint16_t weeklyHours = 0;  // tenths of an hour
    std::uint16_t stateCode = 0;
    std::uint8_t countryCode = 0;
    std::array<std::int16_t, TaxRates> taxRates{};

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static TStateFileRec decode(const char *p);
};

using TFamTaxTable = std::array<std::int16_t, TStateFileRec::FamTaxValues>;
void encodeFamTaxTable(QByteArray &out, const TFamTaxTable &table);
TFamTaxTable decodeFamTaxTable(const char *p);

// ---------------------------------------------------------------------------
// KVOMV.CTY: 44-byte county records.

struct TCountyFileRec
{
    static constexpr int Size = 44;
    static constexpr int MaxCount = 3600;

    QString name;   // 40
    std::uint8_t stateIdx = 0;
    std::uint16_t countyCode = 0;

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static TCountyFileRec decode(const char *p);
};

// ---------------------------------------------------------------------------
// KVOMVDAT.IDX entries (15 + name length bytes, the whole file scrambled
// from SeedCityIndex), KVOMV.DRL header, KVOMV.DAT records.

struct TCityIndexEntry
{
    static constexpr int FixedSize = 15;   // length byte + 14 bytes of fields
    static constexpr int MaxEntries = 16383;

    QString name;   // up to 40
    std::uint8_t cntryIdx = 0;
    std::uint8_t stateIdx = 0;
    std::uint16_t countyIdx = 0;
    std::uint16_t cityCode = 0;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;

    int size() const;
    // Appends the entry unscrambled; scramble the whole file afterwards.
    void encode(QByteArray &out) const;
    // Reads one entry from an unscrambled buffer of `available` bytes;
    // answers the bytes used, 0 when the entry does not fit.
    static int decode(const char *p, qsizetype available, TCityIndexEntry &entry);
};

// Scrambles (or unscrambles) a whole city index in place.
void ScrambleCityIndex(QByteArray &bytes);

constexpr int DrlHeaderSize = 20;

struct TCityDataFileRec
{
    static constexpr int Size = 116;   // TcolDataType up to the fifth pcts row

    // Record k (1-based) stored scrambled from seed k.
    static void encode(QByteArray &out, const TcolDataType &data, std::uint32_t k);
    // Fills the first 116 bytes' fields of `data`; the sixth pcts row stays.
    static void decode(const char *p, std::uint32_t k, TcolDataType &data);
    static qint64 offset(std::uint32_t k) { return qint64(k - 1) * Size; }
};

// ---------------------------------------------------------------------------
// KVOMV.TAX: 16-byte local tax records.

struct TTaxFileRec
{
    static constexpr int Size = 16;

    std::int32_t areaNum = -1;
    std::int32_t countyCode = 0;
    std::int32_t stateCode = 0;
    std::int32_t rate = 0;   // hundredths of a percent

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static TTaxFileRec decode(const char *p);
};

// ---------------------------------------------------------------------------
// zipdata.dat: 60-byte postal records, sorted by zip.

struct TZipCodeFileRec
{
    static constexpr int Size = 60;

    QString zip;      // 7
    QString poCity;   // 30
    QString poState;  // 2
    std::uint16_t kvoCityCode = 0;
    double longitude = 0;
    double lat = 0;

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static TZipCodeFileRec decode(const char *p);
};

// ---------------------------------------------------------------------------
// KVOMV.USR: an 8-byte date header, then 6,277-byte average records
// (5,262 bytes in the layout written before 1 July 2000).

struct TUserAveFileRec
{
    static constexpr int Size = 6277;
    static constexpr int OldSize = 5262;
    static constexpr int HeaderSize = 8;
    static constexpr int MaxAreas = 100;
    static constexpr int NameLen = 40;
    static constexpr int OldNameLen = 25;
    static constexpr int OldAreaLen = 50;

    QString name;
    std::uint16_t count = 0;
    std::array<QString, MaxAreas> areas;   // kind character + full name
    TcolDataType data;
    std::uint8_t cntryIdx = 0;
    std::uint8_t usrStateIdx = 0;

    static qint64 offset(qint64 i) { return HeaderSize + i * Size; }

    void write(char *p) const;
    void encode(QByteArray &out) const;
    static TUserAveFileRec decode(const char *p);
    static TUserAveFileRec decodeOld(const char *p);
    void encodeOld(QByteArray &out) const;
    // The area strings block alone (offset 43, 6,100 bytes).
    static constexpr int AreasOffset = 43;
    static constexpr int AreasSize = MaxAreas * (AreaStringLen + 1);
    static constexpr int DataOffset = AreasOffset + AreasSize;   // 6,143
    void writeAreas(char *p) const;
};

// ---------------------------------------------------------------------------
// KVOMVW.LRF: 80-byte short strings.

struct TRecentFileRec
{
    static constexpr int Size = 80;
    static constexpr int MinCount = 2;
    QString name;   // 79

    void encode(QByteArray &out) const;
    static TRecentFileRec decode(const char *p);
};
