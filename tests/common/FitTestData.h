// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic measurements for the fit tests: the model's density at chosen
// temperatures, optionally with log-normal noise from a fixed seed. The
// densities come from the model written out once more from its formulas,
// apart from the code it checks: the band gap, the densities of states,
// Boltzmann free carriers and Fermi-Dirac occupancy of one donor and one
// acceptor level, with the constants copied as numbers, and charge
// neutrality found by bisection in long double until the bracket cannot
// shrink; for the general model (Fermi-Dirac carriers, degeneracy factors,
// further species) its reference in GeneralReference.h, with GSL's F_1/2.
#pragma once

#include "analysis/CarrierFit.h"
#include "tests/common/GeneralReference.h"

#include <gsl/gsl_sf_fermi_dirac.h>

#include <cmath>
#include <random>
#include <vector>

namespace sc::testing {

// ln of the electron (or hole) density of the neutral crystal at T kelvin.
inline long double ReferenceLogDensity(long double T, const TDopingParams& params, TCarrier carrier)
{
    const long double kT = 8.617e-5L * T;                            // eV
    const long double Eg = 1.17L - 0.000473L * T * T / (T + 636.0L); // eV, Varshni
    const long double Ec = Eg;                                       // energies above Ev = 0
    const long double Ed = Ec - params.DeltaEd1 / 1000.0L;
    const long double Ea = params.DeltaEa1 / 1000.0L;
    const long double T32 = std::pow(T, 1.5L);
    const long double lnNc = std::log(4.83e15L * std::pow(0.33L, 1.5L) * T32);
    const long double lnNv = std::log(4.83e15L * std::pow(0.55L, 1.5L) * T32);
    // n + Na- - p - Nd+ rises with Ef: bisect it to the last representable level.
    auto balance = [&](long double Ef) {
        const long double n = std::exp(lnNc + (Ef - Ec) / kT);
        const long double p = std::exp(lnNv - Ef / kT);
        const long double donors = params.Nd1 / (1.0L + std::exp((Ef - Ed) / kT));
        const long double acceptors = params.Na1 / (1.0L + std::exp((Ea - Ef) / kT));
        return (n - p) + (acceptors - donors);
    };
    long double lo = -1.0L, hi = Eg + 1.0L;
    for (;;) {
        const long double mid = 0.5L * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        (balance(mid) >= 0.0L ? hi : lo) = mid;
    }
    const long double Ef = 0.5L * (lo + hi);
    return carrier == TCarrier::Electrons ? lnNc + (Ef - Ec) / kT : lnNv - Ef / kT;
}

// Si:P at 1e18 cm^-3 as the general model describes it: Fermi-Dirac
// carriers, factors 2 and 4, and a deep donor (150 meV, 3e17 cm^-3, g = 2).
inline TModelChoice HeavyPhosphorus()
{
    TModelChoice model;
    model.Statistics = TCarrierStatistics::FermiDirac;
    model.Gd = 2.0;
    model.Ga = 4.0;
    model.ExtraDonors = {{150.0, 3e17, 2.0}};
    return model;
}

// F_1/2 from GSL (e^eta where the two agree to a long double's precision):
// the quadrature at every trial level of every point would take seconds.
inline long double GslFermiHalf(long double eta)
{
    constexpr long double PureExponentialBelow = -45.0L;
    return eta < PureExponentialBelow ? std::exp(eta) : gsl_sf_fermi_dirac_half(static_cast<double>(eta));
}

// The same for the general model: truth's four parameters as the first
// species, with model's statistics, factors and further species, solved by
// the general model's reference (GeneralReference.h).
inline long double ReferenceLogDensity(long double T, const TDopingParams& truth, const TModelChoice& model,
                                       TCarrier carrier)
{
    TRefModel m;
    m.FermiDirac = model.Statistics == TCarrierStatistics::FermiDirac;
    m.FermiHalf = GslFermiHalf;
    m.Donors.push_back({truth.DeltaEd1, truth.Nd1, model.Gd});
    m.Acceptors.push_back({truth.DeltaEa1, truth.Na1, model.Ga});
    for (const TImpuritySpecies& s : model.ExtraDonors)
        m.Donors.push_back({s.DepthMeV, s.N, s.g});
    for (const TImpuritySpecies& s : model.ExtraAcceptors)
        m.Acceptors.push_back({s.DepthMeV, s.N, s.g});
    const TRefSolution s = ReferenceSolve(T, m);
    return carrier == TCarrier::Electrons ? s.LnN : s.LnP;
}

// Points at count temperatures spaced evenly in 1/T between tMin and tMax,
// the density exp(logDensity(T)) each multiplied by exp(N(0,
// relativeNoise)); with uncertainty, each point carries relativeNoise times
// its value.
template <typename TLogDensity>
std::vector<TMeasuredPoint> PointsOf(const TLogDensity& logDensity, double tMin, double tMax, int count,
                                     double relativeNoise, unsigned seed, bool withUncertainty)
{
    std::mt19937_64 generator(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<TMeasuredPoint> points;
    for (int i = 0; i < count; ++i) {
        const double inverse = 1.0 / tMax + (1.0 / tMin - 1.0 / tMax) * i / (count - 1);
        TMeasuredPoint p;
        p.T = 1.0 / inverse;
        p.Density = static_cast<double>(std::exp(logDensity(p.T) + relativeNoise * noise(generator)));
        if (withUncertainty)
            p.Uncertainty = relativeNoise * p.Density;
        p.Line = i + 1;
        points.push_back(p);
    }
    return points;
}

// n (or p) of the sweep's model at truth, as PointsOf spaces and scatters them.
inline std::vector<TMeasuredPoint> SyntheticPoints(const TDopingParams& truth, TCarrier carrier, double tMin,
                                                   double tMax, int count, double relativeNoise, unsigned seed,
                                                   bool withUncertainty)
{
    return PointsOf([&](double T) { return ReferenceLogDensity(T, truth, carrier); }, tMin, tMax, count, relativeNoise,
                    seed, withUncertainty);
}

// n (or p) of the general model at truth and model, noiseless, as PointsOf spaces them.
inline std::vector<TMeasuredPoint> SyntheticPoints(const TDopingParams& truth, const TModelChoice& model,
                                                   TCarrier carrier, double tMin, double tMax, int count)
{
    return PointsOf([&](double T) { return ReferenceLogDensity(T, truth, model, carrier); }, tMin, tMax, count, 0.0, 1,
                    false);
}

} // namespace sc::testing
