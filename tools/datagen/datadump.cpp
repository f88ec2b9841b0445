/*
 * Turns the binary files of the area database into named tables of text and renders them as CSV or
 * JSON. Read picks a decoder from the upper-cased file name, loads the whole file into memory and
 * hands the bytes to that decoder. Each decoder walks the file's records through the record
 * layouts and returns one TDumpTable per section: a header, the records, and for a full state file
 * two family tax tables. Every cell is a string; ToJson later turns back into a number any cell
 * that parses as one. Decoders read only whole records, so a trailing partial record is dropped,
 * and a file shorter than its header gives a header table with no rows.
 */
#include "datadump.h"

#include "areas/records.h"
#include "base/errors.h"
#include "base/scramble.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Prints twelve significant digits in 'g' form, so a stored 0.1 prints as 0.1 rather than as its
// full binary expansion; the long double is narrowed to double because that is the type
// QString::number takes.
QString num(long double v)
{
    return QString::number(static_cast<double>(v), 'g', 12);
}

// Real48 values go through long double into num, the same twelve-digit form used for the zip
// coordinates.
QString real(const Real48 &r)
{
    return num(r.toLongDouble());
}


// Flattens a city data record in the order ColDataColumns names: the six scalars, every rent
// entry, the seven cost fields, then the pcts rows one after another. The callers' headers line up
// only while rent holds four entries and pcts holds six rows of four, as ColDataColumns(6)
// assumes.
QStringList colValues(const TcolDataType &d)
{
    QStringList v{QString::number(d.aveHouse), QString::number(d.allwnc_wh), QString::number(d.allwnc_woh),
                  QString::number(d.sqftFac), QString::number(d.rentFac), QString::number(d.utilFac)};
    for (auto r : d.rent)
        v << QString::number(r);
    for (auto x : {d.opCost_7, d.pTax_7, d.reg_7, d.ins_7, d.pTax_4, d.main_4, d.ins_4})
        v << QString::number(x);
    for (const auto &row : d.pcts) {
        for (auto x : row)
            v << QString::number(x);
    }
    return v;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened raises EInOutError, giving Qt's reason and then the path.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("%1: %2").arg(f.errorString(), path));
    return f.readAll();
}

QList<TDumpTable> countries(const QByteArray &b)
{
    TDumpTable head{QStringLiteral("header"), {QStringLiteral("data_date")}, {}};
    // A file too short for its header gives the header table alone, with no countries table.
    if (b.size() < TCountryFileRec::HeaderSize)
        return {head};
    head.rows.append({TCountryFileRec::decodeHeader(b.constData())});
    TDumpTable t{QStringLiteral("countries"),
                 {QStringLiteral("index"), QStringLiteral("name"), QStringLiteral("currency"),
                  QStringLiteral("currency_plural"), QStringLiteral("rate1_date"), QStringLiteral("rate1"),
                  QStringLiteral("rate2_date"), QStringLiteral("rate2"), QStringLiteral("base_rate"),
                  QStringLiteral("max_rent_size"), QStringLiteral("household_size"), QStringLiteral("home_size"),
                  QStringLiteral("autos"), QStringLiteral("auto_value"), QStringLiteral("auto_miles"),
                  QStringLiteral("country_code"), QStringLiteral("tax_rate_low"), QStringLiteral("tax_rate_high"),
                  QStringLiteral("tax_rate_threshold"), QStringLiteral("tax_threshold"),
                  QStringLiteral("social_rate"), QStringLiteral("social_ceiling")},
                 {}};
    // Counts the whole records after the header; integer division drops any trailing partial
    // record.
    const int n = int((b.size() - TCountryFileRec::HeaderSize) / TCountryFileRec::Size);
    for (int i = 0; i < n; ++i) {
        const auto r = TCountryFileRec::decode(b.constData() + TCountryFileRec::HeaderSize + i * TCountryFileRec::Size);
        // The index is 1-based, the record's position in the file.
        t.rows.append({QString::number(i + 1), r.name, r.currency, r.currencyPlural, r.rate1Date, real(r.rate1),
                       r.rate2Date, real(r.rate2), real(r.baseRate), QString::number(r.maxRentSize),
                       QString::number(r.famSize), QString::number(r.homeSize), QString::number(r.autos),
                       QString::number(r.autoValue), QString::number(r.autoMiles), QString::number(r.countryCode),
                       QString::number(r.taxRateLow), QString::number(r.taxRateHigh),
                       QString::number(r.taxRateThreshold), QString::number(r.taxThreshold),
                       QString::number(r.socialRate), QString::number(r.socialCeiling)});
    }
    return {head, t};
}

