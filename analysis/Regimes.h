// SPDX-License-Identifier: GPL-3.0-or-later
// The temperatures at which a sweep's conduction regime changes: the end of
// freeze-out, the start of the intrinsic range, and the temperature where the
// Fermi level lies farthest from mid-gap. Each is found on the sweep's row
// temperatures and refined between them with the precise neutrality entry,
// which also tells where the level lies above Ec or below Ev (the sweep's
// rows hold it at the band edge there). RegimesOf does the whole job for a
// parameter set, as every front end that starts from one asks for it.
#pragma once

#include "analysis/GeneralModel.h"
#include "analysis/GeneralSweep.h"
#include "engine/ResultTable.h"
#include "engine/Sweep.h"

#include <optional>
#include <string_view>

namespace sc {

// The fraction of the majority dopant that is ionized at the end of freeze-out.
inline constexpr double FreezeOutEndFraction = 0.9;

// Where the neutral level lies against the band edges.
enum class TLevelSide { InsideGap, AboveEc, BelowEv };

// The row temperatures (K) from the first to the last at which the level lies outside the gap.
struct TOutsideGapSpan {
    TLevelSide Side = TLevelSide::AboveEc;
    double First = 0.0;
    double Last = 0.0;
};

// Which dopant is the majority one.
enum class TMajorityDopant { None, Donors, Acceptors };

// The regime temperatures of one sweep (K); empty where the change does not
// happen between the first and the last row.
struct TRegimes {
    TMajorityDopant Majority = TMajorityDopant::None;
    double NetDoping = 0.0;                          // |Nd1 - Na1|, of all species where AllSpecies, cm^-3
    bool AllSpecies = false;                         // the model has further species, counted in NetDoping
    std::optional<double> FreezeOutEnd;              // majority dopant FreezeOutEndFraction ionized
    std::optional<double> IntrinsicStart;            // sqrt(n p) reaches NetDoping
    std::optional<double> FarthestFromMidgap;        // maximum of |Ef - Eg/2| inside the range
    double FarthestDistance = 0.0;                   // that maximum, eV (0 when empty)
    TLevelSide FarthestSide = TLevelSide::InsideGap; // where the level lies there
    std::optional<TOutsideGapSpan> OutsideGap;       // where the level leaves the gap, if it does
    bool BoltzmannStatistics = true;                 // the free carriers' statistics of the model
    double FirstT = FirstTemperature;                // the sweep's first temperature, K
    double LastT = LastTemperature;                  // the sweep's last temperature, K
};

// "inside the gap", "above Ec" or "below Ev".
std::string_view LevelSideWords(TLevelSide side);

// "donors", "acceptors" or "none".
std::string_view MajorityDopantWord(TMajorityDopant majority);

// The regimes of a completed sweep.
// Throws ModelDomainError for negative concentrations, which the refinement
// cannot evaluate.
TRegimes FindRegimes(const TSweepOutcome& outcome);

// The regimes of a sweep of model (RunGeneralSweep), refined with the same
// model; the majority dopant and the net doping are those of all species.
TRegimes FindRegimes(const TSweepOutcome& outcome, const TGeneralModel& model);

// The regimes of params under choice: FindRegimes of RunGeneralSweep(params,
// choice) with ModelOf(params, choice), the temperatures `carrier-sweep
// regimes` reports for them. Throws ModelDomainError where either does.
TRegimes RegimesOf(const TDopingParams& params, const TModelChoice& choice);

} // namespace sc
