// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FitCommand.h"

#include "cli/CarrierSweep.h"
#include "analysis/FittedCurve.h"
#include "resultsfile/ResultsFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace sc {

namespace {

constexpr std::string_view ElectronsName = "n";
constexpr std::string_view HolesName = "p";

constexpr std::string_view Description = R"(Fit the model to a measured carrier density against temperature.

Reads MEASURED, one point a line: T in K, the density in cm^-3 and optionally
its absolute standard uncertainty, separated by commas, tabs or blanks; '#'
starts a comment and one header line may precede the data. Then fits the free
parameters by weighted nonlinear least squares on ln(density) (relative
residuals; weights from the uncertainties when the file gives them) with
Levenberg-Marquardt and geodesic acceleration (GSL). Energies are fitted in
meV between 0 and 1170 meV, concentrations on a log scale between 1 cm^-3 and
5e22 cm^-3. The model is the sweep's, evaluated at each measured temperature
with charge neutrality solved to full double precision.
)";

constexpr std::string_view Footer = R"(Parameters (--free, comma-separated):
  ed = DeltaEd1 (meV), ea = DeltaEa1 (meV), nd = Nd1, na = Na1 (cm^-3).
  Default: ed,nd,na for --carrier n and ea,na,nd for --carrier p. The others
  stay at --ed, --ea, --nd, --na (defaults 39, 45, 1e16, 1e10). A free
  parameter starts from its option when given, otherwise from an automatic
  guess: the net doping from the saturation plateau, the majority level's
  depth from the slope of ln(density / T^(3/4)) against 1/T in freeze-out,
  and the compensation that fits best among a few ratios. The report says
  which start each parameter had.

Report (standard output or -o; --format text, csv or json):
  the fitted values with standard errors from the covariance matrix (scaled
  by the reduced chi-square when the file gives no uncertainties; for
  concentrations first-order from the error of ln N), the correlation
  matrix, chi-square and chi-square per degree of freedom, the iterations
  and why the iteration stopped, and per point T, measured, fitted, the
  residual ln(measured/fitted) and the residual divided by the relative
  uncertainty. csv holds blocks separated by empty lines, each with its own
  header line.

Ill-posed fits:
  Too few points (no more than free parameters), parameters the data cannot
  determine or separate (a correlation near 1, a standard error above the
  value, a value on its bound), and no convergence: the report is written
  with the best values so far marked NOT CONVERGED, the reason goes to
  standard error, and the exit status is 2.

--curve FILE:
  The fitted model from 10 K to 1000 K in steps of 1 K as a results file
  (T, Ef, n, p, Eg), which the window's Open shows beside the measured run;
  of the best values so far when the fit did not converge.

Example:
  carrier-sweep fit docs/examples/hall-n-type.txt --curve fitted.txt

Exit status:
  0  converged
  1  unreadable or malformed MEASURED (the message names the line and the
     field), bad option text, file that cannot be written, usage error;
     nothing is written
  2  ill-posed or not converged; the report is written)";

struct TFitCommandLine {
    std::string MeasuredFile;
    std::string Carrier = std::string(ElectronsName);
    std::optional<std::string> Free;
    TParameterTexts Texts = DefaultParameterTexts();
    std::optional<std::string> OutputFile;
    std::optional<std::string> CurveFile;
    std::string FormatName = "text";
    int MaxIterations = DefaultMaxIterations;
};

std::unique_ptr<CLI::App> BuildFitParser(TFitCommandLine& command)
{
    auto app = std::make_unique<CLI::App>(std::string(Description),
                                          std::string(ProgramName) + " " + std::string(FitCommandName));
    app->footer(std::string(Footer));
    app->get_formatter()->column_width(24);
    app->add_option("MEASURED", command.MeasuredFile, "Measured points: T, density[, uncertainty]")
        ->required()
        ->type_name("FILE");
    app->add_option("--carrier", command.Carrier, "The measured density: n or p (default \"n\")")
        ->type_name("n|p")
        ->check(CLI::IsMember({std::string(ElectronsName), std::string(HolesName)}));
    app->add_option("--free", command.Free, "Free parameters among ed,ea,nd,na")->type_name("LIST");
    const TParameterTexts defaults = DefaultParameterTexts();
    auto addText = [&](const char* name, std::string& target, const std::string& what, const std::string& dflt) {
        app->add_option(name, target, what + ": fixed value, or start of a free one (default \"" + dflt + "\")")
            ->type_name("TEXT");
    };
    addText("--ed", command.Texts.DeltaEd1, "DeltaEd1 (meV)", defaults.DeltaEd1);
    addText("--ea", command.Texts.DeltaEa1, "DeltaEa1 (meV)", defaults.DeltaEa1);
    addText("--nd", command.Texts.Nd1, "Nd1 (cm^-3)", defaults.Nd1);
    addText("--na", command.Texts.Na1, "Na1 (cm^-3)", defaults.Na1);
    app->add_option("--max-iterations", command.MaxIterations, "Iteration limit (default 200)")
        ->type_name("N")
        ->check(CLI::Range(1, 100000));
    app->add_option("-o,--output", command.OutputFile, "Write the report to FILE instead of standard output (- for standard output)")
        ->type_name("FILE");
    AddReportFormatOption(*app, command.FormatName);
    app->add_option("--curve", command.CurveFile, "Also write the fitted model on 10-1000 K as a results file")
        ->type_name("FILE");
    return app;
}

