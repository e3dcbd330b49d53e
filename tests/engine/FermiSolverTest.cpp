// SPDX-License-Identifier: GPL-3.0-or-later
// The neutrality solver against reference results (5 significant digits,
// pass counts exact), its termination where no trial level can meet the
// tolerance, and the exponential-overflow reports it causes.
#include "engine/FermiSolver.h"

#include "engine/Sweep.h"
#include "tests/common/TestSupport.h"

#include <cmath>
#include <set>

namespace sc {
namespace {

using sc::testing::RelativelyNear;
using sc::testing::SignificantDigits;

// Fields in order DeltaEd1, DeltaEa1, Nd1, Na1; the default doping shared by the Defaults suite
// and the solver and overflow tests below.
const TDopingParams DefaultParams{39.0, 45.0, 1e16, 1e10};

// One row of reference values for one doping set at one temperature; only the fields that are
// quoted are compared.
struct SolverCase {
    const char* name;
    TDopingParams params;
    double T;
    double Ef, n, p, NdPlus, NaMinus; // NaN: not quoted
    int passes;                       // 0: not quoted
};

// NaN marks a value that is not quoted; ExpectQuoted must test it with isnan, because every
// comparison with NaN is false.
constexpr double NotQuoted = NAN;

class SolverReference : public ::testing::TestWithParam<SolverCase> {};

// Skips unquoted values; otherwise requires agreement to 5 significant digits, labelling any
// failure with `what`.
void ExpectQuoted(const char* what, double actual, double expected)
{
    if (std::isnan(expected))
        return;
    EXPECT_TRUE(RelativelyNear(actual, expected, SignificantDigits(5))) << what;
}

// Every quoted case must converge without a single exponential-overflow report; the pass count is
// compared exactly, and only when it is nonzero.
TEST_P(SolverReference, MatchesQuotedSolution)
{
    const SolverCase& c = GetParam();
    TExpOverflowCounter overflow;
    // The band model is evaluated at the case's temperature and the same doping set is handed to
    // the solver.
    const TFermiSolution s = SolveFermiLevel(EvaluateBandModel(c.T, c.params), c.params, overflow);
    EXPECT_EQ(s.Status, TSolverStatus::Converged);
    ExpectQuoted("Ef", s.Ef, c.Ef);
    ExpectQuoted("n", s.n, c.n);
    ExpectQuoted("p", s.p, c.p);
    ExpectQuoted("NdPlus", s.NdPlus, c.NdPlus);
    ExpectQuoted("NaMinus", s.NaMinus, c.NaMinus);
    if (c.passes != 0) {
        EXPECT_EQ(s.Passes, c.passes);
    }
    EXPECT_EQ(overflow.count, 0);
}

const TDopingParams Compensated{39.0, 45.0, 1e16, 1e16};
const TDopingParams Undoped{0.0, 0.0, 0.0, 0.0};
const TDopingParams PType{39.0, 45.0, 1e10, 1e16};
const TDopingParams LevelsOnEdges{0.0, 0.0, 1e16, 1e10};

// The default doping over the temperature range of a sweep, 10 to 1000 K, with every pass count
// quoted.
INSTANTIATE_TEST_SUITE_P(
    Defaults, SolverReference,
    ::testing::Values(SolverCase{"T10", DefaultParams, 10, 1.1428, 639.48, 0.0, 9.9999e9, 1.0000e10, 25},
                      SolverCase{"T50", DefaultParams, 50, 1.1412, 5.9720e14, 6.5370e-98, 5.9721e14, 1.0000e10, 40},
                      SolverCase{"T100", DefaultParams, 100, 1.1205, 6.1651e15, 6.6448e-39, 6.1651e15, 1.0000e10, 43},
                      SolverCase{"T300", DefaultParams, 300, 0.96491, 9.9067e15, 630.70, 9.9067e15, 1.0000e10, 41},
                      SolverCase{"T600", DefaultParams, 600, 0.66008, 1.0067e16, 8.2616e13, 9.9841e15, 9.9999e9, 40},
                      SolverCase{"T1000", DefaultParams, 1000, 0.47511, 2.6101e17, 2.5115e17, 9.8602e15, 9.9325e9, 45}),
    [](const auto& info) { return std::string(info.param.name); });

// Cases with passes 1 are accepted at the first midpoint; LevelsOnEdges quotes 0 passes, so its
// pass count is left unchecked.
INSTANTIATE_TEST_SUITE_P(
    OtherDoping, SolverReference,
    ::testing::Values(
        // Fully ionized donors and acceptors cancel: the first midpoint is accepted.
        SolverCase{"Compensated_T10", Compensated, 10, 0.58496, NotQuoted, NotQuoted, NotQuoted, NotQuoted, 1},
        SolverCase{"Compensated_T300", Compensated, 300, 0.57211, NotQuoted, NotQuoted, NotQuoted, NotQuoted, 18},
        // n and p of order 1e-279 already meet the absolute tolerance at midgap.
        SolverCase{"Undoped_T10", Undoped, 10, 0.58496, NotQuoted, NotQuoted, NotQuoted, NotQuoted, 1},
        SolverCase{"Undoped_T300", Undoped, 300, 0.57216, 2.4996e9, 2.4996e9, NotQuoted, NotQuoted, 20},
        SolverCase{"PType_T300", PType, 300, 0.17932, 628.28, 9.9449e15, NotQuoted, 9.9449e15, 40},
        SolverCase{"LevelsOnEdges_T300", LevelsOnEdges, 300, 0.96510, 9.9791e15, NotQuoted, NotQuoted, NotQuoted, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Compensated at 10 K is accepted on its first trial, so Ef must equal Eg / 2 exactly, with no
// tolerance.
TEST(Solver, FirstMidpointAtLowTemperatureIsHalfTheGap)
{
    TExpOverflowCounter overflow;
    const TBandState band = EvaluateBandModel(10, Compensated);
    EXPECT_EQ(SolveFermiLevel(band, Compensated, overflow).Ef, band.Eg / 2);
}

// The tolerance accepts a level whose balance is not zero: at 300 K the default set leaves about
// -2.17e4, checked to 3 digits.
TEST(Solver, AcceptedLevelLeavesSmallNonzeroBalance)
{
    TExpOverflowCounter overflow;
    const TBandState band = EvaluateBandModel(300, DefaultParams);
    const TFermiSolution s = SolveFermiLevel(band, DefaultParams, overflow);
    const double balance = static_cast<double>(ChargeBalance({s.n, s.p, s.NdPlus, s.NaMinus}));
    EXPECT_TRUE(RelativelyNear(balance, -2.17e4, SignificantDigits(3)));
}

// The temperatures of a full sweep at which the solver ended with `status`.
std::set<int> TemperaturesWithStatus(const TDopingParams& params, TSolverStatus status, int* maxPasses = nullptr)
{
    // One counter collects the reports of the whole sweep; callers here do not check it.
    std::set<int> temperatures;
    TExpOverflowCounter overflow;
    for (int T = 10; T <= 1000; ++T) {
        const TFermiSolution s = SolveFermiLevel(EvaluateBandModel(T, params), params, overflow);
        if (s.Status == status)
            temperatures.insert(T);
        // maxPasses is only raised, never reset, so the caller must initialise it.
        if (maxPasses && s.Passes > *maxPasses)
            *maxPasses = s.Passes;
    }
    return temperatures;
}

// Inclusive at both ends: Span(96, 1000) holds 905 temperatures.
std::set<int> Span(int first, int last)
{
    std::set<int> s;
    for (int T = first; T <= last; ++T)
        s.insert(T);
    return s;
}

// Donors at 1e20 push the neutral level above Ec at every temperature from 96 K on, and never
// below Ev.
TEST(SolverTermination, NeutralLevelAboveConductionBand)
{
    const TDopingParams heavyDonors{39.0, 45.0, 1e20, 1e10};
    EXPECT_EQ(TemperaturesWithStatus(heavyDonors, TSolverStatus::AboveConductionBand), Span(96, 1000));
    EXPECT_TRUE(TemperaturesWithStatus(heavyDonors, TSolverStatus::BelowValenceBand).empty());
}

// Between 169 and 613 K the level lies below Ev; the upper bound is halved through the subnormals
// until it reaches 0, which takes between 1000 and 1100 passes.
TEST(SolverTermination, NeutralLevelBelowValenceBandEndsAfterHalvingThroughSubnormals)
{
    const TDopingParams heavyAcceptors{39.0, 45.0, 1e10, 1e20};
    int maxPasses = 0;
    EXPECT_EQ(TemperaturesWithStatus(heavyAcceptors, TSolverStatus::BelowValenceBand, &maxPasses), Span(169, 613));
    EXPECT_GT(maxPasses, 1000) << "the upper bound halves down to 0";
    EXPECT_LT(maxPasses, 1100);
}

// Only at 17, 18, 21 and 23 K does no double meet the tolerance; even then the returned Ef stays
// strictly inside the gap.
TEST(SolverTermination, RootInsideGapButNoDoubleMeetsTolerance)
{
    const TDopingParams heavyCompensated{39.0, 45.0, 1e19, 5e18};
    EXPECT_EQ(TemperaturesWithStatus(heavyCompensated, TSolverStatus::NoLevelWithinTolerance),
              (std::set<int>{17, 18, 21, 23}));
    EXPECT_TRUE(TemperaturesWithStatus(heavyCompensated, TSolverStatus::AboveConductionBand).empty());
    TExpOverflowCounter overflow;
    const TBandState band = EvaluateBandModel(17, heavyCompensated);
    const TFermiSolution s = SolveFermiLevel(band, heavyCompensated, overflow);
    EXPECT_GT(s.Ef, band.Ev);
    EXPECT_LT(s.Ef, band.Ec);
}

TEST(SolverOverflow, DeepDonorReportsOnTheFirstTrialAt10And11K)
{
    const TDopingParams deepDonor{1300.0, 45.0, 1e16, 1e10};
    // A fresh counter for each temperature makes the count that of one solve: exactly one report
    // at 10 and 11 K, none above, and convergence at every temperature regardless.
    for (int T = 10; T <= 1000; ++T) {
        TExpOverflowCounter overflow;
        const TFermiSolution s = SolveFermiLevel(EvaluateBandModel(T, deepDonor), deepDonor, overflow);
        EXPECT_EQ(overflow.count, T <= 11 ? 1 : 0) << "at " << T << " K";
        EXPECT_EQ(s.Status, TSolverStatus::Converged);
    }
}

} // namespace
} // namespace sc
