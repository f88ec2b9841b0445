/*
 * Encodes and decodes the fixed binary layouts of the data files. The functions in rec read and
 * write little-endian integers, doubles, Real48 values and short strings, each a length byte
 * followed by Latin-1 text. Each layout is written once as a template over a visitor: TFieldReader
 * fills a value-initialized record in decode, and TFieldWriter fills bytes in write and encode, so
 * the two directions always use the same offsets. encode appends one record through appendRecord.
 * City index entries vary in length, and city data records are scrambled with a seed chosen per
 * record.
 */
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
    // The eight bytes are read as a little-endian integer and then copied bit for bit into the
    // double, so the value does not depend on the host's byte order or on alignment.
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
    // A length byte above capacity is clamped, so a damaged field never reads past its own
    // capacity: with capacity 24 and a length byte of 200, 24 characters are read.
    int n = static_cast<std::uint8_t>(*p);
    if (n > capacity)
        n = capacity;
    return QString::fromLatin1(p + 1, n);
}

void putShortString(char *p, int capacity, const QString &text)
{
    // Text longer than capacity is cut before conversion, so the length byte never exceeds
    // capacity.
    const QByteArray bytes = text.left(capacity).toLatin1();
    // All capacity + 1 bytes are zeroed first, so the bytes after a short text are always zero.
    // Byte comparisons of written records rely on this.
    std::memset(p, 0, capacity + 1);
    *p = static_cast<char>(bytes.size());
    std::memcpy(p + 1, bytes.constData(), bytes.size());
}

} // namespace rec

using namespace rec;

namespace {

// Each layout below is written once, as a list of (offset, field) pairs, and
// walked by one of two visitors: the writer puts every field at its offset,
// the reader takes it from there. A visitor for a nested record or a field
// at a moving base is the same visitor moved on (at).
struct TFieldWriter
{
    char *p;

    // A visitor moved by an offset, so a nested layout can use offsets counted from its own start.
    TFieldWriter at(int offset) const { return {p + offset}; }
    // Bytes no field covers are written as zeros.
    void clear(int size) const { std::memset(p, 0, size); }
    void operator()(int at, const std::uint8_t &v) const { putU8(p + at, v); }
    // A bool is stored as one byte, 1 or 0. The reader treats any nonzero byte as true.
    void operator()(int at, const bool &v) const { putU8(p + at, v ? 1 : 0); }
    void operator()(int at, const std::uint16_t &v) const { putU16(p + at, v); }
    void operator()(int at, const std::int16_t &v) const { putI16(p + at, v); }
    void operator()(int at, const std::int32_t &v) const { putI32(p + at, v); }
    void operator()(int at, const double &v) const { putDouble(p + at, v); }
    void operator()(int at, const Real48 &v) const { putReal(p + at, v); }
    void text(int at, int capacity, const QString &v) const { putShortString(p + at, capacity, v); }
};

struct TFieldReader
{
    const char *p;

