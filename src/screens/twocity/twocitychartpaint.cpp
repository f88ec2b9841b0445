/*
 * Paints the two-city charts with QPainter: a line or bar graph of area levels and a pie with a
 * rim, plus the default and monochrome chart styles. Each painter saves the painter state, maps
 * the bounds onto a space 1000 units wide through Enter, draws in those units and restores the
 * state at the end, so the caller's painter is left as it was. The style supplies colours, pen and
 * brush styles, line width and the pie's depth; MonochromeStyle derives a black, grey and
 * patterned style from a colour one.
 */
#include "screens/twocity/twocitychartpaint.h"

#include "base/textutil.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace {
// Charts are laid out in a space 1000 units wide, scaled onto the bounds,
// so they look the same on the screen, the printer and in a PDF.
constexpr double kW = 1000;

// Axis labels, bar categories and monetary pie values share this one format.
QString Amount(double v)
{
    return FormatNumber(v, 0, 0, true);
}

QFont Font(double px, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    // Kept at 1 or more, so a size under half a unit still gives a usable font.
    f.setPixelSize(qMax(1, qRound(px)));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Maps the painter so that bounds reads as kW x h; answers h.
double Enter(QPainter &p, const QRectF &bounds)
{
    p.translate(bounds.topLeft());
    const double s = bounds.width() / kW;
    p.scale(s, s);
    // The height in chart units. For example, bounds 500 by 400 scale by 0.5, so the chart is 1000
    // by 800 units.
    return bounds.height() / s;
}

QPen LinePen(const QColor &c, double w, Qt::PenStyle style)
{
    // Flat caps end each line at its points; round joins smooth the polyline's corners.
    QPen pen(c, w, style, Qt::FlatCap, Qt::RoundJoin);
    return pen;
}

void Text(QPainter &p, const QRectF &r, int flags, const QString &text)
{
    p.drawText(r, flags | Qt::TextSingleLine, text);
}
} // namespace

// The colour of slice row k is entry k; PaintPie clamps the row into 0..5.
std::array<QColor, 6> TChartStyle::DefaultSlices()
{
    // Consumables, Transportation, Health Services, Housing, Taxes, Misc.
    return {QColor(31, 58, 104), QColor(240, 168, 48), QColor(58, 157, 93),
            QColor(191, 224, 245), QColor(192, 57, 43), QColor(169, 139, 208)};
}

bool TChartStyle::operator==(const TChartStyle &o) const
{
    return nationalLine == o.nationalLine && baseLine == o.baseLine && destLine == o.destLine
           && nationalStyle == o.nationalStyle && baseStyle == o.baseStyle && destStyle == o.destStyle
           && lineWidth == o.lineWidth && nationalBar == o.nationalBar && baseBar == o.baseBar
           && destBar == o.destBar && nationalBrush == o.nationalBrush && background == o.background
           && slices == o.slices && pieDepth == o.pieDepth && monochrome == o.monochrome;
}

QColor GrayPercent(int p)
{
    // p is the darkness in percent: 0 is white, 100 black, and 50 gives 255 - 127 = 128.
    const int g = 255 - (p * 255 / 100);
    return QColor(g, g, g);
}

TChartStyle MonochromeStyle(const TChartStyle &colour)
{
    TChartStyle s = colour;
    s.monochrome = true;
    s.nationalBar = Qt::black;
    s.nationalBrush = Qt::DiagCrossPattern;
    s.baseBar = GrayPercent(50);
    s.destBar = GrayPercent(10);
    s.nationalLine = s.baseLine = s.destLine = Qt::black;
    s.lineWidth = 2;
    s.nationalStyle = Qt::DotLine;
    s.baseStyle = Qt::SolidLine;
    s.destStyle = Qt::DashLine;
    s.background = Qt::white;
    // The rim is 10 % of the pie's vertical radius.
    s.pieDepth = 10;
    for (int k = 0; k < int(s.slices.size()); ++k)
        s.slices[std::size_t(k)] = GrayPercent(10 * k);
    return s;
}

