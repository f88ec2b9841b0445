#pragma once

#include "engine/context.h"
#include "engine/twocitycycle.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class TRaData;
class TReportProcessor;
class TTwoCityReport;

// One two-city comparison as the command line takes it: the texts of the
// options, each absent when not given. `compare` fills it from its options,
// `batch` from the cells of a row, so both price alike.
struct TComparisonRequest
{
    QString base;
    QString dest;
    std::optional<QString> earnings;
    bool own = false;
    std::optional<QString> sqft;
    std::optional<QString> family;
    std::optional<QString> autos;
    std::optional<QString> miles;
    std::optional<QString> autoValue;
    std::optional<QString> totalCostEqualsEarnings;   // on|off
    std::optional<QString> taxEqualization;           // default|always|never
    std::optional<QString> taxResidency;              // a country
    std::optional<QString> baseCurrency;              // a country
    std::optional<QString> destCurrency;              // a country
};

// A refused input of a comparison (unknown area or country, a value that is
// not a number or outside its field's limits): the message to show.
struct TComparisonRefused
{
    QString message;
};

// The areas and countries a run of many comparisons has looked up, by name
// (and column): a name gives the same record every time (found before the
// household exists, as for the first comparison), so it is found and read
// once. Holds a
// bounded number of names and starts over beyond it.
class TAreaCache
{
public:
    static constexpr qsizetype MaxNames = 4096;
    // As FindComparisonArea, raising what it raised the first time.
    TCityDataRecord Find(TRaData &db, const QString &name, bool isBase);
    // As FindComparisonCountry.
    int FindCountry(TRaData &db, const QString &name);

private:
    struct TEntry
    {
        TCityDataRecord record;
        std::exception_ptr error;
    };
    QHash<QString, TEntry> names_[2];
    QHash<QString, int> countries_;
};

// A priced comparison: the engine objects the screen would hold after the
// same entries, in the order the screen takes them. Raises
// TComparisonRefused for a refused input, EMovaraError (EAmbiguousArea for a
// bare name of several areas) for what the database refuses.
class TComparison
{
public:
    TComparison(TRaData &db, const TComparisonRequest &request, TTwoCityCycle::TInform inform = {},
                TAreaCache *areas = nullptr);
    TComparison(const TComparison &) = delete;
    TComparison &operator=(const TComparison &) = delete;

    TEngineContext &Context() { return ctx_; }
    const TTwoCityCycle &Cycle() const { return cycle_; }
    // The object `movara compare --json` prints.
    QJsonObject Json();
    // The cost-of-living report as `compare --pdf` writes it.
    void WritePdf(const QString &dataDir, const QString &file);

private:
    TEngineContext ctx_;
    TTwoCityCycle cycle_;
};

// The area as the area input dialog finds it, for the base or destination
// column; TComparisonRefused when nothing matches.
TCityDataRecord FindComparisonArea(TRaData &db, const QString &name, bool isBase);
// The first shown country whose name begins with the text;
// TComparisonRefused when none does.
int FindComparisonCountry(TRaData &db, const QString &name);
// The cost-of-living report of a comparison into a PDF file (the report
// installed into proc first).
void WriteComparisonPdf(TTwoCityReport &report, TReportProcessor &proc, const QString &dataDir, const QString &file);
