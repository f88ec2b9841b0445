/*
 * Builds the full set of database files from CSV source tables and puts the set in place of an
 * output folder. Build reads the sources in a fixed order, either the exact layout (records given
 * field by field) or the model path (regions, currencies, countries, prices, shares, states), and
 * then counties, cities, averages, metros, local taxes, optional area records and each area's
 * cost-of-living record. Each step relies on lookups an earlier one filled: countryByIso_, states_
 * and the sorted keys of areas_. The encoders then turn that shared state into one byte array per
 * file. Write stages those arrays in a hidden folder beside the target, carries over files it did
 * not build and swaps the folder in, so readers see either the whole old set or the whole new one.
 */
#include "databuilder.h"

#include "beaparities.h"
#include "countyrents.h"
#include "datadump.h"
#include "sourcetable.h"

#include "base/durablefile.h"
#include "base/fileutil.h"
#include "base/textutil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDirIterator>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// These are one-based positions in name order: Canada is country 33, the United States 195,
// "Canada National" state 39 and "United States Average" state 222. Lookups into countries_ and
// states_ subtract 1.
constexpr int kCanadaIdx = 33;
constexpr int kUsIdx = 195;
constexpr int kCanadaNationalIdx = 39;
constexpr int kUsAverageIdx = 222;
// This caps the areas, national and statewide averages included. sortAreas checks it together with
// the index entry limit.
constexpr int kMaxShown = 15000;
// This is the upper bound of the 32-bit record fields read from the tables.
constexpr qint64 kMaxI32 = std::numeric_limits<std::int32_t>::max();

QString rates(int k)
{
    // Gives the column names of the eighteen tax rates, r1 to r18.
    return QStringLiteral("r%1").arg(k);
}

bool isDate(const QString &text)
{
    // The text must be exactly ten characters long and name a real day in month/day/year order, so
    // a month or day written with one digit fails on length alone.
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("MM/dd/yyyy")).isValid();
}


// A name as words for matching: accents folded, upper case, every other
// character a blank, a blank either side ("ST. JOHN'S" -> " ST JOHN S ").
QString wordKey(const QString &name)
{
    // simplified() collapses each run of non-word characters into one blank, so "A--B" becomes " A
    // B ".
    QString k = FoldAccents(name).toUpper();
    for (QChar &c : k) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char(' ');
    }
    return QLatin1Char(' ') + k.simplified() + QLatin1Char(' ');
}

// How far from a postal code's centre the area its post office names may lie.
constexpr double kPostOfficeMiles = 25;

} // namespace

// The rewrite goes word by word on single blanks, so "Saint Charles" and "St Charles" both become
// "St. Charles". A word already written "St." is left as it is.
QString TDataBuilder::PostalName(const QString &name)
{
    // Saint John, New Brunswick is written out by Canada Post itself, unlike
    // St. John's; no other North American place name keeps "Saint".
    if (name == QLatin1String("Saint John"))
        return name;
    QStringList words = name.split(QLatin1Char(' '));
    for (QString &w : words) {
        if (w == QLatin1String("Saint") || w == QLatin1String("St"))
            w = QStringLiteral("St.");
        else if (w == QLatin1String("Sainte") || w == QLatin1String("Ste"))
            w = QStringLiteral("Ste.");
    }
    return words.join(QLatin1Char(' '));
}

QByteArray TDataBuilder::SortKey(const QString &text)
{
    // Every order check and binary search over countries, states and areas compares these keys, so
    // they are blind to case and accents. Any character that is still outside Latin-1 after
    // folding becomes '?' in the key.
    return FoldAccents(text).toUpper().toLatin1();
}

// The steps fill shared state in the order later steps need it. Countries come before states,
// because state rows look up countryByIso_. States come before counties and cities, and sortAreas
// runs before readMetros, readLocalTaxes and readAreaRecords, which binary-search areas_ by key.
// Area codes must be set before the tax and ZIP files are encoded. The exact layout skips the
// model readers, the averages and the metros.
QList<TBuiltFile> TDataBuilder::Build()
{
    readRelease();
    if (exact_) {
        readCountryRecords();
        readFamilyTax();
        readStateRecords();
    } else {
        readRegionsAndCurrencies();
        readCountries();
        placeCountries();
        priceCategories();
        readShares();
        readFamilyTax();
        readStates();
    }
    readCounties();
    readCities();
    if (!exact_)
        makeAverages();
    sortAreas();
    if (!exact_)
        readMetros();
    readLocalTaxes();
    readAreaRecords();
    computeAreaData();

    QList<TBuiltFile> files;
    files.append({QStringLiteral("KVOMV.CRY"), countryFile()});
    files.append({QStringLiteral("KVOMV.STS"), stateFile()});
    files.append({QStringLiteral("KVOMV.CTY"), countyFile()});
    QByteArray idx, dat;
    cityFiles(idx, dat);
    files.append({QStringLiteral("KVOMVDAT.IDX"), idx});
    files.append({QStringLiteral("KVOMV.DAT"), dat});
    // The release marker holds a fixed prefix and the data date. It is padded with blanks to
    // DrlHeaderSize, or cut to that size if it is longer.
    QByteArray drl = QByteArrayLiteral("KVOMV DRL ") + release_.value(QStringLiteral("data_date")).toLatin1();
    drl.resize(DrlHeaderSize, ' ');
    files.append({QStringLiteral("KVOMV.DRL"), drl});
    files.append({QStringLiteral("KVOMV.TAX"), taxFile()});
    files.append({QStringLiteral("AreaNameUpdates.txt"), areaNameUpdates()});
    const QString lm = QStringLiteral("Lumora/lm/");
    files.append({lm + QStringLiteral("zipdata.dat"), zipFile()});
    // These four library files get a fixed text; only the ZIP file and the date file of that
    // folder carry data.
    for (const char *name : {"pboesdata.dat", "pboesareas.dat", "pboesdes.idx", "pboesdes.dat"}) {
        files.append({lm + QLatin1String(name),
                      QByteArrayLiteral("Movara sample Lumora library: placeholder, not used by Movara.\n")});
    }
    // readRelease already defaults lumora_date to data_date, so this date is never empty.
    files.append({lm + QStringLiteral("lmdate.txt"), release_.value(QStringLiteral("lumora_date")).toLatin1()});
    return files;
}

namespace {

// Writes one file of the new set; a short write, a failed flush (a full disk
// shows there) or a failed commit all fail the build.
void writeOne(const QString &path, const QByteArray &bytes)
{
    // The folder is created first because built paths may hold subfolders, such as the library
    // folder.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw EBuildError(QStringLiteral("%1: cannot create its folder").arg(path));
    QString error;
    // Both failures become a build error naming the path, with the reason SaveFileAtomically gave.
    if (!SaveFileAtomically(path, bytes, &error))
        throw EBuildError(QStringLiteral("%1: cannot be written: %2").arg(path, error));
}

// Files of the old folder the build does not make (report templates, the
// user's own files) travel into the new folder, so the swap loses nothing.
void carryOver(const QString &from, const QString &to, const QSet<QString> &built)
{
    // The iteration includes hidden files and subfolders. Paths are taken relative to the old
    // folder, which is the form the built set stores them in.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir root(from);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString rel = root.relativeFilePath(source);
        // A built file with the same relative path always wins over the old copy.
        if (built.contains(rel))
            continue;
        const QString target = to + QLatin1Char('/') + rel;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw EBuildError(QStringLiteral("%1: cannot be read: %2").arg(source, in.errorString()));
        const QByteArray bytes = in.readAll();
        // Checking the device error catches a read that failed part-way, which would otherwise
        // carry a truncated copy over.
        if (in.error() != QFileDevice::NoError)
            throw EBuildError(QStringLiteral("%1: cannot be read: %2").arg(source, in.errorString()));
        writeOne(target, bytes);
        // Permissions are copied after the write, so a carried-over file keeps its mode in the new
        // folder.
        QFile::setPermissions(target, in.permissions());
    }
}

// Puts the new folder in place of the old one. Where the system can exchange
// two folders in one step, a reader sees either the whole old set or the whole
// new one; elsewhere the old folder steps aside for a moment first.
void swapIn(const QString &fresh, const QString &target, const QString &aside)
{
    const QByteArray from = QFile::encodeName(fresh);
    const QByteArray to = QFile::encodeName(target);
    // With no old folder there is nothing to exchange, so a plain rename puts the new one in
    // place.
    if (!QFileInfo::exists(target)) {
        if (std::rename(from.constData(), to.constData()) != 0)
            throw EBuildError(QStringLiteral("%1: cannot be put in place: %2").arg(target, qt_error_string(errno)));
        return;
    }
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
    // RENAME_EXCHANGE swaps both names in one call. After it succeeds, the staging path holds the
    // old set, which Write's QTemporaryDir then deletes.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return;
    // EINVAL and ENOSYS mean the file system or kernel cannot exchange, so the code falls through
    // to the two-rename path. Any other error fails the build.
    if (errno != EINVAL && errno != ENOSYS)
        throw EBuildError(QStringLiteral("%1: cannot be put in place: %2").arg(target, qt_error_string(errno)));
#endif
    // Fallback: the old folder moves to the aside name, the new folder moves to the target, and
    // the old folder then moves to the staging path. Between the first two renames, no folder
    // stands at the target.
    const QByteArray old = QFile::encodeName(aside);
    if (std::rename(to.constData(), old.constData()) != 0)
        throw EBuildError(QStringLiteral("%1: cannot be put in place: %2").arg(target, qt_error_string(errno)));
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int why = errno;
        // If the second rename fails, the old folder is moved back, so the target holds the old
        // set again.
        std::rename(old.constData(), to.constData());
        throw EBuildError(QStringLiteral("%1: cannot be put in place: %2").arg(target, qt_error_string(why)));
    }
    // Moving the old set to the staging path lets QTemporaryDir remove it, as in the exchange
    // case. The result is not checked, because the new set is already in place.
    std::rename(old.constData(), from.constData());
}

} // namespace

