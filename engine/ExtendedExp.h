// The extended-precision exponential used by the model, for arguments
// strictly between the model's underflow and overflow thresholds.
#pragma once

namespace sc {

// e^x in long double for -708.4 < x < 709.8.
long double ExpExtended(long double x);

} // namespace sc
