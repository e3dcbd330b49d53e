// SPDX-License-Identifier: GPL-3.0-or-later
// The fitted parameters as the iteration sees them: fit coordinates (energies
// in meV, concentrations as ln(cm^-3)), their physical bounds, and the fold
// that keeps every step of the iteration within those bounds.
#pragma once

#include "analysis/CarrierFit.h"

#include <string>
#include <vector>

namespace sc {

// An interval of fit coordinates.
struct TBounds {
    double lo;
    double hi;
};

// The physical bounds of parameter in fit coordinates.
TBounds FitBounds(TFitParameter parameter);

// A value (meV or cm^-3) in fit coordinates.
double ToFitCoordinate(TFitParameter parameter, double value);
// The value (meV or cm^-3) at fit coordinate x.
double FromFitCoordinate(TFitParameter parameter, double x);

// Folds u into [lo, hi] by reflection at the bounds, so every step of the
// iteration lands on a physical value; sign is the slope of the fold (±1).
double FoldIntoBounds(double u, TBounds b, double& sign);

// setup's free parameters in TFitParameter order.
std::vector<TFitParameter> FreeParametersOf(const TFitSetup& setup);

// The parameter's name as reports show it ("DeltaEd1").
std::string ParameterName(TFitParameter parameter);

} // namespace sc
