// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces shared by the analysis commands (fit, regimes): number, JSON and
// CSV texts, parameter texts of options and where a report goes, with every
// message in English, the command line's language.
#pragma once

#include "cli/CommandLine.h"

#include <optional>
#include <string>
#include <string_view>

namespace sc {

inline constexpr std::string_view NoneInRangeText = "none in 10–1000 K";

// printf's format of one double in the C locale.
std::string FormatDouble(const char* format, double value);
// A number for machines: the shortest text that reads back as the same double.
std::string MachineNumber(double value);
// A JSON number in the shortest round-trip form, or null for NaN and infinities.
std::string JsonNumber(double value);
// A JSON string literal, always valid UTF-8: quotes, backslashes and control
// bytes escaped as JSON does, each byte that is not UTF-8 as the text \xNN.
std::string JsonString(std::string_view text);
// A CSV field: quoted (quotes doubled) when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);

// The value of the text given to optionName, converted as the sweep does.
// Throws UserVisibleError: "<option>: '<text>' is not a number" or "is
// beyond the range of a double".
double ConvertOptionText(std::string_view optionName, const std::string& text);

// Throws FileError ("cannot write <file>: <reason>") when file, not standard
// output, would be refused before anything is written.
void CheckWritable(const std::string& file);

// Writes bytes to file (replacing it only once complete), or to standard
// output without a file or with "-". Throws FileError in English.
void WriteReport(const std::optional<std::string>& file, const std::string& bytes);

} // namespace sc
