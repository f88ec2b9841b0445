/*
 * Draws the cost-of-living graph, as lines or as bars, and one pie of the pie page, both on Qt
 * charts. TColGraphView rebuilds every series and axis in ApplyType whenever the data (Rebuild) or
 * the graph type (SetBarGraph) changes. It lays out its own legend on each resize and paint, and
 * it thins overlapping axis labels through a queued call once the plot area is final. A left click
 * on the legend emits legendClicked with the index LegendHit returns. TPieChartView keeps one
 * series, updates its slices in place while their count holds, sizes the pie so the widest label
 * fits, and reports title clicks and mouse releases as signals.
 */
#include "screens/ui/twocitycharts_ui.h"

#include "base/textutil.h"
#include "screens/twocity/twocitychartpaint.h"

#include <QBarCategoryAxis>

#include <algorithm>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QSignalBlocker>
#include <QValueAxis>

namespace {
const QColor kNationalLine(255, 128, 128);
const QColor kBaseLine(153, 204, 255);
const QColor kDestLine(102, 153, 102);
const QColor kGraphBack(255, 255, 193);
// The bars' colours; the legend's boxes show the same ones.
const QColor kNationalBar(Qt::red);
const QColor kBaseBar(Qt::darkBlue);
const QColor kDestBar(Qt::darkGreen);


// The one number text used for axis labels, bar categories and monetary pie marks; the last
// argument is the same thousands switch TNumberField passes to FormatNumber.
QString Amount(double v)
{
    return FormatNumber(v, 0, 0, true);
}

// The parent may be null, as ApplyType passes it; the chart takes ownership of the series in
// addSeries.
QLineSeries *Line(const QList<QPointF> &points, const QColor &colour, QObject *parent)
{
    auto *s = new QLineSeries(parent);
    s->append(points);
    QPen pen(colour);
    pen.setWidth(2);
    s->setPen(pen);
    return s;
}

// The axis spans 0..max, and each AxisLabels value is placed on its own value rather than between
// categories. The chart owns the axis once addAxis is called.
QCategoryAxis *LabelledAxis(double max, const TColGraphData &g)
{
    auto *axis = new QCategoryAxis;
    axis->setRange(0, max);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (double v : AxisLabels(max, g))
        axis->append(Amount(v), v);
    return axis;
}

// The axis's labels at the given length of its whole range in pixels, less
// any that would run into the one before it (a data level close to a round
// value on a small graph).
void ThinLabels(QCategoryAxis *axis, double max, const TColGraphData &g, double pixels, bool vertical)
{
    const QFontMetricsF fm(axis->labelsFont());
    // Horizontal labels must keep a space's width apart; vertical ones only must not overlap in
    // height.
    const double gap = vertical ? 0 : fm.horizontalAdvance(QLatin1Char(' '));
    QStringList keep;
    QList<double> at;
    // Starts far below any position, so the first label is always kept.
    double lastEnd = -1e9;
    for (double v : AxisLabels(max, g)) {
        const QString text = Amount(v);
        // The range is clamped to 1 so a zero maximum cannot divide by zero. Example: 500 pixels,
        // max 100000, v 55000 gives pos 275.
        const double pos = pixels * v / std::max(1.0, max);
        const double half = (vertical ? fm.height() : fm.horizontalAdvance(text)) / 2;
        // A label whose near edge comes within the gap of the last kept label's far edge is
        // dropped; later labels are still compared against that last kept one.
        if (pos - half < lastEnd + gap)
            continue;
        keep << text;
        at << v;
        lastEnd = pos + half;
    }
    // Leaves an unchanged axis alone, so a repeat call after the resulting layout settles without
    // touching the axis.
    if (axis->categoriesLabels() == keep)
        return;
    // categoriesLabels() returns a copy, so removing while iterating is over a stable list.
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    for (int i = 0; i < keep.size(); ++i)
        axis->append(keep[i], at[i]);
}
} // namespace

TColGraphView::TColGraphView(QWidget *parent)
    : QChartView(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    setRubberBand(QChartView::NoRubberBand);
    chart()->legend()->hide();
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->setBackgroundBrush(kGraphBack);
    chart()->setBackgroundRoundness(0);
    // The 30-pixel bottom margin holds the foot lines that drawForeground paints under the bottom
    // axis.
    chart()->setMargins(QMargins(6, 4, 6, 30));
    // "#,##0" on the self-scaling bar axis too.
    chart()->setLocale(QLocale(QLocale::English));
    chart()->setLocalizeNumbers(true);
    // Once the plot has its size, labels that would overlap are left out.
    connect(chart(), &QChart::plotAreaChanged, this, [this] {
        // Queued, so the thinning runs after the layout pass that moved the plot area and sees its
        // final width and height.
        QMetaObject::invokeMethod(this, [this] { ThinTheAxes(); }, Qt::QueuedConnection);
    });
}

