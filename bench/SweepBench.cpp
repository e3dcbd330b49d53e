// SPDX-License-Identifier: GPL-3.0-or-later
// Times whole sweeps through the engine against a plain-double evaluation of
// the same sweeps (the limit), for the default parameters and four extreme
// sets, and the extended exponential against the C library's per call.
// Prints each set's ratio (medians when repeated) and the share of passes
// the engine evaluated at extended precision.

#include "engine/CarrierModel.h"
#include "engine/ExtendedExp.h"
#include "engine/FermiSolver.h"
#include "engine/ResultTable.h"
#include "engine/Sweep.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* EngineSweepName = "BM_SweepEngine";
constexpr const char* PlainSweepName = "BM_SweepPlainDouble";

// ---- The sweep as a plain-double program would write it ------------------

double PlainExp(double x)
{
    if (x >= sc::ExpOverflowThreshold)
        return HUGE_VAL;
    if (x <= sc::ExpUnderflowThreshold)
        return 0.0;
    return std::exp(x);
}

struct TPlainBand {
    double T, Ec, Ed, Ea, Nc, Nv;
};

TPlainBand PlainBandModel(double T, const sc::TDopingParams& p)
{
    const double eg = sc::Eg0 - sc::VarshniAlpha * (T * T) / (T + sc::VarshniBeta);
    const double rootT3 = std::sqrt(T * T * T);
    const double ncFactor =
        sc::DosPrefactor * std::sqrt(sc::ElectronMassRatio * sc::ElectronMassRatio * sc::ElectronMassRatio);
    const double nvFactor = sc::DosPrefactor * std::sqrt(sc::HoleMassRatio * sc::HoleMassRatio * sc::HoleMassRatio);
    return {T, eg, eg - 0.001 * p.DeltaEd1, 0.001 * p.DeltaEa1, ncFactor * rootT3, nvFactor * rootT3};
}

double PlainBalance(const TPlainBand& b, const sc::TDopingParams& p, double Ef)
{
    const double kT = sc::BoltzmannK * b.T;
    const double naMinus = p.Na1 / (PlainExp((b.Ea - Ef) / kT) + 1.0);
    const double ndPlus = p.Nd1 / (PlainExp((Ef - b.Ed) / kT) + 1.0);
    const double n = b.Nc * PlainExp(-(b.Ec - Ef) / kT);
    const double holes = b.Nv * PlainExp(-Ef / kT);
    return ((n + naMinus) - holes) - ndPlus;
}

struct TPlainSolution {
    double Ef;
    int Passes;
};

// The engine's bisection and its end conditions, in doubles.
TPlainSolution PlainSolve(const TPlainBand& b, const sc::TDopingParams& p)
{
    double upper = b.Ec;
    double lower = 0.0;
    for (int passes = 1;; ++passes) {
        const double Ef = (upper + lower) * 0.5;
        const double balance = PlainBalance(b, p, Ef);
        const bool midpointOnBound = Ef == upper || Ef == lower;
        (balance >= 0.0 ? upper : lower) = Ef;
        if (std::fabs(balance) < sc::NeutralityTolerance)
            return {Ef, passes};
        if (midpointOnBound) {
            // Classify as the engine does: one probe at each band edge.
            benchmark::DoNotOptimize(PlainBalance(b, p, b.Ec));
            benchmark::DoNotOptimize(PlainBalance(b, p, 0.0));
            return {Ef, passes};
        }
    }
}

// ---- Sweeps ---------------------------------------------------------------

struct TSweepSet {
    const char* label;
    sc::TParameterTexts texts;
};

const std::vector<TSweepSet>& SweepSets()
{
    static const std::vector<TSweepSet> sets = {
        {"default", sc::DefaultParameterTexts()},
        {"Nd1 1e20", {"39", "45", "1e20", "1e10"}},
        {"Na1 1e20, Nd1 1e10", {"39", "45", "1e10", "1e20"}},
        {"Nd1 1e19, Na1 5e18", {"39", "45", "1e19", "5e18"}},
        {"Nd1 = Na1 = 1e22", {"39", "45", "1e22", "1e22"}},
    };
    return sets;
}

