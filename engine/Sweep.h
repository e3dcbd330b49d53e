// SPDX-License-Identifier: GPL-3.0-or-later
// The START run: read and convert the four parameter texts, classify the
// doping, then for T = 10..1000 K evaluate the model, solve neutrality, store
// row T - 9 of the computed table and show it.
#pragma once

#include "engine/CarrierModel.h"
#include "engine/FermiSolver.h"
#include "engine/ResultTable.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

inline constexpr double FirstTemperature = 10.0;  // K
inline constexpr double LastTemperature = 1000.0; // K
inline constexpr double TemperatureStep = 1.0;    // K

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

// Forwards the first MaxShown overflows of a run and counts the rest, so a
// mistyped energy cannot raise thousands of modal boxes.
class TExpOverflowLimiter : public TExpOverflowSink {
public:
    static constexpr long long DefaultMaxShown = 10;

    // Forwards at most maxShown reports to shown.
    explicit TExpOverflowLimiter(TExpOverflowSink& shown, long long maxShown = DefaultMaxShown);
    void ExpOverflowed() override;
    // Overflows seen in all, those forwarded, and those held back.
    long long Total() const { return total_; }
    long long Shown() const { return total_ - Skipped(); }
    long long Skipped() const { return total_ > maxShown_ ? total_ - maxShown_ : 0; }

private:
    TExpOverflowSink& shown_;
    long long maxShown_;
    long long total_ = 0;
};

// A run of consecutive temperatures sharing one solver status.
struct TTemperatureRange {
    int FirstT = 0;
    int LastT = 0;
    TSolverStatus Status = TSolverStatus::Converged;

    friend bool operator==(const TTemperatureRange&, const TTemperatureRange&) = default;
};

// One solved temperature: the row as stored and the solver's full result.
struct TSolvedRow {
    TResultRow Values;
    TFermiSolution Solution;
};

// What a completed START run tells; the front ends only put it into words.
// A run that raises an error tells that error alone, so there is no outcome
// of an unfinished run.
struct TSweepOutcome {
    TDopingParams Params;
    std::string ConductivityType;           // " n-type", " p-type" or " Intrinsic"
    std::vector<TSolvedRow> Rows;           // T = 10..1000 K in order
    std::vector<TTemperatureRange> AboveEc; // neutral level above the gap
    std::vector<TTemperatureRange> BelowEv; // neutral level below the gap
    std::vector<TTemperatureRange> NoLevel; // root in the gap, tolerance not met
    long long ShownOverflowReports = 0;     // reports passed to the caller's sink
    long long SkippedOverflowReports = 0;   // reports held back past the limit

    // The neutral level left the gap somewhere.
    bool LeftTheGap() const { return !AboveEc.empty() || !BelowEv.empty(); }
};

// " n-type", " p-type" or " Intrinsic", by exact comparison of the doubles.
std::string ClassifyConductivity(double Nd1, double Na1);

// Converts the texts in order Edit1..Edit4; the first bad text throws.
TDopingParams ConvertParameterTexts(const TParameterTexts& texts, std::string_view decimalSeparator);

// The whole START run. Writes currentRow and rows of computedTable as it goes
// and drives view; the first maxShownReports exponential overflows go to
// reports, the rest are counted. Any error leaves at once with what was done
// kept.
TSweepOutcome RunSweep(const TParameterTexts& texts, std::string_view decimalSeparator, TResultRow& currentRow,
                       TResultTable& computedTable, TResultView& view, TExpOverflowSink& reports,
                       long long maxShownReports = TExpOverflowLimiter::DefaultMaxShown);

// The results table of an outcome over the table's own temperatures (10 to
// 1000 K in 1 K steps, row by row); another outcome throws std::out_of_range.
TResultTable ResultTableOf(const TSweepOutcome& outcome);

// A run of consecutive rows, by position (both ends included).
struct TRowRun {
    std::size_t First = 0;
    std::size_t Last = 0;
};

// The runs of consecutive positions among 0..count-1 at which selected holds, in order.
std::vector<TRowRun> RowRuns(std::size_t count, const std::function<bool(std::size_t)>& selected);

// The runs of consecutive temperatures among rows whose solver ended with status.
std::vector<TTemperatureRange> StatusRanges(const std::vector<TSolvedRow>& rows, TSolverStatus status);

// "96–1000 K"-style text of ranges joined by ", " (a single kelvin as "17 K").
std::string FormatTemperatureRanges(const std::vector<TTemperatureRange>& ranges);

} // namespace sc