// outDir must be a folder or not exist yet; its parent is created when missing.
void TDataBuilder::Write(const QList<TBuiltFile> &files, const QString &outDir)
{
    const QFileInfo outInfo(outDir);
    const QString target = outInfo.absoluteFilePath();
    const QString parent = outInfo.absolutePath();
    if (!QDir().mkpath(parent))
        throw EBuildError(QStringLiteral("%1: cannot create its folder").arg(target));
    if (outInfo.exists() && !outInfo.isDir())
        throw EBuildError(QStringLiteral("%1: is not a folder").arg(target));

    // The whole set is written into a fresh folder beside the target and
    // swapped in at the end: a full disk or a crash part-way leaves the old
    // database as it was, never a mix of old and new files.
    const QString name = outInfo.fileName();
    // Folders left by a build that died half-way.
    const QStringList stale = QDir(parent).entryList({QStringLiteral(".") + name + QStringLiteral(".new-*")},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // Only names matching ".<name>.new-*", the staging pattern below, are removed, so leftovers of
    // other targets in the same parent stay.
    for (const QString &dir : stale)
        QDir(parent + QLatin1Char('/') + dir).removeRecursively();
    // QTemporaryDir replaces XXXXXX with a unique suffix and removes the folder when staging goes
    // out of scope. A build error therefore leaves no folder behind; a killed build leaves one,
    // which the loop above removes on the next run.
    QTemporaryDir staging(parent + QStringLiteral("/.") + name + QStringLiteral(".new-XXXXXX"));
    if (!staging.isValid())
        throw EBuildError(QStringLiteral("%1: cannot create a folder beside it: %2").arg(target, staging.errorString()));

    // A test environment variable makes the loop raise SIGKILL before writing file number N,
    // counted from 0. When the variable is unset, killAfter is -1, which the post-incremented
    // count never equals.
    const int killAfter = qEnvironmentVariableIsSet("MOVARA_TEST_KILL_AFTER_FILES")
                              ? qEnvironmentVariableIntValue("MOVARA_TEST_KILL_AFTER_FILES")
                              : -1;
    QSet<QString> built;
    int written = 0;
    for (const TBuiltFile &f : files) {
        if (written++ == killAfter)
            std::raise(SIGKILL);   // lets the tests stop a build half-way, as a crash would
        writeOne(staging.path() + QLatin1Char('/') + f.path, f.bytes);
        built.insert(f.path);
    }
    // Carrying over is needed only when an old folder exists; on a first build the staged set is
    // everything.
    if (outInfo.isDir())
        carryOver(target, staging.path(), built);
    // The staged folder takes the old folder's permissions, or the parent's on a first build, so
    // the swap does not change who can read the database.
    QFile::setPermissions(staging.path(), QFile::permissions(outInfo.isDir() ? target : parent));
    // The staged entries are synced before the swap and the parent after it, so the files reach
    // the disk before the rename that publishes them.
    SyncFolder(staging.path());

    swapIn(staging.path(), target, staging.path() + QStringLiteral(".old"));
    SyncFolder(parent);
    // After the swap the staging path holds the old set; QTemporaryDir removes it.
}

// ---------------------------------------------------------------------------
// Reading the sources.

void TDataBuilder::readRelease()
{
    // release.csv holds key and value rows. Every key is kept in release_, and a later row with
    // the same key replaces an earlier one.
    const TSourceTable t(dir_, QStringLiteral("release.csv"), {QStringLiteral("key"), QStringLiteral("value")});
    for (const TSourceRow &r : t.rows()) {
        const QString key = r.text(QStringLiteral("key"));
        release_.insert(key, r.text(QStringLiteral("value")));
        // A layout row switches Build to the exact path, and "exact" is its only accepted value.
        if (key == QLatin1String("layout")) {
            if (r.text(QStringLiteral("value")) != QLatin1String("exact"))
                r.fail(QStringLiteral("value"), QStringLiteral("the only layout is exact (leave the row out for the model)"));
            exact_ = true;
        }
    }
    if (exact_) {
        // The exact layout refuses the padding options, because its records take their positions
        // from their index columns.
        for (const QString &key : {QStringLiteral("pad_countries"), QStringLiteral("pad_states")}) {
            if (release_.value(key) == QLatin1String("yes"))
                t.fail(1, key, QStringLiteral("the exact layout places every record itself"));
        }
    }
    const QString date = release_.value(QStringLiteral("data_date"));
    if (!isDate(date))
        t.fail(1, QStringLiteral("data_date"), QStringLiteral("needs a date mm/dd/yyyy"));
    // Both dates fall back to data_date when absent or blank, and are then checked like it.
    for (const QString &key : {QStringLiteral("second_rate_date"), QStringLiteral("lumora_date")}) {
        if (release_.value(key).isEmpty())
            release_.insert(key, date);
        if (!isDate(release_.value(key)))
            t.fail(1, key, QStringLiteral("needs a date mm/dd/yyyy"));
    }
}

// Only the fields the row gives are overwritten: numberOr keeps r's current value for a blank
// field, so the caller first fills r with the defaults to inherit (a region's, a country's or a
// state's). nonmetro_price is the exception and falls back to 0, not to the inherited value.
void TDataBuilder::readEconomics(const TSourceRow &row, Region &r) const
{
    TEconomics &e = r.econ;
    e.price = row.numberOr(QStringLiteral("price_level"), e.price, 1, 1000);
    e.house = row.numberOr(QStringLiteral("house_value"), e.house, 0, kMaxI32);
    e.rent = row.numberOr(QStringLiteral("rent_2br"), e.rent, 0, 40000);
    e.util = row.numberOr(QStringLiteral("util_factor"), e.util, 0, 65535);
    e.propertyTax = row.numberOr(QStringLiteral("property_tax"), e.propertyTax, 0, 65535);
    e.homeInsurance = row.numberOr(QStringLiteral("home_insurance"), e.homeInsurance, 0, 65535);
    e.maintenance = row.numberOr(QStringLiteral("maintenance"), e.maintenance, 0, 65535);
    e.lodging = row.numberOr(QStringLiteral("perdiem_lodging"), e.lodging, 0, 65535);
    e.mie = row.numberOr(QStringLiteral("perdiem_mie"), e.mie, 0, 65535);
    e.autoInsurance = row.numberOr(QStringLiteral("auto_insurance"), e.autoInsurance, 0, 65535);
    e.registration = row.numberOr(QStringLiteral("registration"), e.registration, 0, 65535);
    e.autoPropertyTax = row.numberOr(QStringLiteral("auto_property_tax"), e.autoPropertyTax, 0, 65535);
    e.nonMetroPrice = row.numberOr(QStringLiteral("nonmetro_price"), 0, 1, 1000);
    e.healthPrivate = row.numberOr(QStringLiteral("health_private"), e.healthPrivate, 0, 100);
    // Integer fields also go through numberOr and are truncated by int(). The loop at the end
    // checks that they were whole numbers.
    r.famSize = int(row.numberOr(QStringLiteral("household_size"), r.famSize, 1, 255));
    r.homeSqft = int(row.numberOr(QStringLiteral("home_sqft"), r.homeSqft, 1, 65535));
    r.autos = int(row.numberOr(QStringLiteral("autos"), r.autos, 0, 255));
    r.autoValue = int(row.numberOr(QStringLiteral("auto_value"), r.autoValue, 0, 65535));
    r.miles = int(row.numberOr(QStringLiteral("miles"), r.miles, 0, 65535));
    r.maxRent = int(row.numberOr(QStringLiteral("max_rent_sqft"), r.maxRent, 1, 65535));
    TNationalTax &t = r.tax;
    t.low = row.numberOr(QStringLiteral("tax_low"), t.low, 0, 65535);
    t.threshold = row.numberOr(QStringLiteral("tax_threshold"), t.threshold, 0, 65535);
    t.top = row.numberOr(QStringLiteral("tax_top"), t.top, 0, 65535);
    t.thresholdEarnings = row.numberOr(QStringLiteral("threshold"), t.thresholdEarnings, 0, kMaxI32);
    t.social = row.numberOr(QStringLiteral("social_rate"), t.social, 0, 65535);
    t.ceiling = row.numberOr(QStringLiteral("social_ceiling"), t.ceiling, 0, kMaxI32);
    r.minWage = int(row.numberOr(QStringLiteral("min_wage_cents"), r.minWage, 0, 65535));
    // Each field stored as an integer in the records is read again with row.integer, so a fraction
    // that numberOr accepted still fails the row.
    for (const QString &f : {QStringLiteral("household_size"), QStringLiteral("autos"), QStringLiteral("home_sqft"),
                            QStringLiteral("auto_value"), QStringLiteral("miles"), QStringLiteral("max_rent_sqft"),
                            QStringLiteral("min_wage_cents"), QStringLiteral("threshold"),
                            QStringLiteral("social_ceiling"), QStringLiteral("tax_low"),
                            QStringLiteral("tax_threshold"), QStringLiteral("tax_top"),
                            QStringLiteral("social_rate")}) {
        if (row.has(f) && !row.isBlank(f))
            row.integer(f, 0, kMaxI32);   // whole numbers only: the file fields are integers
    }
}

void TDataBuilder::readRegionsAndCurrencies()
{
    // Each region starts from the Region defaults and is overridden by its row. The first region
    // listed becomes the default for countries whose subregion is blank.
    const TSourceTable regions(dir_, QStringLiteral("region_defaults.csv"),
                               {QStringLiteral("subregion"), QStringLiteral("price_level"),
                                QStringLiteral("house_value"), QStringLiteral("rent_2br")});
    for (const TSourceRow &row : regions.rows()) {
        Region r;
        readEconomics(row, r);
        const QString code = row.name(QStringLiteral("subregion"), 10);
        if (firstRegion_.isEmpty())
            firstRegion_ = code;
        regions_.insert(code, r);
    }
    // At least one region is needed, because firstRegion_ must name one.
    if (regions_.isEmpty())
        regions.fail(1, QStringLiteral("subregion"), QStringLiteral("at least one region is needed"));
    const TSourceTable cur(dir_, QStringLiteral("currencies.csv"),
                           {QStringLiteral("currency"), QStringLiteral("rate"), QStringLiteral("base_rate")});
    for (const TSourceRow &row : cur.rows()) {
        // Each currency maps to (rate, base_rate); a repeated code replaces the earlier pair.
        currencies_.insert(row.name(QStringLiteral("currency"), 3),
                           {row.number(QStringLiteral("rate"), 0.00001, 1e9),
                            row.number(QStringLiteral("base_rate"), 0.00001, 1e9)});
    }
}

void TDataBuilder::readCountries()
{
    const TSourceTable t(dir_, QStringLiteral("countries.csv"),
                         {QStringLiteral("iso2"), QStringLiteral("name"), QStringLiteral("currency"),
                          QStringLiteral("currency_name"), QStringLiteral("currency_plural"),
                          QStringLiteral("subregion")});
    // country_economics.csv is indexed by iso2 first. The row pointers stay valid while econ
    // lives, which covers the whole loop.
    const TSourceTable econ(dir_, QStringLiteral("country_economics.csv"), {QStringLiteral("iso2")});
    QHash<QString, const TSourceRow *> econRows;
    for (const TSourceRow &row : econ.rows())
        econRows.insert(row.name(QStringLiteral("iso2"), 2), &row);
    QByteArray lastKey;
    for (const TSourceRow &row : t.rows()) {
        Country c;
        c.iso = row.name(QStringLiteral("iso2"), 2);
        if (row.has(QStringLiteral("iso3")))
            c.iso3 = row.text(QStringLiteral("iso3"));
        c.name = row.name(QStringLiteral("name"), 24);
        // Names must rise strictly by SortKey. Equal keys fail too, so two names that differ only
        // in case or accents are refused.
        const QByteArray key = SortKey(c.name);
        if (!lastKey.isEmpty() && key <= lastKey)
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" is out of name order (the countries are found by halving)").arg(c.name));
        lastKey = key;
        // At this stage countryByIso_ only marks codes already seen (value 1); placeCountries
        // rebuilds it with positions.
        if (countryByIso_.contains(c.iso))
            row.fail(QStringLiteral("iso2"), QStringLiteral("%1 appears twice").arg(c.iso));
        c.currency = row.name(QStringLiteral("currency"), 3);
        if (!currencies_.contains(c.currency))
            row.fail(QStringLiteral("currency"), QStringLiteral("%1 has no rate in currencies.csv").arg(c.currency));
        std::tie(c.rate, c.baseRate) = currencies_.value(c.currency);
        c.currencyName = row.name(QStringLiteral("currency_name"), 23);
        c.currencyPlural = row.name(QStringLiteral("currency_plural"), 23);
        QString region = row.text(QStringLiteral("subregion"));
        if (region.isEmpty())
            region = firstRegion_;
        if (!regions_.contains(region))
            row.fail(QStringLiteral("subregion"), QStringLiteral("%1 is not in region_defaults.csv").arg(region));
        // The cast assigns only the Region base. The region's economics and household defaults are
        // copied, and the country's own fields are kept.
        static_cast<Region &>(c) = regions_.value(region);
        // Every country its own figures: a region's defaults would give
        // neighbours byte-identical records.
        const TSourceRow *e = econRows.value(c.iso);
        if (!e)
            row.fail(QStringLiteral("iso2"), QStringLiteral("%1 has no row of its own figures in country_economics.csv").arg(c.iso));
        // price_level and household_size must be given for each country; the other fields may come
        // from the region.
        for (const QString &f : {QStringLiteral("price_level"), QStringLiteral("household_size")}) {
            if (!e->has(f) || e->isBlank(f))
                e->fail(f, QStringLiteral("%1 needs its own figure").arg(c.iso));
        }
        readEconomics(*e, c);
        // Without a rent survey of its own, rents follow the price level
        // (rents vary more than prices between countries), and home values
        // are 20 years of rent.
        auto blank = [e](const char *f) { return !e->has(QLatin1String(f)) || e->isBlank(QLatin1String(f)); };
        if (blank("rent_2br"))
            c.econ.rent = std::round(1500 * std::pow(c.econ.price / 100, 1.5) / 10) * 10;
        if (blank("house_value"))
            c.econ.house = std::round(c.econ.rent * 12 * 20 / 1000) * 1000;
        c.econLine = e->line();
        if (e->has(QStringLiteral("tax_code")) && !e->isBlank(QStringLiteral("tax_code")))
            c.code = int(e->integer(QStringLiteral("tax_code"), 1, 255));
        countryByIso_.insert(c.iso, 1);
        countries_.append(c);
    }
}

