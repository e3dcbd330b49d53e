// SPDX-License-Identifier: GPL-3.0-or-later
// carrier-sweep regimes: the temperatures at which the conduction regime of
// a sweep changes, and their report (also printed after a sweep with --regimes).
#pragma once

#include "analysis/Regimes.h"
#include "cli/AnalysisText.h"

#include <string>

namespace sc {

// The regime lines of the text report, each ending in a line feed: the
// three regimes, and where the Fermi level leaves the gap when it does.
std::string FormatRegimesText(const TRegimes& regimes);

// The report in the chosen format for these parameters under choice; json's
// "parameters" names the statistics, factors and further species only where
// choice leaves the sweep's model.
std::string FormatRegimesReport(const TRegimes& regimes, const TDopingParams& params, TReportFormat format,
                                const TModelChoice& choice = {});

// Runs "carrier-sweep regimes" as command (parsed, not a help request) says;
// returns the exit status. Throws UserVisibleError (exit status 1).
int RunRegimesCommand(const TCommandLine& command);

} // namespace sc
