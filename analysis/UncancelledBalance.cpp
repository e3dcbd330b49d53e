// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/UncancelledBalance.h"

#include <cmath>
#include <limits>

namespace sc {

namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();
// The unit in the last place of a double, relative: 2^-52.
constexpr long double DoubleUlp = 0x1p-52L;
// A density stored as a double is 0 or subnormal below the normal range:
// it may lie this far from its extended value whatever its size.
constexpr long double UnderflowError = std::numeric_limits<double>::denorm_min();
// A balance of stored densities is trusted only this many times beyond its rounding errors.
constexpr long double UndecidedMarginFactor = 4.0L;

// ln(1 / (1 + e^-x)), the logarithm of a species' neutral fraction, without overflow.
long double LogNeutralFraction(long double x)
{
    return x >= 0.0L ? -std::log1p(std::exp(-x)) : x - std::log1p(std::exp(x));
}

// e^lnA - e^lnB for lnA > lnB, without overflow of the difference's factor.
long double ExpDifference(long double lnA, long double lnB)
{
    if (lnB == -Infinity)
        return std::exp(lnA);
    return std::exp(lnA) * -std::expm1(lnB - lnA);
}

} // namespace

void TUncancelledBalance::TLogSum::Add(long double t)
{
    if (t == -Infinity)
        return;
    if (Scaled == 0.0L) {
        Max = t;
        Scaled = 1.0L;
    } else if (t > Max) {
        Scaled = Scaled * std::exp(Max - t) + 1.0L;
        Max = t;
    } else {
        Scaled += std::exp(t - Max);
    }
}

long double TUncancelledBalance::TLogSum::Log() const { return Scaled == 0.0L ? -Infinity : Max + std::log(Scaled); }

TUncancelledBalance::TUncancelledBalance(long double totalDifference) : totalDifference_(totalDifference) {}

void TUncancelledBalance::AddElectrons(long double lnN) { positive_.Add(lnN); }

void TUncancelledBalance::AddHoles(long double lnP) { negative_.Add(lnP); }

void TUncancelledBalance::AddDonor(long double N, long double x)
{
    if (N > 0.0L)
        positive_.Add(std::log(N) + LogNeutralFraction(x));
}

void TUncancelledBalance::AddAcceptor(long double N, long double x)
{
    if (N > 0.0L)
        negative_.Add(std::log(N) + LogNeutralFraction(x));
}

long double TUncancelledBalance::Value() const
{
    const long double lnPositive = positive_.Log();
    const long double lnNegative = negative_.Log();
    if (totalDifference_ != 0.0L)
        return totalDifference_ + std::exp(lnPositive) - std::exp(lnNegative);
    // Equal totals: the small terms alone decide, compared as logarithms.
    if (lnPositive == lnNegative)
        return 0.0L;
    const long double value =
        lnPositive > lnNegative ? ExpDifference(lnPositive, lnNegative) : -ExpDifference(lnNegative, lnPositive);
    if (value != 0.0L)
        return value;
    const long double smallest = std::numeric_limits<long double>::denorm_min();
    return lnPositive > lnNegative ? smallest : -smallest;
}

long double StoredExponentialError(long double density, long double x, long double factorUlps)
{
    return std::fabs(density) * DoubleUlp * (1.0L + factorUlps + std::fabs(x)) + UnderflowError;
}

long double StoredIonizedError(long double ionized, long double N, long double x)
{
    if (!(N > 0.0L))
        return 0.0L;
    const long double fraction = ionized / N;
    return ionized * DoubleUlp * (1.0L + (1.0L - fraction) * std::fabs(x)) + UnderflowError;
}

long double UndecidedBalanceMargin(long double roundingErrors) { return UndecidedMarginFactor * roundingErrors; }

} // namespace sc
