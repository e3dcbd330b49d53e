// SPDX-License-Identifier: GPL-3.0-or-later
// Fits to synthetic measurements: recovery of known parameters with and
// without noise, the coverage of the standard errors, and the ill-posed fits.
#include "analysis/CarrierFit.h"

#include "tests/common/FitTestData.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <future>

namespace sc {
namespace {

using sc::testing::SyntheticPoints;

struct RecoveryCase {
    const char* name;
    TCarrier carrier;
    TDopingParams truth;
    double tMin, tMax;
    int count;
};

TFitSetup SetupFor(const RecoveryCase& c)
{
    TFitSetup setup;
    setup.Carrier = c.carrier;
    setup.Values = TDopingParams{39.0, 45.0, 1e16, 1e10};
    // The other carrier's level stays fixed at its true depth.
    const TFitParameter other = c.carrier == TCarrier::Electrons ? TFitParameter::DeltaEa1 : TFitParameter::DeltaEd1;
    setup.Free = {true, true, true, true};
    setup.Free[ParameterIndex(other)] = false;
    ParameterValue(setup.Values, other) = ParameterValue(c.truth, other);
    return setup;
}

// The fit-scale distance from the truth in standard errors.
double ErrorInSigmas(const TFitResult& r, std::size_t k, const TDopingParams& truth)
{
    const auto parameter = static_cast<TFitParameter>(r.FreeIndices[k]);
    const double fitted = ParameterValue(r.Best, parameter);
    const double exact = ParameterValue(truth, parameter);
    const double difference = IsEnergyParameter(parameter) ? fitted - exact : std::log(fitted / exact);
    return std::fabs(difference) / r.LogStdError[k];
}

class FitRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(FitRecovery, NoiselessDataGiveTheTruthBack)
{
    const RecoveryCase& c = GetParam();
    const auto points = SyntheticPoints(c.truth, c.carrier, c.tMin, c.tMax, c.count, 0.0, 1, false);
    const TFitResult r = FitCarrierDensity(points, SetupFor(c));
    ASSERT_TRUE(r.Converged()) << r.Reason;
    for (int index : r.FreeIndices)
        EXPECT_TRUE(sc::testing::RelativelyNear(ParameterValue(r.Best, index), ParameterValue(c.truth, index), 1e-6))
            << FitParameterNames[static_cast<std::size_t>(index)] << " after " << r.Iterations << " iterations";
}

TEST_P(FitRecovery, NoisyDataLieWithinThreeStandardErrors)
{
    const RecoveryCase& c = GetParam();
    for (bool withUncertainty : {false, true}) {
        const auto points = SyntheticPoints(c.truth, c.carrier, c.tMin, c.tMax, c.count, 0.02, 7, withUncertainty);
        const TFitResult r = FitCarrierDensity(points, SetupFor(c));
        ASSERT_TRUE(r.Converged()) << r.Reason;
        for (std::size_t k = 0; k < r.FreeIndices.size(); ++k)
            EXPECT_LT(ErrorInSigmas(r, k, c.truth), 3.0)
                << FitParameterNames[static_cast<std::size_t>(r.FreeIndices[k])] << " fitted "
                << ParameterValue(r.Best, r.FreeIndices[k]) << " ± " << r.StdError[k]
                << (withUncertainty ? " (uncertainties given)" : " (errors from scatter)");
    }
}

INSTANTIATE_TEST_SUITE_P(
    ParameterSets, FitRecovery,
    ::testing::Values(
        RecoveryCase{"ShallowDonorLightlyCompensated", TCarrier::Electrons, {45, 45, 1e16, 1e14}, 20, 400, 30},
        RecoveryCase{"ShallowDonorHalfCompensated", TCarrier::Electrons, {45, 45, 1e16, 5e15}, 25, 400, 30},
        RecoveryCase{"DeepDonor", TCarrier::Electrons, {150, 45, 1e15, 2e13}, 60, 500, 25},
        RecoveryCase{"HeavyDonor", TCarrier::Electrons, {30, 45, 1e18, 1e16}, 20, 500, 40},
        RecoveryCase{"LightDonorIntoIntrinsic", TCarrier::Electrons, {54, 45, 1e14, 1e12}, 12, 700, 35},
        RecoveryCase{"ShallowAcceptor", TCarrier::Holes, {39, 45, 1e14, 1e16}, 20, 400, 30},
        RecoveryCase{"CompensatedAcceptor", TCarrier::Holes, {39, 60, 1e16, 5e16}, 30, 450, 30},
        RecoveryCase{"DeepAcceptor", TCarrier::Holes, {39, 160, 1e13, 1e15}, 60, 500, 20}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) { return std::string(info.param.name); });

// Over many noisy replicas the 1σ intervals hold the truth about 68 % of the time.
TEST(FitCoverage, OneSigmaIntervalsHoldTheTruthTwoThirdsOfTheTime)
{
    const RecoveryCase c{"ShallowDonorLightlyCompensated", TCarrier::Electrons, {45, 45, 1e16, 1e14}, 20, 400, 20};
    constexpr int Replicas = 200;
    std::vector<int> inside(3, 0);
    for (int seed = 1; seed <= Replicas; ++seed) {
        const auto points =
            SyntheticPoints(c.truth, c.carrier, c.tMin, c.tMax, c.count, 0.02, static_cast<unsigned>(seed), true);
        const TFitResult r = FitCarrierDensity(points, SetupFor(c));
        ASSERT_TRUE(r.Converged()) << "seed " << seed << ": " << r.Reason;
        for (std::size_t k = 0; k < 3; ++k)
            inside[k] += ErrorInSigmas(r, k, c.truth) <= 1.0 ? 1 : 0;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        const double coverage = 100.0 * inside[k] / Replicas;
        std::printf("coverage of %s: %.1f %%\n",
                    std::string(FitParameterNames[static_cast<std::size_t>(k == 0 ? 0 : k + 1)]).c_str(), coverage);
        EXPECT_GE(coverage, 60.0);
        EXPECT_LE(coverage, 76.0);
    }
}

struct IllPosedCase {
    const char* name;
    std::vector<TMeasuredPoint> points;
    std::array<bool, FitParameterCount> free;
    int maxIterations;
    TFitOutcome outcome;
    const char* reason; // the reason's exact text, or its start when it ends in "(correlation "
    TFitReasonKind reasonKind;
};

std::vector<TMeasuredPoint> ShallowDonorPoints(double tMin, double tMax, int count)
{
    return SyntheticPoints(TDopingParams{45, 45, 1e16, 1e14}, TCarrier::Electrons, tMin, tMax, count, 0.02, 3, false);
}

class IllPosedFit : public ::testing::TestWithParam<IllPosedCase> {};

TEST_P(IllPosedFit, SaysWhichAndKeepsTheBestValues)
{
    const IllPosedCase& c = GetParam();
    TFitSetup setup;
    setup.Values = TDopingParams{39, 45, 1e16, 1e10};
    setup.Free = c.free;
    setup.MaxIterations = c.maxIterations;
    const TFitResult r = FitCarrierDensity(c.points, setup);
    EXPECT_EQ(r.Outcome, c.outcome);
    EXPECT_FALSE(r.Converged());
    const std::string reason(c.reason);
    if (reason.ends_with("(correlation "))
        EXPECT_EQ(r.Reason.substr(0, reason.size()), reason) << r.Reason;
    else
        EXPECT_EQ(r.Reason, reason);
    // The reason in parts names the parameters its words name, in their order.
    EXPECT_EQ(r.ReasonParts.Kind, c.reasonKind);
    EXPECT_EQ(r.ReasonParts.Parameters.size(), c.reasonKind == TFitReasonKind::None          ? 0u
                                               : c.reasonKind == TFitReasonKind::Inseparable ? 2u
                                                                                             : 1u);
    std::size_t from = 0;
    for (const TFitParameter parameter : r.ReasonParts.Parameters) {
        from = r.Reason.find(FitParameterNames[ParameterIndex(parameter)], from);
        EXPECT_NE(from, std::string::npos) << FitParameterNames[ParameterIndex(parameter)] << " in " << r.Reason;
    }
    // The best values so far are reported with their points, and never a negative dof.
    EXPECT_EQ(r.Points.size(), c.points.size());
    EXPECT_TRUE(std::isfinite(r.ChiSquare));
    EXPECT_EQ(r.Dof, std::max(0, static_cast<int>(c.points.size()) - 3));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IllPosedFit,
    ::testing::Values(IllPosedCase{"TooFewPoints",
                                   ShallowDonorPoints(20, 400, 3),
                                   {true, false, true, true},
                                   200,
                                   TFitOutcome::TooFewPoints,
                                   "too few points: 3 measured points for 3 free parameters (at least 4 are needed)",
                                   TFitReasonKind::None},
                      IllPosedCase{"FewerPointsThanParameters",
                                   ShallowDonorPoints(20, 400, 2),
                                   {true, false, true, true},
                                   200,
                                   TFitOutcome::TooFewPoints,
                                   "too few points: 2 measured points for 3 free parameters (at least 4 are needed)",
                                   TFitReasonKind::None},
                      IllPosedCase{"OneTemperatureOnly",
                                   std::vector<TMeasuredPoint>(5, TMeasuredPoint{100, 1e15, {}, 1}),
                                   {true, false, true, true},
                                   200,
                                   TFitOutcome::Undetermined,
                                   "the data do not determine Na1: the fitted density does not depend on it",
                                   TFitReasonKind::NotDependent},
                      IllPosedCase{"MinorityLevelOfAnNTypeSample",
                                   ShallowDonorPoints(20, 400, 20),
                                   {true, true, true, false},
                                   200,
                                   TFitOutcome::Undetermined,
                                   "the data do not determine DeltaEa1: the fitted density does not depend on it",
                                   TFitReasonKind::NotDependent},
                      IllPosedCase{"CompensationFromThePlateauAlone",
                                   ShallowDonorPoints(150, 300, 20),
                                   {true, false, true, true},
                                   200,
                                   TFitOutcome::Undetermined,
                                   "the data do not determine Na1: the fitted density does not depend on it",
                                   TFitReasonKind::NotDependent},
                      IllPosedCase{
                          "IterationLimit",
                          ShallowDonorPoints(20, 400, 20),
                          {true, false, true, true},
                          1,
                          TFitOutcome::NoConvergence,
                          "no convergence: the iteration limit of 1 was reached; chi^2 falls fastest along Na1",
                          TFitReasonKind::IterationLimit}),
    [](const ::testing::TestParamInfo<IllPosedCase>& info) { return std::string(info.param.name); });

TEST(FitSetupErrors, StartsThatCannotBeUsed)
{
    const auto points = ShallowDonorPoints(20, 400, 10);
    TFitSetup setup;
    setup.Values = TDopingParams{39, 45, 1e16, 1e10};
    EXPECT_THROW_MSG(FitCarrierDensity(points, setup), FitSetupError, "no free parameter to fit");

    setup.Free = {true, false, true, true};
    setup.StartGiven = {false, false, true, false};
    setup.Values.Nd1 = 0.0;
    EXPECT_THROW_MSG(FitCarrierDensity(points, setup), FitSetupError,
                     "the start value of Nd1 must lie between 1 and 5e22 cm^-3");
    setup.Values.Nd1 = 1e16;
    setup.StartGiven = {true, false, false, false};
    setup.Values.DeltaEd1 = -5.0;
    EXPECT_THROW_MSG(FitCarrierDensity(points, setup), FitSetupError,
                     "the start value of DeltaEd1 must lie between 0 and 1170 meV");
    setup.Values.DeltaEd1 = 39.0;
    setup.Free = {true, false, true, false};
    setup.Values.Na1 = -1.0;
    EXPECT_THROW_MSG(FitCarrierDensity(points, setup), FitSetupError, "the fixed value of Na1 must not be negative");
}

// Cancelling from another thread ends a fit that would run for seconds, and a
// flag set before the start stops it before it evaluates the model.
TEST(FitCancel, AnotherThreadStopsTheFit)
{
    const auto points = ShallowDonorPoints(20, 400, 5000);
    std::atomic<bool> cancel{false};
    TFitSetup setup;
    setup.Values = TDopingParams{39, 45, 1e16, 1e10};
    setup.Free = {true, false, true, true};
    setup.Cancel = &cancel;
    auto fit = std::async(std::launch::async, [&] { return FitCarrierDensity(points, setup); });
    cancel = true;
    EXPECT_THROW_MSG(fit.get(), FitCancelledError, "the fit was cancelled");
    EXPECT_THROW_MSG(FitCarrierDensity(points, setup), FitCancelledError, "the fit was cancelled");
}

} // namespace
} // namespace sc
