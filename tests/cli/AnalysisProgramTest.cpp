// SPDX-License-Identifier: GPL-3.0-or-later
// carrier-sweep fit and regimes as users run them: the reports (the verdict
// on the model, the intervals, the notes, machine-readable numbers and
// names), the curve file, what is written when something cannot be, exit
// statuses and messages, and a sweep whose output stays the same with
// --regimes.
#include "analysis/ChiSquareProbability.h"
#include "analysis/PreciseNeutrality.h"
#include "cli/FitCommand.h"
#include "cli/RegimesCommand.h"
#include "resultsfile/ResultsFile.h"
#include "resultsfile/ResultsReader.h"
#include "tests/cli/ProgramRunner.h"
#include "tests/common/FitTestData.h"
#include "tests/common/QuietSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace sc {
namespace {

using sc::testing::HeavyPhosphorus;
using sc::testing::QuietSweep;
using sc::testing::ReadFileBytes;
using sc::testing::TProgramRun;
using sc::testing::TScratchDir;
using sc::testing::WriteFileBytes;

// The fields are DeltaEd1, DeltaEa1, Nd1, Na1 in that order, as the RegimesOf cases below confirm
// ({44.0, 45.0, 2.3e15, 4.1e13} for --ed 44 --nd 2.3e15 --na 4.1e13). NoiselessFile's points are
// made from these values, and the fit must recover them.
const TDopingParams Truth{44.0, 45.0, 2e15, 5e13};

// std::getline drops the empty piece after a final newline, so "a\nb\n" gives two lines; a "\r"
// before a newline stays in the line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// There is no quoting, so every comma splits. An empty field between two commas is kept, which the
// DeltaEa1 interval check relies on. A trailing comma adds no empty last field.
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

// Measured points as a lab file: a comment, a header, T,n[,sigma] with 17 digits.
std::string MeasuredText(const std::vector<TMeasuredPoint>& points)
{
    // The comment and header lines check that the reader skips both.
    std::string text = "# synthetic\nT,n\n";
    char line[128];
    for (const TMeasuredPoint& p : points) {
        // With %.17g each double reads back to the same bits, so the program sees exactly the
        // synthetic values. Three such numbers fit easily in the 128-byte buffer.
        if (p.Uncertainty)
            std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g\n", p.T, p.Density, *p.Uncertainty);
        else
            std::snprintf(line, sizeof line, "%.17g,%.17g\n", p.T, p.Density);
        text += line;
    }
    return text;
}

// The number after "key": in a JSON text (NaN for null or a missing key).
double JsonValue(const std::string& json, const std::string& key)
{
    // Only the first match counts. The pattern is the quoted key, a colon and one space.
    const std::size_t at = json.find("\"" + key + "\": ");
    if (at == std::string::npos)
        return std::nan("");
    // The extra 4 characters are the two quotes, the colon and the space. For "p_value" (7
    // characters), parsing starts 11 characters after the match.
    const char* start = json.c_str() + at + key.size() + 4;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // A JSON null does not parse, so end stays at start and NaN is returned. NaN equals nothing,
    // so an EXPECT_EQ against it fails.
    return end == start ? std::nan("") : value;
}

// The value of a statistic row of a csv fit report.
std::string CsvStatistic(const std::string& csv, const std::string& name)
{
    // The first row whose text starts with the name and a comma wins. Everything after that comma
    // is returned, including any further commas.
    for (const std::string& line : Lines(csv))
        if (line.starts_with(name + ","))
            return line.substr(name.size() + 1);
    return "(missing)";
}

// Each test gets its own scratch folder, and every program run uses it.
class AnalysisProgram : public ::testing::Test {
protected:
    TProgramRun Run(const std::vector<std::string>& args)
    {
        return sc::testing::RunProgram(SC_CARRIER_SWEEP, args, scratch);
    }

