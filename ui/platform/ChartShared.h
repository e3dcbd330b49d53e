// SPDX-License-Identifier: GPL-3.0-or-later
// What the result chart's implementation files share (not for the window):
// the small text size of the legend, the note, the readout and the marker
// labels, the names runs go by, the size of a run's markers, and how much of
// the runs a box would cover.
#pragma once

#include <QColor>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

namespace sc {

// The pixel size of the legend, the note, the hover readout and the marker labels.
inline constexpr int ChartSmallPixelSize = 11;

// The size (pixels) of a run's markers.
inline constexpr double ChartMarkerSize = 6;
// The vertical markers' layer, line and label colours, on every plot that draws them.
inline const QString MarkerLayerName = QStringLiteral("markers");
inline const QColor MarkerLineColor(110, 110, 110);
inline const QColor MarkerLabelTextColor(50, 50, 50);
inline const QColor MarkerLabelBackground(255, 255, 255, 215);

// Lines in plot pixels, each in x order.
using TPixelLines = QVector<QVector<QPointF>>;

// How much of lines (pixels of length) lies inside box; counting stops once
// more than enough is found (ChartReadout.cpp).
double LineLengthIn(const TPixelLines& lines, const QRectF& box, double enough);

// The part [enter, leave] (0 <= enter <= leave <= 1, along the segment) of the
// segment from a to b that lies in rectangle r, by Liang and Barsky's
// clipping; nullopt when none does (ChartReadout.cpp).
std::optional<std::pair<double, double>> SegmentPartIn(const QPointF& a, const QPointF& b, const QRectF& r);

// The name of run r in the legend, the readout and the points text: its
// label, or "系列 <r + 1>" for a run begun without one.
inline QString ChartRunName(const QString& label, int r)
{
    return label.isEmpty() ? QStringLiteral("系列 %1").arg(r + 1) : label;
}

// The decimal separator of the numbers a chart writes in locale.
inline QString ChartDecimalSeparator(const QLocale& locale) { return locale.decimalPoint(); }

} // namespace sc
