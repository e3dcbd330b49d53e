// SPDX-License-Identifier: GPL-3.0-or-later
// The silicon model at single temperatures: band quantities, occupancies and
// the exponential's limits, against independently quoted reference values.
#include "engine/CarrierModel.h"

#include "engine/Errors.h"
#include "tests/common/TestSupport.h"

#include <cfloat>
#include <cmath>

namespace sc {
namespace {

using sc::testing::RelativelyNear;
using sc::testing::SignificantDigits;

const TDopingParams DefaultParams{39.0, 45.0, 1e16, 1e10};

struct BandCase {
    const char* name;
    double T;
    double TBandState::*field;
    double expected;
    int digits;
};

class BandModelReference : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandModelReference, MatchesQuotedValue)
{
    const BandCase& c = GetParam();
    const TBandState band = EvaluateBandModel(c.T, DefaultParams);
    EXPECT_TRUE(RelativelyNear(band.*c.field, c.expected, SignificantDigits(c.digits)));
}

INSTANTIATE_TEST_SUITE_P(Silicon, BandModelReference,
                         ::testing::Values(BandCase{"Eg_10K", 10, &TBandState::Eg, 1.1699268, 8},
                                           BandCase{"Eg_300K", 300, &TBandState::Eg, 1.1245192, 8},
                                           BandCase{"Eg_1000K", 1000, &TBandState::Eg, 0.88088020, 8},
                                           BandCase{"Ec_equals_Eg_300K", 300, &TBandState::Ec, 1.1245192, 8},
                                           BandCase{"Nc_10K", 10, &TBandState::Nc, 2.8955e16, 5},
                                           BandCase{"Nc_300K", 300, &TBandState::Nc, 4.7577e18, 5},
                                           BandCase{"Nc_1000K", 1000, &TBandState::Nc, 2.8955e19, 5},
                                           BandCase{"Nv_10K", 10, &TBandState::Nv, 6.2300e16, 5},
                                           BandCase{"Nv_300K", 300, &TBandState::Nv, 1.0237e19, 5},
                                           BandCase{"Nv_1000K", 1000, &TBandState::Nv, 6.2300e19, 5},
                                           BandCase{"Ed_300K", 300, &TBandState::Ed, 1.0855192, 8},
                                           BandCase{"Ea_300K", 300, &TBandState::Ea, 0.045, 15},
                                           BandCase{"InvT_300K", 300, &TBandState::InvT, 3.3333333, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BandModel, ValenceEdgeIsZeroAndLevelsFollowTheParameters)
{
    for (double T : {10.0, 300.0, 1000.0}) {
        const TBandState onEdges = EvaluateBandModel(T, {0.0, 0.0, 0.0, 0.0});
        EXPECT_EQ(onEdges.Ev, 0.0);
        EXPECT_EQ(onEdges.Ed, onEdges.Ec) << "DeltaEd1 0 puts the donor level on Ec";
        EXPECT_EQ(onEdges.Ea, 0.0) << "DeltaEa1 0 puts the acceptor level on Ev";
    }
    // The coefficient of the densities of states: 9.156258402e14 and 1.970113128e15 times T^(3/2).
    const TBandState band = EvaluateBandModel(400, DefaultParams);
    EXPECT_TRUE(RelativelyNear(band.Nc, 9.156258402e14 * 8000.0, SignificantDigits(10)));
    EXPECT_TRUE(RelativelyNear(band.Nv, 1.970113128e15 * 8000.0, SignificantDigits(10)));
    // A deep donor beyond the gap is not clamped.
    EXPECT_TRUE(RelativelyNear(EvaluateBandModel(10, {1300.0, 45.0, 0, 0}).Ed, 1.1699268 - 1.3, 1e-6));
}

TEST(Occupancy, HalfIonizedWhenFermiLevelSitsOnTheLevel)
{
    TExpOverflowCounter overflow;
    for (double T : {10.0, 77.0, 300.0, 1000.0}) {
        const TBandState band = EvaluateBandModel(T, DefaultParams);
        EXPECT_EQ(IonizedDonorFraction(band.Ed, band.Ed, T, overflow), 0.5);
        EXPECT_EQ(IonizedAcceptorFraction(band.Ea, band.Ea, T, overflow), 0.5);
    }
    EXPECT_EQ(overflow.count, 0);
}

TEST(Occupancy, FractionsAtTheBandEdgesAt300K)
{
    TExpOverflowCounter overflow;
    const TBandState band = EvaluateBandModel(300, DefaultParams);
    EXPECT_TRUE(RelativelyNear(IonizedDonorFraction(band.Ed, band.Ec, 300, overflow), 0.18114, SignificantDigits(5)));
    EXPECT_TRUE(
        RelativelyNear(IonizedAcceptorFraction(band.Ea, band.Ev, 300, overflow), 0.14922, SignificantDigits(5)));
}

TEST(BoundedExp, OverflowThresholdIsReportedAndGivesZeroFraction)
{
    TExpOverflowCounter overflow;
    EXPECT_TRUE(std::isinf(BoundedExp(ExpOverflowThreshold, overflow)));
    EXPECT_EQ(overflow.count, 1);
    EXPECT_EQ(StoreDouble(1.0L / (BoundedExp(ExpOverflowThreshold, overflow) + 1.0L)), 0.0);

    const double below = std::nextafter(ExpOverflowThreshold, 0.0);
    EXPECT_EQ(below, 709.7822265624999);
    TExpOverflowCounter quiet;
    const double fraction = StoreDouble(1.0L / (BoundedExp(below, quiet) + 1.0L));
    EXPECT_EQ(quiet.count, 0);
    EXPECT_LT(fraction, DBL_MIN) << "a subnormal double";
    EXPECT_TRUE(RelativelyNear(fraction, 5.5654e-309, SignificantDigits(5)));
}

TEST(BoundedExp, UnderflowThresholdGivesExactlyZeroSilently)
{
    TExpOverflowCounter overflow;
    EXPECT_EQ(BoundedExp(ExpUnderflowThreshold, overflow), 0.0L);
    EXPECT_EQ(BoundedExp(-1e300, overflow), 0.0L);
    const double above = std::nextafter(ExpUnderflowThreshold, 0.0);
    EXPECT_EQ(above, -708.3959960937499);
    EXPECT_TRUE(RelativelyNear(StoreDouble(BoundedExp(above, overflow)), 2.2260e-308, SignificantDigits(5)));
    EXPECT_EQ(overflow.count, 0);
}

TEST(StoreDouble, ValueBeyondDoubleRangeIsTheOverflowError)
{
    EXPECT_EQ(StoreDouble(static_cast<long double>(DBL_MAX)), DBL_MAX);
    EXPECT_THROW_MSG(StoreDouble(static_cast<long double>(DBL_MAX) * 2), FloatOverflowError,
                     "浮動小数点数のオーバーフロー");
    EXPECT_THROW_MSG(StoreDouble(-1e4000L), FloatOverflowError, "浮動小数点数のオーバーフロー");
    EXPECT_EQ(StoreDouble(1e-4000L), 0.0) << "underflow passes silently";
}

} // namespace
} // namespace sc
