// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of Boltzmann with Fermi-Dirac statistics along a sweep: the
// rows it leaves unsolved, by its bound, differ by less than the limit when
// solved both ways, and the rows it solves give the two solutions'
// differences.
#include "analysis/GeneralSweep.h"
#include "tests/common/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace sc {
namespace {

// |value / reference - 1| as the comparison reports it: 0 where both underflow to 0.
double Relative(double value, double reference)
{
    return reference == 0.0 ? (value == 0.0 ? 0.0 : INFINITY) : std::fabs(value / reference - 1.0);
}

// The same from the logarithms, whatever the densities' size.
double LogRelative(double lnValue, double lnReference) { return std::fabs(std::expm1(lnValue - lnReference)); }

TEST(BoltzmannComparison, RowsLeftUnsolvedDifferByLessThanTheLimit)
{
    struct TCase {
        const char* Name;
        TDopingParams Params;
        TModelChoice Choice;
    };
    TModelChoice gd2;
    gd2.Gd = 2.0;
    TModelChoice ga4;
    ga4.Ga = 4.0;
    const std::vector<TCase> cases = {
        {"defaults", {39, 45, 1e16, 1e10}, {}},     {"Si:P 1e18, gd 2", {45, 45, 1e18, 1e10}, gd2},
        {"Si:P 1e19", {45, 45, 1e19, 1e12}, {}},    {"Si:B 1e18, ga 4", {45, 45, 1e10, 1e18}, ga4},
        {"shallow 1e17", {10, 45, 1e17, 1e12}, {}},
    };
    int skipped = 0;
    int solved = 0;
    double largestSkipped = 0.0;
    for (TCase c : cases) {
        c.Choice.Temperatures = {10.0, 1000.0, 3.0};
        const TGeneralModel model = ModelOf(c.Params, c.Choice);
        TGeneralModel fermiDirac = model;
        fermiDirac.Statistics = TCarrierStatistics::FermiDirac;
        const TBoltzmannComparison comparison(model);
        for (const TSolvedRow& row : RunGeneralSweep(c.Params, c.Choice).Rows) {
            const double T = row.Values.T;
            const TPreciseSolution b = SolveGeneralNeutrality(T, model);
            const TPreciseSolution f = SolveGeneralNeutrality(T, fermiDirac);
            const double dn = LogRelative(b.LnN, f.LnN);
            const double dp = LogRelative(b.LnP, f.LnP);
            const TCarrierDeviation at = comparison.At(row);
            SCOPED_TRACE(std::string(c.Name) + ", T " + std::to_string(T));
            if (NondegenerateRow(row)) {
                ++skipped;
                largestSkipped = std::fmax(largestSkipped, std::fmax(dn, dp));
                EXPECT_LT(dn, BoltzmannDeviationLimit);
                EXPECT_LT(dp, BoltzmannDeviationLimit);
                EXPECT_EQ(at.n, 0.0);
                EXPECT_EQ(at.p, 0.0);
            } else {
                ++solved;
                EXPECT_NEAR(at.n, Relative(b.n, f.n), 1e-9);
                EXPECT_NEAR(at.p, Relative(b.p, f.p), 1e-9);
            }
        }
    }
    EXPECT_GT(skipped, 0);
    EXPECT_GT(solved, 0);
    std::printf("rows left unsolved: %d of %d; the largest difference among them %.3g\n", skipped, skipped + solved,
                largestSkipped);
}

} // namespace
} // namespace sc
