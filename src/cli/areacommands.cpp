/*
 * Implements the `find` and `area` commands and the JSON record of an area. RunFind and RunArea
 * parse their own arguments and open the database through OpenDatabase. RunFind then either hands
 * off to FindZip or finds the first area whose name begins with the text. RunArea rejects
 * ambiguous bare names and prints AreaRecordJson, which joins the loaded city record with its
 * country and tax state through the helpers above it. Exit codes are 0 on success, 1 when nothing
 * is found, and 2 for bad arguments.
 */
#include "cli/areacommands.h"

#include "cli/clidata.h"

#include "areas/citytax.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "areas/ziptable.h"
#include "base/errors.h"
#include "base/progdir.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Integer fields are cast to int so each becomes a JSON number; pcts becomes an array of arrays,
// one inner array per row of the record.
QJsonObject ColData(const TcolDataType &d)
{
    QJsonArray rent, pcts;
    for (auto r : d.rent)
        rent.append(int(r));
    for (const auto &row : d.pcts) {
        QJsonArray cols;
        for (auto v : row)
            cols.append(int(v));
        pcts.append(cols);
    }
    return {
        {QStringLiteral("aveHouse"), int(d.aveHouse)}, {QStringLiteral("allwnc_wh"), d.allwnc_wh},
        {QStringLiteral("allwnc_woh"), d.allwnc_woh}, {QStringLiteral("sqftFac"), d.sqftFac},
        {QStringLiteral("rentFac"), d.rentFac}, {QStringLiteral("utilFac"), d.utilFac},
        {QStringLiteral("rent"), rent}, {QStringLiteral("opCost_7"), d.opCost_7},
        {QStringLiteral("pTax_7"), d.pTax_7}, {QStringLiteral("reg_7"), d.reg_7},
        {QStringLiteral("ins_7"), d.ins_7}, {QStringLiteral("pTax_4"), d.pTax_4},
        {QStringLiteral("main_4"), d.main_4}, {QStringLiteral("ins_4"), d.ins_4},
        {QStringLiteral("pcts"), pcts},
    };
}

QJsonObject HouseUser(const THouseUserRecord &h)
{
    QJsonArray user;
    for (bool b : h.user)
        user.append(b);
    return {
        {QStringLiteral("term"), h.term.toDouble()}, {QStringLiteral("intr"), h.intr.toDouble()},
        {QStringLiteral("mort"), h.mort.toDouble()}, {QStringLiteral("pTax"), h.pTax.toDouble()},
        {QStringLiteral("main"), h.main.toDouble()}, {QStringLiteral("ins"), h.ins.toDouble()},
        {QStringLiteral("util"), h.util.toDouble()}, {QStringLiteral("utilDef"), h.utilDef.toDouble()},
        {QStringLiteral("user"), user},
    };
}

// The two rates become a two-element array of {date, rate} objects, rate1 first, so readers can
// rely on that order.
QJsonObject Country(const TCountryRec &c)
{
    const TCountryFileRec &f = c.f;
    return {
        {QStringLiteral("name"), f.name}, {QStringLiteral("currency"), f.currency},
        {QStringLiteral("currencyPlural"), f.currencyPlural},
        {QStringLiteral("rates"), QJsonArray{
             QJsonObject{{QStringLiteral("date"), f.rate1Date}, {QStringLiteral("rate"), f.rate1.toDouble()}},
             QJsonObject{{QStringLiteral("date"), f.rate2Date}, {QStringLiteral("rate"), f.rate2.toDouble()}}}},
        {QStringLiteral("baseRate"), f.baseRate.toDouble()}, {QStringLiteral("maxRentSize"), f.maxRentSize},
        {QStringLiteral("famSize"), f.famSize}, {QStringLiteral("homeSize"), f.homeSize},
        {QStringLiteral("autos"), f.autos}, {QStringLiteral("autoValue"), f.autoValue},
        {QStringLiteral("autoMiles"), f.autoMiles}, {QStringLiteral("countryCode"), f.countryCode},
        {QStringLiteral("taxRateLow"), f.taxRateLow}, {QStringLiteral("taxRateHigh"), f.taxRateHigh},
        {QStringLiteral("taxRateThreshold"), f.taxRateThreshold}, {QStringLiteral("taxThreshold"), int(f.taxThreshold)},
        {QStringLiteral("socialRate"), f.socialRate}, {QStringLiteral("socialCeiling"), int(f.socialCeiling)},
    };
}

