// SPDX-License-Identifier: GPL-3.0-or-later
// The goodness of a fit's chi-square: the probability that a chi-square
// variable with the fit's degrees of freedom comes out at least as large
// (GSL's upper tail of the chi-square distribution).
#pragma once

namespace sc {

// Q(chiSquare | dof) in [0, 1]: 1 at chiSquare 0, 0 at +inf (and where it
// lies below the double range); NaN for dof below 1 or a NaN or negative
// chiSquare, which no fit gives a probability.
double ChiSquareProbability(double chiSquare, int dof);

// Probabilities below this are given as "< 1e-300": the tail's last digits
// are lost near the doubles' range, and an underflow gives 0.
inline constexpr double SmallestShownProbability = 1e-300;

} // namespace sc
