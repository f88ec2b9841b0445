/*
 * Times one calculation cycle of the two-city screen on an engine fixture that compares Boston
 * with Calgary. Each iteration reruns the base setup and then the destination column, and keeps
 * the resulting difference cost live.
 */
#include "common/enginefixture.h"

#include "engine/calccontext.h"
#include "engine/calccosts.h"
#include "engine/context.h"

#include <benchmark/benchmark.h>

// One calculation cycle of the two-city screen: base and destination.
static void BM_CalculationCycle(benchmark::State &state)
{
    TEngineFixture fx;
    fx.Start(QStringLiteral("Boston"), QStringLiteral("Calgary"));
    TCalcCosts &calc = *fx.ctx->calc;
    for (auto _ : state) {
        calc.InitBase(fx.ctx->baseCity, true, fx.ctx->destCity.cntryIdx);
        calc.CalcDestCityCol(fx.ctx->baseCity, fx.ctx->destCity);
        benchmark::DoNotOptimize(calc.fDiffCost);
    }
    state.SetLabel("goal: at most 5 us");
}
BENCHMARK(BM_CalculationCycle)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
