// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces shared by the analysis commands (fit, regimes): report formats,
// number and JSON texts, argument parsing and where a report goes.
#pragma once

#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// The report formats of the analysis commands.
enum class TReportFormat { Text, Csv, Json };

inline constexpr std::string_view NoneInRangeText = "none in 10–1000 K";

// --format's option on app, bound to formatName (text, csv or json).
void AddReportFormatOption(CLI::App& app, std::string& formatName);
// The format a --format text names.
TReportFormat ReportFormatFromName(const std::string& name);

// printf's format of one double in the C locale.
std::string FormatDouble(const char* format, double value);
// A JSON number (%.17g), or null for NaN and infinities.
std::string JsonNumber(double value);
// A JSON string literal with quotes, backslashes and control bytes escaped.
std::string JsonString(std::string_view text);

// Parses args (after the command's name) with app. Returns false after a
// help request; throws UsageError for what the parser rejects.
bool ParseAnalysisArguments(CLI::App& app, const std::vector<std::string>& args);

// Converts a parameter text given to an option, as the sweep does.
double ConvertOptionText(const std::string& text);

// Writes bytes to file (replacing it only once complete), or to standard
// output without a file or with "-".
void WriteReport(const std::optional<std::string>& file, const std::string& bytes);

} // namespace sc
