#include "areas/areadatabase.h"
#include "databuilder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Full database load. With MOVARA_BENCH_DATA set it loads that folder;
// otherwise the sample database (10,880 areas), built from data/source.
namespace {
QString BenchData(QTemporaryDir &tmp)
{
    QString dir = qEnvironmentVariable("MOVARA_BENCH_DATA");
    if (dir.isEmpty()) {
        const QString sources = qEnvironmentVariable("MOVARA_SOURCE_DIR", QStringLiteral(MOVARA_SOURCE_ROOT))
                                + QStringLiteral("/data/source");
        dir = tmp.filePath(QStringLiteral("data"));
        TDataBuilder::Write(TDataBuilder(sources).Build(), dir);
    }
    return dir;
}
} // namespace

static void BM_LoadDatabase(benchmark::State &state)
{
    QTemporaryDir tmp;
    const QString dir = BenchData(tmp);
    for (auto _ : state) {
        auto db = TRaData::Load(dir);
        benchmark::DoNotOptimize(db.get());
        // Closing is the program's exit, not its load.
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetLabel("goal: at most 2 ms");
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

// Closing the database after nothing was changed (it writes nothing).
static void BM_CloseUnchanged(benchmark::State &state)
{
    QTemporaryDir tmp;
    const QString dir = BenchData(tmp);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = TRaData::Load(dir);
        state.ResumeTiming();
        db.reset();
    }
}
BENCHMARK(BM_CloseUnchanged)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
