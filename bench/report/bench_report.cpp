// A three-page report with a table, boxes and shading rendered to PDF.
#include "report/reportproc.h"
#include "report/reportcontext.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The benchmark's own template (the program no longer ships a demonstration
// report): header, footer, a boxed, shaded table over three pages.
QByteArray DemoTemplate()
{
    // The path is joined to the MOVARA_SOURCE_DIR literal at compile time. A missing or unreadable
    // file returns an empty array, which BM_ThreePagePdf turns into a skip.
    QFile f(QStringLiteral(MOVARA_SOURCE_DIR "/bench/report/threepage.prt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Row(const TVariable &v)
{
    // loopIdx[1] is the outer loop's round, clamped to at least 1.
    const int row = qMax(1, v.loopIdx[1]);
    switch (v.id) {
    // Rows 1..90 read "T" and later rows read "F", which bounds the table at 90 rows.
    case 50: return row <= 90 ? QStringLiteral("T") : QStringLiteral("F");
    case 51: return QStringLiteral("Area %1").arg(row);
    case 52: return row % 2 ? QStringLiteral("T") : QStringLiteral("F");
    // For example, row 3 with id 54 gives 10000 + 162 = 10162, shown with the locale's digit
    // grouping (%L1).
    case 53: case 54: case 55: case 56: return QStringLiteral("%L1").arg(10000 + row * v.id);
    // An empty answer sends the variable on to CommonReportVariable in the handler.
    default: return QString();
    }
}

void BM_ThreePagePdf(benchmark::State &state)
{
    const QByteArray tpl = DemoTemplate();
    if (tpl.isEmpty()) {
        state.SkipWithError("the report template is missing");
        return;
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("bench.pdf"));
    TReportContext ctx;
    for (auto _ : state) {
        // A fresh buffer and processor on every iteration make each render parse the template from
        // the start. Every iteration overwrites the same bench.pdf.
        QBuffer stream;
        stream.setData(tpl);
        stream.open(QIODevice::ReadOnly);
        TReportProcessor proc;
        proc.InitProperties(QStringLiteral("Bench"), QString(), true, true, &stream);
        proc.OnVariable = [&ctx](TReportProcessor &, TVariable &v, QByteArray &) {
            const QString r = Row(v);
            return r.isEmpty() ? CommonReportVariable(v, ctx) : r;
        };
        proc.PrintToPDF(out, QStringLiteral("Bench"), QStringLiteral("Movara"));
    }
    state.SetLabel("goal: at most 10 ms");
}
BENCHMARK(BM_ThreePagePdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // This is set before QGuiApplication is constructed so that rendering works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
