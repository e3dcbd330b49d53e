// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FitProfile.h"

#include "analysis/FitScaling.h"
#include "analysis/FitSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sc {

namespace {

// An end is found once the rise is within this fraction of the target rise.
constexpr double RiseTolerance = 0.01;
// Trial points per end.
constexpr int MaxTrials = 16;
// A trial point moves at most this many times farther out than the last.
constexpr double MaxWidening = 4.0;
// The first probe for the determined level lies this many times farther out
// than the interval's end (a parabola has risen by 6.25 there).
constexpr double DeterminedProbeFactor = 2.5;
// A profile this far below the fit's chi-square (in units) found a lower minimum.
constexpr double LowerMinimumFraction = 1e-3;
// Beyond the points that found an end, each side of a profile is scanned to
// the bound on nodes at most this fraction of the parameter's whole range apart.
constexpr double ScanSpacingFraction = 1.0 / 16.0;
// Regula-falsi steps that place the end of a region found by the scan.
constexpr int CrossingSteps = 6;
// Golden-section steps into a dip of the scan.
constexpr int ValleySteps = 6;
// A scan's node whose chi-square, with the others as at the last node,
// differs from the last node's by less than this many units lies where the
// data hardly depend on the parameter any more: it is not minimised again,
// and its chi-square is the profile's to that much.
constexpr double FlatProfileChange = 1e-3;
// A side's scan ends where the rise, still growing, passes this many units:
// the model then misses every point by about sqrt(ScanGiveUpRise / points)
// standard errors. The walls between the valleys of a freed minority level
// rise by some 200 units; the nodes beyond a wall five times that would cost
// more than the whole fit.
constexpr double ScanGiveUpRise = 1e3;
// A dip is searched only where its node's rise lies below the give-up
// rise: a valley so narrow and so deep the nodes miss it is not looked for.
constexpr double ValleyCeiling = ScanGiveUpRise;
// A scan's node is minimised only as far as a run from the search's starts
// (iterations, relative step) unless its rise comes below this many units:
// then to the minimum, as the fit accepts one.
constexpr int ScanIterations = 20;
constexpr double ScanStepTolerance = 1e-6;
constexpr double ScanConfirmRise = 2.0 * DeterminedChiSquareRise;

std::string BoundText(TFitParameter parameter, double x)
{
    char text[48];
    std::snprintf(text, sizeof text, "%g %s", FromFitCoordinate(parameter, x),
                  std::string(FitParameterUnits[ParameterIndex(parameter)]).c_str());
    return text;
}

// How far a profile point's minimisation goes: to the minimum as the fit
// accepts it, or, for a scan's node, to its valley's floor.
enum class TAccuracy { Full, Scan };

// One point of a profile: the distance from the fit, chi-square there with
// the others minimised again, and the others' fit coordinates.
struct TProfilePoint {
    double Distance = 0.0;
    double ChiSquare = 0.0;
    std::vector<double> Others;
};

// setup with parameter held fixed.
TFitSetup HeldSetup(TFitSetup setup, TFitParameter parameter)
{
    setup.Free[ParameterIndex(parameter)] = false;
    setup.StartGiven[ParameterIndex(parameter)] = false;
    return setup;
}

// Chi-square with free parameter k held at x[k] + delta, the others minimised again.
class TProfile {
public:
    TProfile(const TFitProblem& problem, const std::vector<double>& x, std::size_t k,
             const std::vector<double>& logStdError, const std::vector<std::vector<double>>& correlation, double unit,
             int maxIterations)
        : problem_(problem), x_(x), k_(k), unit_(unit), maxIterations_(maxIterations),
          setup_(HeldSetup(problem.Setup(), problem.Free()[k])), constrained_(problem.Points(), setup_)
    {
        // The others' conditional shift per unit of delta: the covariance's regression slope.
        for (std::size_t j = 0; j < x.size(); ++j)
            if (j != k) {
                slope_.push_back(std::isfinite(correlation[j][k]) && logStdError[k] > 0.0
                                     ? correlation[j][k] * logStdError[j] / logStdError[k]
                                     : 0.0);
                last_.push_back(x[j]);
            }
    }

    // Chi-square at delta with the others minimised again, started from the
    // last point's values, moved along the covariance's slopes when extrapolate.
    double RiseAt(double delta, bool extrapolate = true)
    {
        std::vector<double> start = last_;
        if (extrapolate)
            for (std::size_t i = 0; i < start.size(); ++i)
                start[i] += slope_[i] * (delta - lastDelta_);
        return MinimisedAt(delta, start).ChiSquare;
    }

