// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CarrierFit.h"

#include "analysis/PreciseNeutrality.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

namespace sc {

namespace {

constexpr double StepTolerance = 1e-10;     // relative change of the fit coordinates
constexpr double GradientTolerance = 1e-10; // scaled gradient
constexpr double UnusedTolerance = 0.0;     // GSL's ftol test is not implemented
// Column-scaled condition number beyond which two parameters are not separable.
constexpr double ConditionLimit = 1e8;
// A column this small beside the largest means the data do not depend on it.
constexpr double NegligibleColumn = 1e-10;
// A partner this correlated is named as the one the data cannot tell apart.
constexpr double SeparationCorrelation = 0.95;
// A standard error above this (meV relative to the value, or of ln N) leaves
// the parameter undetermined: larger than the value itself.
constexpr double UndeterminedRelativeError = 1.0;
// Within this (fit coordinates) of a bound a fitted value has run into it.
constexpr double BoundMargin = 1e-6;
// Freeze-out points lie below this fraction of the plateau.
constexpr double FreezeOutFraction = 0.5;
// Extrinsic points hold at least this many times the intrinsic density.
constexpr double ExtrinsicFactor = 10.0;
// Guessed depths are kept in this range (meV).
constexpr double GuessEnergyMin = 1.0;
constexpr double GuessEnergyMax = 1000.0;
constexpr double FallbackEnergyMeV = 45.0;
// Compensation ratios (minority / net doping) tried by the automatic start.
constexpr double CompensationRatios[] = {1e-4, 1e-3, 1e-2, 0.1, 0.3, 0.6, 1.0, 2.0};
constexpr double FreeCarrierExponent = 0.75; // n ∝ T^(3/4) exp(-E/2kT) in uncompensated freeze-out
constexpr double MeVPerEV = 1000.0;

struct TBounds {
    double lo;
    double hi;
};

// Fit coordinates: energies in meV, concentrations as ln(cm^-3).
TBounds FitBounds(int index)
{
    if (IsEnergyParameter(index))
        return {EnergyFloorMeV, EnergyCeilingMeV};
    return {std::log(ConcentrationFloor), std::log(ConcentrationCeiling)};
}

double ToFitCoordinate(int index, double value) { return IsEnergyParameter(index) ? value : std::log(value); }
double FromFitCoordinate(int index, double x) { return IsEnergyParameter(index) ? x : std::exp(x); }

// Folds u into [lo, hi] by reflection at the bounds, so every step of the
// iteration lands on a physical value; sign is the slope of the fold (±1).
double FoldIntoBounds(double u, TBounds b, double& sign)
{
    const double width = b.hi - b.lo;
    double t = std::fmod(u - b.lo, 2.0 * width);
    if (t < 0.0)
        t += 2.0 * width;
    if (t <= width) {
        sign = 1.0;
        return b.lo + t;
    }
    sign = -1.0;
    return b.hi - (t - width);
}

std::vector<int> FreeIndicesOf(const TFitSetup& setup)
{
    std::vector<int> free;
    for (int i = 0; i < FitParameterCount; ++i)
        if (setup.Free[static_cast<std::size_t>(i)])
            free.push_back(i);
    return free;
}

// The least-squares problem: weighted residuals of ln(density) and their
// analytic Jacobian (implicit derivatives of the neutral level).
class TFitProblem {
public:
    TFitProblem(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup)
        : points_(points), setup_(setup), free_(FreeIndicesOf(setup))
    {
        for (const TMeasuredPoint& p : points) {
            logMeasured_.push_back(std::log(p.Density));
            relativeSigma_.push_back(p.Uncertainty ? *p.Uncertainty / p.Density : 1.0);
        }
    }

    std::size_t PointCount() const { return points_.size(); }
    const std::vector<int>& Free() const { return free_; }

    // The parameters at fit coordinates x (folded into bounds); signs gets the folds' slopes.
    TDopingParams ParamsAt(const double* x, std::vector<double>& signs) const
    {
        TDopingParams params = setup_.Values;
        signs.assign(free_.size(), 1.0);
        for (std::size_t k = 0; k < free_.size(); ++k)
            ParameterValue(params, free_[k]) =
                FromFitCoordinate(free_[k], FoldIntoBounds(x[k], FitBounds(free_[k]), signs[k]));
        return params;
    }

    double ModelLog(std::size_t i, const TDopingParams& params) const
    {
        return ModelLogDensity(points_[i].T, params, setup_.Carrier);
    }

    double Residual(std::size_t i, double modelLog) const { return (modelLog - logMeasured_[i]) / relativeSigma_[i]; }
    double RelativeSigma(std::size_t i) const { return relativeSigma_[i]; }

