// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FitProfile.h"

#include "analysis/FitScaling.h"
#include "analysis/FitSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

std::string BoundText(TFitParameter parameter, double x)
{
    char text[48];
    std::snprintf(text, sizeof text, "%g %s", FromFitCoordinate(parameter, x),
                  std::string(FitParameterUnits[ParameterIndex(parameter)]).c_str());
    return text;
}

// Chi-square with free parameter k held at x[k] + delta, the others minimised again.
class TProfile {
public:
    TProfile(const TFitProblem& problem, const std::vector<double>& x, std::size_t k,
             const std::vector<double>& logStdError, const std::vector<std::vector<double>>& correlation, double unit,
             int maxIterations)
        : problem_(problem), x_(x), k_(k), unit_(unit), maxIterations_(maxIterations), setup_(problem.Setup())
    {
        const TFitParameter parameter = problem.Free()[k];
        setup_.Free[ParameterIndex(parameter)] = false;
        setup_.StartGiven[ParameterIndex(parameter)] = false;
        // The others' conditional shift per unit of delta: the covariance's regression slope.
        for (std::size_t j = 0; j < x.size(); ++j)
            if (j != k)
                slope_.push_back(std::isfinite(correlation[j][k]) && logStdError[k] > 0.0
                                     ? correlation[j][k] * logStdError[j] / logStdError[k]
                                     : 0.0);
    }

    // Chi-square at delta with the others minimised again, started from the
    // last point's values, moved along the covariance's slopes when extrapolate.
    double RiseAt(double delta, bool extrapolate = true)
    {
        std::vector<double> full = FullPoint(delta);
        if (slope_.empty()) {
            lastFull_ = full;
            return problem_.ChiSquareAt(full);
        }
        TFitProblem constrained(problem_.Points(), setup_);
        std::vector<double> start;
        for (std::size_t j = 0, i = 0; j < x_.size(); ++j)
            if (j != k_) {
                start.push_back(full[j] + (extrapolate ? slope_[i] * (delta - lastDelta_) : 0.0));
                ++i;
            }
        const TMinimum m = MinimiseFrom(constrained, start, maxIterations_, unit_);
        last_ = m.X;
        lastDelta_ = delta;
        for (std::size_t j = 0, i = 0; j < x_.size(); ++j)
            if (j != k_)
                full[j] = m.X[i++];
        lastFull_ = full;
        return m.ChiSquare;
    }

    // Chi-square at delta with the others at the last point's values: the
    // profile lies no higher.
    double CeilingAt(double delta) { return problem_.ChiSquareAt(FullPoint(delta)); }

    const std::vector<double>& LastPoint() const { return lastFull_; }

private:
    // The fit's point with parameter k moved by delta and the others at the last point's values.
    std::vector<double> FullPoint(double delta)
    {
        const TFitParameter parameter = problem_.Free()[k_];
        std::vector<double> full = x_;
        full[k_] = x_[k_] + delta;
        for (std::size_t j = 0, i = 0; j < x_.size(); ++j)
            if (j != k_ && !last_.empty())
                full[j] = last_[i++];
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
    std::vector<double> slope_;
    std::vector<double> last_;
    double lastDelta_ = 0.0;
    std::vector<double> lastFull_;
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
    // A profile can rise and fall again toward a plateau: with the others as
    // they are, chi-square at the bound itself must lie above that level too.
    if (end.Determined && t < room)
        end.Determined = profile.CeilingAt(side * room) - chiSquare >= DeterminedChiSquareRise * unit;
    return end;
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
        for (const double side : {-1.0, 1.0}) {
            TProfile profile(problem, centre, k, logStdError, correlation, unit, maxIterations);
            const double room = side < 0.0 ? value - bounds.lo : bounds.hi - value;
            const TEnd end = FindEnd(profile, side, sigma, room, chiSquare, unit);
            if (end.Lower) {
                profiles.Lower = end.Lower;
                return profiles;
            }
            std::optional<double>& slot = side < 0.0 ? profiles.Intervals[k].Lo : profiles.Intervals[k].Hi;
            if (end.Delta)
                slot = FromFitCoordinate(free[k], value + side * *end.Delta);
            if (!end.Determined && profiles.Undetermined.empty()) {
                profiles.UndeterminedParts = {TFitReasonKind::FlatProfile, {free[k]}};
                profiles.Undetermined =
                    "the data do not determine " + ParameterName(free[k]) + ": " +
                    (end.Delta ? "chi^2 at its bound " + BoundText(free[k], side < 0.0 ? bounds.lo : bounds.hi) +
                                     " lies less than two standard errors' rise above the minimum"
                               : "chi^2 stays below its 68.3 % level from the fit to its bound " +
                                     BoundText(free[k], side < 0.0 ? bounds.lo : bounds.hi));
            }
        }
    }
    return profiles;
}

} // namespace sc