    // Chi-square at delta with the others minimised again from start (their
    // fit coordinates); the point becomes the last one. With a scan's
    // accuracy, the minimisation stops at the valley's floor unless the rise
    // over chiSquare there comes below ScanConfirmRise units.
    TProfilePoint MinimisedAt(double delta, const std::vector<double>& start, TAccuracy accuracy = TAccuracy::Full,
                              double chiSquare = 0.0)
    {
        TProfilePoint point{std::fabs(delta), 0.0, start};
        if (start.empty()) {
            point.ChiSquare = problem_.ChiSquareAt(FullPoint(delta, start));
        } else {
            FullPoint(delta, start); // sets the held value in setup_, which constrained_ reads
            TFitProblem& constrained = constrained_;
            if (accuracy == TAccuracy::Scan) {
                const TFitRun run = RunLevenbergMarquardt(constrained, start, ScanIterations, ScanStepTolerance);
                point.ChiSquare = run.ChiSquare;
                point.Others = run.X;
            }
            if (accuracy == TAccuracy::Full || point.ChiSquare - chiSquare < ScanConfirmRise * unit_) {
                const TMinimum m = MinimiseFrom(constrained, point.Others, maxIterations_, unit_);
                point.ChiSquare = m.ChiSquare;
                point.Others = m.X;
            }
        }
        last_ = point.Others;
        lastDelta_ = delta;
        lastFull_ = FullPoint(delta, point.Others);
        if (point.Distance >= farthest_.Distance)
            farthest_ = point;
        return point;
    }

    // Chi-square at delta with the others at others (their fit coordinates), not minimised.
    TProfilePoint HeldAt(double delta, const std::vector<double>& others)
    {
        return {std::fabs(delta), problem_.ChiSquareAt(FullPoint(delta, others)), others};
    }

    // The fit coordinates of every free parameter at the last point.
    const std::vector<double>& LastPoint() const { return lastFull_; }
    // The same at a point of this profile on side.
    std::vector<double> FullPointOf(const TProfilePoint& point, double side)
    {
        return FullPoint(side * point.Distance, point.Others);
    }
    // The point farthest from the fit evaluated so far.
    const TProfilePoint& Farthest() const { return farthest_; }

private:
    // The fit's point with parameter k moved by delta and the others at
    // others; the held value goes into setup_.
    std::vector<double> FullPoint(double delta, const std::vector<double>& others)
    {
        const TFitParameter parameter = problem_.Free()[k_];
        std::vector<double> full = x_;
        full[k_] = x_[k_] + delta;
        for (std::size_t j = 0, i = 0; j < x_.size(); ++j)
            if (j != k_)
                full[j] = others[i++];
        double sign = 1.0;
        ParameterValue(setup_.Values, parameter) =
            FromFitCoordinate(parameter, FoldIntoBounds(full[k_], FitBounds(parameter), sign));
        return full;
    }

