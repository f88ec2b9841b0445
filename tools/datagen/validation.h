#pragma once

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
