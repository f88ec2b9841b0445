// Export of the two-city screen: the whole PDF set of one comparison (the
// report, both chart pages, housing assumptions and the area list), as
// "Export to PDF" writes it. Run offscreen on the sample database.
#include "common/screenfixture.h"

#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "report/reportproc.h"
#include "screens/twocity/twocityexport.h"
#include "screens/twocity/twocitymodel.h"
#include "screens/twocity/twocityreport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

static void BM_WritePdfSet(benchmark::State &state)
{
    TScreenFixture f;
    f.Open(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.model->EnterOwn(true);
    // The list report too: the destination counts as a user-defined average.
    f.EditArea(1, [](TCityDataRecord &c) { c.stateIdx = UserDefStateIdx; });
    TEngineReportContext common(*f.cycle, TScreenFixture::SampleDir() + QLatin1Char('/'));
    QTemporaryDir out;
    for (auto _ : state) {
        TTwoCityReport report(TTwoCityReportInput::FromModel(*f.model), common);
        TTwoCityCharts charts = TTwoCityCharts::From(*f.cycle, true);
        TReportProcessor proc;
        proc.Encrypted = true;
        const QStringList names = WriteTwoCitySet(proc, report, charts, common, out.path(), QStringLiteral("Movara"));
        state.PauseTiming();
        for (const QString &n : names.mid(0, SlotMethod))
            QFile::remove(out.filePath(n));
        state.ResumeTiming();
    }
    state.SetLabel("goal: at most 40 ms");
}
BENCHMARK(BM_WritePdfSet)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
