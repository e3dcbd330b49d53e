// SPDX-License-Identifier: GPL-3.0-or-later
// The model of silicon with one donor and one acceptor species at one
// temperature: its constants, band edges, impurity levels, effective densities
// of states and occupancies. Expressions run in long double (x87 extended) and
// every stored quantity is rounded to double explicitly (StoredArithmetic.h).
#pragma once

#include "engine/StoredArithmetic.h"

namespace sc {

inline constexpr double BoltzmannK = 8.617e-5;   // eV/K
inline constexpr double Eg0 = 1.17;              // eV, band gap at 0 K
inline constexpr double VarshniAlpha = 0.000473; // eV/K
inline constexpr double VarshniBeta = 636;       // K
inline constexpr long double MeVToEV = 0.001L;   // eV per meV, kept extended
inline constexpr double DosPrefactor = 4.83e15;  // cm^-3 K^-3/2
inline constexpr double ElectronMassRatio = 0.33;
inline constexpr double HoleMassRatio = 0.55;

// The four user parameters: ionization energies in meV, concentrations in cm^-3.
struct TDopingParams {
    double DeltaEd1 = 0.0;
    double DeltaEa1 = 0.0;
    double Nd1 = 0.0;
    double Na1 = 0.0;
};

// Band quantities of one temperature; energies in eV above Ev (always 0).
struct TBandState {
    double T = 0.0;
    double InvT = 0.0;
    double Eg = 0.0;
    double Ev = 0.0;
    double Ec = 0.0;
    double Ed = 0.0;
    double Ea = 0.0;
    double Nc = 0.0;
    double Nv = 0.0;
};

// Band edges, levels and densities of states at T kelvin for these parameters.
TBandState EvaluateBandModel(double T, const TDopingParams& params);

// k·T in eV at extended precision; formed afresh at every use and never stored.
inline long double ThermalEnergy(double T) { return static_cast<long double>(BoltzmannK) * T; }

// 1 / (exp((Ef - Ed)/kT) + 1), unrounded; the solver multiplies it by Nd1.
long double IonizedDonorFractionExtended(double Ed, double Ef, double T, TExpOverflowSink& overflow);
// 1 / (exp((Ea - Ef)/kT) + 1), unrounded; the solver multiplies it by Na1.
long double IonizedAcceptorFractionExtended(double Ea, double Ef, double T, TExpOverflowSink& overflow);

// Fraction of donors ionized at Fermi level Ef (0..1), stored as a double.
double IonizedDonorFraction(double Ed, double Ef, double T, TExpOverflowSink& overflow);
// Fraction of acceptors ionized at Fermi level Ef (0..1), stored as a double.
double IonizedAcceptorFraction(double Ea, double Ef, double T, TExpOverflowSink& overflow);

// Free-electron density Nc * exp(-(Ec - Ef)/kT), stored as a double.
double ElectronDensity(const TBandState& band, double Ef, TExpOverflowSink& overflow);
// Free-hole density Nv * exp(-(Ef - Ev)/kT), stored as a double.
double HoleDensity(const TBandState& band, double Ef, TExpOverflowSink& overflow);

} // namespace sc
