// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FitCommand.h"

#include "analysis/FittedCurve.h"
#include "cli/CarrierSweep.h"
#include "resultsfile/ResultsFile.h"

#include <algorithm>
#include <cmath>

namespace sc {

namespace {

TFitSetup SetupFromCommand(const TCommandLine& command)
{
    TFitSetup setup;
    setup.Carrier = command.Carrier;
    setup.Free = command.Free                           ? *command.Free
                 : setup.Carrier == TCarrier::Electrons ? std::array<bool, FitParameterCount>{true, false, true, true}
                                                        : std::array<bool, FitParameterCount>{false, true, true, true};
    // Converted in the sweep's order, so the first bad text is the one reported.
    for (int i = 0; i < FitParameterCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        ParameterValue(setup.Values, i) = ConvertOptionText(command.Texts.*ParameterOptions[index].Text);
        setup.StartGiven[index] = setup.Free[index] && command.TextGiven[index];
    }
    setup.MaxIterations = command.MaxIterations;
    return setup;
}

std::string Name(int index) { return std::string(FitParameterNames[static_cast<std::size_t>(index)]); }
std::string Unit(int index) { return std::string(FitParameterUnits[static_cast<std::size_t>(index)]); }

std::string StatusText(const TFitResult& r)
{
    if (r.Converged())
        return "converged (" + r.Reason + ") after " + std::to_string(r.Iterations) +
               (r.Iterations == 1 ? " iteration" : " iterations");
    return "NOT CONVERGED: " + r.Reason + "; best values so far after " + std::to_string(r.Iterations) +
           (r.Iterations == 1 ? " iteration" : " iterations");
}

std::string StartSource(const TFitResult& r, const TFitSetup& setup, int index)
{
    if (!setup.Free[static_cast<std::size_t>(index)])
        return "fixed";
    const auto i = static_cast<std::size_t>(index);
    switch (r.StartSource[i]) {
    case TStartSource::Given: return "from " + std::string(ParameterOptions[i].Name);
    case TStartSource::Default: return "default";
    case TStartSource::Fixed: return "fixed";
    case TStartSource::Guessed: break;
    }
    return "automatic guess";
}

std::string CarrierWord(const TFitSetup& setup) { return setup.Carrier == TCarrier::Electrons ? "n" : "p"; }

// A number of the text report; "n/a" where there is none (too few points, a singular fit).
std::string Shown(const char* format, double value)
{
    return std::isfinite(value) ? FormatDouble(format, value) : std::string("n/a");
}

std::string Padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text + " ";
}

double RelativeError(const TFitResult& r, std::size_t k)
{
    const double value = ParameterValue(r.Best, r.FreeIndices[k]);
    return r.StdError[k] / std::fabs(value);
}

// The text with the blanks that padding leaves at line ends removed.
std::string WithoutTrailingBlanks(const std::string& text)
{
    std::string result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t kept = end - start;
        while (kept > 0 && text[start + kept - 1] == ' ')
            --kept;
        result.append(text, start, kept);
        if (end < text.size())
            result += '\n';
        start = end + 1;
    }
    return result;
}

