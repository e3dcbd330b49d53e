// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts of the result views: the grid's general 15-digit form, and
// printf's "%g" form for tables of fitted values.
#pragma once

#include <QString>

namespace sc {

// value with at most 15 significant digits (a remainder of one half rounds
// up), fixed notation for rounded magnitudes from 0.0001 below 10^15 and the
// "1.5E16" form otherwise; "0", "INF", "-INF", "NAN" for the special values.
QString FormatGridNumber(double value, const QString& decimalSeparator);

// printf's "%.<digits>g" (digits 1 to 17) with decimalSeparator as the point;
// "—" for a value that is not finite (none known).
QString FormatSignificantNumber(double value, int digits, const QString& decimalSeparator);

} // namespace sc
