// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FitSearch.h"

#include "analysis/FitScaling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace sc {

namespace {

// A Gauss-Newton step that predicts less than this fraction of one standard
// error's chi-square rise leaves the point within 1e-5 standard errors of the
// minimum.
constexpr double AcceptedFallFraction = 1e-10;
// The model's ln(density) is good to about this much (rounding of Ef to a
// double, divided by kT at the lowest temperatures).
constexpr double ModelLogPrecision = 1e-12;
// Where no step lowers chi-square any more, a predicted fall below this
// fraction of one standard error's rise puts the point within a hundredth of
// a standard error of the minimum.
constexpr double StalledFallFraction = 1e-4;
// A fall this many times chi-square's own imprecision cannot be told from it.
constexpr double ChiSquareNoiseMargin = 4.0;
// Restarts and Gauss-Newton steps from the best point are bounded.
constexpr int MaxRestarts = 10;
constexpr int MaxGaussNewtonSteps = 5;
constexpr int MaxStepHalvings = 8;
// A run from one of many starts only has to find its valley: the best one is
// followed to the minimum after.
constexpr double SearchStepTolerance = 1e-6;
// Above this many points the starts run on an even selection of this many,
// and the lowest of their valleys are followed on all points.
constexpr std::size_t SearchPointLimit = 60;
constexpr std::size_t FollowedValleys = 3;
// Runs that end this close to the lowest chi-square (in units) reached it.
constexpr double SameMinimumFraction = 1e-3;
// Runs that end this close in every fit coordinate (relative, at least 1
// absolute) are in one valley whatever their chi-square (a fit with almost
// no scatter has almost no chi-square to tell them by).
constexpr double SamePositionTolerance = 1e-4;
// Parameters this close to a bound (fit coordinates) stay on it in a Gauss-Newton step.
constexpr double BoundMargin = 1e-6;

// Every k-th point in order of temperature, first and last included.
std::vector<TMeasuredPoint> EvenSelection(const std::vector<TMeasuredPoint>& points, std::size_t count)
{
    std::vector<TMeasuredPoint> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TMeasuredPoint& a, const TMeasuredPoint& b) { return a.T < b.T; });
    std::vector<TMeasuredPoint> selection;
    for (std::size_t i = 0; i < count; ++i)
        selection.push_back(sorted[i * (sorted.size() - 1) / (count - 1)]);
    return selection;
}

std::vector<double> StartCoordinates(const TFitProblem& problem, const TDopingParams& values)
{
    std::vector<double> x;
    for (const TFitParameter parameter : problem.Free())
        x.push_back(ToFitCoordinate(parameter, ParameterValue(values, parameter)));
    return x;
}

double UnitOf(double chiSquare, std::size_t dof, bool uncertaintiesGiven)
{
    return uncertaintiesGiven ? 1.0 : chiSquare / static_cast<double>(dof);
}

std::string FormatShort(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

} // namespace

double WorkingPrecisionFall(const TFitProblem& problem, const std::vector<double>& x, double unit)
{
    // Chi-square itself is known to about sum 2 |r_i| e_i + e_i^2, e_i the
    // precision of point i's weighted residual.
    std::vector<double> signs;
    const TDopingParams params = problem.ParamsAt(x.data(), signs);
    double noise = 0.0;
    for (std::size_t i = 0; i < problem.PointCount(); ++i) {
        const double precision = ModelLogPrecision / problem.RelativeSigma(i);
        const double r = problem.Residual(i, problem.ModelLog(i, params));
        noise += (2.0 * std::fabs(r) + precision) * precision;
    }
    return std::max(AcceptedFallFraction * unit, ChiSquareNoiseMargin * noise);
}