    std::string NoiselessFile()
    {
        // Each call rewrites the same measured.csv in the scratch folder and returns its path.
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
    // --nd sets only the start value of Nd1, which is why its source reads "from --nd". The report
    // and curve go to files, so standard output and standard error must stay empty.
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
        // Columns used: 1 is the value (within a relative 1e-6 of the truth), 4 is "yes", and 6 is
        // where the start value came from.
        EXPECT_NEAR(std::strtod(row.at(1).c_str(), nullptr) / e.truth, 1.0, 1e-6);
        EXPECT_EQ(row.at(4), "yes");
        EXPECT_EQ(row.at(6), e.source);
    }
    // DeltaEa1 is not free by default, so it keeps its default of exactly 45, written in shortest
    // form, and its source is "fixed".
    EXPECT_EQ(rows.at("DeltaEa1").at(1), "45");
    EXPECT_EQ(rows.at("DeltaEa1").at(6), "fixed");

    // The curve is a results file the window opens: 10..1000 K of the fitted model.
    TResultRow currentRow;
    TResultTable table;
    LoadResultsFile(curve, currentRow, table);
    // Row r of the curve holds T = r + 9 K, so rows 1, 291 and 991 are 10, 300 and 1000 K. They
    // are compared with the precise neutrality solution at Truth, since the fitted values match
    // Truth to 1e-6.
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
    // The run leaves neither a report nor a curve: the bad input is found before anything is
    // written.
    EXPECT_EQ(scratch.EntryCount(), 1u) << "only the measured file may be there";
}

TEST_F(AnalysisProgram, IllPosedFitWritesTheReportMarkedAndExitsTwo)
{
    const std::string measured = scratch.File("few.txt");
    // Whitespace-separated points with no header are accepted too. Three points for the three
    // parameters free by default are too few.
    WriteFileBytes(measured, "100 1e15\n200 1.1e15\n300 1.1e15\n");
    const std::string report = scratch.File("report.json");
    const TProgramRun run = Run({"fit", measured, "--format", "json", "-o", report});
    EXPECT_EQ(run.exitStatus, ExitFitNotConverged);
    EXPECT_EQ(run.err, "carrier-sweep: fit not converged: too few points: 3 measured points for 3 free "
                       "parameters (at least 4 are needed)\n");
    const std::string json = ReadFileBytes(report);
    // Even when the fit does not converge, the report is written, marked unconverged and with null
    // standard errors.
    EXPECT_NE(json.find("\"converged\": false,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"std_error\": null"), std::string::npos) << json;

    // Without -o the text report goes to standard output with the same exit status.
    const TProgramRun text = Run({"fit", measured});
    EXPECT_EQ(text.exitStatus, ExitFitNotConverged);
    EXPECT_NE(text.out.find("Status: NOT CONVERGED: too few points"), std::string::npos) << text.out;
}

// Every case must exit with status 1 and print nothing on standard output. Only some messages add
// the line pointing to --help; each case pins whether its message does.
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
        {{"fit", measured, "--ed", "4 5"}, "carrier-sweep: --ed: '4 5' is not a number\n"},
        {{"fit", measured, "--na", "1e999"}, "carrier-sweep: --na: '1e999' is beyond the range of a double\n"},
        {{"regimes", "--nd", "abc"}, "carrier-sweep: --nd: 'abc' is not a number\n"},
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
    // The expected regimes come from the same analysis run in process. The four texts are ed, ea,
    // nd and na, with 39 and 45 the default levels the command uses when only --nd and --na are
    // given.
    const TRegimes expected = FindRegimes(QuietSweep({"39", "45", "1e17", "1e15"}).outcome);

