// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <memory>

namespace sc {

namespace {

constexpr std::string_view ResultsFormatName = "results";
constexpr std::string_view CsvFormatName = "csv";
constexpr std::string_view EndOfOptions = "--";

// Every option that takes a value, by each of its names.
constexpr std::array<std::string_view, 8> ValueOptionNames = {"--ed", "--ea",     "--nd",     "--na",
                                                              "-o",   "--output", "--format", "--open"};

// The options that set a parameter text.
constexpr std::array<const char*, 4> TextOptionNames = {"--ed", "--ea", "--nd", "--na"};

bool TakesValue(std::string_view name)
{
    return std::find(ValueOptionNames.begin(), ValueOptionNames.end(), name) != ValueOptionNames.end();
}

constexpr std::string_view Description = R"(Carrier statistics of silicon with one donor and one acceptor species.

Sweeps the temperature from 10 K to 1000 K in steps of 1 K. At each
temperature it evaluates the band model (Varshni band gap, effective
densities of states growing as T^(3/2), Boltzmann statistics for free
carriers, Fermi-Dirac occupancy of the donor and acceptor levels), finds by
bisection the Fermi level at which the crystal is neutral, and writes one row:
T (K), Ef (eV above Ev), n and p (cm^-3), Eg (eV). It is the START run of the
desktop calculator with the same four parameter texts. With --open it reads a
saved results file instead and writes it again in the chosen format.
)";

constexpr std::string_view Footer = R"(Analysis commands:
  carrier-sweep fit MEASURED [options]   fit the model to a measured n(T)
                                         or p(T) (see 'fit --help')
  carrier-sweep regimes [options]        the temperatures where the regimes
                                         change (see 'regimes --help')

Parameter texts:
  Read exactly as typed: blanks (spaces only), an optional sign, digits with
  '.' as the decimal separator, an optional exponent ("1e16", "-5.", ".5",
  "1E+16"). A value may begin with '-': "--nd -1e16" and "--nd=-1e16" are
  the same. A text that is not a number ends the run with
  "'<text>' は浮動小数点数ではありません", a number beyond the double range with
  "浮動小数点数のオーバーフロー" (UTF-8 on standard error).

Output formats (--format):
  results  The results text file, byte for byte what the desktop calculator's
           Save As writes for the same table: one header line in Shift-JIS
           (code page 932), then 991 lines of T, Ef, n, p, Eg in %.6g form
           separated by runs of spaces; CR LF line ends. This is the default.
  csv      For scripts and spreadsheets: the header line
           T,Ef,n,p,Eg,NdPlus,NaMinus,passes,status and one line per
           temperature. NdPlus and NaMinus are the ionized donor and acceptor
           densities (cm^-3), passes the bisection passes, status one of
           converged, above-Ec, below-Ev (the neutral level lay outside the
           gap) or no-level-within-tolerance (the root lies in the gap but no
           double meets the tolerance; Ef is the root to double precision).
           With --open only T,Ef,n,p,Eg, as a file holds nothing more.
           Numbers with 17 significant digits (%.17g), ASCII, LF line ends.

Standard error:
  The conductivity type ("conductivity type: n-type", "p-type" or
  "Intrinsic", without the leading blank the window shows), each overflowing
  exponential as "exp: OVERFLOW error" (at most 10 per run, then one line
  with the number of further reports not shown), the temperatures at which
  the neutral level lay above Ec or below Ev, where Boltzmann statistics do
  not hold, and error messages prefixed with "carrier-sweep: ".

Output file (-o):
  Written only after everything is computed. "-" is standard output, and so
  is a name of the file standard output already writes (/dev/stdout), which
  is appended to when standard output appends. A regular file is replaced by
  a complete copy when the copy can keep its owner, group, mode, ACL and
  extended attributes and it has no other links; otherwise it is written in
  place. A pipe, terminal or device is written into. A name that cannot be
  opened for writing is not written; after an error an existing file keeps
  its contents (unless written in place, which the message then says) and
  no new file is left behind.

Exit status:
  0  success
  1  bad parameter text, unreadable or malformed --open file, file or
     standard output that cannot be written, or a usage error)";

