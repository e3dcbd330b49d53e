// SPDX-License-Identifier: GPL-3.0-or-later
// A small plot of points as markers with a line at zero (the residuals of a
// fit against 1000/T), drawn by QCustomPlot; the axes fit the points, so
// residuals of a few hundredths are as readable as those of a few units.
// Vertical markers, as the result charts have them, stand behind the points
// with their labels above the plot area.
#pragma once

#include "ui/platform/Chart.h"

#include <QFrame>
#include <QPointF>
#include <QString>
#include <QVector>

class QCPAbstractItem;
class QCPItemText;
class QCustomPlot;

namespace sc {

class TResidualPlot : public QFrame {
public:
    // An empty plot with the two axis titles.
    TResidualPlot(const QString& xTitle, const QString& yTitle, QWidget* parent);

    // Shows points as markers (replacing any shown); the bottom axis spans
    // them with a margin, the left axis is symmetric about zero and spans
    // the largest |y| with some room (at least -leastHalfRange..leastHalfRange,
    // e.g. 1 for residuals weighted by their uncertainties; -1..1 when every
    // y is 0 or not finite). Redrawn when events run again.
    void SetPoints(const QVector<QPointF>& points, double leastHalfRange = 0);
    // Shows no points.
    void Clear();
    // The points shown, in the order given.
    const QVector<QPointF>& Points() const { return points_; }
    // Shows markers (replacing any shown): a dashed line across the plot at
    // each x, its label at the top beside it, one label below the other. The
    // axes stay fitted to the points: a marker outside them is not drawn.
    void SetMarkers(const QVector<TChartMarker>& markers);
    // The markers shown, in the order given.
    const QVector<TChartMarker>& Markers() const { return markers_; }
    // The plot widget (for pictures and tests).
    QCustomPlot* Plot() const { return plot_; }

private:
    void FitRanges(double leastHalfRange);
    void PlaceMarkerLabels();

    QCustomPlot* plot_;
    QVector<QPointF> points_;
    QVector<TChartMarker> markers_;
    QVector<QCPAbstractItem*> markerItems_; // lines and labels, owned by the plot
    QVector<QCPItemText*> markerLabels_;    // in markers_' order
};

} // namespace sc