QList<TDumpTable> states(const QByteArray &b)
{
    QStringList cols{QStringLiteral("index"), QStringLiteral("name"), QStringLiteral("abbrev"),
                     QStringLiteral("province"), QStringLiteral("min_wage"), QStringLiteral("weekly_hours"),
                     QStringLiteral("state_code"), QStringLiteral("country_code")};
    for (int k = 1; k <= 18; ++k)
        cols << QStringLiteral("r%1").arg(k);
    TDumpTable t{QStringLiteral("states"), cols, {}};
    // Reads at most TStateFileRec::Count records, even from a longer file, because the family tax
    // tables follow that fixed block of state records.
    const int n = std::min<int>(TStateFileRec::Count, int(b.size() / TStateFileRec::Size));
    for (int i = 0; i < n; ++i) {
        const auto r = TStateFileRec::decode(b.constData() + i * TStateFileRec::Size);
        QStringList row{QString::number(i + 1), r.name, r.abbrev, QString::number(r.province),
                        QString::number(r.minWage), QString::number(r.weeklyHours), QString::number(r.stateCode),
                        QString::number(r.countryCode)};
        for (auto x : r.taxRates)
            row << QString::number(x);
        t.rows.append(row);
    }
    QList<TDumpTable> out{t};
    // The family tables exist only when the file reaches its full size. They start right after the
    // Count state records: the US table first, then Canada's, each FamTaxSize bytes long.
    if (b.size() >= TStateFileRec::FileSize) {
        const char *tables = b.constData() + TStateFileRec::Count * TStateFileRec::Size;
        for (int which = 0; which < 2; ++which) {
            QStringList fc{QStringLiteral("family_size")};
            for (int k = 1; k <= 18; ++k)
                fc << QStringLiteral("r%1").arg(k);
            TDumpTable f{which ? QStringLiteral("family_tax_canada") : QStringLiteral("family_tax_us"), fc, {}};
            const TFamTaxTable fam = decodeFamTaxTable(tables + which * TStateFileRec::FamTaxSize);
            // Each table holds 8 family sizes by 18 rates, flattened row by row, so family size s
            // and rate k sit at s * 18 + k; for example family size 3 (s = 2), rate r1 is fam[36].
            for (int s = 0; s < 8; ++s) {
                QStringList row{QString::number(s + 1)};
                for (int k = 0; k < 18; ++k)
                    row << QString::number(fam[s * 18 + k]);
                f.rows.append(row);
            }
            out.append(f);
        }
    }
    return out;
}

QList<TDumpTable> counties(const QByteArray &b)
{
    TDumpTable t{QStringLiteral("counties"),
                 {QStringLiteral("index"), QStringLiteral("name"), QStringLiteral("state_index"),
                  QStringLiteral("county_code")},
                 {}};
    for (int i = 0; i < b.size() / TCountyFileRec::Size; ++i) {
        const auto r = TCountyFileRec::decode(b.constData() + i * TCountyFileRec::Size);
        t.rows.append({QString::number(i + 1), r.name, QString::number(r.stateIdx), QString::number(r.countyCode)});
    }
    return {t};
}

