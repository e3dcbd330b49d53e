// SPDX-License-Identifier: GPL-3.0-or-later
// What the result chart's implementation files share (not for the window):
// the small text size of the legend, the note and the readout, and the names
// runs go by.
#pragma once

#include <QLocale>
#include <QString>

namespace sc {

// The pixel size of the legend, the note and the hover readout.
inline constexpr int ChartSmallPixelSize = 11;

// The name of run r in the legend, the readout and the points text: its
// label, or "系列 <r + 1>" for a run begun without one.
inline QString ChartRunName(const QString& label, int r)
{
    return label.isEmpty() ? QStringLiteral("系列 %1").arg(r + 1) : label;
}

// The decimal separator of the numbers a chart writes in locale.
inline QString ChartDecimalSeparator(const QLocale& locale) { return locale.decimalPoint(); }

} // namespace sc