    double ChiSquare(const TDopingParams& params) const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const double r = Residual(i, ModelLog(i, params));
            sum += r * r;
        }
        return sum;
    }

    // Residual vector and Jacobian (columns in fit coordinates, times the folds' slopes).
    void Evaluate(const TDopingParams& params, const std::vector<double>& signs, gsl_vector* f, gsl_matrix* J) const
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
            const double perParameter[FitParameterCount] = {sens.PerDeltaEd1, sens.PerDeltaEa1,
                                                            sens.PerNd1 * params.Nd1, sens.PerNa1 * params.Na1};
            for (std::size_t k = 0; k < free_.size(); ++k)
                gsl_matrix_set(J, i, k,
                               static_cast<double>(perEf * perParameter[free_[k]] * signs[k] / relativeSigma_[i]));
        }
    }

    // GSL callbacks: a C library cannot pass exceptions on, so the first one
    // is kept and rethrown once the iteration has returned.
    static int ResidualCallback(const gsl_vector* x, void* self, gsl_vector* f)
    {
        return static_cast<TFitProblem*>(self)->Guarded(x, f, nullptr);
    }
    static int JacobianCallback(const gsl_vector* x, void* self, gsl_matrix* J)
    {
        return static_cast<TFitProblem*>(self)->Guarded(x, nullptr, J);
    }
    void RethrowPending() const
    {
        if (pending_)
            std::rethrow_exception(pending_);
    }

private:
    int Guarded(const gsl_vector* x, gsl_vector* f, gsl_matrix* J)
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

    const std::vector<TMeasuredPoint>& points_;
    const TFitSetup& setup_;
    std::vector<int> free_;
    std::vector<double> logMeasured_;
    std::vector<double> relativeSigma_;
    std::exception_ptr pending_;
};

struct TGslWorkspaceDeleter {
    void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};
struct TGslVectorDeleter {
    void operator()(gsl_vector* v) const { gsl_vector_free(v); }
};
struct TGslMatrixDeleter {
    void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};
using TGslVector = std::unique_ptr<gsl_vector, TGslVectorDeleter>;
using TGslMatrix = std::unique_ptr<gsl_matrix, TGslMatrixDeleter>;

TGslVector NewVector(std::size_t size) { return TGslVector(gsl_vector_alloc(size)); }
TGslMatrix NewMatrix(std::size_t rows, std::size_t columns) { return TGslMatrix(gsl_matrix_alloc(rows, columns)); }

std::string Name(int index) { return std::string(FitParameterNames[static_cast<std::size_t>(index)]); }

std::string FormatCorrelation(double r)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", r);
    return text;
}

// Covariance (fit coordinates, unscaled) from the Jacobian by a column-scaled
// SVD; returns the scaled condition number, or +inf for a zero column.
double CovarianceFromJacobian(const gsl_matrix* J, std::vector<std::vector<double>>& covariance, int& zeroColumn)
{
    const std::size_t n = J->size1;
    const std::size_t p = J->size2;
    std::vector<double> norms(p, 0.0);
    double largest = 0.0;
    for (std::size_t k = 0; k < p; ++k) {
        gsl_vector_const_view column = gsl_matrix_const_column(J, k);
        norms[k] = gsl_blas_dnrm2(&column.vector);
        largest = std::max(largest, norms[k]);
    }
    zeroColumn = -1;
    for (std::size_t k = 0; k < p; ++k)
        if (!(norms[k] > NegligibleColumn * largest))
            zeroColumn = static_cast<int>(k);
    covariance.assign(p, std::vector<double>(p, std::numeric_limits<double>::quiet_NaN()));
    if (zeroColumn >= 0)
        return std::numeric_limits<double>::infinity();

    TGslMatrix U = NewMatrix(n, p);
    gsl_matrix_memcpy(U.get(), J);
    for (std::size_t k = 0; k < p; ++k) {
        gsl_vector_view column = gsl_matrix_column(U.get(), k);
        gsl_vector_scale(&column.vector, 1.0 / norms[k]);
    }
    TGslMatrix V = NewMatrix(p, p);
    TGslVector S = NewVector(p);
    TGslVector work = NewVector(p);
    gsl_linalg_SV_decomp(U.get(), V.get(), S.get(), work.get());
    const double smax = gsl_vector_get(S.get(), 0);
    const double smin = gsl_vector_get(S.get(), p - 1);
    for (std::size_t a = 0; a < p; ++a)
        for (std::size_t b = 0; b < p; ++b) {
            double sum = 0.0;
            for (std::size_t k = 0; k < p; ++k) {
                const double s = gsl_vector_get(S.get(), k);
                if (s > 0.0)
                    sum += gsl_matrix_get(V.get(), a, k) * gsl_matrix_get(V.get(), b, k) / (s * s);
            }
            covariance[a][b] = sum / (norms[a] * norms[b]);
        }
    return smin > 0.0 ? smax / smin : std::numeric_limits<double>::infinity();
}