    const TFitProblem& problem_;
    const std::vector<double>& x_;
    std::size_t k_;
    double unit_;
    int maxIterations_;
    TFitSetup setup_;
    // The others' problem, kept from point to point: its last solutions are
    // where the next point's solver starts.
    TFitProblem constrained_;
    std::vector<double> slope_;
    std::vector<double> last_;
    double lastDelta_ = 0.0;
    std::vector<double> lastFull_;
    TProfilePoint farthest_;
};

// The outcome of one side of one profile.
struct TEnd {
    std::optional<double> Delta; // where the rise reaches the interval's; empty: the bound came first
    bool Determined = false;     // the rise reached DeterminedChiSquareRise before the bound
    std::optional<std::vector<double>> Lower;
};

TEnd FindEnd(TProfile& profile, double side, double sigma, double room, double chiSquare, double unit)
{
    const double target = IntervalChiSquareRise * unit;
    TEnd end;
    double below = 0.0, riseBelow = 0.0; // a distance where the rise is under the target
    double above = 0.0, riseAbove = 0.0; // and one where it is over, once found
    bool bracketed = false;
    double t = std::min(sigma, room);
    for (int trial = 0; trial < MaxTrials && !end.Delta; ++trial) {
        const double rise = profile.RiseAt(side * t) - chiSquare;
        if (rise < -LowerMinimumFraction * unit) {
            end.Lower = profile.LastPoint();
            return end;
        }
        end.Determined = end.Determined || rise >= DeterminedChiSquareRise * unit;
        if (std::fabs(rise - target) <= RiseTolerance * target) {
            end.Delta = t;
            break;
        }
        if (rise < target) {
            below = t;
            riseBelow = std::max(rise, 0.0);
            if (!bracketed && t >= room)
                return end;
        } else {
            above = t;
            riseAbove = rise;
            bracketed = true;
        }
        if (bracketed) {
            // The rise grows about as the square of the distance: interpolate its root.
            const double a = std::sqrt(riseBelow), b = std::sqrt(riseAbove), c = std::sqrt(target);
            t = below + (above - below) * (c - a) / (b - a);
            const double margin = 0.05 * (above - below);
            t = std::clamp(t, below + margin, above - margin);
        } else {
            t = riseBelow > 0.0 ? t * std::min(std::sqrt(target / riseBelow), MaxWidening) : t * MaxWidening;
            t = std::min(t, room);
        }
    }
    if (!end.Delta && bracketed)
        end.Delta = 0.5 * (below + above);
    // Farther out, the rise must reach the determined level before the bound.
    for (t = std::min(std::max(end.Delta.value_or(0.0), above) * DeterminedProbeFactor, room);
         !end.Determined && end.Delta;) {
        const double rise = profile.RiseAt(side * t, false) - chiSquare;
        if (rise < -LowerMinimumFraction * unit) {
            end.Lower = profile.LastPoint();
            return end;
        }
        end.Determined = rise >= DeterminedChiSquareRise * unit;
        if (end.Determined || t >= room)
            break;
        t = std::min(t * MaxWidening, room);
    }
    return end;
}

// What the scan of one side beyond FindEnd's points found.
struct TFarSide {
    std::optional<TProfilePoint> Lowest; // the lowest scanned point, when any was scanned
    bool LowestAtBound = false;
    // A region farther out where the rise lies within the interval's:
    // its ends' distances from the fit, the outer one empty at the bound.
    std::optional<std::pair<double, std::optional<double>>> Region;
    std::optional<std::vector<double>> Lower;
};

// The distance between from and to (points of a profile, the rise at from
// below the level, at to above it or the other way round) at which the rise
// crosses level, by regula falsi with the Illinois weighting.
TProfilePoint Crossing(TProfile& profile, double side, TProfilePoint from, TProfilePoint to, double level,
                       double chiSquare, double unit, std::optional<std::vector<double>>& lower)
{
    double gFrom = from.ChiSquare - chiSquare - level, gTo = to.ChiSquare - chiSquare - level;
    for (int step = 0; step < CrossingSteps; ++step) {
        const double t = std::clamp(from.Distance + (to.Distance - from.Distance) * gFrom / (gFrom - gTo),
                                    std::min(from.Distance, to.Distance), std::max(from.Distance, to.Distance));
        const TProfilePoint& nearer = std::fabs(t - from.Distance) < std::fabs(t - to.Distance) ? from : to;
        const TProfilePoint point = profile.MinimisedAt(side * t, nearer.Others);
        if (point.ChiSquare - chiSquare < -LowerMinimumFraction * unit) {
            lower = profile.FullPointOf(point, side);
            return point;
        }
        const double g = point.ChiSquare - chiSquare - level;
        if ((g < 0.0) == (gFrom < 0.0)) {
            from = point;
            gFrom = g;
            gTo *= 0.5;
        } else {
            to = point;
            gTo = g;
            gFrom *= 0.5;
        }
    }
    return std::fabs(gFrom) < std::fabs(gTo) ? from : to;
}

// The lowest chi-square between points a and c of a profile, around b, by
// golden-section steps.
TProfilePoint ValleyBetween(TProfile& profile, double side, const TProfilePoint& a, const TProfilePoint& b,
                            const TProfilePoint& c, double chiSquare)
{
    constexpr double Golden = 0.3819660112501051; // 2 - the golden ratio
    TProfilePoint lo = a, best = b, hi = c;
    for (int step = 0; step < ValleySteps; ++step) {
        const bool right = hi.Distance - best.Distance > best.Distance - lo.Distance;
        const double t = right ? best.Distance + Golden * (hi.Distance - best.Distance)
                               : best.Distance - Golden * (best.Distance - lo.Distance);
        const TProfilePoint point = profile.MinimisedAt(side * t, best.Others, TAccuracy::Scan, chiSquare);
        if (point.ChiSquare < best.ChiSquare) {
            (right ? lo : hi) = best;
            best = point;
        } else {
            (right ? hi : lo) = point;
        }
    }
    return best;
}

// Scans one side of a profile from the farthest point FindEnd reached to
// the bound, room away, on nodes at most spacing apart, each started from
// the last; refines the nodes where the scan dips and finds the ends of a
// region whose rise lies within the interval's.
TFarSide ScanFarSide(TProfile& profile, double side, double room, double spacing, double chiSquare, double unit)
{
    TFarSide far;
    std::vector<TProfilePoint> nodes{profile.Farthest()};
    const double from = nodes.front().Distance;
    if (!(from < room))
        return far;
    const int count = std::max(1, static_cast<int>(std::ceil((room - from) / spacing)));
    auto lowered = [&](const TProfilePoint& point) {
        if (point.ChiSquare - chiSquare >= -LowerMinimumFraction * unit)
            return false;
        far.Lower = profile.FullPointOf(point, side);
        return true;
    };
    for (int j = 1; j <= count; ++j) {
        const double t = j == count ? room : from + (room - from) * j / count;
        // Where the data no longer depend on the parameter, chi-square with
        // the others as they were is the last node's minimum again.
        const TProfilePoint held = profile.HeldAt(side * t, nodes.back().Others);
        const bool flat = std::fabs(held.ChiSquare - nodes.back().ChiSquare) <= FlatProfileChange * unit;
        nodes.push_back(flat ? held : profile.MinimisedAt(side * t, nodes.back().Others, TAccuracy::Scan, chiSquare));
        if (lowered(nodes.back()))
            return far;
        const TProfilePoint& node = nodes.back();
        if (node.ChiSquare - chiSquare > ScanGiveUpRise * unit && node.ChiSquare > nodes[nodes.size() - 2].ChiSquare)
            break;
    }
    // A valley narrower than the nodes' spacing shows as a node lower than its neighbours.
    const std::size_t last = nodes.size() - 1;
    std::vector<TProfilePoint> refined;
    for (std::size_t j = 1; j <= last; ++j) {
        const double rise = nodes[j].ChiSquare - chiSquare;
        const bool dips = nodes[j].ChiSquare < nodes[j - 1].ChiSquare - IntervalChiSquareRise * unit &&
                          (j == last || nodes[j].ChiSquare <= nodes[j + 1].ChiSquare);
        if (!dips || rise < IntervalChiSquareRise * unit || rise > ValleyCeiling * unit)
            continue;
        // At the bound the valley can only lie on the inner side.
        TProfilePoint valley =
            ValleyBetween(profile, side, nodes[j - 1], nodes[j], nodes[j == last ? j : j + 1], chiSquare);
        if (lowered(valley))
            return far;
        refined.push_back(std::move(valley));
    }
    for (TProfilePoint& point : refined)
        nodes.push_back(std::move(point));
    std::sort(nodes.begin() + 1, nodes.end(),
              [](const TProfilePoint& a, const TProfilePoint& b) { return a.Distance < b.Distance; });
    const auto lowest = std::min_element(nodes.begin() + 1, nodes.end(),
                                         [](const auto& a, const auto& b) { return a.ChiSquare < b.ChiSquare; });
    far.Lowest = *lowest;
    far.LowestAtBound = lowest->Distance >= room;

    const double level = IntervalChiSquareRise * unit;
    auto within = [&](const TProfilePoint& point) { return point.ChiSquare - chiSquare < level; };
    const auto inner = std::find_if(nodes.begin() + 1, nodes.end(), within);
    if (inner == nodes.end())
        return far;
    const auto outer = std::find_if(nodes.rbegin(), nodes.rend(), within).base() - 1;
    const TProfilePoint innerEnd = Crossing(profile, side, *(inner - 1), *inner, level, chiSquare, unit, far.Lower);
    if (far.Lower)
        return far;
    std::optional<double> outerEnd;
    if (outer + 1 != nodes.end()) {
        outerEnd = Crossing(profile, side, *outer, *(outer + 1), level, chiSquare, unit, far.Lower).Distance;
        if (far.Lower)
            return far;
    }
    far.Region = std::make_pair(innerEnd.Distance, outerEnd);
    return far;
}

// The interval's regions where a scan found one beyond an end: the far
// regions' distances from value on each side (lower side first) beside the
// region around the fit, in order of value.
std::vector<TValueRange> RegionsOf(TFitParameter parameter, double value, const TValueRange& around,
                                   const std::array<std::optional<std::pair<double, std::optional<double>>>, 2>& far)
{
    auto at = [&](std::optional<double> distance, double side) -> std::optional<double> {
        if (!distance)
            return std::nullopt;
        return FromFitCoordinate(parameter, value + side * *distance);
    };
    std::vector<TValueRange> regions;
    if (far[0])
        regions.push_back({at(far[0]->second, -1.0), at(far[0]->first, -1.0)});
    regions.push_back(around);
    if (far[1])
        regions.push_back({at(far[1]->first, 1.0), at(far[1]->second, 1.0)});
    return regions;
}

} // namespace

