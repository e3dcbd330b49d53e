// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/engine/ReferenceSolver.h"

#include <cmath>

namespace sc::reference {

namespace {

// Computes the neutrality solution in extended precision as a reference. For a trial Fermi level
// Ef, EvaluateTrialLevelExtended gets ionized acceptors and donors from Fermi–Dirac occupancy and
// electrons and holes from exponentials, in long double but rounded through StoreDouble after each
// step. SolveFermiLevelExtended bisects between Ev and Ec, moving the upper bound down whenever n
// + NaMinus − p − NdPlus is not negative. It stops when that balance rounds below
// NeutralityTolerance, or when the midpoint equals a bound and can no longer move;
// ClassifyExhaustedBracket then checks the balance at Ec and Ev to report a level above the
// conduction band, below the valence band, or neither.
long double ThermalEnergy(double T) { return static_cast<long double>(BoltzmannK) * T; }

long double FermiDiracOccupancyComplement(long double exponentExtended, TExpOverflowSink& overflow)
{
    const double exponent = StoreDouble(exponentExtended);
    return 1.0L / (BoundedExp(exponent, overflow) + 1.0L);
}

long double ExtendedBalance(const TTrialDensities& d)
{
    return ((static_cast<long double>(d.n) + d.NaMinus) - d.p) - d.NdPlus;
}

TSolverStatus ClassifyExhaustedBracket(const TBandState& band, const TDopingParams& params)
{
    TExpOverflowCounter probeOverflows;
    // The band-edge probes use their own counter, so their exponential overflows never reach the
    // caller's sink.
    if (ExtendedBalance(EvaluateTrialLevelExtended(band, params, band.Ec, probeOverflows)) < 0.0L)
        return TSolverStatus::AboveConductionBand;
    if (ExtendedBalance(EvaluateTrialLevelExtended(band, params, band.Ev, probeOverflows)) > 0.0L)
        return TSolverStatus::BelowValenceBand;
    return TSolverStatus::NoLevelWithinTolerance;
}

} // namespace

TTrialDensities EvaluateTrialLevelExtended(const TBandState& band, const TDopingParams& params, double Ef,
                                           TExpOverflowSink& overflow)
{
    const long double kT = ThermalEnergy(band.T);
    TTrialDensities d;
    d.NaMinus = StoreDouble(params.Na1 *
                            FermiDiracOccupancyComplement((static_cast<long double>(band.Ea) - Ef) / kT, overflow));
    d.NdPlus = StoreDouble(params.Nd1 *
                           FermiDiracOccupancyComplement((static_cast<long double>(Ef) - band.Ed) / kT, overflow));
    const double nExponent = StoreDouble(-(static_cast<long double>(band.Ec) - Ef) / kT);
    d.n = StoreDouble(static_cast<long double>(band.Nc) * BoundedExp(nExponent, overflow));
    const double pExponent = StoreDouble(-(static_cast<long double>(Ef) - band.Ev) / kT);
    d.p = StoreDouble(static_cast<long double>(band.Nv) * BoundedExp(pExponent, overflow));
    return d;
}

TFermiSolution SolveFermiLevelExtended(const TBandState& band, const TDopingParams& params, TExpOverflowSink& overflow)
{
    double upperBound = band.Ec;
    double lowerBound = band.Ev;
    TFermiSolution solution;
    for (;;) {
        const double Ef = StoreDouble((static_cast<long double>(upperBound) + lowerBound) * 0.5L);
        const TTrialDensities d = EvaluateTrialLevelExtended(band, params, Ef, overflow);
        ++solution.Passes;
        solution.Ef = Ef;
        solution.n = d.n;
        solution.p = d.p;
        solution.NdPlus = d.NdPlus;
        solution.NaMinus = d.NaMinus;

        const long double balance = ExtendedBalance(d);
        // This is taken before a bound moves: once the rounded midpoint equals a bound, later
        // passes would repeat the same Ef, so the loop must end after this pass.
        const bool midpointOnBound = Ef == upperBound || Ef == lowerBound;
        if (balance >= 0.0L)
            upperBound = Ef;
        else
            lowerBound = Ef;

        if (std::fabs(StoreDouble(balance)) < NeutralityTolerance)
            return solution;
        if (midpointOnBound) {
            solution.Status = ClassifyExhaustedBracket(band, params);
            return solution;
        }
    }
}

} // namespace sc::reference
