#include "FermiSolver.h"

#include <cmath>

namespace sc {

TTrialDensities EvaluateTrialLevel(const TBandState& band, const TDopingParams& params, double Ef,
                                   TExpOverflowSink& overflow)
{
    TTrialDensities d;
    d.NaMinus = StoreDouble(params.Na1 * IonizedAcceptorFractionExtended(band.Ea, Ef, band.T, overflow));
    d.NdPlus = StoreDouble(params.Nd1 * IonizedDonorFractionExtended(band.Ed, Ef, band.T, overflow));
    d.n = ElectronDensity(band, Ef, overflow);
    d.p = HoleDensity(band, Ef, overflow);
    return d;
}

long double ChargeBalance(const TTrialDensities& d)
{
    return ((static_cast<long double>(d.n) + d.NaMinus) - d.p) - d.NdPlus;
}

namespace {

// Which side of the gap the neutral level lies on once no double is left
// between the bounds. The sign at the band edges decides: the last midpoint
// above the gap is often the double just below Ec, so comparing it with Ec
// would misclassify.
TSolverStatus ClassifyExhaustedBracket(const TBandState& band, const TDopingParams& params)
{
    TExpOverflowCounter probeOverflows; // the edges are probes, not trial levels: nothing to report
    if (ChargeBalance(EvaluateTrialLevel(band, params, band.Ec, probeOverflows)) < 0.0L)
        return TSolverStatus::AboveConductionBand;
    if (ChargeBalance(EvaluateTrialLevel(band, params, band.Ev, probeOverflows)) > 0.0L)
        return TSolverStatus::BelowValenceBand;
    return TSolverStatus::NoLevelWithinTolerance;
}

} // namespace

TFermiSolution SolveFermiLevel(const TBandState& band, const TDopingParams& params, TExpOverflowSink& overflow)
{
    double upperBound = band.Ec;
    double lowerBound = band.Ev;
    TFermiSolution solution;
    for (;;) {
        const double Ef = StoreDouble((static_cast<long double>(upperBound) + lowerBound) * 0.5L);
        const TTrialDensities d = EvaluateTrialLevel(band, params, Ef, overflow);
        ++solution.Passes;
        solution.Ef = Ef;
        solution.n = d.n;
        solution.p = d.p;
        solution.NdPlus = d.NdPlus;
        solution.NaMinus = d.NaMinus;

        const long double balance = ChargeBalance(d);
        const bool midpointOnBound = Ef == upperBound || Ef == lowerBound;
        if (balance >= 0.0L)
            upperBound = Ef;
        else
            lowerBound = Ef;

        if (std::fabs(StoreDouble(balance)) < NeutralityTolerance)
            return solution;
        // No double lies strictly between the bounds: bisection cannot move on.
        if (midpointOnBound) {
            solution.Status = ClassifyExhaustedBracket(band, params);
            return solution;
        }
    }
}

} // namespace sc