// Sets every country's final one-based position and code: pads if asked, checks the fixed
// positions, rebuilds countryByIso_ as iso2 to position, and assigns codes.
void TDataBuilder::placeCountries()
{
    const QString file = QStringLiteral("countries.csv");
    const QByteArray canada = SortKey(QStringLiteral("Canada"));
    const QByteArray us = SortKey(QStringLiteral("United States"));
    if (release_.value(QStringLiteral("pad_countries")) == QLatin1String("yes")) {
        // Test databases name a few countries; generated placeholders put
        // Canada and the United States at the positions the program fixes.
        int before = 0, between = 0;
        // Counts the listed countries that sort before Canada and between Canada and the United
        // States. Example: with 3 before Canada, 33 − 1 − 3 = 29 fillers are added in front.
        for (const Country &c : countries_) {
            const QByteArray k = SortKey(c.name);
            before += k < canada;
            between += k > canada && k < us;
        }
        if (before > kCanadaIdx - 1 || between > kUsIdx - kCanadaIdx - 1)
            throw EBuildError(QStringLiteral("%1: too many countries to pad").arg(file));
        // Fillers take the first region's economics and US dollar names. The filler flag makes
        // later steps skip them or refuse them as a country of a row.
        const Country templ = [this] {
            Country c;
            static_cast<Region &>(c) = regions_.value(firstRegion_);
            c.currency = QStringLiteral("USD");
            c.currencyName = QStringLiteral("US Dollar");
            c.currencyPlural = QStringLiteral("US Dollars");
            c.filler = true;
            return c;
        }();
        for (int i = 1; i <= kCanadaIdx - 1 - before; ++i) {
            Country c = templ;
            // "Aa Filler" sorts before most real names, and "Pad Country" lands between Canada and
            // the United States. Zero padding keeps numbered fillers in numeric order, for example
            // 02 before 10.
            c.name = QStringLiteral("Aa Filler %1").arg(i, 2, 10, QLatin1Char('0'));
            c.iso = QStringLiteral("#A%1").arg(i);
            countries_.append(c);
        }
        for (int i = 1; i <= kUsIdx - kCanadaIdx - 1 - between; ++i) {
            Country c = templ;
            c.name = QStringLiteral("Pad Country %1").arg(i, 3, 10, QLatin1Char('0'));
            c.iso = QStringLiteral("#P%1").arg(i);
            countries_.append(c);
        }
        // A stable sort by key moves the fillers into place; checkCountryPositions then confirms
        // Canada and the United States sit at their fixed positions.
        std::stable_sort(countries_.begin(), countries_.end(),
                         [](const Country &a, const Country &b) { return SortKey(a.name) < SortKey(b.name); });
    }
    checkCountryPositions();
    countryByIso_.clear();
    QHash<int, QString> used;
    // These four iso2 codes get fixed codes when their rows give none.
    const QHash<QString, int> fixed{{QStringLiteral("US"), 193}, {QStringLiteral("CA"), 30},
                                    {QStringLiteral("GB"), 192}, {QStringLiteral("DK"), 45}};
    for (int i = 0; i < countries_.size(); ++i) {
        Country &c = countries_[i];
        countryByIso_.insert(c.iso, i + 1);
        if (c.code == 0 && fixed.contains(c.iso))
            c.code = fixed.value(c.iso);
        if (c.code != 0) {
            // Two countries with the same code fail the build, and the message names both.
            if (used.contains(c.code))
                throw EBuildError(QStringLiteral("country_economics.csv: tax_code: %1 is used by %2 and %3")
                                      .arg(c.code).arg(used.value(c.code), c.iso));
            used.insert(c.code, c.iso);
        }
    }
    // The United States and Canada must end with these codes, given or defaulted, so a different
    // tax_code on either row is refused here.
    if (countries_[kUsIdx - 1].code != 193 || countries_[kCanadaIdx - 1].code != 30)
        throw EBuildError(QStringLiteral("country_economics.csv: tax_code: the United States needs 193 and Canada 30"));
    // Other countries are numbered by position, never with a code reserved
    // for a tax scheme.
    int next = 1;
    for (int i = 0; i < countries_.size(); ++i) {
        Country &c = countries_[i];
        if (c.code != 0)
            continue;
        // A country without a code takes its position when that position is free and not reserved.
        // Otherwise it takes the lowest free, unreserved code from next upward. Example: the
        // country at position 30 cannot take 30, which is Canada's, so it takes next. next is
        // never reset, so later fallbacks search onward from it.
        int want = i + 1;
        if (used.contains(want) || want == 193 || want == 192 || want == 45 || want == 30 || want > 255) {
            while (used.contains(next) || next == 193 || next == 192 || next == 45 || next == 30)
                ++next;
            want = next;
        }
        c.code = want;
        used.insert(want, c.iso);
    }
}

void TDataBuilder::checkCountryPositions() const
{
    // Both layouts call this check, so the file named in messages depends on exact_.
    const QString file = exact_ ? QStringLiteral("country_records.csv") : QStringLiteral("countries.csv");
    if (countries_.size() > 255)
        throw EBuildError(QStringLiteral("%1: %2 countries, at most 255 fit a country index").arg(file).arg(countries_.size()));
    // at() gives an empty name for a position beyond the list, so a short list fails with a
    // readable message instead of indexing out of range.
    auto at = [&](int idx) { return idx <= countries_.size() ? countries_.at(idx - 1).name : QString(); };
    if (at(kCanadaIdx) != QLatin1String("Canada") || at(kUsIdx) != QLatin1String("United States")) {
        throw EBuildError(QStringLiteral("%1: \"Canada\" must be country %2 and \"United States\" country %3 in name "
                                         "order (found \"%4\" and \"%5\")")
                              .arg(file).arg(kCanadaIdx).arg(kUsIdx).arg(at(kCanadaIdx), at(kUsIdx)));
    }
}

// Fills each real country's category price levels relative to the United States; fillers keep
// their defaults.
void TDataBuilder::priceCategories()
{
    // ICP 2021 levels by category where the files hold the country, rolled
    // to the price year with its all-items level; elsewhere the typed
    // levels the all-items level implies.
    const TIcpLevels icp(dir_);
    // The US rent is the denominator of every country's rent relative.
    const double usRent = countries_.at(kUsIdx - 1).econ.rent;
    for (Country &c : countries_) {
        if (c.filler)
            continue;
        // ICP levels are used only when the country has an iso3 code and the ICP files hold it.
        // Rolled scales them by the country's all-items level.
        c.icp = !c.iso3.isEmpty() && icp.Has(c.iso3);
        if (c.icp) {
            c.levels = icp.Rolled(c.iso3, c.econ.price);
        } else {
            const bool us = c.iso == QLatin1String("US");
            // Without ICP data, the all-items level is split: goods give consumables, services
            // give health, and housing is HousingPrice against the US economics. The us flag
            // treats only the United States' level as a parity that holds rents apart. The levels
            // are divided by 100 to become ratios to the United States.
            const auto own = TAreaModel::CategoryPrices(c.econ.price, c.econ.rent / usRent, us);
            c.levels.consumables = own.goods / 100;
            c.levels.transport = own.transport / 100;
            c.levels.health = own.services / 100;
            c.levels.housing = TAreaModel::HousingPrice(c.econ, countries_.at(kUsIdx - 1).econ);
        }
    }
}

void TDataBuilder::readShares()
{
    const TSourceTable shares(dir_, QStringLiteral("spending_shares.csv"),
                              {QStringLiteral("nation"), QStringLiteral("row"), QStringLiteral("level1"),
                               QStringLiteral("level2"), QStringLiteral("level3"), QStringLiteral("level4")});
    // seen holds one bit per row number for each nation. Rows 1 to 5 set bits 1 to 5, so a
    // complete nation reads 0x3E (binary 111110). A repeated row overwrites its values.
    std::array<int, 2> seen{};
    for (const TSourceRow &row : shares.rows()) {
        const QString nation = row.text(QStringLiteral("nation"));
        if (nation != QLatin1String("US") && nation != QLatin1String("CA"))
            row.fail(QStringLiteral("nation"), QStringLiteral("must be US or CA"));
        // n is 0 for the United States and 1 for Canada, the index into shares_.
        const int n = nation == QLatin1String("CA");
        const int r = int(row.integer(QStringLiteral("row"), 1, 5));
        for (int j = 0; j < 4; ++j)
            shares_[n][r - 1][j] = double(row.integer(QStringLiteral("level%1").arg(j + 1), 0, 1000000));
        seen[n] |= 1 << r;
    }
    for (int n = 0; n < 2; ++n) {
        if (seen[n] != 0x3E)
            throw EBuildError(QStringLiteral("spending_shares.csv: rows 1 to 5 of %1 are needed").arg(n ? "CA" : "US"));
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int r = 0; r < 5; ++r)
                sum += shares_[n][r][j];
            // The US total of this level is added up again so Canada's total can be compared with
            // it. The comparison is exact, since both are sums of whole numbers held in doubles.
            double us = 0;
            for (int r = 0; r < 5; ++r)
                us += shares_[0][r][j];
            // The program gives Canada the United States' miscellaneous row,
            // so both must leave the same remainder.
            if (n == 1 && sum != us)
                throw EBuildError(QStringLiteral("spending_shares.csv: level%1: the CA rows must add up to the US rows (%2, not %3)")
                                      .arg(j + 1).arg(us).arg(sum));
            // A nation's five rows may not exceed 1,000,000, so the remainder, the miscellaneous
            // share, is never negative.
            if (sum > 1000000)
                throw EBuildError(QStringLiteral("spending_shares.csv: level%1: the shares of %2 exceed 1,000,000")
                                      .arg(j + 1).arg(n ? "CA" : "US"));
        }
    }
}

void TDataBuilder::readFamilyTax()
{
    QStringList cols{QStringLiteral("nation"), QStringLiteral("family_size")};
    for (int k = 1; k <= 18; ++k)
        cols << rates(k);
    const TSourceTable fam(dir_, QStringLiteral("family_tax.csv"), cols);
    std::array<int, 2> famSeen{};
    for (const TSourceRow &row : fam.rows()) {
        const QString nation = row.text(QStringLiteral("nation"));
        if (nation != QLatin1String("US") && nation != QLatin1String("CA"))
            row.fail(QStringLiteral("nation"), QStringLiteral("must be US or CA"));
        const int size = int(row.integer(QStringLiteral("family_size"), 1, 8));
        // Picks the US or Canadian table and the row for this family size; a repeated size
        // overwrites the earlier row.
        TTaxRow &r = (nation == QLatin1String("CA") ? famCA_ : famUS_)[size - 1];
        for (int k = 1; k <= 18; ++k)
            r[k - 1] = std::int16_t(row.integer(rates(k), -32768, 32767));
        // Sizes 1 to 8 set bits 1 to 8, giving 0x1FE, so each nation needs all eight family sizes.
        famSeen[nation == QLatin1String("CA")] |= 1 << size;
    }
    if (famSeen[0] != 0x1FE || famSeen[1] != 0x1FE)
        throw EBuildError(QStringLiteral("family_tax.csv: family sizes 1 to 8 of US and CA are needed"));
}

// The abbreviation, country and kind of a state row, read alike from the
// sample's states.csv and a fixture's state_records.csv.
void TDataBuilder::readStateKind(const TSourceRow &row, State &s, QHash<QString, int> &abbrevs,
                                 const QString &countryFile) const
{
    // Abbreviations are compared upper-cased, so "Ab" and "AB" clash, and the message names the
    // line of the first.
    s.abbrev = row.name(QStringLiteral("abbrev"), 2);
    if (abbrevs.contains(s.abbrev.toUpper()))
        row.fail(QStringLiteral("abbrev"), QStringLiteral("%1 is also the abbreviation of line %2").arg(s.abbrev).arg(abbrevs.value(s.abbrev.toUpper())));
    abbrevs.insert(s.abbrev.toUpper(), row.line());
    s.countryIso = row.text(QStringLiteral("country"));
    // countryByIso_ must already map iso2 codes to positions; 0 means the country is unknown.
    s.countryIdx = countryByIso_.value(s.countryIso);
    if (s.countryIdx == 0)
        row.fail(QStringLiteral("country"), QStringLiteral("%1 is not in %2").arg(s.countryIso, countryFile));
    s.kind = row.text(QStringLiteral("kind"));
    static const QStringList kinds{QStringLiteral("state"), QStringLiteral("province"), QStringLiteral("territory"),
                                   QStringLiteral("national"), QStringLiteral("region")};
    if (!kinds.contains(s.kind))
        row.fail(QStringLiteral("kind"), QStringLiteral("must be one of %1").arg(kinds.join(QLatin1String(", "))));
}

