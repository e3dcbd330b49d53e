// SPDX-License-Identifier: GPL-3.0-or-later
// The options of carrier-sweep: what to compute or read, where to write it
// and in which format, parsed by CLI11.
#pragma once

#include "engine/Errors.h"
#include "engine/Sweep.h"

#include <optional>
#include <string>
#include <vector>

namespace sc {

inline constexpr std::string_view ProgramName = "carrier-sweep";

// The output name that stands for standard output.
inline constexpr std::string_view StandardOutputName = "-";

// The two output formats of --format.
enum class TOutputFormat { Results, Csv };

// One parsed command line.
struct TCommandLine {
    TParameterTexts Texts = DefaultParameterTexts();
    std::optional<std::string> OpenFile;   // --open: convert this file instead of sweeping
    std::optional<std::string> OutputFile; // -o: write here instead of standard output ("-": standard output)
    TOutputFormat Format = TOutputFormat::Results;
    bool HelpRequested = false;
    bool Regimes = false;                  // --regimes: report the regime temperatures after the sweep
};

// A command line the parser rejects; what() is the parser's own message.
class UsageError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// Rewrites "--name=" (an empty value glued on) of an option that takes a
// value into "--name" "", which the parser otherwise reads as "take the next
// argument". Arguments that are values of a preceding option stay as they are.
std::vector<std::string> SplitEmptyGluedValues(const std::vector<std::string>& args);

// Parses the arguments after the program name. Throws UsageError.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string HelpText();

} // namespace sc
