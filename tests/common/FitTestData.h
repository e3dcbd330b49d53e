// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic measurements for the fit tests: the model's density at chosen
// temperatures, optionally with log-normal noise from a fixed seed.
#pragma once

#include "analysis/CarrierFit.h"

#include <cmath>
#include <random>
#include <vector>

namespace sc::testing {

// n (or p) at count temperatures spaced evenly in 1/T between tMin and tMax,
// each multiplied by exp(N(0, relativeNoise)); with uncertainty, each point
// carries relativeNoise times its value.
inline std::vector<TMeasuredPoint> SyntheticPoints(const TDopingParams& truth, TCarrier carrier, double tMin,
                                                   double tMax, int count, double relativeNoise, unsigned seed,
                                                   bool withUncertainty)
{
    std::mt19937_64 generator(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<TMeasuredPoint> points;
    for (int i = 0; i < count; ++i) {
        const double inverse = 1.0 / tMax + (1.0 / tMin - 1.0 / tMax) * i / (count - 1);
        TMeasuredPoint p;
        p.T = 1.0 / inverse;
        p.Density = std::exp(ModelLogDensity(p.T, truth, carrier) + relativeNoise * noise(generator));
        if (withUncertainty)
            p.Uncertainty = relativeNoise * p.Density;
        p.Line = i + 1;
        points.push_back(p);
    }
    return points;
}

} // namespace sc::testing