void TColGraphView::ThinTheAxes()
{
    // The bar graph's axes are a QBarCategoryAxis and a QValueAxis, so there are no QCategoryAxis
    // labels to thin.
    if (bar_)
        return;
    const QRectF plot = chart()->plotArea();
    // value(0) yields null when there is no axis, and the cast then fails, skipping that axis.
    if (auto *x = qobject_cast<QCategoryAxis *>(chart()->axes(Qt::Horizontal).value(0)))
        ThinLabels(x, data_.bottomMax, data_, plot.width(), false);
    if (auto *y = qobject_cast<QCategoryAxis *>(chart()->axes(Qt::Vertical).value(0)))
        ThinLabels(y, data_.leftMax, data_, plot.height(), true);
}

void TColGraphView::Rebuild(const TTwoCityModel &model)
{
    // Every model change recomputes the graph data and rebuilds the whole chart.
    data_ = BuildColGraph(model);
    ApplyType();
}

void TColGraphView::SetBarGraph(bool bar)
{
    bar_ = bar;
    ApplyType();
}

void TColGraphView::ApplyType()
{
    QChart *c = chart();
    // removeAllSeries deletes the series, so the cached series pointers are cleared below before
    // they can be used again.
    c->removeAllSeries();
    const QList<QAbstractAxis *> old = c->axes(Qt::Horizontal) + c->axes(Qt::Vertical);
    // The axes are removed and deleted too; both types are built fresh below.
    for (QAbstractAxis *a : old) {
        c->removeAxis(a);
        delete a;
    }
    nationalLine_ = baseLine_ = destLine_ = nullptr;
    bars_ = nullptr;
    // The titles are HTML-escaped, so area names with < or & show as typed inside the bold markup.
    c->setTitle(QStringLiteral("<b>") + data_.title1.toHtmlEscaped() + QStringLiteral("<br>")
                + data_.title2.toHtmlEscaped() + QStringLiteral("</b>"));

    QAbstractAxis *x = nullptr;
    QAbstractAxis *y = nullptr;
    if (!bar_) {
        x = LabelledAxis(data_.bottomMax, data_);
        y = LabelledAxis(data_.leftMax, data_);
    } else {
        bars_ = new QBarSeries;
        auto set = [&](const QString &name, const QColor &colour, const QList<QPointF> &pts) {
            auto *s = new QBarSet(name);
            s->setColor(colour);
            s->setBorderColor(colour.darker(130));
            for (const QPointF &p : pts)
                s->append(p.y());
            bars_->append(s);
            return s;
        };
        // The national-average bars appear only for North American data.
        nationalBar_ = data_.northAmerica ? set(QStringLiteral("National Average"), kNationalBar, data_.nationalBars) : nullptr;
        baseBar_ = set(data_.baseText, kBaseBar, data_.base);
        destBar_ = set(data_.destText, kDestBar, data_.dest);
        // The categories come from the base points' x values, and each bar set takes its points' y
        // values in the same order, so all sets match by index.
        auto *cats = new QBarCategoryAxis;
        for (const QPointF &p : data_.base)
            cats->append(Amount(p.x()));
        x = cats;
        auto *values = new QValueAxis;
        values->setLabelFormat(QStringLiteral("%.0f"));
        y = values;
    }
    QFont italic = y->titleFont();
    italic.setItalic(true);
    y->setTitleText(QStringLiteral("Area Levels"));
    y->setTitleFont(italic);
    y->setTitleBrush(QColor(Qt::darkBlue));
    // The axes go in before the series so attachAxis finds them on the chart.
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);

    auto attach = [&](QAbstractSeries *s) {
        c->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    };
    if (!bar_) {
        // The national line is drawn only when its data has points.
        if (!data_.nationalLine.isEmpty())
            attach(nationalLine_ = Line(data_.nationalLine, kNationalLine, nullptr));
        attach(baseLine_ = Line(data_.base, kBaseLine, nullptr));
        attach(destLine_ = Line(data_.dest, kDestLine, nullptr));
    } else {
        attach(bars_);
        // In bar mode the values axis starts at zero and is rounded to nice steps once the bars
        // are attached.
        if (auto *values = qobject_cast<QValueAxis *>(y)) {
            values->setMin(0);
            values->applyNiceNumbers();
        }
    }
    LayoutTheLegend();
    // Queued for the same reason as in the constructor; a rebuild with an unchanged plot size
    // sends no plotAreaChanged.
    QMetaObject::invokeMethod(this, [this] { ThinTheAxes(); }, Qt::QueuedConnection);
    viewport()->update();
}

