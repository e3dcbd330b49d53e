// Times the default sweep through the engine against a plain-double
// evaluation of the same sweep (the limit), and the extended exponential
// against the C library's per call. Prints the sweep ratio after the run.

#include "CarrierModel.h"
#include "ExtendedExp.h"
#include "FermiSolver.h"
#include "ResultTable.h"
#include "Sweep.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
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

struct PlainBand {
    double T, Ec, Ed, Ea, Nc, Nv;
};

PlainBand PlainBandModel(double T, const sc::TDopingParams& p)
{
    const double eg = sc::Eg0 - sc::VarshniAlpha * (T * T) / (T + sc::VarshniBeta);
    const double rootT3 = std::sqrt(T * T * T);
    const double ncFactor = sc::DosPrefactor * std::sqrt(sc::ElectronMassRatio * sc::ElectronMassRatio * sc::ElectronMassRatio);
    const double nvFactor = sc::DosPrefactor * std::sqrt(sc::HoleMassRatio * sc::HoleMassRatio * sc::HoleMassRatio);
    return {T, eg, eg - 0.001 * p.DeltaEd1, 0.001 * p.DeltaEa1, ncFactor * rootT3, nvFactor * rootT3};
}

double PlainBalance(const PlainBand& b, const sc::TDopingParams& p, double Ef)
{
    const double kT = sc::BoltzmannK * b.T;
    const double naMinus = p.Na1 / (PlainExp((b.Ea - Ef) / kT) + 1.0);
    const double ndPlus = p.Nd1 / (PlainExp((Ef - b.Ed) / kT) + 1.0);
    const double n = b.Nc * PlainExp(-(b.Ec - Ef) / kT);
    const double holes = b.Nv * PlainExp(-Ef / kT);
    return ((n + naMinus) - holes) - ndPlus;
}

struct PlainSolution {
    double Ef;
    int Passes;
};

// The engine's bisection and its end conditions, in doubles.
PlainSolution PlainSolve(const PlainBand& b, const sc::TDopingParams& p)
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

sc::TDopingParams DefaultParams()
{
    return sc::ConvertParameterTexts(sc::DefaultParameterTexts(), ".");
}

// ---- Sweeps ---------------------------------------------------------------

void BM_SweepEngine(benchmark::State& state)
{
    sc::TResultRow currentRow;
    sc::TResultTable table;
    sc::TNullResultView nullView;
    sc::TExpOverflowCounter overflowCounter;
    long long passes = 0;
    for (auto _ : state) {
        const sc::TSweepOutcome outcome =
            sc::RunSweep(sc::DefaultParameterTexts(), ".", currentRow, table, nullView, overflowCounter);
        passes = 0;
        for (const sc::TSolvedRow& row : outcome.Rows)
            passes += row.Solution.Passes;
        benchmark::DoNotOptimize(table);
    }
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_SweepEngine)->Unit(benchmark::kMicrosecond);

void BM_SweepPlainDouble(benchmark::State& state)
{
    const sc::TDopingParams params = DefaultParams();
    std::vector<double> efColumn(sc::TResultTable::RowCount);
    long long passes = 0;
    for (auto _ : state) {
        passes = 0;
        int row = 0;
        for (double T = sc::FirstTemperature; T <= sc::LastTemperature; T += sc::TemperatureStep) {
            const PlainSolution s = PlainSolve(PlainBandModel(T, params), params);
            efColumn[static_cast<std::size_t>(row++)] = s.Ef;
            passes += s.Passes;
        }
        benchmark::DoNotOptimize(efColumn.data());
        benchmark::ClobberMemory();
    }
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_SweepPlainDouble)->Unit(benchmark::kMicrosecond);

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

// Keeps the sweep figures of the run so the ratio can be printed at the end.
class SweepRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                cpuTimes_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const
    {
        const auto engine = cpuTimes_.find(EngineSweepName);
        const auto plain = cpuTimes_.find(PlainSweepName);
        if (engine == cpuTimes_.end() || plain == cpuTimes_.end() || plain->second <= 0.0)
            return;
        std::printf("\nsweep (CPU time): engine %.1f us, plain double %.1f us, ratio %.2f (target <= 2)\n", engine->second,
                    plain->second, engine->second / plain->second);
    }

private:
    std::map<std::string, double> cpuTimes_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SweepRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
