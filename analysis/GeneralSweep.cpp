// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/GeneralSweep.h"

#include "base/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sc {

namespace {

// A step count this close below a whole number still reaches To.
constexpr double StepCountSlack = 1e-9;

TSolverStatus StatusOf(const TPreciseSolution& s)
{
    if (s.Ef > s.Band.Ec)
        return TSolverStatus::AboveConductionBand;
    if (s.Ef < s.Band.Ev)
        return TSolverStatus::BelowValenceBand;
    return TSolverStatus::Converged;
}

double RelativeDifference(double value, double reference)
{
    return reference == 0.0 ? (value == 0.0 ? 0.0 : INFINITY) : std::fabs(value / reference - 1.0);
}

} // namespace

bool IsSweepChoice(const TModelChoice& choice) { return choice == TModelChoice{}; }

TGeneralModel ModelOf(const TDopingParams& params, const TModelChoice& choice)
{
    TGeneralModel model;
    model.Statistics = choice.Statistics;
    model.Donors = {TImpuritySpecies{params.DeltaEd1, params.Nd1, choice.Gd}};
    model.Acceptors = {TImpuritySpecies{params.DeltaEa1, params.Na1, choice.Ga}};
    model.Donors.insert(model.Donors.end(), choice.ExtraDonors.begin(), choice.ExtraDonors.end());
    model.Acceptors.insert(model.Acceptors.end(), choice.ExtraAcceptors.begin(), choice.ExtraAcceptors.end());
    return model;
}

std::vector<double> SweepTemperatures(const TTemperatureSteps& steps)
{
    if (!std::isfinite(steps.From) || !std::isfinite(steps.To) || !std::isfinite(steps.Step))
        throw ModelDomainError("the temperatures must be finite");
    if (!(steps.From > 0.0) || !(steps.To >= steps.From) || !(steps.Step > 0.0))
        throw ModelDomainError("the temperatures need 0 < FROM <= TO and STEP > 0");
    const double count = std::floor((steps.To - steps.From) / steps.Step + StepCountSlack) + 1.0;
    if (!(count <= static_cast<double>(MaxSweepTemperatures)))
        throw ModelDomainError("a sweep holds at most " + std::to_string(MaxSweepTemperatures) + " temperatures");
    std::vector<double> temperatures;
    temperatures.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        temperatures.push_back(std::min(steps.From + static_cast<double>(i) * steps.Step, steps.To));
    return temperatures;
}

void CheckTemperatureSteps(const TTemperatureSteps& steps)
{
    SweepTemperatures(steps);
    if (!(EvaluateBandModel(steps.To, TDopingParams{}).Eg > 0.0))
        throw ModelDomainError("the band gap has closed at " + FormatGeneralNumber(steps.To, 6) +
                               " K; the highest temperature must stay below that");
}

TSweepOutcome RunGeneralSweep(const TDopingParams& params, const TModelChoice& choice, const std::atomic<bool>* cancel)
{
    const TGeneralModel model = ModelOf(params, choice);
    const std::vector<double> temperatures = SweepTemperatures(choice.Temperatures);
    TSweepOutcome outcome;
    outcome.Params = params;
    outcome.ConductivityType = ClassifyConductivity(TotalDonors(model), TotalAcceptors(model));
    outcome.Rows.reserve(temperatures.size());
    for (const double T : temperatures) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw SweepCancelledError("the sweep was cancelled");
        const TPreciseSolution s = SolveGeneralNeutrality(T, model);
        TSolvedRow row;
        row.Values = TResultRow{T, s.Ef, s.n, s.p, s.Band.Eg};
        row.Solution = TFermiSolution{s.Ef, s.n, s.p, s.NdPlus, s.NaMinus, s.Evaluations, StatusOf(s)};
        outcome.Rows.push_back(row);
    }
    return outcome;
}

std::vector<double> BoltzmannDeviation(const TGeneralModel& model, const std::vector<TSolvedRow>& rows)
{
    TGeneralModel boltzmann = model;
    boltzmann.Statistics = TCarrierStatistics::Boltzmann;
    TGeneralModel fermiDirac = model;
    fermiDirac.Statistics = TCarrierStatistics::FermiDirac;
    std::vector<double> deviation;
    deviation.reserve(rows.size());
    for (const TSolvedRow& row : rows) {
        const double T = row.Values.T;
        const double kT = BoltzmannK * T;
        const double nearestBand = std::max((row.Values.Ef - row.Values.Eg) / kT, -row.Values.Ef / kT);
        if (nearestBand < -CloseToBandInKT) {
            deviation.push_back(0.0);
            continue;
        }
        try {
            const TPreciseSolution b = SolveGeneralNeutrality(T, boltzmann);
            const TPreciseSolution f = SolveGeneralNeutrality(T, fermiDirac);
            deviation.push_back(std::max(RelativeDifference(b.n, f.n), RelativeDifference(b.p, f.p)));
        } catch (const ModelDomainError&) {
            // The sweep's row stands; the caller reports the rows it could not compare.
            deviation.push_back(NAN);
        }
    }
    return deviation;
}

} // namespace sc
