#pragma once

#include "databuilder.h"

#include <QList>
#include <QString>

// The model's check against published indexes: for well-known pairs of
// areas, the program's cost ratio beside the range the named indexes give.
struct TValidationPair
{
    QString base, dest;
    double low = 0, high = 0;   // published range of dest / base
    QString source;
    double ratio = 0;           // the program's
    bool within() const { return ratio >= low && ratio <= high; }
};

// Builds nothing: reads validation_pairs.csv of the source folder and runs
// the engine on the database in dataDir for a renter family of four earning
// 80,000 US dollars, both areas in US dollars, income taxes left out.
QList<TValidationPair> ValidateDatabase(const QString &sourceDir, const QString &dataDir);
// The table as Markdown, as METHODOLOGY.md keeps it.
QString ValidationTable(const QList<TValidationPair> &pairs);

// The category check: the national record of every country the ICP files
// hold beside the country's ICP levels rolled to the price year. Each
// category's record level (its ratio over the United States with the
// budget constraint taken out) must lie within CategoryRange of the ICP level.
struct TCategoryValidation
{
    static constexpr double Low = 0.95, High = 1.05;
    TNationalCheck check;
    // Record level over ICP level, per category: consumables, transportation,
    // health, housing.
    std::array<double, 4> quotient() const;
    bool within() const;
};
QList<TCategoryValidation> ValidateCategories(const QList<TNationalCheck> &national);
QString CategoryTable(const QList<TCategoryValidation> &rows);
