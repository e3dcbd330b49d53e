// SPDX-License-Identifier: GPL-3.0-or-later
// Passes decided by the plain-double estimate must change nothing: every
// stored double, pass count, status, exponential-overflow report and
// stored-overflow error equals that of the all-extended reference solver,
// over fixed extreme sets and random ones. And the estimate's error bound
// holds over millions of random trial levels, extremes included.
#include "engine/BalanceEstimate.h"
#include "engine/CarrierModel.h"
#include "engine/Errors.h"
#include "engine/FermiSolver.h"
#include "engine/Sweep.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/ReferenceSolver.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sc {
namespace {

// Sanitized builds run the same checks over fewer random cases.
#if defined(__SANITIZE_ADDRESS__)
constexpr int RandomSetCount = 80;
constexpr int BoundSampleCount = 500'000;
#else
constexpr int RandomSetCount = 300;
constexpr int BoundSampleCount = 3'000'000;
#endif

// What one solve at one temperature produced, errors included.
struct SolveOutcome {
    TFermiSolution solution;
    long long overflowReports = 0;
    std::optional<std::string> error; // the message of a stored-overflow error
};

template <typename Solver>
SolveOutcome Outcome(Solver solve, const TBandState& band, const TDopingParams& params)
{
    SolveOutcome outcome;
    TExpOverflowCounter reports;
    try {
        outcome.solution = solve(band, params, reports);
    } catch (const FloatOverflowError& e) {
        outcome.error = e.what(); // recorded to be compared with the reference's
    }
    outcome.overflowReports = reports.count;
    return outcome;
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

std::string Describe(const TDopingParams& p, int T)
{
    char text[160];
    std::snprintf(text, sizeof text, "DeltaEd1 %.17g, DeltaEa1 %.17g, Nd1 %.17g, Na1 %.17g at %d K", p.DeltaEd1,
                  p.DeltaEa1, p.Nd1, p.Na1, T);
    return text;
}

// What a compared sweep met, so each case can show it reaches what it is for.
enum Exercise : unsigned {
    Reports = 1,        // an exponential overflowed
    StoredOverflow = 2, // a stored value left the double range
    OutsideGap = 4,     // the neutral level lay above Ec or below Ev
    NoLevel = 8,        // no double met the tolerance inside the gap
};

struct SweepComparison {
    int differing = 0;
    long long passes = 0;
    long long extendedPasses = 0;
    unsigned exercised = 0;
};

// Solves every temperature of the sweep with both solvers (each on its own,
// so an error at one temperature does not hide the later ones) and expects
// the same outcome bit for bit.
SweepComparison CompareSweep(const TDopingParams& params)
{
    SweepComparison result;
    for (int T = 10; T <= 1000; ++T) {
        const TBandState band = EvaluateBandModel(T, params);
        TSolverStats stats;
        const SolveOutcome fast =
            Outcome([&stats](const TBandState& b, const TDopingParams& p,
                             TExpOverflowSink& reports) { return SolveFermiLevel(b, p, reports, &stats); },
                    band, params);
        const SolveOutcome reference = Outcome(&reference::SolveFermiLevelExtended, band, params);
        const TFermiSolution& a = fast.solution;
        const TFermiSolution& b = reference.solution;
        result.passes += a.Passes;
        result.extendedPasses += fast.error ? 0 : stats.ExtendedPasses; // a failed solve counts no passes
        result.exercised |=
            (reference.overflowReports > 0 ? Reports : 0u) | (reference.error ? StoredOverflow : 0u) |
            (b.Status == TSolverStatus::AboveConductionBand || b.Status == TSolverStatus::BelowValenceBand ? OutsideGap
                                                                                                           : 0u) |
            (b.Status == TSolverStatus::NoLevelWithinTolerance ? NoLevel : 0u);
        const bool same = Bits(a.Ef) == Bits(b.Ef) && Bits(a.n) == Bits(b.n) && Bits(a.p) == Bits(b.p) &&
                          Bits(a.NdPlus) == Bits(b.NdPlus) && Bits(a.NaMinus) == Bits(b.NaMinus) &&
                          a.Passes == b.Passes && a.Status == b.Status &&
                          fast.overflowReports == reference.overflowReports && fast.error == reference.error;
        if (!same) {
            ++result.differing;
            ADD_FAILURE() << "differs from the reference: " << Describe(params, T) << "\n  Ef " << a.Ef << " / " << b.Ef
                          << ", n " << a.n << " / " << b.n << ", p " << a.p << " / " << b.p << ", NdPlus " << a.NdPlus
                          << " / " << b.NdPlus << ", NaMinus " << a.NaMinus << " / " << b.NaMinus << ", passes "
                          << a.Passes << " / " << b.Passes << ", status " << static_cast<int>(a.Status) << " / "
                          << static_cast<int>(b.Status) << ", reports " << fast.overflowReports << " / "
                          << reference.overflowReports << ", error " << fast.error.value_or("none") << " / "
                          << reference.error.value_or("none");
        }
        if (result.differing >= 3)
            break; // enough to see the fault
    }
    return result;
}

struct FixedSet {
    const char* name;
    TDopingParams params;
    unsigned exercises = 0; // what the set is there to reach
};

class SolverIdentity : public ::testing::TestWithParam<FixedSet> {};

TEST_P(SolverIdentity, EveryTemperatureMatchesTheReference)
{
    const SweepComparison c = CompareSweep(GetParam().params);
    EXPECT_EQ(c.differing, 0);
    EXPECT_EQ(c.exercised & GetParam().exercises, GetParam().exercises) << "the set no longer reaches its case";
}

constexpr double Huge = 1.7e308;

INSTANTIATE_TEST_SUITE_P(
    Fixed, SolverIdentity,
    ::testing::Values(
        FixedSet{"Default", {39, 45, 1e16, 1e10}}, FixedSet{"PType", {39, 45, 1e10, 1e16}},
        FixedSet{"Compensated", {39, 45, 1e16, 1e16}}, FixedSet{"Undoped", {0, 0, 0, 0}},
        FixedSet{"LevelsOnEdges", {0, 0, 1e16, 1e10}}, FixedSet{"AboveEc", {39, 45, 1e20, 1e10}, OutsideGap},
        FixedSet{"BelowEv", {39, 45, 1e10, 1e20}, OutsideGap},
        FixedSet{"NoLevelWithinTolerance", {39, 45, 1e19, 5e18}, NoLevel},
        FixedSet{"HeavyCompensated", {39, 45, 1e22, 1e22}, NoLevel},
        FixedSet{"NearlyCompensated", {39, 45, 1e17, 9.99e16}}, FixedSet{"NearTolerance", {39, 45, 3e5, 1e5}},
        FixedSet{"BelowTolerance", {39, 45, 5e4, 0}}, FixedSet{"DeepDonorReports", {1300, 45, 1e16, 1e10}, Reports},
        FixedSet{"DonorAt611meV", {611.6, 45, 1e16, 1e10}},
        FixedSet{"DeepAcceptorReports", {39, 1300, 1e10, 1e16}, Reports},
        FixedSet{"BothDeepReports", {5000, 5000, 1e16, 1e16}, Reports},
        FixedSet{"FarDonorManyReports", {1e6, 45, 1e16, 1e10}, Reports},
        FixedSet{"DonorBelowEv", {-1300, 45, 1e16, 1e10}}, FixedSet{"AcceptorAboveEc", {39, -1300, 1e16, 1e10}},
        FixedSet{"DonorAtEv", {1170, 45, 1e16, 1e10}}, FixedSet{"NegativeDonors", {39, 45, -1e16, 1e10}},
        FixedSet{"NegativeAcceptors", {39, 45, 1e16, -1e10}}, FixedSet{"HugeDonors", {39, 45, 1e300, 1e10}, OutsideGap},
        FixedSet{"HugeAcceptors", {39, 45, 1e10, 1e300}, OutsideGap},
        FixedSet{"HugeOpposite", {39, 45, -1e300, 1e300}, OutsideGap},
        FixedSet{"HugeBoth", {39, 45, 1e300, 1e300}, NoLevel},
        FixedSet{"HugeNegativeAcceptors", {39, 45, 1e300, -1e300}, OutsideGap},
        FixedSet{"StoredOverflowPartWay", {600, 45, 1e308, -Huge}, StoredOverflow},
        FixedSet{"MaxConcentrations", {39, 45, Huge, Huge}, NoLevel},
        FixedSet{"StoredOverflowNegativeDonors", {39, 45, -Huge, Huge}, StoredOverflow},
        FixedSet{"HugeDonorEnergy", {Huge, 45, 1e16, 1e10}, Reports | StoredOverflow},
        FixedSet{"HugeNegativeDonorEnergy", {-Huge, 45, 1e16, 1e10}, StoredOverflow},
        FixedSet{"HugeAcceptorEnergy", {39, Huge, 1e16, 1e10}, Reports | StoredOverflow},
        FixedSet{"HugeNegativeAcceptorEnergy", {39, -Huge, 1e16, 1e10}, StoredOverflow},
        FixedSet{"HugeEnergiesOpposite", {Huge, -Huge, 1e16, 1e10}, Reports | StoredOverflow},
        FixedSet{"HugeEnergiesAndConcentrations", {-Huge, Huge, 1e300, 1e300}, Reports | StoredOverflow | OutsideGap},
        FixedSet{"SubnormalConcentrations", {39, 45, 1e-310, 5e-324}},
        FixedSet{"TinyConcentrations", {39, 45, 1e-5, 1e-5}}, FixedSet{"DonorsOnly", {39, 45, 1e18, 0}},
        FixedSet{"AcceptorsOnly", {39, 45, 0, 1e18}}, FixedSet{"ShallowHeavy", {1, 1, 1e21, 1e19}, OutsideGap},
        FixedSet{"EqualHugeLevels", {1e5, 1e5, 1e16, 1e16}, Reports}),
    [](const auto& info) { return std::string(info.param.name); });

// Random sets: energies mostly in and around the gap, now and then far off;
// concentrations over many decades, some zero, some negative, some nearly
// compensating each other.
TDopingParams RandomParams(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto energy = [&] {
        const double pick = unit(rng);
        if (pick < 0.05)
            return 0.0;
        if (pick < 0.15)
            return (unit(rng) < 0.5 ? -1.0 : 1.0) * std::pow(10.0, 3.0 + 5.0 * unit(rng));
        return -200.0 + 1700.0 * unit(rng);
    };
    auto concentration = [&] {
        const double pick = unit(rng);
        if (pick < 0.08)
            return 0.0;
        const double magnitude = std::pow(10.0, -5.0 + 30.0 * unit(rng));
        return pick < 0.18 ? -magnitude : magnitude;
    };
    TDopingParams p{energy(), energy(), concentration(), concentration()};
    if (unit(rng) < 0.15)
        p.Na1 = p.Nd1 * (1.0 + (unit(rng) - 0.5) * 1e-3);
    return p;
}

TEST(SolverIdentityRandom, RandomSetsMatchTheReference)
{
    std::mt19937_64 rng(20261214);
    int differingSets = 0;
    long long passes = 0;
    long long extendedPasses = 0;
    unsigned exercised = 0;
    for (int i = 0; i < RandomSetCount && differingSets < 3; ++i) {
        const SweepComparison c = CompareSweep(RandomParams(rng));
        if (c.differing != 0)
            ++differingSets;
        passes += c.passes;
        extendedPasses += c.extendedPasses;
        exercised |= c.exercised;
    }
    EXPECT_EQ(differingSets, 0);
    // The comparison means something only where the double estimate decides.
    EXPECT_LT(extendedPasses, passes / 4);
    constexpr unsigned Expected = Reports | OutsideGap | NoLevel;
    EXPECT_EQ(exercised & Expected, Expected) << "random sets reach reports and exhausted brackets";
}

TEST(SolverIdentity, DefaultSweepTableAndDetailsMatchTheReference)
{
    const TDopingParams params = ConvertParameterTexts(DefaultParameterTexts(), ".");
    TResultRow currentRow;
    TResultTable table;
    TNullResultView view;
    TExpOverflowCounter reports;
    const TSweepOutcome outcome = RunSweep(DefaultParameterTexts(), ".", currentRow, table, view, reports);
    for (const int row : TResultTable::RowNumbers()) {
        const TBandState band = EvaluateBandModel(row + 9.0, params);
        TExpOverflowCounter referenceReports;
        const TFermiSolution expected = reference::SolveFermiLevelExtended(band, params, referenceReports);
        const TResultRow stored = table.Row(row);
        ASSERT_EQ(Bits(stored.Ef), Bits(expected.Ef)) << "row " << row;
        ASSERT_EQ(Bits(stored.n), Bits(expected.n)) << "row " << row;
        ASSERT_EQ(Bits(stored.p), Bits(expected.p)) << "row " << row;
        ASSERT_EQ(Bits(stored.Eg), Bits(band.Eg)) << "row " << row;
        const TFermiSolution& s = outcome.Rows[static_cast<std::size_t>(row - 1)].Solution;
        ASSERT_EQ(Bits(s.NdPlus), Bits(expected.NdPlus)) << "row " << row;
        ASSERT_EQ(Bits(s.NaMinus), Bits(expected.NaMinus)) << "row " << row;
        ASSERT_EQ(s.Passes, expected.Passes) << "row " << row;
    }
    EXPECT_EQ(reports.count, 0);
}

// ---- The estimate's bound --------------------------------------------------

// A random band: temperatures beyond the sweep's, levels and densities of
// states anywhere, now and then at the extremes of the double range.
TBandState RandomBand(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto level = [&](double Ec) {
        const double pick = unit(rng);
        if (pick < 0.05)
            return (unit(rng) < 0.5 ? -1.0 : 1.0) * std::pow(10.0, 300.0 * unit(rng));
        if (pick < 0.1)
            return unit(rng) < 0.5 ? 0.0 : Ec;
        return -1.5 + 4.0 * unit(rng);
    };
    TBandState band;
    band.T = unit(rng) < 0.9 ? std::floor(10.0 + 991.0 * unit(rng)) : std::pow(10.0, -1.0 + 5.0 * unit(rng));
    band.Ev = 0.0;
    band.Ec = unit(rng) < 0.9 ? 0.88 + 0.3 * unit(rng) : std::pow(10.0, -3.0 + 6.0 * unit(rng));
    band.Eg = band.Ec;
    band.Ed = level(band.Ec);
    band.Ea = level(band.Ec);
    band.Nc = std::pow(10.0, -10.0 + 40.0 * unit(rng));
    band.Nv = std::pow(10.0, -10.0 + 40.0 * unit(rng));
    if (unit(rng) < 0.02)
        band.Nc = DBL_MAX * unit(rng);
    return band;
}

// A trial level in the bracket, or one that puts an exponent right at one of
// the exponential's limits, at the full-occupancy cut or at a level.
double RandomTrialLevel(std::mt19937_64& rng, const TBandState& band)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double kT = BoltzmannK * band.T;
    const double pick = unit(rng);
    if (pick < 0.6)
        return band.Ec * unit(rng);
    const double exponents[] = {ExpOverflowThreshold, ExpUnderflowThreshold, -44.5, -40.0, 0.0, 36.0};
    const double x =
        exponents[static_cast<std::size_t>(unit(rng) * 6.0)] + (unit(rng) - 0.5) * 1e-9 * (unit(rng) < 0.5 ? 1.0 : 1e6);
    switch (static_cast<int>(unit(rng) * 4.0)) {
    case 0: return band.Ea - x * kT; // acceptor exponent (Ea - Ef)/kT = x
    case 1: return band.Ed + x * kT; // donor exponent (Ef - Ed)/kT = x
    case 2: return band.Ec + x * kT; // electron exponent -(Ec - Ef)/kT = x
    default: return -x * kT;         // hole exponent -Ef/kT = x
    }
}

TDopingParams RandomBoundParams(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto concentration = [&] {
        const double pick = unit(rng);
        if (pick < 0.05)
            return 0.0;
        if (pick < 0.08)
            return (unit(rng) < 0.5 ? -1.0 : 1.0) * DBL_MAX * unit(rng);
        if (pick < 0.1)
            return 1e-310 * unit(rng);
        const double magnitude = std::pow(10.0, -5.0 + 40.0 * unit(rng));
        return pick < 0.2 ? -magnitude : magnitude;
    };
    TDopingParams p{0, 0, concentration(), concentration()};
    if (unit(rng) < 0.2)
        p.Na1 = p.Nd1 * (1.0 + (unit(rng) - 0.5) * 1e-6);
    return p;
}

TEST(ChargeBalanceEstimate, ExtendedBalanceLiesWithinTheBound)
{
    std::mt19937_64 rng(4242);
    int usable = 0;
    int failures = 0;
    long double worstShare = 0.0L; // largest |error| / bound seen
    for (int i = 0; i < BoundSampleCount && failures < 5; ++i) {
        const TBandState band = RandomBand(rng);
        const TDopingParams params = RandomBoundParams(rng);
        const double Ef = RandomTrialLevel(rng, band);
        const TChargeBalanceEstimate estimate = EstimateChargeBalance(band, params, Ef);
        if (!estimate.Usable)
            continue;
        ++usable;
        TExpOverflowCounter reports;
        long double balance = 0.0L;
        bool storedOverflow = false;
        try {
            balance = ChargeBalance(reference::EvaluateTrialLevelExtended(band, params, Ef, reports));
            StoreDouble(balance);
        } catch (const FloatOverflowError&) {
            storedOverflow = true; // a usable estimate promises no error
        }
        const long double error = std::fabs(balance - static_cast<long double>(estimate.Balance));
        if (storedOverflow || reports.count != 0 || !(error <= estimate.ErrorBound)) {
            ++failures;
            ADD_FAILURE() << "T " << band.T << ", Ec " << band.Ec << ", Ed " << band.Ed << ", Ea " << band.Ea << ", Nc "
                          << band.Nc << ", Nv " << band.Nv << ", Nd1 " << params.Nd1 << ", Na1 " << params.Na1
                          << ", Ef " << Ef << ": estimate " << estimate.Balance << " bound " << estimate.ErrorBound
                          << ", extended " << static_cast<double>(balance) << ", reports " << reports.count
                          << (storedOverflow ? ", stored overflow" : "");
        }
        if (estimate.ErrorBound > 0.0)
            worstShare = std::max(worstShare, error / estimate.ErrorBound);
    }
    EXPECT_EQ(failures, 0);
    // Most samples must be decided by the estimate, or the test proves little.
    EXPECT_GT(usable, BoundSampleCount / 2);
    RecordProperty("usable", usable);
    RecordProperty("worstShareOfBound", std::to_string(static_cast<double>(worstShare)));
}

TEST(ChargeBalanceEstimate, UnusableNearTheExponentialsLimitsAndTheDoubleRange)
{
    const TDopingParams params{0, 0, 1e16, 1e10};
    TBandState band = EvaluateBandModel(300, params);
    const double kT = BoltzmannK * band.T;
    EXPECT_TRUE(EstimateChargeBalance(band, params, 0.5).Usable);
    // Donor exponent (Ef - Ed)/kT at the overflow threshold: the report must come from the extended path.
    band.Ed = 0.5 - ExpOverflowThreshold * kT;
    EXPECT_FALSE(EstimateChargeBalance(band, params, 0.5).Usable);
    // Hole exponent -Ef/kT at the underflow threshold: 0 or not depends on the last bit.
    band = EvaluateBandModel(300, params);
    EXPECT_FALSE(EstimateChargeBalance(band, params, -ExpUnderflowThreshold * kT).Usable);
    // Concentrations near the double range: a stored value may overflow.
    EXPECT_FALSE(EstimateChargeBalance(band, {0, 0, DBL_MAX, 1e10}, 0.5).Usable);
    EXPECT_FALSE(EstimateChargeBalance(band, {0, 0, 1e16, -1e301}, 0.5).Usable);
}

TEST(IonizedFraction, ExactlyOneBelowTheFullOccupancyExponent)
{
    // Exponents on both sides of -44.5: the fraction equals 1 / (e^x + 1)
    // computed in full, and is exactly 1 below the cut.
    const double T = 300;
    const long double kT = static_cast<long double>(BoltzmannK) * T;
    TExpOverflowCounter reports;
    for (double x = -46.0; x <= -43.0; x += 1.0 / 64) {
        const double Ef = static_cast<double>(x * kT);
        const double exponent = static_cast<double>(static_cast<long double>(Ef) / kT);
        const long double full = 1.0L / (ExpExtended(exponent) + 1.0L);
        const long double fraction = IonizedDonorFractionExtended(0.0, Ef, T, reports);
        EXPECT_EQ(fraction, full) << "exponent " << exponent;
        if (exponent <= -44.5) {
            EXPECT_EQ(fraction, 1.0L) << "exponent " << exponent;
        }
    }
    EXPECT_EQ(reports.count, 0);
}

} // namespace
} // namespace sc