// Reads the model layout's states with their economics and tax rows, then pads to the fixed count
// and checks the two national rows' positions.
void TDataBuilder::readStates()
{
    const TSourceTable t(dir_, QStringLiteral("states.csv"),
                         {QStringLiteral("name"), QStringLiteral("abbrev"), QStringLiteral("country"),
                          QStringLiteral("kind"), QStringLiteral("code")});
    const TSourceTable econ(dir_, QStringLiteral("state_economics.csv"), {QStringLiteral("abbrev")});
    QHash<QString, const TSourceRow *> econRows;
    for (const TSourceRow &row : econ.rows())
        econRows.insert(row.name(QStringLiteral("abbrev"), 2), &row);
    QStringList cols{QStringLiteral("abbrev")};
    for (int k = 1; k <= 18; ++k)
        cols << rates(k);
    const TSourceTable taxes(dir_, QStringLiteral("state_income_tax.csv"), cols);
    QHash<QString, const TSourceRow *> taxRows;
    for (const TSourceRow &row : taxes.rows())
        taxRows.insert(row.name(QStringLiteral("abbrev"), 2), &row);

    // US states take BEA's parity of 2023 where its table is given.
    const TBeaParities bea(dir_);
    QByteArray lastKey;
    QHash<QString, int> abbrevs;
    for (const TSourceRow &row : t.rows()) {
        State s;
        s.name = row.name(QStringLiteral("name"), 30);
        const QByteArray key = SortKey(s.name);
        // States must rise strictly by SortKey, as countries do.
        if (!lastKey.isEmpty() && key <= lastKey)
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" is out of name order (the states are found by halving)").arg(s.name));
        lastKey = key;
        readStateKind(row, s, abbrevs, QStringLiteral("countries.csv"));
        s.code = int(row.integer(QStringLiteral("code"), 1, 65535));
        const Country &c = countries_.at(s.countryIdx - 1);
        s.minWage = c.minWage;
        // Every kind except region counts as North American, and such a row must belong to the
        // United States or Canada.
        const bool northAmerican = s.kind != QLatin1String("region");
        if (northAmerican && s.countryIdx != kUsIdx && s.countryIdx != kCanadaIdx)
            row.fail(QStringLiteral("kind"), QStringLiteral("%1 is only for the United States and Canada").arg(s.kind));
        // States, provinces and territories start from their country's economics and are
        // overridden by state_economics.csv. National and region rows keep none, and hasEcon stays
        // false for them.
        if (s.kind != QLatin1String("region") && s.kind != QLatin1String("national")) {
            const TSourceRow *e = econRows.value(s.abbrev);
            if (!e)
                row.fail(QStringLiteral("abbrev"), QStringLiteral("%1 has no row in state_economics.csv").arg(s.abbrev));
            Region r;
            r.econ = c.econ;
            r.minWage = c.minWage;
            readEconomics(*e, r);
            // When the BEA state table is present, a US state's price level always comes from it
            // and replaces any level the row gives. Otherwise the row must give its own.
            if (bea.HasStates() && s.countryIdx == kUsIdx) {
                const std::optional<double> level = bea.State(s.name);
                if (!level)
                    row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" has no all-items parity in %2")
                                                         .arg(s.name, QLatin1String(TBeaParities::StateFile)));
                r.econ.price = *level;
            } else if (e->isBlank(QStringLiteral("price_level"))) {
                e->fail(QStringLiteral("price_level"), QStringLiteral("%1 needs its own level").arg(s.abbrev));
            }
            s.econ = r.econ;
            s.minWage = r.minWage;
            // weekly_hours defaults to 400 when blank.
            s.hours = int(e->numberOr(QStringLiteral("weekly_hours"), 400, 0, 65535));
            s.hasEcon = true;
        }
        // Every North American row, national ones included, takes its eighteen rates from
        // state_income_tax.csv; regions keep zero rates.
        if (northAmerican) {
            const TSourceRow *tr = taxRows.value(s.abbrev);
            if (!tr)
                row.fail(QStringLiteral("abbrev"), QStringLiteral("%1 has no row in state_income_tax.csv").arg(s.abbrev));
            for (int k = 1; k <= 18; ++k)
                s.taxes[k - 1] = std::int16_t(tr->integer(rates(k), -32768, 32767));
        }
        states_.append(s);
    }
    if (release_.value(QStringLiteral("pad_states")) == QLatin1String("yes"))
        padStates();
    // The state file holds a fixed number of records, so exactly that many states must exist after
    // padding.
    if (states_.size() != TStateFileRec::Count)
        throw EBuildError(QStringLiteral("states.csv: %1 states; the state file holds exactly %2")
                              .arg(states_.size()).arg(TStateFileRec::Count));
    // The message shows the source line of that position only when the unpadded table had that
    // many rows; otherwise it shows 0.
    auto need = [&](int idx, const char *name) {
        if (states_.at(idx - 1).name != QLatin1String(name))
            throw EBuildError(QStringLiteral("states.csv:%1: name: state %2 must be \"%3\" (is \"%4\")")
                                  .arg(idx <= t.rows().size() ? t.rows().at(idx - 1).line() : 0).arg(idx).arg(QLatin1String(name), states_.at(idx - 1).name));
    };
    need(kCanadaNationalIdx, "Canada National");
    need(kUsAverageIdx, "United States Average");
}

// Fills the gaps around the two national rows with generated regions, so that "Canada National"
// and "United States Average" land at their fixed positions and the total reaches
// TStateFileRec::Count.
void TDataBuilder::padStates()
{
    // Test databases name a few states; generated regions of a placeholder
    // country fill the 250 records around the two national rows.
    const QByteArray canada = SortKey(QStringLiteral("Canada National"));
    const QByteArray us = SortKey(QStringLiteral("United States Average"));
    int before = 0, between = 0, after = 0;
    for (const State &st : states_) {
        const QByteArray k = SortKey(st.name);
        before += k < canada;
        between += k > canada && k < us;
        after += k > us;
    }
    // Example: with 5 listed states before "Canada National", 39 − 1 − 5 = 33 "Aa Filler Region"
    // rows are added in front of it.
    const int needBefore = kCanadaNationalIdx - 1 - before;
    const int needBetween = kUsAverageIdx - kCanadaNationalIdx - 1 - between;
    const int needAfter = TStateFileRec::Count - kUsAverageIdx - after;
    if (needBefore < 0 || needBetween < 0 || needAfter < 0)
        throw EBuildError(QStringLiteral("states.csv: too many states to pad"));
    int filler = 0;
    // The regions belong to the first filler country, so pad_states only works together with
    // pad_countries.
    for (int i = 0; i < countries_.size() && !filler; ++i)
        filler = countries_.at(i).filler ? i + 1 : 0;
    if (!filler)
        throw EBuildError(QStringLiteral("release.csv: pad_states needs pad_countries"));
    // Each generated state takes the next code from 900 upward, so all of them differ, and its
    // two-character abbreviation is built from that code.
    int code = 900;
    auto add = [&](const QString &prefix, int count) {
        for (int i = 1; i <= count; ++i, ++code) {
            State st;
            st.name = QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
            st.abbrev = QStringLiteral("%1%2").arg(QChar(u'0' + code / 36 % 10)).arg(QChar(QLatin1String("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ").at(code % 36)));
            st.countryIso = countries_.at(filler - 1).iso;
            st.countryIdx = filler;
            st.kind = QStringLiteral("region");
            st.code = code;
            states_.append(st);
        }
    };
    add(QStringLiteral("Aa Filler Region"), needBefore);
    add(QStringLiteral("Pad Region"), needBetween);
    add(QStringLiteral("Zz Filler Region"), needAfter);
    std::stable_sort(states_.begin(), states_.end(),
                     [](const State &a, const State &b) { return SortKey(a.name) < SortKey(b.name); });
}

// A linear search in states_ order that returns a one-based index, or 0 when nothing matches.
// Blank records never match, national rows match only with withNational, and the abbreviation
// compares case-sensitively.
int TDataBuilder::stateByAbbrev(const QString &countryIso, const QString &abbrev, bool withNational) const
{
    for (int i = 0; i < states_.size(); ++i) {
        const State &s = states_.at(i);
        if (!s.blank && s.countryIso == countryIso && s.abbrev == abbrev
            && (withNational || s.kind != QLatin1String("national")))
            return i + 1;
    }
    return 0;
}

void TDataBuilder::readCounties()
{
    const TSourceTable t(dir_, QStringLiteral("counties.csv"),
                         {QStringLiteral("name"), QStringLiteral("state"), QStringLiteral("fips")});
    QByteArray lastKey;
    for (const TSourceRow &row : t.rows()) {
        County c;
        c.name = row.name(QStringLiteral("name"), 40);
        // The first character, after accents are folded and the text is upper-cased, must be a
        // letter A to Z.
        const QChar first = FoldAccents(c.name).toUpper().at(0);
        if (first < QLatin1Char('A') || first > QLatin1Char('Z'))
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" must begin with a letter A to Z").arg(c.name));
        const QString st = row.text(QStringLiteral("state"));
        // US states are searched before Canadian provinces, so an abbreviation both use resolves
        // to the US one.
        c.stateIdx = stateByAbbrev(QStringLiteral("US"), st);
        if (c.stateIdx == 0)
            c.stateIdx = stateByAbbrev(QStringLiteral("CA"), st);
        if (c.stateIdx == 0)
            row.fail(QStringLiteral("state"), QStringLiteral("%1 is not a US state or Canadian province").arg(st));
        c.fips = int(row.integer(QStringLiteral("fips"), 1, 65535));
        // Counties must rise strictly by the key of "name, state name".
        const QByteArray key = SortKey(c.name + QStringLiteral(", ") + states_.at(c.stateIdx - 1).name);
        if (!lastKey.isEmpty() && key <= lastKey)
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1, %2\" is out of name order").arg(c.name, st));
        lastKey = key;
        // The key is the state text plus the number, for example "NY:61". Duplicates within one
        // state fail, and the same number in two states is allowed.
        const QString fk = st + QLatin1Char(':') + QString::number(c.fips);
        if (countyByFips_.contains(fk))
            row.fail(QStringLiteral("fips"), QStringLiteral("%1 appears twice").arg(c.fips));
        counties_.append(c);
        // The map stores the one-based position of the county.
        countyByFips_.insert(fk, int(counties_.size()));
    }
    if (counties_.isEmpty() || counties_.size() > TCountyFileRec::MaxCount)
        throw EBuildError(QStringLiteral("counties.csv: %1 counties; 1 to %2 fit the county file")
                              .arg(counties_.size()).arg(TCountyFileRec::MaxCount));
}

