// SPDX-License-Identifier: GPL-3.0-or-later
// The fit as a scientist relies on it, on measurements made from the
// reference model: from the automatic start and from far starts it reaches
// the global minimum (no point of a brute-force scan lies lower), with
// chi-square per degree of freedom near 1, the truth within four standard
// errors and profile intervals that agree with the standard errors where the
// profile is parabolic; a gross outlier is flagged by the chi-square
// probability, and a parameter the data do not determine is named.
#include "analysis/CarrierFit.h"
#include "tests/common/FitTestData.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace sc {
namespace {

using sc::testing::SyntheticPoints;

// 25 points between 20 K and 500 K, uncertainties given.
constexpr double LowestT = 20.0;
constexpr double HighestT = 500.0;
constexpr int PointCount = 25;

const TDopingParams Defaults{39.0, 45.0, 1e16, 1e10};

TFitSetup SetupFor(TCarrier carrier)
{
    TFitSetup setup;
    setup.Carrier = carrier;
    setup.Values = Defaults;
    setup.Free = DefaultFreeParameters(carrier);
    return setup;
}

// A user start: the majority level's depth, the majority and the minority concentration.
struct FarStart {
    double energy, majority, minority;
};

TFitSetup StartingFrom(TFitSetup setup, const FarStart& start)
{
    const bool n = setup.Carrier == TCarrier::Electrons;
    ParameterValue(setup.Values, n ? TFitParameter::DeltaEd1 : TFitParameter::DeltaEa1) = start.energy;
    ParameterValue(setup.Values, n ? TFitParameter::Nd1 : TFitParameter::Na1) = start.majority;
    ParameterValue(setup.Values, n ? TFitParameter::Na1 : TFitParameter::Nd1) = start.minority;
    for (const TFitParameter parameter : FitParameters)
        setup.StartGiven[ParameterIndex(parameter)] = setup.Free[ParameterIndex(parameter)];
    return setup;
}

// The fit-scale distance of a fitted value from a value, in standard errors.
double DistanceInSigmas(const TFitResult& r, std::size_t k, double value)
{
    const auto parameter = static_cast<TFitParameter>(r.FreeIndices[k]);
    const double fitted = ParameterValue(r.Best, parameter);
    const double difference = IsEnergyParameter(parameter) ? fitted - value : std::log(fitted / value);
    return std::fabs(difference) / r.LogStdError[k];
}

struct TrustCase {
    const char* name;
    TCarrier carrier;
    TDopingParams truth;
    double noise;
    std::optional<FarStart> start;
};

class TrustedFit : public ::testing::TestWithParam<TrustCase> {};

TEST_P(TrustedFit, ReachesTheTruthWithHonestErrors)
{
    const TrustCase& c = GetParam();
    const auto points = SyntheticPoints(c.truth, c.carrier, LowestT, HighestT, PointCount, c.noise, 11, true);
    const TFitSetup setup = c.start ? StartingFrom(SetupFor(c.carrier), *c.start) : SetupFor(c.carrier);
    const TFitResult r = FitCarrierDensity(points, setup);
    ASSERT_TRUE(r.Converged()) << r.Reason;
    EXPECT_GT(r.ReducedChiSquare, 0.3);
    EXPECT_LT(r.ReducedChiSquare, 2.0);
    EXPECT_GT(r.PValue, ModelRejectionProbability);
    EXPECT_FALSE(ModelRejected(r));
    EXPECT_GE(r.StartsAtBest, 1);
    EXPECT_LE(r.StartsAtBest, r.StartsTried);
    for (std::size_t k = 0; k < r.FreeIndices.size(); ++k) {
        const auto parameter = static_cast<TFitParameter>(r.FreeIndices[k]);
        SCOPED_TRACE(std::string(FitParameterNames[ParameterIndex(parameter)]));
        EXPECT_LT(DistanceInSigmas(r, k, ParameterValue(c.truth, parameter)), 4.0)
            << ParameterValue(r.Best, parameter) << " ± " << r.StdError[k];
        // The profile interval holds the value and spans about two standard errors.
        ASSERT_TRUE(r.Interval[k].Lo && r.Interval[k].Hi);
        const double value = ParameterValue(r.Best, parameter);
        EXPECT_LT(*r.Interval[k].Lo, value);
        EXPECT_GT(*r.Interval[k].Hi, value);
        const double width = DistanceInSigmas(r, k, *r.Interval[k].Lo) + DistanceInSigmas(r, k, *r.Interval[k].Hi);
        EXPECT_GT(width, 2.0 * 0.8);
        EXPECT_LT(width, 2.0 * 1.25);
    }
}

constexpr FarStart ShallowTinyMajority{5.0, 1e13, 1e17};
constexpr FarStart DeepHugeMajority{150.0, 1e19, 1e10};

INSTANTIATE_TEST_SUITE_P(
    Sets, TrustedFit,
    ::testing::Values(
        TrustCase{"NWeaklyCompensated", TCarrier::Electrons, {45, 45, 1e16, 1e12}, 0.01, std::nullopt},
        TrustCase{"NWeaklyCompensatedFromFar", TCarrier::Electrons, {45, 45, 1e16, 1e12}, 0.01, ShallowTinyMajority},
        TrustCase{"NLightlyCompensated", TCarrier::Electrons, {45, 45, 1e15, 1e13}, 0.02, std::nullopt},
        TrustCase{"NHalfCompensatedFromFar", TCarrier::Electrons, {45, 45, 1e16, 5e15}, 0.01, DeepHugeMajority},
        TrustCase{"PWeaklyCompensated", TCarrier::Holes, {39, 45, 1e12, 1e16}, 0.01, std::nullopt},
        TrustCase{"PWeaklyCompensatedFromFar", TCarrier::Holes, {39, 45, 1e12, 1e16}, 0.02, DeepHugeMajority},
        TrustCase{"PThousandthCompensated", TCarrier::Holes, {39, 45, 1e12, 1e15}, 0.02, std::nullopt},
        TrustCase{"PHalfCompensatedFromFar", TCarrier::Holes, {39, 45, 5e14, 1e15}, 0.01, ShallowTinyMajority}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.name); });