// The passes of the set's sweep that the engine evaluated at extended
// precision, counted apart from the timed runs.
long long ExtendedPasses(const TSweepSet& set)
{
    const sc::TDopingParams params = sc::ConvertParameterTexts(set.texts, ".");
    sc::TExpOverflowCounter overflowCounter;
    sc::TSolverStats stats;
    for (double T = sc::FirstTemperature; T <= sc::LastTemperature; T += sc::TemperatureStep)
        sc::SolveFermiLevel(sc::EvaluateBandModel(T, params), params, overflowCounter, &stats);
    return stats.ExtendedPasses;
}

void SweepEngine(benchmark::State& state, const TSweepSet& set)
{
    sc::TResultRow currentRow;
    sc::TResultTable table;
    sc::TNullResultView nullView;
    sc::TExpOverflowCounter overflowCounter;
    long long passes = 0;
    for (auto _ : state) {
        const sc::TSweepOutcome outcome = sc::RunSweep(set.texts, ".", currentRow, table, nullView, overflowCounter);
        passes = 0;
        for (const sc::TSolvedRow& row : outcome.Rows)
            passes += row.Solution.Passes;
        benchmark::DoNotOptimize(table);
    }
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["extended"] = static_cast<double>(ExtendedPasses(set));
}

void SweepPlainDouble(benchmark::State& state, const TSweepSet& set)
{
    const sc::TDopingParams params = sc::ConvertParameterTexts(set.texts, ".");
    std::vector<double> efColumn(sc::TResultTable::RowCount);
    long long passes = 0;
    for (auto _ : state) {
        passes = 0;
        int row = 0;
        for (double T = sc::FirstTemperature; T <= sc::LastTemperature; T += sc::TemperatureStep) {
            const TPlainSolution s = PlainSolve(PlainBandModel(T, params), params);
            efColumn[static_cast<std::size_t>(row++)] = s.Ef;
            passes += s.Passes;
        }
        benchmark::DoNotOptimize(efColumn.data());
        benchmark::ClobberMemory();
    }
    state.counters["passes"] = static_cast<double>(passes);
}

// Engine and plain double side by side for each set, so a drift of the
// machine's speed moves both figures of a pair.
void RegisterSweeps()
{
    for (std::size_t i = 0; i < SweepSets().size(); ++i) {
        const TSweepSet& set = SweepSets()[i];
        benchmark::RegisterBenchmark((std::string(EngineSweepName) + "/" + std::to_string(i)).c_str(), SweepEngine, set)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(PlainSweepName) + "/" + std::to_string(i)).c_str(), SweepPlainDouble,
                                     set)
            ->Unit(benchmark::kMicrosecond);
    }
}

// ---- The exponential alone ------------------------------------------------

// Arguments as the sweep produces them (mostly -700..50) plus a share over
// the whole open interval.
const std::vector<double>& ExpArguments()
{
    static const std::vector<double> args = [] {
        std::mt19937_64 rng(12345);
        std::uniform_real_distribution<double> sweepRange(-700.0, 50.0);
        std::uniform_real_distribution<double> wholeRange(sc::ExpUnderflowThreshold, sc::ExpOverflowThreshold);
        std::vector<double> v(4096);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = i % 4 == 0 ? wholeRange(rng) : sweepRange(rng);
        return v;
    }();
    return args;
}

template <typename Fn>
void TimeExpCalls(benchmark::State& state, Fn fn)
{
    const std::vector<double>& args = ExpArguments();
    for (auto _ : state) {
        for (double x : args)
            benchmark::DoNotOptimize(fn(x));
    }
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(args.size()));
}

void BM_ExpExtended(benchmark::State& state)
{
    TimeExpCalls(state, [](double x) { return sc::ExpExtended(x); });
}
BENCHMARK(BM_ExpExtended);

void BM_Expl(benchmark::State& state)
{
    TimeExpCalls(state, [](double x) { return std::exp(static_cast<long double>(x)); });
}
BENCHMARK(BM_Expl);

void BM_ExpDouble(benchmark::State& state)
{
    TimeExpCalls(state, [](double x) { return std::exp(x); });
}
BENCHMARK(BM_ExpDouble);

// ---- Paired ratio ----------------------------------------------------------

// CPU time of this thread in microseconds.
double ThreadCpuMicroseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