std::string TextReport(const TFitResult& r, const TFitSetup& setup, const std::string& file)
{
    std::string t =
        "Fit of " + CarrierWord(setup) + "(T) to " + file + ": " + std::to_string(r.Points.size()) + " points, " +
        (r.UncertaintiesGiven ? "weights from the uncertainties" : "no uncertainties (equal weights)") + "\n";
    t += "Status: " + StatusText(r) + "\n";
    t += "Start:";
    for (int index : r.FreeIndices)
        t += " " + Name(index) + " = " + FormatDouble("%.6g", ParameterValue(r.Start, index)) + " " + Unit(index) +
             " (" + StartSource(r, setup, index) + ");";
    t.back() = '\n';
    t += "Fixed:";
    bool anyFixed = false;
    for (int i = 0; i < FitParameterCount; ++i)
        if (!setup.Free[static_cast<std::size_t>(i)]) {
            t += " " + Name(i) + " = " + FormatDouble("%.6g", ParameterValue(setup.Values, i)) + " " + Unit(i) + ";";
            anyFixed = true;
        }
    if (anyFixed)
        t.back() = '\n';
    else
        t += " none\n";
    t += "chi^2 = " + FormatDouble("%.6g", r.ChiSquare) + ", " + std::to_string(r.Dof) +
         " degrees of freedom, chi^2/dof = " + Shown("%.6g", r.ReducedChiSquare) + "; standard errors " +
         (r.UncertaintiesGiven ? "from the uncertainties" : "scaled by the reduced chi-square") + "\n\n";

    t += Padded("parameter", 10) + Padded("value", 14) + Padded("std. error", 12) + Padded("relative", 10) + "unit\n";
    for (std::size_t k = 0; k < r.FreeIndices.size(); ++k) {
        const int index = r.FreeIndices[k];
        t += Padded(Name(index), 10) + Padded(FormatDouble("%.6g", ParameterValue(r.Best, index)), 14) +
             Padded(Shown("%.2g", r.StdError[k]), 12) + Padded(Shown("%.2g %%", 100.0 * RelativeError(r, k)), 10) +
             Unit(index) + "\n";
    }
    t += "\ncorrelation\n" + Padded("", 10);
    for (int index : r.FreeIndices)
        t += Padded(Name(index), 9);
    t += "\n";
    for (std::size_t a = 0; a < r.FreeIndices.size(); ++a) {
        t += Padded(Name(r.FreeIndices[a]), 10);
        for (std::size_t b = 0; b < r.FreeIndices.size(); ++b)
            t += Padded(Shown("%+.4f", r.Correlation[a][b]), 9);
        t += "\n";
    }
    t += "\n" + Padded("T (K)", 10) + Padded("measured", 13) + Padded("fitted", 13) + Padded("residual", 10) +
         "weighted\n";
    for (const TFittedPoint& p : r.Points)
        t += Padded(FormatDouble("%.6g", p.T), 10) + Padded(FormatDouble("%.6g", p.Measured), 13) +
             Padded(FormatDouble("%.6g", p.Fitted), 13) + Padded(FormatDouble("%+.4f", p.Residual), 10) +
             FormatDouble("%+.3f", p.WeightedResidual) + "\n";
    return WithoutTrailingBlanks(t);
}

std::string Csv(double value) { return FormatDouble("%.17g", value); }

std::string CsvReport(const TFitResult& r, const TFitSetup& setup)
{
    std::string t = "parameter,value,std_error,unit,free,start,start_source\n";
    for (int i = 0; i < FitParameterCount; ++i) {
        const auto k = std::find(r.FreeIndices.begin(), r.FreeIndices.end(), i);
        const bool free = k != r.FreeIndices.end();
        const double value = free ? ParameterValue(r.Best, i) : ParameterValue(setup.Values, i);
        t += Name(i) + "," + Csv(value) + "," +
             (free ? Csv(r.StdError[static_cast<std::size_t>(k - r.FreeIndices.begin())]) : std::string()) + "," +
             Unit(i) + "," + (free ? "yes" : "no") + "," + (free ? Csv(ParameterValue(r.Start, i)) : std::string()) +
             "," + StartSource(r, setup, i) + "\n";
    }
    t += "\nstatistic,value\n";
    t += std::string("converged,") + (r.Converged() ? "yes" : "no") + "\n";
    t += "reason," + r.Reason + "\n";
    t += "iterations," + std::to_string(r.Iterations) + "\n";
    t += "chi_square," + Csv(r.ChiSquare) + "\n";
    t += "degrees_of_freedom," + std::to_string(r.Dof) + "\n";
    t += "reduced_chi_square," + Csv(r.ReducedChiSquare) + "\n";
    t += std::string("errors_scaled_by_reduced_chi_square,") + (r.UncertaintiesGiven ? "no" : "yes") + "\n";
    t += "\ncorrelation";
    for (int index : r.FreeIndices)
        t += "," + Name(index);
    t += "\n";
    for (std::size_t a = 0; a < r.FreeIndices.size(); ++a) {
        t += Name(r.FreeIndices[a]);
        for (std::size_t b = 0; b < r.FreeIndices.size(); ++b)
            t += "," + Csv(r.Correlation[a][b]);
        t += "\n";
    }
    t += "\nT,measured,fitted,residual,weighted_residual\n";
    for (const TFittedPoint& p : r.Points)
        t += Csv(p.T) + "," + Csv(p.Measured) + "," + Csv(p.Fitted) + "," + Csv(p.Residual) + "," +
             Csv(p.WeightedResidual) + "\n";
    return t;
}