void TDataBuilder::readCities()
{
    const TSourceTable t(dir_, QStringLiteral("cities.csv"),
                         {QStringLiteral("name"), QStringLiteral("country"), QStringLiteral("state"),
                          QStringLiteral("county_fips"), QStringLiteral("latitude"), QStringLiteral("longitude"),
                          QStringLiteral("population")});
    // Maps "state index:name key" to the area's index in areas_ and to whether that area's name
    // was rewritten.
    QHash<QString, std::pair<int, bool>> postalSeen;   // index, renamed
    for (const TSourceRow &row : t.rows()) {
        Area a;
        a.name = row.name(QStringLiteral("name"), CityStringLen);
        const QByteArray k = SortKey(a.name);
        // The first two key bytes must lie between blank and 'Z' in character order, which admits
        // digits and some punctuation as well as letters.
        if (k.size() < 2 || k.at(0) < ' ' || k.at(0) > 'Z' || k.at(1) < ' ' || k.at(1) > 'Z')
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" must begin with two characters from blank to Z").arg(a.name));
        if (a.name.contains(QLatin1Char(',')))
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" holds a comma, which separates the state in searches").arg(a.name));
        const QString iso = row.text(QStringLiteral("country"));
        a.countryIdx = countryByIso_.value(iso);
        if (a.countryIdx == 0 || countries_.at(a.countryIdx - 1).filler)
            row.fail(QStringLiteral("country"), QStringLiteral("%1 is not in countries.csv").arg(iso));
        const QString st = row.text(QStringLiteral("state"));
        if (a.countryIdx == kUsIdx || a.countryIdx == kCanadaIdx) {
            // withNational follows exact_, so only the exact layout lets a city sit under a
            // national row.
            a.stateIdx = stateByAbbrev(iso, st, exact_);
            if (a.stateIdx == 0)
                row.fail(QStringLiteral("state"), QStringLiteral("\"%1\" is not a state of %2").arg(st, iso));
            // The usual postal form, so that the search's St./Saint rewrites
            // reach every such place whichever way it is typed.
            if (!exact_)
                a.name = PostalName(a.name);
        } else if (!st.isEmpty()) {
            row.fail(QStringLiteral("state"), QStringLiteral("only areas of the United States and Canada carry a state"));
        }
        const QString fips = row.text(QStringLiteral("county_fips"));
        if (!fips.isEmpty()) {
            // The key is rebuilt as in readCounties, with the FIPS taken as a number, so "061" and
            // "61" find the same county.
            a.countyIdx = countyByFips_.value(st + QLatin1Char(':') + QString::number(fips.toInt()));
            if (a.countyIdx == 0)
                row.fail(QStringLiteral("county_fips"), QStringLiteral("%1 is not a county of %2 in counties.csv").arg(fips, st));
        }
        a.lat = row.number(QStringLiteral("latitude"), -90, 90);
        a.lon = row.number(QStringLiteral("longitude"), -180, 180);
        a.population = double(row.integer(QStringLiteral("population"), 0, 2000000000));
        if (row.has(QStringLiteral("code")) && !row.isBlank(QStringLiteral("code")))
            a.givenCode = int(row.integer(QStringLiteral("code"), 1, 65535));
        a.line = row.line();
        // Until sortAreas assigns codes, a.code holds the line number, which sortAreas' duplicate
        // message reads.
        a.code = row.line();   // until codes are given: the line, for messages
        bool merged = false;
        if (a.stateIdx && !exact_) {
            // "Saint Charles" and "St. Charles" of one state become one name:
            // the larger place keeps it.
            const QString key = QString::number(a.stateIdx) + QLatin1Char(':') + QString::fromLatin1(SortKey(a.name));
            const bool renamed = a.name != row.text(QStringLiteral("name"));
            const auto seen = postalSeen.constFind(key);
            // Two places merge when they share a state and a key and at least one was renamed from
            // a Saint/St form. Example: "Saint Charles" with 5,000 people, then "St. Charles" with
            // 70,000: the second replaces the first. Identical names written alike are left to
            // sortAreas, which refuses them.
            if (seen != postalSeen.cend() && (renamed || seen->second)) {
                if (areas_.at(seen->first).population < a.population)
                    areas_[seen->first] = a;
                merged = true;
            } else {
                postalSeen.insert(key, {int(areas_.size()), renamed});
            }
        }
        if (!merged)
            areas_.append(a);
        // Whether merged or not, every row can update its country's and state's most populous
        // place, whose coordinates the averages take.
        Country &c = countries_[a.countryIdx - 1];
        // The comparison is strict, so on equal populations the place listed first keeps the spot.
        if (a.population > c.topPopulation) {
            c.topPopulation = a.population;
            c.lat = a.lat;
            c.lon = a.lon;
        }
        if (a.stateIdx) {
            State &s = states_[a.stateIdx - 1];
            if (a.population > s.topPopulation) {
                s.topPopulation = a.population;
                s.lat = a.lat;
                s.lon = a.lon;
            }
        }
    }
}

// Adds one "<country> Average" area for each real country, and one Statewide, Provincewide or
// Territorywide area for each state of those kinds, each placed at its most populous place.
// National and region rows get none.
void TDataBuilder::makeAverages()
{
    for (int i = 0; i < countries_.size(); ++i) {
        const Country &c = countries_.at(i);
        if (c.filler)
            continue;
        Area a;
        a.kind = NationalAverage;
        a.name = c.name + QStringLiteral(" Average");
        a.countryIdx = i + 1;
        a.lat = c.lat;
        a.lon = c.lon;
        areas_.append(a);
    }
    for (int i = 0; i < states_.size(); ++i) {
        const State &s = states_.at(i);
        static const QHash<QString, QString> suffix{{QStringLiteral("state"), QStringLiteral(" Statewide")},
                                                   {QStringLiteral("province"), QStringLiteral(" Provincewide")},
                                                   {QStringLiteral("territory"), QStringLiteral(" Territorywide")}};
        if (!suffix.contains(s.kind))
            continue;
        Area a;
        a.kind = Statewide;
        a.name = s.name + suffix.value(s.kind);
        a.countryIdx = s.countryIdx;
        a.stateIdx = i + 1;
        a.lat = s.lat;
        a.lon = s.lon;
        areas_.append(a);
    }
}

QString TDataBuilder::displayName(const Area &a) const
{
    // North American areas with a state name the state; all others name the country. The name is
    // cut to AreaStringLen, and keys are built from the cut name.
    if (a.stateIdx != 0 && (a.countryIdx == kUsIdx || a.countryIdx == kCanadaIdx))
        return (a.name + QStringLiteral(", ") + states_.at(a.stateIdx - 1).name).left(AreaStringLen);
    return (a.name + QStringLiteral(", ") + countries_.at(a.countryIdx - 1).name).left(AreaStringLen);
}

void TDataBuilder::sortAreas()
{
    for (Area &a : areas_)
        a.key = SortKey(displayName(a));
    // The stable sort keeps the source order among equal keys, which puts every duplicate next to
    // its twin.
    std::stable_sort(areas_.begin(), areas_.end(), [](const Area &a, const Area &b) { return a.key < b.key; });
    for (int i = 1; i < areas_.size(); ++i) {
        // The message points at the city's line, which a.code still holds, or at 0 when both are
        // averages.
        if (areas_.at(i).key == areas_.at(i - 1).key) {
            const Area &a = areas_.at(i).kind == City ? areas_.at(i) : areas_.at(i - 1);
            throw EBuildError(QStringLiteral("cities.csv:%1: name: the area \"%2\" exists twice")
                                  .arg(a.kind == City ? a.code : 0).arg(displayName(a)));
        }
    }
    if (areas_.size() > kMaxShown || areas_.size() > TCityIndexEntry::MaxEntries)
        throw EBuildError(QStringLiteral("cities.csv: %1 areas with the averages; the index shows at most %2")
                              .arg(areas_.size()).arg(kMaxShown));
    // An area's code is its position unless cities.csv gives one; local
    // taxes and ZIP codes name areas by it, so it must be unique.
    QHash<int, int> byCode;
    for (int i = 0; i < areas_.size(); ++i) {
        Area &a = areas_[i];
        // Example: the tenth area without a given code gets code 10. If another row gives code 10,
        // they clash, and the message names the line that gave the code.
        a.code = a.givenCode ? a.givenCode : i + 1;
        if (byCode.contains(a.code)) {
            // Named on the line that gives the code.
            const Area &other = areas_.at(byCode.value(a.code));
            const bool mine = a.givenCode != 0;
            throw EBuildError(QStringLiteral("cities.csv:%1: code: %2 is also the code of \"%3\"")
                                  .arg((mine ? a : other).line).arg(a.code).arg(displayName(mine ? other : a)));
        }
        byCode.insert(a.code, i);
    }
}

void TDataBuilder::readMetros()
{
    const TSourceTable t(dir_, QStringLiteral("metros.csv"),
                         {QStringLiteral("name"), QStringLiteral("country"), QStringLiteral("state"), QStringLiteral("price_level"),
                          QStringLiteral("house_value"), QStringLiteral("rent_2br")});
    const TBeaParities bea(dir_);
    // Only cities can be metros; the map goes from sort key to index in areas_.
    QHash<QByteArray, int> byKey;
    for (int i = 0; i < areas_.size(); ++i) {
        if (areas_.at(i).kind == City)
            byKey.insert(areas_.at(i).key, i);
    }
    for (const TSourceRow &row : t.rows()) {
        Metro m;
        m.name = row.name(QStringLiteral("name"), CityStringLen);
        m.region = row.text(QStringLiteral("country"));
        Area probe;
        probe.countryIdx = countryByIso_.value(m.region);
        // US and Canadian names get the same PostalName rewrite readCities applied, so "Saint
        // Louis" in metros.csv finds "St. Louis".
        probe.name = probe.countryIdx == kUsIdx || probe.countryIdx == kCanadaIdx ? PostalName(m.name) : m.name;
        if (probe.countryIdx == 0 || countries_.at(probe.countryIdx - 1).filler)
            row.fail(QStringLiteral("country"), QStringLiteral("%1 is not in countries.csv").arg(m.region));
        if (probe.countryIdx == kUsIdx || probe.countryIdx == kCanadaIdx) {
            probe.stateIdx = stateByAbbrev(m.region, row.text(QStringLiteral("state")));
            if (probe.stateIdx == 0)
                row.fail(QStringLiteral("state"), QStringLiteral("\"%1\" is not a state of %2").arg(row.text(QStringLiteral("state")), m.region));
        }
        m.area = byKey.value(SortKey(displayName(probe)), -1);
        if (m.area < 0)
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" is not an area of cities.csv").arg(displayName(probe)));
        const Area &a = areas_.at(m.area);
        Region r;
        // The metro starts from its state's economics when that state has them, and from its
        // country's otherwise; the row then overrides.
        r.econ = a.stateIdx && states_.at(a.stateIdx - 1).hasEcon ? states_.at(a.stateIdx - 1).econ
                                                                  : countries_.at(a.countryIdx - 1).econ;
        readEconomics(row, r);
        // A US metro names its CBSA: its level is BEA's parity of 2023.
        if (row.has(QStringLiteral("cbsa")) && !row.isBlank(QStringLiteral("cbsa"))) {
            const int cbsa = int(row.integer(QStringLiteral("cbsa"), 1, 99999));
            const std::optional<double> level = bea.Metro(cbsa);
            if (!level)
                row.fail(QStringLiteral("cbsa"), QStringLiteral("%1 has no all-items parity in %2")
                                                     .arg(cbsa).arg(QLatin1String(TBeaParities::MetroFile)));
            if (!row.isBlank(QStringLiteral("price_level")))
                row.fail(QStringLiteral("price_level"), QStringLiteral("give the CBSA or the level, not both"));
            r.econ.price = *level;
        } else if (row.isBlank(QStringLiteral("price_level"))) {
            row.fail(QStringLiteral("price_level"), QStringLiteral("needs the metro's level or its CBSA"));
        }
        m.econ = r.econ;
        m.line = row.line();
        // The area records the metro's index for computeAreaData; a later row for the same area
        // replaces it there.
        areas_[m.area].metro = int(metros_.size());
        metros_.append(m);
    }
}

void TDataBuilder::readLocalTaxes()
{
    const TSourceTable t(dir_, QStringLiteral("local_taxes.csv"),
                         {QStringLiteral("kind"), QStringLiteral("name"), QStringLiteral("state"), QStringLiteral("rate")});
    for (const TSourceRow &row : t.rows()) {
        const QString kind = row.text(QStringLiteral("kind"));
        const QString name = row.name(QStringLiteral("name"), CityStringLen);
        const QString st = row.text(QStringLiteral("state"));
        // Rates are given in percent and stored in hundredths: 2.5 becomes 250.
        const int rate = int(std::lround(row.number(QStringLiteral("rate"), 0, 100) * 100));
        int stateIdx = stateByAbbrev(QStringLiteral("US"), st);
        if (stateIdx == 0)
            stateIdx = stateByAbbrev(QStringLiteral("CA"), st);
        if (stateIdx == 0)
            row.fail(QStringLiteral("state"), QStringLiteral("%1 is not a US state or Canadian province").arg(st));
        if (kind == QLatin1String("area")) {
            Area probe;
            probe.name = PostalName(name);
            probe.stateIdx = stateIdx;
            probe.countryIdx = states_.at(stateIdx - 1).countryIdx;
            const QByteArray key = SortKey(displayName(probe));
            // lower_bound needs areas_ sorted by key, which sortAreas has done.
            auto it = std::lower_bound(areas_.begin(), areas_.end(), key,
                                       [](const Area &a, const QByteArray &k) { return a.key < k; });
            if (it == areas_.end() || it->key != key)
                row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" is not an area").arg(displayName(probe)));
            // A later row for the same area replaces the earlier rate.
            it->localRate = rate;
        } else if (kind == QLatin1String("county")) {
            int found = 0;
            // A linear search by exact name and state; the first match wins.
            for (int i = 0; i < counties_.size() && !found; ++i) {
                if (counties_.at(i).name == name && counties_.at(i).stateIdx == stateIdx)
                    found = i + 1;
            }
            if (!found)
                row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" is not a county of %2").arg(name, st));
            // Keyed by one-based county index. Areas without a rate of their own take it in
            // computeAreaData, and taxFile writes it as a county-wide record.
            countyRate_.insert(found, rate);
        } else {
            row.fail(QStringLiteral("kind"), QStringLiteral("must be area or county"));
        }
    }
}

