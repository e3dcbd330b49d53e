// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FittedCurve.h"

#include "analysis/PreciseNeutrality.h"
#include "engine/Sweep.h"

namespace sc {

TResultTable FittedCurveTable(const TDopingParams& params)
{
    TResultTable table;
    for (const int row : TResultTable::RowNumbers()) {
        const double T = FirstTemperature + (row - TResultTable::FirstRow) * TemperatureStep;
        const TPreciseSolution s = SolveNeutralityPrecisely(T, params);
        table.SetRow(row, TResultRow{T, s.Ef, s.n, s.p, s.Band.Eg});
    }
    return table;
}

TResultTable FittedCurveTable(const TDopingParams& params, const TModelChoice& model)
{
    TModelChoice overTheTable = model;
    overTheTable.Temperatures = TTemperatureSteps{};
    if (IsSweepModel(ModelOf(params, overTheTable)))
        return FittedCurveTable(params);
    return ResultTableOf(RunGeneralSweep(params, overTheTable));
}

} // namespace sc