    TFieldReader at(int offset) const { return {p + offset}; }
    // Reading has nothing to clear. Only the writer zeroes the bytes no field covers.
    void clear(int) const {}
    void operator()(int at, std::uint8_t &v) const { v = getU8(p + at); }
    void operator()(int at, bool &v) const { v = getU8(p + at) != 0; }
    void operator()(int at, std::uint16_t &v) const { v = getU16(p + at); }
    void operator()(int at, std::int16_t &v) const { v = getI16(p + at); }
    void operator()(int at, std::int32_t &v) const { v = getI32(p + at); }
    void operator()(int at, double &v) const { v = getDouble(p + at); }
    void operator()(int at, Real48 &v) const { v = getReal(p + at); }
    void text(int at, int capacity, QString &v) const { v = getShortString(p + at, capacity); }
};

template <typename T>
void appendRecord(QByteArray &out, const T &r, int size)
{
    // The array grows by size, and the record is written in place at the old end. The record's
    // write must fill no more than size bytes.
    const qsizetype at = out.size();
    out.resize(at + size);
    r.write(out.data() + at);
}

// --- the layouts: R is the record, const when writing ------------------------

template <typename Io, typename R>
void colDataFields(Io io, R &d)
{
    io(0, d.aveHouse);
    io(4, d.allwnc_wh);
    io(6, d.allwnc_woh);
    io(8, d.sqftFac);
    io(10, d.rentFac);
    io(12, d.utilFac);
    for (int i = 0; i < 4; ++i)
        io(14 + 2 * i, d.rent[i]);
    io(22, d.opCost_7);
    io(24, d.pTax_7);
    io(26, d.reg_7);
    io(28, d.ins_7);
    io(30, d.pTax_4);
    io(32, d.main_4);
    io(34, d.ins_4);
    // The percentages are 4-byte values stored row by row, starting at 36: row r, column c sits at
    // 36 + 4 * (r * PctCols + c).
    for (int r = 0; r < TcolDataType::PctRows; ++r)
        for (int c = 0; c < TcolDataType::PctCols; ++c)
            io(36 + 4 * (r * TcolDataType::PctCols + c), d.pcts[r][c]);
}

template <typename Io, typename R>
void houseUserFields(Io io, R &h)
{
    // The numeric fields lie 6 bytes apart, from 0 to 42, and then one byte per flag from 48.
    io(0, h.term);
    io(6, h.intr);
    io(12, h.mort);
    io(18, h.pTax);
    io(24, h.main);
    io(30, h.ins);
    io(36, h.util);
    io(42, h.utilDef);
    for (int i = 0; i < THouseUserRecord::FlagCount; ++i)
        io(48 + i, h.user[i]);
}

template <typename Io, typename R>
void cityDataFields(Io io, R &r)
{
    // The name takes its length byte plus CityStringLen bytes. The nested colData and house blocks
    // start at 55 and 188 through io.at.
    io.text(0, CityStringLen, r.city);
    io(41, r.cntryIdx);
    io(42, r.stateIdx);
    io(43, r.countyIdx);
    io(45, r.cityCode);
    io(47, r.latitude);
    io(51, r.longitude);
    colDataFields(io.at(55), r.data);
    io(187, r.currency);
    houseUserFields(io.at(188), r.houseUser);
    io(243, r.usrStateIdx);
}

template <typename Io, typename R>
void countryFields(Io io, R &r)
{
    // The writer zeroes the whole record before the fields are written, so gaps come out as zeros.
    // The reader ignores the call.
    io.clear(TCountryFileRec::Size);   // 140..145 are not read
    io.text(0, 24, r.name);
    io.text(25, 23, r.currency);
    io.text(49, 23, r.currencyPlural);
    io.text(73, 10, r.rate1Date);
    io(84, r.rate1);
    io.text(90, 10, r.rate2Date);
    io(101, r.rate2);
    io(107, r.baseRate);
    io(113, r.maxRentSize);
    io(115, r.famSize);
    io(116, r.homeSize);
    io(118, r.autos);
    io(119, r.autoValue);
    io(121, r.autoMiles);
    io(123, r.countryCode);
    io(124, r.taxRateLow);
    io(126, r.taxRateHigh);
    io(128, r.taxRateThreshold);
    io(130, r.taxThreshold);
    io(134, r.socialRate);
    io(136, r.socialCeiling);
}

template <typename Io, typename R>
void stateFields(Io io, R &r)
{
    io.clear(TStateFileRec::Size);
    io.text(0, 30, r.name);
    io.text(31, 2, r.abbrev);
    io(34, r.province);
    io(35, r.minWage);
    io(37, r.weeklyHours);
    io(39, r.stateCode);
    io(41, r.countryCode);
    for (int i = 0; i < TStateFileRec::TaxRates; ++i)
        io(42 + 2 * i, r.taxRates[i]);
}

template <typename Io, typename T>
void famTaxFields(Io io, T &table)
{
    // Each value takes 2 bytes, in table order from 0.
    for (int i = 0; i < TStateFileRec::FamTaxValues; ++i)
        io(2 * i, table[i]);
}

template <typename Io, typename R>
void countyFields(Io io, R &r)
{
    // The name takes 41 bytes, its length byte plus 40, so stateIdx comes right after at 41.
    io.text(0, 40, r.name);
    io(41, r.stateIdx);
    io(42, r.countyCode);
}

// The fields after the index entry's name, from the byte after it.
template <typename Io, typename R>
void cityIndexFields(Io io, R &e)
{
    // These offsets are counted from the byte after the name, whose length varies.
    io(0, e.cntryIdx);
    io(1, e.stateIdx);
    io(2, e.countyIdx);
    io(4, e.cityCode);
    io(6, e.latitude);
    io(10, e.longitude);
}

template <typename Io, typename R>
void taxFields(Io io, R &r)
{
    io(0, r.areaNum);
    io(4, r.countyCode);
    io(8, r.stateCode);
    io(12, r.rate);
}

template <typename Io, typename R>
void zipFields(Io io, R &r)
{
    io.text(0, 7, r.zip);
    io.text(8, 30, r.poCity);
    io.text(39, 2, r.poState);
    io(42, r.kvoCityCode);
    io(44, r.longitude);
    io(52, r.lat);
}

template <typename Io, typename R>
void userAveAreaFields(Io io, R &r, int width)
{
    // Each area string takes width + 1 bytes: with a width of 10, they start at 0, 11, 22 and so
    // on.
    for (int i = 0; i < TUserAveFileRec::MaxAreas; ++i)
        io.text(i * (width + 1), width, r.areas[i]);
}

template <typename Io, typename R>
void userAveFields(Io io, R &r)
{
    io.text(0, TUserAveFileRec::NameLen, r.name);
    io(41, r.count);
    userAveAreaFields(io.at(TUserAveFileRec::AreasOffset), r, AreaStringLen);
    colDataFields(io.at(TUserAveFileRec::DataOffset), r.data);
    io(6275, r.cntryIdx);
    io(6276, r.usrStateIdx);
}

// The layout written before 1 July 2000: shorter names and area strings.
template <typename Io, typename R>
void oldUserAveFields(Io io, R &r)
{
    // The older layout shares the in-memory record but uses shorter name and area widths and fixed
    // offsets, so it reads and writes the same fields at other places.
    io.text(0, TUserAveFileRec::OldNameLen, r.name);
    io(26, r.count);
    userAveAreaFields(io.at(28), r, TUserAveFileRec::OldAreaLen);
    colDataFields(io.at(5128), r.data);
    io(5260, r.cntryIdx);
    io(5261, r.usrStateIdx);
}

template <typename Io, typename R>
void recentFileFields(Io io, R &r)
{
    // The one string fills the whole record: a length byte plus Size - 1 bytes of text.
    io.text(0, TRecentFileRec::Size - 1, r.name);
}

} // namespace