// ---------------------------------------------------------------------------
// The exact layout: test databases whose records are given field by field.

namespace {

// A blank field of a record table stores zero.
qint64 wholeOr0(const TSourceRow &row, const QString &field, qint64 min, qint64 max)
{
    // A blank or absent field gives 0 without a range check; a given value must fit min to max.
    return row.has(field) && !row.isBlank(field) ? row.integer(field, min, max) : 0;
}

QString textOrEmpty(const TSourceRow &row, const QString &field, int maxLen)
{
    return row.has(field) && !row.isBlank(field) ? row.name(field, maxLen) : QString();
}

QString dateOrEmpty(const TSourceRow &row, const QString &field)
{
    const QString t = row.has(field) ? row.text(field) : QString();
    // An absent or empty field gives an empty string; any other text must be a date.
    if (!t.isEmpty() && !isDate(t))
        row.fail(field, QStringLiteral("needs a date mm/dd/yyyy"));
    return t;
}

Real48 rateOr0(const TSourceRow &row, const QString &field)
{
    return Real48(static_cast<long double>(
        row.has(field) && !row.isBlank(field) ? row.number(field, 0, 1e9) : 0.0));
}


} // namespace

// The exact layout's countries: each row is a country record given field by field, kept whole for
// countryFile, with its iso2, name and code taken out for lookups and checks.
void TDataBuilder::readCountryRecords()
{
    const TSourceTable t(dir_, QStringLiteral("country_records.csv"),
                         {QStringLiteral("index"), QStringLiteral("iso2"), QStringLiteral("name")});
    QHash<int, QString> codes;
    for (const TSourceRow &row : t.rows()) {
        const int index = int(row.integer(QStringLiteral("index"), 1, 255));
        // The index must equal the running count plus one, so the table lists 1, 2, 3 and so on
        // without gaps or repeats.
        if (index != countries_.size() + 1)
            row.fail(QStringLiteral("index"), QStringLiteral("must be %1: the records are listed in file order, without gaps")
                                                  .arg(countries_.size() + 1));
        Country c;
        // Countries no other table names need no code.
        c.iso = textOrEmpty(row, QStringLiteral("iso2"), 2);
        if (!c.iso.isEmpty()) {
            if (countryByIso_.contains(c.iso))
                row.fail(QStringLiteral("iso2"), QStringLiteral("%1 appears twice").arg(c.iso));
            countryByIso_.insert(c.iso, index);
        }
        TCountryFileRec r;
        // The name goes into the record and into c, where the position check and displayName read
        // it.
        r.name = c.name = row.name(QStringLiteral("name"), 24);
        r.currency = textOrEmpty(row, QStringLiteral("currency"), 23);
        r.currencyPlural = textOrEmpty(row, QStringLiteral("currency_plural"), 23);
        r.rate1Date = dateOrEmpty(row, QStringLiteral("rate1_date"));
        r.rate1 = rateOr0(row, QStringLiteral("rate1"));
        r.rate2Date = dateOrEmpty(row, QStringLiteral("rate2_date"));
        r.rate2 = rateOr0(row, QStringLiteral("rate2"));
        r.baseRate = rateOr0(row, QStringLiteral("base_rate"));
        r.maxRentSize = std::uint16_t(wholeOr0(row, QStringLiteral("max_rent_size"), 0, 65535));
        r.famSize = std::uint8_t(wholeOr0(row, QStringLiteral("household_size"), 0, 255));
        r.homeSize = std::uint16_t(wholeOr0(row, QStringLiteral("home_size"), 0, 65535));
        r.autos = std::uint8_t(wholeOr0(row, QStringLiteral("autos"), 0, 255));
        r.autoValue = std::uint16_t(wholeOr0(row, QStringLiteral("auto_value"), 0, 65535));
        r.autoMiles = std::uint16_t(wholeOr0(row, QStringLiteral("auto_miles"), 0, 65535));
        r.countryCode = std::uint8_t(wholeOr0(row, QStringLiteral("country_code"), 0, 255));
        r.taxRateLow = std::uint16_t(wholeOr0(row, QStringLiteral("tax_rate_low"), 0, 65535));
        r.taxRateHigh = std::uint16_t(wholeOr0(row, QStringLiteral("tax_rate_high"), 0, 65535));
        r.taxRateThreshold = std::uint16_t(wholeOr0(row, QStringLiteral("tax_rate_threshold"), 0, 65535));
        r.taxThreshold = std::int32_t(wholeOr0(row, QStringLiteral("tax_threshold"), 0, kMaxI32));
        r.socialRate = std::uint16_t(wholeOr0(row, QStringLiteral("social_rate"), 0, 65535));
        r.socialCeiling = std::int32_t(wholeOr0(row, QStringLiteral("social_ceiling"), 0, kMaxI32));
        c.code = r.countryCode;
        // Nonzero codes must be unique; 0 may repeat.
        if (c.code != 0) {
            if (codes.contains(c.code))
                row.fail(QStringLiteral("country_code"), QStringLiteral("%1 is also the code of %2").arg(c.code).arg(codes.value(c.code)));
            codes.insert(c.code, c.name);
        }
        // countryFile encodes this stored record as it is instead of building one from fields.
        c.record = r;
        countries_.append(c);
    }
    checkCountryPositions();
    // After the positions are checked, the two fixed positions must also carry the iso2 codes and
    // country codes of the United States and Canada.
    const QString us = countries_.at(kUsIdx - 1).iso, canada = countries_.at(kCanadaIdx - 1).iso;
    if (us != QLatin1String("US") || canada != QLatin1String("CA"))
        throw EBuildError(QStringLiteral("country_records.csv: iso2: the United States needs US and Canada CA"));
    if (countries_.at(kUsIdx - 1).code != 193 || countries_.at(kCanadaIdx - 1).code != 30)
        throw EBuildError(QStringLiteral("country_records.csv: country_code: the United States needs 193 and Canada 30"));
}

// The exact layout's states: rows name their own positions in the fixed-size state file, and they
// stay there whatever their name order.
void TDataBuilder::readStateRecords()
{
    QStringList cols{QStringLiteral("index"), QStringLiteral("name"), QStringLiteral("abbrev"), QStringLiteral("country"),
                     QStringLiteral("kind"), QStringLiteral("state_code")};
    const TSourceTable t(dir_, QStringLiteral("state_records.csv"), cols);
    // Positions no row names stay empty records; the file always holds them all.
    State unused;
    unused.blank = true;
    unused.hours = 0;
    // Every slot starts as a blank state with 0 hours, and each row overwrites its index. Blank
    // slots never match stateByAbbrev and are encoded as empty records.
    states_ = QList<State>(TStateFileRec::Count, unused);
    int last = 0;
    QHash<QString, int> abbrevs;
    for (const TSourceRow &row : t.rows()) {
        const int index = int(row.integer(QStringLiteral("index"), 1, TStateFileRec::Count));
        // Indexes must rise strictly, so no slot is filled twice; gaps are allowed.
        if (index <= last)
            row.fail(QStringLiteral("index"), QStringLiteral("%1 must come after %2").arg(index).arg(last));
        last = index;
        // Kept where the row puts it, in or out of name order: test
        // databases place states as the case needs.
        State s;
        s.name = row.name(QStringLiteral("name"), 30);
        readStateKind(row, s, abbrevs, QStringLiteral("country_records.csv"));
        if (s.kind != QLatin1String("region") && s.countryIdx != kUsIdx && s.countryIdx != kCanadaIdx)
            row.fail(QStringLiteral("kind"), QStringLiteral("%1 is only for the United States and Canada").arg(s.kind));
        s.code = int(row.integer(QStringLiteral("state_code"), 1, 65535));
        s.minWage = int(wholeOr0(row, QStringLiteral("min_wage"), 0, 65535));
        s.hours = int(wholeOr0(row, QStringLiteral("weekly_hours"), 0, 65535));
        for (int k = 1; k <= 18; ++k)
            s.taxes[k - 1] = std::int16_t(wholeOr0(row, rates(k), -32768, 32767));
        states_[index - 1] = s;
    }
}

// Replaces an area's model record with one given field by field, and marks it so computeAreaData
// leaves it alone.
void TDataBuilder::readAreaRecords()
{
    const QString file = QStringLiteral("area_records.csv");
    // The model's figures serve wherever the table is left out; the exact
    // layout has no model and needs it.
    if (!exact_ && !QFileInfo::exists(dir_ + QLatin1Char('/') + file))
        return;
    const QStringList fields = TDataDump::ColDataColumns(5);
    const TSourceTable t(dir_, file, QStringList{QStringLiteral("name"), QStringLiteral("country"), QStringLiteral("state")} + fields);
    QHash<int, int> lineOf;
    for (const TSourceRow &row : t.rows()) {
        Area probe;
        probe.name = row.name(QStringLiteral("name"), CityStringLen);
        const QString iso = row.text(QStringLiteral("country"));
        probe.countryIdx = countryByIso_.value(iso);
        if (probe.countryIdx == 0 || countries_.at(probe.countryIdx - 1).filler)
            row.fail(QStringLiteral("country"), QStringLiteral("%1 is not a country of the database").arg(iso));
        if (probe.countryIdx == kUsIdx || probe.countryIdx == kCanadaIdx) {
            const QString st = row.text(QStringLiteral("state"));
            probe.stateIdx = stateByAbbrev(iso, st, exact_);
            if (probe.stateIdx == 0)
                row.fail(QStringLiteral("state"), QStringLiteral("\"%1\" is not a state of %2").arg(st, iso));
        }
        // The key is the same display-name key that sortAreas built, so the binary search below
        // finds the area.
        const QByteArray key = SortKey(displayName(probe));
        auto it = std::lower_bound(areas_.begin(), areas_.end(), key,
                                   [](const Area &a, const QByteArray &k) { return a.key < k; });
        if (it == areas_.end() || it->key != key)
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" is not an area").arg(displayName(probe)));
        const int at = int(it - areas_.begin());
        // Each area may have one row; the message names the line of the first.
        if (lineOf.contains(at))
            row.fail(QStringLiteral("name"), QStringLiteral("\"%1\" already has line %2").arg(displayName(probe)).arg(lineOf.value(at)));
        lineOf.insert(at, row.line());
        std::array<qint64, 37> v{};
        for (int i = 0; i < fields.size(); ++i) {
            // aveHouse and the shares are 32-bit fields, the rest 16-bit.
            const bool wide = i == 0 || i >= 17;
            v[std::size_t(i)] = wide ? row.integer(fields.at(i), std::numeric_limits<std::int32_t>::min(), kMaxI32)
                                     : row.integer(fields.at(i), 0, 65535);
        }
        TcolDataType &d = it->data;
        // The record is reset first, so no value from a model record survives.
        d = TcolDataType{};
        d.aveHouse = std::int32_t(v[0]);
        std::uint16_t *narrow[] = {&d.allwnc_wh, &d.allwnc_woh, &d.sqftFac, &d.rentFac, &d.utilFac,
                                   &d.rent[0], &d.rent[1], &d.rent[2], &d.rent[3], &d.opCost_7, &d.pTax_7,
                                   &d.reg_7, &d.ins_7, &d.pTax_4, &d.main_4, &d.ins_4};
        for (std::size_t i = 0; i < std::size(narrow); ++i)
            *narrow[i] = std::uint16_t(v[i + 1]);
        for (int r = 0; r < 5; ++r) {
            for (int j = 0; j < 4; ++j)
                d.pcts[r][j] = std::int32_t(v[std::size_t(17 + r * 4 + j)]);
        }
        // The exact flag makes computeAreaData skip this area.
        it->exact = true;
    }
    if (exact_) {
        // In the exact layout there is no model to fall back on, so every area must have had a
        // row.
        for (const Area &a : areas_) {
            if (!a.exact)
                throw EBuildError(QStringLiteral("cities.csv:%1: name: \"%2\" has no row in area_records.csv (the exact layout has no model)")
                                      .arg(a.line).arg(displayName(a)));
        }
    }
}