// The free parameter most correlated with free parameter k, and the correlation.
std::pair<int, double> StrongestPartner(const std::vector<std::vector<double>>& correlation, std::size_t k)
{
    int partner = -1;
    double strongest = 0.0;
    for (std::size_t j = 0; j < correlation.size(); ++j)
        if (j != k && std::fabs(correlation[k][j]) >= std::fabs(strongest)) {
            partner = static_cast<int>(j);
            strongest = correlation[k][j];
        }
    return {partner, strongest};
}

// Standard errors, correlations and the ill-posedness checks at the fitted values.
void FillStatistics(const TFitProblem& problem, TFitResult& result)
{
    const std::vector<int>& free = problem.Free();
    const std::size_t p = free.size();
    const std::size_t n = problem.PointCount();
    std::vector<double> x(p);
    for (std::size_t k = 0; k < p; ++k)
        x[k] = ToFitCoordinate(free[k], ParameterValue(result.Best, free[k]));
    std::vector<double> signs;
    const TDopingParams params = problem.ParamsAt(x.data(), signs);
    TGslMatrix J = NewMatrix(n, p);
    problem.Evaluate(params, signs, nullptr, J.get());

    std::vector<std::vector<double>> covariance;
    int zeroColumn = -1;
    const double condition = CovarianceFromJacobian(J.get(), covariance, zeroColumn);
    const double scale = result.UncertaintiesGiven ? 1.0 : result.ReducedChiSquare;
    result.StdError.assign(p, std::numeric_limits<double>::quiet_NaN());
    result.LogStdError.assign(p, std::numeric_limits<double>::quiet_NaN());
    result.Correlation.assign(p, std::vector<double>(p, std::numeric_limits<double>::quiet_NaN()));
    for (std::size_t a = 0; a < p; ++a) {
        result.LogStdError[a] = std::sqrt(covariance[a][a] * scale);
        result.StdError[a] = IsEnergyParameter(free[a]) ? result.LogStdError[a]
                                                        : result.LogStdError[a] * ParameterValue(params, free[a]);
        for (std::size_t b = 0; b < p; ++b)
            result.Correlation[a][b] = covariance[a][b] / std::sqrt(covariance[a][a] * covariance[b][b]);
    }
    if (!result.Converged())
        return;

    auto undetermined = [&](const std::string& why) {
        result.Outcome = TFitOutcome::Undetermined;
        result.Reason = why;
    };
    if (zeroColumn >= 0)
        return undetermined("the data do not determine " + Name(free[static_cast<std::size_t>(zeroColumn)]) +
                            ": the fitted density does not depend on it");
    if (condition > ConditionLimit) {
        std::size_t a = 0;
        std::pair<int, double> worst{-1, 0.0};
        for (std::size_t k = 0; k < p; ++k) {
            const auto partner = StrongestPartner(result.Correlation, k);
            if (std::fabs(partner.second) > std::fabs(worst.second) || worst.first < 0) {
                worst = partner;
                a = k;
            }
        }
        return undetermined("the data cannot separate " + Name(free[a]) + " and " +
                            Name(free[static_cast<std::size_t>(worst.first)]) + " (correlation " +
                            FormatCorrelation(worst.second) + ")");
    }
    for (std::size_t k = 0; k < p; ++k) {
        const TBounds bounds = FitBounds(free[k]);
        if (x[k] - bounds.lo < BoundMargin || bounds.hi - x[k] < BoundMargin)
            return undetermined(Name(free[k]) + " ran into its physical bound");
    }
    for (std::size_t k = 0; k < p; ++k) {
        const double relative = IsEnergyParameter(free[k]) ? result.LogStdError[k] / x[k] : result.LogStdError[k];
        if (!(relative <= UndeterminedRelativeError)) {
            const auto partner = StrongestPartner(result.Correlation, k);
            if (partner.first >= 0 && std::fabs(partner.second) > SeparationCorrelation)
                return undetermined("the data cannot separate " + Name(free[k]) + " and " +
                                    Name(free[static_cast<std::size_t>(partner.first)]) + " (correlation " +
                                    FormatCorrelation(partner.second) + "; the standard error of " +
                                    Name(free[k]) + " exceeds its value)");
            return undetermined("the data do not determine " + Name(free[k]) +
                                ": its standard error exceeds its value");
        }
    }
}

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
    result.ReducedChiSquare =
        result.Dof > 0 ? result.ChiSquare / result.Dof : std::numeric_limits<double>::quiet_NaN();
}

