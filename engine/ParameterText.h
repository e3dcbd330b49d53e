// SPDX-License-Identifier: GPL-3.0-or-later
// The text rule of the parameter boxes: blanks, sign, mantissa with the
// locale's decimal separator, optional exponent (below 500), blanks.
#pragma once

#include <string_view>

namespace sc {

// The number a parameter text denotes, computed at extended precision and
// rounded to a double. Throws ConversionError for a text the rule rejects
// and FloatOverflowError for a number beyond the double range.
double ParseParameterText(std::string_view text, std::string_view decimalSeparator);

} // namespace sc