std::string JsonReport(const TFitResult& r, const TFitSetup& setup, const std::string& file)
{
    std::string t =
        "{\n  \"measured_file\": " + JsonString(file) + ",\n  \"carrier\": " + JsonString(CarrierWord(setup)) + ",\n";
    t += std::string("  \"converged\": ") + (r.Converged() ? "true" : "false") + ",\n";
    t += "  \"reason\": " + JsonString(r.Reason) + ",\n";
    t += "  \"iterations\": " + std::to_string(r.Iterations) + ",\n";
    t += "  \"chi_square\": " + JsonNumber(r.ChiSquare) + ",\n";
    t += "  \"degrees_of_freedom\": " + std::to_string(r.Dof) + ",\n";
    t += "  \"reduced_chi_square\": " + JsonNumber(r.ReducedChiSquare) + ",\n";
    t += std::string("  \"errors_scaled_by_reduced_chi_square\": ") + (r.UncertaintiesGiven ? "false" : "true") + ",\n";
    t += "  \"parameters\": [\n";
    for (int i = 0; i < FitParameterCount; ++i) {
        const auto k = std::find(r.FreeIndices.begin(), r.FreeIndices.end(), i);
        const bool free = k != r.FreeIndices.end();
        t += "    {\"name\": " + JsonString(Name(i)) + ", \"unit\": " + JsonString(Unit(i)) +
             ", \"free\": " + (free ? "true" : "false") +
             ", \"value\": " + JsonNumber(free ? ParameterValue(r.Best, i) : ParameterValue(setup.Values, i)) +
             ", \"std_error\": " +
             (free ? JsonNumber(r.StdError[static_cast<std::size_t>(k - r.FreeIndices.begin())]) : "null") +
             ", \"start\": " + (free ? JsonNumber(ParameterValue(r.Start, i)) : "null") +
             ", \"start_source\": " + JsonString(StartSource(r, setup, i)) + "}" +
             (i + 1 < FitParameterCount ? ",\n" : "\n");
    }
    t += "  ],\n  \"correlation\": {\"parameters\": [";
    for (std::size_t k = 0; k < r.FreeIndices.size(); ++k)
        t += (k ? ", " : "") + JsonString(Name(r.FreeIndices[k]));
    t += "], \"matrix\": [";
    for (std::size_t a = 0; a < r.FreeIndices.size(); ++a) {
        t += a ? ", [" : "[";
        for (std::size_t b = 0; b < r.FreeIndices.size(); ++b)
            t += (b ? ", " : "") + JsonNumber(r.Correlation[a][b]);
        t += "]";
    }
    t += "]},\n  \"points\": [\n";
    for (std::size_t i = 0; i < r.Points.size(); ++i) {
        const TFittedPoint& p = r.Points[i];
        t += "    {\"T\": " + JsonNumber(p.T) + ", \"measured\": " + JsonNumber(p.Measured) +
             ", \"fitted\": " + JsonNumber(p.Fitted) + ", \"residual\": " + JsonNumber(p.Residual) +
             ", \"weighted_residual\": " + JsonNumber(p.WeightedResidual) + "}" +
             (i + 1 < r.Points.size() ? ",\n" : "\n");
    }
    return t + "  ]\n}\n";
}

} // namespace

std::string FormatFitReport(const TFitResult& result, const TFitSetup& setup, const std::string& measuredFile,
                            TReportFormat format)
{
    switch (format) {
    case TReportFormat::Csv: return CsvReport(result, setup);
    case TReportFormat::Json: return JsonReport(result, setup, measuredFile);
    case TReportFormat::Text: break;
    }
    return TextReport(result, setup, measuredFile);
}

int RunFitCommand(const TCommandLine& command)
{
    const TFitSetup setup = SetupFromCommand(command);
    const std::vector<TMeasuredPoint> points = LoadMeasuredFile(command.MeasuredFile);
    const TFitResult result = FitCarrierDensity(points, setup);
    // Everything is computed before anything is written.
    const std::string report = FormatFitReport(result, setup, command.MeasuredFile, command.ReportFormat);
    const std::optional<TResultTable> curve =
        command.CurveFile ? std::optional<TResultTable>(FittedCurveTable(result.Best)) : std::nullopt;
    WriteReport(command.OutputFile, report);
    if (curve)
        SaveResultsFile(*command.CurveFile, *curve);
    if (result.Converged())
        return 0;
    std::fputs((std::string(ProgramName) + ": fit not converged: " + result.Reason + "\n").c_str(), stderr);
    return ExitFitNotConverged;
}

} // namespace sc