void CheckSetup(const TFitSetup& setup)
{
    if (FreeIndicesOf(setup).empty())
        throw FitSetupError("no free parameter to fit");
    if (setup.MaxIterations < 1)
        throw FitSetupError("the iteration limit must be at least 1");
    for (int i = 0; i < FitParameterCount; ++i) {
        const double value = ParameterValue(setup.Values, i);
        const bool free = setup.Free[static_cast<std::size_t>(i)];
        if (free && setup.StartGiven[static_cast<std::size_t>(i)]) {
            const TBounds b = FitBounds(i);
            const double x = ToFitCoordinate(i, value);
            if (!(x > b.lo && x < b.hi))
                throw FitSetupError("the start value of " + Name(i) + " must lie between " +
                                    (IsEnergyParameter(i) ? "0 and 1170 meV" : "1 and 5e22 cm^-3"));
        } else if (!free && !IsEnergyParameter(i) && !(value >= 0.0)) {
            throw FitSetupError("the fixed value of " + Name(i) + " must not be negative");
        }
    }
}

struct TCarrierRoles {
    int majorityConcentration;
    int minorityConcentration;
    int majorityEnergy;
};

TCarrierRoles RolesOf(TCarrier carrier)
{
    if (carrier == TCarrier::Electrons)
        return {static_cast<int>(TFitParameter::Nd1), static_cast<int>(TFitParameter::Na1),
                static_cast<int>(TFitParameter::DeltaEd1)};
    return {static_cast<int>(TFitParameter::Na1), static_cast<int>(TFitParameter::Nd1),
            static_cast<int>(TFitParameter::DeltaEa1)};
}

double IntrinsicDensity(double T)
{
    const TBandState band = EvaluateBandModel(T, TDopingParams{});
    const long double kT = ThermalEnergy(T);
    return static_cast<double>(std::sqrt(static_cast<long double>(band.Nc) * band.Nv) *
                               std::exp(-static_cast<long double>(band.Eg) / (2.0L * kT)));
}

double Clamped(double value, double lo, double hi) { return std::min(std::max(value, lo), hi); }

// Depth of the majority level from the freeze-out slope, or nothing with too few points.
std::optional<double> FreezeOutEnergyMeV(const std::vector<TMeasuredPoint>& freezeOut)
{
    if (freezeOut.size() < 2)
        return std::nullopt;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const TMeasuredPoint& p : freezeOut) {
        const double x = 1.0 / p.T;
        const double y = std::log(p.Density) - FreeCarrierExponent * std::log(p.T);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double count = static_cast<double>(freezeOut.size());
    const double denominator = count * sxx - sx * sx;
    if (!(denominator > 0.0))
        return std::nullopt;
    const double slope = (count * sxy - sx * sy) / denominator;
    return Clamped(-2.0 * BoltzmannK * slope * MeVPerEV, GuessEnergyMin, GuessEnergyMax);
}

} // namespace

bool IsEnergyParameter(int index) { return index == 0 || index == 1; }

double& ParameterValue(TDopingParams& params, int index)
{
    switch (index) {
    case 0: return params.DeltaEd1;
    case 1: return params.DeltaEa1;
    case 2: return params.Nd1;
    default: return params.Na1;
    }
}

double ParameterValue(const TDopingParams& params, int index)
{
    return ParameterValue(const_cast<TDopingParams&>(params), index);
}

double ModelLogDensity(double T, const TDopingParams& params, TCarrier carrier)
{
    const TPreciseSolution s = SolveNeutralityPrecisely(T, params);
    return carrier == TCarrier::Electrons ? s.LnN : s.LnP;
}