void TColGraphView::LayoutTheLegend()
{
    QChart *c = chart();
    const QRectF plot = c->plotArea();
    // A linear estimate of where the 55000 and 60000 bottom-axis values fall in pixels, used in
    // bar mode. In line mode the chart's own mapping through the base line replaces it.
    double x55 = plot.left() + plot.width() * data_.f55000 / std::max(1.0, data_.bottomMax);
    double x60 = plot.left() + plot.width() * data_.f60000 / std::max(1.0, data_.bottomMax);
    double y0 = plot.bottom();
    if (!bar_ && baseLine_) {
        x55 = c->mapToPosition(QPointF(data_.f55000, 0), baseLine_).x();
        x60 = c->mapToPosition(QPointF(data_.f60000, 0), baseLine_).x();
        y0 = c->mapToPosition(QPointF(0, 0), baseLine_).y();
    }
    legend_ = LayoutLegend(bar_, data_.northAmerica, plot, x55, x60, y0);
}

void TColGraphView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    LayoutTheLegend();
}

void TColGraphView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    // Laid out again on each paint, since the plot area may have moved since the last resize.
    LayoutTheLegend();
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::white);
    painter->drawRect(legend_.box);
    QFont f = font();
    painter->setFont(f);
    QStringList texts;
    QList<QColor> colours;
    if (data_.northAmerica) {
        texts << data_.nationalText;
        colours << (bar_ ? kNationalBar : kNationalLine);
    }
    texts << data_.baseText << data_.destText;
    colours << (bar_ ? kBaseBar : kBaseLine) << (bar_ ? kDestBar : kDestLine);
    // Entries run national (North America only), base, destination, and the loop stops at
    // whichever list is shorter.
    for (int i = 0; i < texts.size() && i < legend_.entryY.size(); ++i) {
        const double y = legend_.entryY.at(i);
        const double left = legend_.left;
        if (bar_) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colours.at(i));
            painter->drawRect(QRectF(QPointF(left + 4, y + 5), QPointF(left + 12, y + 12)));
            painter->setPen(Qt::blue);
            painter->drawText(QPointF(left + 15, y + 2 + painter->fontMetrics().ascent()), texts.at(i));
        } else {
            painter->setPen(QPen(colours.at(i), 2));
            painter->drawLine(QPointF(left + 4, y + 7), QPointF(left + 20, y + 7));
            painter->setPen(Qt::blue);
            painter->drawText(QPointF(left + 25, y + painter->fontMetrics().ascent()), texts.at(i));
        }
    }
    // The foot text under the bottom axis.
    painter->setPen(Qt::black);
    const QRectF frame = chart()->rect();
    // The foot lines stack upward from 4 pixels above the chart's bottom, one font height each.
    double y = frame.bottom() - 4 - painter->fontMetrics().height() * data_.foot.size();
    for (const QString &line : data_.foot) {
        painter->drawText(QRectF(frame.left(), y, frame.width(), painter->fontMetrics().height()), Qt::AlignCenter,
                          line);
        y += painter->fontMetrics().height();
    }
    painter->restore();
}

