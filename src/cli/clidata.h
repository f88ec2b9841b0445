#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <memory>

#include "areas/records.h"
#include "base/errors.h"

#include <QStringList>

class Real48;
class TCountries;
class TRaData;

// The data folder every command reads: --data DIR, else where the program
// would find it.
QCommandLineOption DataOption();
QString DataDir(const QCommandLineParser &parser);
// Loads the area database for reading only: the command line writes nothing,
// neither the country table nor the averages store.
std::unique_ptr<TRaData> OpenDatabase(const QCommandLineParser &parser);

// "Houston, TX" as "Houston, Texas": the text after the last comma expanded
// when it is a state or province abbreviation; otherwise the name unchanged.
QString ExpandStateAbbrev(const TRaData &db, const QString &name);
// The city search of the area input dialog (prefix, rewrites, renames);
// when it fails, again with the state abbreviation expanded.
bool BinFindCity(TRaData &db, const QString &name, int &idx);

// A bare city name that names areas of several states or countries: the
// command line asks which one instead of taking the first.
class EAmbiguousArea : public EMovaraError
{
public:
    EAmbiguousArea(const QString &name, const QStringList &matches);
};
// The display names of the areas whose name, without state or country, is
// the text; empty when the text gives a state or country itself.
QStringList BareNameMatches(TRaData &db, const QString &name);

// The area as the area input dialog finds it (BinFindCity), else the city of
// a suburb of that name; false when neither matches. Raises EAmbiguousArea
// for a bare name of several areas.
bool FindAreaIndex(TRaData &db, const QString &name, int &idx);
// The first shown country whose name begins with the text, as the sorted
// country list of the input dialog finds it; 0 when none does.
int FindCountryIndex(const TCountries &countries, const QString &name);
// --option us|uscan|intl|all.
bool ParseAreaOption(const QString &text, TAreaDataOptions &opt);
// The twelve lowercase hex digits of a Real48's bytes in file order.
QString Real48Hex(const Real48 &r);
