// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FermiSolver.h"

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
// The bound, with u = 2^-53 (a double's unit roundoff), t a term (NaMinus,
// NdPlus, n, p) and x its exact exponent:
//  - Exponent. Extended: k·T, the difference and the quotient round by
//    2^-64 each, the store to a double by u. Double: the difference, k·T,
//    1/(k·T) and the product by u each. So |x_double - x_stored| <= 5.01u|x|.
//  - Exponential. e^a / e^b = e^(a - b): the exponent's error becomes e^x's
//    relative error, plus 4u for std::exp (2 ulps; glibc's is within 1) and
//    2^-63 for the extended one.
//  - Fraction N / (e^x + 1). d ln f = -(e^x / (e^x + 1)) d ln e^x, so the
//    exponential's error enters scaled by w = e^x / (e^x + 1) (taken from
//    the double e^x, within 1e-12 of the true one; the factors below are
//    rounded up for that); then + 1, 1/(...) and N·(...) round by u each in
//    double, by 2^-64 each in extended, where the store adds u.
//    Densities N·e^x (w = 1): one u in double, 2^-64 and the store's u in
//    extended.
//  So |t_double - t_stored| <= |t|·(5.01u·w|x| + 8.01u) to first order.
//  The double sum ((n + NaMinus) - p) - NdPlus rounds three times by u times
//  a partial sum, each at most S = sum |t|; the extended sum by 2^-64·S.
//  Bound = u·sum |t|·(5.25 w|x| + 11.25) + AbsoluteSlack, the slack for the
//  subnormal roundings (at most a few 2^-1074 each).
// A pass is decided when |balance| > tolerance + 2·bound: the extended
// balance then has the same sign and a magnitude above the tolerance.
constexpr double UnitRoundoff = 0x1p-53;
constexpr double ExponentErrorFactor = 5.25;
constexpr double TermRoundingFactor = 11.25;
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

// The estimate runs once a pass: its helpers are kept inline.
#define SC_PLAIN_INLINE [[gnu::always_inline]] inline

// e^x in double. Clears `plain` for an exponent within ExponentLimitMargin of
// a limit of the exponential, beyond it, beyond the double range or a NaN.
SC_PLAIN_INLINE double PlainExp(double x, bool& plain)
{
    if (x <= ExpUnderflowThreshold - ExponentLimitMargin) {
        plain &= x > -PlainRangeLimit;
        return 0.0;
    }
    plain &= x >= ExpUnderflowThreshold + ExponentLimitMargin && x < ExpOverflowThreshold - ExponentLimitMargin;
    return std::exp(x);
}

// One term of the estimate: its value and how strongly it depends on its
// exponent (|x| times |d ln t / d ln e^x|, which is at most |x|).
struct TPlainTerm {
    double value;
    double exponentWeight;
};

// N / (e^x + 1). Its relative change is e^x / (e^x + 1) times that of e^x;
// below PlainFullOccupancyExponent the fraction differs from 1 by less than
// 2^-57 in either precision, which the rounding factor covers.
SC_PLAIN_INLINE TPlainTerm PlainOccupied(double N, double x, bool& plain)
{
    if (x < PlainFullOccupancyExponent) {
        plain &= x > -PlainRangeLimit;
        return {N, 0.0};
    }
    const double e = PlainExp(x, plain);
    const double fraction = 1.0 / (e + 1.0);
    return {N * fraction, std::fabs(x) * (e * fraction)};
}

// N · e^x.
SC_PLAIN_INLINE TPlainTerm PlainDensity(double N, double x, bool& plain)
{
    return {N * PlainExp(x, plain), std::fabs(x)};
}

SC_PLAIN_INLINE TChargeBalanceEstimate EstimateBalance(const TPlainModel& m, double Ef)
{
    bool plain = true;
    const TPlainTerm NaMinus = PlainOccupied(m.Na1, (m.Ea - Ef) * m.InvKT, plain);
    const TPlainTerm NdPlus = PlainOccupied(m.Nd1, (Ef - m.Ed) * m.InvKT, plain);
    const TPlainTerm n = PlainDensity(m.Nc, -(m.Ec - Ef) * m.InvKT, plain);
    const TPlainTerm p = PlainDensity(m.Nv, -(Ef - m.Ev) * m.InvKT, plain);
    TChargeBalanceEstimate e;
    e.Balance = ((n.value + NaMinus.value) - p.value) - NdPlus.value;
    const double aNa = std::fabs(NaMinus.value), aNd = std::fabs(NdPlus.value);
    const double an = std::fabs(n.value), ap = std::fabs(p.value);
    const double weighted = (aNa * NaMinus.exponentWeight + aNd * NdPlus.exponentWeight) +
                            (an * n.exponentWeight + ap * p.exponentWeight);
    const double magnitude = (aNa + aNd) + (an + ap);
    e.ErrorBound = UnitRoundoff * (ExponentErrorFactor * weighted + TermRoundingFactor * magnitude) + AbsoluteSlack;
    e.Usable = plain && magnitude < PlainRangeLimit; // false for a NaN or an infinity too
    return e;
}

