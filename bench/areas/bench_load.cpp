#include "areas/fixture.h"
#include "areas/radata.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Full database load. With MOVARA_BENCH_DATA set it loads that folder (the
// sample database); otherwise a generated one of 10,600 cities, the size of the sample.
static void BM_LoadDatabase(benchmark::State &state)
{
    QTemporaryDir tmp;
    QString dir = qEnvironmentVariable("MOVARA_BENCH_DATA");
    if (dir.isEmpty()) {
        TFixture f = TFixture::Standard();
        for (int i = 0; i < 10600; ++i)
            f.cities.append({QStringLiteral("Town %1").arg(i, 4, 10, QLatin1Char('0')), 195, 5, 0, 1000 + i, 1, 1, 100000 + i});
        f.Write(tmp.path());
        dir = tmp.path();
    }
    for (auto _ : state) {
        auto db = TRaData::Load(dir);
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
