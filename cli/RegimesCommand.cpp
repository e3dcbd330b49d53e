// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RegimesCommand.h"

#include "cli/CarrierSweep.h"

#include <memory>

namespace sc {

namespace {

constexpr std::string_view Description = R"(The temperatures at which the conduction regime changes.

Runs the sweep for the four parameters (10 K to 1000 K in steps of 1 K), finds
each change on the sweep's rows and refines it between rows with the same
model solved to full double precision at non-integer temperatures.
)";

constexpr std::string_view Footer = R"(Regimes:
  end of freeze-out          the lowest temperature at which 90 % of the
                             majority dopant (donors when Nd1 > Na1,
                             acceptors when Na1 > Nd1) is ionized
  start of intrinsic range   the lowest temperature at which the intrinsic
                             density sqrt(n p) reaches the net doping
                             |Nd1 - Na1|
  farthest from mid-gap      the temperature of the largest distance
                             |Ef - Eg/2| of the Fermi level from mid-gap
  A change that does not happen between 10 K and 1000 K (already past at
  10 K, not reached by 1000 K, or a largest distance at either end) is
  reported as "none in 10–1000 K"; with Nd1 = Na1 there is no majority
  dopant and the first two are none.

Example:
  carrier-sweep regimes --nd 1e16 --na 1e13

Exit status:
  0  success
  1  bad parameter text, negative concentration, output that cannot be
     written, or a usage error)";

struct TRegimesCommandLine {
    TParameterTexts Texts = DefaultParameterTexts();
    std::optional<std::string> OutputFile;
    std::string FormatName = "text";
};

std::unique_ptr<CLI::App> BuildRegimesParser(TRegimesCommandLine& command)
{
    auto app = std::make_unique<CLI::App>(std::string(Description),
                                          std::string(ProgramName) + " " + std::string(RegimesCommandName));
    app->footer(std::string(Footer));
    app->get_formatter()->column_width(24);
    const TParameterTexts defaults = DefaultParameterTexts();
    auto addText = [&](const char* name, std::string& target, const std::string& what, const std::string& dflt) {
        app->add_option(name, target, what + " (default \"" + dflt + "\")")->type_name("TEXT");
    };
    addText("--ed", command.Texts.DeltaEd1, "Ec - Ed1, donor ionization energy in meV", defaults.DeltaEd1);
    addText("--ea", command.Texts.DeltaEa1, "Ea1 - Ev, acceptor ionization energy in meV", defaults.DeltaEa1);
    addText("--nd", command.Texts.Nd1, "Nd1, donor concentration in cm^-3", defaults.Nd1);
    addText("--na", command.Texts.Na1, "Na1, acceptor concentration in cm^-3", defaults.Na1);
    app->add_option("-o,--output", command.OutputFile, "Write to FILE instead of standard output (- for standard output)")->type_name("FILE");
    AddReportFormatOption(*app, command.FormatName);
    return app;
}

std::string TemperatureText(const std::optional<double>& T)
{
    return T ? FormatDouble("%.2f K", *T) : std::string(NoneInRangeText);
}

std::string CsvTemperature(const std::optional<double>& T) { return T ? FormatDouble("%.17g", *T) : std::string(); }

} // namespace

std::string FormatRegimesText(const TRegimes& r)
{
    const std::string majority(MajorityDopantWord(r.Majority));
    std::string text = "end of freeze-out (" + (r.Majority == TMajorityDopant::None ? std::string("no majority dopant")
                                                                                    : majority + " 90 % ionized") +
                       "): " + TemperatureText(r.FreezeOutEnd) + "\n";
    text += "start of intrinsic range (sqrt(n p) = |Nd1 - Na1| = " + FormatDouble("%.6g", r.NetDoping) +
            " cm^-3): " + TemperatureText(r.IntrinsicStart) + "\n";
    text += "farthest from mid-gap (|Ef - Eg/2|" +
            (r.FarthestFromMidgap ? " = " + FormatDouble("%.6g", r.FarthestDistance) + " eV" : std::string()) +
            "): " + TemperatureText(r.FarthestFromMidgap) + "\n";
    return text;
}

std::string FormatRegimesReport(const TRegimes& r, const TDopingParams& params, TReportFormat format)
{
    switch (format) {
    case TReportFormat::Text:
        return FormatRegimesText(r);
    case TReportFormat::Csv:
        return "regime,T,quantity,value\n"
               "end-of-freeze-out," + CsvTemperature(r.FreezeOutEnd) + ",ionized-fraction," +
               FormatDouble("%.17g", FreezeOutEndFraction) + "\n" +
               "start-of-intrinsic-range," + CsvTemperature(r.IntrinsicStart) + ",net-doping," +
               FormatDouble("%.17g", r.NetDoping) + "\n" +
               "farthest-from-midgap," + CsvTemperature(r.FarthestFromMidgap) + ",distance-eV," +
               (r.FarthestFromMidgap ? FormatDouble("%.17g", r.FarthestDistance) : std::string()) + "\n";
    case TReportFormat::Json:
        break;
    }
    auto optionalNumber = [](const std::optional<double>& v) { return v ? JsonNumber(*v) : std::string("null"); };
    return std::string("{\n") + "  \"parameters\": {\"DeltaEd1\": " + JsonNumber(params.DeltaEd1) +
           ", \"DeltaEa1\": " + JsonNumber(params.DeltaEa1) + ", \"Nd1\": " + JsonNumber(params.Nd1) +
           ", \"Na1\": " + JsonNumber(params.Na1) + "},\n" +
           "  \"majority_dopant\": " + JsonString(MajorityDopantWord(r.Majority)) + ",\n" +
           "  \"net_doping\": " + JsonNumber(r.NetDoping) + ",\n" +
           "  \"end_of_freeze_out_K\": " + optionalNumber(r.FreezeOutEnd) + ",\n" +
           "  \"start_of_intrinsic_range_K\": " + optionalNumber(r.IntrinsicStart) + ",\n" +
           "  \"farthest_from_midgap_K\": " + optionalNumber(r.FarthestFromMidgap) + ",\n" +
           "  \"farthest_distance_eV\": " + (r.FarthestFromMidgap ? JsonNumber(r.FarthestDistance) : "null") + "\n}\n";
}

std::string RegimesHelpText()
{
    TRegimesCommandLine command;
    return BuildRegimesParser(command)->help();
}

int RunRegimesCommand(const std::vector<std::string>& args)
{
    TRegimesCommandLine command;
    const std::unique_ptr<CLI::App> app = BuildRegimesParser(command);
    if (!ParseAnalysisArguments(*app, args)) {
        WriteStandardOutput(app->help());
        return 0;
    }
    TResultRow currentRow;
    TResultTable table;
    TNullResultView view;
    TStderrOverflowReporter reporter;
    const TSweepOutcome outcome = RunSweep(command.Texts, ".", currentRow, table, view, reporter);
    const TRegimes regimes = FindRegimes(outcome);
    WriteReport(command.OutputFile,
                FormatRegimesReport(regimes, outcome.Params, ReportFormatFromName(command.FormatName)));
    return 0;
}

} // namespace sc