void PaintColGraph(QPainter &p, const QRectF &bounds, const TColGraphData &g, bool barGraph, const TChartStyle &style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double h = Enter(p, bounds);
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    p.setBrush(style.background);
    p.drawRect(QRectF(0, 0, kW, h));

    p.setPen(Qt::black);
    p.setFont(Font(26, true));
    Text(p, QRectF(0, 14, kW, 32), Qt::AlignHCenter | Qt::AlignVCenter, g.title1);
    p.setFont(Font(20));
    Text(p, QRectF(0, 46, kW, 26), Qt::AlignHCenter | Qt::AlignVCenter, g.title2);

    // Each foot line takes 24 units, taken off the plot's height.
    const double footH = g.foot.size() * 24.0;
    // Room left of the plot for the value labels, 40 on the right, 96 above for the titles and 56
    // below for the bottom labels.
    const QRectF plot(120, 96, kW - 120 - 40, h - 96 - 56 - footH);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(plot);

    // At least 1, so X and Y never divide by zero when the data's maximum is 0.
    const double yMax = std::max(1.0, g.leftMax);
    auto Y = [&](double v) { return plot.bottom() - plot.height() * v / yMax; };
    const double xMax = std::max(1.0, g.bottomMax);
    auto X = [&](double v) { return plot.left() + plot.width() * v / xMax; };

    // Value grid and left labels.
    p.setFont(Font(17));
    // A label that would run into the one drawn before it is left out (the
    // data levels sit close to the round values on a small graph); its grid
    // line or tick stays.
    const double labelH = p.fontMetrics().height();
    double lastLabelTop = plot.bottom() + labelH;
    for (double v : AxisLabels(yMax, g)) {
        const double y = Y(v);
        p.setPen(QPen(QColor(215, 215, 215), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // With labels 20 high and the bottom at 500, a label at 500 is drawn (510 is not past 520)
        // and sets the limit to 490; one at 495 is skipped (505 > 490), one at 470 drawn.
        if (y + labelH / 2 > lastLabelTop)
            continue;
        p.setPen(Qt::black);
        Text(p, QRectF(0, y - 12, plot.left() - 10, 24), Qt::AlignRight | Qt::AlignVCenter, Amount(v));
        lastLabelTop = y - labelH / 2;
    }
    p.save();
    p.setPen(QColor(0, 0, 128));
    p.setFont(Font(19, false, true));
    p.translate(22, plot.center().y());
    p.rotate(-90);
    Text(p, QRectF(-plot.height() / 2, -12, plot.height(), 24), Qt::AlignCenter, QStringLiteral("Area Levels"));
    p.restore();

    struct Series { QList<QPointF> pts; QColor line, bar; Qt::PenStyle style; Qt::BrushStyle brush; QString text; };
    QList<Series> series;
    // The national series is drawn only for North America: as bars or as its line, whichever the
    // graph is.
    if (g.northAmerica)
        series.append({barGraph ? g.nationalBars : g.nationalLine, style.nationalLine, style.nationalBar,
                       style.nationalStyle, style.nationalBrush, g.nationalText});
    // Only the national series can have a patterned bar; base and destination are always solid.
    series.append({g.base, style.baseLine, style.baseBar, style.baseStyle, Qt::SolidPattern, g.baseText});
    series.append({g.dest, style.destLine, style.destBar, style.destStyle, Qt::SolidPattern, g.destText});

    p.setFont(Font(17));
    if (!barGraph) {
        const double gap = p.fontMetrics().horizontalAdvance(QLatin1Char(' '));
        // Set far to the left, so the first bottom label is always drawn.
        double lastLabelRight = plot.left() - 1000;
        for (double v : AxisLabels(xMax, g)) {
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(QPointF(X(v), plot.bottom()), QPointF(X(v), plot.bottom() + 6));
            const QString text = Amount(v);
            const double halfW = p.fontMetrics().horizontalAdvance(text) / 2.0;
            // A label is skipped if it would start within one space of the previous label's right
            // edge.
            if (X(v) - halfW < lastLabelRight + gap)
                continue;
            Text(p, QRectF(X(v) - 60, plot.bottom() + 8, 120, 24), Qt::AlignHCenter | Qt::AlignTop, text);
            lastLabelRight = X(v) + halfW;
        }
        // The clip is the plot plus 4 units, so values beyond the axis maximum stay inside while
        // dots on the plot's edges keep most of their circle.
        p.setClipRect(plot.adjusted(-4, -4, 4, 4));
        for (const Series &s : series) {
            // A series of fewer than two points draws nothing, not even its dots.
            if (s.pts.size() < 2)
                continue;
            QPolygonF poly;
            for (const QPointF &pt : s.pts)
                poly << QPointF(X(pt.x()), Y(pt.y()));
            // The line is 2.5 times the style's width: 5 units in the monochrome style.
            p.setPen(LinePen(s.line, style.lineWidth * 2.5, s.style));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(poly);
            p.setPen(QPen(s.line, 1.5));
            // Monochrome dots are hollow so the series stay apart without colour.
            p.setBrush(style.monochrome ? QColor(Qt::white) : s.line);
            for (const QPointF &pt : poly)
                p.drawEllipse(pt, 4.5, 4.5);
        }
        p.setClipping(false);
    } else {
        // The categories are the base series' x values; its bars and every other series' bars are
        // matched by position.
        const QList<QPointF> &cats = g.base;
        const int n = std::max<int>(1, int(cats.size()));
        const double slot = plot.width() / n;
        const int m = int(series.size());
        // The bars of a category share 70 % of its slot, with 15 % free on each side. For example,
        // 840 units and 5 categories give slots of 168; three series get bars of 39.2, starting
        // 25.2 into the slot.
        const double barW = slot * 0.7 / m;
        for (int c = 0; c < cats.size(); ++c) {
            const double left = plot.left() + slot * c + slot * 0.15;
            for (int k = 0; k < m; ++k) {
                const Series &s = series.at(k);
                // A series with fewer points than the base series has no bar in the later
                // categories.
                if (c >= s.pts.size())
                    continue;
                const QRectF bar(QPointF(left + k * barW, Y(s.pts.at(c).y())), QPointF(left + (k + 1) * barW, plot.bottom()));
                p.setPen(Qt::NoPen);
                // A patterned brush is laid over white first, so the pattern's gaps show white.
                if (s.brush != Qt::SolidPattern) {
                    p.setBrush(Qt::white);
                    p.drawRect(bar);
                }
                p.setBrush(QBrush(s.bar, s.brush));
                p.setPen(QPen(style.monochrome ? QColor(Qt::black) : s.bar.darker(130), 1));
                p.drawRect(bar);
            }
            p.setPen(Qt::black);
            Text(p, QRectF(plot.left() + slot * c, plot.bottom() + 8, slot, 24), Qt::AlignHCenter | Qt::AlignTop,
                 Amount(cats.at(c).x()));
        }
    }
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // Legend: top left for bars, bottom right for lines (where the lines
    // never run).
    p.setFont(Font(17));
    const QFontMetricsF fm(p.font());
    double textW = 0;
    for (const Series &s : series)
        textW = std::max(textW, fm.horizontalAdvance(s.text));
    const double rowH = 26;
    // Width: 56 for the sample column, the widest text and 14 of margin; height: 26 per series
    // plus 12.
    const QSizeF box(56 + textW + 14, rowH * series.size() + 12);
    const QPointF at = barGraph ? QPointF(plot.left() + 14, plot.top() + 14)
                                : QPointF(plot.right() - box.width() - 14, plot.bottom() - box.height() - 14);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at, box));
    for (int k = 0; k < series.size(); ++k) {
        const Series &s = series.at(k);
        const double y = at.y() + 6 + rowH * k + rowH / 2;
        if (barGraph) {
            const QRectF sw(at.x() + 12, y - 8, 32, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(sw);
            p.setBrush(QBrush(s.bar, s.brush));
            p.setPen(QPen(style.monochrome ? QColor(Qt::black) : s.bar.darker(130), 1));
            p.drawRect(sw);
        } else {
            p.setPen(LinePen(s.line, style.lineWidth * 2.5, s.style));
            p.drawLine(QPointF(at.x() + 12, y), QPointF(at.x() + 44, y));
        }
        p.setPen(style.monochrome ? QColor(Qt::black) : QColor(0, 0, 160));
        Text(p, QRectF(at.x() + 56, y - 13, textW + 10, 26), Qt::AlignLeft | Qt::AlignVCenter, s.text);
    }

    p.setPen(Qt::black);
    p.setFont(Font(17, false, true));
    // The foot lines start 12 units above the foot's band, below the bottom labels.
    double fy = h - footH - 12;
    for (const QString &line : g.foot) {
        Text(p, QRectF(0, fy, kW, 24), Qt::AlignHCenter | Qt::AlignVCenter, line);
        fy += 24;
    }
    p.restore();
}

void PaintPie(QPainter &p, const QRectF &bounds, const TPieData &data, bool monetary, const TChartStyle &style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double h = Enter(p, bounds);

    p.setPen(Qt::black);
    p.setFont(Font(26, true));
    Text(p, QRectF(0, 6, kW, 32), Qt::AlignHCenter | Qt::AlignVCenter, data.title1);
    p.setFont(Font(20));
    Text(p, QRectF(0, 38, kW, 26), Qt::AlignHCenter | Qt::AlignVCenter, data.title2);

    double total = 0;
    for (const TPieSlice &s : data.slices)
        total += s.value;
    const double top = 80;
    const double avail = h - top - 20;
    // The radius is at most 46 % of the free height or 17 % of the width, and the vertical radius
    // is 78 % of it for a tilted look. For example, a height of 600 leaves 500: rx = min(230, 170)
    // = 170, ry = 132.6, and a depth of 10 % gives 13.26.
    const double rx = std::min(avail * 0.46, kW * 0.17);
    const double ry = rx * 0.78;
    const double depth = ry * style.pieDepth / 100.0;
    // The centre is lifted by half the rim, so pie and rim together sit centred in the free
    // height.
    const QPointF c(kW / 2, top + (avail - depth) / 2);
    // With no positive total only the titles are drawn.
    if (total <= 0 || rx <= 0) {
        p.restore();
        return;
    }

    struct Slice { double start, span; QColor colour; QString label, mark; };
    QList<Slice> slices;
    // The first slice starts at 60 degrees; positive spans run counter-clockwise.
    double angle = 60;
    for (const TPieSlice &s : data.slices) {
        const double span = 360.0 * s.value / total;
        QString mark;
        if (monetary) {
            mark = Amount(s.value);
        } else {
            // One decimal, with ".0" dropped: 25.0 shows as "25%", 12.5 as "12.5%".
            mark = QString::number(s.value * 100.0 / total, 'f', 1);
            if (mark.endsWith(QLatin1String(".0")))
                mark.chop(2);
            mark += QLatin1Char('%');
        }
        const QColor colour = style.slices.at(std::size_t(std::clamp(s.row, 0, 5)));
        slices.append({angle, span, colour, s.label, mark});
        angle += span;
    }
    auto sector = [&](const QPointF &centre, const Slice &s) {
        QPainterPath path(centre);
        path.arcTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), s.start, s.span);
        path.closeSubpath();
        return path;
    };
    const QPen outline(style.monochrome ? QColor(Qt::black) : QColor(255, 255, 255), style.monochrome ? 1.2 : 2);
    // The rim: the pie repeated downwards in a darker shade.
    for (double d = depth; d > 0; d -= 1.5)
        for (const Slice &s : slices) {
            p.setPen(Qt::NoPen);
            p.setBrush(style.monochrome ? s.colour : s.colour.darker(135));
            p.drawPath(sector(c + QPointF(0, d), s));
        }
    if (depth > 0 && style.monochrome) {
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree: this is the lower half of the pie's outline,
        // moved down by the depth.
        p.drawArc(QRectF(c.x() - rx, c.y() - ry + depth, 2 * rx, 2 * ry), 180 * 16, 180 * 16);
    }
    for (const Slice &s : slices) {
        p.setPen(outline);
        p.setBrush(s.colour);
        p.drawPath(sector(c, s));
    }

    // Labels on either side, pushed apart so they never overlap. A label too
    // wide for its side puts its value on a second line instead of losing it.
    p.setFont(Font(17));
    const double lineH = 25;
    const QFontMetricsF metrics(p.font());
    struct Label { double y; double ax, ay; QStringList lines; bool right; };
    // For example, rx = 170 leaves (1000 - 340) / 2 - 46 = 284 units beside the pie.
    const double room = (kW - 2 * rx) / 2 - 46;  // beside the pie, less the arm
    QList<Label> left, right;
    for (const Slice &s : slices) {
        const double mid = qDegreesToRadians(s.start + s.span / 2);
        const double ax = c.x() + rx * std::cos(mid);
        // On the lower half the arm starts at the rim's bottom edge, not the top face.
        const double ay = c.y() - ry * std::sin(mid) + (std::sin(mid) < 0 ? depth : 0);
        const bool onRight = std::cos(mid) >= 0;
        const QString oneLine = s.label + QStringLiteral("  ") + s.mark;
        const QStringList lines = metrics.horizontalAdvance(oneLine) <= room ? QStringList{oneLine}
                                                                              : QStringList{s.label, s.mark};
        // The label's first place is 30 units beyond the pie's vertical radius, level with the
        // middle of its slice.
        Label l{c.y() - (ry + 30) * std::sin(mid), ax, ay, lines, onRight};
        (onRight ? right : left).append(l);
    }
    auto height = [&](const Label &l) { return lineH * l.lines.size(); };
    auto place = [&](QList<Label> &side) {
        std::sort(side.begin(), side.end(), [](const Label &a, const Label &b) { return a.y < b.y; });
        for (int i = 1; i < side.size(); ++i)
            side[i].y = std::max(side[i].y, side[i - 1].y + (height(side[i - 1]) + height(side[i])) / 2);
        // If the lowest label would pass the bottom, it is pinned there and the labels above are
        // pushed up, each by the same spacing rule.
        if (!side.isEmpty() && side.last().y + height(side.last()) / 2 > h - 14 + lineH / 2) {
            side.last().y = h - 14 + lineH / 2 - height(side.last()) / 2;
            for (int i = int(side.size()) - 2; i >= 0; --i)
                side[i].y = std::min(side[i].y, side[i + 1].y - (height(side[i]) + height(side[i + 1])) / 2);
        }
        for (const Label &l : side) {
            // The arm runs from the slice's anchor to an elbow 30 units beyond the pie's side,
            // then 12 units outwards.
            const double ex = c.x() + (l.right ? rx + 30 : -rx - 30);
            p.setPen(QPen(QColor(90, 90, 90), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF{QPointF(l.ax, l.ay), QPointF(ex, l.y), QPointF(ex + (l.right ? 12 : -12), l.y)});
            p.setPen(Qt::black);
            double y = l.y - height(l) / 2;
            for (const QString &line : l.lines) {
                // Right labels run from 16 past the arm to the chart's edge; left ones are
                // right-aligned, ending 16 before it.
                const QRectF r = l.right ? QRectF(ex + 16, y, kW - ex - 16, lineH) : QRectF(0, y, ex - 16, lineH);
                Text(p, r, (l.right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, line);
                y += lineH;
            }
        }
    };
    place(left);
    place(right);
    p.restore();
}
