// SPDX-License-Identifier: GPL-3.0-or-later
// The stored arithmetic of the model: rounding an extended value to the
// double that stores it (an overflow is an error), and the exponential with
// its limits, whose overflows are told to a sink and go on as +inf.
#pragma once

#include "engine/ExtendedExp.h"

namespace sc {

// The exponential's limits: from ExpOverflowThreshold up the result is +inf
// and reported; from ExpUnderflowThreshold down it is exactly 0.
inline constexpr double ExpOverflowThreshold = 709.7822265625;
inline constexpr double ExpUnderflowThreshold = -708.39599609375;

// Told of every exponential whose argument reached ExpOverflowThreshold; the
// computation goes on with +inf after the call returns.
class TExpOverflowSink {
public:
    virtual ~TExpOverflowSink() = default;
    virtual void ExpOverflowed() = 0;
};

// Counts overflows and shows nothing (probes and tests).
class TExpOverflowCounter : public TExpOverflowSink {
public:
    void ExpOverflowed() override { ++count; }
    long long count = 0;
};

// Raises FloatOverflowError (kept out of line so StoreDouble stays small).
[[noreturn]] void ThrowStoredOverflow();

// Rounds an extended value to the double that stores it; a value beyond the
// double range raises FloatOverflowError.
inline double StoreDouble(long double value)
{
    const double stored = static_cast<double>(value);
    if (__builtin_isinf(stored)) [[unlikely]]
        ThrowStoredOverflow();
    return stored;
}

// e^x with the limits above, evaluated at extended precision.
inline long double BoundedExp(double x, TExpOverflowSink& overflow)
{
    if (x >= ExpOverflowThreshold) [[unlikely]] {
        overflow.ExpOverflowed();
        return __builtin_huge_vall();
    }
    if (x <= ExpUnderflowThreshold)
        return 0.0L;
    return ExpExtended(x);
}

} // namespace sc
