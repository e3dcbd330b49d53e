// SPDX-License-Identifier: GPL-3.0-or-later
// Profile-likelihood intervals: for each free parameter the values either
// side of the fit at which chi-square, minimised again over the other free
// parameters, has risen by IntervalChiSquareRise units; a side on which it
// stays below that up to the parameter's bound has no end. Beyond the ends
// each side is scanned to the bound, so that a second valley shows: a
// parameter whose profile stays below DeterminedChiSquareRise up to a bound,
// or comes back below it far from the fit, is not determined by the data,
// and a second region within IntervalChiSquareRise widens the interval to
// its outer ends with each region kept.
#pragma once

#include "analysis/GslFitProblem.h"

#include <optional>
#include <string>
#include <vector>

namespace sc {

// The intervals of one fit, or a lower chi-square the profiles came across.
struct TProfiles {
    std::vector<TParameterInterval> Intervals; // per free parameter
    std::string Undetermined;                  // why the data do not determine a parameter, or empty
    TFitReasonParts UndeterminedParts;         // the same in parts
    std::optional<std::vector<double>> Lower;  // fit coordinates of a lower chi-square than the fit's
};

// The profiles around the minimum x (fit coordinates of problem.Free()) with
// chi-square chiSquare. logStdError and correlation (the covariance's, fit
// scale) place the first trial points and the warm starts; unit is the
// chi-square of one standard error (1 with uncertainties, the reduced
// chi-square without). Stops at the first lower chi-square found, in the
// profiles or in their scans.
TProfiles ProfileIntervals(const TFitProblem& problem, const std::vector<double>& x, double chiSquare,
                           const std::vector<double>& logStdError, const std::vector<std::vector<double>>& correlation,
                           double unit, int maxIterations);

} // namespace sc