// --- TcolDataType ----------------------------------------------------------

void TcolDataType::write(char *p) const { colDataFields(TFieldWriter{p}, *this); }

void TcolDataType::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TcolDataType TcolDataType::decode(const char *p)
{
    // Value-initializing means any field the layout skips reads as zero.
    TcolDataType r{};
    colDataFields(TFieldReader{p}, r);
    return r;
}

bool TcolDataType::operator==(const TcolDataType &o) const
{
    // Two records are equal when they write the same bytes. Doubles are therefore compared by bit
    // pattern: -0.0 and 0.0 differ, while two NaNs with the same bits are equal.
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
    // Only the first failing field is named, and only when field is not null.
    auto fail = [field](const char *name) {
        if (field)
            *field = QLatin1String(name);
        return false;
    };
    // The average house value must be positive, and at most the cap.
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
    // Rents must be nonzero and never fall: 500, 600, 600, 700 passes, while 600, 500 fails.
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
    // Every row except the last is checked. Row 0 may reach kMaxHousingShare and the others one
    // whole, and no value may be negative.
    for (int r = 0; r < TcolDataType::PctRows - 1; ++r)
        for (auto v : d.pcts[r])
            if (v < 0 || v > (r == 0 ? kMaxHousingShare : kShareWhole))
                return fail("pcts");
    // Only the last row may go negative, down to kMinMiscShare. It is checked only when the caller
    // says the row is present.
    if (withSixthRow)
        for (auto v : d.pcts[TcolDataType::PctRows - 1])
            if (v < kMinMiscShare || v > kShareWhole)
                return fail("pcts");
    return true;
}

// --- THouseUserRecord ------------------------------------------------------