// Takes the bytes by value because ScrambleCityIndex works in place on them, which leaves the
// caller's copy unchanged.
QList<TDumpTable> cityIndex(QByteArray b)
{
    ScrambleCityIndex(b);
    TDumpTable t{QStringLiteral("city_index"),
                 {QStringLiteral("record"), QStringLiteral("name"), QStringLiteral("country_index"),
                  QStringLiteral("state_index"), QStringLiteral("county_index"), QStringLiteral("city_code"),
                  QStringLiteral("latitude"), QStringLiteral("longitude")},
                 {}};
    qsizetype at = 0;
    int k = 0;
    while (at < b.size()) {
        TCityIndexEntry e;
        // Entries differ in length: decode returns the bytes it consumed, and 0 when no whole
        // entry fits in what remains. That case raises an error rather than looping forever on the
        // same offset.
        const int used = TCityIndexEntry::decode(b.constData() + at, b.size() - at, e);
        if (used == 0)
            throw EInOutError(QStringLiteral("Truncated city index entry at byte %1").arg(at));
        at += used;
        t.rows.append({QString::number(++k), e.name, QString::number(e.cntryIdx), QString::number(e.stateIdx),
                       QString::number(e.countyIdx), QString::number(e.cityCode), QString::number(e.latitude),
                       QString::number(e.longitude)});
    }
    return {t};
}

QList<TDumpTable> cityData(const QByteArray &b)
{
    TDumpTable t{QStringLiteral("city_data"), QStringList{QStringLiteral("record")} + TDataDump::ColDataColumns(6), {}};
    t.columns = t.columns.mid(0, t.columns.size() - 4);   // the sixth row is not stored
    // Records are numbered from 1; both offset and decode are given that number, and the count
    // comes from whole records in the file.
    for (int k = 1; k <= b.size() / TCityDataFileRec::Size; ++k) {
        TcolDataType d;
        TCityDataFileRec::decode(b.constData() + TCityDataFileRec::offset(std::uint32_t(k)), std::uint32_t(k), d);
        QStringList v = colValues(d);
        v = v.mid(0, v.size() - 4);
        t.rows.append(QStringList{QString::number(k)} + v);
    }
    return {t};
}

QList<TDumpTable> taxes(const QByteArray &b)
{
    TDumpTable t{QStringLiteral("local_taxes"),
                 {QStringLiteral("area_number"), QStringLiteral("county_code"), QStringLiteral("state_code"),
                  QStringLiteral("rate")},
                 {}};
    for (int i = 0; i < b.size() / TTaxFileRec::Size; ++i) {
        const auto r = TTaxFileRec::decode(b.constData() + i * TTaxFileRec::Size);
        t.rows.append({QString::number(r.areaNum), QString::number(r.countyCode), QString::number(r.stateCode),
                       QString::number(r.rate)});
    }
    return {t};
}

QList<TDumpTable> zips(const QByteArray &b)
{
    TDumpTable t{QStringLiteral("zip_codes"),
                 {QStringLiteral("zip"), QStringLiteral("po_city"), QStringLiteral("po_state"),
                  QStringLiteral("kvo_city_code"), QStringLiteral("longitude"), QStringLiteral("latitude")},
                 {}};
    for (int i = 0; i < b.size() / TZipCodeFileRec::Size; ++i) {
        const auto r = TZipCodeFileRec::decode(b.constData() + i * TZipCodeFileRec::Size);
        // Longitude comes before latitude, in both the column names and the values.
        t.rows.append({r.zip, r.poCity, r.poState, QString::number(r.kvoCityCode), num(r.longitude), num(r.lat)});
    }
    return {t};
}

