// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/GeneralSweep.h"

#include "base/NumberText.h"
#include "engine/Errors.h"

#include <algorithm>
#include <cmath>

namespace sc {

namespace {

// Rows whose bound on the two statistics' difference reaches this fraction
// of the limit are solved both ways: room for the bound's first-order step.
constexpr long double SolvedAboveLimitFraction = 0.8L;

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

// True where the band model cannot give the densities a logarithm at T: the
// densities of states fall as T^(3/2) and are 0 below some 1e-226 K, and
// 1000/T leaves the double range below some 1e-306 K.
bool DensitiesOfStatesVanish(double T)
{
    try {
        const TBandState band = EvaluateBandModel(T, TDopingParams{});
        return !(band.Nc > 0.0) || !(band.Nv > 0.0);
    } catch (const FloatOverflowError&) {
        return true;
    }
}

// True where the band gap has closed at T; far beyond the closing
// temperature the gap's own terms leave the double range.
bool BandGapClosed(double T)
{
    try {
        return !(EvaluateBandModel(T, TDopingParams{}).Eg > 0.0);
    } catch (const FloatOverflowError&) {
        return true;
    }
}

double RelativeDifference(double value, double reference)
{
    return reference == 0.0 ? (value == 0.0 ? 0.0 : INFINITY) : std::fabs(value / reference - 1.0);
}

} // namespace

bool IsSweepChoice(const TModelChoice& choice) { return choice == TModelChoice{}; }

bool IsSweepModelChoice(const TModelChoice& choice)
{
    TModelChoice overTheSweepsTemperatures = choice;
    overTheSweepsTemperatures.Temperatures = TTemperatureSteps{};
    return IsSweepChoice(overTheSweepsTemperatures);
}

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

std::size_t SweepTemperatureCount(const TTemperatureSteps& steps)
{
    if (!std::isfinite(steps.From) || !std::isfinite(steps.To) || !std::isfinite(steps.Step))
        throw ModelDomainError("the temperatures must be finite");
    if (!(steps.From > 0.0) || !(steps.To >= steps.From) || !(steps.Step > 0.0))
        throw ModelDomainError("the temperatures need 0 < FROM <= TO and STEP > 0");
    const double count = std::floor((steps.To - steps.From) / steps.Step + StepCountSlack) + 1.0;
    if (!(count <= static_cast<double>(MaxSweepTemperatures)))
        throw ModelDomainError("a sweep holds at most " + std::to_string(MaxSweepTemperatures) + " temperatures");
    return static_cast<std::size_t>(count);
}

double SweepTemperatureAt(const TTemperatureSteps& steps, std::size_t i)
{
    return std::min(steps.From + static_cast<double>(i) * steps.Step, steps.To);
}

std::vector<double> SweepTemperatures(const TTemperatureSteps& steps)
{
    const std::size_t count = SweepTemperatureCount(steps);
    std::vector<double> temperatures;
    temperatures.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        temperatures.push_back(SweepTemperatureAt(steps, i));
    return temperatures;
}

void CheckTemperatureSteps(const TTemperatureSteps& steps)
{
    SweepTemperatureCount(steps);
    if (BandGapClosed(steps.To))
        throw ModelDomainError("the band gap has closed at " + FormatGeneralNumber(steps.To, 6) +
                               " K; the highest temperature must stay below that");
    if (DensitiesOfStatesVanish(steps.From))
        throw ModelDomainError("the effective densities of states vanish at " + FormatGeneralNumber(steps.From, 6) +
                               " K; the lowest temperature must stay above that");
}

std::string ConductivityTypeOf(const TGeneralModel& model)
{
    return ClassifyConductivity(TotalDonors(model), TotalAcceptors(model));
}

void StreamGeneralSweep(const TDopingParams& params, const TModelChoice& choice, const TSolvedRowSink& onRow,
                        const std::atomic<bool>* cancel)
{
    const TGeneralModel model = ModelOf(params, choice);
    const std::size_t count = SweepTemperatureCount(choice.Temperatures);
    for (std::size_t i = 0; i < count; ++i) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw SweepCancelledError("the sweep was cancelled");
        const double T = SweepTemperatureAt(choice.Temperatures, i);
        const TPreciseSolution s = SolveGeneralNeutrality(T, model);
        TSolvedRow row;
        row.Values = TResultRow{T, s.Ef, s.n, s.p, s.Band.Eg};
        row.Solution = TFermiSolution{s.Ef, s.n, s.p, s.NdPlus, s.NaMinus, s.Evaluations, StatusOf(s)};
        onRow(row);
    }
}

TSweepOutcome RunGeneralSweep(const TDopingParams& params, const TModelChoice& choice, const std::atomic<bool>* cancel)
{
    TSweepOutcome outcome;
    outcome.Params = params;
    outcome.ConductivityType = ConductivityTypeOf(ModelOf(params, choice));
    outcome.Rows.reserve(SweepTemperatureCount(choice.Temperatures));
    StreamGeneralSweep(
        params, choice, [&outcome](const TSolvedRow& row) { outcome.Rows.push_back(row); }, cancel);
    return outcome;
}

bool NondegenerateRow(const TSolvedRow& row)
{
    const long double kT = ThermalEnergy(row.Values.T);
    const long double nearestBandEta =
        std::fmax((static_cast<long double>(row.Values.Ef) - row.Values.Eg) / kT, -row.Values.Ef / kT);
    // Below its band (eta < 0), F_1/2(eta) = e^eta (1 - e^eta / 2^(3/2) + ...),
    // an alternating series of falling terms: at one level each density
    // differs by less than e^eta / 2^(3/2). The neutral levels of the two
    // statistics then differ by less than that in kT (the balance's slope is
    // at least (n + p) / kT), so the two solutions' densities by less than
    // twice the bound.
    const long double bound = 2.0L * std::exp(nearestBandEta) / std::pow(2.0L, 1.5L);
    return nearestBandEta < 0.0L && bound < SolvedAboveLimitFraction * BoltzmannDeviationLimit;
}

TBoltzmannComparison::TBoltzmannComparison(const TGeneralModel& model) : boltzmann_(model), fermiDirac_(model)
{
    boltzmann_.Statistics = TCarrierStatistics::Boltzmann;
    fermiDirac_.Statistics = TCarrierStatistics::FermiDirac;
}

TCarrierDeviation TBoltzmannComparison::At(const TSolvedRow& row) const
{
    if (NondegenerateRow(row))
        return {};
    const double T = row.Values.T;
    try {
        // The row's level is near both roots: searched from there.
        const TPreciseSolution b = SolveGeneralNeutrality(T, boltzmann_, row.Values.Ef);
        const TPreciseSolution f = SolveGeneralNeutrality(T, fermiDirac_, b.Ef);
        return {RelativeDifference(b.n, f.n), RelativeDifference(b.p, f.p), true};
    } catch (const ModelDomainError&) {
        // The sweep's row stands; the caller reports the rows it could not compare.
        return {NAN, NAN, false};
    }
}

} // namespace sc
