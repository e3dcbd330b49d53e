// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep of the general model over any range of temperatures, the choices
// that select the model beyond the four parameters, and how far Boltzmann
// statistics stray from Fermi-Dirac statistics along a sweep.
#pragma once

#include "analysis/GeneralModel.h"
#include "engine/Sweep.h"

#include <atomic>
#include <vector>

namespace sc {

// The temperatures From, From + Step, ... up to To (K).
struct TTemperatureSteps {
    double From = FirstTemperature;
    double To = LastTemperature;
    double Step = TemperatureStep;

    friend bool operator==(const TTemperatureSteps&, const TTemperatureSteps&) = default;
};

// The most temperatures one sweep may hold.
inline constexpr std::size_t MaxSweepTemperatures = 10'000'000;

// The model beyond the four parameters; the defaults are the sweep's model.
struct TModelChoice {
    TCarrierStatistics Statistics = TCarrierStatistics::Boltzmann;
    double Gd = 1.0; // degeneracy factor of the first donor level
    double Ga = 1.0; // degeneracy factor of the first acceptor level
    std::vector<TImpuritySpecies> ExtraDonors;
    std::vector<TImpuritySpecies> ExtraAcceptors;
    TTemperatureSteps Temperatures;

    friend bool operator==(const TModelChoice&, const TModelChoice&) = default;
};

// True when choice selects the sweep's model over its 991 temperatures.
bool IsSweepChoice(const TModelChoice& choice);

// The general model of the four parameters with choice's statistics, factors and species.
TGeneralModel ModelOf(const TDopingParams& params, const TModelChoice& choice);

// The temperatures of steps. Throws ModelDomainError unless 0 < From <= To,
// Step > 0, all finite and at most MaxSweepTemperatures of them.
std::vector<double> SweepTemperatures(const TTemperatureSteps& steps);

// Throws ModelDomainError where SweepTemperatures does, and where the band
// gap has closed at steps.To.
void CheckTemperatureSteps(const TTemperatureSteps& steps);

// A sweep stopped through its cancel flag.
class SweepCancelledError : public UserVisibleError {
public:
    using UserVisibleError::UserVisibleError;
};

// The general model solved at each temperature: rows as the sweep stores
// them (passes are the trial levels evaluated; the status says where the
// level left the gap), the conductivity type of the summed concentrations.
// Throws ModelDomainError where a temperature cannot be evaluated, and
// SweepCancelledError before the next temperature once cancel (set from
// another thread; none: the sweep runs to its end) is set.
TSweepOutcome RunGeneralSweep(const TDopingParams& params, const TModelChoice& choice,
                              const std::atomic<bool>* cancel = nullptr);

// At each row of a Boltzmann sweep of model, the larger relative difference
// of n and p from the Fermi-Dirac result of the same model, both solved
// precisely. Rows where both carriers lie more than CloseToBandInKT below
// their band (where the two statistics differ by far less than 1 %) are 0;
// rows where either cannot be solved precisely (a level too far beyond a
// band edge, a negative concentration) are NaN.
std::vector<double> BoltzmannDeviation(const TGeneralModel& model, const std::vector<TSolvedRow>& rows);

// Carriers farther than this from their band edge (in kT) are treated as nondegenerate.
inline constexpr double CloseToBandInKT = 6.0;

} // namespace sc
