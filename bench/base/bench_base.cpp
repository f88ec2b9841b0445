// Hot paths of the base library: number text for tables and reports, the
// byte-by-byte reads of the city index, and Real48 conversions.
#include "base/fileutil.h"
#include "base/real48.h"
#include "base/recfile.h"
#include "base/scramble.h"
#include "base/textutil.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_FormatNumber(benchmark::State &state)
{
    long double v = 1234567.891L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatNumber(v, 12, 2, true, false));
        v += 0.01L;
    }
}
BENCHMARK(BM_FormatNumber);

static void BM_Real48RoundTrip(benchmark::State &state)
{
    // Walks a fixed cycle of values so the benchmark never leaves Real48's range,
    // however many iterations it runs.
    long double v = 4.19L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Real48(v).toLongDouble());
        v *= 1.0001L;
        if (v > 1.0e6L)
            v = 4.19L;
    }
}
BENCHMARK(BM_Real48RoundTrip);

static void BM_CityFileByteReads(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.idx"));
    QByteArray data(1 << 20, '\x5a');
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
            state.SkipWithError("cannot write the index file");
            return;
        }
    }
    for (auto _ : state) {
        CityFile file(path, 1);
        file.restartScrambler(TScrambler::SeedCityIndex);
        unsigned char b = 0;
        for (int i = 0; i < data.size(); ++i)
            file.GetData(&b, 1);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_CityFileByteReads);

// One durable save of a country-file-sized file over its previous copy (the
// temporary folder's disk; each save syncs the file and its folder).
static void BM_SaveFileAtomically(benchmark::State &state)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("KVOMV.CRY"));
    const QByteArray data(11 + 250 * 146, 'c');
    for (auto _ : state)
        if (!SaveFileAtomically(path, data))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveFileAtomically)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