// ---------------------------------------------------------------------------
// Cost-of-living data of every area.

void TDataBuilder::computeAreaData()
{
    // Builds every area's record with TAreaModel, except those already given exactly, and checks
    // each one.
    const Country &usa = countries_.at(kUsIdx - 1);
    QHash<int, QList<int>> metrosByCountry;
    // Metros are grouped by country for the nearest-metro search below.
    for (int i = 0; i < metros_.size(); ++i)
        metrosByCountry[areas_.at(metros_.at(i).area).countryIdx].append(i);
    std::optional<TCountyRents> countyRents;
    // County rents are read only in the model layout; TCountyRents refuses the build when its file
    // is missing.
    if (!exact_)
        countyRents.emplace(dir_);
    // National records first: every area of a country takes its national
    // record's budget constraint.
    QHash<int, std::array<double, 4>> budgets;
    // Pass 0 handles national averages and pass 1 everything else. Areas of the other pass and
    // exact areas are skipped.
    for (int pass = 0; pass < 2; ++pass)
    for (Area &a : areas_) {
        if (a.exact || (a.kind == NationalAverage) != (pass == 0))
            continue;
        const Country &c = countries_.at(a.countryIdx - 1);
        const bool northAmerica = a.countryIdx == kUsIdx || a.countryIdx == kCanadaIdx;
        const State *st = a.stateIdx ? &states_.at(a.stateIdx - 1) : nullptr;
        // A US place's rent is its county's Fair Market Rent, and where no
        // metro's figures reach it, its home value that rent times the
        // state's price-to-rent ratio.
        std::optional<double> countyRent;
        // Only US cities with a county take its rent, and a county missing from the rent table
        // fails the build.
        if (a.kind == City && a.countryIdx == kUsIdx && a.countyIdx) {
            const County &county = counties_.at(a.countyIdx - 1);
            countyRent = countyRents->Rent(county.fips);
            if (!countyRent)
                throw EBuildError(QStringLiteral("cities.csv:%1: county_fips: \"%2\" lies in %3 (%4), which has no row in %5")
                                      .arg(a.line).arg(displayName(a), county.name).arg(county.fips)
                                      .arg(QLatin1String(TCountyRents::FileName)));
        }
        TAreaModel::TInput in;
        // The starting point follows the kind: a national average takes its country's economics,
        // and a statewide area its state's. A city in a state with economics takes the state's
        // non-metropolitan part sized by population; any other city takes the country's sized the
        // same way.
        if (a.kind == NationalAverage)
            in.econ = c.econ;
        else if (a.kind == Statewide)
            in.econ = st->econ;
        else if (st && st->hasEcon)
            // A place starts from its state's non-metropolitan part: the
            // state-wide row is what its large metros make it.
            in.econ = TAreaModel::Sized(TAreaModel::NonMetro(st->econ), a.population, true);
        else
            in.econ = TAreaModel::Sized(c.econ, a.population, false);
        if (countyRent) {
            // The state's price-to-rent ratio: house value over a year's rent.
            const double priceToRent = st->econ.house / (12 * st->econ.rent);
            in.econ.rent = *countyRent;
            in.econ.house = *countyRent * 12 * priceToRent;
        }
        if (a.kind == City) {
            if (a.metro >= 0) {
                // A city that is a metro itself takes the metro's figures outright, replacing
                // everything above.
                in.econ = metros_.at(a.metro).econ;
            } else {
                int best = -1;
                double bestWeight = 0, bestMiles = 0;
                bool bestOther = false;
                for (int m : metrosByCountry.value(a.countryIdx)) {
                    const Area &ma = areas_.at(metros_.at(m).area);
                    const double d = TAreaModel::Miles(a.lat, a.lon, ma.lat, ma.lon);
                    const bool other = ma.stateIdx != a.stateIdx;
                    // The weight is 1 within 15 miles, 0 from 60 miles on, and linear between,
                    // halved across a state line. Example: a same-state metro 30 miles away weighs
                    // 30/45 ≈ 0.67; one 10 miles away across a state line weighs min(50/45, 1) ×
                    // 0.5 = 0.5, so the first wins.
                    const double w = std::clamp((60 - d) / 45, 0.0, 1.0) * (other ? 0.5 : 1.0);
                    // The comparison is strict, so a weight of 0 never picks a metro, and on a tie
                    // the earlier metro stays.
                    if (w > bestWeight) {
                        bestWeight = w;
                        bestMiles = d;
                        bestOther = other;
                        best = m;
                    }
                }
                if (best >= 0)
                    in.econ = TAreaModel::Blend(in.econ, metros_.at(best).econ, bestMiles, bestOther);
            }
            // The county's rent holds within a metro too: HUD prices the
            // metro's counties themselves.
            if (countyRent)
                in.econ.rent = *countyRent;
        }
        const bool inCanada = a.countryIdx == kCanadaIdx;
        // Size factors (square-foot and rent factors) stay over the national
        // record the program reads the area against.
        in.reference = inCanada ? &countries_.at(kCanadaIdx - 1).econ : &usa.econ;
        in.prices = &usa.econ;
        // Canadian areas keep the Canadian household's basket and taxes.
        in.shares = &shares_[inCanada];
        in.bracket = northAmerica;
        // The national row is "Canada National" for Canadian areas and "United States Average"
        // otherwise. An area without a state, or with a region, also takes it as its state row.
        const State &national = states_.at((inCanada ? kCanadaNationalIdx : kUsAverageIdx) - 1);
        in.nationalRow = &national.taxes;
        in.stateRow = st && st->kind != QLatin1String("region") ? &st->taxes : &national.taxes;
        // An area's own local rate wins over its county's; an area without a county finds no
        // county rate.
        in.localRate = a.localRate ? a.localRate : countyRate_.value(a.countyIdx);
        in.nationalTax = c.tax;
        // Category price levels over the United States': the country's own
        // (ICP), moved within the country by the area's all-items level.
        // BEA's parities (US areas) hold rents apart; every other level is a
        // national-accounts level whose rents are taken out by weight.
        const bool usParity = a.countryIdx == kUsIdx;
        const auto own = TAreaModel::CategoryPrices(in.econ.price, in.econ.rent / usa.econ.rent, usParity);
        const auto nat = TAreaModel::CategoryPrices(c.econ.price, c.econ.rent / usa.econ.rent, usParity);
        // Example: a country with an ICP consumables level of 0.8 and an area whose goods level is
        // 110 against a national 100 gives 0.8 × 110 / 100 = 0.88.
        in.consumables = c.levels.consumables * own.goods / nat.goods;
        in.transport = c.levels.transport * own.transport / nat.transport;
        in.health = c.levels.health * own.services / nat.services;
        // A country without homes, rents or utilities has no housing price
        // to move from: its records get none, and are refused.
        const double nationalHousing = TAreaModel::HousingPrice(c.econ, usa.econ);
        // The area's housing price over the nation's scales the country's housing level: a
        // national level of 0.7 and an area 1.2 times the national price give 0.84.
        in.housing = nationalHousing > 0
                         ? c.levels.housing * TAreaModel::HousingPrice(in.econ, usa.econ) / nationalHousing
                         : 0;
        // Outside North America the health spending scales by the private share over the US share.
        // Example: 20 against 40 gives 0.5.
        in.healthScale = northAmerica ? 1.0 : in.econ.healthPrivate / usa.econ.healthPrivate;
        // The record describes a household of the size the engine assumes
        // for its country (four in the United States, Canada's usual size
        // there); the engine's family-size adjustment then scales it.
        in.famSize = c.famSize;
        TShares priced{};
        std::array<double, 4> budget{};
        // Every non-national area takes the budget its country's national record produced in pass
        // 0, or {1, 1, 1, 1} when there was none.
        if (a.kind != NationalAverage)
            in.budget = budgets.value(a.countryIdx, {1, 1, 1, 1});
        // Make also returns the rows as priced, before the budget constraint, and the budget it
        // used; checkRecord and the national check read both.
        a.data = TAreaModel::Make(in, &priced, &budget);
        if (a.kind == NationalAverage)
            budgets.insert(a.countryIdx, budget);
        checkRecord(a, priced);
        if (a.kind == NationalAverage) {
            // What the validation compares with the ICP levels: the record's
            // rows over the United States' at the highest data level, with
            // the household-size and private-health factors taken out, and
            // the budget constraint there.
            const TShares &us = *in.shares;
            TNationalCheck n;
            n.country = c.name;
            n.icp = c.icp;
            n.icpLevels = c.levels;
            // Example: for a household of 2, famGoods = 1 + 0.25 × 2 / 2 = 1.25 and famHealth = 1
            // + 0.2 × 2 / 2 = 1.2. For a household of 4, both are 1.
            const double famGoods = 1 + 0.25 * (4 - in.famSize) / in.famSize;
            const double famHealth = 1 + 0.2 * (4 - in.famSize) / in.famSize;
            // Column 3 is the highest data level, 72,000; dividing by the US shares makes each
            // figure a level over the United States'.
            n.program.consumables = a.data.pcts[2][3] / us[2][3] * famGoods;
            n.program.transport = a.data.pcts[3][3] / us[3][3];
            n.program.health = a.data.pcts[4][3] / us[4][3] * famHealth / in.healthScale;
            n.program.housing = a.data.pcts[0][3] / us[0][3];
            n.budget = budget[3];
            national_.append(n);
        }
        if (a.kind == NationalAverage) {
            // The program takes miscellaneous as 1,000,000 less rows 1 to 5
            // of a national record: it must not go below zero.
            for (int j = 0; j < 4; ++j) {
                // The sum is taken in 64 bits, so five 32-bit shares cannot overflow it.
                qint64 sum = 0;
                for (int r = 0; r < 5; ++r)
                    sum += a.data.pcts[r][j];
                if (sum > 1000000)
                    throw EBuildError(QStringLiteral("country_economics.csv:%1: price_level: the national record \"%2\" "
                                                     "spends %3 millionths in rows 1 to 5 at level %4, more than 1,000,000")
                                          .arg(c.econLine).arg(displayName(a)).arg(sum).arg(j + 1));
            }
        }
    }
}

// Refuses a record whose priced shares are not all positive, or whose consumables share strays too
// far from what its price level implies. Every message starts with the source row the area came
// from.
void TDataBuilder::checkRecord(const Area &a, const TShares &priced) const
{
    // Where the record's area comes from, for the message.
    QString where;
    if (a.kind == City)
        where = QStringLiteral("cities.csv:%1: name: ").arg(a.line);
    else if (a.kind == NationalAverage)
        where = QStringLiteral("country_economics.csv:%1: price_level: ").arg(countries_.at(a.countryIdx - 1).econLine);
    else
        where = QStringLiteral("state_economics.csv: %1: ").arg(states_.at(a.stateIdx - 1).abbrev);
    static const char *const names[5] = {"housing", "taxes", "consumables", "transportation", "health"};
    for (int j = 0; j < 4; ++j) {
        const QString at = QStringLiteral("\"%1\" at data level %2 (%3 US dollars): ")
                               .arg(a.kind == City ? displayName(a) : a.name).arg(j + 1).arg(TAreaModel::Levels[j], 0, 'f', 0);
        // Rows 0, 2, 3 and 4 (housing, consumables, transportation and health) must be positive at
        // all four levels; row 1, the taxes, is not checked here.
        for (int r : {0, 2, 3, 4}) {
            if (a.data.pcts[r][j] <= 0)
                throw EBuildError(where + at + QStringLiteral("the %1 share is %2; every priced category needs a share above 0")
                                                   .arg(QLatin1String(names[r])).arg(a.data.pcts[r][j]));
        }
        // Consumables follow their price level; only the budget constraint
        // of the low levels may move them, and never below half.
        const double ratio = a.data.pcts[2][j] / priced[2][j];
        if (ratio < ConsumablesRange[0] || ratio > ConsumablesRange[1])
            throw EBuildError(where + at + QStringLiteral("the consumables share %1 is %2 of what its price level implies (%3), outside %4 to %5")
                                               .arg(a.data.pcts[2][j]).arg(ratio, 0, 'f', 2).arg(std::lround(priced[2][j]))
                                               .arg(ConsumablesRange[0], 0, 'f', 2).arg(ConsumablesRange[1], 0, 'f', 2));
    }
}

