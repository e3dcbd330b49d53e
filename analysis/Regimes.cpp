// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Regimes.h"

#include "analysis/GeneralModel.h"
#include "analysis/GeneralSweep.h"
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

namespace {

// The regimes of rows with Nd donors and Na acceptors in all, refined with solve.
TRegimes FindRegimesWith(const std::vector<TSolvedRow>& rows, double Nd, double Na,
                         const std::function<TPreciseSolution(double, double)>& solveFrom)
{
    if (!(Nd >= 0.0) || !(Na >= 0.0))
        throw ModelDomainError("the regimes need concentrations that are not negative",
                               TModelDomainFault::Concentrations);
    // A NaN hint searches from the band edges.
    auto solve = [&solveFrom](double T) { return solveFrom(T, std::numeric_limits<double>::quiet_NaN()); };
    TRegimes regimes;
    if (!rows.empty()) {
        regimes.FirstT = rows.front().Values.T;
        regimes.LastT = rows.back().Values.T;
    }
    regimes.Majority = Nd > Na ? TMajorityDopant::Donors : Na > Nd ? TMajorityDopant::Acceptors : TMajorityDopant::None;
    regimes.NetDoping = std::fabs(Nd - Na);

    if (regimes.Majority != TMajorityDopant::None) {
        const bool donors = regimes.Majority == TMajorityDopant::Donors;
        const double majority = donors ? Nd : Na;
        auto rowFraction = [&](std::size_t i) {
            const TFermiSolution& s = rows[i].Solution;
            return (donors ? s.NdPlus : s.NaMinus) / majority - FreezeOutEndFraction;
        };
        auto preciseFraction = [&](double T) {
            const TPreciseSolution s = solve(T);
            return (donors ? s.NdPlus : s.NaMinus) / majority - FreezeOutEndFraction;
        };
        regimes.FreezeOutEnd = RegimeCrossing(rows, rowFraction, preciseFraction);

        // Compared as logarithms: sqrt(n p) of the precise entry does not underflow.
        const double logNet = std::log(regimes.NetDoping);
        auto rowIntrinsic = [&](std::size_t i) {
            return std::sqrt(rows[i].Values.n * rows[i].Values.p) - regimes.NetDoping;
        };
        auto preciseIntrinsic = [&](double T) {
            const TPreciseSolution s = solve(T);
            return 0.5 * (s.LnN + s.LnP) - logNet;
        };
        regimes.IntrinsicStart = RegimeCrossing(rows, rowIntrinsic, preciseIntrinsic);
    }

    // The precise level at every row temperature: the sweep's rows hold it at a
    // band edge where it lies beyond, which would hide the farthest point.
    std::vector<TPreciseSolution> precise;
    precise.reserve(rows.size());
    for (const TSolvedRow& row : rows)
        precise.push_back(
            solveFrom(row.Values.T, precise.empty() ? std::numeric_limits<double>::quiet_NaN() : precise.back().Ef));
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
            const TPreciseSolution s = solve(T);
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
        const TPreciseSolution s = solve(*regimes.FarthestFromMidgap);
        regimes.FarthestDistance = DistanceFromMidgap(s.Ef, s.Band.Eg);
        regimes.FarthestSide = SideOf(s);
    }
    return regimes;
}

} // namespace

TRegimes FindRegimes(const TSweepOutcome& outcome)
{
    const TDopingParams& params = outcome.Params;
    return FindRegimesWith(outcome.Rows, params.Nd1, params.Na1,
                           [&params](double T, double hint) { return SolveNeutralityPrecisely(T, params, hint); });
}

TRegimes FindRegimes(const TSweepOutcome& outcome, const TGeneralModel& model)
{
    TRegimes regimes =
        FindRegimesWith(outcome.Rows, TotalDonors(model), TotalAcceptors(model),
                        [&model](double T, double hint) { return SolveGeneralNeutrality(T, model, hint); });
    regimes.BoltzmannStatistics = model.Statistics == TCarrierStatistics::Boltzmann;
    regimes.AllSpecies = model.Donors.size() > 1 || model.Acceptors.size() > 1;
    return regimes;
}

TRegimes RegimesOf(const TDopingParams& params, const TModelChoice& choice)
{
    return FindRegimes(RunGeneralSweep(params, choice), ModelOf(params, choice));
}

} // namespace sc
