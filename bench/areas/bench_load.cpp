#include "areas/areadatabase.h"
#include "databuilder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Full database load. With MOVARA_BENCH_DATA set it loads that folder;
// otherwise the sample database (10,880 areas), built from data/source.
static void BM_LoadDatabase(benchmark::State &state)
{
    QTemporaryDir tmp;
    QString dir = qEnvironmentVariable("MOVARA_BENCH_DATA");
    if (dir.isEmpty()) {
        const QString sources = qEnvironmentVariable("MOVARA_SOURCE_DIR", QStringLiteral(MOVARA_SOURCE_ROOT))
                                + QStringLiteral("/data/source");
        dir = tmp.filePath(QStringLiteral("data"));
        TDataBuilder::Write(TDataBuilder(sources).Build(), dir);
    }
    for (auto _ : state) {
        auto db = TRaData::Load(dir);
        benchmark::DoNotOptimize(db.get());
        // Closing writes the country file back (durably): that is the
        // program's exit, not its load.
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetLabel("goal: at most 2 ms");
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
