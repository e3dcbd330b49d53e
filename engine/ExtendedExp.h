// The extended-precision exponential used by the model, for arguments
// strictly between the model's underflow and overflow thresholds.
#pragma once

namespace sc {

// e^x in long double for -708.4 < x < 709.8, within 0.51 ulp of the exact value
// (and within 1 ulp of the C library's expl); meaningless outside that range.
long double ExpExtended(long double x);

} // namespace sc
