// SPDX-License-Identifier: GPL-3.0-or-later
// carrier-sweep fit and regimes as users run them: the reports, the curve
// file, exit statuses, and a sweep whose output stays the same with --regimes.
#include "analysis/PreciseNeutrality.h"
#include "cli/FitCommand.h"
#include "cli/RegimesCommand.h"
#include "resultsfile/ResultsFile.h"
#include "resultsfile/ResultsReader.h"
#include "tests/cli/ProgramRunner.h"
#include "tests/common/FitTestData.h"
#include "tests/common/QuietSweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace sc {
namespace {

using sc::testing::QuietSweep;
using sc::testing::ReadFileBytes;
using sc::testing::TProgramRun;
using sc::testing::TScratchDir;
using sc::testing::WriteFileBytes;

const TDopingParams Truth{44.0, 45.0, 2e15, 5e13};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

// The parameter block of a csv fit report: name -> its fields.
std::map<std::string, std::vector<std::string>> ParameterRows(const std::string& csv)
{
    std::map<std::string, std::vector<std::string>> rows;
    const std::vector<std::string> lines = Lines(csv);
    for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
        const std::vector<std::string> fields = Fields(lines[i]);
        rows[fields.at(0)] = fields;
    }
    return rows;
}

// Measured points as a lab file: a comment, a header, T,n with 17 digits.
std::string MeasuredText(const std::vector<TMeasuredPoint>& points)
{
    std::string text = "# synthetic\nT,n\n";
    char line[96];
    for (const TMeasuredPoint& p : points) {
        std::snprintf(line, sizeof line, "%.17g,%.17g\n", p.T, p.Density);
        text += line;
    }
    return text;
}

class AnalysisProgram : public ::testing::Test {
protected:
    TProgramRun Run(const std::vector<std::string>& args)
    {
        return sc::testing::RunProgram(SC_CARRIER_SWEEP, args, scratch);
    }

    std::string NoiselessFile()
    {
        const std::string path = scratch.File("measured.csv");
        WriteFileBytes(
            path, MeasuredText(sc::testing::SyntheticPoints(Truth, TCarrier::Electrons, 20, 400, 25, 0.0, 1, false)));
        return path;
    }

    TScratchDir scratch;
};