constexpr const char* ParameterOptionNames[FitParameterCount] = {"--ed", "--ea", "--nd", "--na"};
constexpr std::string_view ParameterShortNames[FitParameterCount] = {"ed", "ea", "nd", "na"};

std::array<bool, FitParameterCount> ParseFreeList(const std::string& list)
{
    std::array<bool, FitParameterCount> free{};
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        bool known = false;
        for (int i = 0; i < FitParameterCount; ++i) {
            std::string full(FitParameterNames[static_cast<std::size_t>(i)]);
            std::transform(full.begin(), full.end(), full.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name == ParameterShortNames[i] || name == full) {
                if (free[static_cast<std::size_t>(i)])
                    throw UsageError("--free: " + name + " is named twice");
                free[static_cast<std::size_t>(i)] = known = true;
            }
        }
        if (!known)
            throw UsageError("--free: '" + name + "' is not one of ed, ea, nd, na");
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return free;
}

TFitSetup SetupFromCommand(const TFitCommandLine& command, const CLI::App& app)
{
    TFitSetup setup;
    setup.Carrier = command.Carrier == HolesName ? TCarrier::Holes : TCarrier::Electrons;
    setup.Free = command.Free ? ParseFreeList(*command.Free)
                 : setup.Carrier == TCarrier::Electrons ? std::array<bool, FitParameterCount>{true, false, true, true}
                                                         : std::array<bool, FitParameterCount>{false, true, true, true};
    // Converted in the sweep's order, so the first bad text is the one reported.
    const std::string* texts[FitParameterCount] = {&command.Texts.DeltaEd1, &command.Texts.DeltaEa1,
                                                   &command.Texts.Nd1, &command.Texts.Na1};
    for (int i = 0; i < FitParameterCount; ++i) {
        ParameterValue(setup.Values, i) = ConvertOptionText(*texts[i]);
        setup.StartGiven[static_cast<std::size_t>(i)] =
            setup.Free[static_cast<std::size_t>(i)] && app.count(ParameterOptionNames[i]) > 0;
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
    switch (r.StartSource[static_cast<std::size_t>(index)]) {
    case TStartSource::Given: return "from " + std::string(ParameterOptionNames[index]);
    case TStartSource::Default: return "default";
    case TStartSource::Guessed: break;
    case TStartSource::Fixed: return "fixed";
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
    std::string t = "Fit of " + CarrierWord(setup) + "(T) to " + file + ": " + std::to_string(r.Points.size()) +
                    " points, " +
                    (r.UncertaintiesGiven ? "weights from the uncertainties" : "no uncertainties (equal weights)") +
                    "\n";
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
             Padded(Shown("%.2g", r.StdError[k]), 12) +
             Padded(Shown("%.2g %%", 100.0 * RelativeError(r, k)), 10) + Unit(index) + "\n";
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
    std::string t = "{\n  \"measured_file\": " + JsonString(file) + ",\n  \"carrier\": " +
                    JsonString(CarrierWord(setup)) + ",\n";
    t += std::string("  \"converged\": ") + (r.Converged() ? "true" : "false") + ",\n";
    t += "  \"reason\": " + JsonString(r.Reason) + ",\n";
    t += "  \"iterations\": " + std::to_string(r.Iterations) + ",\n";
    t += "  \"chi_square\": " + JsonNumber(r.ChiSquare) + ",\n";
    t += "  \"degrees_of_freedom\": " + std::to_string(r.Dof) + ",\n";
    t += "  \"reduced_chi_square\": " + JsonNumber(r.ReducedChiSquare) + ",\n";
    t += std::string("  \"errors_scaled_by_reduced_chi_square\": ") + (r.UncertaintiesGiven ? "false" : "true") +
         ",\n";
    t += "  \"parameters\": [\n";
    for (int i = 0; i < FitParameterCount; ++i) {
        const auto k = std::find(r.FreeIndices.begin(), r.FreeIndices.end(), i);
        const bool free = k != r.FreeIndices.end();
        t += "    {\"name\": " + JsonString(Name(i)) + ", \"unit\": " + JsonString(Unit(i)) +
             ", \"free\": " + (free ? "true" : "false") + ", \"value\": " +
             JsonNumber(free ? ParameterValue(r.Best, i) : ParameterValue(setup.Values, i)) +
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

std::string FitHelpText()
{
    TFitCommandLine command;
    return BuildFitParser(command)->help();
}

int RunFitCommand(const std::vector<std::string>& args)
{
    TFitCommandLine command;
    const std::unique_ptr<CLI::App> app = BuildFitParser(command);
    if (!ParseAnalysisArguments(*app, args)) {
        WriteStandardOutput(app->help());
        return 0;
    }
    const TFitSetup setup = SetupFromCommand(command, *app);
    const std::vector<TMeasuredPoint> points = LoadMeasuredFile(command.MeasuredFile);
    const TFitResult result = FitCarrierDensity(points, setup);
    // Everything is computed before anything is written.
    const std::string report =
        FormatFitReport(result, setup, command.MeasuredFile, ReportFormatFromName(command.FormatName));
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
