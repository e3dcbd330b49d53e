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

    // Sets the last point's coordinates as the start of the next one.
    double RiseAt(double delta)
    {
        const TFitParameter parameter = problem_.Free()[k_];
        std::vector<double> full = x_;
        full[k_] = x_[k_] + delta;
        double sign = 1.0;
        ParameterValue(setup_.Values, parameter) =
            FromFitCoordinate(parameter, FoldIntoBounds(full[k_], FitBounds(parameter), sign));
        double chiSquare = 0.0;
        if (slope_.empty()) {
            chiSquare = problem_.ChiSquareAt(full);
        } else {
            TFitProblem constrained(problem_.Points(), setup_);
            std::vector<double> start;
            for (std::size_t j = 0, i = 0; j < x_.size(); ++j)
                if (j != k_) {
                    const double from = last_.empty() ? x_[j] : last_[i];
                    start.push_back(from + slope_[i] * (delta - lastDelta_));
                    ++i;
                }
            const TMinimum m = MinimiseFrom(constrained, start, maxIterations_, unit_);
            chiSquare = m.ChiSquare;
            last_ = m.X;
            lastDelta_ = delta;
            for (std::size_t j = 0, i = 0; j < x_.size(); ++j)
                if (j != k_)
                    full[j] = m.X[i++];
        }
        lastFull_ = full;
        return chiSquare;
    }

    const std::vector<double>& LastPoint() const { return lastFull_; }

private:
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
    std::optional<double> Delta; // empty: the bound came first
    std::optional<std::vector<double>> Lower;
};

TEnd FindEnd(TProfile& profile, double side, double sigma, double room, double chiSquare, double unit)
{
    const double target = IntervalChiSquareRise * unit;
    double below = 0.0, riseBelow = 0.0; // a distance where the rise is under the target
    double above = 0.0, riseAbove = 0.0; // and one where it is over, once found
    bool bracketed = false;
    double t = std::min(sigma, room);
    for (int trial = 0; trial < MaxTrials; ++trial) {
        const double rise = profile.RiseAt(side * t) - chiSquare;
        if (rise < -LowerMinimumFraction * unit)
            return {std::nullopt, profile.LastPoint()};
        if (std::fabs(rise - target) <= RiseTolerance * target)
            return {t, std::nullopt};
        if (rise < target) {
            below = t;
            riseBelow = std::max(rise, 0.0);
            if (!bracketed && t >= room)
                return {std::nullopt, std::nullopt};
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
    return {bracketed ? std::optional<double>(0.5 * (below + above)) : std::nullopt, std::nullopt};
}

} // namespace

TProfiles ProfileIntervals(const TFitProblem& problem, const std::vector<double>& x, double chiSquare,
                           const std::vector<double>& logStdError,
                           const std::vector<std::vector<double>>& correlation, double unit, int maxIterations)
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
            if (end.Delta) {
                slot = FromFitCoordinate(free[k], value + side * *end.Delta);
            } else if (profiles.Undetermined.empty()) {
                profiles.Undetermined = "the data do not determine " + ParameterName(free[k]) + ": chi^2 stays below its 68.3 % level from the fit to the bound " +
                                        BoundText(free[k], side < 0.0 ? bounds.lo : bounds.hi);
            }
        }
    }
    return profiles;
}

} // namespace sc
