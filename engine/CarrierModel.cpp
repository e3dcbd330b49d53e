// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CarrierModel.h"

#include "engine/Errors.h"

#include <cmath>

namespace sc {

namespace {

// (DosPrefactor · sqrt(ratio³)) rounded to a double, as both bands use it.
double DensityOfStatesFactor(double massRatio)
{
    const double cube = static_cast<double>(static_cast<long double>(massRatio) * massRatio * massRatio);
    return StoreDouble(static_cast<long double>(DosPrefactor) * std::sqrt(static_cast<long double>(cube)));
}

// At or below this exponent e^x < 2^-64 even with the exponential's half-ulp
// error (e^-44.5 = 4.7e-20, 2^-64 = 5.4e-20), so e^x + 1 rounds to 1 in the
// extended type and the fraction is exactly 1 without the exponential.
constexpr double FullOccupancyExponent = -44.5;

long double FermiDiracOccupancyComplement(long double exponentExtended, TExpOverflowSink& overflow)
{
    const double exponent = StoreDouble(exponentExtended);
    if (exponent <= FullOccupancyExponent)
        return 1.0L;
    return 1.0L / (BoundedExp(exponent, overflow) + 1.0L);
}

} // namespace

TBandState EvaluateBandModel(double T, const TDopingParams& params)
{
    const long double t = T;
    TBandState band;
    band.T = T;
    band.Eg = StoreDouble(static_cast<long double>(Eg0) -
                          (static_cast<long double>(VarshniAlpha) * (t * t)) / (t + VarshniBeta));
    band.Ev = 0.0;
    band.Ec = StoreDouble(static_cast<long double>(band.Eg) + band.Ev);
    band.Ed = StoreDouble(static_cast<long double>(band.Ec) - MeVToEV * params.DeltaEd1);
    band.Ea = StoreDouble(MeVToEV * params.DeltaEa1 + band.Ev);
    band.InvT = StoreDouble(1000.0L / t);
    const long double rootT3 = std::sqrt(t * t * t);
    band.Nc = StoreDouble(static_cast<long double>(DensityOfStatesFactor(ElectronMassRatio)) * rootT3);
    band.Nv = StoreDouble(static_cast<long double>(DensityOfStatesFactor(HoleMassRatio)) * rootT3);
    return band;
}

long double IonizedDonorFractionExtended(double Ed, double Ef, double T, TExpOverflowSink& overflow)
{
    return FermiDiracOccupancyComplement((static_cast<long double>(Ef) - Ed) / ThermalEnergy(T), overflow);
}

long double IonizedAcceptorFractionExtended(double Ea, double Ef, double T, TExpOverflowSink& overflow)
{
    return FermiDiracOccupancyComplement((static_cast<long double>(Ea) - Ef) / ThermalEnergy(T), overflow);
}

double IonizedDonorFraction(double Ed, double Ef, double T, TExpOverflowSink& overflow)
{
    return StoreDouble(IonizedDonorFractionExtended(Ed, Ef, T, overflow));
}

double IonizedAcceptorFraction(double Ea, double Ef, double T, TExpOverflowSink& overflow)
{
    return StoreDouble(IonizedAcceptorFractionExtended(Ea, Ef, T, overflow));
}

double ElectronDensity(const TBandState& band, double Ef, TExpOverflowSink& overflow)
{
    const double exponent = StoreDouble(-(static_cast<long double>(band.Ec) - Ef) / ThermalEnergy(band.T));
    return StoreDouble(static_cast<long double>(band.Nc) * BoundedExp(exponent, overflow));
}

double HoleDensity(const TBandState& band, double Ef, TExpOverflowSink& overflow)
{
    const double exponent = StoreDouble(-(static_cast<long double>(Ef) - band.Ev) / ThermalEnergy(band.T));
    return StoreDouble(static_cast<long double>(band.Nv) * BoundedExp(exponent, overflow));
}

} // namespace sc