QList<TDumpTable> userAverages(const QByteArray &b)
{
    TDumpTable head{QStringLiteral("header"), {QStringLiteral("data_date_days")}, {}};
    if (b.size() < TUserAveFileRec::HeaderSize)
        return {head};
    const double day = rec::getDouble(b.constData());
    head.rows.append({num(day)});
    // Files written before 1 July 2000 (day 36708) use the shorter records.
    const bool old = day < 36708;
    // The header's day value decides the record size for every record in the file.
    const int size = old ? TUserAveFileRec::OldSize : TUserAveFileRec::Size;
    TDumpTable t{QStringLiteral("averages"),
                 QStringList{QStringLiteral("record"), QStringLiteral("name"), QStringLiteral("count"),
                             QStringLiteral("areas"), QStringLiteral("country_index"),
                             QStringLiteral("usr_state_index")} + TDataDump::ColDataColumns(6),
                 {}};
    // Record numbers start at 0 here, whereas the other tables start their indexes at 1.
    for (int i = 0; i < (b.size() - TUserAveFileRec::HeaderSize) / size; ++i) {
        const char *p = b.constData() + TUserAveFileRec::HeaderSize + i * size;
        const TUserAveFileRec r = old ? TUserAveFileRec::decodeOld(p) : TUserAveFileRec::decode(p);
        QStringList areas;
        // Lists only the first min(count, MaxAreas) names, so a stored count above MaxAreas still
        // lists MaxAreas names. They are joined with '|' so the whole list stays in one cell.
        for (int a = 0; a < std::min<int>(r.count, TUserAveFileRec::MaxAreas); ++a)
            areas << r.areas.at(a);
        t.rows.append(QStringList{QString::number(i), r.name, QString::number(r.count), areas.join(QLatin1Char('|')),
                                  QString::number(r.cntryIdx), QString::number(r.usrStateIdx)}
                      + colValues(r.data));
    }
    return {head, t};
}

// Table files: an identification, the base area, five earnings records,
// then one name per row.
QList<TDumpTable> tableFile(const QByteArray &b)
{
    // The first 11 bytes identify the file; the two known identifications fix the name field at 61
    // or 51 bytes, and any other refuses the file.
    const QByteArray id = b.left(11);
    int nameSize = 0;
    if (id == QByteArray("\x0aKVO KVOMVX"))
        nameSize = 61;
    else if (id == QByteArray("\x0aKVO KVOMVW"))
        nameSize = 51;
    else
        throw EMyException(QStringLiteral("The file you are attempting to read is not an KVOMV table file."));
    // Each name is read as a short string of at most nameSize - 1 characters from a field of
    // nameSize bytes.
    auto name = [&](qsizetype at) { return rec::getShortString(b.constData() + at, nameSize - 1); };
    // The smallest valid file holds the identification, the base area name and five 20-byte
    // earnings records; for the 61-byte layout that is 11 + 61 + 100 = 172 bytes.
    if (b.size() < 11 + nameSize + 100)
        throw EInOutError(QStringLiteral("Truncated table file"));
    TDumpTable head{QStringLiteral("table"), {QStringLiteral("layout"), QStringLiteral("base_area")},
                    {{QString::fromLatin1(id.mid(1)), name(11)}}};
    TDumpTable earn{QStringLiteral("earnings"),
                    {QStringLiteral("level"), QStringLiteral("v"), QStringLiteral("usv"), QStringLiteral("natUsv"),
                     QStringLiteral("struct")},
                    {}};
    qsizetype at = 11 + nameSize;
    // Each 20-byte earnings record holds three 6-byte reals at offsets 0, 6 and 12 and one byte at
    // 18; byte 19 is not shown.
    for (int i = 0; i < 5; ++i, at += 20) {
        const char *p = b.constData() + at;
        earn.rows.append({QString::number(i + 1), real(rec::getReal(p)), real(rec::getReal(p + 6)),
                          real(rec::getReal(p + 12)), QString::number(rec::getU8(p + 18))});
    }
    TDumpTable rows{QStringLiteral("rows"), {QStringLiteral("row"), QStringLiteral("area")}, {}};
    // Names follow until fewer than nameSize bytes remain, so a trailing partial name is dropped.
    for (int r = 1; at + nameSize <= b.size(); ++r, at += nameSize)
        rows.rows.append({QString::number(r), name(at)});
    return {head, earn, rows};
}

} // namespace

