// The city table on the sample database (MOVARA_BINARY_DIR points at the
// build folder): the all-areas export in area-levels a second, and a full
// table of 99 rows recomputed after a change of base area or levels.
#include "common/screenfixture.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "engine/context.h"
#include "screens/table/batchexport.h"
#include "screens/table/citytable.h"
#include "engine/twocitycycle.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {
struct TBenchTable : TScreenFixture
{
    TBenchTable()
    {
        cycle->SetBaseArea(db->USNatCity());
        table = std::make_unique<TCityTable>(*ctx);
        table->SetComparison(cycle.get());
    }
    ~TBenchTable() { table.reset(); }
    // Rows 1..99 from areas spread over the whole index.
    void Fill()
    {
        const int n = db->Cities().GetAreaCount();
        for (int r = 1; r <= TCityTable::MaxRows; ++r)
            table->PutDestCity(db->CityRecFromIndex(1 + (r - 1) * (n / TCityTable::MaxRows), false), r);
    }
    std::unique_ptr<TCityTable> table;
};
} // namespace

static void BM_ExportAllAreas(benchmark::State &state)
{
    TBenchTable f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    int areas = 0;
    for (auto _ : state) {
        const TBatchExportResult r = RunBatchExport(*f.table, path);
        if (!r.ok())
            state.SkipWithError(qPrintable(r.Message()));
        areas = r.lines;
    }
    state.counters["areas"] = areas;
    state.counters["area-levels/s"] =
        benchmark::Counter(double(areas) * TCityTable::Levels, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("goal: at least 400,000 area-levels/s");
}
// The rate is per CPU second (one core); the machine may be shared.
BENCHMARK(BM_ExportAllAreas)->Unit(benchmark::kMillisecond)->MinTime(3);

static void BM_Recompute99RowsNewBase(benchmark::State &state)
{
    TBenchTable f;
    f.Fill();
    const TCityDataRecord a = f.Area(QStringLiteral("Atlanta"), true);
    const TCityDataRecord b = f.Area(QStringLiteral("Boston"), true);
    int i = 0;
    for (auto _ : state)
        f.table->SetBaseCity(i++ % 2 ? a : b);
}
BENCHMARK(BM_Recompute99RowsNewBase)->Unit(benchmark::kMillisecond);

static void BM_Recompute99RowsNewLevels(benchmark::State &state)
{
    TBenchTable f;
    f.Fill();
    int i = 0;
    for (auto _ : state) {
        f.table->SetLevel(1, 20000 + (i++ % 50) * 100);
        f.table->SetEarnRec();
        f.table->CalcAllCities();
    }
}
BENCHMARK(BM_Recompute99RowsNewLevels)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
