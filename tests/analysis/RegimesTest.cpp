// SPDX-License-Identifier: GPL-3.0-or-later
// Regime temperatures against a brute-force scan of the sweep's rows and of
// the precise model at their temperatures: each lies between the rows where
// its condition first holds, the precise model changes sign right there, the
// changes that do not happen are empty, and a level beyond a band edge is
// found where the rows hold it at the edge.
#include "analysis/Regimes.h"

#include "analysis/PreciseNeutrality.h"
#include "tests/common/QuietSweep.h"
#include "tests/common/TestSupport.h"

#include <cmath>
#include <functional>

namespace sc {
namespace {

struct RegimeCase {
    const char* name;
    TParameterTexts texts;
    bool freezeOutEnds, intrinsicStarts, farthestInside; // what the physics says happens in 10-1000 K
    TLevelSide outsideGap = TLevelSide::InsideGap;       // where the level leaves the gap, if it does
};

using sc::testing::QuietSweep;
using sc::testing::TQuietSweep;

// The first row (0-based) whose condition holds, by plain scan; -1 for none.
int FirstRowWhere(const std::function<bool(std::size_t)>& holds)
{
    for (std::size_t i = 0; i < TResultTable::RowCount; ++i)
        if (holds(i))
            return static_cast<int>(i);
    return -1;
}

// Checks a refined crossing against the scan and against the precise model just either side of it.
void ExpectCrossing(const char* what, const std::optional<double>& refined, int row, const TResultTable& table,
                    const std::function<double(double)>& precise)
{
    SCOPED_TRACE(what);
    if (row <= 0) {
        EXPECT_FALSE(refined.has_value()) << *refined;
        return;
    }
    ASSERT_TRUE(refined.has_value());
    EXPECT_GE(*refined, table.Row(row).T);
    EXPECT_LE(*refined, table.Row(row + 1).T);
    EXPECT_LT(precise(*refined - 1e-6), 0.0);
    EXPECT_GE(precise(*refined + 1e-6), 0.0);
}

class RegimesAgainstScan : public ::testing::TestWithParam<RegimeCase> {};

TEST_P(RegimesAgainstScan, RefineTheRowsWhereTheConditionsChange)
{
    const RegimeCase& c = GetParam();
    const TQuietSweep run = QuietSweep(c.texts);
    const TResultTable& t = run.table;
    const TDopingParams& params = run.outcome.Params;
    const TRegimes r = FindRegimes(run.outcome);

    const bool donors = params.Nd1 > params.Na1;
    const double majority = donors ? params.Nd1 : params.Na1;
    const int freezeRow = params.Nd1 == params.Na1 ? -1 : FirstRowWhere([&](std::size_t i) {
        const TFermiSolution& s = run.outcome.Rows[i].Solution;
        return (donors ? s.NdPlus : s.NaMinus) >= 0.9 * majority;
    });
    ExpectCrossing("freeze-out", r.FreezeOutEnd, freezeRow, t, [&](double T) {
        const TPreciseSolution s = SolveNeutralityPrecisely(T, params);
        return (donors ? s.NdPlus : s.NaMinus) / majority - 0.9;
    });

    const double net = std::fabs(params.Nd1 - params.Na1);
    const int intrinsicRow = params.Nd1 == params.Na1 ? -1 : FirstRowWhere([&](std::size_t i) {
        return std::sqrt(t.Row(static_cast<int>(i) + 1).n * t.Row(static_cast<int>(i) + 1).p) >= net;
    });
    ExpectCrossing("intrinsic", r.IntrinsicStart, intrinsicRow, t, [&](double T) {
        const TPreciseSolution s = SolveNeutralityPrecisely(T, params);
        return std::sqrt(s.n * s.p) - net;
    });

    // The farthest point and the span outside the gap by a scan of the precise model at the rows' temperatures.
    auto precise = [&](double T) { return SolveNeutralityPrecisely(T, params); };
    auto distance = [&](double T) {
        const TPreciseSolution s = precise(T);
        return std::fabs(s.Ef - s.Band.Eg / 2);
    };
    std::size_t farthest = 0;
    std::optional<double> firstOutside, lastOutside;
    for (std::size_t i = 0; i < TResultTable::RowCount; ++i) {
        const double T = t.Row(static_cast<int>(i) + 1).T;
        if (distance(T) > distance(t.Row(static_cast<int>(farthest) + 1).T))
            farthest = i;
        const TPreciseSolution s = precise(T);
        if (s.Ef > s.Band.Ec || s.Ef < s.Band.Ev) {
            firstOutside = firstOutside.value_or(T);
            lastOutside = T;
        }
    }
    const bool inside = farthest > 0 && farthest + 1 < TResultTable::RowCount;
    ASSERT_EQ(r.FarthestFromMidgap.has_value(), inside);
    if (inside) {
        EXPECT_GE(*r.FarthestFromMidgap, t.Row(static_cast<int>(farthest - 1) + 1).T);
        EXPECT_LE(*r.FarthestFromMidgap, t.Row(static_cast<int>(farthest + 1) + 1).T);
        EXPECT_GE(r.FarthestDistance, distance(t.Row(static_cast<int>(farthest) + 1).T) - 1e-12);
        EXPECT_GE(r.FarthestDistance, distance(*r.FarthestFromMidgap - 0.01));
        EXPECT_GE(r.FarthestDistance, distance(*r.FarthestFromMidgap + 0.01));
        const TPreciseSolution there = precise(*r.FarthestFromMidgap);
        EXPECT_EQ(r.FarthestSide, there.Ef > there.Band.Ec   ? TLevelSide::AboveEc
                                  : there.Ef < there.Band.Ev ? TLevelSide::BelowEv
                                                             : TLevelSide::InsideGap);
    }
    ASSERT_EQ(r.OutsideGap.has_value(), firstOutside.has_value());
    if (firstOutside) {
        EXPECT_EQ(r.OutsideGap->First, *firstOutside);
        EXPECT_EQ(r.OutsideGap->Last, *lastOutside);
        EXPECT_EQ(r.OutsideGap->Side, c.outsideGap);
    }

    EXPECT_EQ(r.FreezeOutEnd.has_value(), c.freezeOutEnds);
    EXPECT_EQ(r.IntrinsicStart.has_value(), c.intrinsicStarts);
    EXPECT_EQ(r.FarthestFromMidgap.has_value(), c.farthestInside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegimesAgainstScan,
    ::testing::Values(
        RegimeCase{"Defaults", {"39", "45", "1e16", "1e10"}, true, true, true},
        RegimeCase{"PType", {"39", "45", "1e13", "1e16"}, true, true, true},
        RegimeCase{"LightDonor", {"39", "45", "1e12", "1e10"}, true, true, true},
        // Degenerate-like doping stays extrinsic up to 1000 K.
        RegimeCase{"HeavyDonor", {"39", "45", "1e18", "1e15"}, true, false, true},
        // A deep donor is not 90 % ionized by 1000 K.
        RegimeCase{"DeepDonor", {"300", "45", "1e17", "1e12"}, false, true, true},
        // Compensation keeps 90 % of the donors ionized from 10 K on.
        RegimeCase{"StronglyCompensated", {"39", "45", "1e16", "9e15"}, false, true, false},
        // The sweep's rows hold Ef at Ec while the level lies above it;
        // such doping is not 90 % ionized by 1000 K.
        RegimeCase{"DegenerateDonor", {"39", "45", "1e20", "1e10"}, false, false, true, TLevelSide::AboveEc},
        RegimeCase{"DegenerateAcceptor", {"39", "45", "1e10", "1e20"}, false, false, true, TLevelSide::BelowEv},
        // No majority dopant: intrinsic throughout.
        RegimeCase{"EquallyDoped", {"39", "45", "1e16", "1e16"}, false, false, false}),
    [](const ::testing::TestParamInfo<RegimeCase>& info) { return std::string(info.param.name); });

TEST(Regimes, NegativeConcentrationsAreRefused)
{
    const TQuietSweep run = QuietSweep({"39", "45", "-1e16", "1e10"});
    EXPECT_THROW_MSG(FindRegimes(run.outcome), ModelDomainError,
                     "the regimes need concentrations that are not negative");
}

} // namespace
} // namespace sc
