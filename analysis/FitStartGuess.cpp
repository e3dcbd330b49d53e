// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's automatic start (GuessStartValues, declared in CarrierFit.h).
#include "analysis/CarrierFit.h"
#include "analysis/FitScaling.h"
#include "analysis/GslFitProblem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace sc {

namespace {

// Freeze-out points lie below this fraction of the plateau.
constexpr double FreezeOutFraction = 0.5;
// Extrinsic points hold at least this many times the intrinsic density.
constexpr double ExtrinsicFactor = 10.0;
// Guessed depths are kept in this range (meV).
constexpr double GuessEnergyMin = 1.0;
constexpr double GuessEnergyMax = 1000.0;
constexpr double FallbackEnergyMeV = 45.0;
// Compensation ratios (minority / net doping) tried by the automatic start.
constexpr double CompensationRatios[] = {1e-4, 1e-3, 1e-2, 0.1, 0.3, 0.6, 1.0, 2.0};
constexpr double FreeCarrierExponent = 0.75; // n ∝ T^(3/4) exp(-E/2kT) in uncompensated freeze-out
constexpr double MeVPerEV = 1000.0;

// The parameters of the measured carrier's majority dopant and of the other one.
struct TCarrierRoles {
    TFitParameter majorityConcentration;
    TFitParameter minorityConcentration;
    TFitParameter majorityEnergy;
};

TCarrierRoles RolesOf(TCarrier carrier)
{
    if (carrier == TCarrier::Electrons)
        return {TFitParameter::Nd1, TFitParameter::Na1, TFitParameter::DeltaEd1};
    return {TFitParameter::Na1, TFitParameter::Nd1, TFitParameter::DeltaEa1};
}

double IntrinsicDensity(double T)
{
    const TBandState band = EvaluateBandModel(T, TDopingParams{});
    const long double kT = ThermalEnergy(T);
    return static_cast<double>(std::sqrt(static_cast<long double>(band.Nc) * band.Nv) *
                               std::exp(-static_cast<long double>(band.Eg) / (2.0L * kT)));
}

double Clamped(double value, double lo, double hi) { return std::min(std::max(value, lo), hi); }

// Depth of the majority level from the freeze-out slope, or nothing with too few points.
std::optional<double> FreezeOutEnergyMeV(const std::vector<TMeasuredPoint>& freezeOut)
{
    if (freezeOut.size() < 2)
        return std::nullopt;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const TMeasuredPoint& p : freezeOut) {
        const double x = 1.0 / p.T;
        const double y = std::log(p.Density) - FreeCarrierExponent * std::log(p.T);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double count = static_cast<double>(freezeOut.size());
    const double denominator = count * sxx - sx * sx;
    if (!(denominator > 0.0))
        return std::nullopt;
    const double slope = (count * sxy - sx * sy) / denominator;
    return Clamped(-2.0 * BoltzmannK * slope * MeVPerEV, GuessEnergyMin, GuessEnergyMax);
}

} // namespace

TDopingParams GuessStartValues(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup)
{
    auto guessed = [&](TFitParameter parameter) {
        return setup.Free[ParameterIndex(parameter)] && !setup.StartGiven[ParameterIndex(parameter)];
    };
    TDopingParams start = setup.Values;
    const TCarrierRoles roles = RolesOf(setup.Carrier);
    bool anyGuess = false;
    for (const TFitParameter parameter : FitParameters)
        anyGuess = anyGuess || guessed(parameter);
    if (!anyGuess)
        return start;

    // The plateau: the largest density among points well above the intrinsic density.
    std::vector<TMeasuredPoint> extrinsic;
    for (const TMeasuredPoint& p : points)
        if (IntrinsicDensity(p.T) * ExtrinsicFactor < p.Density)
            extrinsic.push_back(p);
    const std::vector<TMeasuredPoint>& plateauSource = extrinsic.empty() ? points : extrinsic;
    double net = 0.0;
    for (const TMeasuredPoint& p : plateauSource)
        net = std::max(net, p.Density);
    net = Clamped(net, ConcentrationFloor, ConcentrationCeiling);

    std::vector<TMeasuredPoint> freezeOut;
    for (const TMeasuredPoint& p : extrinsic)
        if (p.Density < FreezeOutFraction * net)
            freezeOut.push_back(p);

    // The fixed or user-given values stand; every other free one is tried over a short list.
    std::vector<double> energies = {ParameterValue(start, roles.majorityEnergy)};
    if (guessed(roles.majorityEnergy)) {
        const double slopeEnergy = FreezeOutEnergyMeV(freezeOut).value_or(FallbackEnergyMeV);
        // Uncompensated freeze-out halves the slope; compensated does not.
        energies = {slopeEnergy, slopeEnergy / 2.0};
    }
    for (const TFitParameter parameter : FitParameters)
        if (guessed(parameter) && IsEnergyParameter(parameter) && parameter != roles.majorityEnergy) {
            const TBounds b = FitBounds(parameter);
            double& value = ParameterValue(start, parameter);
            if (!(value > b.lo && value < b.hi))
                value = FallbackEnergyMeV;
        }
    std::vector<double> minorities = {ParameterValue(start, roles.minorityConcentration)};
    if (guessed(roles.minorityConcentration)) {
        minorities.clear();
        for (double ratio : CompensationRatios)
            minorities.push_back(net * ratio);
        const double majority = ParameterValue(start, roles.majorityConcentration);
        if (!guessed(roles.majorityConcentration) && majority > net)
            minorities.push_back(majority - net);
    }

    const TFitProblem problem(points, setup);
    double bestChiSquare = std::numeric_limits<double>::infinity();
    TDopingParams best = start;
    for (double energy : energies)
        for (double minority : minorities) {
            TDopingParams candidate = start;
            ParameterValue(candidate, roles.majorityEnergy) = energy;
            ParameterValue(candidate, roles.minorityConcentration) =
                guessed(roles.minorityConcentration)
                    ? Clamped(minority, ConcentrationFloor * 10.0, ConcentrationCeiling / 10.0)
                    : minority;
            if (guessed(roles.majorityConcentration))
                ParameterValue(candidate, roles.majorityConcentration) =
                    Clamped(net + ParameterValue(candidate, roles.minorityConcentration), ConcentrationFloor * 10.0,
                            ConcentrationCeiling / 10.0);
            const double chiSquare = problem.ChiSquare(candidate);
            if (chiSquare < bestChiSquare) {
                bestChiSquare = chiSquare;
                best = candidate;
            }
        }
    return best;
}

} // namespace sc
