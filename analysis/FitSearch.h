// SPDX-License-Identifier: GPL-3.0-or-later
// The search for the lowest chi-square: Levenberg-Marquardt from every
// start, the lowest end kept, then restarts from it until chi-square stops
// falling, and the point accepted as a minimum only where the Gauss-Newton
// step predicts a fall of chi-square at working precision.
#pragma once

#include "analysis/FitStartGuess.h"
#include "analysis/GslFitProblem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sc {

// A point that minimisation reached from one start.
struct TMinimum {
    std::vector<double> X; // fit coordinates of problem.Free(), unfolded
    double ChiSquare = 0.0;
    int Iterations = 0;    // iterations and Gauss-Newton steps
    bool Accepted = false; // a minimum at working precision
    std::string Reason;    // why not, when not accepted
    TFitReasonParts ReasonParts;
};

// The chi-square fall below which point x counts as the minimum: a tiny
// fraction of unit (the chi-square rise of one standard error), and never
// below what the precision of the model's logarithm lets chi-square show.
double WorkingPrecisionFall(const TFitProblem& problem, const std::vector<double>& x, double unit);

// Minimises from start: one run, Gauss-Newton steps while they lower
// chi-square, restarts while chi-square falls; maxIterations bounds the runs'
// iterations and the steps together. Accepted when the Gauss-Newton step
// predicts a fall of at most WorkingPrecisionFall, or, where no shortened
// step lowers chi-square, when no single parameter's move predicts more.
TMinimum MinimiseFrom(TFitProblem& problem, const std::vector<double>& start, int maxIterations, double unit);

// The outcome of the global search.
struct TGlobalMinimum {
    TMinimum Best;
    std::size_t BestStart = 0; // the first start whose run ended in its valley
    int StartsTried = 0;
    int StartsAtBest = 0; // runs that ended in the best valley (chi-square or position alike)
};

// Runs from every start (each at most maxIterations), keeps the lowest
// chi-square and minimises from it; Best.Iterations counts both. The
// chi-square unit is 1 with uncertainties and the reduced chi-square without.
// Throws what the iteration throws.
TGlobalMinimum SearchGlobalMinimum(TFitProblem& problem, const std::vector<TFitStart>& starts, int maxIterations,
                                   bool uncertaintiesGiven);

} // namespace sc
