// `movara batch` without reports: 10,000 generated rows priced from memory
// into memory on the sample database (MOVARA_BINARY_DIR points at the build
// folder). The goal is 20,000 rows a second on one core.
#include "areas/areadatabase.h"
#include "cli/batch_command.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cstdio>
#include <ctime>

namespace {
// The generated row count, and the exact number of rows BM_BatchRows expects RunBatchRows to
// report back on every iteration.
constexpr int kRows = 10000;
constexpr double kGoal = 20000;
// These totals collect every timed iteration of every run so that main can print one
// rows-per-CPU-second figure after the library finishes. For example, 40,000 rows in 1.6 CPU
// seconds gives 25,000 rows/s, which meets kGoal.
qint64 g_rows = 0;
double g_cpuSeconds = 0;

// Rows of every shape: defaults, each option, areas of several countries, a
// quoted name, a few rows that are refused.
QByteArray GeneratedRows()
{
    // Sixteen entries, indexed by pick(16). The quoted names keep their comma inside one CSV
    // field, and one of them holds UTF-8 bytes for an accented letter.
    const char *areas[] = {"\"Atlanta, GA\"", "\"Boston, MA\"", "\"Houston, TX\"", "\"Toronto, ON\"",
                           "\"Denver, CO\"", "\"Tokyo, Japan\"", "\"London, United Kingdom\"", "\"Chicago, IL\"",
                           "\"Seattle, WA\"", "\"Paris, France\"", "\"Calgary, AB\"", "\"Portland, OR\"",
                           "\"Miami, FL\"", "\"Vancouver, BC\"", "\"Montr\xc3\xa9" "al, Quebec\"", "United States Average"};
    // A fixed seed gives every run the same 10,000 rows, so timings can be compared between runs.
    QRandomGenerator rng(7);
    QByteArray csv = "id,base,dest,earnings,currency,own,sqft,family,autos,miles,auto_value,tax_equalization,"
                     "tax_residency,dest_currency\n";
    // pick(n) returns 0..n-1. A test of pick(k) == 0 is therefore true in about one row in k; for
    // example, pick(20) == 0 sets the currency on about 5% of rows.
    auto pick = [&](int n) { return int(rng.bounded(n)); };
    for (int i = 0; i < kRows; ++i) {
        QByteArray row = "m" + QByteArray::number(i) + ',' + areas[pick(16)] + ',' + areas[pick(16)] + ',';
        // Earnings of 30000..179999 appear in three rows of four; the rest leave the field empty.
        if (pick(4))
            row += QByteArray::number(30000 + pick(150000));
        row += ',';
        row += pick(20) == 0 ? "United States" : "";
        row += ',';
        row += pick(10) == 0 ? "yes" : "";
        // Sqft 700..2699 in one row of five. On the following lines: family 1..8 in one of three,
        // autos 0..3 and miles in one of five, and auto value in one of eight.
        row += ',' + (pick(5) == 0 ? QByteArray::number(700 + pick(2000)) : QByteArray());
        row += ',' + (pick(3) == 0 ? QByteArray::number(1 + pick(8)) : QByteArray());
        row += ',' + (pick(5) == 0 ? QByteArray::number(pick(4)) : QByteArray());
        row += ',' + (pick(5) == 0 ? QByteArray::number(pick(40000)) : QByteArray());
        row += ',' + (pick(8) == 0 ? QByteArray::number(pick(60000)) : QByteArray());
        row += ',';
        row += pick(10) == 0 ? "always" : "";
        row += ',';
        row += pick(20) == 0 ? "Canada" : "";
        row += ',';
        row += pick(20) == 0 ? "Japan" : "";
        csv += row + '\n';
    }
    return csv;
}
} // namespace

static void BM_BatchRows(benchmark::State &state)
{
    TDatabaseLoadOptions options;
    options.readOnly = true;
    auto db = TRaData::Load(qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/data/"), options);
    const QByteArray input = GeneratedRows();
    TBatchSettings settings;
    qint64 rows = 0;
    for (auto _ : state) {
        // std::clock counts process CPU time, the same measure that MeasureProcessCPUTime gives
        // the library.
        const std::clock_t start = std::clock();
        // Read from memory, written to a file as the command writes.
        QByteArray in = input;
        QBuffer inBuf(&in);
        inBuf.open(QIODevice::ReadOnly);
        QTemporaryFile out;
        out.open();
        const TBatchResult r = RunBatchRows(*db, inBuf, out, settings);
        // All 10,000 rows must come back, and at least 9,000 (kRows * 9 / 10) must be priced. A
        // lower count means the database or the input failed, so the timing would be meaningless.
        if (r.rows != kRows || r.priced < kRows * 9 / 10) {
            state.SkipWithError("the generated rows were not priced");
            return;
        }
        // The output is flushed before the clock is read, so writing is counted in the time.
        out.flush();
        g_cpuSeconds += double(std::clock() - start) / CLOCKS_PER_SEC;
        rows += r.rows;
    }
    g_rows += rows;
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    state.SetLabel("goal: 20,000 rows/s");
}
BENCHMARK(BM_BatchRows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // This stays 0 if BM_BatchRows was filtered out or skipped before finishing an iteration,
    // which also avoids dividing by zero.
    if (g_cpuSeconds > 0) {
        const double perSecond = double(g_rows) / g_cpuSeconds;
        // Pending output is flushed first so that the summary line follows the benchmark table.
        std::fflush(stdout);
        std::printf("movara batch: %.0f rows/s on one core (goal %.0f rows/s): %s\n", perSecond, kGoal,
                    perSecond >= kGoal ? "met" : "NOT met");
        std::fflush(stdout);
    }
    // The exit code is 0 whether or not the goal was met.
    return 0;
}
