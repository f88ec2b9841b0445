/*
 * Implements a paint engine that draws nothing and writes each primitive as one log line in device
 * pixels, with coordinates rounded to whole numbers. It also implements a paint device that
 * presents a US Letter page at a chosen dpi. Each draw call maps its geometry through the
 * painter's current transform, so the log shows where the shape would land on the page. Pen, brush
 * and font are read from the painter at the time of each call rather than tracked through
 * updateState. The integer overloads convert their input and delegate to the floating-point ones,
 * so both produce the same line format.
 */
#include "recorddevice.h"

#include <QPainter>

#include <cmath>

namespace {

// lround rounds halves away from zero: 2.5 logs as "3" and -2.5 as "-3".
QString Num(double v)
{
    return QString::number(std::lround(v));
}

// Any style not listed, such as a custom dash pattern, logs as "other".
QString StyleName(Qt::PenStyle s)
{
    switch (s) {
    case Qt::NoPen: return QStringLiteral("none");
    case Qt::SolidLine: return QStringLiteral("solid");
    case Qt::DashLine: return QStringLiteral("dash");
    case Qt::DotLine: return QStringLiteral("dot");
    case Qt::DashDotLine: return QStringLiteral("dashdot");
    case Qt::DashDotDotLine: return QStringLiteral("dashdotdot");
    default: return QStringLiteral("other");
    }
}

} // namespace

QString TRecordEngine::penText() const
{
    const QPen pen = painter()->pen();
    if (pen.style() == Qt::NoPen)
        return QStringLiteral("pen=none");
    // Example: a solid black pen 2.4 wide logs as pen=#000000/2/solid. name() gives #rrggbb, so
    // alpha is not recorded.
    return QStringLiteral("pen=%1/%2/%3").arg(pen.color().name(), Num(pen.widthF()), StyleName(pen.style()));
}

QString TRecordEngine::brushText() const
{
    const QBrush b = painter()->brush();
    if (b.style() == Qt::NoBrush)
        return QStringLiteral("brush=none");
    // The brush style is logged as its enum number, so a solid brush reads brush=#rrggbb/1.
    return QStringLiteral("brush=%1/%2").arg(b.color().name()).arg(int(b.style()));
}

void TRecordEngine::drawTextItem(const QPointF &p, const QTextItem &textItem)
{
    // Only the baseline point is mapped, so the run's width and any rotation of the text are not
    // recorded.
    const QPointF d = painter()->transform().map(p);
    const QFont f = textItem.font();
    QString style;
    if (f.bold())
        style += QLatin1Char('B');
    if (f.italic())
        style += QLatin1Char('I');
    if (f.underline())
        style += QLatin1Char('U');
    if (f.strikeOut())
        style += QLatin1Char('S');
    // The size comes from the painter's font, not the text item's. The style letters appear after
    // a space only when present, as in T 300,450 "Total" Arial 10 B #000000.
    log << QStringLiteral("T %1,%2 \"%3\" %4 %5%6 %7")
               .arg(Num(d.x()), Num(d.y()), textItem.text(), f.family(), QString::number(painter()->font().pointSizeF()),
                    style.isEmpty() ? QString() : QLatin1Char(' ') + style, painter()->pen().color().name());
}

void TRecordEngine::drawRects(const QRectF *rects, int rectCount)
{
    for (int k = 0; k < rectCount; ++k) {
        // mapRect returns the bounding box of the transformed rectangle, so a rotated rectangle
        // logs as its axis-aligned bounds.
        const QRectF r = painter()->transform().mapRect(rects[k]);
        log << QStringLiteral("R %1,%2 %3x%4 %5 %6")
                   .arg(Num(r.x()), Num(r.y()), Num(r.width()), Num(r.height()), penText(), brushText());
    }
}

void TRecordEngine::drawRects(const QRect *rects, int rectCount)
{
    for (int k = 0; k < rectCount; ++k) {
        // Integer rectangles are converted and logged one at a time through the QRectF overload,
        // so they use the same line format.
        const QRectF r(rects[k]);
        drawRects(&r, 1);
    }
}

void TRecordEngine::drawLines(const QLineF *lines, int lineCount)
{
    for (int k = 0; k < lineCount; ++k) {
        const QLineF l = painter()->transform().map(lines[k]);
        log << QStringLiteral("L %1,%2 %3,%4 %5").arg(Num(l.x1()), Num(l.y1()), Num(l.x2()), Num(l.y2()), penText());
    }
}

void TRecordEngine::drawLines(const QLine *lines, int lineCount)
{
    for (int k = 0; k < lineCount; ++k) {
        const QLineF l(lines[k]);
        drawLines(&l, 1);
    }
}

// A polygon logs as a single line of mapped vertices followed by the pen and brush, whatever its
// draw mode.
void TRecordEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode)
{
    QStringList pts;
    for (int k = 0; k < pointCount; ++k) {
        const QPointF d = painter()->transform().map(points[k]);
        pts << Num(d.x()) + QLatin1Char(',') + Num(d.y());
    }
    log << QStringLiteral("P %1 %2 %3").arg(pts.join(QLatin1Char(' ')), penText(), brushText());
}

// Only the target area is logged; the pixmap's contents and its source rectangle are ignored.
void TRecordEngine::drawPixmap(const QRectF &r, const QPixmap &, const QRectF &)
{
    const QRectF d = painter()->transform().mapRect(r);
    log << QStringLiteral("I %1,%2 %3x%4").arg(Num(d.x()), Num(d.y()), Num(d.width()), Num(d.height()));
}

TRecordDevice::TRecordDevice(int dpi) : dpi_(dpi), engine_(std::make_unique<TRecordEngine>()) {}

TRecordDevice::~TRecordDevice() = default;

int TRecordDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    // At 300 dpi the page is 8.5 × 300 = 2550 pixels wide and 11 × 300 = 3300 pixels high.
    case PdmWidth: return int(std::lround(8.5 * dpi_));
    case PdmHeight: return 11 * dpi_;
    case PdmWidthMM: return 216;
    case PdmHeightMM: return 279;
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return dpi_;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    // Any metric not listed answers 0.
    default: return 0;
    }
}
