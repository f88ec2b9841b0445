#include "enginefixture.h"

#include "areas/cities.h"
#include "areas/radata.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"

#include <QFile>
#include <QTest>

#include <algorithm>

namespace {
struct TState { int idx; const char *name, *abbrev; int province, code, country, taxBase; };
const TState kStates[] = {
    {1, "Alberta", "AB", 1, 57, 30, 900},
    {2, "Massachusetts", "MA", 0, 22, 193, 300},
    {3, "Ontario", "ON", 1, 70, 30, 950},
    {39, "Canada National", "CN", 1, 69, 30, 1000},
    {222, "United States Average", "US", 0, 99, 193, 200},
};

struct TCity
{
    const char *name;
    int cntry, state, county, code;
    long double factor;   // spending relative to the national pattern
    int aveHouse, sqftFac, utilFac;
    std::array<quint16, 4> rent;
};
const TCity kCities[] = {
    {"Berlin", 222, 0, 0, 500, 1.1L, 400000, 1300, 1000, {700, 1100, 1500, 1900}},
    {"Boston", 195, 2, 1, 100, 1.2L, 500000, 1300, 1100, {900, 1400, 2000, 2600}},
    {"Calgary", 33, 1, 0, 200, 1.0L, 350000, 1200, 1200, {800, 1200, 1600, 2100}},
    {"Canada Average", 33, 39, 0, 900, 1.0L, 300000, 1250, 1000, {700, 1000, 1400, 1800}},
    {"Flatville", 195, 2, 0, 102, 0, 200000, 0, 900, {500, 800, 1100, 1400}},
    {"London", 194, 0, 0, 300, 1.3L, 700000, 1400, 1000, {1200, 1800, 2500, 3200}},
    {"Ottawa", 33, 3, 0, 201, 1.05L, 380000, 1250, 1100, {850, 1250, 1700, 2200}},
    {"Paris", 60, 0, 0, 400, 1.25L, 600000, 1350, 1000, {1000, 1500, 2100, 2800}},
    {"Springfield-Chicopee", 195, 2, 0, 101, 0.9L, 250000, 1250, 1000, {650, 950, 1350, 1750}},
    {"United Kingdom Average", 194, 0, 0, 301, 1.2L, 650000, 1400, 1000, {1100, 1700, 2300, 3000}},
    {"United States Average", 195, 222, 0, 999, 1.0L, 280000, 1250, 1000, {600, 900, 1300, 1700}},
};

// National shares in millionths, rows 1..5 by data level; row 6 makes each
// column sum to one million.
constexpr std::int32_t kNational[5][4] = {
    {350000, 300000, 260000, 230000}, {60000, 90000, 140000, 180000}, {300000, 250000, 200000, 170000},
    {150000, 140000, 120000, 100000}, {80000, 70000, 60000, 50000},
};

QString CountryName(int i)
{
    switch (i) {
    case 33: return QStringLiteral("Canada");
    case 60: return QStringLiteral("France");
    case 194: return QStringLiteral("United Kingdom");
    case 195: return QStringLiteral("United States");
    case 222: return QStringLiteral("Zermany");
    default: return QStringLiteral("%1%2").arg(i < 33 ? 'A' : i < 194 ? 'M' : 'Y').arg(i, 3, 10, QLatin1Char('0'));
    }
}

QString DisplayKey(const TCity &c)
{
    QString s = QLatin1String(c.name);
    if (c.state != 0 && (c.cntry == 195 || c.cntry == 33)) {
        for (const TState &st : kStates)
            if (st.idx == c.state)
                s += QStringLiteral(", ") + QLatin1String(st.name);
    } else {
        s += QStringLiteral(", ") + CountryName(c.cntry);
    }
    return s.toUpper();
}

TcolDataType DataFor(const TCity &c)
{
    TcolDataType d;
    d.aveHouse = c.aveHouse;
    d.sqftFac = quint16(c.sqftFac);
    d.utilFac = quint16(c.utilFac);
    d.rent = c.rent;
    d.allwnc_wh = quint16(100 + c.code % 97);
    d.allwnc_woh = quint16(50 + c.code % 31);
    d.pTax_4 = 120;
    d.main_4 = 9;
    d.ins_4 = 40;
    for (int r = 0; r < 5; ++r)
        for (int j = 0; j < 4; ++j)
            d.pcts[r][j] = c.factor == 0 ? kNational[r][1] : std::int32_t(kNational[r][j] * c.factor);
    return d;
}

void Save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

void TEngineFixture::WriteFiles(const QString &dir)
{
    QByteArray cry;
    TCountryFileRec::encodeHeader(cry, QStringLiteral("03/01/2024"));
    for (int i = 1; i <= 230; ++i) {
        TCountryFileRec c;
        c.name = CountryName(i);
        c.currency = QStringLiteral("Unit %1").arg(i);
        c.currencyPlural = c.currency + QStringLiteral("s");
        c.rate1Date = QStringLiteral("01/02/2024");
        c.rate2Date = c.rate1Date;
        c.rate1 = c.rate2 = c.baseRate = Real48(1.0L);
        c.maxRentSize = 7500;
        c.famSize = 4;
        c.homeSize = 2200;
        c.autos = 2;
        c.autoValue = 26667;
        c.autoMiles = 30000;
        if (i == 195) {
            c.currency = QStringLiteral("U.S. Dollar");
            c.currencyPlural = QStringLiteral("U.S. Dollars");
            c.countryCode = 193;
        } else if (i == 33) {
            c.currency = QStringLiteral("Canadian Dollar");
            c.currencyPlural = QStringLiteral("Canadian Dollars");
            c.rate1 = c.baseRate = Real48(1.25L);
            c.maxRentSize = 6000;
            c.countryCode = 30;
        } else if (i == 194) {
            c.currency = QStringLiteral("Pound");
            c.currencyPlural = QStringLiteral("Pounds");
            c.rate1 = Real48(0.8L);
            c.baseRate = Real48(0.75L);
            c.maxRentSize = 3000;
            c.famSize = 3;
            c.homeSize = 1000;
            c.autos = 1;
            c.autoValue = 20000;
            c.autoMiles = 8000;
            c.countryCode = 192;
            c.taxRateLow = 10;
            c.taxRateThreshold = 20;
            c.taxRateHigh = 40;
            c.taxThreshold = 60000;
            c.socialRate = 12;
            c.socialCeiling = 50000;
        } else if (i == 60 || i == 222) {
            c.currency = QStringLiteral("Euro");
            c.currencyPlural = QStringLiteral("Euros");
            c.rate1 = c.baseRate = Real48(0.9L);
            c.countryCode = i == 60 ? 0 : 0;
        }
        c.encode(cry);
    }
    Save(dir + QStringLiteral("/KVOMV.CRY"), cry);

    QByteArray sts;
    for (int i = 1; i <= TStateFileRec::Count; ++i) {
        TStateFileRec s;
        for (const TState &st : kStates) {
            if (st.idx != i)
                continue;
            s.name = QLatin1String(st.name);
            s.abbrev = QLatin1String(st.abbrev);
            s.province = quint8(st.province);
            s.stateCode = quint16(st.code);
            s.countryCode = quint8(st.country);
            s.minWage = 725;
            s.weeklyHours = 400;
            for (int k = 0; k < TStateFileRec::TaxRates; ++k)
                s.taxRates[std::size_t(k)] = qint16(st.taxBase + 10 * k);
        }
        s.encode(sts);
    }
    TFamTaxTable us{}, canada{};
    for (int f = 0; f < 8; ++f)
        for (int k = 0; k < 18; ++k) {
            us[std::size_t(f * 18 + k)] = qint16(400 - 30 * f + 25 * k);
            canada[std::size_t(f * 18 + k)] = qint16(600 - 20 * f + 15 * k);
        }
    encodeFamTaxTable(sts, us);
    encodeFamTaxTable(sts, canada);
    Save(dir + QStringLiteral("/KVOMV.STS"), sts);

    QByteArray cty;
    TCountyFileRec{QStringLiteral("MIDDLESEX COUNTY"), 2, 25017}.encode(cty);
    Save(dir + QStringLiteral("/KVOMV.CTY"), cty);

    std::vector<TCity> sorted(std::begin(kCities), std::end(kCities));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TCity &a, const TCity &b) { return DisplayKey(a) < DisplayKey(b); });
    QByteArray idx, dat;
    quint32 k = 0;
    for (const TCity &c : sorted) {
        TCityIndexEntry{QLatin1String(c.name), quint8(c.cntry), quint8(c.state), quint16(c.county),
                        quint16(c.code), 0, 0}.encode(idx);
        TCityDataFileRec::encode(dat, DataFor(c), ++k);
    }
    ScrambleCityIndex(idx);
    Save(dir + QStringLiteral("/KVOMVDAT.IDX"), idx);
    Save(dir + QStringLiteral("/KVOMV.DAT"), dat);
    Save(dir + QStringLiteral("/KVOMV.DRL"), QByteArray(20, '\0'));

    QByteArray tax;
    TTaxFileRec{-1, 25017, 22, 150}.encode(tax);
    Save(dir + QStringLiteral("/KVOMV.TAX"), tax);
}

TEngineFixture::TEngineFixture()
{
    WriteFiles(dir.path());
    db = TRaData::Load(dir.path());
    ctx = std::make_unique<TEngineContext>(*db);
    ctx->InstallHouseDefaultsHook();
    cycle = std::make_unique<TTwoCityCycle>(*ctx, [this](const QString &m) { messages << m; });
}

TEngineFixture::~TEngineFixture()
{
    cycle.reset();
    ctx.reset();
}

TCityDataRecord TEngineFixture::Area(const QString &prefix, bool isBase)
{
    int idx = 0;
    if (!db->Cities().BinFindArea(prefix, idx, false, 0))
        qFatal("fixture area not found: %s", qPrintable(prefix));
    return db->CityRecFromIndex(idx, isBase);
}

void TEngineFixture::Start(const QString &base, const QString &dest)
{
    const TCityDataRecord b = Area(base, true);
    const TCityDataRecord d = Area(dest, false);
    ctx->baseCity = b;
    ctx->CreateEngine();
    cycle->Start(b, d);
}
