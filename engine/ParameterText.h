// SPDX-License-Identifier: GPL-3.0-or-later
// The text rule of the parameter boxes: blanks, sign, mantissa with the
// locale's decimal separator, optional exponent (below 500), blanks.
#pragma once

#include <string>
#include <string_view>

namespace sc {

// The number a parameter text denotes, computed at extended precision and
// rounded to a double. Throws ConversionError for a text the rule rejects
// and FloatOverflowError for a number beyond the double range.
double ParseParameterText(std::string_view text, std::string_view decimalSeparator);

// A text of the rule that ParseParameterText reads back as the finite value:
// its shortest round-trip digits, in scientific notation from 1e6 on and
// below 1e-4 in size (as the default concentrations are written), fixed
// otherwise, decimalSeparator as the point ("44.19", "2.3e+15"); 17
// significant digits where the rule's own rounding would read that text as
// a neighbouring double.
std::string FormatParameterText(double value, std::string_view decimalSeparator);

} // namespace sc
