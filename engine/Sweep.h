// The START run: read and convert the four parameter texts, classify the
// doping, then for T = 10..1000 K evaluate the model, solve neutrality, store
// row T - 9 of the computed table and show it.
#pragma once

#include "CarrierModel.h"
#include "FermiSolver.h"
#include "ResultTable.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

inline constexpr double FirstTemperature = 10.0; // K
inline constexpr double LastTemperature = 1000.0; // K
inline constexpr double TemperatureStep = 1.0;   // K

inline constexpr std::string_view NTypeText = " n-type";
inline constexpr std::string_view PTypeText = " p-type";
inline constexpr std::string_view IntrinsicText = " Intrinsic";

// The four result-view operations through which a run shows what it computes.
class TResultView {
public:
    virtual ~TResultView() = default;
    // Empties the four curves, the type box and the grid's data cells.
    virtual void ClearResults() = 0;
    // Shows the conductivity type text unchanged.
    virtual void SetConductivityType(const std::string& text) = 0;
    // Shows one row (1..991) in the grid and as one point on each curve.
    virtual void ShowResultRow(int row, const TResultRow& values) = 0;
    // Moves the progress bar; the new position must reach the screen at once.
    virtual void SetProgress(int position) = 0;
};

// A view that shows nothing (headless runs, benchmarks).
class TNullResultView : public TResultView {
public:
    void ClearResults() override {}
    void SetConductivityType(const std::string&) override {}
    void ShowResultRow(int, const TResultRow&) override {}
    void SetProgress(int) override {}
};

// The parameter texts as the four boxes hold them, in the order they are read.
struct TParameterTexts {
    std::string DeltaEd1; // Edit1, meV
    std::string DeltaEa1; // Edit2, meV
    std::string Nd1;      // Edit3, cm^-3
    std::string Na1;      // Edit4, cm^-3
};

// The default texts of the four boxes.
TParameterTexts DefaultParameterTexts();

// What the computed table does not hold: the solver's full result per row.
struct TSweepDetails {
    TDopingParams Params;
    std::array<TFermiSolution, TResultTable::RowCount> Solutions{};
};

// A run of consecutive temperatures sharing one solver status.
struct TTemperatureRange {
    int FirstT = 0;
    int LastT = 0;
    TSolverStatus Status = TSolverStatus::Converged;
};

// " n-type", " p-type" or " Intrinsic", by exact comparison of the doubles.
std::string ClassifyConductivity(double Nd1, double Na1);

// Converts the texts in order Edit1..Edit4; the first bad text throws.
TDopingParams ConvertParameterTexts(const TParameterTexts& texts, std::string_view decimalSeparator);

// The whole START run. Writes currentRow and rows of computedTable as it goes
// and drives view; any error leaves at once with what was done kept.
TSweepDetails RunSweep(const TParameterTexts& texts, std::string_view decimalSeparator, TResultRow& currentRow,
                       TResultTable& computedTable, TResultView& view, TExpOverflowSink& overflow);

// The temperature ranges whose neutral level lay above Ec or below Ev.
std::vector<TTemperatureRange> OutsideGapRanges(const TSweepDetails& details);

// The ranges among `ranges` whose status is `status`, in order.
std::vector<TTemperatureRange> RangesWithStatus(const std::vector<TTemperatureRange>& ranges, TSolverStatus status);

// "96–1000 K"-style text of ranges joined by ", " (a single kelvin as "17 K").
std::string FormatTemperatureRanges(const std::vector<TTemperatureRange>& ranges);

} // namespace sc