THouseUserRecord THouseUserRecord::defaults()
{
    // Converted once: every calculator and every pricing starts from them.
    static const THouseUserRecord d = [] {
        // The lambda runs once, on the first call, and each call returns a copy of the stored
        // record.
        THouseUserRecord h;
        h.term = Real48(30.0L);
        h.intr = Real48(4.19L);
        h.mort = Real48(80.0L);
        h.pTax = Real48(1.2L);
        h.main = Real48(0.9L);
        h.ins = Real48(0.4L);
        return h;
    }();
    return d;
}

void THouseUserRecord::write(char *p) const { houseUserFields(TFieldWriter{p}, *this); }

void THouseUserRecord::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

THouseUserRecord THouseUserRecord::decode(const char *p)
{
    THouseUserRecord r{};
    houseUserFields(TFieldReader{p}, r);
    return r;
}

bool THouseUserRecord::operator==(const THouseUserRecord &o) const
{
    char a[Size], b[Size];
    write(a);
    o.write(b);
    return std::memcmp(a, b, Size) == 0;
}

// --- TCityDataRecord -------------------------------------------------------

void TCityDataRecord::write(char *p) const { cityDataFields(TFieldWriter{p}, *this); }

void TCityDataRecord::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TCityDataRecord TCityDataRecord::decode(const char *p)
{
    TCityDataRecord r{};
    cityDataFields(TFieldReader{p}, r);
    return r;
}

// --- TCountryFileRec -------------------------------------------------------

void TCountryFileRec::write(char *p) const { countryFields(TFieldWriter{p}, *this); }

void TCountryFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TCountryFileRec TCountryFileRec::decode(const char *p)
{
    TCountryFileRec r{};
    countryFields(TFieldReader{p}, r);
    return r;
}

void TCountryFileRec::encodeHeader(QByteArray &out, const QString &dataDate)
{
    const qsizetype at = out.size();
    out.resize(at + HeaderSize);
    // The header is a short string filling HeaderSize bytes: a length byte plus HeaderSize - 1
    // characters.
    putShortString(out.data() + at, HeaderSize - 1, dataDate);
}

QString TCountryFileRec::decodeHeader(const char *p) { return getShortString(p, HeaderSize - 1); }

// --- TStateFileRec ---------------------------------------------------------

void TStateFileRec::write(char *p) const { stateFields(TFieldWriter{p}, *this); }

void TStateFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TStateFileRec TStateFileRec::decode(const char *p)
{
    TStateFileRec r{};
    stateFields(TFieldReader{p}, r);
    return r;
}

void encodeFamTaxTable(QByteArray &out, const TFamTaxTable &table)
{
    const qsizetype at = out.size();
    out.resize(at + TStateFileRec::FamTaxSize);
    famTaxFields(TFieldWriter{out.data() + at}, table);
}

TFamTaxTable decodeFamTaxTable(const char *p)
{
    TFamTaxTable r{};
    famTaxFields(TFieldReader{p}, r);
    return r;
}

// --- TCountyFileRec --------------------------------------------------------

void TCountyFileRec::write(char *p) const { countyFields(TFieldWriter{p}, *this); }

void TCountyFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TCountyFileRec TCountyFileRec::decode(const char *p)
{
    TCountyFileRec r{};
    countyFields(TFieldReader{p}, r);
    return r;
}

// --- City index, data file -------------------------------------------------

int TCityIndexEntry::size() const
{
    // The length byte and the fields after the name are counted in FixedSize. The name counts at
    // most CityStringLen bytes, matching what encode writes.
    return FixedSize + static_cast<int>(std::min<qsizetype>(name.size(), CityStringLen));
}

void TCityIndexEntry::encode(QByteArray &out) const
{
    // The name is cut here exactly as size() assumes, so the bytes appended always equal size().
    const QByteArray bytes = name.left(CityStringLen).toLatin1();
    const qsizetype at = out.size();
    out.resize(at + FixedSize + bytes.size());
    char *p = out.data() + at;
    putU8(p, static_cast<std::uint8_t>(bytes.size()));
    std::memcpy(p + 1, bytes.constData(), bytes.size());
    cityIndexFields(TFieldWriter{p + 1 + bytes.size()}, *this);
}

