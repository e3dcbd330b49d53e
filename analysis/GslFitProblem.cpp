// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/GslFitProblem.h"

#include "analysis/FitScaling.h"
#include "analysis/PreciseNeutrality.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <cmath>
#include <string>

namespace sc {

namespace {

constexpr double StepTolerance = 1e-10;     // relative change of the fit coordinates
constexpr double GradientTolerance = 1e-10; // scaled gradient
constexpr double UnusedTolerance = 0.0;     // GSL's ftol test is not implemented

struct TGslWorkspaceDeleter {
    void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};

} // namespace

TFitProblem::TFitProblem(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup)
    : points_(points), setup_(setup), free_(FreeParametersOf(setup))
{
    for (const TMeasuredPoint& p : points) {
        logMeasured_.push_back(std::log(p.Density));
        relativeSigma_.push_back(p.Uncertainty ? *p.Uncertainty / p.Density : 1.0);
    }
}

TDopingParams TFitProblem::ParamsAt(const double* x, std::vector<double>& signs) const
{
    TDopingParams params = setup_.Values;
    signs.assign(free_.size(), 1.0);
    for (std::size_t k = 0; k < free_.size(); ++k)
        ParameterValue(params, free_[k]) =
            FromFitCoordinate(free_[k], FoldIntoBounds(x[k], FitBounds(free_[k]), signs[k]));
    return params;
}

double TFitProblem::ModelLog(std::size_t i, const TDopingParams& params) const
{
    return ModelLogDensity(points_[i].T, params, setup_.Carrier);
}

double TFitProblem::ChiSquare(const TDopingParams& params) const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const double r = Residual(i, ModelLog(i, params));
        sum += r * r;
    }
    return sum;
}

void TFitProblem::Evaluate(const TDopingParams& params, const std::vector<double>& signs, gsl_vector* f,
                           gsl_matrix* J) const
{
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const TPreciseSolution s = SolveNeutralityPrecisely(points_[i].T, params);
        const double modelLog = setup_.Carrier == TCarrier::Electrons ? s.LnN : s.LnP;
        if (f)
            gsl_vector_set(f, i, Residual(i, modelLog));
        if (!J)
            continue;
        const TFermiSensitivity sens = FermiLevelSensitivity(s, params);
        // ln n = ln Nc + (Ef - Ec)/kT, ln p = ln Nv - Ef/kT: only Ef moves with the parameters.
        const long double kT = ThermalEnergy(points_[i].T);
        const long double perEf = (setup_.Carrier == TCarrier::Electrons ? 1.0L : -1.0L) / kT;
        const double perParameter[FitParameterCount] = {sens.PerDeltaEd1, sens.PerDeltaEa1, sens.PerNd1 * params.Nd1,
                                                        sens.PerNa1 * params.Na1};
        for (std::size_t k = 0; k < free_.size(); ++k)
            gsl_matrix_set(
                J, i, k,
                static_cast<double>(perEf * perParameter[ParameterIndex(free_[k])] * signs[k] / relativeSigma_[i]));
    }
}

int TFitProblem::ResidualCallback(const gsl_vector* x, void* self, gsl_vector* f)
{
    return static_cast<TFitProblem*>(self)->Guarded(x, f, nullptr);
}

int TFitProblem::JacobianCallback(const gsl_vector* x, void* self, gsl_matrix* J)
{
    return static_cast<TFitProblem*>(self)->Guarded(x, nullptr, J);
}

void TFitProblem::RethrowPending() const
{
    if (pending_)
        std::rethrow_exception(pending_);
}

int TFitProblem::Guarded(const gsl_vector* x, gsl_vector* f, gsl_matrix* J)
{
    try {
        std::vector<double> signs;
        const TDopingParams params = ParamsAt(gsl_vector_const_ptr(x, 0), signs);
        Evaluate(params, signs, f, J);
        return GSL_SUCCESS;
    } catch (...) {
        if (!pending_)
            pending_ = std::current_exception();
        return GSL_EDOM;
    }
}

TGslVector NewVector(std::size_t size) { return TGslVector(gsl_vector_alloc(size)); }
TGslMatrix NewMatrix(std::size_t rows, std::size_t columns) { return TGslMatrix(gsl_matrix_alloc(rows, columns)); }

std::vector<double> RunLevenbergMarquardt(TFitProblem& problem, const std::vector<double>& start, int maxIterations,
                                          TFitResult& result)
{
    const std::size_t n = problem.PointCount();
    const std::size_t p = problem.Free().size();
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lmaccel;
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = &TFitProblem::ResidualCallback;
    fdf.df = &TFitProblem::JacobianCallback;
    fdf.fvv = nullptr; // second directional derivative by finite differences
    fdf.n = n;
    fdf.p = p;
    fdf.params = &problem;

    const std::unique_ptr<gsl_multifit_nlinear_workspace, TGslWorkspaceDeleter> workspace(
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p));
    TGslVector x0 = NewVector(p);
    for (std::size_t k = 0; k < p; ++k)
        gsl_vector_set(x0.get(), k, start[k]);
    if (gsl_multifit_nlinear_init(x0.get(), &fdf, workspace.get()) != GSL_SUCCESS) {
        problem.RethrowPending();
        throw FitSetupError("the model cannot be evaluated at the start values");
    }

    result.Outcome = TFitOutcome::NoConvergence;
    result.Reason =
        "no convergence after " + std::to_string(maxIterations) + (maxIterations == 1 ? " iteration" : " iterations");
    for (int iteration = 1; iteration <= maxIterations; ++iteration) {
        const int status = gsl_multifit_nlinear_iterate(workspace.get());
        problem.RethrowPending();
        if (status == GSL_ENOPROG) {
            result.Iterations = iteration;
            int info = 0;
            // No step lowers chi-square: a minimum when the gradient has all but vanished.
            if (gsl_multifit_nlinear_test(StepTolerance, std::sqrt(GradientTolerance), UnusedTolerance, &info,
                                          workspace.get()) == GSL_SUCCESS) {
                result.Outcome = TFitOutcome::Converged;
                result.Reason = "no step lowers chi-square further: a minimum at working precision";
            } else {
                result.Reason = "no convergence: no step lowers chi-square away from a minimum";
            }
            break;
        }
        if (status != GSL_SUCCESS) {
            result.Iterations = iteration;
            result.Reason = std::string("no convergence: ") + gsl_strerror(status);
            break;
        }
        result.Iterations = iteration;
        int info = 0;
        if (gsl_multifit_nlinear_test(StepTolerance, GradientTolerance, UnusedTolerance, &info, workspace.get()) ==
            GSL_SUCCESS) {
            result.Outcome = TFitOutcome::Converged;
            result.Reason = info == 1 ? "small step" : "small gradient";
            break;
        }
    }

    const gsl_vector* position = gsl_multifit_nlinear_position(workspace.get());
    std::vector<double> x(p);
    for (std::size_t k = 0; k < p; ++k)
        x[k] = gsl_vector_get(position, k);
    return x;
}

} // namespace sc
