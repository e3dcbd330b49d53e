// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Japanese words for what the analysis library refuses: a
// measured-data file it cannot read, a fit setup it cannot start from. The
// command line keeps the library's English messages.
#pragma once

#include "analysis/CarrierFit.h"
#include "analysis/MeasuredData.h"

#include <QString>

namespace sc {

// The error box's text for a measured-data fault: the file, and for
// malformed text the line, the column and what is wrong with it.
QString MeasuredFaultWords(const TMeasuredDataFault& fault);

// The error box's text for a refused fit setup, the parameter named as the
// window names it; a fault the window cannot cause keeps the library's reason.
QString FitSetupFaultWords(const FitSetupError& error);

} // namespace sc
