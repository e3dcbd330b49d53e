// SPDX-License-Identifier: GPL-3.0-or-later
// The chi-square tail against its closed forms (erfc for one degree of
// freedom, a finite sum for an even number) and at the ends of its range.
#include "analysis/ChiSquareProbability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sc {
namespace {

// Q(x | k) for even k: exp(-x/2) * sum_{j < k/2} (x/2)^j / j!.
double EvenTail(double x, int k)
{
    double term = 1.0;
    double sum = 0.0;
    for (int j = 0; j < k / 2; ++j) {
        sum += term;
        term *= (x / 2) / (j + 1);
    }
    return std::exp(-x / 2) * sum;
}

TEST(ChiSquareProbability, MatchesTheClosedForms)
{
    for (double x : {0.01, 0.5, 1.0, 3.84, 10.0, 40.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(ChiSquareProbability(x, 1), std::erfc(std::sqrt(x / 2)), 1e-13);
        for (int k : {2, 4, 10, 26})
            EXPECT_NEAR(ChiSquareProbability(x, k) / EvenTail(x, k), 1.0, 1e-12) << k;
    }
}

TEST(ChiSquareProbability, FallsFromOneToZero)
{
    EXPECT_EQ(ChiSquareProbability(0.0, 5), 1.0);
    EXPECT_EQ(ChiSquareProbability(std::numeric_limits<double>::infinity(), 5), 0.0);
    // Far beyond the double range of the tail: zero, without GSL's error handler ending the process.
    EXPECT_EQ(ChiSquareProbability(1e6, 3), 0.0);
    double previous = 1.0;
    for (double x = 1.0; x < 100.0; x *= 1.5) {
        const double q = ChiSquareProbability(x, 7);
        EXPECT_LT(q, previous) << x;
        previous = q;
    }
}

TEST(ChiSquareProbability, HasNoValueWithoutDegreesOfFreedomOrChiSquare)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [x, k] : {std::pair{3.0, 0}, std::pair{3.0, -2}, std::pair{nan, 4}, std::pair{-1.0, 4}})
        EXPECT_TRUE(std::isnan(ChiSquareProbability(x, k))) << x << " " << k;
}

} // namespace
} // namespace sc