// province is written as a boolean, true for any nonzero stored value.
QJsonObject State(const TStateFileRec &s)
{
    QJsonArray rates;
    for (auto r : s.taxRates)
        rates.append(int(r));
    return {
        {QStringLiteral("name"), s.name}, {QStringLiteral("abbrev"), s.abbrev},
        {QStringLiteral("province"), s.province != 0}, {QStringLiteral("minWage"), s.minWage},
        {QStringLiteral("weeklyHours"), s.weeklyHours}, {QStringLiteral("stateCode"), s.stateCode},
        {QStringLiteral("countryCode"), s.countryCode}, {QStringLiteral("taxRates"), rates},
    };
}

} // namespace

// Area-level fields come from the record LoadCityColData returns. displayName and localTax come
// from their own database lookups. The "country" and "state" keys appear only when their lookup
// returns a record, so readers must allow them to be missing.
QJsonObject AreaRecordJson(TRaData &db, const TCityRecord &area)
{
    const TCityDataRecord r = db.Cities().LoadCityColData(area, true);
    QJsonObject json{
        {QStringLiteral("city"), r.city}, {QStringLiteral("displayName"), db.Cities().AreaString(area, AreaStringLen, false)},
        {QStringLiteral("cntryIdx"), r.cntryIdx}, {QStringLiteral("stateIdx"), r.stateIdx},
        {QStringLiteral("countyIdx"), r.countyIdx}, {QStringLiteral("cityCode"), r.cityCode},
        {QStringLiteral("latitude"), int(r.latitude)}, {QStringLiteral("longitude"), int(r.longitude)},
        {QStringLiteral("data"), ColData(r.data)}, {QStringLiteral("currency"), r.currency},
        {QStringLiteral("houseUser"), HouseUser(r.houseUser)}, {QStringLiteral("usrStateIdx"), r.usrStateIdx},
        {QStringLiteral("localTax"), db.CityCountyTax().Tax(r)},
    };
    if (const TCountryRec *c = db.Countries().Country(r.cntryIdx))
        json.insert(QStringLiteral("country"), Country(*c));
    // An area with a user-defined state takes its tax state from usrStateIdx; every other area
    // uses stateIdx directly.
    const int taxState = r.stateIdx == UserDefStateIdx ? r.usrStateIdx : r.stateIdx;
    if (const TStateFileRec *s = db.States().State(taxState))
        json.insert(QStringLiteral("state"), State(*s));
    return json;
}

namespace {

// `find --zip CODE`: what the ZIP search dialog answers for the code.
int FindZip(const QCommandLineParser &parser, TRaData &db, QTextStream &out, QTextStream &err)
{
    // A --library value gets a trailing slash added; without it the folder is the data folder plus
    // "Lumora/".
    const QString library = parser.isSet(QStringLiteral("library"))
                                ? IncludeTrailingSlash(parser.value(QStringLiteral("library")))
                                : DataDir(parser) + QStringLiteral("Lumora/");
    TZipTable table(TZipTable::PathIn(library));
    // The code is trimmed, upper-cased and stripped of every space, so " k1a 0b1 " is searched as
    // "K1A0B1".
    QString zip = parser.value(QStringLiteral("zip")).trimmed().toUpper();
    zip.remove(QLatin1Char(' '));
    TZipCodeFileRec rec;
    // An empty code is a usage error and returns 2. A code missing from the table, or a city code
    // the database lacks, returns 1.
    if (zip.isEmpty()) {
        err << "Please enter a Zip Code\n";
        return 2;
    }
    if (!table.Search(zip, rec)) {
        err << "ZIP Code not found.\n";
        return 1;
    }
    // FindKvoNum maps the postal record's city code to an area index; a negative index means the
    // database has no such area.
    const int idx = db.Cities().FindKvoNum(rec.kvoCityCode);
    if (idx < 0) {
        err << "KVO Closest Matching Area is not available.  Please see Options menu.\n";
        return 1;
    }
    // Prints one tab-separated line: area index, area name, then the post-office city from the
    // postal record.
    out << idx << '\t' << db.Cities().AreaNameFromIndex(idx) << '\t' << rec.poCity << '\n';
    return 0;
}

} // namespace

