// SPDX-License-Identifier: GPL-3.0-or-later
// The general model written out once more from its formulas, apart from the
// code it checks: silicon's band model with the constants copied as numbers,
// free carriers by Boltzmann statistics or by the Fermi-Dirac integral of
// order 1/2 (by quadrature), each donor and acceptor species with its
// degeneracy factor, and the neutral level by bisection in long double.
// Fits of many points may give it GSL's F_1/2 instead of the quadrature.
#pragma once

#include "analysis/GeneralModel.h"

#include <cmath>
#include <vector>

namespace sc::testing {

// (2/sqrt(pi)) ∫0^∞ sqrt(t) / (e^(t - eta) + 1) dt, with t = u², by
// composite Simpson over u in [0, sqrt(max(eta, 0) + 80)].
inline long double ReferenceFermiHalf(long double eta)
{
    const long double upper = std::sqrt(std::fmax(eta, 0.0L) + 80.0L);
    constexpr int Intervals = 10000;
    const long double h = upper / Intervals;
    auto integrand = [eta](long double u) {
        const long double x = u * u - eta; // occupancy 1/(e^x + 1), computed without overflow
        const long double occupancy = x > 0.0L ? std::exp(-x) / (1.0L + std::exp(-x)) : 1.0L / (std::exp(x) + 1.0L);
        return u * u * occupancy;
    };
    long double sum = integrand(0.0L) + integrand(upper);
    for (int i = 1; i < Intervals; ++i)
        sum += (i % 2 == 1 ? 4.0L : 2.0L) * integrand(i * h);
    const long double pi = 3.141592653589793238462643383279502884L;
    return 4.0L / std::sqrt(pi) * sum * h / 3.0L;
}

struct TRefSpecies {
    long double DepthMeV;
    long double N;
    long double g;
};

struct TRefModel {
    bool FermiDirac = false;
    std::vector<TRefSpecies> Donors;
    std::vector<TRefSpecies> Acceptors;
    // F_1/2 as the reference evaluates it: by quadrature unless a faster one is given.
    long double (*FermiHalf)(long double) = ReferenceFermiHalf;
};

struct TRefSolution {
    long double Ef = 0.0L;
    long double n = 0.0L;
    long double p = 0.0L;
    long double LnN = 0.0L;
    long double LnP = 0.0L;
};

// 1 / (g e^x + 1) without overflow.
inline long double ReferenceOccupancyComplement(long double x, long double g)
{
    return x > 0.0L ? std::exp(-x) / (std::exp(-x) + g) : 1.0L / (g * std::exp(x) + 1.0L);
}

inline TRefSolution ReferenceSolve(long double T, const TRefModel& m)
{
    const long double kT = 8.617e-5L * T;
    const long double Eg = 1.17L - 0.000473L * T * T / (T + 636.0L);
    const long double lnNc = std::log(4.83e15L * std::pow(0.33L, 1.5L) * std::pow(T, 1.5L));
    const long double lnNv = std::log(4.83e15L * std::pow(0.55L, 1.5L) * std::pow(T, 1.5L));
    auto lnFreeCarriers = [&](long double eta) { return m.FermiDirac ? std::log(m.FermiHalf(eta)) : eta; };
    auto densities = [&](long double Ef, TRefSolution& s) {
        s.LnN = lnNc + lnFreeCarriers((Ef - Eg) / kT);
        s.LnP = lnNv + lnFreeCarriers(-Ef / kT);
        s.n = std::exp(s.LnN);
        s.p = std::exp(s.LnP);
        long double balance = s.n - s.p;
        for (const TRefSpecies& d : m.Donors)
            balance -= d.N * ReferenceOccupancyComplement((Ef - (Eg - d.DepthMeV / 1000.0L)) / kT, d.g);
        for (const TRefSpecies& a : m.Acceptors)
            balance += a.N * ReferenceOccupancyComplement((a.DepthMeV / 1000.0L - Ef) / kT, a.g);
        return balance;
    };
    long double lo = -1.0L;
    long double hi = Eg + 1.0L;
    TRefSolution s;
    for (int i = 0; i < 100; ++i) {
        const long double mid = 0.5L * (lo + hi);
        (densities(mid, s) >= 0.0L ? hi : lo) = mid;
    }
    s.Ef = 0.5L * (lo + hi);
    densities(s.Ef, s);
    return s;
}

inline TRefModel ReferenceOf(const TGeneralModel& model)
{
    TRefModel m;
    m.FermiDirac = model.Statistics == TCarrierStatistics::FermiDirac;
    for (const TImpuritySpecies& s : model.Donors)
        m.Donors.push_back({s.DepthMeV, s.N, s.g});
    for (const TImpuritySpecies& s : model.Acceptors)
        m.Acceptors.push_back({s.DepthMeV, s.N, s.g});
    return m;
}

} // namespace sc::testing
