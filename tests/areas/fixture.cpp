/*
 * Writes a small, self-consistent area database for the tests: 200 countries, seven named states
 * padded with blank state records, three counties, a city index and data file built from the city
 * list, a local tax file and a list of renamed areas. City index entries are written in DisplayKey
 * order, and data record numbers follow that same order, so a city's record number is its rank in
 * the sorted list. DataFor derives every data field from the city code, which lets the tests
 * predict loaded values.
 */
#include "fixture.h"

#include "base/textutil.h"

#include <QFile>
#include <algorithm>

namespace {
struct State { const char *name, *abbrev; int province, code, country; };
// Cities refer to this table by a 1-based state index: Boston's stateIdx 3 is Massachusetts, and
// stateIdx 5 is Missouri.
const State kStates[] = {
    {"Alberta", "AB", 1, 1, 30},          {"Canada National", "CN", 1, 2, 30},
    {"Massachusetts", "MA", 0, 22, 193},  {"Minnesota", "MN", 0, 24, 193},
    {"Missouri", "MO", 0, 26, 193},       {"Ontario", "ON", 1, 35, 30},
    {"United States Average", "US", 0, 99, 193},
};

// Three indices get fixed names. Every other index gets a letter chosen by range, followed by the
// zero-padded index: 5 gives "A005" and 100 gives "M100".
QString CountryName(int i)
{
    if (i == 33) return QStringLiteral("Canada");
    if (i == 194) return QStringLiteral("United Kingdom");
    if (i == 195) return QStringLiteral("United States");
    return QStringLiteral("%1%2").arg(i < 33 ? 'A' : i < 194 ? 'M' : 'Z').arg(i, 3, 10, QLatin1Char('0'));
}

void Save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes each rewrite replace any earlier file completely.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}
} // namespace

// Cities in countries 195 and 33 that have a state take the state's name; all others take the
// country's name. The result is accent-folded and uppercased, so St. Louis gives "ST. LOUIS,
// MISSOURI" and London gives "LONDON, UNITED KINGDOM".
QString TFixture::DisplayKey(const TFixtureCity &c)
{
    QString s = c.name;
    if (c.stateIdx != 0 && (c.cntryIdx == 195 || c.cntryIdx == 33))
        s += QStringLiteral(", ") + QLatin1String(kStates[c.stateIdx - 1].name);
    else if (c.cntryIdx != 0)
        s += QStringLiteral(", ") + CountryName(c.cntryIdx);
    return FoldAccents(s).toUpper();
}

TFixture TFixture::Standard()
{
    TFixture f;
    // Fields in order: name, country, state, county, code, latitude, longitude, average house
    // value. The three "San" cities share state 5 and placeholder coordinates.
    f.cities = {
        {QStringLiteral("Boston"), 195, 3, 3, 100, 42360100, -71058900, 500000},
        {QStringLiteral("Cambridge"), 195, 3, 1, 101, 42373600, -71109700, 600000},
        {QStringLiteral("Canada Average"), 33, 2, 0, 900, 0, 0, 300000},
        {QStringLiteral("London"), 194, 0, 0, 300, 51507400, -127800, 700000},
        {QStringLiteral("Mississauga-Toronto"), 33, 6, 0, 200, 43589000, -79644100, 350000},
        {QStringLiteral("San Diego"), 195, 5, 0, 402, 1, 1, 410000},
        {QStringLiteral("San Jose"), 195, 5, 0, 403, 1, 1, 420000},
        {QStringLiteral("Santa Fe"), 195, 5, 0, 404, 1, 1, 430000},
        {QStringLiteral("St. Louis"), 195, 5, 2, 400, 38627000, -90199400, 200000},
        {QStringLiteral("St. Paul"), 195, 4, 0, 401, 44953700, -93090000, 250000},
        {QStringLiteral("Toronto"), 33, 6, 0, 201, 43653200, -79383200, 450000},
        {QStringLiteral("United Kingdom Average"), 194, 0, 0, 301, 0, 0, 650000},
        {QStringLiteral("United States Average"), 195, 7, 0, 999, 0, 0, 280000},
    };
    return f;
}

TcolDataType TFixture::DataFor(const TFixtureCity &c)
{
    TcolDataType d;
    d.aveHouse = c.aveHouse;
    // City code 100 gives rents 100, 102, 103 and 104, so rent never falls after the first value;
    // the allowance is 100 % 7 = 2; and pcts[r][col] = 100100 + 1000·r + col.
    d.rent = {quint16(c.cityCode), quint16(c.cityCode + 2), quint16(c.cityCode + 3), quint16(c.cityCode + 4)};
    d.allwnc_wh = quint16(c.cityCode % 7);
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 4; ++col)
            d.pcts[r][col] = 100000 + c.cityCode + r * 1000 + col;
    return d;
}

