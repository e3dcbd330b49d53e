// SPDX-License-Identifier: GPL-3.0-or-later
// Profiles over a parameter's whole range, on n-type data whose acceptor
// level is freed: the fit falls into a narrow valley of DeltaEa1 near Ec
// while chi-square comes back near its minimum far from it, which leaves the
// level not determined and, where it comes within the interval's level, the
// interval with a second region; each verdict is held to chi-square of fits
// with the level fixed there. And the note on a fitted level outside the
// gap, held to the band gap written out from its formula.
#include "analysis/CarrierFit.h"
#include "analysis/FitReport.h"
#include "base/ReportText.h"
#include "tests/common/FitTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace sc {
namespace {

// 40 points between 20 and 1000 K with 1 % noise (uncertainties given): a
// donor at 45 meV, 1e16 cm^-3, compensated by acceptors at 60 meV, 1e15 cm^-3.
std::vector<TMeasuredPoint> CompensatedNType(unsigned seed)
{
    return sc::testing::SyntheticPoints({45, 60, 1e16, 1e15}, TCarrier::Electrons, 20, 1000, 40, 0.01, seed, true);
}

// The command line's defaults, every parameter free.
TFitSetup EveryParameterFree()
{
    TFitSetup setup;
    setup.Values = TDopingParams{39, 45, 1e16, 1e10};
    setup.Free = {true, true, true, true};
    return setup;
}

// The lowest chi-square with DeltaEa1 held at depth and the others fitted,
// from the automatic starts and from the values of fit.
double ChiSquareWithAcceptorAt(const std::vector<TMeasuredPoint>& points, double depth, const TFitResult& fit)
{
    TFitSetup setup = EveryParameterFree();
    setup.Free[ParameterIndex(TFitParameter::DeltaEa1)] = false;
    setup.Values = fit.Best;
    setup.Values.DeltaEa1 = depth;
    const double guessed = FitCarrierDensity(points, setup).ChiSquare;
    setup.StartGiven = {true, false, true, true};
    return std::min(guessed, FitCarrierDensity(points, setup).ChiSquare);
}

const std::string NotDetermined = "the data do not determine DeltaEa1: ";
const std::string FarWords =
    " meV, away from the fit, chi^2 lies less than two standard errors' rise above the minimum";

// Where a FarProfile reason says chi^2 comes back near the minimum (meV).
double FarValueOf(const std::string& reason)
{
    const std::string before = NotDetermined + "at ";
    if (!reason.starts_with(before) || !reason.ends_with(FarWords))
        return std::nan("");
    return std::strtod(reason.c_str() + before.size(), nullptr);
}

struct FalseLevelCase {
    unsigned seed;
    TFitReasonKind kind; // the profile low at the bound, or far from the fit inside the range
};

class FalseAcceptorLevel : public ::testing::TestWithParam<FalseLevelCase> {};

// The fit's valley near Ec is no better than two standard errors' rise over
// a level far from it: not determined, never converged.
TEST_P(FalseAcceptorLevel, IsNotDeterminedWhereChiSquareComesBackFarFromIt)
{
    const FalseLevelCase& c = GetParam();
    const auto points = CompensatedNType(c.seed);
    const TFitResult r = FitCarrierDensity(points, EveryParameterFree());
    ASSERT_GT(r.Best.DeltaEa1, 1100.0) << "the fit is not in the valley near Ec: " << r.Reason;
    EXPECT_EQ(r.Outcome, TFitOutcome::Undetermined) << r.Reason;
    EXPECT_EQ(r.ReasonParts.Kind, c.kind) << r.Reason;
    EXPECT_EQ(r.ReasonParts.Parameters, std::vector<TFitParameter>{TFitParameter::DeltaEa1});
    double far = 0.0;
    if (c.kind == TFitReasonKind::FlatProfile) {
        EXPECT_EQ(r.Reason, NotDetermined + "chi^2 at its bound 0 meV lies less than two standard errors' rise "
                                            "above the minimum");
    } else {
        far = FarValueOf(r.Reason);
        ASSERT_TRUE(std::isfinite(far)) << r.Reason;
        EXPECT_LT(far, r.Best.DeltaEa1 - 100.0);
    }
    EXPECT_LT(ChiSquareWithAcceptorAt(points, far, r) - r.ChiSquare, DeterminedChiSquareRise) << "at " << far;
}

INSTANTIATE_TEST_SUITE_P(Seeds, FalseAcceptorLevel,
                         ::testing::Values(FalseLevelCase{2, TFitReasonKind::FlatProfile},
                                           FalseLevelCase{4, TFitReasonKind::FarProfile},
                                           FalseLevelCase{18, TFitReasonKind::FarProfile}),
                         [](const ::testing::TestParamInfo<FalseLevelCase>& info) {
                             return "Seed" + std::to_string(info.param.seed);
                         });

// Chi-square comes within the interval's level of its minimum again far from
// the fit: the interval has two regions, gives their outer ends, and every
// report says so in one note.
TEST(SecondRegion, TheIntervalGivesTheOuterEndsAndTheReportsSaySo)
{
    const auto points = CompensatedNType(4);
    const TFitSetup setup = EveryParameterFree();
    const TFitResult r = FitCarrierDensity(points, setup);
    ASSERT_TRUE(r.Profiled) << r.Reason;
    const TParameterInterval& interval = r.Interval[ParameterIndex(TFitParameter::DeltaEa1)];
    ASSERT_EQ(interval.Regions.size(), 2u);
    const TValueRange& far = interval.Regions.front();
    const TValueRange& around = interval.Regions.back();
    ASSERT_TRUE(far.Lo && far.Hi && around.Lo && around.Hi);
    EXPECT_LT(*far.Hi, *around.Lo);
    EXPECT_LT(*around.Lo, r.Best.DeltaEa1);
    EXPECT_GT(*around.Hi, r.Best.DeltaEa1);
    EXPECT_EQ(interval.Lo, far.Lo);
    EXPECT_EQ(interval.Hi, around.Hi);
    // Inside the far region chi-square lies within the level, between the regions above it.
    EXPECT_LT(ChiSquareWithAcceptorAt(points, 0.5 * (*far.Lo + *far.Hi), r) - r.ChiSquare, IntervalChiSquareRise);
    EXPECT_GT(ChiSquareWithAcceptorAt(points, 0.5 * (*far.Hi + *around.Lo), r) - r.ChiSquare, IntervalChiSquareRise);
    for (const auto* other : {&r.Interval[0], &r.Interval[2], &r.Interval[3]})
        EXPECT_TRUE(other->Regions.empty());

    auto shown = [](double v) { return FormatDouble("%.6g", v); };
    const std::string note = "Note: the 68.3 % interval of DeltaEa1 is not connected: chi^2 lies within 1 of its "
                             "minimum on [" +
                             shown(*far.Lo) + ", " + shown(*far.Hi) + "] and [" + shown(*around.Lo) + ", " +
                             shown(*around.Hi) +
                             "] meV and rises above that between them; the interval gives the outer ends";
    const std::string text = FormatFitReport(r, setup, points, "made.csv", TReportFormat::Text);
    const std::string csv = FormatFitReport(r, setup, points, "made.csv", TReportFormat::Csv);
    const std::string json = FormatFitReport(r, setup, points, "made.csv", TReportFormat::Json);
    EXPECT_NE(text.find("\n" + note + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[" + shown(*far.Lo) + ", " + shown(*around.Hi) + "]"), std::string::npos) << text;
    EXPECT_NE(csv.find("\nnote," + CsvField(note) + "\n"), std::string::npos) << csv;
    EXPECT_NE(json.find(JsonString(note)), std::string::npos) << json;
    EXPECT_NE(json.find("\"interval\": [" + JsonNumber(*far.Lo) + ", " + JsonNumber(*around.Hi) + "]"),
              std::string::npos)
        << json;
}

// The gap at T written out from its formula (eV): Varshni's, 1.17 eV at 0 K.
double GapAt(double T)
{
    const long double t = T;
    return static_cast<double>(1.17L - 0.000473L * t * t / (t + 636.0L));
}

struct OutsideGapCase {
    const char* name;
    TFitParameter level;
    double depth;      // meV
    const char* where; // the note's words for the side it leaves the gap on, "" for no note
    const char* which; // "donor" or "acceptor"
};

class LevelOutsideTheGap : public ::testing::TestWithParam<OutsideGapCase> {};

// A fitted level deeper than the gap at some measured temperatures is named
// with those temperatures in every report.
TEST_P(LevelOutsideTheGap, IsNamedWithTheTemperatures)
{
    const OutsideGapCase& c = GetParam();
    const std::vector<double> temperatures{1000, 20, 100, 186, 187, 300, 325, 326, 400, 700};
    TFitResult r;
    r.Outcome = TFitOutcome::Converged;
    r.Best = TDopingParams{45, 60, 1e16, 1e15};
    ParameterValue(r.Best, c.level) = c.depth;
    r.FreeIndices = {0, 1, 2, 3};
    r.StdError.assign(4, 1.0);
    r.LogStdError.assign(4, 1.0);
    r.Correlation.assign(4, std::vector<double>(4, 0.0));
    r.Interval.assign(4, TParameterInterval{});
    std::vector<TMeasuredPoint> points;
    for (const double T : temperatures) {
        r.Points.push_back(TFittedPoint{T, 1e15, 1e15, 0.0, 0.0});
        points.push_back(TMeasuredPoint{T, 1e15, {}, 1});
    }
    std::vector<double> outside;
    for (const double T : temperatures)
        if (GapAt(T) < c.depth / 1000.0)
            outside.push_back(T);
    std::sort(outside.begin(), outside.end());

    const std::vector<TLevelOutsideGap> levels = LevelsOutsideGap(r);
    ASSERT_EQ(levels.size(), outside.empty() ? 0u : 1u);
    TFitSetup setup = EveryParameterFree();
    const std::string text = FormatFitReport(r, setup, points, "made.csv", TReportFormat::Text);
    if (outside.empty()) {
        EXPECT_EQ(text.find("Note"), std::string::npos) << text;
        return;
    }
    EXPECT_EQ(levels.front().Parameter, c.level);
    EXPECT_EQ(levels.front().Temperatures, outside);
    const std::string name(FitParameterNames[ParameterIndex(c.level)]);
    const std::string note =
        "Note: the fitted " + std::string(c.which) + " level " + name + " = " + FormatDouble("%.6g", c.depth) +
        " meV lies " + c.where + " at the measured temperatures from " + FormatDouble("%g", outside.front()) +
        " to 1000 K (" + std::to_string(outside.size()) + " of 10), where the gap is narrower than its depth";
    EXPECT_NE(text.find("\n" + note + "\n"), std::string::npos) << text;
    EXPECT_NE(FormatFitReport(r, setup, points, "made.csv", TReportFormat::Csv).find("\nnote," + CsvField(note)),
              std::string::npos);
    EXPECT_NE(FormatFitReport(r, setup, points, "made.csv", TReportFormat::Json).find(JsonString(note)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelOutsideTheGap,
    ::testing::Values(OutsideGapCase{"AcceptorNearEc", TFitParameter::DeltaEa1, 1118.0, "above Ec", "acceptor"},
                      OutsideGapCase{"DonorNearEv", TFitParameter::DeltaEd1, 1150.0, "below Ev", "donor"},
                      OutsideGapCase{"AcceptorInsideAtEveryPoint", TFitParameter::DeltaEa1, 800.0, "", "acceptor"}),
    [](const ::testing::TestParamInfo<OutsideGapCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace sc
