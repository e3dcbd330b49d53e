// SPDX-License-Identifier: GPL-3.0-or-later
// What a fit's Jacobian says at the fitted values: standard errors and
// correlations from the covariance, and whether the fit is ill-posed (a
// parameter the data do not determine, two they cannot separate, a value on
// its bound).
#pragma once

#include "analysis/CarrierFit.h"
#include "analysis/GslFitProblem.h"

namespace sc {

// Fills result's StdError, LogStdError and Correlation at result.Best; a
// converged fit that is ill-posed becomes Undetermined with the reason.
void FillStatistics(const TFitProblem& problem, TFitResult& result);

} // namespace sc