    const TProgramRun run = Run({"regimes", "--nd", "1e17", "--na", "1e15", "--format", "csv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // The output is a header and one row each for freeze-out end, intrinsic start and farthest
    // from mid-gap, in that order. Each temperature must read back to the analysis's double
    // exactly.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "regime,T,quantity,value");
    const std::optional<double> found[] = {expected.FreezeOutEnd, expected.IntrinsicStart, expected.FarthestFromMidgap};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(found[i].has_value());
        EXPECT_EQ(std::strtod(Fields(lines[i + 1]).at(1).c_str(), nullptr), *found[i]) << lines[i + 1];
    }

    // "-o -" means standard output, and the check below confirms that no file named "-" appears.
    const TProgramRun text = Run({"regimes", "--nd", "1e17", "--na", "1e15", "-o", "-"});
    EXPECT_EQ(text.out, FormatRegimesText(expected));
    EXPECT_FALSE(std::filesystem::exists("-")) << "-o - made a file instead of writing standard output";
}

// RegimesOf, as the window's fit dialog asks for a parameter set's regimes,
// finds what the command reports: on the engine's sweep for the sweep's
// model, on the general model's sweep for any other.
TEST_F(AnalysisProgram, RegimesOfAParameterSetAreTheCommands)
{
    TModelChoice fermiDirac;
    fermiDirac.Statistics = TCarrierStatistics::FermiDirac;
    fermiDirac.Gd = 2.0;
    TModelChoice compensated;
    compensated.ExtraAcceptors = {{160.0, 1e14, 4.0}};
    struct Case {
        std::vector<std::string> args;
        TDopingParams params;
        TModelChoice choice;
    };
    // Options a case leaves out appear in the parameters at their defaults: ed 39, ea 45 and na
    // 1e10. "160:1e14:4" is the acceptor {160.0, 1e14, 4.0} in the model choice. Both the default
    // and the non-default models must match byte for byte.
    const Case cases[] = {
        {{"--ed", "44", "--nd", "2.3e15", "--na", "4.1e13"}, {44.0, 45.0, 2.3e15, 4.1e13}, {}},
        {{"--ea", "160", "--nd", "1e12", "--na", "3e17"}, {39.0, 160.0, 1e12, 3e17}, {}},
        {{"--nd", "1e18", "--statistics", "fermi-dirac", "--gd", "2"}, {39.0, 45.0, 1e18, 1e10}, fermiDirac},
        {{"--nd", "3e15", "--acceptor", "160:1e14:4"}, {39.0, 45.0, 3e15, 1e10}, compensated},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"regimes", "--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TProgramRun run = Run(args);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, FormatRegimesReport(RegimesOf(c.params, c.choice), c.params, TReportFormat::Json, c.choice))
            << c.args.front();
    }
}

TEST_F(AnalysisProgram, RegimesAfterASweepLeaveItsOutputAsItWas)
{
    // Both the fixture and the in-process sweep use the default parameters.
    const std::string fixture = ReadFileBytes(std::string(SC_TEST_DATA_DIR) + "/default-sweep.txt");
    const TSweepOutcome outcome = QuietSweep(DefaultParameterTexts()).outcome;

    // With --regimes alone, standard output must still be exactly the fixture. The regimes go to
    // standard error after the conductivity-type line. The comparison goes through EXPECT_TRUE so
    // that a mismatch does not dump the whole sweep.
    const TProgramRun run = Run({"--regimes"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.out == fixture) << "standard output differs from the fixture";
    EXPECT_EQ(run.err, "conductivity type: n-type\n" + FormatRegimesText(FindRegimes(outcome)));
}

// Points from the reference model with 1 % uncertainties, the 13th made three times too large when outlying.
std::vector<TMeasuredPoint> WeightedPoints(bool outlying)
{
    // points[12] is the 13th point. Tripling its density makes the outlier.
    auto points = sc::testing::SyntheticPoints({45, 45, 1e16, 1e14}, TCarrier::Electrons, 20, 500, 25, 0.01, 4, true);
    if (outlying)
        points[12].Density *= 3.0;
    return points;
}

TEST_F(AnalysisProgram, EveryFormatGivesTheProbabilityTheIntervalsAndTheVerdict)
{
    for (const bool outlying : {false, true}) {
        SCOPED_TRACE(outlying ? "a gross outlier" : "clean data");
        const std::vector<TMeasuredPoint> points = WeightedPoints(outlying);
        const std::string measured = scratch.File("weighted.csv");
        WriteFileBytes(measured, MeasuredText(points));
        const TProgramRun text = Run({"fit", measured});
        const TProgramRun csv = Run({"fit", measured, "--format", "csv"});
        const TProgramRun json = Run({"fit", measured, "--format", "json"});
        for (const TProgramRun* run : {&text, &csv, &json})
            ASSERT_EQ(run->exitStatus, 0) << run->err;

        // The csv statistic must read back to the same double as the JSON number, so both formats
        // print the same value.
        const double p = JsonValue(json.out, "p_value");
        EXPECT_EQ(std::strtod(CsvStatistic(csv.out, "p_value").c_str(), nullptr), p);
        // "p = 0.398", or "p < 1e-300" where the tail lies below the shown range (the outlier's 0 here).
        const std::string shownP = p < SmallestShownProbability ? "\np < 1e-300 " : "\np = ";
        EXPECT_NE(text.out.find(shownP), std::string::npos) << text.out;
        const std::string warning = "Warning: the model does not describe the data within their uncertainties";
        // The text report must name the outlier by its temperature, printed with %g.
        const std::string outlier = "T = " + FormatDouble("%g", points[12].T) + " K";
        if (outlying) {
            // ModelRejectionProbability is the threshold the verdict uses. The outlier must push p
            // below it, and clean data must keep p above it.
            EXPECT_LT(p, ModelRejectionProbability);
            EXPECT_NE(text.out.find(warning), std::string::npos) << text.out;
            EXPECT_NE(text.out.find(outlier), std::string::npos) << text.out;
            EXPECT_NE(json.out.find("\"notes\": [\"" + warning), std::string::npos) << json.out;
            EXPECT_NE(CsvStatistic(csv.out, "note").find(warning), std::string::npos) << csv.out;
        } else {
            EXPECT_GT(p, ModelRejectionProbability);
            EXPECT_EQ(text.out.find("Warning"), std::string::npos) << text.out;
            EXPECT_NE(json.out.find("\"notes\": []"), std::string::npos) << json.out;
        }

        // Each free parameter's interval holds its value, in csv and json alike.
        const auto rows = ParameterRows(csv.out);
        // Columns 7 and 8 are the interval bounds, which must strictly enclose the value. The JSON
        // interval is built from the csv field texts, so both formats must print identical
        // numbers. The text report shows the bounds to 6 significant digits.
        for (const char* name : {"DeltaEd1", "Nd1", "Na1"}) {
            SCOPED_TRACE(name);
            const std::vector<std::string>& row = rows.at(name);
            const double value = std::strtod(row.at(1).c_str(), nullptr);
            const double lo = std::strtod(row.at(7).c_str(), nullptr);
            const double hi = std::strtod(row.at(8).c_str(), nullptr);
            EXPECT_LT(lo, value);
            EXPECT_GT(hi, value);
            const std::string interval = "\"interval\": [" + row.at(7) + ", " + row.at(8) + "]";
            EXPECT_NE(json.out.find(interval), std::string::npos) << interval;
            const std::string shown = "[" + FormatDouble("%.6g", lo) + ", " + FormatDouble("%.6g", hi) + "]";
            EXPECT_NE(text.out.find(shown), std::string::npos) << shown;
        }
        // A fixed parameter has an empty interval field in csv and null everywhere in JSON.
        EXPECT_EQ(rows.at("DeltaEa1").at(7), "");
        EXPECT_NE(json.out.find("\"free\": false, \"value\": 45, \"std_error\": null, \"interval\": null"),
                  std::string::npos);
    }
}

TEST_F(AnalysisProgram, AParameterTheDataDoNotDetermineIsNamedAndExitsTwo)
{
    const std::string measured = scratch.File("weighted.csv");
    WriteFileBytes(measured, MeasuredText(WeightedPoints(false)));
    // With all four parameters free these data cannot pin DeltaEa1. Standard error must name it,
    // and the JSON must still show it as free with its default start value of 45.
    const TProgramRun run = Run({"fit", measured, "--free", "ed,ea,nd,na", "--format", "json"});
    EXPECT_EQ(run.exitStatus, ExitFitNotConverged);
    EXPECT_TRUE(run.err.starts_with("carrier-sweep: fit not converged: ")) << run.err;
    EXPECT_NE(run.err.find("DeltaEa1"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\"name\": \"DeltaEa1\", \"unit\": \"meV\", \"free\": true"), std::string::npos);
    EXPECT_NE(run.out.find("\"start\": 45, \"start_source\": \"default\""), std::string::npos) << run.out;
}

// A freed acceptor level whose fit falls into a narrow valley near Ec while
// chi-square comes back near its minimum far below: exit status 2, the level
// named, and the second region and the level above Ec noted in every format.
TEST_F(AnalysisProgram, AFalseLevelFarFromASecondValleyIsNotDeterminedAndNoted)
{
    const std::string measured = scratch.File("compensated.csv");
    WriteFileBytes(measured, MeasuredText(sc::testing::SyntheticPoints({45, 60, 1e16, 1e15}, TCarrier::Electrons, 20,
                                                                       1000, 40, 0.01, 4, true)));
    for (const char* format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        // The exit status, the error message and both notes must be the same in all three formats.
        const TProgramRun run = Run({"fit", measured, "--free", "ed,ea,nd,na", "--format", format});
        EXPECT_EQ(run.exitStatus, ExitFitNotConverged);
        EXPECT_TRUE(run.err.starts_with("carrier-sweep: fit not converged: the data do not determine DeltaEa1: at "))
            << run.err;
        EXPECT_NE(run.out.find("Note: the 68.3 % interval of DeltaEa1 is not connected: "), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(" lies above Ec at the measured temperatures from "), std::string::npos) << run.out;
    }
}

TEST_F(AnalysisProgram, FewerPointsThanParametersLeaveNoNegativeDegreesOfFreedom)
{
    const std::string measured = scratch.File("two.txt");
    // The third column gives uncertainties. Two points for three free parameters would give -1
    // degrees of freedom, so the report must show 0 and a null p-value.
    WriteFileBytes(measured, "100 1e15 1e13\n200 1.1e15 1e13\n");
    const TProgramRun run = Run({"fit", measured, "--format", "json"});
    EXPECT_EQ(run.exitStatus, ExitFitNotConverged);
    EXPECT_NE(run.out.find("\"degrees_of_freedom\": 0,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"p_value\": null,"), std::string::npos) << run.out;
}

// Numbers for machines read back exactly in their shortest form; a file name
// that is not UTF-8 still gives valid JSON; points outside the sweep's range
// are fitted and noted.
TEST_F(AnalysisProgram, MachineReadableReportsAndTheSweepsRange)
{
    std::string data = "T,n\n";
    // 5.25, 8.5 and 1200 K lie outside 10–1000 K, which is the "3 measured points" the note
    // counts. Writing with %.2f gives "23.69", which must come back as "23.69" in the shortest
    // form.
    for (const double T : {5.25, 8.5, 23.69, 40.0, 77.0, 150.0, 300.0, 600.0, 1200.0}) {
        const double n = std::exp(
            static_cast<double>(sc::testing::ReferenceLogDensity(T, {45, 45, 1e16, 1e13}, TCarrier::Electrons)));
        data += FormatDouble("%.2f", T) + "," + FormatDouble("%.17g", n) + "\n";
    }
    // The byte 0xFF is not UTF-8. The JSON must show it as the text \xFF, with the backslash
    // escaped (the C++ literal below doubles each backslash), and no raw 0xFF byte may remain.
    const std::string measured = scratch.File("run\xFF.txt");
    WriteFileBytes(measured, data);

    const TProgramRun json = Run({"fit", measured, "--format", "json"});
    ASSERT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_EQ(json.out.find('\xFF'), std::string::npos) << "a byte that is not UTF-8 left as it was";
    EXPECT_NE(json.out.find("run\\\\xFF.txt\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("{\"T\": 23.69, "), std::string::npos);
    const std::string note = "Note: 3 measured points lie outside 10–1000 K, which the sweep and --curve cover";
    EXPECT_NE(json.out.find(note), std::string::npos) << json.out;

    const TProgramRun csv = Run({"fit", measured, "--format", "csv"});
    EXPECT_NE(csv.out.find("\n23.69,"), std::string::npos) << csv.out;
    // 1200 K prints as "1200", not "1200.00".
    EXPECT_NE(csv.out.find("\n1200,"), std::string::npos) << csv.out;
    const TProgramRun text = Run({"fit", measured});
    EXPECT_NE(text.out.find("\n" + note), std::string::npos) << text.out;

    const TProgramRun regimes = Run({"regimes", "--format", "csv"});
    EXPECT_NE(regimes.out.find("end-of-freeze-out,"), std::string::npos);
    // No run of six zeros means the regimes csv does not pad its numbers.
    EXPECT_EQ(regimes.out.find("000000"), std::string::npos) << regimes.out;
}

// What is on disk after -o and --curve, for cases in which one of them cannot be written.
TEST_F(AnalysisProgram, ReportAndCurveAreWrittenOnlyWhenBothCanBe)
{
    const std::string measured = NoiselessFile();
    const std::string report = scratch.File("report.txt");
    const std::string curve = scratch.File("curve.txt");
    // The folder does not exist, so any write to this path fails.
    const std::string missing = scratch.File("no-such-folder") + "/file.txt";
    const std::string help = "carrier-sweep: run 'carrier-sweep fit --help' for the options\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"CurveCannotBeWritten",
         {"fit", measured, "-o", report, "--curve", missing},
         "carrier-sweep: cannot write " + missing + ": No such file or directory\n"},
        {"ReportCannotBeWritten",
         {"fit", measured, "-o", missing, "--curve", curve},
         "carrier-sweep: cannot write " + missing + ": No such file or directory\n"},
        {"SameFile",
         {"fit", measured, "-o", report, "--curve", report},
         "carrier-sweep: -o and --curve name the same file: " + report + "\n" + help},
        {"CurveOnStandardOutput",
         {"fit", measured, "--curve", "-"},
         "carrier-sweep: -o and --curve name the same file: -\n" + help},
        {"RegimesReportCannotBeWritten",
         {"regimes", "-o", missing},
         "carrier-sweep: cannot write " + missing + ": No such file or directory\n"},
    };
    // Before each case the report holds known text and the curve is absent. After the failure both
    // must be unchanged: neither file is written unless both can be. Two names for one file,
    // including "-" for the curve while the report already goes to standard output, are usage
    // errors.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(report, "the last report\n");
        std::filesystem::remove(curve);
        const TProgramRun run = Run(c.args);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(ReadFileBytes(report), "the last report\n");
        EXPECT_FALSE(std::filesystem::exists(curve));
    }
}

