/*
 * Declares a logging paint engine and a paint device that owns one. A QPainter opened on
 * TRecordDevice draws through TRecordEngine, and the device exposes the engine's log for tests to
 * compare. The engine is built with QPaintEngine::AllFeatures. Its begin, end and updateState do
 * no work.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>

#include <memory>

// A paint device that draws nothing and logs every text run (baseline
// position, font, colour), rectangle and line in device pixels.
class TRecordEngine : public QPaintEngine
{
public:
    TRecordEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    void drawRects(const QRectF *rects, int rectCount) override;
    void drawRects(const QRect *rects, int rectCount) override;
    void drawLines(const QLineF *lines, int lineCount) override;
    void drawLines(const QLine *lines, int lineCount) override;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    Type type() const override { return QPaintEngine::User; }

    // Lines accumulate for the engine's lifetime; nothing here clears the log between paintings.
    QStringList log;

private:
    QString penText() const;
    QString brushText() const;
};

class TRecordDevice : public QPaintDevice
{
public:
    // A US Letter page at dpi.
    explicit TRecordDevice(int dpi = 300);
    ~TRecordDevice() override;

    QPaintEngine *paintEngine() const override { return engine_.get(); }
    const QStringList &log() const { return engine_->log; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int dpi_;
    // Owned by the device. paintEngine hands out a raw pointer that is valid only while the device
    // exists.
    std::unique_ptr<TRecordEngine> engine_;
};