QList<TDumpTable> TDataDump::Read(const QString &path)
{
    // The name is compared upper-cased, so zipdata.dat matches ZIPDATA.DAT. Exact names are tested
    // before the suffix and prefix checks.
    const QString file = QFileInfo(path).fileName().toUpper();
    const QByteArray b = readAll(path);
    if (file == QLatin1String("KVOMV.CRY"))
        return countries(b);
    if (file == QLatin1String("KVOMV.STS"))
        return states(b);
    if (file == QLatin1String("KVOMV.CTY"))
        return counties(b);
    if (file == QLatin1String("KVOMVDAT.IDX"))
        return cityIndex(b);
    if (file == QLatin1String("KVOMV.DAT"))
        return cityData(b);
    if (file == QLatin1String("KVOMV.TAX"))
        return taxes(b);
    if (file == QLatin1String("ZIPDATA.DAT"))
        return zips(b);
    if (file == QLatin1String("KVOMV.USR"))
        return userAverages(b);
    if (file.endsWith(QLatin1String(".MVT")))
        return tableFile(b);
    // Text files come back as one table with a single cell, their bytes read as Latin-1.
    if (file == QLatin1String("KVOMV.DRL") || file.endsWith(QLatin1String(".TXT"))
        || file.startsWith(QLatin1String("PBOES")))
        return {{QStringLiteral("text"), {QStringLiteral("text")}, {{QString::fromLatin1(b)}}}};
    throw EMyException(QStringLiteral("%1: not a file of the area database").arg(path));
}

QString TDataDump::ToCsv(const QList<TDumpTable> &tables)
{
    // A cell is quoted only when it holds a comma, a quote or a newline, and inner quotes are
    // doubled: a"b is written as "a""b".
    auto field = [](const QString &v) {
        if (!v.contains(QLatin1Char(',')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\n')))
            return v;
        QString q = v;
        q.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    };
    QString out;
    for (int i = 0; i < tables.size(); ++i) {
        const TDumpTable &t = tables.at(i);
        // A "# name" line precedes each section only when there are several tables, and a blank
        // line separates the sections.
        if (tables.size() > 1)
            out += (i ? QStringLiteral("\n# ") : QStringLiteral("# ")) + t.name + QLatin1Char('\n');
        QStringList cols;
        for (const QString &c : t.columns)
            cols << field(c);
        out += cols.join(QLatin1Char(',')) + QLatin1Char('\n');
        for (const QStringList &row : t.rows) {
            QStringList vals;
            for (const QString &v : row)
                vals << field(v);
            out += vals.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
    }
    return out;
}

QString TDataDump::ToJson(const QList<TDumpTable> &tables)
{
    QJsonObject root;
    for (const TDumpTable &t : tables) {
        QJsonArray rows;
        for (const QStringList &row : t.rows) {
            QJsonObject o;
            // Cells beyond the column list are dropped, and columns without a cell are left out of
            // that row's object.
            for (int c = 0; c < t.columns.size() && c < row.size(); ++c) {
                bool isNum = false;
                const double d = row.at(c).toDouble(&isNum);
                // A cell that parses as a number becomes a JSON number; an empty cell stays a
                // string. QJsonObject keeps its keys sorted, so the CSV's column order is not
                // preserved.
                o.insert(t.columns.at(c), isNum && !row.at(c).isEmpty() ? QJsonValue(d) : QJsonValue(row.at(c)));
            }
            rows.append(o);
        }
        root.insert(t.name, rows);
    }
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

// Gives 17 fixed names, then four per share row; with shareRows 6 that is 17 + 24 = 41 names, and
// cityData trims them to 37.
QStringList TDataDump::ColDataColumns(int shareRows)
{
    QStringList c{QStringLiteral("aveHouse"), QStringLiteral("allwnc_wh"), QStringLiteral("allwnc_woh"),
                  QStringLiteral("sqftFac"), QStringLiteral("rentFac"), QStringLiteral("utilFac")};
    for (int i = 1; i <= 4; ++i)
        c << QStringLiteral("rent%1").arg(i);
    c << QStringLiteral("opCost_7") << QStringLiteral("pTax_7") << QStringLiteral("reg_7") << QStringLiteral("ins_7")
      << QStringLiteral("pTax_4") << QStringLiteral("main_4") << QStringLiteral("ins_4");
    for (int r = 1; r <= shareRows; ++r) {
        for (int j = 1; j <= 4; ++j)
            c << QStringLiteral("pcts%1_%2").arg(r).arg(j);
    }
    return c;
}
