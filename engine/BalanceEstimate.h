// SPDX-License-Identifier: GPL-3.0-or-later
// The neutrality solver's shortcut: a plain-double estimate of the charge
// balance at a trial level with a bound on its distance from the extended
// balance. A pass whose sign the estimate proves skips the extended
// evaluation; every other pass runs it, so the solver's results stay those
// of the all-extended evaluation.
//
// Most passes only need the sign of the balance and the fact that it misses
// the tolerance, and both are certain when the balance is far from zero and
// from the tolerance.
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
// The balance is decided when |balance| > margin + 2·bound: the extended
// balance then has the same sign and a magnitude above the margin.
#pragma once

#include "engine/CarrierModel.h"

#include <cmath>

namespace sc {

// A plain-double estimate of the extended charge balance at one trial level.
// Usable is false where the estimate proves nothing: an exponent near the
// exponential's limits, or a value near the double range.
struct TChargeBalanceEstimate {
    double Balance = 0.0;
    double ErrorBound = 0.0;
    bool Usable = false;
};

// The quantities of one temperature that every estimate uses.
struct TPlainModel {
    double Ec, Ev, Ed, Ea, Nc, Nv, Nd1, Na1, InvKT;
};

// The estimate at Ef: when Usable, |ChargeBalance(EvaluateTrialLevel(..., Ef)) - Balance| <= ErrorBound.
TChargeBalanceEstimate EstimateChargeBalance(const TBandState& band, const TDopingParams& params, double Ef);

// The estimate runs once a pass: its helpers are kept inline.
#define SC_PLAIN_INLINE [[gnu::always_inline]] inline

namespace estimate_detail {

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

} // namespace estimate_detail

// The model of band.T for the estimates of one solve.
inline TPlainModel MakePlainModel(const TBandState& band, const TDopingParams& params)
{
    return {band.Ec, band.Ev, band.Ed, band.Ea, band.Nc, band.Nv, params.Nd1, params.Na1, 1.0 / (BoltzmannK * band.T)};
}

// The estimate at Ef on a prepared model; same contract as EstimateChargeBalance.
SC_PLAIN_INLINE TChargeBalanceEstimate EstimateBalance(const TPlainModel& m, double Ef)
{
    using namespace estimate_detail;
    bool plain = true;
    const TPlainTerm NaMinus = PlainOccupied(m.Na1, (m.Ea - Ef) * m.InvKT, plain);
    const TPlainTerm NdPlus = PlainOccupied(m.Nd1, (Ef - m.Ed) * m.InvKT, plain);
    const TPlainTerm n = PlainDensity(m.Nc, -(m.Ec - Ef) * m.InvKT, plain);
    const TPlainTerm p = PlainDensity(m.Nv, -(Ef - m.Ev) * m.InvKT, plain);
    TChargeBalanceEstimate e;
    e.Balance = ((n.value + NaMinus.value) - p.value) - NdPlus.value;
    const double aNa = std::fabs(NaMinus.value), aNd = std::fabs(NdPlus.value);
    const double an = std::fabs(n.value), ap = std::fabs(p.value);
    const double weighted =
        (aNa * NaMinus.exponentWeight + aNd * NdPlus.exponentWeight) + (an * n.exponentWeight + ap * p.exponentWeight);
    const double magnitude = (aNa + aNd) + (an + ap);
    e.ErrorBound = UnitRoundoff * (ExponentErrorFactor * weighted + TermRoundingFactor * magnitude) + AbsoluteSlack;
    e.Usable = plain && magnitude < PlainRangeLimit; // false for a NaN or an infinity too
    return e;
}

// True when the extended balance certainly has the estimate's sign (not
// zero) and a magnitude above margin (|StoreDouble(balance)| >= margin too,
// as rounding to a double keeps the order).
SC_PLAIN_INLINE bool DecidesSign(const TChargeBalanceEstimate& e, double margin)
{
    return e.Usable && std::fabs(e.Balance) > margin + 2.0 * e.ErrorBound;
}

#undef SC_PLAIN_INLINE

} // namespace sc
