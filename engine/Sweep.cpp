#include "Sweep.h"

#include "ParameterText.h"

namespace sc {

TParameterTexts DefaultParameterTexts()
{
    return {"39", "45", "1e16", "1e10"};
}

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

TSweepDetails RunSweep(const TParameterTexts& texts, std::string_view decimalSeparator, TResultRow& currentRow,
                       TResultTable& computedTable, TResultView& view, TExpOverflowSink& overflow)
{
    view.ClearResults();
    TSweepDetails details;
    details.Params = ConvertParameterTexts(texts, decimalSeparator);
    const TDopingParams& params = details.Params;
    int row = 0;
    view.SetConductivityType(ClassifyConductivity(params.Nd1, params.Na1));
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
        details.Solutions[static_cast<std::size_t>(row - 1)] = solution;
        view.ShowResultRow(row, currentRow);
        view.SetProgress(static_cast<int>(currentRow.T));
        currentRow.T = currentRow.T + TemperatureStep;
    }
    view.SetProgress(0);
    return details;
}

std::vector<TTemperatureRange> OutsideGapRanges(const TSweepDetails& details)
{
    std::vector<TTemperatureRange> ranges;
    for (int i = 0; i < TResultTable::RowCount; ++i) {
        const TSolverStatus status = details.Solutions[static_cast<std::size_t>(i)].Status;
        if (status != TSolverStatus::AboveConductionBand && status != TSolverStatus::BelowValenceBand)
            continue;
        const int T = i + static_cast<int>(FirstTemperature);
        if (!ranges.empty() && ranges.back().Status == status && ranges.back().LastT == T - 1)
            ranges.back().LastT = T;
        else
            ranges.push_back({T, T, status});
    }
    return ranges;
}

std::vector<TTemperatureRange> RangesWithStatus(const std::vector<TTemperatureRange>& ranges, TSolverStatus status)
{
    std::vector<TTemperatureRange> selected;
    for (const TTemperatureRange& range : ranges)
        if (range.Status == status)
            selected.push_back(range);
    return selected;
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
