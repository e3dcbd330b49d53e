// SPDX-License-Identifier: GPL-3.0-or-later
// The START run: order of the view operations, the computed table and the
// current row, conductivity classification, and what an error leaves behind.
#include "engine/Sweep.h"

#include "engine/Errors.h"
#include "tests/common/TestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace sc {
namespace {

using sc::testing::RelativelyNear;
using sc::testing::SignificantDigits;

// Records every view operation as one line of text, rows kept whole.
class RecordingView : public TResultView {
public:
    // Exercises RunSweep, which converts four parameter texts, clears the view and shows the
    // conductivity type. It then fills table rows 1 to 991 for T = 10 to 1000 K, showing each row
    // and setting progress to its temperature, and finally sets progress to 0 and leaves the
    // current row at T = 1001. RecordingView turns each view call into a line of text so the exact
    // order can be compared. RunResult bundles every output a run writes into, so one state can
    // take a second run. The tests cover values at known temperatures, classification by the two
    // concentrations, the outcome's grouping of temperatures outside the gap, overflow counting
    // and limits, and what an error leaves behind.
    void ClearResults() override { calls.push_back("clear"); }
    void SetConductivityType(const std::string& text) override { calls.push_back("type:" + text); }
    void ShowResultRow(int row, const TResultRow& values) override
    {
        calls.push_back("row:" + std::to_string(row));
        rows.push_back(values);
    }
    void SetProgress(int position) override { calls.push_back("progress:" + std::to_string(position)); }

