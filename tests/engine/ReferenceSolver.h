// SPDX-License-Identifier: GPL-3.0-or-later
// The neutrality solver as it was before passes were first tried in plain
// double: every pass evaluated at extended precision. The solver must agree
// with it bit for bit, so it is kept here, apart from the library.
#pragma once

#include "engine/CarrierModel.h"
#include "engine/FermiSolver.h"

namespace sc::reference {

// The densities at Ef, each pass's evaluation before the double estimate.
TTrialDensities EvaluateTrialLevelExtended(const TBandState& band, const TDopingParams& params, double Ef,
                                           TExpOverflowSink& overflow);

// The solver with every pass at extended precision; same contract as sc::SolveFermiLevel.
TFermiSolution SolveFermiLevelExtended(const TBandState& band, const TDopingParams& params, TExpOverflowSink& overflow);

} // namespace sc::reference