int TCityIndexEntry::decode(const char *p, qsizetype available, TCityIndexEntry &entry)
{
    // The first check makes sure the length byte can be read. The second checks that the whole
    // stored name and the fixed fields fit. Returning 0 tells the caller that no whole entry
    // remains.
    if (available < FixedSize)
        return 0;
    const int n = static_cast<std::uint8_t>(*p);
    if (available < FixedSize + n)
        return 0;
    // A name longer than the field is kept at the field's width.
    entry.name = QString::fromLatin1(p + 1, std::min(n, CityStringLen));
    // The fields are read after the full stored name, even when a shorter name is kept, so the
    // entries that follow stay in step.
    cityIndexFields(TFieldReader{p + 1 + n}, entry);
    // The count uses the stored length n, not the clamped one, so a caller stepping through a
    // buffer advances by the bytes actually used.
    return FixedSize + n;
}

void ScrambleCityIndex(QByteArray &bytes)
{
    TScrambler(TScrambler::SeedCityIndex).apply(bytes.data(), bytes.size());
}

void TCityDataFileRec::encode(QByteArray &out, const TcolDataType &data, std::uint32_t k)
{
    // The whole record is built, but only its first Size bytes are scrambled and appended, so the
    // rest of the record is never stored.
    char full[TcolDataType::Size];
    data.write(full);
    TScrambler(TScrambler::seedForCityRecord(k)).apply(full, Size);
    out.append(full, Size);
}

void TCityDataFileRec::decode(const char *p, std::uint32_t k, TcolDataType &data)
{
    char full[TcolDataType::Size];
    // The bytes past Size come from data's current contents, so data must already hold the values
    // to keep there. Writing must come before the copy, which then overwrites the first Size bytes
    // with the file's bytes.
    data.write(full);   // keeps the sixth row
    std::memcpy(full, p, Size);
    // The seed comes from k, so the same k used when encoding must be passed to get the record
    // back.
    TScrambler(TScrambler::seedForCityRecord(k)).apply(full, Size);
    data = TcolDataType::decode(full);
}

// --- TTaxFileRec -----------------------------------------------------------

void TTaxFileRec::write(char *p) const { taxFields(TFieldWriter{p}, *this); }

void TTaxFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TTaxFileRec TTaxFileRec::decode(const char *p)
{
    TTaxFileRec r{};
    // Four fields, each 4 bytes apart, at 0, 4, 8 and 12.
    taxFields(TFieldReader{p}, r);
    return r;
}

// --- TZipCodeFileRec -------------------------------------------------------

void TZipCodeFileRec::write(char *p) const { zipFields(TFieldWriter{p}, *this); }

void TZipCodeFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TZipCodeFileRec TZipCodeFileRec::decode(const char *p)
{
    TZipCodeFileRec r{};
    zipFields(TFieldReader{p}, r);
    return r;
}

// --- TUserAveFileRec -------------------------------------------------------

void TUserAveFileRec::writeAreas(char *p) const
{
    // Writes only the area strings, at p, with the current width.
    userAveAreaFields(TFieldWriter{p}, *this, AreaStringLen);
}

void TUserAveFileRec::write(char *p) const { userAveFields(TFieldWriter{p}, *this); }

void TUserAveFileRec::encode(QByteArray &out) const { appendRecord(out, *this, Size); }

TUserAveFileRec TUserAveFileRec::decode(const char *p)
{
    TUserAveFileRec r{};
    userAveFields(TFieldReader{p}, r);
    return r;
}

TUserAveFileRec TUserAveFileRec::decodeOld(const char *p)
{
    TUserAveFileRec r{};
    // A record read from the older layout is value-initialized first, so anything that layout does
    // not set stays zero.
    oldUserAveFields(TFieldReader{p}, r);
    return r;
}

void TUserAveFileRec::encodeOld(QByteArray &out) const
{
    const qsizetype at = out.size();
    out.resize(at + OldSize);
    // When written in the older layout, names and areas are cut to the older widths.
    oldUserAveFields(TFieldWriter{out.data() + at}, *this);
}

// --- TRecentFileRec --------------------------------------------------------

void TRecentFileRec::encode(QByteArray &out) const
{
    const qsizetype at = out.size();
    out.resize(at + Size);
    recentFileFields(TFieldWriter{out.data() + at}, *this);
}

TRecentFileRec TRecentFileRec::decode(const char *p)
{
    TRecentFileRec r{};
    recentFileFields(TFieldReader{p}, r);
    return r;
}
