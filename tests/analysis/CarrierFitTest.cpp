// Fits to synthetic measurements: recovery of known parameters with and
// without noise, the coverage of the standard errors, and the ill-posed fits.
#include "CarrierFit.h"
#include "FitTestData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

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
    const int energy = c.carrier == TCarrier::Electrons ? 0 : 1;
    const int other = 1 - energy;
    setup.Free = {true, true, true, true};
    setup.Free[static_cast<std::size_t>(other)] = false;
    ParameterValue(setup.Values, other) = ParameterValue(c.truth, other);
    return setup;
}

// The fit-scale distance from the truth in standard errors.
double ErrorInSigmas(const TFitResult& r, std::size_t k, const TDopingParams& truth)
{
    const int index = r.FreeIndices[k];
    const double fitted = ParameterValue(r.Best, index);
    const double exact = ParameterValue(truth, index);
    const double difference = IsEnergyParameter(index) ? fitted - exact : std::log(fitted / exact);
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

} // namespace
} // namespace sc
