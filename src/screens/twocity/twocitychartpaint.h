#pragma once

#include "screens/twocity/twocitycharts.h"

#include <QColor>
#include <QRectF>

#include <array>

class QPainter;

// The colours, fills and line styles the charts are drawn with. The print
// hooks switch it to grays and dash styles for a printer without colour and
// put the defaults back afterwards.
struct TChartStyle
{
    QColor nationalLine{255, 128, 128};
    QColor baseLine{153, 204, 255};
    QColor destLine{102, 153, 102};
    Qt::PenStyle nationalStyle = Qt::SolidLine;
    Qt::PenStyle baseStyle = Qt::SolidLine;
    Qt::PenStyle destStyle = Qt::SolidLine;
    double lineWidth = 2;
    QColor nationalBar{Qt::red};
    QColor baseBar{0, 0, 128};
    QColor destBar{0, 128, 0};
    Qt::BrushStyle nationalBrush = Qt::SolidPattern;
    QColor background{255, 255, 193};
    // Slice colours by grid row 0..5: apart in hue and in lightness, so a
    // gray printer still tells them apart.
    std::array<QColor, 6> slices = DefaultSlices();
    int pieDepth = 15;   // percent of the pie's height
    bool monochrome = false;

    static std::array<QColor, 6> DefaultSlices();
    bool operator==(const TChartStyle &o) const;
};

// A gray of p percent (0 white, 100 black).
QColor GrayPercent(int p);
// The monochrome printer's form of a style.
TChartStyle MonochromeStyle(const TChartStyle &colour);

// Draws the COL graph into bounds (vector drawing, any device).
void PaintColGraph(QPainter &p, const QRectF &bounds, const TColGraphData &g, bool barGraph, const TChartStyle &style);
// Draws one pie with its titles and labelled slices into bounds.
void PaintPie(QPainter &p, const QRectF &bounds, const TPieData &data, bool monetary, const TChartStyle &style);
