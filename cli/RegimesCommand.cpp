// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RegimesCommand.h"

#include "cli/CarrierSweep.h"

namespace sc {

namespace {

std::string TemperatureText(const std::optional<double>& T)
{
    return T ? FormatDouble("%.2f K", *T) : std::string(NoneInRangeText);
}

std::string CsvTemperature(const std::optional<double>& T) { return T ? FormatDouble("%.17g", *T) : std::string(); }

} // namespace

std::string FormatRegimesText(const TRegimes& r)
{
    const std::string majority(MajorityDopantWord(r.Majority));
    std::string text =
        "end of freeze-out (" +
        (r.Majority == TMajorityDopant::None ? std::string("no majority dopant") : majority + " 90 % ionized") +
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
    case TReportFormat::Text: return FormatRegimesText(r);
    case TReportFormat::Csv:
        return "regime,T,quantity,value\n"
               "end-of-freeze-out," +
               CsvTemperature(r.FreezeOutEnd) + ",ionized-fraction," + FormatDouble("%.17g", FreezeOutEndFraction) +
               "\n" + "start-of-intrinsic-range," + CsvTemperature(r.IntrinsicStart) + ",net-doping," +
               FormatDouble("%.17g", r.NetDoping) + "\n" + "farthest-from-midgap," +
               CsvTemperature(r.FarthestFromMidgap) + ",distance-eV," +
               (r.FarthestFromMidgap ? FormatDouble("%.17g", r.FarthestDistance) : std::string()) + "\n";
    case TReportFormat::Json: break;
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

int RunRegimesCommand(const TCommandLine& command)
{
    TResultRow currentRow;
    TResultTable table;
    TNullResultView view;
    TStderrOverflowReporter reporter;
    const TSweepOutcome outcome = RunSweep(command.Texts, ".", currentRow, table, view, reporter);
    const TRegimes regimes = FindRegimes(outcome);
    WriteReport(command.OutputFile, FormatRegimesReport(regimes, outcome.Params, command.ReportFormat));
    return 0;
}

} // namespace sc
