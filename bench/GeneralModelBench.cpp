// SPDX-License-Identifier: GPL-3.0-or-later
// Times 991-row sweeps (10..1000 K) of Si:P 1e18 solved to full double
// precision: the precise entry of the sweep's model (Boltzmann), the general
// model under Boltzmann and Fermi-Dirac statistics with g_D = 2, and the
// general model with three further species.

#include "analysis/GeneralSweep.h"
#include "analysis/PreciseNeutrality.h"

#include <benchmark/benchmark.h>

namespace {

const sc::TDopingParams SiP{45.0, 45.0, 1e18, 1e10};

void BM_PreciseBoltzmannSweep(benchmark::State& state)
{
    for (auto _ : state)
        for (double T = sc::FirstTemperature; T <= sc::LastTemperature; T += sc::TemperatureStep)
            benchmark::DoNotOptimize(sc::SolveNeutralityPrecisely(T, SiP));
}
BENCHMARK(BM_PreciseBoltzmannSweep)->Unit(benchmark::kMillisecond);

void SweepOf(benchmark::State& state, const sc::TModelChoice& choice)
{
    long long evaluations = 0;
    for (auto _ : state) {
        const sc::TSweepOutcome outcome = sc::RunGeneralSweep(SiP, choice);
        evaluations = 0;
        for (const sc::TSolvedRow& row : outcome.Rows)
            evaluations += row.Solution.Passes;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["trial_levels"] = static_cast<double>(evaluations);
}

void BM_GeneralSweepDefaultModel(benchmark::State& state) { SweepOf(state, sc::TModelChoice{}); }
BENCHMARK(BM_GeneralSweepDefaultModel)->Unit(benchmark::kMillisecond);

void BM_GeneralSweepBoltzmannGd2(benchmark::State& state)
{
    sc::TModelChoice choice;
    choice.Gd = 2.0;
    SweepOf(state, choice);
}
BENCHMARK(BM_GeneralSweepBoltzmannGd2)->Unit(benchmark::kMillisecond);

void BM_GeneralSweepFermiDiracGd2(benchmark::State& state)
{
    sc::TModelChoice choice;
    choice.Gd = 2.0;
    choice.Statistics = sc::TCarrierStatistics::FermiDirac;
    SweepOf(state, choice);
}
BENCHMARK(BM_GeneralSweepFermiDiracGd2)->Unit(benchmark::kMillisecond);

void BM_GeneralSweepThreeExtraSpecies(benchmark::State& state)
{
    sc::TModelChoice choice;
    choice.ExtraDonors = {{54.0, 1e16, 2.0}, {540.0, 1e15, 2.0}};
    choice.ExtraAcceptors = {{160.0, 1e15, 4.0}};
    SweepOf(state, choice);
}
BENCHMARK(BM_GeneralSweepThreeExtraSpecies)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
