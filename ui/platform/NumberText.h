// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts of the result views: the grid's general 15-digit form.
#pragma once

#include <QString>

namespace sc {

// value with at most 15 significant digits (a remainder of one half rounds
// up), fixed notation for rounded magnitudes from 0.0001 below 10^15 and the
// "1.5E16" form otherwise; "0", "INF", "-INF", "NAN" for the special values.
QString FormatGridNumber(double value, const QString& decimalSeparator);

} // namespace sc
