// SPDX-License-Identifier: GPL-3.0-or-later
// Times the analysis pieces: one precise neutrality solve beside the sweep's
// solver at the same temperature, a whole fit of 25 noisy points, and the
// regime temperatures of the default sweep (sweep included), a fit of 1000
// points; with --write-fit-files FOLDER it writes the measured files that
// bench/fit-process.sh times carrier-sweep fit on instead. A grid of
// weakly and strongly compensated sets, fitted from the automatic start and
// from far user starts, counts the fits that reach the lowest chi-square.

#include "analysis/CarrierFit.h"
#include "analysis/PreciseNeutrality.h"
#include "analysis/Regimes.h"
#include "engine/FermiSolver.h"
#include "engine/Sweep.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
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

// count points spaced evenly in 1/T between 20 K and 500 K, 1 % noise, the
// uncertainties given.
std::vector<sc::TMeasuredPoint> GridPoints(const sc::TDopingParams& truth, sc::TCarrier carrier, unsigned seed,
                                           int count = 25)
{
    std::mt19937_64 generator(seed);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<sc::TMeasuredPoint> points;
    for (int i = 0; i < count; ++i) {
        sc::TMeasuredPoint p;
        p.T = 1.0 / (1.0 / 500.0 + (1.0 / 20.0 - 1.0 / 500.0) * i / (count - 1));
        p.Density = std::exp(sc::ModelLogDensity(p.T, truth, carrier) + noise(generator));
        p.Uncertainty = 0.01 * p.Density;
        p.Line = i + 1;
        points.push_back(p);
    }
    return points;
}

// The set the whole-process figures use: n-type, weakly compensated.
const sc::TDopingParams ProcessTruth{45.0, 45.0, 1e16, 1e13};

void BM_FitOfAThousandPoints(benchmark::State& state)
{
    const std::vector<sc::TMeasuredPoint> points = GridPoints(ProcessTruth, sc::TCarrier::Electrons, 3, 1000);
    sc::TFitSetup setup;
    setup.Values = Defaults;
    setup.Free = {true, false, true, true};
    for (auto _ : state)
        benchmark::DoNotOptimize(sc::FitCarrierDensity(points, setup));
}
BENCHMARK(BM_FitOfAThousandPoints)->Unit(benchmark::kMillisecond);

// Writes the measured files of bench/fit-process.sh: fit-25.csv and
// fit-1000.csv in folder (T, n, uncertainty with 17 digits).
int WriteProcessFiles(const std::string& folder)
{
    for (const int count : {25, 1000}) {
        const std::string name = folder + "/fit-" + std::to_string(count) + ".csv";
        std::FILE* file = std::fopen(name.c_str(), "w");
        if (!file) {
            std::perror(name.c_str());
            return 1;
        }
        std::fputs("T,n,sigma_n\n", file);
        for (const sc::TMeasuredPoint& p : GridPoints(ProcessTruth, sc::TCarrier::Electrons, 3, count))
            std::fprintf(file, "%.17g,%.17g,%.17g\n", p.T, p.Density, *p.Uncertainty);
        if (std::fclose(file) != 0) {
            std::perror(name.c_str());
            return 1;
        }
    }
    return 0;
}

struct TGridSet {
    sc::TCarrier Carrier;
    sc::TDopingParams Truth;
};

// n and p type, majority 1e14..1e17 cm^-3, compensation 1e-4..0.5, the
// majority level 45 meV deep, the other level at its option's default.
std::vector<TGridSet> GridSets()
{
    std::vector<TGridSet> sets;
    for (const sc::TCarrier carrier : {sc::TCarrier::Electrons, sc::TCarrier::Holes})
        for (const double majority : {1e14, 1e15, 1e16, 1e17})
            for (const double compensation : {1e-4, 1e-3, 1e-2, 0.1, 0.5}) {
                const bool n = carrier == sc::TCarrier::Electrons;
                sets.push_back({carrier, n ? sc::TDopingParams{45.0, 45.0, majority, majority * compensation}
                                           : sc::TDopingParams{39.0, 45.0, majority * compensation, majority}});
            }
    return sets;
}