// ---------------------------------------------------------------------------
// Writing the files.

QByteArray TDataBuilder::countryFile() const
{
    QByteArray out;
    TCountryFileRec::encodeHeader(out, release_.value(QStringLiteral("data_date")));
    for (const Country &c : countries_) {
        // An exact-layout country is encoded exactly as its row gave it.
        if (c.record) {
            c.record->encode(out);
            continue;
        }
        TCountryFileRec r;
        r.name = c.name;
        r.currency = c.currencyName;
        r.currencyPlural = c.currencyPlural;
        r.rate1Date = release_.value(QStringLiteral("data_date"));
        // Both rates take the currency's one rate; only their dates differ.
        r.rate1 = Real48(static_cast<long double>(c.rate));
        r.rate2Date = release_.value(QStringLiteral("second_rate_date"));
        r.rate2 = Real48(static_cast<long double>(c.rate));
        r.baseRate = Real48(static_cast<long double>(c.baseRate));
        r.maxRentSize = std::uint16_t(c.maxRent);
        r.famSize = std::uint8_t(c.famSize);
        r.homeSize = std::uint16_t(c.homeSqft);
        r.autos = std::uint8_t(c.autos);
        r.autoValue = std::uint16_t(c.autoValue);
        r.autoMiles = std::uint16_t(c.miles);
        r.countryCode = std::uint8_t(c.code);
        // The casts truncate the tax and social figures, which readEconomics has already required
        // to be whole numbers.
        r.taxRateLow = std::uint16_t(c.tax.low);
        r.taxRateHigh = std::uint16_t(c.tax.top);
        r.taxRateThreshold = std::uint16_t(c.tax.threshold);
        r.taxThreshold = std::int32_t(c.tax.thresholdEarnings);
        r.socialRate = std::uint16_t(c.tax.social);
        r.socialCeiling = std::int32_t(c.tax.ceiling);
        r.encode(out);
    }
    return out;
}

QByteArray TDataBuilder::stateFile() const
{
    QByteArray out;
    for (const State &s : states_) {
        TStateFileRec r;
        // A blank slot is encoded from a default record, so the file keeps its fixed record count.
        if (s.blank) {
            r.encode(out);
            continue;
        }
        r.name = s.name;
        r.abbrev = s.abbrev;
        // The province flag is 1 for every Canadian row, national row included.
        r.province = s.countryIdx == kCanadaIdx ? 1 : 0;
        r.minWage = std::uint16_t(s.minWage);
        r.weeklyHours = std::uint16_t(s.hours);
        r.stateCode = std::uint16_t(s.code);
        r.countryCode = std::uint8_t(countries_.at(s.countryIdx - 1).code);
        r.taxRates = s.taxes;
        r.encode(out);
    }
    // After the state records come two family tax tables, US then Canada. Each holds eight family
    // sizes of eighteen rates, family size f + 1 starting at offset 18f.
    for (const auto *fam : {&famUS_, &famCA_}) {
        TFamTaxTable table{};
        for (int f = 0; f < 8; ++f)
            std::copy(fam->at(f).begin(), fam->at(f).end(), table.begin() + f * 18);
        encodeFamTaxTable(out, table);
    }
    return out;
}

QByteArray TDataBuilder::countyFile() const
{
    QByteArray out;
    for (const County &c : counties_) {
        TCountyFileRec r;
        r.name = c.name;
        r.stateIdx = std::uint8_t(c.stateIdx);
        r.countyCode = std::uint16_t(c.fips);
        r.encode(out);
    }
    return out;
}

void TDataBuilder::cityFiles(QByteArray &idx, QByteArray &dat) const
{
    for (int k = 1; k <= areas_.size(); ++k) {
        const Area &a = areas_.at(k - 1);
        TCityIndexEntry e;
        e.name = a.name;
        e.cntryIdx = std::uint8_t(a.countryIdx);
        e.stateIdx = std::uint8_t(a.stateIdx);
        e.countyIdx = std::uint16_t(a.countyIdx);
        e.cityCode = std::uint16_t(a.code);
        // Coordinates are stored rounded in millionths of a degree: 43.65 becomes 43,650,000.
        e.latitude = std::int32_t(std::lround(a.lat * 1e6));
        e.longitude = std::int32_t(std::lround(a.lon * 1e6));
        e.encode(idx);
        // Each data record carries its one-based position k, which matches the index entry written
        // just before it.
        TCityDataFileRec::encode(dat, a.data, std::uint32_t(k));
    }
    ScrambleCityIndex(idx);
}

QByteArray TDataBuilder::taxFile() const
{
    QList<TTaxFileRec> recs;
    for (const Area &a : areas_) {
        if (!a.localRate)
            continue;
        TTaxFileRec r;
        r.areaNum = a.code;
        // Area records carry their county's FIPS code and their state's code when known, and 0
        // otherwise.
        r.countyCode = a.countyIdx ? counties_.at(a.countyIdx - 1).fips : 0;
        r.stateCode = a.stateIdx ? states_.at(a.stateIdx - 1).code : 0;
        r.rate = a.localRate;
        recs.append(r);
    }
    for (auto it = countyRate_.begin(); it != countyRate_.end(); ++it) {
        const County &c = counties_.at(it.key() - 1);
        TTaxFileRec r;
        // County-wide records use area number -1, so they sort before every area record.
        r.areaNum = -1;
        r.countyCode = c.fips;
        r.stateCode = states_.at(c.stateIdx - 1).code;
        r.rate = it.value();
        recs.append(r);
    }
    // The table is searched by halving on (area, state, county).
    std::sort(recs.begin(), recs.end(), [](const TTaxFileRec &a, const TTaxFileRec &b) {
        // The records are ordered by area, then state code, then county code.
        return std::tie(a.areaNum, a.stateCode, a.countyCode) < std::tie(b.areaNum, b.stateCode, b.countyCode);
    });
    QByteArray out;
    for (const TTaxFileRec &r : recs)
        r.encode(out);
    return out;
}

QByteArray TDataBuilder::zipFile() const
{
    const TSourceTable t(dir_, QStringLiteral("zipcodes.csv"),
                         {QStringLiteral("zip"), QStringLiteral("city"), QStringLiteral("state"),
                          QStringLiteral("latitude"), QStringLiteral("longitude")});
    QHash<int, QList<int>> citiesByState;
    QHash<int, int> statewide;
    // Each state gets its list of cities, plus its statewide area as the fallback for a ZIP code
    // with no city in the state.
    for (int i = 0; i < areas_.size(); ++i) {
        const Area &a = areas_.at(i);
        if (a.kind == City && a.stateIdx)
            citiesByState[a.stateIdx].append(i);
        else if (a.kind == Statewide)
            statewide.insert(a.stateIdx, i);
    }
    QList<QString> areaWords;
    areaWords.reserve(areas_.size());
    // The word keys are built once per area rather than once per ZIP code.
    for (const Area &a : areas_)
        areaWords.append(wordKey(a.name));
    QList<std::pair<QByteArray, TZipCodeFileRec>> recs;
    for (const TSourceRow &row : t.rows()) {
        TZipCodeFileRec z;
        z.zip = row.name(QStringLiteral("zip"), 7);
        // The code may not contain a blank.
        if (z.zip.contains(QLatin1Char(' ')))
            row.fail(QStringLiteral("zip"), QStringLiteral("\"%1\" holds a blank").arg(z.zip));
        z.poCity = row.name(QStringLiteral("city"), 30);
        z.poState = row.name(QStringLiteral("state"), 2);
        z.lat = row.number(QStringLiteral("latitude"), -90, 90);
        z.longitude = row.number(QStringLiteral("longitude"), -180, 180);
        // US states are searched first, then Canadian provinces, as for counties.
        int st = stateByAbbrev(QStringLiteral("US"), z.poState);
        if (st == 0)
            st = stateByAbbrev(QStringLiteral("CA"), z.poState);
        if (st == 0)
            row.fail(QStringLiteral("state"), QStringLiteral("%1 is not a US state or Canadian province").arg(z.poState));
        // The area the post office names (a Toronto district's "Downtown
        // Toronto", a Montréal one's "Downtown Montreal North") when it lies
        // near: the district is part of it. Otherwise the nearest area.
        const QString office = wordKey(z.poCity);
        // best starts at the statewide area, when there is one, and moves to the nearest city of
        // the state. named tracks the longest area name found within 25 miles as whole words of
        // the post office name: " NEWYORK " does not contain " YORK ", because of the blanks on
        // both sides.
        int best = statewide.value(st, -1), named = -1;
        double bestMiles = std::numeric_limits<double>::max();
        qsizetype namedLength = 0;
        for (int i : citiesByState.value(st)) {
            const double d = TAreaModel::Miles(z.lat, z.longitude, areas_.at(i).lat, areas_.at(i).lon);
            if (d < bestMiles) {
                bestMiles = d;
                best = i;
            }
            const QString &name = areaWords.at(i);
            // Among the named candidates the longest wins, so " NEW YORK " beats " YORK ".
            if (d <= kPostOfficeMiles && name.size() > namedLength && office.contains(name)) {
                named = i;
                namedLength = name.size();
            }
        }
        if (named >= 0)
            best = named;
        // best stays negative only when the state has no cities and no statewide area.
        if (best < 0)
            row.fail(QStringLiteral("state"), QStringLiteral("%1 has no area to point to").arg(z.poState));
        z.kvoCityCode = std::uint16_t(areas_.at(best).code);
        recs.append({z.zip.toLatin1(), z});
    }
    // Sorting by the code's bytes puts any duplicates next to each other, where the loop below
    // finds them.
    std::stable_sort(recs.begin(), recs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray out;
    for (int i = 0; i < recs.size(); ++i) {
        if (i && recs.at(i).first == recs.at(i - 1).first)
            throw EBuildError(QStringLiteral("zipcodes.csv: zip: %1 appears twice").arg(recs.at(i).second.zip));
        recs.at(i).second.encode(out);
    }
    return out;
}

QByteArray TDataBuilder::areaNameUpdates() const
{
    const QString name = QStringLiteral("AreaNameUpdates.txt");
    QFile f(dir_ + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        throw EBuildError(QStringLiteral("%1: cannot be read: %2").arg(name, f.errorString()));
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf8(bytes);
    bool counties = false;
    int line = 0;
    // Lines are trimmed and blank ones skipped; a line starting with '(' is a section heading.
    for (QString l : text.split(QLatin1Char('\n'))) {
        ++line;
        l = l.trimmed();
        if (l.isEmpty())
            continue;
        if (l.startsWith(QLatin1Char('('))) {
            // Once any heading reads "(counties)", in any case, the required section counts as
            // present.
            counties = counties || l.compare(QLatin1String("(counties)"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const QStringList parts = l.split(QLatin1Char('\t'));
        // Each entry needs three tab-separated fields; only the state field is checked against the
        // states.
        if (parts.size() != 3)
            throw EBuildError(QStringLiteral("%1:%2: (line): needs old name, new name and state separated by tabs").arg(name).arg(line));
        if (!stateByAbbrev(QStringLiteral("US"), parts.at(2).trimmed()) && !stateByAbbrev(QStringLiteral("CA"), parts.at(2).trimmed()))
            throw EBuildError(QStringLiteral("%1:%2: state: %3 is not a US state or Canadian province").arg(name).arg(line).arg(parts.at(2)));
    }
    if (!counties)
        throw EBuildError(QStringLiteral("%1: the \"(counties)\" section is missing").arg(name));
    // The program reads the file as 8-bit text.
    return text.toLatin1();
}
