// SPDX-License-Identifier: GPL-3.0-or-later
// Fits with the general model: heavily doped Si:P (Fermi-Dirac carriers,
// donor factor 2, a deep donor held fixed) made by the general model's
// reference is recovered exactly by the same model, while each option left
// out misfits it and the sweep's model puts the donor level measurably
// deeper; the analytic Jacobian agrees with finite differences of the
// model; a model outside the domain is refused before the fit starts.
#include "analysis/CarrierFit.h"
#include "analysis/FitScaling.h"
#include "analysis/GslFitProblem.h"
#include "tests/common/FitTestData.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace sc {
namespace {

using sc::testing::HeavyPhosphorus;
using sc::testing::RelativelyNear;
using sc::testing::SyntheticPoints;

const TDopingParams Truth{45.0, 45.0, 1e18, 1e16};

std::vector<TMeasuredPoint> HeavyPhosphorusPoints()
{
    return SyntheticPoints(Truth, HeavyPhosphorus(), TCarrier::Electrons, 20.0, 500.0, 25);
}

// A fit of n with ed, nd, na free from the default start, or of ed alone with the concentrations known.
TFitSetup SetupWith(const TModelChoice& model, bool depthOnly = false)
{
    TFitSetup setup;
    setup.Carrier = TCarrier::Electrons;
    setup.Free = {true, false, !depthOnly, !depthOnly};
    setup.Values = depthOnly ? Truth : TDopingParams{39.0, 45.0, 1e16, 1e10};
    setup.Model = model;
    return setup;
}

TEST(GeneralFit, NoiselessDataOfTheGeneralModelGiveTheTruthBack)
{
    const std::vector<TMeasuredPoint> points = HeavyPhosphorusPoints();
    const TFitResult r = FitCarrierDensity(points, SetupWith(HeavyPhosphorus()));
    ASSERT_TRUE(r.Converged()) << r.Reason;
    for (const int index : r.FreeIndices)
        EXPECT_TRUE(RelativelyNear(ParameterValue(r.Best, index), ParameterValue(Truth, index), 1e-6))
            << FitParameterNames[static_cast<std::size_t>(index)];
    EXPECT_LT(r.ChiSquare, 1e-15);
}

// Each option reaches the model: without any one of them the same data
// cannot be fitted (the truth's chi-square lies below 1e-15).
TEST(GeneralFit, EachOptionLeftOutMisfitsTheData)
{
    const std::vector<TMeasuredPoint> points = HeavyPhosphorusPoints();
    TModelChoice boltzmann = HeavyPhosphorus();
    boltzmann.Statistics = TCarrierStatistics::Boltzmann;
    TModelChoice factorOne = HeavyPhosphorus();
    factorOne.Gd = 1.0;
    TModelChoice withoutDeepDonor = HeavyPhosphorus();
    withoutDeepDonor.ExtraDonors.clear();
    const std::pair<const char*, TModelChoice> variants[] = {
        {"the sweep's model", TModelChoice{}},
        {"Boltzmann statistics", boltzmann},
        {"gd = 1", factorOne},
        {"without the deep donor", withoutDeepDonor},
    };
    for (const auto& [name, model] : variants) {
        const TFitResult r = FitCarrierDensity(points, SetupWith(model));
        EXPECT_GT(r.ChiSquare, 1e-5) << name;
    }
}

// With the concentrations known, the sweep's model (g = 1) fits the donor
// level deeper by about kT ln 2 of the freeze-out temperatures.
TEST(GeneralFit, TheSweepsModelPutsTheDonorLevelMeasurablyDeeper)
{
    const std::vector<TMeasuredPoint> points = HeavyPhosphorusPoints();
    const TFitResult general = FitCarrierDensity(points, SetupWith(HeavyPhosphorus(), true));
    const TFitResult sweeps = FitCarrierDensity(points, SetupWith(TModelChoice{}, true));
    ASSERT_TRUE(general.Converged()) << general.Reason;
    ASSERT_TRUE(sweeps.Converged()) << sweeps.Reason;
    EXPECT_TRUE(RelativelyNear(general.Best.DeltaEd1, Truth.DeltaEd1, 1e-6));
    const double shift = sweeps.Best.DeltaEd1 - Truth.DeltaEd1;
    EXPECT_GT(shift, 1.0) << "meV";
    EXPECT_GT(shift, 5.0 * sweeps.StdError[0]);
}

// The Jacobian's columns in fit coordinates (meV, ln cm^-3) against central
// differences of the model's ln(density) at each point.
struct TJacobianCase {
    const char* Name;
    TCarrier Carrier;
    TDopingParams At;
    TModelChoice Model;
};

TModelChoice Choice(TCarrierStatistics statistics, double gd, double ga, std::vector<TImpuritySpecies> donors,
                    std::vector<TImpuritySpecies> acceptors)
{
    TModelChoice model;
    model.Statistics = statistics;
    model.Gd = gd;
    model.Ga = ga;
    model.ExtraDonors = std::move(donors);
    model.ExtraAcceptors = std::move(acceptors);
    return model;
}

void PrintTo(const TJacobianCase& c, std::ostream* os) { *os << c.Name; }

constexpr TCarrierStatistics FD = TCarrierStatistics::FermiDirac;
constexpr TCarrierStatistics MB = TCarrierStatistics::Boltzmann;

class GeneralFitJacobian : public ::testing::TestWithParam<TJacobianCase> {};

TEST_P(GeneralFitJacobian, AgreesWithFiniteDifferences)
{
    const TJacobianCase& c = GetParam();
    std::vector<TMeasuredPoint> points;
    for (const double T : {15.0, 40.0, 100.0, 300.0, 700.0})
        points.push_back(TMeasuredPoint{T, 1e15, std::nullopt, 1});
    TFitSetup setup;
    setup.Carrier = c.Carrier;
    setup.Free = {true, true, true, true};
    setup.Values = c.At;
    setup.Model = c.Model;
    const TFitProblem problem(points, setup);
    std::vector<double> x;
    for (const TFitParameter parameter : FitParameters)
        x.push_back(ToFitCoordinate(parameter, ParameterValue(c.At, parameter)));
    std::vector<double> signs;
    const TDopingParams params = problem.ParamsAt(x.data(), signs);
    TGslMatrix J = NewMatrix(points.size(), FitParameterCount);
    problem.Evaluate(params, signs, nullptr, J.get());

    constexpr double h = 1e-4;
    for (std::size_t k = 0; k < FitParameterCount; ++k) {
        std::vector<double> up = x, down = x;
        up[k] += h;
        down[k] -= h;
        const TDopingParams upParams = problem.ParamsAt(up.data(), signs);
        const TDopingParams downParams = problem.ParamsAt(down.data(), signs);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double difference = (problem.ModelLog(i, upParams) - problem.ModelLog(i, downParams)) / (2.0 * h);
            const double analytic = gsl_matrix_get(J.get(), i, k);
            EXPECT_NEAR(analytic, difference, 1e-6 * std::fmax(std::fabs(difference), 0.1))
                << FitParameterNames[k] << " at " << points[i].T << " K";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, GeneralFitJacobian,
    ::testing::Values(
        TJacobianCase{"HeavyPhosphorusElectrons", TCarrier::Electrons, {45, 45, 1e18, 1e16}, HeavyPhosphorus()},
        TJacobianCase{"EveryKindOfSpeciesHoles",
                      TCarrier::Holes,
                      {45, 45, 3e15, 1e17},
                      Choice(FD, 2, 4, {{540, 1e15, 2}}, {{160, 5e16, 4}, {45, 2e15, 1}})},
        TJacobianCase{"FactorsUnderBoltzmannStatistics",
                      TCarrier::Electrons,
                      {39, 45, 1e16, 1e13},
                      Choice(MB, 2, 4, {}, {{350, 1e14, 1}})},
        TJacobianCase{
            "LevelAboveTheConductionBand", TCarrier::Electrons, {45, 45, 1e20, 1e17}, Choice(FD, 2, 4, {}, {})}),
    [](const ::testing::TestParamInfo<TJacobianCase>& info) { return std::string(info.param.Name); });

TEST(GeneralFit, AModelOutsideTheDomainIsRefusedBeforeTheFit)
{
    const std::vector<TMeasuredPoint> points = HeavyPhosphorusPoints();
    const std::pair<TModelChoice, const char*> cases[] = {
        {Choice(FD, 0.0, 4, {}, {}), "the degeneracy factors must be finite and above 0"},
        {Choice(FD, 2, 4, {}, {{45, 1e15, NAN}}), "the degeneracy factors must be finite and above 0"},
        {Choice(MB, 2, 4, {{INFINITY, 1e15, 2}}, {}), "the depths of the further species must be finite"},
        {Choice(MB, 1, 1, {{150, -1e15, 2}}, {}),
         "the concentrations of the further species must be finite and not negative"},
    };
    for (const auto& [model, message] : cases)
        EXPECT_THROW_MSG(FitCarrierDensity(points, SetupWith(model)), FitSetupError, message);
}

} // namespace
} // namespace sc
