// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FitDiagnosis.h"

#include "analysis/FitScaling.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_linalg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace sc {

namespace {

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

} // namespace

void FillStatistics(const TFitProblem& problem, TFitResult& result)
{
    const std::vector<TFitParameter>& free = problem.Free();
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

    auto undetermined = [&](const std::string& why, TFitReasonParts parts) {
        result.Outcome = TFitOutcome::Undetermined;
        result.Reason = why;
        result.ReasonParts = std::move(parts);
    };
    if (zeroColumn >= 0) {
        const TFitParameter independent = free[static_cast<std::size_t>(zeroColumn)];
        return undetermined("the data do not determine " + ParameterName(independent) +
                                ": the fitted density does not depend on it",
                            {TFitReasonKind::NotDependent, {independent}});
    }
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
        const TFitParameter partner = free[static_cast<std::size_t>(worst.first)];
        return undetermined("the data cannot separate " + ParameterName(free[a]) + " and " + ParameterName(partner) +
                                " (correlation " + FormatCorrelation(worst.second) + ")",
                            {TFitReasonKind::Inseparable, {free[a], partner}});
    }
    for (std::size_t k = 0; k < p; ++k) {
        const TBounds bounds = FitBounds(free[k]);
        if (x[k] - bounds.lo < BoundMargin || bounds.hi - x[k] < BoundMargin)
            return undetermined(ParameterName(free[k]) + " ran into its physical bound",
                                {TFitReasonKind::AtBound, {free[k]}});
    }
    for (std::size_t k = 0; k < p; ++k) {
        const double relative = IsEnergyParameter(free[k]) ? result.LogStdError[k] / x[k] : result.LogStdError[k];
        if (!(relative <= UndeterminedRelativeError)) {
            const auto partner = StrongestPartner(result.Correlation, k);
            if (partner.first >= 0 && std::fabs(partner.second) > SeparationCorrelation) {
                const TFitParameter other = free[static_cast<std::size_t>(partner.first)];
                return undetermined("the data cannot separate " + ParameterName(free[k]) + " and " +
                                        ParameterName(other) + " (correlation " + FormatCorrelation(partner.second) +
                                        "; the standard error of " + ParameterName(free[k]) + " exceeds its value)",
                                    {TFitReasonKind::Inseparable, {free[k], other}});
            }
            return undetermined("the data do not determine " + ParameterName(free[k]) +
                                    ": its standard error exceeds its value",
                                {TFitReasonKind::LargeError, {free[k]}});
        }
    }
}

} // namespace sc
