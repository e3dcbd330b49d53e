// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CarrierSweep.h"

#include "analysis/GeneralSweep.h"
#include "analysis/Regimes.h"
#include "base/FileDescriptor.h"
#include "base/NumberText.h"
#include "base/SafeFileWrite.h"
#include "cli/CsvText.h"
#include "cli/FitCommand.h"
#include "cli/RegimesCommand.h"
#include "engine/Errors.h"
#include "engine/Sweep.h"
#include "resultsfile/ResultsFile.h"
#include "resultsfile/ResultsReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sc {

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr std::string_view DecimalSeparator = ".";
constexpr std::string_view BoltzmannNote = "; Boltzmann statistics do not hold there";
// n or p of Boltzmann statistics this far from the Fermi-Dirac result (relative) is reported.
constexpr double BoltzmannDeviationLimit = 0.01;

void PrintDiagnostic(const std::string& line)
{
    // Standard error is unbuffered: each line appears when it happens.
    std::fputs((line + "\n").c_str(), stderr);
}

// Messages can quote what the user typed or a file held; escaping again
// what is already escaped changes nothing.
void PrintError(std::string_view message)
{
    PrintDiagnostic(std::string(ProgramName) + ": " + EscapedForMessage(message));
}

// Shows nothing but the conductivity type, at the moment the run sets it.
class TTypeReportingView : public TNullResultView {
public:
    void SetConductivityType(const std::string& text) override
    {
        const std::size_t start = text.find_first_not_of(' ');
        PrintDiagnostic("conductivity type: " + (start == std::string::npos ? text : text.substr(start)));
    }
};

void ReportSkippedOverflows(const TSweepOutcome& outcome)
{
    if (outcome.SkippedOverflowReports > 0)
        PrintDiagnostic("exp: " + std::to_string(outcome.SkippedOverflowReports) +
                        " further OVERFLOW errors not shown");
}

// One line per side of the gap that the neutral level left at some temperature.
void ReportOutsideGap(const TSweepOutcome& outcome)
{
    if (!outcome.AboveEc.empty())
        PrintDiagnostic("the neutral level lay above Ec at " + FormatTemperatureRanges(outcome.AboveEc) +
                        std::string(BoltzmannNote));
    if (!outcome.BelowEv.empty())
        PrintDiagnostic("the neutral level lay below Ev at " + FormatTemperatureRanges(outcome.BelowEv) +
                        std::string(BoltzmannNote));
}

// "96–1000 K"-style text of the runs of consecutive rows for which selected
// holds, joined by ", "; "from 96 K on" when one run reaches the last row.
std::string RowRangesText(const std::vector<TSolvedRow>& rows, const std::function<bool(std::size_t)>& selected,
                          bool fromOn = false)
{
    const std::vector<TRowRun> runs = RowRuns(rows.size(), selected);
    const auto temperatureText = [&](std::size_t i) { return FormatGeneralNumber(rows[i].Values.T, 6); };
    if (fromOn && runs.size() == 1 && runs.front().Last + 1 == rows.size())
        return "from " + temperatureText(runs.front().First) + " K on";
    std::string text;
    for (const TRowRun& run : runs) {
        text += (text.empty() ? "" : ", ") + temperatureText(run.First);
        if (run.Last != run.First)
            text += "–" + temperatureText(run.Last);
        text += " K";
    }
    return text.empty() ? text : "at " + text;
}

// Where Boltzmann statistics are in use: the temperatures at which n or p
// differs from the Fermi-Dirac result by more than the limit, and those at
// which the two could not be compared.
void ReportBoltzmannDeviation(const TGeneralModel& model, const TSweepOutcome& outcome)
{
    // The general model takes no negative concentration, which the sweep's model accepts.
    if (model.Statistics != TCarrierStatistics::Boltzmann || !(TotalDonors(model) >= 0.0) ||
        !(TotalAcceptors(model) >= 0.0) || model.Donors[0].N < 0.0 || model.Acceptors[0].N < 0.0)
        return;
    const std::vector<double> deviation = BoltzmannDeviation(model, outcome.Rows);
    const std::string beyond = RowRangesText(
        outcome.Rows, [&](std::size_t i) { return deviation[i] > BoltzmannDeviationLimit; }, true);
    if (!beyond.empty())
        PrintDiagnostic("n or p under Boltzmann statistics differs by more than 1 % from the Fermi-Dirac result " +
                        beyond);
    const std::string unknown = RowRangesText(outcome.Rows, [&](std::size_t i) { return std::isnan(deviation[i]); });
    if (!unknown.empty())
        PrintDiagnostic("Boltzmann and Fermi-Dirac statistics could not be compared " + unknown);
}

// The neutral level's excursions beyond the gap in a sweep of the general
// model, whose temperatures need not be whole kelvins.
void ReportGeneralOutsideGap(const TGeneralModel& model, const TSweepOutcome& outcome)
{
    const std::string note = model.Statistics == TCarrierStatistics::Boltzmann ? std::string(BoltzmannNote) : "";
    // A plain pair, not a structured binding: clang 14 cannot capture those in a lambda.
    for (const auto& sideOf : {std::pair{TSolverStatus::AboveConductionBand, "above Ec"},
                               std::pair{TSolverStatus::BelowValenceBand, "below Ev"}}) {
        const TSolverStatus status = sideOf.first;
        const std::string ranges =
            RowRangesText(outcome.Rows, [&](std::size_t i) { return outcome.Rows[i].Solution.Status == status; });
        if (!ranges.empty())
            PrintDiagnostic(std::string("the neutral level lay ") + sideOf.second + " " + ranges + note);
    }
}