// Where the level lies above Ec the sweep's rows hold Ef at Ec; the farthest
// point comes from the model itself, and the report says where the level
// lies, over the temperatures the sweep's own report gives.
TEST_F(AnalysisProgram, RegimesSayWhereTheLevelLeavesTheGap)
{
    // An Nd of 1e20 puts Ef above Ec over part of the sweep, so the farthest point and the
    // outside-gap range must both exist. The 150–210 K bounds pin where the farthest point falls.
    const TSweepOutcome sweep = QuietSweep({"39", "45", "1e20", "1e10"}).outcome;
    const TRegimes expected = FindRegimes(sweep);
    ASSERT_TRUE(expected.FarthestFromMidgap && expected.OutsideGap);
    EXPECT_GT(*expected.FarthestFromMidgap, 150.0);
    EXPECT_LT(*expected.FarthestFromMidgap, 210.0);

    const TProgramRun text = Run({"regimes", "--nd", "1e20"});
    EXPECT_EQ(text.out, FormatRegimesText(expected));
    EXPECT_NE(text.out.find(", Ef above Ec): "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Fermi level above Ec (Boltzmann statistics do not hold there): " +
                            FormatTemperatureRanges(sweep.AboveEc) + "\n"),
              std::string::npos)
        << text.out;
    const TProgramRun json = Run({"regimes", "--nd", "1e20", "--format", "json"});
    EXPECT_NE(json.out.find("\"farthest_level\": \"above Ec\""), std::string::npos) << json.out;
    // The JSON bounds must equal the analysis's first and last temperatures exactly.
    EXPECT_EQ(JsonValue(json.out, "from_K"), expected.OutsideGap->First);
    EXPECT_EQ(JsonValue(json.out, "to_K"), expected.OutsideGap->Last);
    const TProgramRun csv = Run({"regimes", "--nd", "1e20", "--format", "csv"});
    // The csv row starts with the first temperature in %g, followed by "until-K".
    EXPECT_NE(csv.out.find("\nlevel-above-Ec," + FormatDouble("%g", expected.OutsideGap->First) + ",until-K,"),
              std::string::npos)
        << csv.out;
}