TDopingParams GuessStartValues(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup)
{
    auto guessed = [&](int i) {
        return setup.Free[static_cast<std::size_t>(i)] && !setup.StartGiven[static_cast<std::size_t>(i)];
    };
    TDopingParams start = setup.Values;
    const TCarrierRoles roles = RolesOf(setup.Carrier);
    bool anyGuess = false;
    for (int i = 0; i < FitParameterCount; ++i)
        anyGuess = anyGuess || guessed(i);
    if (!anyGuess)
        return start;

    // The plateau: the largest density among points well above the intrinsic density.
    std::vector<TMeasuredPoint> extrinsic;
    for (const TMeasuredPoint& p : points)
        if (IntrinsicDensity(p.T) * ExtrinsicFactor < p.Density)
            extrinsic.push_back(p);
    const std::vector<TMeasuredPoint>& plateauSource = extrinsic.empty() ? points : extrinsic;
    double net = 0.0;
    for (const TMeasuredPoint& p : plateauSource)
        net = std::max(net, p.Density);
    net = Clamped(net, ConcentrationFloor, ConcentrationCeiling);

    std::vector<TMeasuredPoint> freezeOut;
    for (const TMeasuredPoint& p : extrinsic)
        if (p.Density < FreezeOutFraction * net)
            freezeOut.push_back(p);

    // The fixed or user-given values stand; every other free one is tried over a short list.
    std::vector<double> energies = {ParameterValue(start, roles.majorityEnergy)};
    if (guessed(roles.majorityEnergy)) {
        const double slopeEnergy = FreezeOutEnergyMeV(freezeOut).value_or(FallbackEnergyMeV);
        // Uncompensated freeze-out halves the slope; compensated does not.
        energies = {slopeEnergy, slopeEnergy / 2.0};
    }
    for (int i = 0; i < FitParameterCount; ++i)
        if (guessed(i) && IsEnergyParameter(i) && i != roles.majorityEnergy) {
            const TBounds b = FitBounds(i);
            double& value = ParameterValue(start, i);
            if (!(value > b.lo && value < b.hi))
                value = FallbackEnergyMeV;
        }
    std::vector<double> minorities = {ParameterValue(start, roles.minorityConcentration)};
    if (guessed(roles.minorityConcentration)) {
        minorities.clear();
        for (double ratio : CompensationRatios)
            minorities.push_back(net * ratio);
        const double majority = ParameterValue(start, roles.majorityConcentration);
        if (!guessed(roles.majorityConcentration) && majority > net)
            minorities.push_back(majority - net);
    }

    const TFitProblem problem(points, setup);
    double bestChiSquare = std::numeric_limits<double>::infinity();
    TDopingParams best = start;
    for (double energy : energies)
        for (double minority : minorities) {
            TDopingParams candidate = start;
            ParameterValue(candidate, roles.majorityEnergy) = energy;
            ParameterValue(candidate, roles.minorityConcentration) =
                guessed(roles.minorityConcentration)
                    ? Clamped(minority, ConcentrationFloor * 10.0, ConcentrationCeiling / 10.0)
                    : minority;
            if (guessed(roles.majorityConcentration))
                ParameterValue(candidate, roles.majorityConcentration) =
                    Clamped(net + ParameterValue(candidate, roles.minorityConcentration), ConcentrationFloor * 10.0,
                            ConcentrationCeiling / 10.0);
            const double chiSquare = problem.ChiSquare(candidate);
            if (chiSquare < bestChiSquare) {
                bestChiSquare = chiSquare;
                best = candidate;
            }
        }
    return best;
}

TFitResult FitCarrierDensity(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup)
{
    CheckSetup(setup);
    gsl_set_error_handler_off(); // failures come back as status codes, handled below

    TFitResult result;
    result.UncertaintiesGiven = !points.empty() && points.front().Uncertainty.has_value();
    result.Start = GuessStartValues(points, setup);
    for (int i = 0; i < FitParameterCount; ++i)
        result.Guessed[static_cast<std::size_t>(i)] =
            setup.Free[static_cast<std::size_t>(i)] && !setup.StartGiven[static_cast<std::size_t>(i)];
    result.FreeIndices = FreeIndicesOf(setup);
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
        gsl_vector_set(x0.get(), k, ToFitCoordinate(result.FreeIndices[k], ParameterValue(result.Start, result.FreeIndices[k])));
    if (gsl_multifit_nlinear_init(x0.get(), &fdf, workspace.get()) != GSL_SUCCESS) {
        problem.RethrowPending();
        throw FitSetupError("the model cannot be evaluated at the start values");
    }

    result.Outcome = TFitOutcome::NoConvergence;
    result.Reason = "no convergence after " + std::to_string(setup.MaxIterations) +
                    (setup.MaxIterations == 1 ? " iteration" : " iterations");
    for (int iteration = 1; iteration <= setup.MaxIterations; ++iteration) {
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

    std::vector<double> signs;
    result.Best = problem.ParamsAt(gsl_vector_const_ptr(gsl_multifit_nlinear_position(workspace.get()), 0), signs);
    FillPoints(points, problem, result);
    FillStatistics(problem, result);
    return result;
}

} // namespace sc
