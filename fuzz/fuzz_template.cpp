// A report template from outside bytes, plain or scrambled, read and typeset
// onto a device that draws nothing. Every variable answers a short text; a
// loop's variables read "F" after a few rounds, as the screens' handlers do.

#include "fuzzsupport.h"

#include "base/errors.h"
#include "report/reportproc.h"
#include "report/templatefile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace {

class TNullEngine : public QPaintEngine
{
public:
    TNullEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};

// A US Letter page at 300 dpi.
class TNullDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 2550;
        case PdmHeight: return 3300;
        case PdmWidthMM: return 216;
        case PdmHeightMM: return 279;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable TNullEngine engine_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = FuzzBytes(data, size);
    try {
        if (MOVARA_FUZZ_SCRAMBLED)
            bytes = UnscrambleTemplateBytes(bytes);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        TReportProcessor proc;
        proc.InitProperties(QStringLiteral("fuzz"), QString(), true, true, &in);
        proc.OnVariable = [](TReportProcessor &, TVariable &v, QByteArray &) {
            for (int level = 1; level <= v.loopLevel && level <= 10; ++level) {
                if (v.loopIdx[level] > 3)
                    return QStringLiteral("F");
            }
            return QStringLiteral("%1 %2").arg(v.name).arg(v.id);
        };
        TNullDevice dev;
        QPainter p(&dev);
        proc.PrintToCanvas(p, TPrintDestination::pdOther);
    } catch (const EMovaraError &) {
        // Refused with a message: the right answer to a damaged template.
    }
    return 0;
}