TEST_F(AnalysisProgram, HelpDefinesTheRegimesAndShowsExamples)
{
    const TProgramRun fit = Run({"fit", "--help"});
    EXPECT_EQ(fit.exitStatus, 0);
    // Each help text must equal HelpText byte for byte. The search checks that the fit help's
    // example names the documented sample file.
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

// HeavyPhosphorus() as the model options give it.
const std::vector<std::string> HeavyPhosphorusOptions = {"--statistics", "fermi-dirac", "--gd",    "2",
                                                         "--ga",         "4",           "--donor", "150:3e17:2"};

// args is taken by value, so the caller's list is untouched and the combined list is returned.
std::vector<std::string> Joined(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// With the model options the fit recovers data made by the general model,
// each report names the model, and the curve is the sweep of the same model
// at the fitted values, byte for byte.
TEST_F(AnalysisProgram, FitWithTheModelOptionsNamesTheModelAndWritesItsCurve)
{
    const TDopingParams truth{45.0, 45.0, 1e18, 1e16};
    const std::string measured = scratch.File("si-p.csv");
    // The data come from the general model, which HeavyPhosphorusOptions must describe on the
    // command line.
    WriteFileBytes(measured, MeasuredText(sc::testing::SyntheticPoints(truth, HeavyPhosphorus(), TCarrier::Electrons,
                                                                       20, 500, 25)));
    const std::string curve = scratch.File("curve.txt");
    const TProgramRun csv = Run(Joined({"fit", measured, "--format", "csv", "--curve", curve}, HeavyPhosphorusOptions));
    ASSERT_EQ(csv.exitStatus, 0) << csv.err;
    const auto rows = ParameterRows(csv.out);
    for (const auto& [name, value] :
         {std::pair{"DeltaEd1", truth.DeltaEd1}, std::pair{"Nd1", truth.Nd1}, std::pair{"Na1", truth.Na1}})
        EXPECT_NEAR(std::strtod(rows.at(name).at(1).c_str(), nullptr) / value, 1.0, 1e-6) << name;
    // Each block after the parameters is preceded by an empty line, which also ends ParameterRows'
    // block.
    EXPECT_TRUE(csv.out.ends_with("\n\nmodel,value\nstatistics,fermi-dirac\ngd,2\nga,4\n\n"
                                  "further_species,depth,concentration,degeneracy_factor\ndonor,150,3e+17,2\n"))
        << csv.out;

    // The sweep gets the fitted values exactly as the csv printed them. Its standard output must
    // match the curve byte for byte, which holds only if those texts read back to the fitted
    // doubles.
    const TProgramRun sweep =
        Run(Joined({"--ed", rows.at("DeltaEd1").at(1), "--nd", rows.at("Nd1").at(1), "--na", rows.at("Na1").at(1)},
                   HeavyPhosphorusOptions));
    ASSERT_EQ(sweep.exitStatus, 0) << sweep.err;
    EXPECT_TRUE(ReadFileBytes(curve) == sweep.out) << "the curve is not the general model's sweep";

    const TProgramRun text = Run(Joined({"fit", measured}, HeavyPhosphorusOptions));
    EXPECT_NE(text.out.find("\nFixed: DeltaEa1 = 45 meV\nModel: Fermi-Dirac statistics, gd = 2, ga = 4\n"
                            "Further species (fixed): donor 150 meV, 3e+17 cm^-3, g = 2\nchi^2 = "),
              std::string::npos)
        << text.out;
    const TProgramRun json = Run(Joined({"fit", measured, "--format", "json"}, HeavyPhosphorusOptions));
    EXPECT_NE(json.out.find("\n  \"carrier\": \"n\",\n  \"model\": {\"statistics\": \"fermi-dirac\", \"gd\": 2, "
                            "\"ga\": 4, \"further_donors\": [{\"depth\": 150, \"concentration\": 3e+17, \"g\": 2}], "
                            "\"further_acceptors\": []},\n  \"converged\": true,"),
              std::string::npos)
        << json.out;
}

// The model options at their defaults leave every report as it was, naming no model.
TEST_F(AnalysisProgram, FitWithTheDefaultModelGivenExplicitlyChangesNoByte)
{
    const std::string measured = NoiselessFile();
    for (const char* format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        const TProgramRun plain = Run({"fit", measured, "--format", format});
        const TProgramRun explicitDefaults =
            Run({"fit", measured, "--format", format, "--statistics", "boltzmann", "--gd", "1", "--ga", "1.0"});
        ASSERT_EQ(plain.exitStatus, 0) << plain.err;
        EXPECT_EQ(explicitDefaults.exitStatus, 0);
        EXPECT_EQ(explicitDefaults.out, plain.out);
        // None of these words may appear, so at the defaults no model block is written.
        for (const char* word : {"Model", "model", "further"})
            EXPECT_EQ(plain.out.find(word), std::string::npos) << word;
    }
}

TEST_F(AnalysisProgram, BadModelOptionsOfFitAreUsageErrors)
{
    const std::string measured = NoiselessFile();
    const std::string usage = "carrier-sweep: run 'carrier-sweep fit --help' for the options\n";
    // --temperatures is refused in both its spaced and its "=" form, even next to a valid option.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--temperatures", "10:100:1"},
         "carrier-sweep: --temperatures is not an option of fit: the fit evaluates the model at the measured "
         "temperatures\n"},
        {{"--temperatures=10:100:1", "--gd", "2"},
         "carrier-sweep: --temperatures is not an option of fit: the fit evaluates the model at the measured "
         "temperatures\n"},
        {{"--gd", "0"}, "carrier-sweep: --gd: '0' is not a degeneracy factor (a number above 0)\n"},
        {{"--statistics", "maxwell"}, "carrier-sweep: --statistics: maxwell not in {boltzmann,fermi-dirac}\n"},
        {{"--acceptor", "160:-1e15"},
         "carrier-sweep: --acceptor: '160:-1e15' is not MEV:CONC[:G]: the concentration is not a number of at "
         "least 0\n"},
    };
    for (const auto& [options, message] : cases) {
        const TProgramRun run = Run(Joined({"fit", measured}, options));
        EXPECT_EQ(run.exitStatus, 1) << message;
        EXPECT_EQ(run.err, message + usage);
        EXPECT_EQ(run.out, "");
    }
}