TProfiles ProfileIntervals(const TFitProblem& problem, const std::vector<double>& x, double chiSquare,
                           const std::vector<double>& logStdError, const std::vector<std::vector<double>>& correlation,
                           double unit, int maxIterations)
{
    const std::vector<TFitParameter>& free = problem.Free();
    TProfiles profiles;
    profiles.Intervals.resize(free.size());
    for (std::size_t k = 0; k < free.size(); ++k) {
        const TBounds bounds = FitBounds(free[k]);
        const double value = std::clamp(x[k], bounds.lo, bounds.hi);
        std::vector<double> centre = x;
        centre[k] = value;
        const double sigma = std::isfinite(logStdError[k]) && logStdError[k] > 0.0 ? logStdError[k] : 1.0;
        const double spacing = (bounds.hi - bounds.lo) * ScanSpacingFraction;
        TValueRange around;
        std::array<std::optional<std::pair<double, std::optional<double>>>, 2> farRegions;
        for (const double side : {-1.0, 1.0}) {
            TProfile profile(problem, centre, k, logStdError, correlation, unit, maxIterations);
            const double room = side < 0.0 ? value - bounds.lo : bounds.hi - value;
            const TEnd end = FindEnd(profile, side, sigma, room, chiSquare, unit);
            if (end.Lower) {
                profiles.Lower = end.Lower;
                return profiles;
            }
            // Beyond an end, the rest of the side is scanned; a side without
            // one stays within the interval's level up to its bound already.
            const TFarSide far = end.Delta ? ScanFarSide(profile, side, room, spacing, chiSquare, unit) : TFarSide{};
            if (far.Lower) {
                profiles.Lower = far.Lower;
                return profiles;
            }
            const double boundValue = side < 0.0 ? bounds.lo : bounds.hi;
            std::optional<double>& slot = side < 0.0 ? profiles.Intervals[k].Lo : profiles.Intervals[k].Hi;
            if (end.Delta)
                slot = FromFitCoordinate(free[k], value + side * *end.Delta);
            (side < 0.0 ? around.Lo : around.Hi) = slot;
            if (far.Region) {
                farRegions[side < 0.0 ? 0 : 1] = far.Region;
                slot = far.Region->second
                           ? std::optional<double>(FromFitCoordinate(free[k], value + side * *far.Region->second))
                           : std::nullopt;
            }
            const bool farLow = far.Lowest && far.Lowest->ChiSquare - chiSquare < DeterminedChiSquareRise * unit;
            if ((end.Determined && !farLow) || !profiles.Undetermined.empty())
                continue;
            const std::string name = ParameterName(free[k]);
            if (farLow && !far.LowestAtBound) {
                profiles.UndeterminedParts = {TFitReasonKind::FarProfile, {free[k]}};
                profiles.Undetermined = "the data do not determine " + name + ": at " +
                                        BoundText(free[k], value + side * far.Lowest->Distance) +
                                        ", away from the fit, chi^2 lies less than two standard errors' rise above "
                                        "the minimum";
                continue;
            }
            profiles.UndeterminedParts = {TFitReasonKind::FlatProfile, {free[k]}};
            profiles.Undetermined = "the data do not determine " + name + ": " +
                                    (end.Delta ? "chi^2 at its bound " + BoundText(free[k], boundValue) +
                                                     " lies less than two standard errors' rise above the minimum"
                                               : "chi^2 stays below its 68.3 % level from the fit to its bound " +
                                                     BoundText(free[k], boundValue));
        }
        if (farRegions[0] || farRegions[1])
            profiles.Intervals[k].Regions = RegionsOf(free[k], value, around, farRegions);
    }
    return profiles;
}

} // namespace sc
