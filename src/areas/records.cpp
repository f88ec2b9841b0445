#include "areas/records.h"

#include "base/scramble.h"

#include <QtEndian>

#include <cstring>

namespace rec {

std::uint8_t getU8(const char *p) { return static_cast<std::uint8_t>(*p); }
std::uint16_t getU16(const char *p) { return qFromLittleEndian<quint16>(p); }
std::int16_t getI16(const char *p) { return qFromLittleEndian<qint16>(p); }
std::int32_t getI32(const char *p) { return qFromLittleEndian<qint32>(p); }
double getDouble(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
Real48 getReal(const char *p) { return Real48::fromBytes(p); }

void putU8(char *p, std::uint8_t v) { *p = static_cast<char>(v); }
void putU16(char *p, std::uint16_t v) { qToLittleEndian<quint16>(v, p); }
void putI16(char *p, std::int16_t v) { qToLittleEndian<qint16>(v, p); }
void putI32(char *p, std::int32_t v) { qToLittleEndian<qint32>(v, p); }
void putDouble(char *p, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint64>(bits, p);
}
void putReal(char *p, const Real48 &v) { v.toBytes(p); }

QString getShortString(const char *p, int capacity)
{
    int n = static_cast<std::uint8_t>(*p);
    if (n > capacity)
        n = capacity;
    return QString::fromLatin1(p + 1, n);
}

void putShortString(char *p, int capacity, const QString &text)
{
    const QByteArray bytes = text.left(capacity).toLatin1();
    std::memset(p, 0, capacity + 1);
    *p = static_cast<char>(bytes.size());
    std::memcpy(p + 1, bytes.constData(), bytes.size());
}

} // namespace rec

using namespace rec;

namespace {

template <typename T>
void appendRecord(QByteArray &out, const T &r, int size)
{
    const qsizetype at = out.size();
    out.resize(at + size);
    r.write(out.data() + at);
}

} // namespace

// --- TcolDataType ----------------------------------------------------------

void TcolDataType::write(char *p) const
{
    putI32(p + 0, aveHouse);
    putU16(p + 4, allwnc_wh);
    putU16(p + 6, allwnc_woh);
    putU16(p + 8, sqftFac);
    putU16(p + 10, rentFac);
    putU16(p + 12, utilFac);
    for (int i = 0; i < 4; ++i)
        putU16(p + 14 + 2 * i, rent[i]);
    putU16(p + 22, opCost_7);
    putU16(p + 24, pTax_7);
    putU16(p + 26, reg_7);
    putU16(p + 28, ins_7);
    putU16(p + 30, pTax_4);
    putU16(p + 32, main_4);
    putU16(p + 34, ins_4);
    for (int r = 0; r < PctRows; ++r)
        for (int c = 0; c < PctCols; ++c)
            putI32(p + 36 + 4 * (r * PctCols + c), pcts[r][c]);
}

void TcolDataType::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TcolDataType TcolDataType::decode(const char *p)
{
    TcolDataType d;
    d.aveHouse = getI32(p + 0);
    d.allwnc_wh = getU16(p + 4);
    d.allwnc_woh = getU16(p + 6);
    d.sqftFac = getU16(p + 8);
    d.rentFac = getU16(p + 10);
    d.utilFac = getU16(p + 12);
    for (int i = 0; i < 4; ++i)
        d.rent[i] = getU16(p + 14 + 2 * i);
    d.opCost_7 = getU16(p + 22);
    d.pTax_7 = getU16(p + 24);
    d.reg_7 = getU16(p + 26);
    d.ins_7 = getU16(p + 28);
    d.pTax_4 = getU16(p + 30);
    d.main_4 = getU16(p + 32);
    d.ins_4 = getU16(p + 34);
    for (int r = 0; r < PctRows; ++r)
        for (int c = 0; c < PctCols; ++c)
            d.pcts[r][c] = getI32(p + 36 + 4 * (r * PctCols + c));
    return d;
}

bool TcolDataType::operator==(const TcolDataType &o) const
{
    char a[Size], b[Size];
    write(a);
    o.write(b);
    return std::memcmp(a, b, Size) == 0;
}

namespace {
// Upper bounds with headroom over what the data builder can write for real
// source tables: the builder's own clamps (square-foot factor 1,350 to 1,600),
// its price level (at most 1,000, so automobile operating cost below 12,000)
// and rates no home or car carries (half its value a year).
constexpr std::int64_t kMaxHomeValue = 500'000'000;
constexpr int kMaxPerDiem = 20'000;
constexpr int kMaxFactor = 60'000;
constexpr int kMaxAutoCost = 60'000;
constexpr int kMaxRateHundredths = 5'000;   // 50 %
constexpr int kMaxRateTenths = 500;         // 50 %
constexpr std::int32_t kShareWhole = 1'000'000;
// Housing alone may cost more than the lowest earnings level where homes are
// dear (the sample reaches 1.12 times); five times is far beyond any real area.
constexpr std::int32_t kMaxHousingShare = 5 * kShareWhole;
// The national remainder of rows 1 to 5 cannot fall below this.
constexpr std::int32_t kMinMiscShare = 1 * kShareWhole - kMaxHousingShare - 4 * kShareWhole;
} // namespace

bool ColDataInRange(const TcolDataType &d, bool withSixthRow, QString *field)
{
    auto fail = [field](const char *name) {
        if (field)
            *field = QLatin1String(name);
        return false;
    };
    if (d.aveHouse <= 0 || d.aveHouse > kMaxHomeValue)
        return fail("aveHouse");
    if (d.allwnc_wh > kMaxPerDiem)
        return fail("allwnc_wh");
    if (d.allwnc_woh > kMaxPerDiem)
        return fail("allwnc_woh");
    if (d.sqftFac > kMaxFactor)
        return fail("sqftFac");
    if (d.rentFac > kMaxFactor)
        return fail("rentFac");
    if (d.utilFac > kMaxFactor)
        return fail("utilFac");
    for (int i = 0; i < 4; ++i)
        if (d.rent[i] == 0 || (i > 0 && d.rent[i] < d.rent[i - 1]))
            return fail("rent");
    for (auto v : {d.opCost_7, d.pTax_7, d.reg_7, d.ins_7})
        if (v > kMaxAutoCost)
            return fail("automobile costs");
    if (d.pTax_4 > kMaxRateHundredths)
        return fail("pTax_4");
    if (d.main_4 > kMaxRateTenths)
        return fail("main_4");
    if (d.ins_4 > kMaxRateHundredths)
        return fail("ins_4");
    for (int r = 0; r < TcolDataType::PctRows - 1; ++r)
        for (auto v : d.pcts[r])
            if (v < 0 || v > (r == 0 ? kMaxHousingShare : kShareWhole))
                return fail("pcts");
    if (withSixthRow)
        for (auto v : d.pcts[TcolDataType::PctRows - 1])
            if (v < kMinMiscShare || v > kShareWhole)
                return fail("pcts");
    return true;
}

// --- THouseUserRecord ------------------------------------------------------

THouseUserRecord THouseUserRecord::defaults()
{
    THouseUserRecord h;
    h.term = Real48(30.0L);
    h.intr = Real48(4.19L);
    h.mort = Real48(80.0L);
    h.pTax = Real48(1.2L);
    h.main = Real48(0.9L);
    h.ins = Real48(0.4L);
    return h;
}

void THouseUserRecord::write(char *p) const
{
    putReal(p + 0, term);
    putReal(p + 6, intr);
    putReal(p + 12, mort);
    putReal(p + 18, pTax);
    putReal(p + 24, main);
    putReal(p + 30, ins);
    putReal(p + 36, util);
    putReal(p + 42, utilDef);
    for (int i = 0; i < FlagCount; ++i)
        putU8(p + 48 + i, user[i] ? 1 : 0);
}

void THouseUserRecord::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

THouseUserRecord THouseUserRecord::decode(const char *p)
{
    THouseUserRecord h;
    h.term = getReal(p + 0);
    h.intr = getReal(p + 6);
    h.mort = getReal(p + 12);
    h.pTax = getReal(p + 18);
    h.main = getReal(p + 24);
    h.ins = getReal(p + 30);
    h.util = getReal(p + 36);
    h.utilDef = getReal(p + 42);
    for (int i = 0; i < FlagCount; ++i)
        h.user[i] = getU8(p + 48 + i) != 0;
    return h;
}

bool THouseUserRecord::operator==(const THouseUserRecord &o) const
{
    char a[Size], b[Size];
    write(a);
    o.write(b);
    return std::memcmp(a, b, Size) == 0;
}

// --- TCityDataRecord -------------------------------------------------------

void TCityDataRecord::write(char *p) const
{
    putShortString(p + 0, CityStringLen, city);
    putU8(p + 41, cntryIdx);
    putU8(p + 42, stateIdx);
    putU16(p + 43, countyIdx);
    putU16(p + 45, cityCode);
    putI32(p + 47, latitude);
    putI32(p + 51, longitude);
    data.write(p + 55);
    putU8(p + 187, currency);
    houseUser.write(p + 188);
    putU8(p + 243, usrStateIdx);
}

void TCityDataRecord::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TCityDataRecord TCityDataRecord::decode(const char *p)
{
    TCityDataRecord r;
    r.city = getShortString(p + 0, CityStringLen);
    r.cntryIdx = getU8(p + 41);
    r.stateIdx = getU8(p + 42);
    r.countyIdx = getU16(p + 43);
    r.cityCode = getU16(p + 45);
    r.latitude = getI32(p + 47);
    r.longitude = getI32(p + 51);
    r.data = TcolDataType::decode(p + 55);
    r.currency = getU8(p + 187);
    r.houseUser = THouseUserRecord::decode(p + 188);
    r.usrStateIdx = getU8(p + 243);
    return r;
}

// --- TCountryFileRec -------------------------------------------------------

void TCountryFileRec::write(char *p) const
{
    std::memset(p, 0, Size);
    putShortString(p + 0, 24, name);
    putShortString(p + 25, 23, currency);
    putShortString(p + 49, 23, currencyPlural);
    putShortString(p + 73, 10, rate1Date);
    putReal(p + 84, rate1);
    putShortString(p + 90, 10, rate2Date);
    putReal(p + 101, rate2);
    putReal(p + 107, baseRate);
    putU16(p + 113, maxRentSize);
    putU8(p + 115, famSize);
    putU16(p + 116, homeSize);
    putU8(p + 118, autos);
    putU16(p + 119, autoValue);
    putU16(p + 121, autoMiles);
    putU8(p + 123, countryCode);
    putU16(p + 124, taxRateLow);
    putU16(p + 126, taxRateHigh);
    putU16(p + 128, taxRateThreshold);
    putI32(p + 130, taxThreshold);
    putU16(p + 134, socialRate);
    putI32(p + 136, socialCeiling);
    // 140..145 are not read; written as zeros.
}

void TCountryFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TCountryFileRec TCountryFileRec::decode(const char *p)
{
    TCountryFileRec r;
    r.name = getShortString(p + 0, 24);
    r.currency = getShortString(p + 25, 23);
    r.currencyPlural = getShortString(p + 49, 23);
    r.rate1Date = getShortString(p + 73, 10);
    r.rate1 = getReal(p + 84);
    r.rate2Date = getShortString(p + 90, 10);
    r.rate2 = getReal(p + 101);
    r.baseRate = getReal(p + 107);
    r.maxRentSize = getU16(p + 113);
    r.famSize = getU8(p + 115);
    r.homeSize = getU16(p + 116);
    r.autos = getU8(p + 118);
    r.autoValue = getU16(p + 119);
    r.autoMiles = getU16(p + 121);
    r.countryCode = getU8(p + 123);
    r.taxRateLow = getU16(p + 124);
    r.taxRateHigh = getU16(p + 126);
    r.taxRateThreshold = getU16(p + 128);
    r.taxThreshold = getI32(p + 130);
    r.socialRate = getU16(p + 134);
    r.socialCeiling = getI32(p + 136);
    return r;
}

void TCountryFileRec::encodeHeader(QByteArray &out, const QString &dataDate)
{
    const qsizetype at = out.size();
    out.resize(at + HeaderSize);
    putShortString(out.data() + at, HeaderSize - 1, dataDate);
}

QString TCountryFileRec::decodeHeader(const char *p) { return getShortString(p, HeaderSize - 1); }

// --- TStateFileRec ---------------------------------------------------------

void TStateFileRec::write(char *p) const
{
    std::memset(p, 0, Size);
    putShortString(p + 0, 30, name);
    putShortString(p + 31, 2, abbrev);
    putU8(p + 34, province);
    putU16(p + 35, minWage);
    putU16(p + 37, weeklyHours);
    putU16(p + 39, stateCode);
    putU8(p + 41, countryCode);
    for (int i = 0; i < TaxRates; ++i)
        putI16(p + 42 + 2 * i, taxRates[i]);
}

void TStateFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TStateFileRec TStateFileRec::decode(const char *p)
{
    TStateFileRec r;
    r.name = getShortString(p + 0, 30);
    r.abbrev = getShortString(p + 31, 2);
    r.province = getU8(p + 34);
    r.minWage = getU16(p + 35);
    r.weeklyHours = getU16(p + 37);
    r.stateCode = getU16(p + 39);
    r.countryCode = getU8(p + 41);
    for (int i = 0; i < TaxRates; ++i)
        r.taxRates[i] = getI16(p + 42 + 2 * i);
    return r;
}

void encodeFamTaxTable(QByteArray &out, const TFamTaxTable &table)
{
    const qsizetype at = out.size();
    out.resize(at + TStateFileRec::FamTaxSize);
    for (int i = 0; i < TStateFileRec::FamTaxValues; ++i)
        putI16(out.data() + at + 2 * i, table[i]);
}

TFamTaxTable decodeFamTaxTable(const char *p)
{
    TFamTaxTable t{};
    for (int i = 0; i < TStateFileRec::FamTaxValues; ++i)
        t[i] = getI16(p + 2 * i);
    return t;
}

// --- TCountyFileRec --------------------------------------------------------

void TCountyFileRec::write(char *p) const
{
    putShortString(p + 0, 40, name);
    putU8(p + 41, stateIdx);
    putU16(p + 42, countyCode);
}

void TCountyFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TCountyFileRec TCountyFileRec::decode(const char *p)
{
    TCountyFileRec r;
    r.name = getShortString(p + 0, 40);
    r.stateIdx = getU8(p + 41);
    r.countyCode = getU16(p + 42);
    return r;
}

// --- City index, data file -------------------------------------------------

int TCityIndexEntry::size() const
{
    return FixedSize + static_cast<int>(std::min<qsizetype>(name.size(), CityStringLen));
}

void TCityIndexEntry::encode(QByteArray &out) const
{
    const QByteArray bytes = name.left(CityStringLen).toLatin1();
    const qsizetype at = out.size();
    out.resize(at + FixedSize + bytes.size());
    char *p = out.data() + at;
    putU8(p, static_cast<std::uint8_t>(bytes.size()));
    std::memcpy(p + 1, bytes.constData(), bytes.size());
    p += 1 + bytes.size();
    putU8(p + 0, cntryIdx);
    putU8(p + 1, stateIdx);
    putU16(p + 2, countyIdx);
    putU16(p + 4, cityCode);
    putI32(p + 6, latitude);
    putI32(p + 10, longitude);
}

int TCityIndexEntry::decode(const char *p, qsizetype available, TCityIndexEntry &entry)
{
    if (available < FixedSize)
        return 0;
    const int n = static_cast<std::uint8_t>(*p);
    if (available < FixedSize + n)
        return 0;
    // A name longer than the field is kept at the field's width.
    entry.name = QString::fromLatin1(p + 1, std::min(n, CityStringLen));
    const char *f = p + 1 + n;
    entry.cntryIdx = getU8(f + 0);
    entry.stateIdx = getU8(f + 1);
    entry.countyIdx = getU16(f + 2);
    entry.cityCode = getU16(f + 4);
    entry.latitude = getI32(f + 6);
    entry.longitude = getI32(f + 10);
    return FixedSize + n;
}

void ScrambleCityIndex(QByteArray &bytes)
{
    TScrambler(TScrambler::SeedCityIndex).apply(bytes.data(), bytes.size());
}

void TCityDataFileRec::encode(QByteArray &out, const TcolDataType &data, std::uint32_t k)
{
    char full[TcolDataType::Size];
    data.write(full);
    TScrambler(TScrambler::seedForCityRecord(k)).apply(full, Size);
    out.append(full, Size);
}

void TCityDataFileRec::decode(const char *p, std::uint32_t k, TcolDataType &data)
{
    char full[TcolDataType::Size];
    data.write(full);   // keeps the sixth row
    std::memcpy(full, p, Size);
    TScrambler(TScrambler::seedForCityRecord(k)).apply(full, Size);
    data = TcolDataType::decode(full);
}

// --- TTaxFileRec -----------------------------------------------------------

void TTaxFileRec::write(char *p) const
{
    putI32(p + 0, areaNum);
    putI32(p + 4, countyCode);
    putI32(p + 8, stateCode);
    putI32(p + 12, rate);
}

void TTaxFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TTaxFileRec TTaxFileRec::decode(const char *p)
{
    TTaxFileRec r;
    r.areaNum = getI32(p + 0);
    r.countyCode = getI32(p + 4);
    r.stateCode = getI32(p + 8);
    r.rate = getI32(p + 12);
    return r;
}

// --- TZipCodeFileRec -------------------------------------------------------

void TZipCodeFileRec::write(char *p) const
{
    putShortString(p + 0, 7, zip);
    putShortString(p + 8, 30, poCity);
    putShortString(p + 39, 2, poState);
    putU16(p + 42, kvoCityCode);
    putDouble(p + 44, longitude);
    putDouble(p + 52, lat);
}

void TZipCodeFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TZipCodeFileRec TZipCodeFileRec::decode(const char *p)
{
    TZipCodeFileRec r;
    r.zip = getShortString(p + 0, 7);
    r.poCity = getShortString(p + 8, 30);
    r.poState = getShortString(p + 39, 2);
    r.kvoCityCode = getU16(p + 42);
    r.longitude = getDouble(p + 44);
    r.lat = getDouble(p + 52);
    return r;
}

// --- TUserAveFileRec -------------------------------------------------------

void TUserAveFileRec::writeAreas(char *p) const
{
    for (int i = 0; i < MaxAreas; ++i)
        putShortString(p + i * (AreaStringLen + 1), AreaStringLen, areas[i]);
}

void TUserAveFileRec::write(char *p) const
{
    putShortString(p + 0, NameLen, name);
    putU16(p + 41, count);
    writeAreas(p + AreasOffset);
    data.write(p + 6143);
    putU8(p + 6275, cntryIdx);
    putU8(p + 6276, usrStateIdx);
}

void TUserAveFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TUserAveFileRec TUserAveFileRec::decode(const char *p)
{
    TUserAveFileRec r;
    r.name = getShortString(p + 0, NameLen);
    r.count = getU16(p + 41);
    for (int i = 0; i < MaxAreas; ++i)
        r.areas[i] = getShortString(p + AreasOffset + i * (AreaStringLen + 1), AreaStringLen);
    r.data = TcolDataType::decode(p + 6143);
    r.cntryIdx = getU8(p + 6275);
    r.usrStateIdx = getU8(p + 6276);
    return r;
}

TUserAveFileRec TUserAveFileRec::decodeOld(const char *p)
{
    TUserAveFileRec r;
    r.name = getShortString(p + 0, OldNameLen);
    r.count = getU16(p + 26);
    for (int i = 0; i < MaxAreas; ++i)
        r.areas[i] = getShortString(p + 28 + i * (OldAreaLen + 1), OldAreaLen);
    r.data = TcolDataType::decode(p + 5128);
    r.cntryIdx = getU8(p + 5260);
    r.usrStateIdx = getU8(p + 5261);
    return r;
}

void TUserAveFileRec::encodeOld(QByteArray &out) const
{
    const qsizetype at = out.size();
    out.resize(at + OldSize);
    char *p = out.data() + at;
    putShortString(p + 0, OldNameLen, name);
    putU16(p + 26, count);
    for (int i = 0; i < MaxAreas; ++i)
        putShortString(p + 28 + i * (OldAreaLen + 1), OldAreaLen, areas[i]);
    data.write(p + 5128);
    putU8(p + 5260, cntryIdx);
    putU8(p + 5261, usrStateIdx);
}

// --- TRecentFileRec --------------------------------------------------------

void TRecentFileRec::encode(QByteArray &out) const
{
    const qsizetype at = out.size();
    out.resize(at + Size);
    putShortString(out.data() + at, Size - 1, name);
}

TRecentFileRec TRecentFileRec::decode(const char *p)
{
    TRecentFileRec r;
    r.name = getShortString(p, Size - 1);
    return r;
}