// The README's worked examples converge; the Si:P sample needs its factor g_D = 2.
TEST_F(AnalysisProgram, DocumentedExamplesFit)
{
    // The examples folder is found relative to the test data folder.
    const std::string examples = std::string(SC_TEST_DATA_DIR) + "/../../docs/examples/";
    const TProgramRun run = Run({"fit", examples + "hall-n-type.txt", "--format", "csv"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ParameterRows(run.out).at("Nd1").at(4), "yes");

    const std::string siP = examples + "hall-si-p.txt";
    // With gd = 2 and Fermi-Dirac statistics the Si:P sample must fit with p above 0.05. Without
    // them, p must fall below the rejection threshold.
    const TProgramRun withFactor = Run({"fit", siP, "--gd", "2", "--statistics", "fermi-dirac", "--format", "csv"});
    EXPECT_EQ(withFactor.exitStatus, 0) << withFactor.err;
    EXPECT_GT(std::strtod(CsvStatistic(withFactor.out, "p_value").c_str(), nullptr), 0.05);
    const TProgramRun withoutFactor = Run({"fit", siP, "--format", "csv"});
    EXPECT_LT(std::strtod(CsvStatistic(withoutFactor.out, "p_value").c_str(), nullptr), ModelRejectionProbability);
}

} // namespace
} // namespace sc