TEST_F(AnalysisProgram, FitRecoversTheTruthAndWritesTheCurve)
{
    const std::string measured = NoiselessFile();
    const std::string report = scratch.File("report.csv");
    const std::string curve = scratch.File("curve.txt");
    const TProgramRun run = Run({"fit", measured, "--format", "csv", "-o", report, "--curve", curve, "--nd", "3e15"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    const auto rows = ParameterRows(ReadFileBytes(report));
    const struct {
        const char* name;
        double truth;
        const char* source;
    } expected[] = {{"DeltaEd1", Truth.DeltaEd1, "automatic guess"},
                    {"Nd1", Truth.Nd1, "from --nd"},
                    {"Na1", Truth.Na1, "automatic guess"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const std::vector<std::string>& row = rows.at(e.name);
        EXPECT_NEAR(std::strtod(row.at(1).c_str(), nullptr) / e.truth, 1.0, 1e-6);
        EXPECT_EQ(row.at(4), "yes");
        EXPECT_EQ(row.at(6), e.source);
    }
    EXPECT_EQ(rows.at("DeltaEa1").at(1), "45");
    EXPECT_EQ(rows.at("DeltaEa1").at(6), "fixed");

    // The curve is a results file the window opens: 10..1000 K of the fitted model.
    TResultRow currentRow;
    TResultTable table;
    LoadResultsFile(curve, currentRow, table);
    for (int row : {1, 291, 991}) {
        const TPreciseSolution s = SolveNeutralityPrecisely(row + 9.0, Truth);
        EXPECT_EQ(table.Row(row).T, row + 9.0);
        EXPECT_NEAR(table.Row(row).n / s.n, 1.0, 1e-5) << "row " << row;
        EXPECT_NEAR(table.Row(row).Ef, s.Ef, 1e-5) << "row " << row;
    }
}

TEST_F(AnalysisProgram, MalformedMeasuredFileNamesLineAndFieldAndWritesNothing)
{
    const std::string measured = scratch.File("bad.txt");
    WriteFileBytes(measured, "T,n\n10,1e15\n20,abc\n");
    const TProgramRun run =
        Run({"fit", measured, "-o", scratch.File("report.txt"), "--curve", scratch.File("curve.txt")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "carrier-sweep: " + measured + ": line 3: field 2 (density): 'abc' is not a number\n");
    EXPECT_EQ(scratch.EntryCount(), 1u) << "only the measured file may be there";
}

TEST_F(AnalysisProgram, IllPosedFitWritesTheReportMarkedAndExitsTwo)
{
    const std::string measured = scratch.File("few.txt");
    WriteFileBytes(measured, "100 1e15\n200 1.1e15\n300 1.1e15\n");
    const std::string report = scratch.File("report.json");
    const TProgramRun run = Run({"fit", measured, "--format", "json", "-o", report});
    EXPECT_EQ(run.exitStatus, ExitFitNotConverged);
    EXPECT_EQ(run.err, "carrier-sweep: fit not converged: too few points: 3 measured points for 3 free "
                       "parameters (at least 4 are needed)\n");
    const std::string json = ReadFileBytes(report);
    EXPECT_NE(json.find("\"converged\": false,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"std_error\": null"), std::string::npos) << json;

    const TProgramRun text = Run({"fit", measured});
    EXPECT_EQ(text.exitStatus, ExitFitNotConverged);
    EXPECT_NE(text.out.find("Status: NOT CONVERGED: too few points"), std::string::npos) << text.out;
}

TEST_F(AnalysisProgram, BadOptionsExitWithStatusOne)
{
    const std::string measured = NoiselessFile();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"fit", measured, "--free", "ed,xx"},
         "carrier-sweep: --free: 'xx' is not one of ed, ea, nd, na\n"
         "carrier-sweep: run 'carrier-sweep fit --help' for the options\n"},
        {{"fit", measured, "--ed", "4 5"}, "carrier-sweep: '4 5' は浮動小数点数ではありません\n"},
        {{"fit", measured, "--free", "ed", "--ed", "0"},
         "carrier-sweep: the start value of DeltaEd1 must lie between 0 and 1170 meV\n"},
        {{"fit", scratch.File("absent.txt")},
         "carrier-sweep: " + scratch.File("absent.txt") + ": cannot open: No such file or directory\n"},
        {{"regimes", "--nd", "-1e16"}, "carrier-sweep: the regimes need concentrations that are not negative\n"},
        {{"--open", measured, "--regimes"},
         "carrier-sweep: --open cannot be combined with --regimes\n"
         "carrier-sweep: run 'carrier-sweep --help' for the options\n"},
    };
    for (const auto& c : cases) {
        const TProgramRun run = Run(c.args);
        EXPECT_EQ(run.exitStatus, 1) << c.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(AnalysisProgram, RegimesReportWhatTheAnalysisFinds)
{
    const TRegimes expected = FindRegimes(QuietSweep({"39", "45", "1e17", "1e15"}).outcome);

    const TProgramRun run = Run({"regimes", "--nd", "1e17", "--na", "1e15", "--format", "csv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "regime,T,quantity,value");
    const std::optional<double> found[] = {expected.FreezeOutEnd, expected.IntrinsicStart, expected.FarthestFromMidgap};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(found[i].has_value());
        EXPECT_EQ(std::strtod(Fields(lines[i + 1]).at(1).c_str(), nullptr), *found[i]) << lines[i + 1];
    }

    const TProgramRun text = Run({"regimes", "--nd", "1e17", "--na", "1e15", "-o", "-"});
    EXPECT_EQ(text.out, FormatRegimesText(expected));
    EXPECT_FALSE(std::filesystem::exists("-")) << "-o - made a file instead of writing standard output";
}

TEST_F(AnalysisProgram, RegimesAfterASweepLeaveItsOutputAsItWas)
{
    const std::string fixture = ReadFileBytes(std::string(SC_TEST_DATA_DIR) + "/default-sweep.txt");
    const TSweepOutcome outcome = QuietSweep(DefaultParameterTexts()).outcome;

    const TProgramRun run = Run({"--regimes"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.out == fixture) << "standard output differs from the fixture";
    EXPECT_EQ(run.err, "conductivity type: n-type\n" + FormatRegimesText(FindRegimes(outcome)));
}

TEST_F(AnalysisProgram, HelpDefinesTheRegimesAndShowsExamples)
{
    const TProgramRun fit = Run({"fit", "--help"});
    EXPECT_EQ(fit.exitStatus, 0);
    EXPECT_EQ(fit.out, HelpText(TCommand::Fit));
    EXPECT_NE(fit.out.find("Example:\n  carrier-sweep fit docs/examples/hall-n-type.txt"), std::string::npos);
    const TProgramRun regimes = Run({"regimes", "--help"});
    EXPECT_EQ(regimes.exitStatus, 0);
    EXPECT_EQ(regimes.out, HelpText(TCommand::Regimes));
    for (const char* term :
         {"end of freeze-out", "start of intrinsic range", "farthest from mid-gap", "none in 10–1000 K"})
        EXPECT_NE(regimes.out.find(term), std::string::npos) << term;
    const TProgramRun main = Run({"--help"});
    EXPECT_NE(main.out.find("carrier-sweep fit MEASURED"), std::string::npos);
    EXPECT_NE(main.out.find("--regimes"), std::string::npos);
}

// The README's worked example converges.
TEST_F(AnalysisProgram, DocumentedExampleFits)
{
    const std::string example = std::string(SC_TEST_DATA_DIR) + "/../../docs/examples/hall-n-type.txt";
    const TProgramRun run = Run({"fit", example, "--format", "csv"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ParameterRows(run.out).at("Nd1").at(4), "yes");
}

} // namespace
} // namespace sc
