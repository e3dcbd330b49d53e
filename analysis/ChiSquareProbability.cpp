// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ChiSquareProbability.h"

#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>

#include <cmath>
#include <limits>

namespace sc {

double ChiSquareProbability(double chiSquare, int dof)
{
    if (dof < 1 || !(chiSquare >= 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(chiSquare))
        return 0.0;
    // An underflowing tail comes back as 0 with a status, not as an abort.
    gsl_set_error_handler_off();
    return gsl_cdf_chisq_Q(chiSquare, static_cast<double>(dof));
}

} // namespace sc