sc::TFitSetup GridSetup(const TGridSet& set)
{
    sc::TFitSetup setup;
    setup.Carrier = set.Carrier;
    setup.Values = Defaults;
    setup.Free = sc::DefaultFreeParameters(set.Carrier);
    return setup;
}

// setup with every free parameter starting from values.
sc::TFitSetup StartingFrom(sc::TFitSetup setup, const sc::TDopingParams& values)
{
    for (const sc::TFitParameter parameter : sc::FitParameters)
        if (setup.Free[sc::ParameterIndex(parameter)]) {
            sc::ParameterValue(setup.Values, parameter) = sc::ParameterValue(values, parameter);
            setup.StartGiven[sc::ParameterIndex(parameter)] = true;
        }
    return setup;
}

// Far user starts: majority level depth, majority and minority concentration.
struct TFarStart {
    double Energy, Majority, Minority;
};
constexpr TFarStart FarStarts[] = {{5.0, 1e13, 1e17}, {150.0, 1e19, 1e10}, {10.0, 1e18, 1e17}, {300.0, 1e12, 1e5}};

sc::TDopingParams FarValues(const TGridSet& set, const TFarStart& far)
{
    sc::TDopingParams values = set.Truth;
    if (set.Carrier == sc::TCarrier::Electrons) {
        values.DeltaEd1 = far.Energy;
        values.Nd1 = far.Majority;
        values.Na1 = far.Minority;
    } else {
        values.DeltaEa1 = far.Energy;
        values.Na1 = far.Majority;
        values.Nd1 = far.Minority;
    }
    return values;
}

// The share of fits that reach the lowest chi-square found for their data
// (from the true values or from their own start), within 1e-3.
void BM_FitGridReachesTheTrueMinimum(benchmark::State& state)
{
    const std::vector<TGridSet> sets = GridSets();
    int automaticReached = 0, automaticFits = 0, farReached = 0, farFits = 0, wrongConverged = 0;
    double automaticSeconds = 0.0;
    for (auto _ : state) {
        automaticReached = automaticFits = farReached = farFits = wrongConverged = 0;
        automaticSeconds = 0.0;
        for (std::size_t s = 0; s < sets.size(); ++s) {
            const TGridSet& set = sets[s];
            const std::vector<sc::TMeasuredPoint> points = GridPoints(set.Truth, set.Carrier, 100 + s);
            const sc::TFitSetup setup = GridSetup(set);
            const double fromTruth = sc::FitCarrierDensity(points, StartingFrom(setup, set.Truth)).ChiSquare;
            auto reached = [&](const sc::TFitResult& r) {
                const bool ok = r.ChiSquare <= std::min(fromTruth, r.ChiSquare) + 1e-3;
                wrongConverged += !ok && r.Converged() ? 1 : 0;
                return ok;
            };
            const auto begin = std::chrono::steady_clock::now();
            const sc::TFitResult automatic = sc::FitCarrierDensity(points, setup);
            automaticSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            automaticReached += reached(automatic) ? 1 : 0;
            ++automaticFits;
            const double majority = std::max(set.Truth.Nd1, set.Truth.Na1);
            const double compensation = std::min(set.Truth.Nd1, set.Truth.Na1) / majority;
            if (majority != 1e15 && majority != 1e16)
                continue;
            if (compensation != 1e-4 && compensation != 1e-2 && compensation != 0.5)
                continue;
            for (const TFarStart& far : FarStarts) {
                farReached += reached(sc::FitCarrierDensity(points, StartingFrom(setup, FarValues(set, far)))) ? 1 : 0;
                ++farFits;
            }
        }
    }
    state.counters["automatic_reached"] = automaticReached;
    state.counters["automatic_fits"] = automaticFits;
    state.counters["far_reached"] = farReached;
    state.counters["far_fits"] = farFits;
    state.counters["wrong_but_converged"] = wrongConverged;
    state.counters["ms_per_automatic_fit"] = 1e3 * automaticSeconds / automaticFits;
}
BENCHMARK(BM_FitGridReachesTheTrueMinimum)->Unit(benchmark::kMillisecond)->Iterations(1);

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

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-fit-files")
        return WriteProcessFiles(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
