// SPDX-License-Identifier: GPL-3.0-or-later
// carrier-sweep fit: reads measured densities, fits the model's parameters
// and reports them with their standard errors, profile intervals,
// correlations, the chi-square probability and residuals; optionally writes
// the fitted curve as a results file.
#pragma once

#include "analysis/CarrierFit.h"
#include "cli/AnalysisText.h"

#include <string>
#include <vector>

namespace sc {

// Exit status of a fit that is ill-posed or did not converge (its report is still written).
inline constexpr int ExitFitNotConverged = 2;

// Runs "carrier-sweep fit" as command (parsed, not a help request) says;
// returns 0, or ExitFitNotConverged after writing the report of an ill-posed
// fit. Throws UsageError when -o and --curve name one file, and
// UserVisibleError (exit status 1); the report's file is left as it was.
int RunFitCommand(const TCommandLine& command);

} // namespace sc
