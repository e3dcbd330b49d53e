// SPDX-License-Identifier: GPL-3.0-or-later
// Number text that never depends on the process locale: reading a checked
// decimal text with "." as the point, printf's %g form and the shortest
// round-trip form, both via to_chars.
#pragma once

#include <string>
#include <string_view>

namespace sc {

// The value of a decimal text already checked against a number grammar
// (sign, digits, ".", exponent), read in the C locale and rounded once to
// long double. Text past the number is ignored.
long double ReadCLongDouble(std::string_view text);

// The same text rounded once to double (not through long double).
double ReadCDouble(std::string_view text);

// printf's "%.<digits>g" in the C locale ("inf", "-nan" and the like for the
// non-finite). digits is 1 to 17.
std::string FormatGeneralNumber(double value, int digits);

// printf's format of one double in the C locale, whatever the process's
// LC_NUMERIC (the window runs under the user's); the text is cut at 63 bytes.
std::string FormatCNumber(const char* format, double value);

// The shortest text that reads back as the same double, for machine-readable
// output: std::to_chars without a precision, "." as the point ("inf", "-inf",
// "nan", "-nan" for the non-finite).
std::string FormatShortestNumber(double value);

} // namespace sc
