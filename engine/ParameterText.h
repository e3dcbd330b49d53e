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

// The shortest text of the rule that ParseParameterText reads back as the
// finite value: printf's "%g" form with the fewest significant digits that
// round-trip, decimalSeparator as the point ("44.19", "2.3e+15").
std::string FormatParameterText(double value, std::string_view decimalSeparator);

} // namespace sc
