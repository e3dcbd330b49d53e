// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Regimes.h"

#include "analysis/PreciseNeutrality.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace sc {

namespace {

// Bisection on T ends when the bracket is this narrow (K).
constexpr double CrossingTolerance = 1e-9;
// Golden-section search ends when the bracket is this narrow (K).
constexpr double MaximumTolerance = 1e-7;
constexpr double GoldenRatioConjugate = 0.6180339887498949;

// First row (0-based) at which rowValue(i) >= 0, or none; at row 0 already means no change in range.
std::optional<std::size_t> FirstCrossingRow(std::size_t rowCount, const std::function<double(std::size_t)>& rowValue)
{
    for (std::size_t i = 0; i < rowCount; ++i)
        if (rowValue(i) >= 0.0)
            return i;
    return std::nullopt;
}

// The temperature between lo and hi where value(T) reaches 0 from below;
// the row temperatures stand when the precise model disagrees there.
double RefineCrossing(double lo, double hi, const std::function<double(double)>& value)
{
    if (value(lo) >= 0.0)
        return lo;
    if (value(hi) < 0.0)
        return hi;
    while (hi - lo > CrossingTolerance) {
        const double mid = 0.5 * (lo + hi);
        (value(mid) >= 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

std::optional<double> RegimeCrossing(const std::vector<TSolvedRow>& rows,
                                     const std::function<double(std::size_t)>& rowValue,
                                     const std::function<double(double)>& preciseValue)
{
    const std::optional<std::size_t> row = FirstCrossingRow(rows.size(), rowValue);
    if (!row || *row == 0)
        return std::nullopt;
    return RefineCrossing(rows[*row - 1].Values.T, rows[*row].Values.T, preciseValue);
}

double DistanceFromMidgap(double Ef, double Eg) { return std::fabs(Ef - 0.5 * Eg); }

TLevelSide SideOf(const TPreciseSolution& s)
{
    return s.Ef > s.Band.Ec ? TLevelSide::AboveEc : s.Ef < s.Band.Ev ? TLevelSide::BelowEv : TLevelSide::InsideGap;
}

} // namespace

std::string_view LevelSideWords(TLevelSide side)
{
    switch (side) {
    case TLevelSide::AboveEc: return "above Ec";
    case TLevelSide::BelowEv: return "below Ev";
    case TLevelSide::InsideGap: break;
    }
    return "inside the gap";
}

std::string_view MajorityDopantWord(TMajorityDopant majority)
{
    switch (majority) {
    case TMajorityDopant::Donors: return "donors";
    case TMajorityDopant::Acceptors: return "acceptors";
    case TMajorityDopant::None: break;
    }
    return "none";
}

TRegimes FindRegimes(const TSweepOutcome& outcome)
{
    const TDopingParams& params = outcome.Params;
    const std::vector<TSolvedRow>& rows = outcome.Rows;
    if (!(params.Nd1 >= 0.0) || !(params.Na1 >= 0.0))
        throw ModelDomainError("the regimes need concentrations that are not negative");
    TRegimes regimes;
    regimes.Majority = params.Nd1 > params.Na1   ? TMajorityDopant::Donors
                       : params.Na1 > params.Nd1 ? TMajorityDopant::Acceptors
                                                 : TMajorityDopant::None;
    regimes.NetDoping = std::fabs(params.Nd1 - params.Na1);

    if (regimes.Majority != TMajorityDopant::None) {
        const bool donors = regimes.Majority == TMajorityDopant::Donors;
        const double majority = donors ? params.Nd1 : params.Na1;
        auto rowFraction = [&](std::size_t i) {
            const TFermiSolution& s = rows[i].Solution;
            return (donors ? s.NdPlus : s.NaMinus) / majority - FreezeOutEndFraction;
        };
        auto preciseFraction = [&](double T) {
            const TPreciseSolution s = SolveNeutralityPrecisely(T, params);
            return (donors ? s.NdPlus : s.NaMinus) / majority - FreezeOutEndFraction;
        };
        regimes.FreezeOutEnd = RegimeCrossing(rows, rowFraction, preciseFraction);

        // Compared as logarithms: sqrt(n p) of the precise entry does not underflow.
        const double logNet = std::log(regimes.NetDoping);
        auto rowIntrinsic = [&](std::size_t i) {
            return std::sqrt(rows[i].Values.n * rows[i].Values.p) - regimes.NetDoping;
        };
        auto preciseIntrinsic = [&](double T) {
            const TPreciseSolution s = SolveNeutralityPrecisely(T, params);
            return 0.5 * (s.LnN + s.LnP) - logNet;
        };
        regimes.IntrinsicStart = RegimeCrossing(rows, rowIntrinsic, preciseIntrinsic);
    }

    // The precise level at every row temperature: the sweep's rows hold it at a
    // band edge where it lies beyond, which would hide the farthest point.
    std::vector<TPreciseSolution> precise;
    precise.reserve(rows.size());
    for (const TSolvedRow& row : rows)
        precise.push_back(SolveNeutralityPrecisely(
            row.Values.T, params, precise.empty() ? std::numeric_limits<double>::quiet_NaN() : precise.back().Ef));
    auto rowDistance = [&](std::size_t i) { return DistanceFromMidgap(precise[i].Ef, precise[i].Band.Eg); };
    std::size_t farthest = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rowDistance(i) > rowDistance(farthest))
            farthest = i;
        const TLevelSide side = SideOf(precise[i]);
        if (side == TLevelSide::InsideGap)
            continue;
        if (!regimes.OutsideGap)
            regimes.OutsideGap = TOutsideGapSpan{side, rows[i].Values.T, rows[i].Values.T};
        regimes.OutsideGap->Last = rows[i].Values.T;
    }
    if (farthest > 0 && farthest + 1 < rows.size()) {
        auto distance = [&](double T) {
            const TPreciseSolution s = SolveNeutralityPrecisely(T, params);
            return DistanceFromMidgap(s.Ef, s.Band.Eg);
        };
        double lo = rows[farthest - 1].Values.T;
        double hi = rows[farthest + 1].Values.T;
        double a = hi - GoldenRatioConjugate * (hi - lo);
        double b = lo + GoldenRatioConjugate * (hi - lo);
        double da = distance(a);
        double db = distance(b);
        while (hi - lo > MaximumTolerance) {
            if (da >= db) {
                hi = b;
                b = a;
                db = da;
                a = hi - GoldenRatioConjugate * (hi - lo);
                da = distance(a);
            } else {
                lo = a;
                a = b;
                da = db;
                b = lo + GoldenRatioConjugate * (hi - lo);
                db = distance(b);
            }
        }
        regimes.FarthestFromMidgap = 0.5 * (lo + hi);
        const TPreciseSolution s = SolveNeutralityPrecisely(*regimes.FarthestFromMidgap, params);
        regimes.FarthestDistance = DistanceFromMidgap(s.Ef, s.Band.Eg);
        regimes.FarthestSide = SideOf(s);
    }
    return regimes;
}

} // namespace sc