TOutputFormat FormatFromName(const std::string& name)
{
    return name == CsvFormatName ? TOutputFormat::Csv : TOutputFormat::Results;
}

// The parser bound to command's fields; formatName receives --format's text.
std::unique_ptr<CLI::App> BuildParser(TCommandLine& command, std::string& formatName)
{
    auto app = std::make_unique<CLI::App>(std::string(Description), std::string(ProgramName));
    app->footer(std::string(Footer));
    app->get_formatter()->column_width(24);
    const TParameterTexts defaults = DefaultParameterTexts();

    auto addText = [&](const char* name, std::string& target, const std::string& what, const std::string& dflt) {
        return app->add_option(name, target, what + " (default \"" + dflt + "\")")->type_name("TEXT");
    };
    addText("--ed", command.Texts.DeltaEd1, "Ec - Ed1, donor ionization energy in meV", defaults.DeltaEd1);
    addText("--ea", command.Texts.DeltaEa1, "Ea1 - Ev, acceptor ionization energy in meV", defaults.DeltaEa1);
    addText("--nd", command.Texts.Nd1, "Nd1, donor concentration in cm^-3", defaults.Nd1);
    addText("--na", command.Texts.Na1, "Na1, acceptor concentration in cm^-3", defaults.Na1);

    app->add_option("-o,--output", command.OutputFile, "Write to FILE instead of standard output (\"-\": standard output)")->type_name("FILE");
    app->add_option("--format", formatName, "Output format: results or csv (default \"results\")")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({std::string(ResultsFormatName), std::string(CsvFormatName)}));
    app->add_option("--open", command.OpenFile,
                    "Convert the results file FILE instead of running a sweep (not with --ed, --ea, --nd, --na)")
        ->type_name("FILE");
    app->add_flag("--regimes", command.Regimes,
                  "After the sweep, print the regime temperatures on standard error (see 'regimes --help')");
    return app;
}

} // namespace

std::vector<std::string> SplitEmptyGluedValues(const std::vector<std::string>& args)
{
    std::vector<std::string> result;
    result.reserve(args.size() + 1);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == EndOfOptions) {
            result.insert(result.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (TakesValue(arg)) {
            // The next argument is this option's value whatever it looks like.
            result.push_back(arg);
            if (i + 1 < args.size())
                result.push_back(args[++i]);
            continue;
        }
        const std::string_view name = std::string_view(arg).substr(0, arg.empty() ? 0 : arg.size() - 1);
        if (arg.starts_with("--") && arg.back() == '=' && TakesValue(name)) {
            result.emplace_back(name);
            result.emplace_back();
            continue;
        }
        result.push_back(arg);
    }
    return result;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommandLine command;
    std::string formatName(ResultsFormatName);
    const std::unique_ptr<CLI::App> app = BuildParser(command, formatName);

    // CLI11 takes its arguments last first.
    std::vector<std::string> reversed = SplitEmptyGluedValues(args);
    std::reverse(reversed.begin(), reversed.end());
    try {
        app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        command.HelpRequested = true;
        return command;
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    // Checked here rather than with CLI11's excludes, whose help lists the
    // excluded options in an order that changes from run to run.
    for (const char* name : TextOptionNames)
        if (command.OpenFile && app->count(name) > 0)
            throw UsageError("--open cannot be combined with " + std::string(name));
    if (command.OpenFile && command.Regimes)
        throw UsageError("--open cannot be combined with --regimes");
    command.Format = FormatFromName(formatName);
    return command;
}

std::string HelpText()
{
    TCommandLine command;
    std::string formatName;
    return BuildParser(command, formatName)->help();
}

} // namespace sc
