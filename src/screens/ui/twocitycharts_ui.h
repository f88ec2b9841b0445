#pragma once

#include "screens/twocity/twocitycharts.h"

#include <QChartView>

class QBarSeries;
class QBarSet;
class QLineSeries;
class QPieSeries;
class TTwoCityModel;

// The COL graph: three lines or three bar sets, the program's label rule
// and its own legend, whose halves choose the base and destination areas.
class TColGraphView : public QChartView
{
    Q_OBJECT

public:
    explicit TColGraphView(QWidget *parent = nullptr);

    void Rebuild(const TTwoCityModel &model);
    void SetBarGraph(bool bar);
    bool BarGraph() const { return bar_; }
    const TColGraphData &Data() const { return data_; }
    QRectF LegendRect() const { return legend_.hitRect; }

signals:
    void legendClicked(int cityTag);

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyType();
    void LayoutTheLegend();
    void ThinTheAxes();

    TColGraphData data_;
    TLegendLayout legend_;
    bool bar_ = false;
    QLineSeries *nationalLine_ = nullptr;
    QLineSeries *baseLine_ = nullptr;
    QLineSeries *destLine_ = nullptr;
    QBarSeries *bars_ = nullptr;
    QBarSet *nationalBar_ = nullptr;
    QBarSet *baseBar_ = nullptr;
    QBarSet *destBar_ = nullptr;
};

// One pie of the Pie Charts page; a click on its title chooses the area.
class TPieChartView : public QChartView
{
    Q_OBJECT

public:
    explicit TPieChartView(QWidget *parent = nullptr);

    void Rebuild(const TPieData &data, bool monetary);
    QPieSeries *Series() const { return pie_; }

signals:
    void titleClicked();
    void released();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool OverTitle(const QPointF &p) const;
    void FitPie();

    QPieSeries *pie_ = nullptr;
};