// The box scanned for the lowest chi-square: the majority level's depth (meV)
// and ln of the majority and minority concentrations.
struct ScanBox {
    double lo[3];
    double hi[3];
};

double ChiSquareAt(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup, const double (&x)[3])
{
    const bool n = setup.Carrier == TCarrier::Electrons;
    TDopingParams params = setup.Values;
    ParameterValue(params, n ? TFitParameter::DeltaEd1 : TFitParameter::DeltaEa1) = x[0];
    ParameterValue(params, n ? TFitParameter::Nd1 : TFitParameter::Na1) = std::exp(x[1]);
    ParameterValue(params, n ? TFitParameter::Na1 : TFitParameter::Nd1) = std::exp(x[2]);
    double sum = 0.0;
    for (const TMeasuredPoint& p : points) {
        const double r =
            (std::log(p.Density) - ModelLogDensity(p.T, params, setup.Carrier)) / (*p.Uncertainty / p.Density);
        sum += r * r;
    }
    return sum;
}

// The lowest chi-square on a grid over the box, the grid laid again around
// the lowest few points, level after level.
double LowestScannedChiSquare(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup, const ScanBox& box)
{
    constexpr int Steps = 9;
    constexpr std::size_t Kept = 3;
    constexpr int Levels = 5;
    std::vector<ScanBox> boxes{box};
    double lowest = std::numeric_limits<double>::infinity();
    for (int level = 0; level < Levels; ++level) {
        std::vector<std::pair<double, ScanBox>> found;
        for (const ScanBox& b : boxes) {
            double step[3];
            for (int d = 0; d < 3; ++d)
                step[d] = (b.hi[d] - b.lo[d]) / (Steps - 1);
            for (int i = 0; i < Steps; ++i)
                for (int j = 0; j < Steps; ++j)
                    for (int k = 0; k < Steps; ++k) {
                        const double x[3] = {b.lo[0] + i * step[0], b.lo[1] + j * step[1], b.lo[2] + k * step[2]};
                        const double chiSquare = ChiSquareAt(points, setup, x);
                        lowest = std::min(lowest, chiSquare);
                        ScanBox around;
                        for (int d = 0; d < 3; ++d) {
                            around.lo[d] = x[d] - step[d];
                            around.hi[d] = x[d] + step[d];
                        }
                        found.emplace_back(chiSquare, around);
                    }
        }
        std::partial_sort(found.begin(), found.begin() + Kept, found.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
        boxes.clear();
        for (std::size_t i = 0; i < Kept; ++i)
            boxes.push_back(found[i].second);
    }
    return lowest;
}

struct ScanCase {
    const char* name;
    TCarrier carrier;
    TDopingParams truth;
};

class GlobalMinimum : public ::testing::TestWithParam<ScanCase> {};

TEST_P(GlobalMinimum, NoScannedPointLiesLower)
{
    const ScanCase& c = GetParam();
    const auto points = SyntheticPoints(c.truth, c.carrier, LowestT, HighestT, PointCount, 0.01, 2, true);
    const TFitSetup setup = SetupFor(c.carrier);
    const TFitResult r = FitCarrierDensity(points, setup);
    ASSERT_TRUE(r.Converged()) << r.Reason;
    const ScanBox box{{5.0, std::log(1e13), std::log(1e8)}, {150.0, std::log(1e18), std::log(1e17)}};
    const double scanned = LowestScannedChiSquare(points, setup, box);
    EXPECT_LE(r.ChiSquare, scanned) << "the fit stopped at chi^2 " << r.ChiSquare;
}

INSTANTIATE_TEST_SUITE_P(WeaklyCompensated, GlobalMinimum,
                         ::testing::Values(ScanCase{"NType", TCarrier::Electrons, {45, 45, 1e16, 1e12}},
                                           ScanCase{"PType", TCarrier::Holes, {39, 45, 1e12, 1e16}}),
                         [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(ModelVerdict, AGrossOutlierFailsTheChiSquareTest)
{
    auto points =
        SyntheticPoints({45, 45, 1e16, 1e14}, TCarrier::Electrons, LowestT, HighestT, PointCount, 0.01, 4, true);
    const TFitSetup setup = SetupFor(TCarrier::Electrons);
    const TFitResult clean = FitCarrierDensity(points, setup);
    ASSERT_TRUE(clean.Converged()) << clean.Reason;
    EXPECT_FALSE(ModelRejected(clean)) << "p = " << clean.PValue;
    EXPECT_TRUE(OutlyingPoints(clean).empty());

    points[12].Density *= 3.0;
    const TFitResult r = FitCarrierDensity(points, setup);
    EXPECT_TRUE(r.Converged()) << r.Reason;
    EXPECT_LT(r.PValue, ModelRejectionProbability);
    EXPECT_TRUE(ModelRejected(r));
    const std::vector<TFittedPoint> outlying = OutlyingPoints(r);
    ASSERT_FALSE(outlying.empty());
    EXPECT_TRUE(
        std::any_of(outlying.begin(), outlying.end(), [&](const TFittedPoint& p) { return p.T == points[12].T; }));

    // Without uncertainties chi-square has no probability.
    for (TMeasuredPoint& p : points)
        p.Uncertainty.reset();
    const TFitResult unweighted = FitCarrierDensity(points, setup);
    EXPECT_TRUE(std::isnan(unweighted.PValue));
    EXPECT_FALSE(ModelRejected(unweighted));
}

// The acceptor level of an n-type sample: whatever valley the data fall into,
// the fit is not accepted and its reason names the level.
TEST(UndeterminedParameter, AFreeAcceptorLevelOnNTypeDataIsNamed)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const auto points =
            SyntheticPoints({45, 45, 1e16, 1e12}, TCarrier::Electrons, LowestT, HighestT, PointCount, 0.01, seed, true);
        TFitSetup setup = SetupFor(TCarrier::Electrons);
        setup.Free = {true, true, true, true};
        const TFitResult r = FitCarrierDensity(points, setup);
        EXPECT_FALSE(r.Converged()) << r.Best.DeltaEa1;
        EXPECT_NE(r.Reason.find("DeltaEa1"), std::string::npos) << r.Reason;
        const std::vector<TFitParameter>& named = r.ReasonParts.Parameters;
        EXPECT_NE(std::find(named.begin(), named.end(), TFitParameter::DeltaEa1), named.end()) << r.Reason;
        // Its start was the option's default, not a guess.
        EXPECT_EQ(r.StartSource[ParameterIndex(TFitParameter::DeltaEa1)], TStartSource::Default);
        EXPECT_EQ(r.StartSource[ParameterIndex(TFitParameter::DeltaEd1)], TStartSource::Guessed);
    }
}

} // namespace
} // namespace sc
