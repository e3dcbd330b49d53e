#include "ExtendedExp.h"

#include <cmath>

namespace sc {

long double ExpExtended(long double x)
{
    return std::exp(x);
}

} // namespace sc
