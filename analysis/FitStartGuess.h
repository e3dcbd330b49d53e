// SPDX-License-Identifier: GPL-3.0-or-later
// Where the fit starts from: the automatic guesses (net doping from the
// saturation plateau, the majority level's depth from the freeze-out slope,
// compensation ratios from 1e-6 to 0.9) and the user's own start.
#pragma once

#include "analysis/CarrierFit.h"

#include <array>
#include <vector>

namespace sc {

// One start of the iteration and where each of its values came from.
struct TFitStart {
    TDopingParams Values;
    std::array<TStartSource, FitParameterCount> Source{};
};

// Every start the global search runs from: first the user's start when any
// free parameter was given one (the other free ones guessed around it, the
// lowest chi-square kept), then the automatic guesses, which ignore the
// user's values: two depths of the majority level from the slope of
// ln(density / T^(3/4)) against 1/T in freeze-out, times the compensation
// ratios. Fixed parameters and a free minority level keep setup's values.
std::vector<TFitStart> FitStarts(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup);

} // namespace sc