void TColGraphView::mouseMoveEvent(QMouseEvent *event)
{
    // The legend's hit rectangle is in scene coordinates, hence mapToScene.
    setCursor(legend_.hitRect.contains(mapToScene(event->pos())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QChartView::mouseMoveEvent(event);
}

void TColGraphView::mousePressEvent(QMouseEvent *event)
{
    // LegendHit gives a negative index outside the entries; only a left press on one emits, and
    // that press is consumed.
    const int hit = LegendHit(legend_.hitRect, mapToScene(event->pos()));
    if (hit >= 0 && event->button() == Qt::LeftButton) {
        emit legendClicked(hit);
        return;
    }
    QChartView::mousePressEvent(event);
}

TPieChartView::TPieChartView(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    chart()->legend()->hide();
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->setBackgroundRoundness(0);
    chart()->setMargins(QMargins(2, 2, 2, 2));
    pie_ = new QPieSeries;
    // 60 to 420 degrees is a full circle starting at 60 degrees.
    pie_->setPieStartAngle(60);
    pie_->setPieEndAngle(420);
    // A first size; FitPie replaces it once the view knows its size.
    pie_->setPieSize(0.62);
    chart()->addSeries(pie_);
}

void TPieChartView::Rebuild(const TPieData &data, bool monetary)
{
    // Slices are kept and updated while their number stays: rebuilding them
    // rebuilds their labels, arms and legend markers on every change.
    if (pie_->count() != data.slices.size())
        pie_->clear();
    const QList<QPieSlice *> existing = pie_->slices();
    const bool reuse = !existing.isEmpty();
    double total = 0;
    for (const TPieSlice &s : data.slices)
        total += s.value;
    if (reuse) {
        // Every value change lays the whole pie out again: the values go in
        // quietly and only the last change is announced, once for all.
        qsizetype last = -1;
        // Finds the last slice whose value changed; if none did, last stays -1 and no value is
        // set.
        for (qsizetype i = 0; i < existing.size(); ++i)
            if (existing.at(i)->value() != data.slices.at(i).value)
                last = i;
        for (qsizetype i = 0; i <= last; ++i) {
            QPieSlice *slice = existing.at(i);
            // Signals are blocked for every changed slice but the last one, so only the last
            // setValue is announced.
            const QSignalBlocker quiet(i < last ? slice : nullptr);
            slice->setValue(data.slices.at(i).value);
        }
    }
    const std::array<QColor, 6> slices = TChartStyle::DefaultSlices();
    for (qsizetype i = 0; i < data.slices.size(); ++i) {
        const TPieSlice &s = data.slices.at(i);
        QString mark;
        if (monetary) {
            mark = Amount(s.value);
        } else {
            // A share to one decimal with a trailing ".0" dropped: 25.0 gives "25%", 12.5 gives
            // "12.5%"; a zero total shows "0%".
            mark = QString::number(total > 0 ? s.value * 100.0 / total : 0, 'f', 1);
            if (mark.endsWith(QLatin1String(".0")))
                mark.chop(2);
            mark += QLatin1Char('%');
        }
        const QString label = s.label + QLatin1Char(' ') + mark;
        QPieSlice *slice = reuse ? existing.at(i) : pie_->append(label, s.value);
        // Set only when it differs, since each new label lays the pie out again.
        if (slice->label() != label)
            slice->setLabel(label);
        // Each category keeps its own colour, the same in both pies and in print.
        slice->setColor(slices.at(std::size_t(std::clamp(s.row, 0, 5))));
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(true);
        slice->setLabelArmLengthFactor(0.12);
    }
    const QString title = QStringLiteral("<b>") + data.title1.toHtmlEscaped() + QStringLiteral("</b><br>")
                          + data.title2.toHtmlEscaped();
    if (chart()->title() != title)
        chart()->setTitle(title);
    FitPie();
}

void TPieChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    FitPie();
}

// The pie is as large as it can be with the widest label, its arm included,
// still whole beside it: a tall, narrow view would otherwise cut a label's
// figure off.
void TPieChartView::FitPie()
{
    constexpr double kLargest = 0.62;
    constexpr double kTitle = 44;    // the two title lines above the plot
    const double plotW = width() - 8;
    const double plotH = height() - 8 - kTitle;
    // Does nothing until the view is larger than its margins and title.
    if (plotW <= 0 || plotH <= 0)
        return;
    double widest = 0;
    for (const QPieSlice *slice : pie_->slices())
        widest = std::max(widest, QFontMetricsF(slice->labelFont()).horizontalAdvance(slice->label()));
    // Radius, the arm (a share of the radius) and the label's own run.
    const double radius = (plotW / 2 - widest - 16) / (1 + 2 * 0.12);
    const double size = 2 * radius / std::min(plotW, plotH);
    pie_->setPieSize(std::clamp(size, 0.25, kLargest));
}

bool TPieChartView::OverTitle(const QPointF &p) const
{
    // The title is taken as the top 34 pixels of the view, and only while a title is set.
    return p.y() < 34 && !chart()->title().isEmpty();
}

void TPieChartView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(OverTitle(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QChartView::mouseMoveEvent(event);
}

void TPieChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OverTitle(event->position())) {
        emit titleClicked();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TPieChartView::mouseReleaseEvent(QMouseEvent *event)
{
    QChartView::mouseReleaseEvent(event);
    // Emitted after the base handling of every release, whatever the button.
    emit released();
}
