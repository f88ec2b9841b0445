/*
 * Helpers shared by the command-line commands: finding the data folder, loading the area database
 * for reading only, printing database messages on standard error, and turning typed area and
 * country names into indexes. FindAreaIndex layers the searches: first a check that a bare name is
 * not ambiguous, then the city search, then the search with a state abbreviation expanded, then
 * the city of a suburb of that name.
 */
#include "cli/clidata.h"

#include "areas/cities.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "base/progdir.h"
#include "base/real48.h"
#include "base/textutil.h"

#include <QCoreApplication>
#include <QTextStream>

QCommandLineOption DataOption()
{
    return QCommandLineOption(QStringLiteral("data"), QStringLiteral("Data folder (default: as the program finds it)."),
                              QStringLiteral("DIR"));
}

// An explicit --data folder gets a trailing slash. Otherwise the folder is resolved from the
// application's own directory.
QString DataDir(const QCommandLineParser &parser)
{
    if (parser.isSet(QStringLiteral("data")))
        return IncludeTrailingSlash(parser.value(QStringLiteral("data")));
    return ResolveProgramDir(QCoreApplication::applicationDirPath());
}

std::unique_ptr<TRaData> OpenDatabase(const QCommandLineParser &parser, TUserMessages *messages)
{
    TDatabaseLoadOptions options;
    options.readOnly = true;
    options.messages = messages;
    return TRaData::Load(DataDir(parser), options);
}

// Every kind of message is printed the same way, with the command's prefix.
void TCommandMessages::show(Kind, const QString &text)
{
    QTextStream(stderr) << prefix_ << text << Qt::endl;
}

// Nothing is asked interactively: the question is printed and the default answer is returned.
TUserMessages::Answer TCommandMessages::ask(const QString &text, bool, Answer defaultAnswer)
{
    QTextStream(stderr) << prefix_ << text << Qt::endl;
    return defaultAnswer;
}

// For "Houston, TX" the probe is "x, TX". If ExpandAbbrev rewrites it to "x, Texas", the result is
// "Houston," plus " Texas". An unchanged probe returns the name as it was.
QString ExpandStateAbbrev(const TRaData &db, const QString &name)
{
    const qsizetype comma = name.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return name;
    // ExpandAbbrev reads the text after the first comma; only the last part
    // can be a state.
    const QString probe = QStringLiteral("x,") + name.mid(comma + 1);
    const QString expanded = db.States().ExpandAbbrev(probe);
    return expanded == probe ? name : name.left(comma + 1) + expanded.mid(2);
}

bool BinFindCity(TRaData &db, const QString &name, int &idx)
{
    // An empty or blank name fails without a search.
    if (name.trimmed().isEmpty())
        return false;
    if (db.Cities().BinFindArea(name, idx, false, 0))
        return true;
    const QString expanded = ExpandStateAbbrev(db, name);
    // The search is retried only when the expansion changed the text.
    return expanded != name && db.Cities().BinFindArea(expanded, idx, false, 0);
}

EAmbiguousArea::EAmbiguousArea(const QString &name, const QStringList &matches)
    : EMovaraError(QStringLiteral("\"%1\" names %2 areas; give one with its state or country:\n  %3")
                       .arg(name).arg(matches.size()).arg(matches.join(QStringLiteral("\n  "))))
{
}

// Returns nothing for a name that has a comma. Otherwise it walks every area from index 1, keeps
// those whose part before the first ", " has the same AreaKey, and lists e.g. every "Springfield,
// …".
QStringList BareNameMatches(TRaData &db, const QString &name)
{
    QStringList found;
    const QString key = AreaKey(name.trimmed());
    if (key.isEmpty() || name.contains(QLatin1Char(',')))
        return found;
    TCities &cities = db.Cities();
    for (int i = 1; i <= cities.GetAreaCount(); ++i) {
        const QString full = cities.AreaNameFromIndex(i);
        const qsizetype comma = full.indexOf(QStringLiteral(", "));
        if (comma > 0 && AreaKey(full.left(comma)) == key)
            found.append(full);
    }
    return found;
}

bool FindAreaIndex(TRaData &db, const QString &name, int &idx)
{
    // More than one bare match throws before any search. A single match falls through to the
    // normal search.
    if (const QStringList matches = BareNameMatches(db, name); matches.size() > 1)
        throw EAmbiguousArea(name.trimmed(), matches);
    if (BinFindCity(db, name, idx))
        return true;
    TCities &cities = db.Cities();
    int s = 0;
    // A suburb match leads to its city's area string, which is searched like a typed name.
    return !name.isEmpty() && cities.FindSuburb(name, s, false)
        && cities.BinFindArea(cities.AreaString(*cities.Suburbs().at(s).city, AreaStringLen, false), idx, false, 0);
}

// Takes the first shown country in index order whose key begins with the typed key. An empty key,
// or no match, gives 0.
int FindCountryIndex(const TCountries &countries, const QString &name)
{
    const QString key = AreaKey(name);
    if (!key.isEmpty())
        for (int i = 1; i <= countries.AreaCount(); ++i)
            if (countries.OkToShowCountry(i) && AreaKey(countries.GetName(i)).startsWith(key))
                return i;
    return 0;
}

bool ParseAreaOption(const QString &text, TAreaDataOptions &opt)
{
    static const QStringList names = {QStringLiteral("us"), QStringLiteral("uscan"), QStringLiteral("intl"),
                                      QStringLiteral("all")};
    // Case-insensitive. The name's position becomes the enumeration value: us 0, uscan 1, intl 2,
    // all 3.
    const qsizetype i = names.indexOf(text.toLower());
    if (i < 0)
        return false;
    opt = TAreaDataOptions(i);
    return true;
}

QString Real48Hex(const Real48 &r)
{
    const auto &b = r.bytes();
    // Each of the Real48::Size bytes becomes two lowercase hex digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b.data()), Real48::Size).toHex());
}