TMinimum MinimiseFrom(TFitProblem& problem, const std::vector<double>& start, int maxIterations, double unit)
{
    const TFitRun run = RunLevenbergMarquardt(problem, start, maxIterations);
    TMinimum m;
    m.X = run.X;
    m.ChiSquare = run.ChiSquare;
    m.Iterations = run.Iterations;
    TGaussNewtonStep step;
    for (int restart = 0;; ++restart) {
        // Gauss-Newton steps, shortened until they lower chi-square.
        const double acceptedFall = WorkingPrecisionFall(problem, m.X, unit);
        step = GaussNewtonStep(problem, m.X, BoundMargin);
        bool stalled = false;
        // Past the iteration limit one step still tells whether the point has stalled.
        for (int k = 0;
             step.PredictedFall > acceptedFall && k < MaxGaussNewtonSteps && (k == 0 || m.Iterations < maxIterations);
             ++k) {
            bool lowered = false;
            for (int halving = 0; halving < MaxStepHalvings && !lowered; ++halving) {
                std::vector<double> trial = m.X;
                const double fraction = std::ldexp(1.0, -halving);
                for (std::size_t j = 0; j < trial.size(); ++j)
                    trial[j] += fraction * step.Step[j];
                const double chiSquare = problem.ChiSquareAt(trial);
                if (chiSquare < m.ChiSquare) {
                    m.X = trial;
                    m.ChiSquare = chiSquare;
                    lowered = true;
                }
            }
            if (!lowered) {
                stalled = true;
                break;
            }
            ++m.Iterations;
            step = GaussNewtonStep(problem, m.X, BoundMargin);
        }
        // A minimum where the whole step predicts no fall; where its quadratic
        // model fails (no shortened step lowers chi-square), where no single
        // parameter's move predicts one, or the whole step a fall far below
        // one standard error's rise.
        m.Accepted =
            step.PredictedFall <= acceptedFall ||
            (stalled && (step.SingleParameterFall <= acceptedFall || step.PredictedFall <= StalledFallFraction * unit));
        if (m.Accepted || restart == MaxRestarts || m.Iterations >= maxIterations)
            break;
        // A fresh run forgets the damping that may have stalled the last one.
        const TFitRun next = RunLevenbergMarquardt(problem, m.X, maxIterations - m.Iterations);
        m.Iterations += next.Iterations;
        if (!(next.ChiSquare < m.ChiSquare))
            break;
        m.X = next.X;
        m.ChiSquare = next.ChiSquare;
    }
    if (!m.Accepted) {
        const bool limit = m.Iterations >= maxIterations;
        m.ReasonParts = {limit ? TFitReasonKind::IterationLimit : TFitReasonKind::StillDescending,
                         {problem.Free()[step.SteepestParameter]}};
        m.Reason =
            (limit ? "no convergence: the iteration limit of " + std::to_string(maxIterations) + " was reached"
                   : "no convergence: a Gauss-Newton step would still lower chi^2 by " +
                         FormatShort(step.PredictedFall) + " (the scaled gradient is not at working precision)") +
            "; chi^2 falls fastest along " + ParameterName(problem.Free()[step.SteepestParameter]);
    }
    return m;
}

TGlobalMinimum SearchGlobalMinimum(TFitProblem& problem, const std::vector<TFitStart>& starts, int maxIterations,
                                   bool uncertaintiesGiven)
{
    // Many points: the valleys are found on an even selection of them and
    // the lowest few followed to the minimum on all of them.
    const std::vector<TMeasuredPoint> selection = problem.PointCount() > SearchPointLimit
                                                      ? EvenSelection(problem.Points(), SearchPointLimit)
                                                      : std::vector<TMeasuredPoint>();
    TFitProblem selected(selection.empty() ? problem.Points() : selection, problem.Setup());
    TFitProblem& searched = selection.empty() ? problem : selected;
    const std::size_t searchDof = searched.PointCount() - searched.Free().size();

    std::vector<TFitRun> runs;
    for (const TFitStart& start : starts)
        runs.push_back(RunLevenbergMarquardt(searched, StartCoordinates(searched, start.Values), maxIterations,
                                             SearchStepTolerance));
    std::vector<std::size_t> order(runs.size());
    for (std::size_t s = 0; s < order.size(); ++s)
        order[s] = s;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return runs[a].ChiSquare < runs[b].ChiSquare; });
    const double searchUnit = UnitOf(runs[order.front()].ChiSquare, searchDof, uncertaintiesGiven);
    auto sameValley = [&](const TFitRun& a, const TFitRun& b) {
        if (std::fabs(a.ChiSquare - b.ChiSquare) <= SameMinimumFraction * searchUnit)
            return true;
        for (std::size_t k = 0; k < a.X.size(); ++k)
            if (std::fabs(a.X[k] - b.X[k]) > SamePositionTolerance * std::max(1.0, std::fabs(a.X[k])))
                return false;
        return true;
    };
    // The valleys, lowest first.
    std::vector<std::size_t> valleys;
    for (const std::size_t s : order)
        if (std::none_of(valleys.begin(), valleys.end(), [&](std::size_t v) { return sameValley(runs[s], runs[v]); }))
            valleys.push_back(s);
    if (selection.empty() || valleys.size() > FollowedValleys)
        valleys.resize(selection.empty() ? 1 : FollowedValleys);

    const std::size_t dof = problem.PointCount() - problem.Free().size();
    TGlobalMinimum global;
    global.StartsTried = static_cast<int>(starts.size());
    bool found = false;
    for (const std::size_t s : valleys) {
        TMinimum m = MinimiseFrom(
            problem, runs[s].X, maxIterations,
            UnitOf(selection.empty() ? runs[s].ChiSquare : problem.ChiSquareAt(runs[s].X), dof, uncertaintiesGiven));
        m.Iterations += runs[s].Iterations;
        if (!found || m.ChiSquare < global.Best.ChiSquare) {
            global.Best = m;
            global.BestStart = s;
            found = true;
        }
    }
    // The starts whose runs ended in the best valley; the report names the first of them.
    const TFitRun bestEnd = runs[global.BestStart];
    for (std::size_t s = runs.size(); s-- > 0;)
        if (sameValley(runs[s], bestEnd)) {
            ++global.StartsAtBest;
            global.BestStart = s;
        }
    return global;
}

} // namespace sc