int RunFind(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("find"), QString());
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("Beginning of an area name."));
    parser.addOption({QStringLiteral("exact"), QStringLiteral("Match whole names only.")});
    parser.addOption({QStringLiteral("option"), QStringLiteral("Areas shown: us, uscan, intl or all."),
                      QStringLiteral("OPTION"), QStringLiteral("all")});
    parser.addOption({QStringLiteral("zip"), QStringLiteral("The area the ZIP search finds for a ZIP or postal code."),
                      QStringLiteral("CODE")});
    parser.addOption({QStringLiteral("library"), QStringLiteral("Library folder of the postal table (default: DATA/Lumora)."),
                      QStringLiteral("DIR")});
    parser.addOption(DataOption());
    // In ZIP mode only the command word is positional; otherwise TEXT is required as well. So
    // `find --zip X` must have exactly one positional argument and `find TEXT` exactly two.
    const bool zip = parser.parse(args) && parser.isSet(QStringLiteral("zip"));
    if (!parser.parse(args) || parser.positionalArguments().size() != (zip ? 1 : 2)) {
        err << "usage: movara find TEXT [--exact] [--option us|uscan|intl|all] [--data DIR]\n"
               "       movara find --zip CODE [--option us|uscan|intl|all] [--library DIR] [--data DIR]\n";
        return 2;
    }
    // ALL_AREAS is replaced by the parsed --option value; the parser defaults that option to
    // "all".
    TAreaDataOptions opt = ALL_AREAS;
    if (!ParseAreaOption(parser.value(QStringLiteral("option")), opt)) {
        err << "movara: unknown option value \"" << parser.value(QStringLiteral("option")) << "\"\n";
        return 2;
    }
    auto db = OpenDatabase(parser);
    // The area option is applied before either search runs, so the ZIP search and the name search
    // both see it.
    db->SetShowAreaOption(opt);
    if (zip)
        return FindZip(parser, *db, out, err);
    QString text = parser.positionalArguments().at(1);
    const bool exact = parser.isSet(QStringLiteral("exact"));
    TCities &cities = db->Cities();
    TCityPtr first = nullptr;
    // As compare and area do: "ST. LOUIS, MO" again as "ST. LOUIS, Missouri".
    if (!cities.FindArea(text, first, true, exact)) {
        const QString expanded = ExpandStateAbbrev(*db, text);
        // The retry runs only when expansion changed the text. When it succeeds, the expanded text
        // replaces the original for the key built below.
        if (expanded == text || !cities.FindArea(expanded, first, true, exact)) {
            err << "No area begins with \"" << text << "\"\n";
            return 1;
        }
        text = expanded;
    }
    // The first match and every following index entry that matches too.
    const QString key = AreaKey(text.left(AreaStringLen));
    // True when the area FindArea chose does not itself begin with the key. In that case the loop
    // prints only that first area, because the following entries cannot be trusted to match.
    const bool rewritten = !AreaKey(cities.AreaString(*first, AreaStringLen, false)).startsWith(key);
    // The loop walks forward from the first match's index and stops at the first entry that fails
    // to match, using equal keys under --exact and a key prefix otherwise. The first match is
    // printed even if its own key does not match.
    for (int i = first->listIdx; i <= cities.GetAreaCount(); ++i) {
        const QString name = cities.AreaNameFromIndex(i);
        const QString k = AreaKey(name);
        if (i != first->listIdx && (rewritten || (exact ? k != key : !k.startsWith(key))))
            break;
        out << i << '\t' << name << '\n';
    }
    return 0;
}

int RunArea(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("area"), QString());
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("Display name of the area."));
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print the area record as JSON.")});
    parser.addOption(DataOption());
    // --json is required: it is the only output this command has, so a call without it gets the
    // usage text.
    if (!parser.parse(args) || parser.positionalArguments().size() != 2 || !parser.isSet(QStringLiteral("json"))) {
        err << "usage: movara area NAME --json [--data DIR]\n";
        return 2;
    }
    const QString name = parser.positionalArguments().at(1);
    auto db = OpenDatabase(parser);
    // A bare name with more than one match is rejected with exit 2 before any lookup, so an
    // ambiguous name never silently picks one area.
    if (const QStringList matches = BareNameMatches(*db, name); matches.size() > 1) {
        err << "movara: " << EAmbiguousArea(name.trimmed(), matches).message() << '\n';
        return 2;
    }
    TCityPtr p = nullptr;
    // The lookup is tried with the name as given, then once with the state abbreviation expanded;
    // only when both fail does the command return 1.
    if (!db->Cities().FindArea(name, p, false, false)
        && !db->Cities().FindArea(ExpandStateAbbrev(*db, name), p, false, false)) {
        err << "No area named \"" << name << "\"\n";
        return 1;
    }
    const QJsonObject json = AreaRecordJson(*db, *p);
    out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return 0;
}
