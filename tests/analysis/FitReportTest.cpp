// SPDX-License-Identifier: GPL-3.0-or-later
// The fit report's probability: a chi-square probability below the doubles'
// shown range reads "p < 1e-300" in the text and in the rejection warning,
// never "p = 0"; csv and json keep the number.
#include "analysis/FitReport.h"

#include "analysis/ChiSquareProbability.h"
#include "base/ReportText.h"
#include "tests/common/FitTestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sc {
namespace {

TEST(FitReportProbability, BelowTheShownRangeIsABound)
{
    const std::vector<TMeasuredPoint> points =
        sc::testing::SyntheticPoints({45, 45, 1e16, 1e14}, TCarrier::Electrons, 20, 500, 25, 0.01, 4, true);
    TFitSetup setup;
    setup.Values = TDopingParams{39, 45, 1e16, 1e10};
    setup.Free = {true, false, true, true};
    const TFitResult fitted = FitCarrierDensity(points, setup);
    ASSERT_TRUE(fitted.UncertaintiesGiven);
    struct TCase {
        double PValue;
        std::string Shown;
    };
    for (const TCase& c : {TCase{0.0, "p < 1e-300"}, TCase{4.9e-324, "p < 1e-300"}, TCase{2e-300, "p = 2e-300"},
                           TCase{1e-5, "p = 1e-05"}}) {
        SCOPED_TRACE(c.Shown);
        TFitResult r = fitted;
        r.PValue = c.PValue;
        const std::string text = FormatFitReport(r, setup, points, "made.csv", TReportFormat::Text);
        EXPECT_NE(text.find("\n" + c.Shown + " (the probability of a chi^2 this high by chance)\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("within their uncertainties (" + c.Shown + " < 0.001)"), std::string::npos) << text;
        EXPECT_EQ(text.find("p = 0 "), std::string::npos) << text;
        const std::string json = FormatFitReport(r, setup, points, "made.csv", TReportFormat::Json);
        EXPECT_NE(json.find("\"p_value\": " + JsonNumber(c.PValue) + ","), std::string::npos) << json;
    }
}

} // namespace
} // namespace sc
