// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Sweep.h"

#include "engine/ParameterText.h"

#include <stdexcept>

namespace sc {

TParameterTexts DefaultParameterTexts() { return {"39", "45", "1e16", "1e10"}; }

std::string ClassifyConductivity(double Nd1, double Na1)
{
    if (Nd1 > Na1)
        return std::string(NTypeText);
    if (Nd1 < Na1)
        return std::string(PTypeText);
    return std::string(IntrinsicText);
}

TDopingParams ConvertParameterTexts(const TParameterTexts& texts, std::string_view decimalSeparator)
{
    TDopingParams params;
    params.DeltaEd1 = ParseParameterText(texts.DeltaEd1, decimalSeparator);
    params.DeltaEa1 = ParseParameterText(texts.DeltaEa1, decimalSeparator);
    params.Nd1 = ParseParameterText(texts.Nd1, decimalSeparator);
    params.Na1 = ParseParameterText(texts.Na1, decimalSeparator);
    return params;
}

TExpOverflowLimiter::TExpOverflowLimiter(TExpOverflowSink& shown, long long maxShown)
    : shown_(shown), maxShown_(maxShown)
{
}

void TExpOverflowLimiter::ExpOverflowed()
{
    ++total_;
    if (total_ <= maxShown_)
        shown_.ExpOverflowed();
}

TResultTable ResultTableOf(const TSweepOutcome& outcome)
{
    if (outcome.Rows.size() != static_cast<std::size_t>(TResultTable::RowCount))
        throw std::out_of_range("the outcome does not cover the results table's temperatures");
    TResultTable table;
    for (const int i : TResultTable::RowNumbers())
        table.SetRow(i, outcome.Rows[static_cast<std::size_t>(i - TResultTable::FirstRow)].Values);
    return table;
}

TSweepOutcome RunSweep(const TParameterTexts& texts, std::string_view decimalSeparator, TResultRow& currentRow,
                       TResultTable& computedTable, TResultView& view, TExpOverflowSink& reports,
                       long long maxShownReports)
{
    view.ClearResults();
    TSweepOutcome outcome;
    outcome.Params = ConvertParameterTexts(texts, decimalSeparator);
    const TDopingParams& params = outcome.Params;
    TExpOverflowLimiter overflow(reports, maxShownReports);
    int row = 0;
    outcome.ConductivityType = ClassifyConductivity(params.Nd1, params.Na1);
    view.SetConductivityType(outcome.ConductivityType);
    outcome.Rows.reserve(TResultTable::RowCount);
    currentRow.T = FirstTemperature;
    while (currentRow.T <= LastTemperature) {
        ++row;
        const TBandState band = EvaluateBandModel(currentRow.T, params);
        currentRow.Eg = band.Eg;
        const TFermiSolution solution = SolveFermiLevel(band, params, overflow);
        currentRow.Ef = solution.Ef;
        currentRow.n = solution.n;
        currentRow.p = solution.p;
        computedTable.SetRow(row, currentRow);
        outcome.Rows.push_back({currentRow, solution});
        view.ShowResultRow(row, currentRow);
        view.SetProgress(static_cast<int>(currentRow.T));
        currentRow.T = currentRow.T + TemperatureStep;
    }
    view.SetProgress(0);
    outcome.AboveEc = StatusRanges(outcome.Rows, TSolverStatus::AboveConductionBand);
    outcome.BelowEv = StatusRanges(outcome.Rows, TSolverStatus::BelowValenceBand);
    outcome.NoLevel = StatusRanges(outcome.Rows, TSolverStatus::NoLevelWithinTolerance);
    outcome.ShownOverflowReports = overflow.Shown();
    outcome.SkippedOverflowReports = overflow.Skipped();
    return outcome;
}

std::vector<TRowRun> RowRuns(std::size_t count, const std::function<bool(std::size_t)>& selected)
{
    std::vector<TRowRun> runs;
    for (std::size_t i = 0; i < count; ++i) {
        if (!selected(i))
            continue;
        if (!runs.empty() && runs.back().Last + 1 == i)
            runs.back().Last = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

std::vector<TTemperatureRange> StatusRanges(const std::vector<TSolvedRow>& rows, TSolverStatus status)
{
    // The sweep's rows are whole kelvins 1 K apart: consecutive rows are consecutive temperatures.
    std::vector<TTemperatureRange> ranges;
    for (const TRowRun& run : RowRuns(rows.size(), [&](std::size_t i) { return rows[i].Solution.Status == status; }))
        ranges.push_back(
            {static_cast<int>(rows[run.First].Values.T), static_cast<int>(rows[run.Last].Values.T), status});
    return ranges;
}

std::string FormatTemperatureRanges(const std::vector<TTemperatureRange>& ranges)
{
    std::string text;
    for (const TTemperatureRange& r : ranges) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(r.FirstT);
        if (r.LastT != r.FirstT)
            text += "–" + std::to_string(r.LastT);
        text += " K";
    }
    return text;
}

} // namespace sc