// True when the extended balance certainly has the estimate's sign (not
// zero) and misses the tolerance (|StoreDouble(balance)| >= 1e5, as rounding
// to a double keeps the order).
SC_PLAIN_INLINE bool DecidesPass(const TChargeBalanceEstimate& e)
{
    return e.Usable && std::fabs(e.Balance) > NeutralityTolerance + 2.0 * e.ErrorBound;
}

// (upper + lower) / 2 as the extended midpoint stores it. When the lower
// bound is 0 or within 2^10 of the upper one, the sum needs at most 64 bits
// and is exact in extended, so the one rounding of the half equals the
// double sum's, halved (exactly, above the subnormals).
SC_PLAIN_INLINE double Midpoint(double upper, double lower)
{
    constexpr double ExactSpan = 0x1p-10;
    constexpr double NormalHalfSum = 0x1p-1020;
    const double sum = upper + lower;
    // One branch for the whole test: its parts change from pass to pass.
    const bool exact = (lower >= 0.0) & (upper >= lower) & ((lower == 0.0) | (lower >= upper * ExactSpan)) &
                       (sum >= NormalHalfSum);
    if (exact) [[likely]]
        return sum * 0.5;
    return StoreDouble((static_cast<long double>(upper) + lower) * 0.5L);
}

// The sign of the extended balance at a band edge: from the estimate where it
// is certain (then the extended evaluation could neither report nor fail),
// otherwise from the extended evaluation.
int EdgeBalanceSign(const TBandState& band, const TDopingParams& params, const TPlainModel& plain, double Ef)
{
    const TChargeBalanceEstimate estimate = EstimateBalance(plain, Ef);
    if (estimate.Usable && std::fabs(estimate.Balance) > 2.0 * estimate.ErrorBound)
        return estimate.Balance > 0.0 ? 1 : -1;
    TExpOverflowCounter probeOverflows; // the edges are probes, not trial levels: nothing to report
    const long double balance = ChargeBalance(EvaluateTrialLevel(band, params, Ef, probeOverflows));
    return balance > 0.0L ? 1 : balance < 0.0L ? -1 : 0;
}

// Which side of the gap the neutral level lies on once no double is left
// between the bounds. The sign at the band edges decides: the last midpoint
// above the gap is often the double just below Ec, so comparing it with Ec
// would misclassify.
TSolverStatus ClassifyExhaustedBracket(const TBandState& band, const TDopingParams& params, const TPlainModel& plain)
{
    if (EdgeBalanceSign(band, params, plain, band.Ec) < 0)
        return TSolverStatus::AboveConductionBand;
    if (EdgeBalanceSign(band, params, plain, band.Ev) > 0)
        return TSolverStatus::BelowValenceBand;
    return TSolverStatus::NoLevelWithinTolerance;
}

} // namespace

// The sign of each pass moves one bound or the other. Kept a branch, it is
// predicted where bisection moves the same bound pass after pass (a level
// outside the gap) and the passes overlap; GCC would otherwise select the
// bound without a branch, chaining every pass to the end of the previous one.
#if defined(__GNUC__) && !defined(__clang__)
#define SC_KEEP_BRANCHES __attribute__((optimize("no-if-conversion", "no-if-conversion2")))
#else
#define SC_KEEP_BRANCHES
#endif

TChargeBalanceEstimate EstimateChargeBalance(const TBandState& band, const TDopingParams& params, double Ef)
{
    return EstimateBalance(MakePlainModel(band, params), Ef);
}

SC_KEEP_BRANCHES TFermiSolution SolveFermiLevel(const TBandState& band, const TDopingParams& params, TExpOverflowSink& overflow)
{
    const TPlainModel plain = MakePlainModel(band, params);
    double upperBound = band.Ec;
    double lowerBound = band.Ev;
    TFermiSolution solution;
    for (;;) {
        const double Ef = Midpoint(upperBound, lowerBound);
        ++solution.Passes;
        const bool midpointOnBound = Ef == upperBound || Ef == lowerBound;
        // A pass that cannot end the loop needs only the balance's sign.
        if (!midpointOnBound) {
            const TChargeBalanceEstimate estimate = EstimateBalance(plain, Ef);
            if (DecidesPass(estimate)) [[likely]] {
                if (estimate.Balance > 0.0)
                    upperBound = Ef;
                else
                    lowerBound = Ef;
                continue;
            }
        }

        ++solution.ExtendedPasses;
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
            solution.Status = ClassifyExhaustedBracket(band, params, plain);
            return solution;
        }
    }
}

} // namespace sc