void TFixture::Write(const QString &dir) const
{
    QByteArray cry;
    TCountryFileRec::encodeHeader(cry, dataDate);
    // Only countries 33, 194 and 195 get a nonzero country code, the codes that kStates uses for
    // the US and Canada.
    for (int i = 1; i <= 200; ++i) {
        TCountryFileRec c;
        c.name = CountryName(i);
        c.currency = QStringLiteral("Unit");
        c.rate1Date = QStringLiteral("01/02/2024");
        c.rate1 = Real48(1.0L);
        c.baseRate = Real48(1.0L);
        c.famSize = 3;
        c.countryCode = i == 195 ? 193 : i == 33 ? 30 : i == 194 ? 192 : 0;
        c.encode(cry);
    }
    Save(dir + QStringLiteral("/KVOMV.CRY"), cry);

    QByteArray sts;
    // The state file always holds TStateFileRec::Count records; those after the table stay
    // default-constructed. Two empty tax tables follow them.
    for (int i = 0; i < TStateFileRec::Count; ++i) {
        TStateFileRec s;
        if (i < int(std::size(kStates))) {
            s.name = QLatin1String(kStates[i].name);
            s.abbrev = QLatin1String(kStates[i].abbrev);
            s.province = quint8(kStates[i].province);
            s.stateCode = quint16(kStates[i].code);
            s.countryCode = quint8(kStates[i].country);
            s.minWage = 725;
            s.weeklyHours = 400;
        }
        s.encode(sts);
    }
    encodeFamTaxTable(sts, TFamTaxTable{});
    encodeFamTaxTable(sts, TFamTaxTable{});
    Save(dir + QStringLiteral("/KVOMV.STS"), sts);

    QByteArray cty;
    TCountyFileRec{QStringLiteral("MIDDLESEX COUNTY"), 3, 25017}.encode(cty);
    TCountyFileRec{QStringLiteral("SAINT LOUIS COUNTY"), 5, 29189}.encode(cty);
    TCountyFileRec{QStringLiteral("SUFFOLK COUNTY"), 3, 25025}.encode(cty);
    Save(dir + QStringLiteral("/KVOMV.CTY"), cty);

    QList<TFixtureCity> sorted = cities;
    // stable_sort keeps equal keys in list order, so the index order, and with it every record
    // number, is reproducible.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TFixtureCity &a, const TFixtureCity &b) { return DisplayKey(a) < DisplayKey(b); });
    QByteArray idx, dat;
    quint32 k = 0;
    for (const TFixtureCity &c : sorted) {
        TCityIndexEntry{c.name, quint8(c.cntryIdx), quint8(c.stateIdx), quint16(c.countyIdx), quint16(c.cityCode),
                        c.latitude, c.longitude}.encode(idx);
        // Record numbers start at 1 and follow the sorted order, not the order of the cities list.
        TCityDataFileRec::encode(dat, DataFor(c), ++k);
    }
    // The whole index is scrambled in one pass after every entry is encoded.
    ScrambleCityIndex(idx);
    Save(dir + QStringLiteral("/KVOMVDAT.IDX"), idx);
    Save(dir + QStringLiteral("/KVOMV.DAT"), dat);
    Save(dir + QStringLiteral("/KVOMV.DRL"), QByteArray(20, '\0'));

    QByteArray tax;
    // Records with -1 cover a county by its code (25017 is MIDDLESEX, 25025 is SUFFOLK); the one
    // with 100 covers city code 100, Boston. The tests expect Boston's own 150 to win over
    // SUFFOLK's 200, and Cambridge to get MIDDLESEX's 300.
    TTaxFileRec{-1, 25017, 22, 300}.encode(tax);
    TTaxFileRec{-1, 25025, 22, 200}.encode(tax);
    TTaxFileRec{100, 25025, 22, 150}.encode(tax);
    Save(dir + QStringLiteral("/KVOMV.TAX"), tax);

    // Maps Old Town to Boston and OLD COUNTY to SUFFOLK COUNTY in Massachusetts; the renamed-area
    // lookups in the tests depend on these lines.
    Save(dir + QStringLiteral("/AreaNameUpdates.txt"),
         "Old Town\tBoston\tMA\n\n(counties)\nOLD COUNTY\tSUFFOLK COUNTY\tMA\n");
}
