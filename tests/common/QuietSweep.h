// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep run in-process without a view, its overflow reports only counted:
// what the command line computes, for tests to compare against.
#pragma once

#include "engine/Sweep.h"

namespace sc::testing {

// The table a sweep filled and its outcome.
struct TQuietSweep {
    TResultTable table;
    TSweepOutcome outcome;
    // Overflow reports the sweep made, shown or held back.
    long long OverflowReports() const { return outcome.ShownOverflowReports + outcome.SkippedOverflowReports; }
};

// Runs texts with "." as the decimal separator.
inline TQuietSweep QuietSweep(const TParameterTexts& texts)
{
    TQuietSweep run;
    TResultRow currentRow;
    TNullResultView view;
    TExpOverflowCounter overflow;
    run.outcome = RunSweep(texts, ".", currentRow, run.table, view, overflow);
    return run;
}

// The computed table of a START with the default texts.
inline TResultTable DefaultSweepTable() { return QuietSweep(DefaultParameterTexts()).table; }

} // namespace sc::testing