    // One entry per call in call order; rows are kept apart in rows so they can be compared field
    // by field.
    std::vector<std::string> calls;
    std::vector<TResultRow> rows;
};

struct RunResult {
    TResultRow currentRow;
    TResultTable table;
    RecordingView view;
    TExpOverflowCounter overflow;
};

// The separator defaults to the period, matching the texts the tests pass.
void RunInto(RunResult& r, const TParameterTexts& texts, std::string_view separator = ".")
{
    RunSweep(texts, separator, r.currentRow, r.table, r.view, r.overflow);
}

TEST(Sweep, DefaultRunCallsTheViewsInOrderAndFillsTheTable)
{
    RunResult r;
    RunInto(r, DefaultParameterTexts());

    // Clear and type, then one row and one progress call for each of 991 temperatures, then the
    // final progress 0: 2 + 1982 + 1 = 1985 calls.
    ASSERT_EQ(r.view.calls.size(), 2u + 2u * 991u + 1u);
    EXPECT_EQ(r.view.calls[0], "clear");
    EXPECT_EQ(r.view.calls[1], "type: n-type");
    for (int i = 1; i <= 991; ++i) {
        ASSERT_EQ(r.view.calls[2 * i], "row:" + std::to_string(i));
        // Progress for row i is i + 9, the row's temperature, which the next checks confirm.
        ASSERT_EQ(r.view.calls[2 * i + 1], "progress:" + std::to_string(i + 9));
        ASSERT_EQ(r.view.rows[static_cast<std::size_t>(i - 1)], r.table.Row(i)) << "shown row equals stored row";
        ASSERT_EQ(r.table.Row(i).T, i + 9.0);
    }
    EXPECT_EQ(r.view.calls.back(), "progress:0");

    // Row i holds T = i + 9, so row 291 is 300 K.
    const TResultRow at300 = r.table.Row(291);
    EXPECT_TRUE(RelativelyNear(at300.Ef, 0.96491, SignificantDigits(5)));
    EXPECT_TRUE(RelativelyNear(at300.n, 9.9067e15, SignificantDigits(5)));
    EXPECT_TRUE(RelativelyNear(at300.p, 630.70, SignificantDigits(5)));
    EXPECT_TRUE(RelativelyNear(at300.Eg, 1.1245192, SignificantDigits(8)));
    EXPECT_TRUE(RelativelyNear(r.table.Row(1).n, 639.48, SignificantDigits(5)));
    // At 10 K the hole density is exactly zero, not merely small.
    EXPECT_EQ(r.table.Row(1).p, 0.0);
    EXPECT_TRUE(RelativelyNear(r.table.Row(991).Ef, 0.47511, SignificantDigits(5)));

    // After a complete run the current row keeps the last computed values, with T one step past
    // the table's last temperature.
    TResultRow expectedCurrent = r.table.Row(991);
    expectedCurrent.T = 1001.0;
    EXPECT_EQ(r.currentRow, expectedCurrent);
}

TEST(Sweep, SecondRunOverwritesEveryRow)
{
    RunResult r;
    // A first run with other texts fills the table, so a second run that skipped any row would
    // differ from a fresh run.
    RunInto(r, {"39", "45", "1e10", "1e16"});
    const TResultTable first = r.table;
    RunInto(r, DefaultParameterTexts());
    RunResult fresh;
    RunInto(fresh, DefaultParameterTexts());
    EXPECT_EQ(r.table, fresh.table);
    EXPECT_NE(first.Row(991).Ef, r.table.Row(991).Ef);
}

TEST(Sweep, OutcomeTableIsTheRunsTable)
{
    RunResult r;
    TSweepOutcome outcome = RunSweep({"39", "45", "1e10", "1e16"}, ".", r.currentRow, r.table, r.view, r.overflow);
    EXPECT_EQ(ResultTableOf(outcome), r.table);
    // An outcome over other temperatures has no results table.
    outcome.Rows.pop_back();
    EXPECT_THROW(ResultTableOf(outcome), std::out_of_range);
}

struct ClassificationCase {
    const char* name;
    const char* Nd1;
    const char* Na1;
    const char* expected;
};

class Classification : public ::testing::TestWithParam<ClassificationCase> {};

TEST_P(Classification, DependsOnTheTwoConcentrationsAlone)
{
    const ClassificationCase& c = GetParam();
    // Only the third and fourth texts matter here; they are compared as doubles, so "1e16" and
    // "10000000000000000" are equal, as are -0 and 0.
    const TDopingParams params = ConvertParameterTexts({"39", "45", c.Nd1, c.Na1}, ".");
    EXPECT_EQ(ClassifyConductivity(params.Nd1, params.Na1), c.expected);
}

// The expected strings begin with a space, the same text the view gets after "type:".
INSTANTIATE_TEST_SUITE_P(Texts, Classification,
                         ::testing::Values(ClassificationCase{"NType", "1e16", "1e10", " n-type"},
                                           ClassificationCase{"PType", "1e10", "1e16", " p-type"},
                                           ClassificationCase{"SameDouble", "1e16", "10000000000000000", " Intrinsic"},
                                           ClassificationCase{"BothZero", "0", "0", " Intrinsic"},
                                           ClassificationCase{"NegativeDonors", "-1e16", "1e10", " p-type"},
                                           ClassificationCase{"SignedZeros", "-0", "0", " Intrinsic"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sweep, UnusualDopingStillCompletesAllRows)
{
    // No doping, a negative donor density, and heavy donor doping must each still reach the final
    // progress 0 and T = 1001.
    for (const TParameterTexts& texts :
         {TParameterTexts{"39", "45", "0", "0"}, TParameterTexts{"39", "45", "-1e16", "1e10"},
          TParameterTexts{"39", "45", "1e20", "1e10"}}) {
        RunResult r;
        RunInto(r, texts);
        EXPECT_EQ(r.view.calls.back(), "progress:0");
        EXPECT_EQ(r.currentRow.T, 1001.0);
    }
}

TEST(Sweep, RejectedTextEndsTheRunAfterClearingTheViews)
{
    RunResult r;
    RunInto(r, DefaultParameterTexts());
    const TResultTable before = r.table;
    const TResultRow currentBefore = r.currentRow;
    r.view.calls.clear();

    EXPECT_THROW_MSG(RunInto(r, {"39", "abc", "1e16", "1e10"}), ConversionError, "'abc' は浮動小数点数ではありません");
    // Only the clear reaches the view before the conversion fails: no type, row or progress
    // follows, and the table and current row keep the earlier run.
    EXPECT_EQ(r.view.calls, std::vector<std::string>{"clear"});
    EXPECT_EQ(r.table, before);
    EXPECT_EQ(r.currentRow, currentBefore);

    r.view.calls.clear();
    // The third text overflows, so the fourth, though not a number, is never parsed and its
    // ConversionError never raised.
    EXPECT_THROW_MSG(RunInto(r, {"39", "45", "1e309", "junk"}), FloatOverflowError, "浮動小数点数のオーバーフロー");
    EXPECT_EQ(r.view.calls, std::vector<std::string>{"clear"}) << "texts after the failing one are not read";
}

TEST(Sweep, StoredOverflowPartWayKeepsEarlierRowsAndTheProgress)
{
    RunResult r;
    RunInto(r, DefaultParameterTexts());
    const TResultTable previous = r.table;
    r.view.calls.clear();
    r.view.rows.clear();

    // Concentrations near the double limit: the charge balance leaves the
    // double range once enough donors are ionized.
    EXPECT_THROW_MSG(RunInto(r, {"600", "45", "1e308", "-1.7e308"}), FloatOverflowError,
                     "浮動小数点数のオーバーフロー");
    // The number of rows shown locates the failure: rows 1 to shown are new, the next row is the
    // one that failed, progress stays at the last shown row's temperature, and the current row
    // holds the failing row's temperature.
    const int shown = static_cast<int>(r.view.rows.size());
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, 991);
    const int failingRow = shown + 1;
    EXPECT_EQ(r.view.calls.back(), "progress:" + std::to_string(shown + 9)) << "not set back to 0";
    EXPECT_EQ(r.currentRow.T, failingRow + 9.0);
    for (int i = 1; i <= shown; ++i)
        ASSERT_EQ(r.table.Row(i), r.view.rows[static_cast<std::size_t>(i - 1)]);
    // The failing row is not written, so it and every later row keep the previous run's values.
    for (int i = failingRow; i <= 991; ++i)
        ASSERT_EQ(r.table.Row(i), previous.Row(i)) << "row " << i << " keeps the previous run";
}

TEST(Sweep, DeepDonorGivesExactlyTwoOverflowReportsAndCompletes)
{
    RunResult r;
    RunInto(r, {"1300", "45", "1e16", "1e10"});
    // A 1300 donor level gives exactly two exponential overflow reports, yet every row is still
    // computed.
    EXPECT_EQ(r.overflow.count, 2);
    EXPECT_EQ(r.currentRow.T, 1001.0);
}

TEST(Sweep, OutcomeGroupsTheTemperaturesOutsideTheGap)
{
    const struct {
        TParameterTexts texts;
        std::string above;
        std::string below;
    } cases[] = {
        {{"39", "45", "1e20", "1e10"}, "96–1000 K", ""},
        {{"39", "45", "1e10", "1e20"}, "", "169–613 K"},
        {{"39", "45", "1e19", "5e18"}, "", ""}, // inside the gap is a normal result
    };
    // Besides the ranges, each solved row's values must equal the table row of the same number, so
    // outcome.Rows is ordered like the table.
    for (const auto& c : cases) {
        RunResult r;
        const TSweepOutcome outcome = RunSweep(c.texts, ".", r.currentRow, r.table, r.view, r.overflow);
        EXPECT_EQ(FormatTemperatureRanges(outcome.AboveEc), c.above) << c.texts.Nd1;
        EXPECT_EQ(FormatTemperatureRanges(outcome.BelowEv), c.below) << c.texts.Nd1;
        EXPECT_EQ(outcome.LeftTheGap(), !c.above.empty() || !c.below.empty());
        ASSERT_EQ(outcome.Rows.size(), static_cast<std::size_t>(TResultTable::RowCount));
        for (const int i : TResultTable::RowNumbers())
            ASSERT_EQ(outcome.Rows[static_cast<std::size_t>(i - 1)].Values, r.table.Row(i)) << "row " << i;
    }
    // Temperatures that are not consecutive become separate entries joined by ", ", and a
    // one-temperature range is written as a single value.
    EXPECT_EQ(
        FormatTemperatureRanges({{17, 17, TSolverStatus::BelowValenceBand}, {20, 22, TSolverStatus::BelowValenceBand}}),
        "17 K, 20–22 K");
}

TEST(Sweep, StatusRangesJoinOnlyConsecutiveTemperatures)
{
    // The Converged row at 12 and the AboveConductionBand row at 14 break the runs, so
    // NoLevelWithinTolerance gives three ranges: 10–11, 13 and 15.
    std::vector<TSolvedRow> rows;
    for (const auto& [T, status] :
         std::vector<std::pair<double, TSolverStatus>>{{10, TSolverStatus::NoLevelWithinTolerance},
                                                       {11, TSolverStatus::NoLevelWithinTolerance},
                                                       {12, TSolverStatus::Converged},
                                                       {13, TSolverStatus::NoLevelWithinTolerance},
                                                       {14, TSolverStatus::AboveConductionBand},
                                                       {15, TSolverStatus::NoLevelWithinTolerance}}) {
        TSolvedRow row;
        row.Values.T = T;
        row.Solution.Status = status;
        rows.push_back(row);
    }
    EXPECT_EQ(FormatTemperatureRanges(StatusRanges(rows, TSolverStatus::NoLevelWithinTolerance)),
              "10–11 K, 13 K, 15 K");
    EXPECT_EQ(FormatTemperatureRanges(StatusRanges(rows, TSolverStatus::AboveConductionBand)), "14 K");
    // A status that no row has gives an empty list.
    EXPECT_TRUE(StatusRanges(rows, TSolverStatus::BelowValenceBand).empty());
}

TEST(Sweep, OverflowReportsPastTheLimitAreCountedNotShown)
{
    const struct {
        const char* deltaEd1;
        long long maxShown;
        long long shown;
        bool skipped;
    } cases[] = {{"1300", 10, 2, false}, {"70000", 10, 10, true}, {"70000", 3, 3, true}};
    for (const auto& c : cases) {
        RunResult limited;
        RunResult all;
        const TParameterTexts texts{c.deltaEd1, "45", "1e16", "1e10"};
        const TSweepOutcome outcome =
            RunSweep(texts, ".", limited.currentRow, limited.table, limited.view, limited.overflow, c.maxShown);
        // A limit of 2^62 is never reached, so this run gives the full number of reports to
        // compare against.
        RunSweep(texts, ".", all.currentRow, all.table, all.view, all.overflow, 1LL << 62);
        // The sink receives only the reports up to the limit; skipped ones appear only in the
        // outcome.
        EXPECT_EQ(limited.overflow.count, c.shown) << c.deltaEd1;
        EXPECT_EQ(outcome.ShownOverflowReports, c.shown);
        EXPECT_EQ(outcome.ShownOverflowReports + outcome.SkippedOverflowReports, all.overflow.count);
        EXPECT_EQ(outcome.SkippedOverflowReports > 0, c.skipped);
    }
}

} // namespace
} // namespace sc
