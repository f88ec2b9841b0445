#pragma once

#include "areas/records.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class TEngineContext;
class TTwoCityCycle;
class TTwoCityModel;

// The base area's (or destination's) spending on data segment s at earnings
// e, in current US dollars (stored).
long double SegmentSpending(const TEngineContext &ctx, const TCityDataRecord &city, int s, long double e);
// Earnings at which the national household of the base area's country
// spends level i (1..5); Canada's comes from its own national average.
int GraphLevelEarnings(const TEngineContext &ctx, int i, int country);

// What the COL graph shows, in the base area's display currency.
struct TColGraphData
{
    bool northAmerica = false;
    QList<QPointF> nationalLine;
    QList<QPointF> nationalBars, base, dest;
    double maxY = 0;
    double leftMax = 0;
    double bottomMax = 0;
    // F(x) of the label rule and the legend's anchors.
    double f15080 = 0, f24000 = 0, f48000 = 0, f72000 = 0, f108000 = 0, f55000 = 0, f60000 = 0;
    QString title1, title2;
    QStringList foot;
    QString nationalText, baseText, destText;
};
TColGraphData BuildColGraph(const TTwoCityModel &model);
TColGraphData BuildColGraph(const TTwoCityCycle &cycle);
// The axis label after v (the program's own label rule).
double NextAxisLabel(double v, const TColGraphData &g);
// Every label of an axis running from 0 to max.
QList<double> AxisLabels(double max, const TColGraphData &g);

// The graph's own legend, in chart pixels.
struct TLegendLayout
{
    QRectF box;        // white, black frame
    QRectF hitRect;    // LegendRect: clicks choose areas
    double left = 0;
    QList<double> entryY;   // top of each entry (2 or 3)
};
// plotArea: the chart's plot rectangle; xAt: bottom-axis pixel of an
// amount; yAtZero: left-axis pixel of 0.
TLegendLayout LayoutLegend(bool barGraph, bool northAmerica, const QRectF &plotArea, double xAt55000,
                           double xAt60000, double yAtZero);
// -1 outside, 0 base area, 1 destination.
int LegendHit(const QRectF &hitRect, const QPointF &p);

struct TPieSlice
{
    QString label;
    double value = 0;
    int row = 0;   // grid row 0..5: the slice keeps its category's colour
};
struct TPieData
{
    QList<TPieSlice> slices;
    QString title1, title2;
};
// Column 1 base, 2 destination: rows 0-5 with a positive amount.
TPieData BuildPie(const TTwoCityModel &model, int col);
TPieData BuildPie(const TTwoCityCycle &cycle, bool own, int col);
// The grid's label of rows 0..5 (the housing row follows own/rent).
QString PieRowLabel(int row, bool own);
// The pies cannot be drawn: a negative miscellaneous amount.
bool PieChartsBlocked(const TTwoCityModel &model);
extern const QString kNegativeMiscMessage;
