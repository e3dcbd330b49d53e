// SPDX-License-Identifier: GPL-3.0-or-later
// The notes a sweep prints on standard error beside its table (where the
// neutral level left the gap, where Boltzmann statistics stray from
// Fermi-Dirac statistics), gathered row by row as the rows are solved so
// that a sweep of any length keeps no rows for them.
#pragma once

#include "analysis/GeneralSweep.h"
#include "engine/Sweep.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sc {

// The runs of consecutive rows for which a condition held, gathered row by row.
class TTemperatureRuns {
public:
    // Adds the next row, at temperature T, for which the condition held or not.
    void Add(double T, bool held);
    // "at 96–1000 K, 1200 K"-style text of the runs (temperatures in %g
    // form), "" when there are none; with fromOn, "from 96 K on" when the
    // one run reaches the last row.
    std::string Text(bool fromOn = false) const;

private:
    struct TRun {
        double First = 0.0;
        double Last = 0.0;
    };
    std::vector<TRun> runs_;
    bool lastHeld_ = false;
};

// The notes of one sweep of a model, fed its rows in order.
class TSweepNotes {
public:
    // Where the level leaves the gap comes from the rows' status (the general
    // model's sweep) or, when outsideGapFromRows is false, from the caller.
    TSweepNotes(const TGeneralModel& model, bool outsideGapFromRows);
    // Notes the next row.
    void Add(const TSolvedRow& row);
    // How many rows have been noted.
    std::size_t RowCount() const { return rowCount_; }
    // The lines of the notes, each ending in "\n": the level above Ec and
    // below Ev (from the rows), then which carrier differs by more than 1 %
    // from the Fermi-Dirac result (Boltzmann statistics only) and where the
    // two could not be compared.
    std::string Text() const;

private:
    bool outsideGapFromRows_;
    bool boltzmann_;                                 // the note's statistics are in use
    std::optional<TBoltzmannComparison> comparison_; // only where the general model can compare
    TTemperatureRuns aboveEc_;
    TTemperatureRuns belowEv_;
    TTemperatureRuns nBeyond_;
    TTemperatureRuns pBeyond_;
    TTemperatureRuns notCompared_;
    std::size_t rowCount_ = 0;
};

// What a Boltzmann note on the level outside the gap adds.
inline constexpr std::string_view BoltzmannNote = "; Boltzmann statistics do not hold there";

} // namespace sc
