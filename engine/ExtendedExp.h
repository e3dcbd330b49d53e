// SPDX-License-Identifier: GPL-3.0-or-later
// The extended-precision exponential used by the model, for arguments
// strictly between the model's underflow and overflow thresholds.
#pragma once

namespace sc {

// e^x in long double for a double -708.4 < x < 709.8 (the model rounds every
// exponent to a double), within 0.51 ulp of the exact value (and within 1 ulp
// of the C library's expl); meaningless outside that range.
long double ExpExtended(double x);

} // namespace sc
