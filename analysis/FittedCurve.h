// SPDX-License-Identifier: GPL-3.0-or-later
// A fitted parameter set as a results table: the model solved to full double
// precision at each temperature of the sweep, so that the window opens the
// fitted curve beside the measured run.
#pragma once

#include "analysis/GeneralSweep.h"
#include "engine/CarrierModel.h"
#include "engine/ResultTable.h"

namespace sc {

// The model at params from 10 K to 1000 K in 1 K steps, as a results table.
TResultTable FittedCurveTable(const TDopingParams& params);

// The same with the model beyond the four parameters that model chooses (its
// temperatures aside): the sweep's model as above, any other the general
// model's sweep over those temperatures.
TResultTable FittedCurveTable(const TDopingParams& params, const TModelChoice& model);

} // namespace sc