// The regime temperatures of the run, one line each, after its other reports.
void ReportRegimes(const TSweepOutcome& outcome)
{
    const std::string text = FormatRegimesText(FindRegimes(outcome));
    std::fputs(text.c_str(), stderr);
}

// What a command has computed, ready to be written.
struct TProducedTable {
    TResultTable Table;
    std::string Csv; // filled for --format csv only
};

// A sweep of the general model: the model options leave the sweep's model.
TProducedTable RunGeneralSweepCommand(const TCommandLine& command)
{
    TProducedTable produced;
    const TDopingParams params = ConvertParameterTexts(command.Texts, DecimalSeparator);
    const TGeneralModel model = ModelOf(params, command.Model);
    const TSweepOutcome outcome = RunGeneralSweep(params, command.Model);
    TTypeReportingView view;
    view.SetConductivityType(outcome.ConductivityType);
    ReportGeneralOutsideGap(model, outcome);
    ReportBoltzmannDeviation(model, outcome);
    if (command.Regimes)
        std::fputs(FormatRegimesText(FindRegimes(outcome, model)).c_str(), stderr);
    if (command.Format == TOutputFormat::Csv) {
        produced.Csv = FormatSweepCsv(outcome);
    } else {
        produced.Table = ResultTableOf(outcome);
    }
    return produced;
}

TProducedTable RunSweepCommand(const TCommandLine& command)
{
    if (!IsSweepChoice(command.Model))
        return RunGeneralSweepCommand(command);
    TProducedTable produced;
    TResultRow currentRow;
    TTypeReportingView view;
    TStderrOverflowReporter reporter;
    const TSweepOutcome outcome = RunSweep(command.Texts, DecimalSeparator, currentRow, produced.Table, view, reporter);
    ReportSkippedOverflows(outcome);
    ReportOutsideGap(outcome);
    ReportBoltzmannDeviation(SweepModelOf(outcome.Params), outcome);
    if (command.Regimes)
        ReportRegimes(outcome);
    if (command.Format == TOutputFormat::Csv)
        produced.Csv = FormatSweepCsv(outcome);
    return produced;
}

TProducedTable OpenCommand(const TCommandLine& command)
{
    TProducedTable produced;
    TResultRow currentRow;
    LoadResultsFile(*command.OpenFile, currentRow, produced.Table);
    if (command.Format == TOutputFormat::Csv)
        produced.Csv = FormatTableCsv(produced.Table);
    return produced;
}

void WriteProduced(const TCommandLine& command, const TProducedTable& produced)
{
    const bool csv = command.Format == TOutputFormat::Csv;
    if (command.OutputFile && !IsStandardOutput(*command.OutputFile)) {
        if (csv)
            WriteFileSafely(*command.OutputFile, produced.Csv);
        else
            SaveResultsFile(*command.OutputFile, produced.Table);
    } else {
        WriteStandardOutput(csv ? produced.Csv : FormatResultsText(produced.Table));
    }
}

std::vector<std::string> ArgumentsAfterProgramName(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

} // namespace

bool IsStandardOutput(const std::string& fileName)
{
    if (fileName == StandardOutputName)
        return true;
    struct stat named;
    struct stat output;
    return stat(fileName.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &output) == 0 && named.st_dev == output.st_dev &&
           named.st_ino == output.st_ino;
}

void TStderrOverflowReporter::ExpOverflowed() { PrintDiagnostic(std::string(ExpOverflowReportText)); }

void WriteStandardOutput(std::string_view bytes)
{
    if (const int error = WriteAllBytes(STDOUT_FILENO, bytes))
        throw FileError(std::string("cannot write standard output: ") + std::strerror(error));
}

void ExecuteCommand(const TCommandLine& command)
{
    // Everything is computed before anything is written, so bad input never
    // touches the output file.
    const TProducedTable produced = command.OpenFile ? OpenCommand(command) : RunSweepCommand(command);
    WriteProduced(command, produced);
}

int RunCarrierSweep(int argc, const char* const* argv)
{
    std::string helpCommand(ProgramName); // what the usage hint tells to run with --help
    try {
        const std::vector<std::string> args = ArgumentsAfterProgramName(argc, argv);
        const std::string_view commandName = CommandName(CommandNamedBy(args));
        if (!commandName.empty())
            helpCommand += " " + std::string(commandName);
        const TCommandLine command = ParseCommandLine(args);
        if (command.HelpRequested) {
            WriteStandardOutput(HelpText(command.Command));
            return ExitSuccess;
        }
        switch (command.Command) {
        case TCommand::Fit: return RunFitCommand(command);
        case TCommand::Regimes: return RunRegimesCommand(command);
        case TCommand::Sweep: break;
        }
        ExecuteCommand(command);
        return ExitSuccess;
    } catch (const UsageError& e) {
        PrintError(e.what());
        PrintError("run '" + helpCommand + " --help' for the options");
    } catch (const std::exception& e) {
        PrintError(e.what());
    }
    return ExitFailure;
}

} // namespace sc
