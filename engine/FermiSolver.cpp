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

// ---- The plain-double estimate of a pass -----------------------------------
//
// Most passes only need the sign of the balance and the fact that it misses
// the tolerance, and both are certain when the balance is far from zero and
// from the tolerance. Such passes are decided from a double evaluation and a
// bound on its distance from the extended balance; every other pass, and the
// last one, runs the extended evaluation.
//
// The bound, with u = 2^-53 (a double's unit roundoff) and x the exact
// exponent of a term t:
//  - Exponent. Extended: k·T, the difference and the quotient each round to
//    2^-64, then the store to a double rounds by u: relative u + 3·2^-64.
//    Double: the difference, k·T, 1/(k·T) and the product each round by u:
//    4u. Together |x_double - x_stored| <= 5.01u·|x|.
//  - Exponential. e^a / e^b = e^(a-b), so the exponent's error becomes that
//    relative error of e^x; std::exp is given 2 ulps (4u; glibc's is below
//    1 ulp), the extended exponential 2^-63.
//  - Fraction N / (e^x + 1): d ln f = -e^x/(e^x + 1) d ln e^x, no larger
//    than the exponential's relative error; then e^x + 1 and the division
//    round by u each in double; the extended + 1, reciprocal and product by
//    2^-64 each and the store by u. Densities Nc·e^x: one u in double, one
//    2^-64 and the store's u in extended.
//  So each term's relative difference is at most 5.01u|x| + 7.01u (first
//  order; the second-order factor e^0.4e-12 is covered by the rounding up
//  below). The double sum ((n + NaMinus) - p) - NdPlus rounds three times,
//  each by at most u times the partial sum, which is at most S = sum |t|;
//  the extended sum rounds three times by 2^-64·S.
//  Bound = u·sum |t|·(5.25|x| + 10.75) + AbsoluteSlack, where the slack
//  covers subnormal roundings (2^-1074 each, times at most 1e300 where a
//  subnormal intermediate is scaled up).
constexpr double UnitRoundoff = 0x1p-53;
constexpr double ExponentErrorFactor = 5.25;
constexpr double TermRoundingFactor = 10.75;
constexpr double AbsoluteSlack = 1e-6; // cm^-3

// A double exponent within this distance of a limit of the exponential may
// round to the other side of it in extended (the error is below 1e-12 there).
constexpr double ExponentLimitMargin = 1e-9;
// Beyond this magnitude a value or a sum may leave the double range in the
// extended evaluation, which must then raise the error.
constexpr double PlainRangeLimit = 1e300;
// Below this exponent e^x + 1 is exactly 1 in double (e^-40 < 2^-53).
constexpr double PlainFullOccupancyExponent = -40.0;

// The quantities of one temperature that every estimate uses.
struct TPlainModel {
    double Ec, Ev, Ed, Ea, Nc, Nv, Nd1, Na1, InvKT;
};

TPlainModel MakePlainModel(const TBandState& band, const TDopingParams& params)
{
    return {band.Ec, band.Ev, band.Ed, band.Ea, band.Nc, band.Nv, params.Nd1, params.Na1,
            1.0 / (BoltzmannK * band.T)};
}

// True for an exponent that is far enough from both limits of the exponential
// and from the double range for the estimate (false for a NaN).
inline bool ExponentIsPlain(double x)
{
    return x < ExpOverflowThreshold - ExponentLimitMargin && x > -PlainRangeLimit &&
           !(std::fabs(x - ExpUnderflowThreshold) <= ExponentLimitMargin);
}

// e^x for an exponent that passed ExponentIsPlain.
inline double PlainExp(double x)
{
    return x <= ExpUnderflowThreshold ? 0.0 : std::exp(x);
}

// N / (e^x + 1) for an exponent that passed ExponentIsPlain.
inline double PlainOccupied(double N, double x)
{
    return x < PlainFullOccupancyExponent ? N : N / (PlainExp(x) + 1.0);
}

inline TChargeBalanceEstimate EstimateBalance(const TPlainModel& m, double Ef)
{
    const double xa = (m.Ea - Ef) * m.InvKT;
    const double xd = (Ef - m.Ed) * m.InvKT;
    const double xn = -(m.Ec - Ef) * m.InvKT;
    const double xp = -(Ef - m.Ev) * m.InvKT;
    TChargeBalanceEstimate e;
    if (!(ExponentIsPlain(xa) && ExponentIsPlain(xd) && ExponentIsPlain(xn) && ExponentIsPlain(xp)))
        return e;
    const double NaMinus = PlainOccupied(m.Na1, xa);
    const double NdPlus = PlainOccupied(m.Nd1, xd);
    const double n = m.Nc * PlainExp(xn);
    const double p = m.Nv * PlainExp(xp);
    const double aNa = std::fabs(NaMinus), aNd = std::fabs(NdPlus), an = std::fabs(n), ap = std::fabs(p);
    e.Balance = ((n + NaMinus) - p) - NdPlus;
    const double weighted = aNa * std::fabs(xa) + aNd * std::fabs(xd) + an * std::fabs(xn) + ap * std::fabs(xp);
    const double magnitude = (aNa + aNd) + (an + ap);
    e.ErrorBound = UnitRoundoff * (ExponentErrorFactor * weighted + TermRoundingFactor * magnitude) + AbsoluteSlack;
    e.Usable = magnitude < PlainRangeLimit; // false for a NaN or an infinity too
    return e;
}

// +1 or -1 when the extended balance at Ef certainly has that sign and misses
// the tolerance, 0 when only the extended evaluation can tell.
inline int CertainBalanceSign(const TPlainModel& m, double Ef)
{
    const TChargeBalanceEstimate e = EstimateBalance(m, Ef);
    if (!e.Usable || !(std::fabs(e.Balance) > NeutralityTolerance + 2.0 * e.ErrorBound))
        return 0;
    return e.Balance > 0.0 ? 1 : -1;
}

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

TChargeBalanceEstimate EstimateChargeBalance(const TBandState& band, const TDopingParams& params, double Ef)
{
    return EstimateBalance(MakePlainModel(band, params), Ef);
}

TFermiSolution SolveFermiLevel(const TBandState& band, const TDopingParams& params, TExpOverflowSink& overflow)
{
    const TPlainModel plain = MakePlainModel(band, params);
    double upperBound = band.Ec;
    double lowerBound = band.Ev;
    TFermiSolution solution;
    for (;;) {
        const double Ef = StoreDouble((static_cast<long double>(upperBound) + lowerBound) * 0.5L);
        ++solution.Passes;
        const bool midpointOnBound = Ef == upperBound || Ef == lowerBound;
        // A pass that cannot end the loop needs only the balance's sign.
        if (!midpointOnBound) {
            const int sign = CertainBalanceSign(plain, Ef);
            if (sign != 0) {
                (sign > 0 ? upperBound : lowerBound) = Ef;
                continue;
            }
        }

        const TTrialDensities d = EvaluateTrialLevel(band, params, Ef, overflow);
        solution.Ef = Ef;
        solution.n = d.n;
        solution.p = d.p;
        solution.NdPlus = d.NdPlus;
        solution.NaMinus = d.NaMinus;

        const long double balance = ChargeBalance(d);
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
