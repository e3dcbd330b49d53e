// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's driver: checks the setup, takes the start, runs the iteration and
// fills the report's points and statistics. The parts live beside it:
// FitScaling (bounds and fit coordinates), GslFitProblem (the problem and the
// iteration in GSL), FitDiagnosis (errors, correlations, ill-posedness) and
// FitStartGuess (the automatic start).
#include "analysis/CarrierFit.h"

#include "analysis/FitDiagnosis.h"
#include "analysis/FitScaling.h"
#include "analysis/GslFitProblem.h"
#include "analysis/PreciseNeutrality.h"

#include <gsl/gsl_errno.h>

#include <cmath>
#include <limits>
#include <string>

namespace sc {

namespace {

void FillPoints(const std::vector<TMeasuredPoint>& points, const TFitProblem& problem, TFitResult& result)
{
    result.Points.clear();
    result.ChiSquare = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        TFittedPoint fp;
        fp.T = points[i].T;
        fp.Measured = points[i].Density;
        const double modelLog = problem.ModelLog(i, result.Best);
        fp.Fitted = std::exp(modelLog);
        fp.Residual = std::log(points[i].Density) - modelLog;
        fp.WeightedResidual = fp.Residual / problem.RelativeSigma(i);
        result.ChiSquare += fp.WeightedResidual * fp.WeightedResidual;
        result.Points.push_back(fp);
    }
    result.Dof = static_cast<int>(points.size()) - static_cast<int>(result.FreeIndices.size());
    result.ReducedChiSquare = result.Dof > 0 ? result.ChiSquare / result.Dof : std::numeric_limits<double>::quiet_NaN();
}

void CheckSetup(const TFitSetup& setup)
{
    if (FreeParametersOf(setup).empty())
        throw FitSetupError("no free parameter to fit");
    if (setup.MaxIterations < 1)
        throw FitSetupError("the iteration limit must be at least 1");
    for (const TFitParameter parameter : FitParameters) {
        const double value = ParameterValue(setup.Values, parameter);
        const bool free = setup.Free[ParameterIndex(parameter)];
        if (free && setup.StartGiven[ParameterIndex(parameter)]) {
            const TBounds b = FitBounds(parameter);
            const double x = ToFitCoordinate(parameter, value);
            if (!(x > b.lo && x < b.hi))
                throw FitSetupError("the start value of " + ParameterName(parameter) + " must lie between " +
                                    (IsEnergyParameter(parameter) ? "0 and 1170 meV" : "1 and 5e22 cm^-3"));
        } else if (!free && !IsEnergyParameter(parameter) && !(value >= 0.0)) {
            throw FitSetupError("the fixed value of " + ParameterName(parameter) + " must not be negative");
        }
    }
}

} // namespace

double ModelLogDensity(double T, const TDopingParams& params, TCarrier carrier)
{
    const TPreciseSolution s = SolveNeutralityPrecisely(T, params);
    return carrier == TCarrier::Electrons ? s.LnN : s.LnP;
}

TFitResult FitCarrierDensity(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup)
{
    CheckSetup(setup);
    gsl_set_error_handler_off(); // failures come back as status codes, handled below

    TFitResult result;
    result.UncertaintiesGiven = !points.empty() && points.front().Uncertainty.has_value();
    result.Start = GuessStartValues(points, setup);
    for (const TFitParameter parameter : FitParameters)
        result.Guessed[ParameterIndex(parameter)] =
            setup.Free[ParameterIndex(parameter)] && !setup.StartGiven[ParameterIndex(parameter)];
    for (const TFitParameter parameter : FreeParametersOf(setup))
        result.FreeIndices.push_back(static_cast<int>(parameter));
    result.Best = result.Start;

    TFitSetup startSetup = setup;
    startSetup.Values = result.Start;
    TFitProblem problem(points, startSetup);
    const std::size_t n = points.size();
    const std::size_t p = result.FreeIndices.size();
    if (n <= p) {
        result.Outcome = TFitOutcome::TooFewPoints;
        result.Reason = "too few points: " + std::to_string(n) + " measured point" + (n == 1 ? "" : "s") + " for " +
                        std::to_string(p) + " free parameter" + (p == 1 ? "" : "s") + " (at least " +
                        std::to_string(p + 1) + " are needed)";
        FillPoints(points, problem, result);
        const double unknown = std::numeric_limits<double>::quiet_NaN();
        result.StdError.assign(p, unknown);
        result.LogStdError.assign(p, unknown);
        result.Correlation.assign(p, std::vector<double>(p, unknown));
        return result;
    }

    std::vector<double> start;
    for (const TFitParameter parameter : problem.Free())
        start.push_back(ToFitCoordinate(parameter, ParameterValue(result.Start, parameter)));
    const std::vector<double> x = RunLevenbergMarquardt(problem, start, setup.MaxIterations, result);

    std::vector<double> signs;
    result.Best = problem.ParamsAt(x.data(), signs);
    FillPoints(points, problem, result);
    FillStatistics(problem, result);
    return result;
}

} // namespace sc
