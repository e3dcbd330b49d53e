// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces shared by the analysis commands (fit, regimes): number and JSON
// texts, parameter texts of options and where a report goes.
#pragma once

#include "cli/CommandLine.h"

#include <optional>
#include <string>
#include <string_view>

namespace sc {

inline constexpr std::string_view NoneInRangeText = "none in 10–1000 K";

// printf's format of one double in the C locale.
std::string FormatDouble(const char* format, double value);
// A JSON number (%.17g), or null for NaN and infinities.
std::string JsonNumber(double value);
// A JSON string literal with quotes, backslashes and control bytes escaped.
std::string JsonString(std::string_view text);

// Converts a parameter text given to an option, as the sweep does.
double ConvertOptionText(const std::string& text);

// Writes bytes to file (replacing it only once complete), or to standard
// output without a file or with "-".
void WriteReport(const std::optional<std::string>& file, const std::string& bytes);

} // namespace sc
