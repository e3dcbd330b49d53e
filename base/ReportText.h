// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the reports' numbers and fields, independent of the process
// locale: printf forms, the shortest round-trip number, JSON and CSV fields.
#pragma once

#include <string>
#include <string_view>

namespace sc {

// printf's format of one double in the C locale, whatever the process's LC_NUMERIC.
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

} // namespace sc