// One engine sweep of a set, as BM_SweepEngine runs it.
void RunEngineSweep(const TSweepSet& set)
{
    sc::TResultRow currentRow;
    sc::TResultTable table;
    sc::TNullResultView nullView;
    sc::TExpOverflowCounter overflowCounter;
    sc::RunSweep(set.texts, ".", currentRow, table, nullView, overflowCounter);
    benchmark::DoNotOptimize(table);
}

// One plain-double sweep of a set, as BM_SweepPlainDouble runs it.
void RunPlainSweep(const TSweepSet& set, const sc::TDopingParams& params)
{
    double efSum = 0.0;
    for (double T = sc::FirstTemperature; T <= sc::LastTemperature; T += sc::TemperatureStep)
        efSum += PlainSolve(PlainBandModel(T, params), params).Ef;
    benchmark::DoNotOptimize(efSum);
    (void)set;
}

struct TPairedRatio {
    double median, low, high;
};

// Engine and plain sweeps timed in turn, pair by pair (the order swapped
// each pair), so a change of the machine's speed moves both halves of a
// pair; the median of the pairs' ratios.
TPairedRatio MeasurePairedRatio(const TSweepSet& set)
{
    constexpr int Pairs = 21;
    constexpr double PairHalfMicroseconds = 20'000;
    const sc::TDopingParams params = sc::ConvertParameterTexts(set.texts, ".");
    double start = ThreadCpuMicroseconds();
    RunEngineSweep(set);
    const double once = ThreadCpuMicroseconds() - start;
    const int repeats = std::max(1, static_cast<int>(PairHalfMicroseconds / std::max(once, 1.0)));
    auto timeEngine = [&] {
        const double t0 = ThreadCpuMicroseconds();
        for (int r = 0; r < repeats; ++r)
            RunEngineSweep(set);
        return ThreadCpuMicroseconds() - t0;
    };
    auto timePlain = [&] {
        const double t0 = ThreadCpuMicroseconds();
        for (int r = 0; r < repeats; ++r)
            RunPlainSweep(set, params);
        return ThreadCpuMicroseconds() - t0;
    };
    std::vector<double> ratios;
    for (int pair = 0; pair < Pairs; ++pair) {
        double engine = 0.0, plain = 0.0;
        if (pair % 2 == 0) {
            engine = timeEngine();
            plain = timePlain();
        } else {
            plain = timePlain();
            engine = timeEngine();
        }
        ratios.push_back(engine / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

// Keeps the sweep figures of the run (the medians when repeated) so each
// set's ratio can be printed at the end.
class TSweepRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && !medians_.count(name))
                Record(name, run);
            else if (median) {
                medians_.insert(name);
                Record(name, run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        std::printf("\nsweep CPU time, engine against plain double (target <= 1.25); paired: median of %s\n",
                    "21 alternating pairs (min-max)");
        for (std::size_t i = 0; i < SweepSets().size(); ++i) {
            const auto engine = figures_.find(std::string(EngineSweepName) + "/" + std::to_string(i));
            const auto plain = figures_.find(std::string(PlainSweepName) + "/" + std::to_string(i));
            if (engine == figures_.end() || plain == figures_.end() || plain->second.cpu <= 0.0)
                continue;
            const double passes = engine->second.passes;
            const TPairedRatio paired = MeasurePairedRatio(SweepSets()[i]);
            std::printf("  %-20s engine %8.1f us  plain %8.1f us  ratio %.2f  paired %.2f (%.2f-%.2f)  passes %.0f, "
                        "extended %.1f %%\n",
                        SweepSets()[i].label, engine->second.cpu, plain->second.cpu,
                        engine->second.cpu / plain->second.cpu, paired.median, paired.low, paired.high, passes,
                        passes > 0 ? 100.0 * engine->second.extended / passes : 0.0);
        }
    }

private:
    struct TFigures {
        double cpu = 0.0;
        double passes = 0.0;
        double extended = 0.0;
    };

    void Record(const std::string& name, const Run& run)
    {
        TFigures f;
        f.cpu = run.GetAdjustedCPUTime();
        if (const auto it = run.counters.find("passes"); it != run.counters.end())
            f.passes = it->second.value;
        if (const auto it = run.counters.find("extended"); it != run.counters.end())
            f.extended = it->second.value;
        figures_[name] = f;
    }

    std::map<std::string, TFigures> figures_;
    std::set<std::string> medians_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterSweeps();
    TSweepRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
