// SPDX-License-Identifier: GPL-3.0-or-later
// Times the analysis pieces: one precise neutrality solve beside the sweep's
// solver at the same temperature, a whole fit of 25 noisy points, and the
// regime temperatures of the default sweep (sweep included).

#include "analysis/CarrierFit.h"
#include "analysis/PreciseNeutrality.h"
#include "analysis/Regimes.h"
#include "engine/FermiSolver.h"
#include "engine/Sweep.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const sc::TDopingParams Defaults{39.0, 45.0, 1e16, 1e10};

void BM_SweepSolverAt300K(benchmark::State& state)
{
    const sc::TBandState band = sc::EvaluateBandModel(300.0, Defaults);
    sc::TExpOverflowCounter overflow;
    for (auto _ : state)
        benchmark::DoNotOptimize(sc::SolveFermiLevel(band, Defaults, overflow));
}
BENCHMARK(BM_SweepSolverAt300K);

void BM_PreciseNeutralityAt300K(benchmark::State& state)
{
    int evaluations = 0;
    for (auto _ : state) {
        const sc::TPreciseSolution s = sc::SolveNeutralityPrecisely(300.0, Defaults);
        evaluations = s.Evaluations;
        benchmark::DoNotOptimize(s);
    }
    state.counters["trial_levels"] = evaluations;
}
BENCHMARK(BM_PreciseNeutralityAt300K);

std::vector<sc::TMeasuredPoint> NoisyPoints()
{
    const sc::TDopingParams truth{45.0, 45.0, 1e16, 1e14};
    std::mt19937_64 generator(5);
    std::normal_distribution<double> noise(0.0, 0.02);
    std::vector<sc::TMeasuredPoint> points;
    for (int i = 0; i < 25; ++i) {
        sc::TMeasuredPoint p;
        p.T = 1.0 / (1.0 / 400.0 + (1.0 / 20.0 - 1.0 / 400.0) * i / 24.0);
        p.Density = std::exp(sc::ModelLogDensity(p.T, truth, sc::TCarrier::Electrons) + noise(generator));
        p.Line = i + 1;
        points.push_back(p);
    }
    return points;
}

void BM_FitOfTwentyFivePoints(benchmark::State& state)
{
    const std::vector<sc::TMeasuredPoint> points = NoisyPoints();
    sc::TFitSetup setup;
    setup.Values = Defaults;
    setup.Free = {true, false, true, true};
    int iterations = 0;
    for (auto _ : state) {
        const sc::TFitResult r = sc::FitCarrierDensity(points, setup);
        iterations = r.Iterations;
        benchmark::DoNotOptimize(r);
    }
    state.counters["fit_iterations"] = iterations;
}
BENCHMARK(BM_FitOfTwentyFivePoints)->Unit(benchmark::kMillisecond);

void BM_RegimesOfTheDefaultSweep(benchmark::State& state)
{
    for (auto _ : state) {
        sc::TResultRow currentRow;
        sc::TResultTable table;
        sc::TNullResultView view;
        sc::TExpOverflowCounter overflow;
        const sc::TSweepOutcome outcome =
            sc::RunSweep(sc::DefaultParameterTexts(), ".", currentRow, table, view, overflow);
        benchmark::DoNotOptimize(sc::FindRegimes(outcome));
    }
}
BENCHMARK(BM_RegimesOfTheDefaultSweep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
