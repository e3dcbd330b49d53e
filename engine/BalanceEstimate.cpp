// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BalanceEstimate.h"

namespace sc {

TChargeBalanceEstimate EstimateChargeBalance(const TBandState& band, const TDopingParams& params, double Ef)
{
    return EstimateBalance(MakePlainModel(band, params), Ef);
}

} // namespace sc
